// The save and load screens in the whole program: a slot chosen and
// answered yes is written and shows at once, no writes nothing, the page
// tabs and back button, a failed write, and loading a save back into the
// game, or refusing a slot that is empty or damaged.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/screens.h"
#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "harness/demo_run.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "screens/comment_dialog.h"
#include "screens/save_record.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

// Written as a number and not as a sizeof, so a change in the size of the record makes these tests
// fail.
constexpr size_t kRecordBytes = 234576;

using harness::PictureOptions;
using harness::WritePicture;

// A message after setting variable 1 to 7, then a halt.
const char kScript[] =
    "OP_SET_VAR 1, 7\n"
    "OP_MESSAGE \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\"\n"
    "OP_SET_VAR 1, 1\n"
    "OP_HALT 0, 0, 0\n";

harness::Options SlotGame() {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    ASSERT_NO_FATAL_FAILURE(harness::WriteFlatWindowArt(dir));
    for (const char* kind : {"save", "load"}) {
      const std::string k = kind;
      WritePicture(dir, "system/" + k + "_base.bmp", "slot_base", PictureOptions({{"title", kind}}));
      WritePicture(dir, "system/" + k + "_parts.bmp", "slot_parts");
    }
    WritePicture(dir, "system/FilleNo.bmp", "slot_numbers");
    WritePicture(dir, "system/number.bmp", "slot_digits");
    WritePicture(dir, "system/s_sam.bmp", "slot_event_cells", PictureOptions({{"labels", "a|b|c"}}));
    WritePicture(dir, "system/curtain.bmp", "slot_label_rows", PictureOptions({{"labels", "a|b|c|d"}}));
    WritePicture(dir, "system/s_day.bmp", "slot_label_rows", PictureOptions({{"labels", "1|2|3|4"}}));
    harness::WriteScript(dir, "script/slot_t.s", kScript);
    std::filesystem::create_directories(dir + "/save");
  };
  return o;
}

// The screen's pattern: every pixel its own colour, so a sampled thumbnail
// shows where each of its pixels came from.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40; }

class SlotRun : public harness::GameRun {
 public:
  // The settings are global and outlive a run, so each run puts back the ones these tests depend
  // on. MODE_IDLE keeps the game still until a test starts something.
  SlotRun() : harness::GameRun(SlotGame()) {
    g_config.textSpeed = 100;
    g_config.windowOpacity = 0;
    g_config.cursorToButtons = 0;
    g_config.savePage = 0;
    g_config.loadPage = 0;
    g_app->mode = MODE_IDLE;
  }

  // Plays the script to its message, complete on screen, over the pattern.
  void ToMessage() {
    ASSERT_NO_FATAL_FAILURE(harness::StartScript("slot_t.s"));
    ASSERT_TRUE(RunUntil(harness::TextComplete, 5000));
    CDib* screen = cdib[CDIB_SCREEN];
    ASSERT_TRUE(screen);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) screen->SetPixel(x, y, 0xFF000000u | Pattern(x, y));
    ASSERT_TRUE(RunFrames(2));
  }

  // Opens a slot screen the way the game's openers do.
  void Open(uint8_t mode, bool fromGame = true) {
    // The old mode must be noted before it is overwritten: it goes into the record as the mode to
    // resume, and leaving the save screen returns to it.
    g_app->prevMode = g_app->mode;
    g_scrEngine->openedFromGame = fromGame ? 1 : 0;
    // The snapshot is a global that owns its surface, so the one from an earlier opening is
    // released first.
    delete g_screenSnapshot;
    g_screenSnapshot = new CDib;
    g_screenSnapshot->Create(nullptr, 800, 600, 32);
    BltRect(g_screenSnapshot, 0, 0, cdib[CDIB_BACK_BUFFER], 0, 0, 800, 600);
    g_app->mode = mode;
  }

  // Goes by the current mode, so it gives null as soon as a screen has been left, even though the
  // screen object itself lives until the next frame.
  CSlotPage* Page() const {
    if (g_app->mode == MODE_SAVE) return g_saveScreen;
    if (g_app->mode == MODE_LOAD) return g_loadScreen;
    return nullptr;
  }
  // The tests rely on these state numbers: 3 is the page ready for clicks, 7 the open yes/no
  // panel, 14 the cursor glide, 11 the back animation and 4 the fade to the game.
  bool UntilState(uint8_t state, uint32_t maxMs = 3000) {
    return RunUntil([this, state] { return Page() && Page()->state == state; }, maxMs);
  }
  // Clicks slot 1..10 and waits for the yes/no panel.
  void ChooseSlot(int slot) {
    const int i = slot - 1;
    // Slots run down two columns of five, 391 pixels apart, with rows 103 apart. Slot 10 has i =
    // 9, so column 1 and row 4, and the click lands at (557, 535).
    Click(16 + 391 * (i / 5) + 150, 83 + 103 * (i % 5) + 40);
    ASSERT_TRUE(UntilState(7));
  }
  void Answer(bool yes) {
    Click(yes ? 349 : 480, 342);
    // Waits until the panel is over or the screen itself has gone, which happens when a load
    // resumes the game. It does not wait for the page to be ready, so callers follow it with
    // UntilState(3) or a wait for the mode.
    ASSERT_TRUE(RunUntil([this] { return !Page() || (Page()->state != 7 && Page()->state != 8); }, 3000));
  }
  bool SaveFile(int number, std::string* bytes) const {
    char name[32];
    std::snprintf(name, sizeof name, "save/savefile%02d.sav", number);
    return ReadFile(name, bytes);
  }
};

TEST(SaveScreen, YesWritesTheSlotsFileAndTheSlotShowsItAtOnce) {
  SlotRun run;
  run.ToMessage();
  // Set before opening, because the screen takes its page from the settings when it is created.
  g_config.savePage = 5;
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  ASSERT_EQ(g_saveScreen->page, 5);
  // Slot 10 of the last page: column 1, row 4.
  const int sx = 391, sy = 412;
  // Keeps the caption area of the still empty slot, 142 by 18 pixels from (549, 564), to compare
  // with the same area after the save.
  std::vector<uint32_t> captionBefore;
  for (int y = sy + 152; y < sy + 170; ++y)
    for (int x = sx + 158; x < sx + 300; ++x) captionBefore.push_back(run.BackPixel(x, y));

  run.ChooseSlot(10);
  run.Answer(true);
  ASSERT_TRUE(run.UntilState(3));
  ASSERT_TRUE(run.RunFrames(2));

  std::string bytes;
  // Page 5, slot 10 is file 5 * 10 + 10 - 1 = 59, the last one.
  ASSERT_TRUE(run.SaveFile(59, &bytes));
  EXPECT_EQ(bytes.size(), kRecordBytes);
  for (int n = 0; n < 59; ++n) EXPECT_FALSE(run.SaveFile(n, &bytes)) << n;

  // The stored thumbnail on the page: pixel (c, r) from screen (8c, 8r).
  for (int r : {0, 10, 40, 73})
    for (int c : {0, 1, 50, 98})
      EXPECT_EQ(run.BackPixel(48 + sx + c, 93 + sy + r), Pattern(8 * c, 8 * r)) << c << "," << r;
  // The caption is written where the empty slot had none.
  int changed = 0;
  // k walks the kept pixels in the order they were pushed, so both pairs of loops must cover the
  // same area row by row.
  size_t k = 0;
  for (int y = sy + 152; y < sy + 170; ++y)
    for (int x = sx + 158; x < sx + 300; ++x) changed += run.BackPixel(x, y) != captionBefore[k++];
  EXPECT_GT(changed, 20);
}

TEST(SaveScreen, NoOrARightClickOnThePanelWritesNothing) {
  SlotRun run;
  run.ToMessage();
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  run.ChooseSlot(1);
  run.Answer(false);
  ASSERT_TRUE(run.UntilState(3));
  run.ChooseSlot(2);
  // The right click is made right on the yes button and still counts as a no.
  run.RightClick(349, 342);
  ASSERT_TRUE(run.UntilState(3));
  std::string bytes;
  for (int n = 0; n < 60; ++n) EXPECT_FALSE(run.SaveFile(n, &bytes)) << n;
  EXPECT_EQ(g_app->mode, MODE_SAVE);
  for (int s : {30, 31, 40}) EXPECT_EQ(cdib[s], nullptr) << "panel copies are freed, slot " << s;
}

TEST(SaveScreen, WithCursorToButtonsThePanelBringsTheCursorOntoYes) {
  SlotRun run;
  run.ToMessage();
  g_config.cursorToButtons = 1;
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  // Clicked by hand and not through ChooseSlot, which would run straight on to state 7 and leave
  // the glide unseen.
  run.Click(100, 540);  // slot 5
  std::set<int> states;
  // The predicate also collects each state it meets, so a passing state such as 14 can be checked
  // after the wait.
  ASSERT_TRUE(run.RunUntil([&] {
    states.insert(g_saveScreen->state);
    return g_saveScreen->state == 7;
  }, 3000));
  EXPECT_TRUE(states.count(14)) << "the glide ran";
  EXPECT_EQ(g_mouseState->x, 349);
  EXPECT_EQ(g_mouseState->y, 342);
  // The yes button at (349, 342) lies over slot 3, so the hover must stay on the chosen slot 5
  // while the panel is open.
  EXPECT_EQ(g_saveScreen->hoverSlot, 5);
  g_config.cursorToButtons = 0;
}

TEST(SaveScreen, ARightClickOnThePageReturnsToTheGame) {
  SlotRun run;
  run.ToMessage();
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  std::set<int> states;
  run.RightClick(100, 40);
  ASSERT_TRUE(run.RunUntil([&] {
    if (g_saveScreen) states.insert(g_saveScreen->state);
    return g_app->mode != MODE_SAVE;
  }, 3000));
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_TRUE(states.count(11) && states.count(4)) << "back animation, then the fade to the game";
  // The mode changes first and the screen object is freed in the following frame, so one more
  // frame is needed before the pointer and the surfaces are checked.
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_saveScreen, nullptr);
  for (int s = 20; s <= 59; ++s) EXPECT_EQ(cdib[s], nullptr) << s;
  EXPECT_EQ(g_glyphFont->cellHeight, 24) << "the message font is back";
}

TEST(SaveScreen, APageTabChangesThePageAndIsRememberedButTheShownTabIsInert) {
  SlotRun run;
  run.ToMessage();
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  run.Click(655, 35);  // the shown page's own tab
  // Nothing is supposed to change, so there is no state to wait for and a fixed time is run
  // instead.
  ASSERT_TRUE(run.RunFor(200));
  EXPECT_EQ(g_saveScreen->page, 0);
  run.Click(702, 35);  // page 3
  ASSERT_TRUE(run.RunFor(200));
  EXPECT_EQ(g_saveScreen->page, 2);
  EXPECT_EQ(g_config.savePage, 2);
  // Each screen remembers its own page: a tab on the save screen leaves the load screen's page
  // alone.
  EXPECT_EQ(g_config.loadPage, 0);

  run.ChooseSlot(1);
  run.Answer(true);
  ASSERT_TRUE(run.UntilState(3));
  std::string bytes;
  // Page 2, slot 1 is file 20, so the save follows the page chosen by the tab.
  EXPECT_TRUE(run.SaveFile(20, &bytes));

  run.Click(750, 70);  // back
  ASSERT_TRUE(run.RunUntilMode(MODE_MESSAGE, 3000));
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  // The first screen was closed, so page 2 can only come from the settings here.
  EXPECT_EQ(g_saveScreen->page, 2);
}

TEST(SaveScreen, AWriteThatFailsIsReportedAndTheSlotStaysAsItWas) {
  SlotRun run;
  run.ToMessage();
  // A folder where the file would go: the write cannot replace it.
  std::filesystem::create_directories(run.GameDir() + "/save/savefile00.sav");
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  run.ChooseSlot(1);
  run.Answer(true);
  // The page becomes ready again after a failed write just as after a good one; the message box is
  // what tells them apart.
  ASSERT_TRUE(run.UntilState(3));
  ASSERT_EQ(run.Boxes().size(), 1u);
  EXPECT_EQ(run.Boxes()[0].caption, "Error");
  EXPECT_TRUE(std::filesystem::is_directory(run.GameDir() + "/save/savefile00.sav"));
  // Entry 0 belongs to savefile00. An empty script name marks a slot without a save, so the failed
  // write must not fill the entry.
  EXPECT_EQ(g_saveSlotCache[0].scriptName[0], 0);
}

// States the save screen's own page never enters, set as a host would.
TEST(SaveScreen, TheDarkenedPageFadesBackAndASaveCanGoStraightToTheGame) {
  SlotRun run;
  run.ToMessage();
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  const uint32_t page = run.BackPixel(700, 580);
  run.ChooseSlot(1);
  const uint32_t dark = run.BackPixel(700, 580);
  ASSERT_NE(dark, page);
  g_saveScreen->state = 9;
  g_saveScreen->stepStart = static_cast<int32_t>(plat::TimeMs());
  ASSERT_TRUE(run.RunFor(150));
  const uint32_t between = run.BackPixel(700, 580);
  EXPECT_NE(between, page);
  EXPECT_NE(between, dark);
  ASSERT_TRUE(run.UntilState(3));
  EXPECT_EQ(run.BackPixel(700, 580), page);
  for (int s : {30, 31, 40}) EXPECT_EQ(cdib[s], nullptr) << "panel copies are freed, slot " << s;
  EXPECT_EQ(g_saveScreen->hoverSlot, 0);
  std::string bytes;
  EXPECT_FALSE(run.SaveFile(0, &bytes)) << "nothing was written";

  // Without the panel open the fade has nothing to show: the page is back.
  g_saveScreen->state = 9;
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_saveScreen->state, 3);

  // After a save, the fade to the stage and the switch to the saved mode.
  run.ChooseSlot(2);
  run.Answer(true);
  ASSERT_TRUE(run.UntilState(3));
  ASSERT_TRUE(run.SaveFile(1, &bytes));
  g_saveScreen->state = 12;
  g_saveScreen->stepStart = static_cast<int32_t>(plat::TimeMs());
  std::set<int> states;
  ASSERT_TRUE(run.RunUntil([&] {
    if (g_saveScreen) states.insert(g_saveScreen->state);
    return g_app->mode != MODE_SAVE;
  }, 3000));
  EXPECT_TRUE(states.count(13));
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_EQ(g_glyphFont->cellHeight, 24) << "the message font is back";
  CDib* stage = cdib[CDIB_STAGE] ? cdib[CDIB_STAGE] : cdib[CDIB_SCREEN];
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(run.BackPixel(10, 10), stage->GetPixel(10, 10) & 0xFFFFFF);
  for (int s : {20, 21, 22, 24, 32, 33, 34, 35, 36}) EXPECT_EQ(cdib[s], nullptr) << s;
}

TEST(SaveScreen, ThePageBuildClearsTheCommentBuffersTheLoadPageKeepsThem) {
  SlotRun run;
  run.ToMessage();
  std::strcpy(g_slotComment[0], "first");
  std::strcpy(g_slotComment[1], "second");
  run.Open(MODE_LOAD);
  ASSERT_TRUE(run.UntilState(3));
  EXPECT_STREQ(g_slotComment[0], "first");
  EXPECT_STREQ(g_slotComment[1], "second");
  run.RightClick(100, 40);
  ASSERT_TRUE(run.RunUntilMode(MODE_MESSAGE, 3000));
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  EXPECT_EQ(g_slotComment[0][0], 0);
  EXPECT_EQ(g_slotComment[1][0], 0);
}

TEST(LoadScreen, YesResumesTheSavedGameInItsMode) {
  SlotRun run;
  run.ToMessage();
  run.Open(MODE_SAVE);
  ASSERT_TRUE(run.UntilState(3));
  run.ChooseSlot(4);
  run.Answer(true);
  ASSERT_TRUE(run.UntilState(3));
  run.RightClick(100, 40);
  ASSERT_TRUE(run.RunUntilMode(MODE_MESSAGE, 3000));

  // The game moves on; variable 128 is not saved and keeps its value.
  g_scrEngine->vars[1] = 99;
  g_scrEngine->vars[128] = 5;
  run.Open(MODE_LOAD);
  ASSERT_TRUE(run.UntilState(3));
  run.ChooseSlot(4);
  run.Answer(true);
  // The record was made from MODE_MESSAGE, so the game goes back to that mode and not to running
  // the script from its start.
  ASSERT_TRUE(run.RunUntilMode(MODE_MESSAGE, 3000));
  EXPECT_EQ(g_scrEngine->vars[1], 7);
  EXPECT_EQ(g_scrEngine->vars[128], 5);
  EXPECT_EQ(g_scrEngine->speakerName, nullptr);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_loadScreen, nullptr);
  for (int s : {20, 21, 22, 23, 24, 32, 33, 34, 35, 36}) EXPECT_EQ(cdib[s], nullptr) << s;
}

TEST(LoadScreen, AnEmptyOrDamagedSlotLoadsNothingAndTheGameStaysAsItWas) {
  SlotRun run;
  run.ToMessage();
  // Slot 2: a file one record short of a byte; slot 3: none at all.
  run.WriteFile("save/savefile01.sav", std::string(kRecordBytes - 1, '\0'));
  g_scrEngine->vars[1] = 42;
  run.Open(MODE_LOAD);
  ASSERT_TRUE(run.UntilState(3));
  // A file of the wrong size leaves its entry empty, so the page treats the slot as one without a
  // save.
  EXPECT_EQ(g_loadSlotCache[1].scriptName[0], 0);
  for (int slot : {2, 3}) {
    run.ChooseSlot(slot);
    run.Answer(true);
    ASSERT_TRUE(run.UntilState(3)) << slot;
    EXPECT_EQ(g_app->mode, MODE_LOAD);
    EXPECT_EQ(g_scrEngine->vars[1], 42);
    // The hover is cleared when the panel closes and found again by the next frame's hit test,
    // which is why a single frame separates the two checks.
    EXPECT_EQ(g_loadScreen->hoverSlot, 0);
    ASSERT_TRUE(run.RunFrames(1));
    // The cursor stands on the yes button, over slot 3.
    EXPECT_EQ(g_loadScreen->hoverSlot, 3) << "the slot under the cursor is lit again";
  }
}

TEST(LoadScreen, BackLeavesAtOnceFromTheTitleAndFadesFromTheGame) {
  for (bool fromGame : {false, true}) {
    SlotRun run;
    // The title case runs no script at all; openedFromGame alone decides that back leads to
    // MODE_TITLE and not to the mode noted on opening.
    if (fromGame) run.ToMessage();
    run.Open(MODE_LOAD, fromGame);
    ASSERT_TRUE(run.UntilState(3));
    std::set<int> states;
    run.Click(750, 70);
    ASSERT_TRUE(run.RunUntil([&] {
      if (g_loadScreen) states.insert(g_loadScreen->state);
      return g_app->mode != MODE_LOAD;
    }, 3000));
    EXPECT_TRUE(states.count(11));
    // The back animation, state 11, runs in both cases, but the fade, state 4, belongs to the way
    // back into a game.
    EXPECT_EQ(states.count(4) != 0, fromGame);
    EXPECT_EQ(g_app->mode, fromGame ? MODE_MESSAGE : MODE_TITLE);
  }
}

}  // namespace
