// Deduction questions on the engine alone: the pick commands, the persons a
// question leaves out, the evidence pages, ticking and unticking, the decide
// button and the way back to the script.
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "demo/pictures.h"
#include "harness/engine_fixture.h"

namespace {

using harness::Replace;
using harness::Solid;

// Plays the deduction screens one step at a time on the engine, with no frame loop. A test fills
// the person or evidence list, sets question and step, then calls StepInferenceIntro or
// StepInferenceSelect itself, one call standing for one frame. The selection goes from step 0
// through 1 to 2, where picks are made, then to 3 once the decide button is clicked, and ends in
// MODE_SCRIPT with step 0. Mouse, keys and clock are shared state that stays as a test leaves it,
// so helpers release the button by hand. The drawing tests further down add flat-coloured pictures
// and read back-buffer pixels.
class InferenceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Keeps the cursor off the screen, so nothing is hovered until a test moves it.
    g_mouseState->x = g_mouseState->y = -1;
  }

  // personList is indexed by position and personNameLevel by person id. Position 0 matters in the
  // tests below, because the person there can be neither disabled nor picked.
  static void Persons(const std::vector<int>& ids) {
    e().personCount = static_cast<uint8_t>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      e().personList[i] = static_cast<uint8_t>(ids[i]);
      e().personNameLevel[ids[i]] = 1;
    }
  }
  // Ids equal list indexes here, so a test that must tell the two apart overwrites an entry
  // afterwards. The count is stored in a byte, so 255 is the largest usable value.
  static void Evidence(int count) {
    e().evidenceCount = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) e().evidenceList[i] = static_cast<uint8_t>(i);
  }
  // Opens the selection of a question and runs it up to the choosing step.
  static void OpenSelection(int question) {
    e().inferenceQuestion = static_cast<uint8_t>(question);
    e().step = 0;
    g_app->mode = MODE_INFERENCE;
    e().StepInferenceSelect();
    e().StepInferenceSelect();
    ASSERT_EQ(e().step, 2);
  }
  // Two pixels in from the corner, so the hit does not depend on how the edges are treated.
  static void Hover(const RECT& r) {
    g_mouseState->x = r.left + 2;
    g_mouseState->y = r.top + 2;
  }
  // The first step runs with the button up so that the entry is hovered before the press arrives.
  // The button is released without a further step, so a change that needs one more frame, such as
  // the decide button becoming ready, is still pending on return.
  static void ClickAt(const RECT& r) {
    Hover(r);
    e().StepInferenceSelect();  // hover
    g_mouseState->leftButton = 1;
    e().StepInferenceSelect();  // click
    g_mouseState->leftButton = 0;
  }
  // Takes the place in the list, not the person's id.
  static void ClickPerson(int position) { ClickAt(e().inferenceEntryRect[position]); }
};

// The picks 2, 18 and 12 set variables 117, 126 and 125, while pick 3 has no variable and 0 is an
// empty slot.
TEST_F(InferenceTest, PicksToVarsSetsOnlyTheListedIds) {
  struct Case { std::vector<int> picks; std::vector<int> set; };
  const Case cases[] = {
      {{29, 0, 0}, {129}},
      {{3, 0, 0}, {}},
      {{2, 18, 12}, {117, 126, 125}},
      {{0, 0, 0, 2, 5}, {}},  // only the first three picks count
  };
  for (const Case& c : cases) {
    // Starting from 7 tells an untouched variable from one set to 1 and from one cleared to 0.
    for (int v = 0; v < kScrVarCount; ++v) e().vars[v] = 7;
    for (int k = 0; k < 5; ++k) e().inferencePick[k] = k < static_cast<int>(c.picks.size()) ? c.picks[k] : 0;
    Start("  OP_PICKS_TO_VARS\n  OP_END\n");
    ASSERT_TRUE(Tick());
    for (int v = 0; v < kScrVarCount; ++v) {
      const bool set = std::find(c.set.begin(), c.set.end(), v) != c.set.end();
      EXPECT_EQ(e().vars[v], set ? 1 : 7) << v;
    }
  }
}

// As a signed byte, id 200 becomes -56 and cannot equal the stored pick 200, while 127 still
// matches. An empty slot holds 0, so comparing it with id 0 jumps.
TEST_F(InferenceTest, JumpIfPickComparesTheIdSigned) {
  struct Case { int slot; int id; int pick; bool jumps; };
  const Case cases[] = {
      {0, 5, 5, true}, {0, 5, 6, false}, {4, 9, 9, true}, {2, 0, 0, true},
      {1, 200, 200, false},  // ids of 128 and more never match
      {1, 127, 127, true},
  };
  for (const Case& c : cases) {
    for (uint8_t& p : e().inferencePick) p = 0;
    e().inferencePick[c.slot] = static_cast<uint8_t>(c.pick);
    scrasm::AsmOutput out;
    Start(Assemble("  OP_JUMP_IF_PICK " + std::to_string(c.slot) + ", " + std::to_string(c.id) +
                       ", there\n  OP_END\nthere: OP_END\n",
                   &out));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    // Offset 8 is the first OP_END, directly behind the jump command, where the script stands when
    // the jump is not taken.
    EXPECT_EQ(PcOffset(), c.jumps ? out.labels["there"] : 8) << c.slot << " " << c.id;
  }
}

// Slots run from 0 to 4, so 5 is the first one outside. The command is passed over with a line on
// stderr, no message box appears and the script goes on.
TEST_F(InferenceTest, JumpIfPickSkipsASlotPastThePicks) {
  Start("  OP_JUMP_IF_PICK 5, 0, 0\n  OP_END\n");
  testing::internal::CaptureStderr();
  Tick();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(PcOffset(), 8);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(err.find("OP_JUMP_IF_PICK: Bad Pick Slot 5"), std::string::npos) << err;
}

// Questions 4 and 9 are opposites: 4 disables positions 1 and 3 (ids 4 and 17), and 9 disables
// every other position except 0. Question 17 keeps ids 17 and 21, so positions 3 and 4 stay
// enabled.
TEST_F(InferenceTest, IntroDisablesThePersonsAQuestionLeavesOut) {
  // position 0 holds a person of set A that is never changed
  const std::vector<int> ids = {1, 4, 2, 17, 21, 30, 9};
  Persons(ids);
  struct Case { int question; std::vector<int> disabled; };
  const Case cases[] = {
      {4, {1, 3}},          // persons in A
      {9, {2, 4, 5, 6}},    // persons not in A
      {20, {2, 4, 5, 6}},
      {8, {1, 3, 4, 5}},    // not in the list of question 8
      {17, {1, 2, 5, 6}},   // not among 17, 19, 20, 21, 22
      {18, {1, 2, 5, 6}},
      {0, {}}, {5, {}}, {22, {}}, {30, {}},
  };
  for (const Case& c : cases) {
    for (uint8_t& d : e().inferenceDisabled) d = 1;  // the intro resets every flag first
    e().inferenceQuestion = static_cast<uint8_t>(c.question);
    e().step = 0;
    e().StepInferenceIntro();
    // Goes beyond the seven listed persons, so flags past the end of the list must have been reset
    // as well.
    for (int p = 0; p < kPersonCount; ++p) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), p) != c.disabled.end();
      EXPECT_EQ(e().inferenceDisabled[p], off ? 1 : 0) << c.question << " " << p;
    }
  }
}

// Position 0 is exempt, so a list of one leaves nobody to disable.
TEST_F(InferenceTest, IntroWithOnePersonDisablesNothing) {
  Persons({5});
  e().inferenceQuestion = 9;
  e().step = 0;
  e().StepInferenceIntro();
  for (int p = 0; p < kPersonCount; ++p) EXPECT_EQ(e().inferenceDisabled[p], 0);
}

// The command takes a person id. Id 3 stands at positions 0 and 2, but only position 2 is flagged,
// and id 9 flags position 3.
TEST_F(InferenceTest, DisableCommandAddsToTheIntroFlags) {
  Persons({3, 8, 3, 9});
  Start("  OP_INFERENCE_DISABLE 3\n  OP_INFERENCE_DISABLE 9\n  OP_END\n");
  Tick();
  Tick();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  const int want[4] = {0, 0, 1, 1};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(e().inferenceDisabled[p], want[p]) << p;
}

// The clock stands still here, so only Ctrl can end the slide. The step that sees the key also
// clears it, so one press does not carry over into the next screen.
TEST_F(InferenceTest, CtrlEndsTheSlideIn) {
  Persons({1, 2});
  e().inferenceQuestion = 2;
  g_app->mode = MODE_INFERENCE_INTRO;
  e().step = 0;
  e().StepInferenceIntro();
  e().StepInferenceIntro();
  EXPECT_EQ(e().step, 1);  // still sliding
  g_mouseState->ctrlKey = 1;
  e().StepInferenceIntro();
  EXPECT_EQ(e().step, 2);
  EXPECT_EQ(e().effectLevel, 255);
  EXPECT_EQ(g_mouseState->ctrlKey, 0);
  e().StepInferenceIntro();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
}

// The slide is timed from its first step: 500 ms later it is still running, and at exactly 1000 ms
// it is over.
TEST_F(InferenceTest, SlideInEndsAfterASecond) {
  e().inferenceQuestion = 0;
  g_app->mode = MODE_INFERENCE_INTRO;
  e().step = 0;
  e().StepInferenceIntro();
  plat::SetVirtualTime(100000 + 500);
  e().StepInferenceIntro();
  EXPECT_EQ(e().step, 1);
  plat::SetVirtualTime(100000 + 1000);
  e().StepInferenceIntro();
  EXPECT_EQ(e().step, 2);
}

// The last page is count / 20, so a full multiple adds an empty page: 40 gives 20, 20 and 0. For
// 255 the division gives 12, which is held at 9, and that page takes 19 entries, so 199 can be
// reached.
TEST_F(InferenceTest, EvidencePages) {
  struct Case { int count; int last; std::vector<int> sizes; };
  const Case cases[] = {
      {1, 0, {1}}, {19, 0, {19}}, {20, 1, {20, 0}}, {21, 1, {20, 1}}, {40, 2, {20, 20, 0}},
      {199, 9, {20, 20, 20, 20, 20, 20, 20, 20, 20, 19}},
      {255, 9, {20, 20, 20, 20, 20, 20, 20, 20, 20, 19}},  // the list holds ten pages
  };
  for (const Case& c : cases) {
    Evidence(c.count);
    OpenSelection(0);
    EXPECT_EQ(e().inferenceLastPage, c.last) << c.count;
    for (size_t p = 0; p < c.sizes.size(); ++p) EXPECT_EQ(e().inferencePageSize[p], c.sizes[p]) << c.count << " " << p;
    EXPECT_EQ(e().inferencePage, 0);
  }
}

TEST_F(InferenceTest, PageButtonsWrapAround) {
  Evidence(45);  // pages 0..2
  OpenSelection(1);
  const RECT* b = e().inferencePageButtonRect;  // first, previous, next, last
  struct Step { int button; int page; };
  // Traced from page 0 with last page 2: previous wraps to 2, next wraps to 0, next gives 1,
  // previous gives 0, last gives 2 and first gives 0.
  const Step checked[] = {{1, 2}, {2, 0}, {2, 1}, {1, 0}, {3, 2}, {0, 0}};
  for (const Step& s : checked) {
    ClickAt(b[s.button]);
    EXPECT_EQ(e().inferencePage, s.page) << s.button;
  }
}

TEST_F(InferenceTest, OnePageHasNoPageButtons) {
  Evidence(12);
  OpenSelection(1);
  Hover(e().inferencePageButtonRect[3]);
  e().StepInferenceSelect();
  // Buttons count from 1, and 0 means none is under the cursor.
  EXPECT_EQ(e().inferencePageButton, 0);
  g_mouseState->leftButton = 1;
  e().StepInferenceSelect();
  EXPECT_EQ(e().inferencePage, 0);
}

// Page 1 starts at index 20, so its entry 3 is index 23. The pick stores the id found there, 77,
// while the mark is kept by list index.
TEST_F(InferenceTest, EvidencePickIsTheIdOnTheCurrentPage) {
  Evidence(30);
  e().evidenceList[23] = 77;
  OpenSelection(3);
  ClickAt(e().inferencePageButtonRect[2]);  // next page
  ASSERT_EQ(e().inferencePage, 1);
  ClickAt(e().inferenceEntryRect[3]);
  EXPECT_EQ(e().inferencePickCount, 1);
  EXPECT_EQ(e().inferencePick[0], 77);
  EXPECT_EQ(e().inferenceMarked[23], 1);
  // A click that completes the picks sets state 1, and the next step turns it into 2, the state in
  // which the tests click the button.
  EXPECT_EQ(e().inferenceDecideState, 1);
  e().StepInferenceSelect();
  EXPECT_EQ(e().inferenceDecideState, 2);
}

TEST_F(InferenceTest, FirstAndDisabledPersonsCannotBePicked) {
  Persons({2, 5, 6, 7});
  OpenSelection(2);
  e().inferenceDisabled[2] = 1;
  for (int p : {0, 2}) {
    ClickPerson(p);
    EXPECT_EQ(e().inferenceHover, 0) << p;
    EXPECT_EQ(e().inferencePickCount, 0) << p;
  }
  ClickPerson(3);
  EXPECT_EQ(e().inferencePickCount, 1);
  EXPECT_EQ(e().inferencePick[0], 7);
}

// Picks stay in click order while choosing: 30, 12, 25, then 30, 25 after the unpick, then 30, 25,
// 3. Only deciding sorts them, to 3, 25, 30.
TEST_F(InferenceTest, QuestionFourNeedsThreePersonsAndSortsThem) {
  Persons({0, 30, 12, 25, 3});
  OpenSelection(4);
  EXPECT_EQ(e().inferenceRequired, 3);
  ClickPerson(1);
  ClickPerson(2);
  EXPECT_EQ(e().inferenceDecideState, 0);
  ClickPerson(3);
  EXPECT_EQ(e().inferenceDecideState, 1);
  e().StepInferenceSelect();
  EXPECT_EQ(e().inferenceDecideState, 2);
  // a fourth pick is refused but re-arms the button
  ClickPerson(4);
  EXPECT_EQ(e().inferencePickCount, 3);
  EXPECT_EQ(e().inferenceMarked[4], 0);
  EXPECT_EQ(e().inferenceDecideState, 1);
  e().StepInferenceSelect();
  // unpicking the middle one hides the button and closes the gap
  ClickPerson(2);
  EXPECT_EQ(e().inferenceDecideState, 0);
  EXPECT_EQ(e().inferencePickCount, 2);
  EXPECT_EQ(e().inferencePick[0], 30);
  EXPECT_EQ(e().inferencePick[1], 25);
  EXPECT_EQ(e().inferencePick[2], 0);
  ClickPerson(4);
  e().StepInferenceSelect();
  ASSERT_EQ(e().inferenceDecideState, 2);
  ClickAt(e().inferenceDecideRect);
  EXPECT_EQ(e().step, 3);
  g_mouseState->ctrlKey = 1;  // ends the flash and the fade at once
  // The bound turns a screen that never ends into a failed check instead of a hang.
  for (int i = 0; i < 4 && g_app->mode == MODE_INFERENCE; ++i) e().StepInferenceSelect();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
  EXPECT_EQ(e().inferencePick[0], 3);
  EXPECT_EQ(e().inferencePick[1], 25);
  EXPECT_EQ(e().inferencePick[2], 30);
  // Leaving the selection must free the picture slots it used.
  for (int slot = 1; slot <= 11; ++slot) EXPECT_EQ(cdib[slot], nullptr) << slot;
}

// Without Ctrl the ending depends on time alone. The steps do not move the virtual clock, so the
// loop adds 100 ms before each one and allows two seconds in all.
TEST_F(InferenceTest, DecideRunsOutOnTheClock) {
  Persons({0, 8});
  OpenSelection(5);
  ClickPerson(1);
  e().StepInferenceSelect();
  ClickAt(e().inferenceDecideRect);
  ASSERT_EQ(e().step, 3);
  uint32_t now = 100000;
  for (int i = 0; i < 20 && g_app->mode == MODE_INFERENCE; ++i) {
    now += 100;
    plat::SetVirtualTime(now);
    e().StepInferenceSelect();
  }
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().inferencePick[0], 8);
  EXPECT_EQ(e().windowShown, 0);
}

TEST_F(InferenceTest, RightClickClearsEveryPick) {
  Persons({0, 1, 2, 3, 5});
  OpenSelection(4);
  for (int p : {1, 2, 3}) ClickPerson(p);
  e().StepInferenceSelect();
  g_mouseState->rightButton = 1;
  e().StepInferenceSelect();
  EXPECT_EQ(g_mouseState->rightButton, 0);
  EXPECT_EQ(e().inferencePickCount, 0);
  EXPECT_EQ(e().inferenceDecideState, 0);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(e().inferencePick[k], 0);
  for (int p = 0; p < 256; ++p) EXPECT_EQ(e().inferenceMarked[p], 0);
  // The selection is still open after the clearing, and the next pick goes into slot 0 again.
  ClickPerson(4);
  EXPECT_EQ(e().inferencePick[0], 5);
}

// Position 2 holds id 12, so the jump is taken and variable 1 becomes 2; any other pick would
// leave 1.
TEST_F(InferenceTest, ScriptBranchesOnThePersonPicked) {
  Persons({1, 8, 12});
  Start("  OP_INFERENCE_INTRO 5\n  OP_INFERENCE 5\n  OP_JUMP_IF_PICK 0, 12, yes\n  OP_SET_VAR 1, 1\n  OP_END\n"
        "yes: OP_SET_VAR 1, 2\n  OP_END\n");
  g_mouseState->ctrlKey = 1;
  for (int i = 0; i < 10 && g_app->mode != MODE_INFERENCE; ++i) {
    // When Tick returns false the intro has taken over from the script, so it is stepped by hand.
    if (!Tick()) e().StepInferenceIntro();
  }
  ASSERT_EQ(g_app->mode, MODE_INFERENCE);
  // These two steps reach the choosing step as OpenSelection does, but keep the question and mode
  // that the script set.
  e().StepInferenceSelect();
  e().StepInferenceSelect();
  ClickPerson(2);
  e().StepInferenceSelect();
  ClickAt(e().inferenceDecideRect);
  // The slide-in used up the Ctrl press made earlier, so it is set again to cut the ending short.
  g_mouseState->ctrlKey = 1;
  for (int i = 0; i < 5 && g_app->mode == MODE_INFERENCE; ++i) e().StepInferenceSelect();
  RunScript();
  EXPECT_EQ(e().vars[1], 2);
}

// A question where the picks it asks for cannot all be made returns to the
// script as an unknown question does, instead of waiting for good.
TEST_F(InferenceTest, SelectionWithTooLittleToPickReturnsToTheScript) {
  struct Case {
    const char* what;
    int question;
    std::vector<int> persons;
    int evidence;
    bool opens;
  };
  const Case cases[] = {
      {"no evidence", 0, {}, 0, false},
      {"one evidence", 0, {}, 1, true},
      {"only the first person, who is never picked", 2, {5}, 0, false},
      {"a second person", 2, {5, 6}, 0, true},
      {"three picks asked, two persons left in", 4, {5, 6, 7, 1}, 0, false},  // 1 is left out
      {"three picks asked, three persons", 4, {5, 6, 7, 8}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Persons(c.persons);
    Evidence(c.evidence);
    // The intro, which normally resets these flags, does not run here, so the test clears them and
    // sets the one for id 1 itself.
    for (uint8_t& d : e().inferenceDisabled) d = 0;
    for (size_t p = 1; p < c.persons.size(); ++p)
      if (c.question == 4 && c.persons[p] == 1) e().inferenceDisabled[p] = 1;
    e().inferenceQuestion = static_cast<uint8_t>(c.question);
    e().step = 0;
    g_app->mode = MODE_INFERENCE;
    // One step is enough to tell: a question that can be answered moves on to step 1, the others
    // are back in the script at once.
    e().StepInferenceSelect();
    EXPECT_EQ(g_app->mode, c.opens ? MODE_INFERENCE : MODE_SCRIPT);
    EXPECT_EQ(e().step, c.opens ? 1 : 0);
  }
}

TEST_F(InferenceTest, SelectionOfAnUnknownQuestionReturnsToTheScript) {
  e().inferencePick[0] = 9;
  e().inferenceQuestion = 23;
  e().step = 0;
  g_app->mode = MODE_INFERENCE;
  e().StepInferenceSelect();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  // The old pick is cleared, so a following OP_JUMP_IF_PICK cannot branch on the answer to an
  // earlier question.
  EXPECT_EQ(e().inferencePick[0], 0);
}

// With pictures on disk: what a pick, an unpick and the decide button draw.
class InferenceDrawTest : public InferenceTest {
 protected:
  // Each piece of art has one flat colour, so a single pixel shows which piece was drawn last.
  static constexpr uint32_t kTick = 0xFF0000, kDecide = 0x00FF00, kLit = 0x0000FF, kSheet = 0x202020;
  static constexpr uint32_t kPlain = 0x808080, kPicked = 0xFFFF00;

  void SetUp() override {
    InferenceTest::SetUp();
    // The sheet starts fully transparent and only the tick and the two looks of the decide button
    // are filled in.
    CDib* parts = Solid(408, 270, 0);
    Fill(parts, 308, 190, 20, 20, kTick);
    Fill(parts, 208, 190, 100, 40, kDecide);
    Fill(parts, 208, 230, 100, 40, kLit);
    Write("system/infer_p.bmp", parts);
    Write("system/infer_00.bmp", Solid(800, 600, 0xFF000000u | kSheet));
    CDib* names = Solid(264, 800, 0xFF000000u | kPlain);
    Write("system/note_name01.bmp", names);
    // Names of picked persons come from this sheet and the others from note_name01, hence the two
    // colours.
    Write("system/note_name04.bmp", Solid(264, 800, 0xFF000000u | kPicked));
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, 0xFF000000u));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, 0xFF000000u));
  }
  static void Fill(CDib* d, int x, int y, int w, int h, uint32_t rgb) {
    const RECT r{x, y, x + w, y + h};
    d->Fill(0xFF000000u | rgb, &r);
  }
  // Takes ownership of the picture and deletes it after saving, so the caller must finish drawing
  // first and not use it again. 32 bits keep the alpha.
  void Write(const std::string& rel, CDib* d) {
    std::filesystem::create_directories(dir_ + "/system");
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *d, 32));
    delete d;
  }
  static uint32_t Back(int x, int y) { return cdib[CDIB_BACK_BUFFER]->GetPixel(x, y) & 0xFFFFFF; }
};

TEST_F(InferenceDrawTest, TickNameAndDecideButton) {
  Persons({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
  OpenSelection(2);
  // With 20 rows to a column, 21 is column 1, row 1: 170 pixels right and 21 down from the first
  // entry. The extra 5 pixels land inside the 20-pixel tick.
  const int p = 21;  // second column, second row
  const int tickX = 66 + 170 + 5, tickY = 106 + 21 + 5;
  const int nameX = 94 + 170 + 5;
  EXPECT_EQ(Back(tickX, tickY), kSheet);
  ClickPerson(p);
  EXPECT_EQ(Back(tickX, tickY), kTick);
  EXPECT_EQ(Back(nameX, tickY), kPicked);
  e().StepInferenceSelect();
  EXPECT_EQ(Back(560, 545), kDecide);
  Hover(e().inferenceDecideRect);
  e().StepInferenceSelect();
  EXPECT_EQ(Back(560, 545), kLit);
  // This also moves the cursor off the decide button, and the background must show again where
  // tick and button were.
  ClickPerson(p);  // unpick
  EXPECT_EQ(Back(tickX, tickY), kSheet);
  EXPECT_EQ(Back(560, 545), kSheet);
  EXPECT_NE(Back(nameX, tickY), kPicked);
}

TEST_F(InferenceDrawTest, PageButtonsLightTheirOwnCellOfTheSheet) {
  // 37-pixel cells from x 113 in a sheet that also holds the notebook's tabs:
  // cell k is coloured 0x10 * (k + 1).
  CDib* sheet = Solid(300, 37, 0);
  for (int k = 0; k < 5; ++k) Fill(sheet, 113 + 37 * k, 0, 37, 37, 0x101010u * static_cast<uint32_t>(k + 1));
  Write("system/note_p.bmp", sheet);
  // 45 entries make three pages; a single page would have no page buttons to light.
  Evidence(45);
  OpenSelection(1);
  for (int button = 1; button <= 4; ++button) {
    const RECT& r = e().inferencePageButtonRect[button - 1];
    Hover(r);
    e().StepInferenceSelect();
    ASSERT_EQ(e().inferencePageButton, button);
    // Button n uses cell n, and cell 0 belongs to no page button. Button 2 must show cell 2,
    // colour 0x303030; 18 is the middle of a 37-pixel cell.
    EXPECT_EQ(Back(r.left + 18, r.top + 18), 0x101010u * static_cast<uint32_t>(button + 1)) << button;
  }
}

// Holds the demo's own picture to the cell layout used above: five cells from x 113 need a width
// of 298, and the centres of cells 1 to 4 must not be fully transparent.
TEST(InferenceArt, TheDemoSheetHoldsTheFourPageButtonCells) {
  const demo::Picture p = demo::MakePicture("note_tabs", {});
  ASSERT_TRUE(p.dib);
  EXPECT_GE(p.dib->GetWidth(), 113 + 37 * 5);
  for (int button = 1; button <= 4; ++button)
    EXPECT_NE(p.dib->GetPixel(113 + 37 * button + 18, 18) >> 24, 0u) << button;
}

}  // namespace
