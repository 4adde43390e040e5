// The choice menu on the engine alone: the commands that build the list, the
// menu's layout, selection by mouse, keys and wheel, the commit with its
// backlog line and remembered answer, and the ways out of the menu.
#include <filesystem>
#include <string>
#include <vector>

#include "app/config_load.h"
#include "harness/engine_fixture.h"
#include "platform/cp932.h"

namespace {

using harness::Replace;
using harness::Solid;

// Fill keeps the alpha byte of the pixel value (FillRect takes a colour).
void FillArea(CDib* d, int x, int y, int w, int h, uint32_t pixel) {
  const RECT r{x, y, x + w, y + h};
  d->Fill(pixel, &r);
}

std::string Cp(const char* utf8) { return plat::Utf8ToCp932(utf8); }

// Pixels of a rectangle of a surface, for before/after comparisons.
std::vector<uint32_t> Pixels(const CDib* d, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(d->GetPixel(x + i, y + j) & 0xFFFFFF);
  return out;
}

constexpr uint32_t kGame = 0x00406080;    // what the back buffer shows
constexpr uint32_t kScreen = 0x00102030;  // the composed screen under it

class ChoiceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeGlyphFont();
    MakeKeyState();
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, 0xFF000000 | kScreen));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, 0xFF000000 | kGame));
    // A veil that halves the screen, and box cells with no background: a box
    // is then the dimmed screen, a white rim and the answer's text.
    Replace(g_dibSelectBase, Solid(800, 600, 0x80000000));
    UseBoxSheet(false);
    Replace(g_dibCWait, Solid(240, 60, 0));
    FillArea(g_dibCWait, 180, 0, 60, 60, 0xFFF0F0F0);
    g_mouseState->x = g_mouseState->y = 0;
    std::memset(g_app->scriptName, 0, sizeof g_app->scriptName);
    std::memcpy(g_app->scriptName, "choice.s", 8);
  }
  void TearDown() override {
    DeleteChannels();
    EngineTest::TearDown();
  }

  // withBackgrounds: the lit and plain cells are filled (grey and dark).
  void UseBoxSheet(bool withBackgrounds) {
    CDib* p = Solid(507, 216, 0);
    FillArea(p, 0, 0, 507, 2, 0xFFFEFEFE);  // (all ones would mean "the fill colour")
    if (withBackgrounds) {
      FillArea(p, 0, 72, 507, 72, 0xFF606060);
      FillArea(p, 0, 144, 507, 72, 0xFF202020);
    }
    Replace(g_dibSelectP, p);
  }

  // A menu of `count` answers in choice set `set`; each answer's target sets
  // variable 1 to its number and ends.
  void ShowMenu(int count, int set = 7) {
    std::string src = "  OP_CHOICE_BEGIN\n";
    static const char* kTexts[4] = {"一番目の答え", "二番目", "三番目の長い答え", "四"};
    for (int j = 0; j < count; ++j)
      src += "  OP_CHOICE_ADD a" + std::to_string(j) + ", \"" + kTexts[j] + "\"\n";
    src += "  OP_CHOICE " + std::to_string(set) + "\n";
    for (int j = 0; j < 4; ++j) src += "a" + std::to_string(j) + ": OP_SET_VAR 1, " + std::to_string(j + 1) + "\n  OP_END\n";
    Start(Assemble(src, &out_));
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_CHOICE);
    Step();  // build
  }

  void Step() { e().StepChoice(); }
  // Steps while the menu holds the mode, at most n times.
  void StepWhileChoice(int n = 10) {
    for (int i = 0; i < n && g_app->mode == MODE_CHOICE; ++i) Step();
  }
  void PointAt(int answer) {
    const RECT& r = e().choiceRect[answer];
    g_mouseState->x = r.left + 20;
    g_mouseState->y = r.top + 20;
  }
  // Picks an answer with the mouse and runs the menu out.
  void Pick(int answer) {
    PointAt(answer);
    Advance(30);
    Step();
    g_mouseState->leftButton = 1;
    StepWhileChoice();
  }
  std::string Backlog(int row) const { return g_app->backlogText[row]; }

  scrasm::AsmOutput out_;
};

TEST_F(ChoiceTest, BeginAndAddBuildTheList) {
  auto bytes = Assemble(
      "begin: OP_CHOICE_BEGIN\n"
      "  OP_CHOICE_ADD x, \"はい\"\n"
      "  OP_CHOICE_ADD y, \"いいえ\"\n"
      "again: OP_CHOICE_BEGIN\n"
      "  OP_CHOICE_ADD y, \"もう一度\"\n"
      "after: OP_HALT 0, 0, 0\n"
      "x: OP_END\n"
      "y: OP_END\n",
      &out_);
  Start(bytes);
  Tick();
  EXPECT_EQ(e().resumePos - e().scriptBase, out_.labels["begin"]);
  Tick();
  Tick();
  ASSERT_EQ(e().choiceCount, 2);
  EXPECT_EQ(std::string(e().choiceText[0]), Cp("はい"));
  EXPECT_EQ(std::string(e().choiceText[1]), Cp("いいえ"));
  EXPECT_EQ(e().choiceLength[1], 7);  // the text and its closing zero
  EXPECT_EQ(e().choiceTarget[0], out_.labels["x"]);
  EXPECT_EQ(PcOffset(), out_.labels["again"]);  // past the text
  RunScript();
  // The second begin starts a fresh list and moves the resume point.
  EXPECT_EQ(e().resumePos - e().scriptBase, out_.labels["again"]);
  ASSERT_EQ(e().choiceCount, 1);
  EXPECT_EQ(std::string(e().choiceText[0]), Cp("もう一度"));
  EXPECT_EQ(e().choiceText[1], nullptr);
  EXPECT_EQ(e().choiceTarget[1], 0);
  EXPECT_EQ(PcOffset(), out_.labels["after"] + 8);
  EXPECT_TRUE(Boxes().empty());
}

// A save made at a menu resumes at its begin command; the game it is loaded
// into may have left any step behind.
TEST_F(ChoiceTest, AResumedMenuIsBuiltAfresh) {
  ShowMenu(2);
  Pick(1);
  for (uint8_t stale : {1, 3}) {
    SCOPED_TRACE(int(stale));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, 0xFF000000 | kGame));
    Start(Assemble("  OP_CHOICE_BEGIN\n  OP_CHOICE_ADD t, \"1\"\n  OP_CHOICE 7\nt: OP_END\n", &out_));
    e().step = stale;
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_CHOICE);
    Step();
    EXPECT_EQ(e().step, 1);
    EXPECT_EQ(e().choiceTop, 210);
    EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(300, 210) & 0xFFFFFF, 0xFEFEFEu);
  }
}

// A fifth answer is ignored and the script goes on; an answer that would
// jump outside the script holds it.
TEST_F(ChoiceTest, AddsThatDoNotFitAreSkippedOrRefused) {
  struct Case {
    const char* what;
    std::string src;
    bool held;
  };
  const Case cases[] = {
      {"a fifth answer",
       "  OP_CHOICE_BEGIN\n  OP_CHOICE_ADD t, \"1\"\n  OP_CHOICE_ADD t, \"2\"\n  OP_CHOICE_ADD t, \"3\"\n"
       "  OP_CHOICE_ADD t, \"4\"\nbad: OP_CHOICE_ADD t, \"5\"\nt: OP_END\n",
       false},
      {"a target past the script", "  OP_CHOICE_BEGIN\nbad: OP_CHOICE_ADD 100000, \"1\"\n  OP_END\n", true},
      {"a target before the script", "  OP_CHOICE_BEGIN\nbad: OP_CHOICE_ADD -4, \"1\"\n  OP_END\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    Start(Assemble(c.src, &out_));
    RunScript();
    if (c.held) {
      EXPECT_EQ(g_app->mode, MODE_IDLE);
      EXPECT_EQ(PcOffset(), out_.labels["bad"]);
      EXPECT_EQ(Boxes().size(), 1u);
    } else {
      EXPECT_EQ(g_app->mode, MODE_TITLE);
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(e().choiceCount, kChoiceMax);
    }
    EXPECT_LE(e().choiceCount, kChoiceMax);
  }
}

TEST_F(ChoiceTest, LayoutFollowsTheNumberOfAnswers) {
  const int kTops[5] = {0, 210, 170, 140, 118};
  for (int count = 1; count <= 4; ++count) {
    SCOPED_TRACE(count);
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, 0xFF000000 | kGame));
    ShowMenu(count);
    EXPECT_EQ(e().choiceTop, kTops[count]);
    for (int j = 0; j < kChoiceMax; ++j) {
      const RECT& r = e().choiceRect[j];
      if (j < count) {
        const int y = kTops[count] + 76 * j;
        EXPECT_EQ(r.left, 157);
        EXPECT_EQ(r.top, y);
        EXPECT_EQ(r.right, 664);
        EXPECT_EQ(r.bottom, y + 72);
        // The box's rim on the dimmed screen.
        EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(300, y) & 0xFFFFFF, 0xFEFEFEu);
      } else {
        EXPECT_EQ(r.right, 0);  // no box, nothing to hover
      }
    }
    // The veil is over the whole screen and is the clean background too.
    const uint32_t dimmed = cdib[CDIB_BACK_BUFFER]->GetPixel(20, 20) & 0xFFFFFF;
    EXPECT_NE(dimmed, kGame);
    EXPECT_EQ(g_dibTemp->GetPixel(20, 20) & 0xFFFFFF, dimmed);
    EXPECT_EQ(g_dibTemp->GetPixel(300, kTops[count]) & 0xFFFFFF, dimmed);
    EXPECT_EQ(e().step, 1);
  }
}

// The text starts at 400 - (length / 2) * 12 and is white, or light blue for
// an answer taken before.
TEST_F(ChoiceTest, TextIsCentredAndTakenAnswersAreBlue) {
  g_config.choiceTaken[7][1] = 1;
  ShowMenu(3);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const uint32_t dimmed = back->GetPixel(20, 20) & 0xFFFFFF;
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const int top = e().choiceRect[j].top;
    int left = 800, right = -1;
    uint32_t brightest = 0;
    int best = -1;
    for (int y = top + 10; y < top + 70; ++y)
      for (int x = 160; x < 660; ++x) {
        const uint32_t p = back->GetPixel(x, y) & 0xFFFFFF;
        if (p == dimmed) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        const int sum = int(p >> 16) + int((p >> 8) & 0xFF) + int(p & 0xFF);
        if (sum > best) {
          best = sum;
          brightest = p;
        }
      }
    ASSERT_GE(right, 0);
    const int start = 400 - (e().choiceLength[j] / 2) * 12;
    EXPECT_GE(left, start - 2);
    EXPECT_LE(left, start + 6);
    // The text's middle lies on the screen's middle.
    EXPECT_NEAR((left + right) / 2, 400, 14);
    // Full coverage lands within one step of the colour.
    const uint32_t want = j == 1 ? 0xA9BBFF : 0xFFFFFF;
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((brightest >> shift) & 0xFF), int((want >> shift) & 0xFF), 1) << std::hex << brightest;
  }
}

TEST_F(ChoiceTest, KeysAndWheelMoveTheSelection) {
  enum Input { UP, DOWN, WHEEL_UP, WHEEL_DOWN };
  struct Case {
    int count, from;  // from: 1-based box under the cursor, 0 none
    Input input;
    int to;
  };
  const Case cases[] = {
      {3, 0, UP, 1},   {3, 0, DOWN, 3},       {3, 1, UP, 3},         {3, 3, DOWN, 1},
      {3, 2, UP, 1},   {3, 2, DOWN, 3},       {4, 4, UP, 3},         {1, 0, DOWN, 1},
      {1, 1, UP, 1},   {2, 0, WHEEL_UP, 1},   {2, 0, WHEEL_DOWN, 2}, {2, 2, WHEEL_DOWN, 1},
      {0, 0, UP, 0},   {0, 0, DOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " answers, from " << c.from << " input " << c.input);
    ShowMenu(c.count);
    if (c.from) {
      PointAt(c.from - 1);
    } else {
      g_mouseState->x = g_mouseState->y = 0;
    }
    g_keyState->upKey = c.input == UP;
    g_keyState->downKey = c.input == DOWN;
    g_mouseState->wheel = c.input == WHEEL_UP ? -1 : c.input == WHEEL_DOWN ? 1 : 0;
    const uint32_t before = plat::TimeMs();
    Step();
    EXPECT_EQ(e().choiceHover, c.to);
    EXPECT_EQ(g_keyState->upKey | g_keyState->downKey, 0);
    EXPECT_EQ(g_mouseState->wheel, 0);
    // A wheel step pauses the tick; a key does not.
    const bool wheel = c.input == WHEEL_UP || c.input == WHEEL_DOWN;
    EXPECT_EQ(plat::TimeMs() - before, wheel ? 300u : 0u);
  }
}

TEST_F(ChoiceTest, TheLitBoxSparklesAtMostEvery29Ms) {
  UseBoxSheet(true);
  ShowMenu(2);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const RECT r = e().choiceRect[0];
  const auto plain = Pixels(back, r.left, r.top, 507, 72);
  PointAt(0);
  Advance(28);
  Step();
  EXPECT_EQ(e().choiceHover, 1);
  EXPECT_EQ(Pixels(back, r.left, r.top, 507, 72), plain);  // not yet
  Advance(1);
  Step();
  const auto lit = Pixels(back, r.left, r.top, 507, 72);
  EXPECT_NE(lit, plain);
  Step();  // no time passed: the same frame stays
  EXPECT_EQ(Pixels(back, r.left, r.top, 507, 72), lit);
  // Leaving the box puts it back to its plain look.
  g_mouseState->x = g_mouseState->y = 0;
  Step();
  EXPECT_EQ(e().choiceHover, 0);
  EXPECT_EQ(Pixels(back, r.left, r.top, 507, 72), plain);
}

TEST_F(ChoiceTest, ClickCommitsTheAnswer) {
  g_app->backlogCount = 3;
  ShowMenu(3);
  // A click beside the boxes takes nothing.
  g_mouseState->leftButton = 1;
  Step();
  EXPECT_EQ(g_mouseState->leftButton, 0);
  EXPECT_EQ(e().step, 1);
  Pick(1);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
  EXPECT_EQ(PcOffset(), out_.labels["a1"]);
  EXPECT_EQ(g_config.choiceTaken[7][1], 1);
  EXPECT_EQ(g_config.choiceTaken[7][0] + g_config.choiceTaken[7][2], 0);
  EXPECT_EQ(g_app->backlogCount, 4);
  EXPECT_EQ(Backlog(3), Cp("※　二番目　※"));
  EXPECT_EQ(std::string(g_app->backlogSpeaker[3]), "");
  EXPECT_EQ(std::string(g_app->backlogVoice[3]), "");
  // The menu is gone: the composed screen is back and the clean copy freed.
  EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(300, e().choiceRect[0].top) & 0xFFFFFF, kScreen);
  EXPECT_EQ(g_dibTemp, nullptr);
  EXPECT_EQ(e().windowShown, 0);
  RunScript();
  EXPECT_EQ(e().vars[1], 2);
}

TEST_F(ChoiceTest, AFullBacklogDropsItsOldestEntry) {
  for (int i = 0; i < kBacklogMax; ++i) {
    std::snprintf(g_app->backlogText[i], 256, "line %d", i);
    std::snprintf(g_app->backlogSpeaker[i], 256, "who %d", i);
  }
  g_app->backlogCount = kBacklogMax;
  ShowMenu(2);
  Pick(0);
  EXPECT_EQ(g_app->backlogCount, kBacklogMax);
  EXPECT_EQ(Backlog(0), "line 1");
  EXPECT_EQ(std::string(g_app->backlogSpeaker[0]), "who 1");
  EXPECT_EQ(Backlog(kBacklogMax - 2), "line 249");
  EXPECT_EQ(Backlog(kBacklogMax - 1), Cp("※　一番目の答え　※"));
  EXPECT_EQ(std::string(g_app->backlogSpeaker[kBacklogMax - 1]), "");
}

// An answer of 254 bytes does not fit into a 256-byte row with its marks:
// the line is cut at a whole character and stays terminated.
TEST_F(ChoiceTest, ALongAnswerIsCutToTheBacklogRow) {
  std::string text;
  for (int i = 0; i < 127; ++i) text += "\x82\xA0";  // あ
  std::string src = "  OP_CHOICE_BEGIN\n  .bytes 0x1d 8 255 0 ";
  std::string target = "24 1 0 0 ";  // offset 280, patched below
  src += target;
  for (unsigned char ch : text) src += std::to_string(ch) + " ";
  src += "0\n  OP_CHOICE 1\n";
  auto bytes = Assemble(src);
  const int32_t end = static_cast<int32_t>(bytes.size());
  bytes[4 + 4] = static_cast<uint8_t>(end & 0xFF);
  bytes[4 + 5] = static_cast<uint8_t>(end >> 8);
  bytes.insert(bytes.end(), {0x01, 4, 0, 0});  // OP_END at the target
  Start(bytes);
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_CHOICE);
  Step();
  Pick(0);
  ASSERT_EQ(g_app->mode, MODE_SCRIPT);
  const std::string line = Backlog(0);
  EXPECT_LE(line.size(), 255u);
  EXPECT_EQ(line.size() % 2, 0u);  // whole two-byte characters only
  EXPECT_EQ(line.substr(0, 4), Cp("※　"));
  EXPECT_EQ(line.substr(4), text.substr(0, line.size() - 4));
  EXPECT_EQ(g_app->backlogText[0][255], 0);
}

TEST_F(ChoiceTest, SceneReplayLocksAnswersNeverTaken) {
  e().sceneReplay = 1;
  g_config.choiceTaken[7][0] = 1;
  ShowMenu(3);
  // The untaken second answer: neither lit by the cursor nor by the keys.
  PointAt(1);
  Advance(30);
  Step();
  EXPECT_EQ(e().choiceHover, 0);
  g_mouseState->leftButton = 1;
  Step();
  EXPECT_EQ(g_app->mode, MODE_CHOICE);
  EXPECT_EQ(e().step, 1);
  g_mouseState->x = g_mouseState->y = 0;
  g_keyState->downKey = 1;
  Step();
  EXPECT_EQ(e().choiceHover, 0);
  // The taken one still works.
  Pick(0);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(PcOffset(), out_.labels["a0"]);
}

TEST_F(ChoiceTest, RightClickInSceneReplayAsksToQuit) {
  for (int answer : {plat::kIdCancel, plat::kIdOk}) {
    SCOPED_TRACE(answer);
    plat::SetBoxAnswerer([answer](const plat::RecordedBox&) { return answer; });
    Boxes().clear();
    e().sceneReplay = 1;
    ShowMenu(2);
    if (!e().speakerName) e().speakerName = static_cast<char*>(std::calloc(8, 1));
    std::memcpy(g_app->loopSeName, "rain.ogg", 8);
    g_mouseState->rightButton = 1;
    Step();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Cp("中断しますか？"));
    EXPECT_EQ(Boxes()[0].caption, "Korvanse");
    EXPECT_EQ(Boxes()[0].buttons, plat::kBoxOkCancel);
    EXPECT_EQ(g_mouseState->rightButton, 0);
    if (answer == plat::kIdOk) {
      EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);
      EXPECT_EQ(e().step, 0);
      EXPECT_EQ(e().speakerName, nullptr);
      EXPECT_EQ(g_app->loopSeName[0], 0);
    } else {
      EXPECT_EQ(g_app->mode, MODE_CHOICE);
      EXPECT_EQ(e().step, 1);
    }
  }
  plat::SetBoxAnswerer(nullptr);
}

TEST_F(ChoiceTest, BacklogAndSystemMenuOpenOverTheMenu) {
  ShowMenu(2);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  // The middle button and the Left key open the backlog over a copy.
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how);
    g_app->mode = MODE_CHOICE;
    (how == 0 ? g_mouseState->middleButton : g_keyState->leftKey) = 1;
    Step();
    EXPECT_EQ(g_app->mode, MODE_BACKLOG);
    EXPECT_EQ(g_app->prevMode, MODE_CHOICE);
    EXPECT_EQ(g_mouseState->middleButton | g_keyState->leftKey, 0);
    ASSERT_NE(g_screenSnapshot, nullptr);
    EXPECT_EQ(Pixels(g_screenSnapshot, 150, 160, 520, 200), Pixels(back, 150, 160, 520, 200));
  }
  // Coming back, the menu carries on where it was.
  g_app->mode = MODE_CHOICE;
  EXPECT_EQ(e().step, 1);
  // The right button opens the system menu and ends skip and auto.
  e().skipMode = e().autoMode = 1;
  e().speakerName = static_cast<char*>(std::calloc(8, 1));
  g_mouseState->rightButton = 1;
  Step();
  EXPECT_EQ(g_app->mode, MODE_SYSTEM_MENU);
  EXPECT_EQ(g_app->prevMode, MODE_CHOICE);
  EXPECT_EQ(g_mouseState->rightButton, 0);
  EXPECT_EQ(e().skipMode | e().autoMode, 0);
  EXPECT_EQ(e().speakerName, nullptr);
  EXPECT_TRUE(Boxes().empty());
  g_app->mode = MODE_CHOICE;
  Pick(1);
  EXPECT_EQ(PcOffset(), out_.labels["a1"]);
}

TEST_F(ChoiceTest, TheFirstScriptOffersNeitherBacklogNorMenu) {
  std::memset(g_app->scriptName, 0, sizeof g_app->scriptName);
  std::memcpy(g_app->scriptName, "start.S", 7);
  ShowMenu(2);
  g_mouseState->middleButton = 1;
  g_keyState->leftKey = 1;
  g_mouseState->rightButton = 1;
  Step();
  EXPECT_EQ(g_app->mode, MODE_CHOICE);
  EXPECT_EQ(g_screenSnapshot, nullptr);
  EXPECT_TRUE(Boxes().empty());
  g_mouseState->middleButton = g_keyState->leftKey = g_mouseState->rightButton = 0;
  Pick(0);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

TEST_F(ChoiceTest, AMenuWithoutAnswersLeadsNowhere) {
  ShowMenu(0);
  for (int i = 0; i < 3; ++i) {
    g_mouseState->x = 300;
    g_mouseState->y = 120 + 76 * i + 10;  // where boxes of an earlier menu stood
    g_keyState->upKey = 1;
    g_mouseState->leftButton = 1;
    Advance(30);
    Step();
    EXPECT_EQ(e().choiceHover, 0);
    StepWhileChoice(3);
    EXPECT_EQ(g_app->mode, MODE_CHOICE);
  }
  EXPECT_EQ(g_app->backlogCount, 0);
}

// The answers' targets are offsets into the script that listed them: the
// next script's menu, listed by nothing, must not jump by them (into the
// shorter script's end, or past it).
TEST_F(ChoiceTest, TheNextScriptForgetsTheAnswersOfTheLast) {
  ShowMenu(3);
  ASSERT_EQ(e().choiceCount, 3);
  Start(Assemble("  OP_CHOICE 7\n  OP_END\n"));
  EXPECT_EQ(e().choiceCount, 0);
  for (const char* t : e().choiceText) EXPECT_EQ(t, nullptr);
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_CHOICE);
  Step();
  PointAt(1);  // where the old second box stood
  Advance(30);
  Step();
  g_mouseState->leftButton = 1;
  StepWhileChoice(5);
  EXPECT_EQ(g_app->mode, MODE_CHOICE);
  EXPECT_EQ(g_app->backlogCount, 0);
  EXPECT_GE(PcOffset(), 0);
  EXPECT_LT(PcOffset(), e().scriptLength);
}

// Boxes of a larger menu shown before must not answer for a smaller one.
TEST_F(ChoiceTest, OnlyTheBoxesOnScreenCanBeHovered) {
  ShowMenu(4);
  Pick(0);
  ShowMenu(1);
  g_mouseState->x = 300;
  g_mouseState->y = 118 + 76 * 3 + 10;  // the fourth box of the old menu
  Advance(30);
  Step();
  EXPECT_EQ(e().choiceHover, 0);
}

TEST_F(ChoiceTest, AChoiceSetWithoutARowIsSkipped) {
  uint8_t before[sizeof g_config];
  std::memcpy(before, &g_config, sizeof g_config);
  Start(Assemble("  OP_CHOICE_BEGIN\n  OP_CHOICE_ADD t, \"1\"\nbad: OP_CHOICE 100\nt: OP_END\n", &out_));
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_CHOICE);
  testing::internal::CaptureStderr();
  Step();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);  // on after the menu, which is not shown
  EXPECT_EQ(e().step, 0);
  EXPECT_TRUE(Boxes().empty());
  const std::string where = "offset " + std::to_string(out_.labels["bad"]) + ": OP_CHOICE: Bad Choice Set 100";
  EXPECT_NE(err.find(where), std::string::npos) << err;
  EXPECT_EQ(std::memcmp(before, &g_config, sizeof g_config), 0);
}

TEST_F(ChoiceTest, AHiddenWindowComesBackFirst) {
  ShowMenu(2);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  g_screenSnapshot = Solid(800, 600, 0xFF123456);
  e().windowHidden = 1;
  PointAt(0);
  g_mouseState->leftButton = 1;
  Step();
  EXPECT_EQ(e().windowHidden, 0);
  EXPECT_EQ(g_screenSnapshot, nullptr);
  EXPECT_EQ(back->GetPixel(5, 5) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(g_mouseState->leftButton, 0);
  EXPECT_EQ(e().step, 1);  // the click was not an answer
  // Without a copy to bring back, it only shows the window again.
  e().windowHidden = 1;
  g_keyState->spaceKey = 1;
  Step();
  EXPECT_EQ(e().windowHidden, 0);
  EXPECT_EQ(g_keyState->spaceKey, 0);
}

TEST_F(ChoiceTest, TakenAnswersSurviveTheSettingsFile) {
  std::filesystem::create_directories(dir_ + "/save");
  plat::ForgetDirectoryListings();
  ShowMenu(3, 42);
  Pick(2);
  ASSERT_TRUE(SaveConfig());
  std::memset(&g_config, 0, sizeof g_config);
  ASSERT_TRUE(LoadConfig());
  EXPECT_EQ(g_config.choiceTaken[42][2], 1);
  EXPECT_EQ(g_config.choiceTaken[42][0], 0);
}

TEST_F(ChoiceTest, TheCursorGlidesToTheFirstBox) {
  g_config.cursorToButtons = 1;
  g_mouseState->x = 700;
  g_mouseState->y = 500;
  ShowMenu(3);
  EXPECT_EQ(e().step, 6);
  EXPECT_EQ(e().cursorGoalX, 410);
  EXPECT_EQ(e().cursorGoalY, 140 + 36);
  EXPECT_EQ(e().cursorFromX, 700);
  EXPECT_EQ(e().cursorFromY, 500);
  Advance(75);
  g_mouseState->leftButton = 1;
  Step();
  EXPECT_EQ(e().effectLevel, 45);
  EXPECT_EQ(e().step, 6);
  Advance(75);
  Step();
  EXPECT_EQ(e().step, 1);
  EXPECT_EQ(g_mouseState->leftButton, 0);  // a click during the glide is dropped
}

}  // namespace
