// The system menu and the exit confirmation, run in the real program on the
// headless harness over a patterned "game screen", and opened from a message
// the way the game opens them.
#include <SDL.h>

#include <cstring>
#include <string>

#include "app/screens.h"
#include "assets/config.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "harness/message_run.h"
#include "scenario/scr_engine.h"
#include "screens/exit_dialog.h"
#include "screens/system_menu.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

using harness::kParked;  // stands for the game

// The two exit pictures are drawn from the same "exit_panel" recipe and differ in this body colour
// alone, so the colour is what lets SameAsFile tell EXIT_P.bmp from EXIT_P01.bmp.
constexpr int kPlainBody = 0x141838;
constexpr int kReplayBody = 0x702010;

void WriteMenuArt(const std::string& dir) {
  using harness::WritePicture;
  WritePicture(dir, "system/sys_m_base.bmp", "sysmenu_base");
  WritePicture(dir, "system/sys_m_moji.bmp", "sysmenu_strip");
  WritePicture(dir, "system/sys_m_p02.bmp", "sysmenu_sheet");
  WritePicture(dir, "system/EXIT_P.bmp", "exit_panel", harness::PictureOptions({{"body", std::to_string(kPlainBody)}}));
  WritePicture(dir, "system/EXIT_P01.bmp", "exit_panel",
               harness::PictureOptions({{"body", std::to_string(kReplayBody)}}));
}

harness::Options MenuFixture() {
  harness::Options o;
  o.setup = WriteMenuArt;
  return o;
}

// Red follows x, green follows y and blue their sum, each wrapped to 8 bits, so a shifted or
// half-faded picture no longer matches. At (100, 100): 700 & 0xFF = 0xBC, 500 & 0xFF = 0xF4 and
// 200 = 0xC8, giving 0xBCF4C8. The top byte stays 0, which is why pixels read from a CDib are
// masked with 0xFFFFFF before they are compared with screen pixels.
uint32_t GamePixel(int x, int y) {
  return uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | ((x + y) & 0xFF);
}

using harness::DibChecksum;
using harness::ExpectSlots;

// A null slot or a file that does not load counts as a mismatch. The sizes are compared before the
// checksums, so both checksums cover the same area.
bool SameAsFile(const CDib* d, const char* name) {
  CDib file;
  if (!d || !file.LoadFile(nullptr, name)) return false;
  return d->GetWidth() == file.GetWidth() && d->GetHeight() == file.GetHeight() &&
         DibChecksum(d, 0, 0, d->GetWidth(), d->GetHeight()) ==
             DibChecksum(&file, 0, 0, file.GetWidth(), file.GetHeight());
}

// Entries are numbered from 1 to 6 as in CSystemMenu::entry, where 0 means no entry, so 0 must not
// be passed here. The rectangles come from a menu object of the test's own, built on the first
// call, so they can be read whether or not g_systemMenu exists.
RECT EntryRect(int entry) {
  static const CSystemMenu menu;
  return menu.entryRect[entry - 1];
}
using harness::CentreX;
using harness::CentreY;

// Centres of the exit panel's items.
constexpr int kChoiceTitleX = 409, kChoiceTitleY = 260;
constexpr int kChoiceQuitX = 409, kChoiceQuitY = 325;
constexpr int kOkX = 350, kOkY = 342;

// A game run with the menu art written and the program parked in a mode that stands for the game.
// Open switches the mode without running a frame, so the screen is built only when the caller runs
// frames, and a time read right after Open includes the build.
class ScreensRun : public harness::GameRun {
 public:
  ScreensRun() : harness::GameRun(MenuFixture()) {
    harness::ParkForScreens();
    // The replay flag decides which panel the exit dialog shows and where its OK leads. Tests that
    // need a replay set it after construction and before Open.
    g_scrEngine->sceneReplay = 0;
  }

  // Puts the game picture on screen and opens a screen over it as the game
  // does: snapshot, return mode, then the screen's mode.
  void Open(uint8_t mode) {
    harness::ShowGamePicture(GamePixel);
    g_app->prevMode = kParked;
    g_app->mode = mode;
  }

  // The pointer is tested first because the menu object need not exist until the program has run
  // frames in its mode. The match is on one exact step, so waiting for a step that has already
  // gone by runs into the time limit.
  bool MenuAt(uint8_t state, uint32_t maxMs = 3000) {
    return RunUntil([state] { return g_systemMenu && g_systemMenu->state == state; }, maxMs);
  }
  bool DialogAt(uint8_t state, uint32_t maxMs = 3000) {
    return RunUntil([state] { return g_exitDialog && g_exitDialog->state == state; }, maxMs);
  }
  bool UntilModeIsNot(uint8_t mode, uint32_t maxMs = 3000) {
    return RunUntil([mode] { return g_app->mode != mode; }, maxMs);
  }

  // Samples every 7th row and 3rd column, 86 by 267 points, instead of all 480000 pixels. The
  // match is exact, so a fade that stops one level short of the game picture fails.
  bool ShowsTheGame() const {
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 3)
        if (BackPixel(x, y) != GamePixel(x, y)) return false;
    return true;
  }
};

// Both bounds are inclusive. Slot 24 lies between the two ranges and is left out on purpose: the
// slide-in test expects it to be null once the menu takes input.
void ExpectMenuSlotsHeld() {
  ExpectSlots(20, 23, true);
  ExpectSlots(25, 25, true);
}

// --- the demo art ------------------------------------------------------------

TEST(SystemScreensArt, SheetsCoverTheCellsTheScreensCut) {
  // These are the recipe names given to WritePicture, not file names, so the one "exit_panel" line
  // stands for both exit pictures.
  harness::ExpectSheets({{"sysmenu_base", 800, 600}, {"sysmenu_strip", 140, 600}, {"sysmenu_sheet", 390, 297},
                         {"exit_panel", 784, 380}},
                        harness::SheetSize::kExact);
}

// --- system menu ----------------------------------------------------------

TEST(SystemMenu, UpAndDownCycleTheFirstFiveEntriesOnly) {
  // Direction -1 is up and 1 is down; from 0 means nothing is selected yet. From there up lands on
  // 1 and down on 5, the same results as wrapping from 5 or from 1 would suggest in reverse. Entry
  // 6 can be a starting point, because the mouse can select it, but stepping from it leads back to
  // 5 or 1. Direction 0 changes nothing.
  struct Case {
    uint8_t from;
    int direction;
    uint8_t to;
  } cases[] = {
      {0, -1, 1}, {0, 1, 5}, {1, -1, 5}, {5, 1, 1}, {2, -1, 1}, {3, 1, 4},
      {6, -1, 5}, {6, 1, 1}, {4, 1, 5},  {3, 0, 3},
  };
  // The message casts the entry to int because a uint8_t would be streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(CSystemMenu::StepEntry(c.from, c.direction), c.to) << int(c.from) << " " << c.direction;
}

TEST(SystemMenu, SlidesInAndARightClickFadesBackToTheGameInHalfASecond) {
  ScreensRun run;
  run.MoveTo(300, 300);
  run.Open(MODE_SYSTEM_MENU);
  const uint32_t opened = run.Now();
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  // Fade 300, strip 200, then the six entries, each starting about 65 ms
  // after the one above it and taking 100 ms.
  EXPECT_GE(run.Now() - opened, 300u + 200u + 5 * 65 + 100);
  // The lower bound adds up to 925 ms, which leaves 75 ms for the build and for steps that end on
  // a frame boundary.
  EXPECT_LT(run.Now() - opened, 1000u);
  ExpectMenuSlotsHeld();
  EXPECT_EQ(cdib[24], nullptr);
  // Everything is baked into the backdrop, which is what the screen shows.
  EXPECT_EQ(run.BackChecksum(0, 0, 800, 600), DibChecksum(cdib[20], 0, 0, 800, 600));
  EXPECT_FALSE(run.ShowsTheGame());

  run.RightClick(300, 300);
  const uint32_t clicked = run.Now();
  // 450 ms is still inside the 500 ms fade, so the menu must keep the mode and stand in its
  // fade-out step.
  ASSERT_TRUE(run.RunFor(450));
  EXPECT_EQ(g_app->mode, MODE_SYSTEM_MENU);
  EXPECT_EQ(g_systemMenu->state, CSystemMenu::STEP_FADE_OUT);
  ASSERT_TRUE(run.UntilModeIsNot(MODE_SYSTEM_MENU));
  EXPECT_GE(run.Now() - clicked, 500u);
  EXPECT_LT(run.Now() - clicked, 560u);
  EXPECT_EQ(g_app->mode, kParked);
  EXPECT_TRUE(run.ShowsTheGame());
  // Leaving releases the menu's whole slot range, 24 included, so nothing of it is held while the
  // game runs.
  ExpectSlots(20, 25, false);
}

TEST(SystemMenu, EveryEntryLeavesAtOnceForItsScreen) {
  // Entry 5 is missing because it opens the exit panel inside the menu and does not change the
  // mode. Entry 6 goes back to the game, so it must not mark a screen as opened from the game.
  struct Case {
    int entry;
    uint8_t mode;
    bool fromGame;
  } cases[] = {
      {1, MODE_CONFIG, true}, {2, MODE_BACKLOG, true}, {3, MODE_LOAD, true},
      {4, MODE_SAVE, true},   {6, kParked, false},
  };
  ScreensRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "entry " << c.entry);
    // Cleared in each round because the run is shared: entry 4 leaves the flag at 1, and entry 6
    // expects 0.
    g_scrEngine->openedFromGame = 0;
    run.MoveTo(300, 300);
    run.Open(MODE_SYSTEM_MENU);
    ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
    const RECT r = EntryRect(c.entry);
    run.Click(CentreX(r), CentreY(r));
    const uint32_t clicked = run.Now();
    ASSERT_TRUE(run.UntilModeIsNot(MODE_SYSTEM_MENU, 500));
    // The time is read after the click, and 30 ms is far below the 500 ms that a right click
    // spends fading.
    EXPECT_LT(run.Now() - clicked, 30u) << "no fade-out";
    EXPECT_EQ(g_app->mode, c.mode);
    EXPECT_EQ(g_scrEngine->openedFromGame, c.fromGame ? 1 : 0);
    ExpectSlots(20, 25, false);
    ASSERT_NE(g_se[0], nullptr) << "the click sound";
    // Back returns to the game's own picture at once, also for the modes
    // that do not draw their screen again.
    if (c.entry == 6) {
      EXPECT_TRUE(run.ShowsTheGame());
    }
    g_app->mode = kParked;  // before the opened screen's first frame
    ASSERT_TRUE(run.RunFrames(1));
  }
}

TEST(SystemMenu, HoverSlidesTheHighlightInAndLeavingRestoresTheArea) {
  ScreensRun run;
  run.MoveTo(300, 300);
  run.Open(MODE_SYSTEM_MENU);
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  // Columns 410 to 799 and rows 190 to 483 hold everything the highlight may draw on. The checksum
  // is taken before any hover, as the state that leaving an entry has to restore.
  const uint64_t clean = run.BackChecksum(410, 190, 390, 294);
  const RECT r = EntryRect(2);
  run.MoveTo(CentreX(r), CentreY(r));
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_systemMenu->entry, 2);
  // Phase 1 is the highlight sliding in and phase 2 the highlight in place, which it reaches
  // within the next 200 ms.
  EXPECT_EQ(g_systemMenu->highlightPhase, 1);
  ASSERT_TRUE(run.RunFor(200));
  EXPECT_EQ(g_systemMenu->highlightPhase, 2);
  EXPECT_NE(run.BackChecksum(410, 190, 390, 294), clean);
  // Only the bar's and caption's area changes.
  EXPECT_EQ(run.BackChecksum(0, 0, 410, 600), DibChecksum(cdib[20], 0, 0, 410, 600));

  // This point lies on no entry. There is no slide-out: two frames are enough for phase 0 and for
  // the exact pixels from before the hover.
  run.MoveTo(300, 300);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_systemMenu->entry, 0);
  EXPECT_EQ(g_systemMenu->highlightPhase, 0);
  EXPECT_EQ(run.BackChecksum(410, 190, 390, 294), clean);

  // A right click over a highlighted entry still returns to the game.
  const RECT save = EntryRect(4);
  run.MoveTo(CentreX(save), CentreY(save));
  ASSERT_TRUE(run.RunFor(200));
  ASSERT_EQ(g_systemMenu->highlightPhase, 2);
  run.RightClick(CentreX(save), CentreY(save));
  ASSERT_TRUE(run.UntilModeIsNot(MODE_SYSTEM_MENU));
  EXPECT_EQ(g_app->mode, kParked);
  EXPECT_TRUE(run.ShowsTheGame());
}

TEST(SystemMenu, CtrlShowsTheMenuAtOnceButNotTheHighlight) {
  ScreensRun run;
  run.MoveTo(300, 300);
  run.KeyDown(SDL_SCANCODE_LCTRL);
  // The key has to reach the input state before the menu opens, otherwise its first steps could
  // still run on their timers.
  ASSERT_TRUE(run.RunUntil([] { return g_mouseState->ctrlKey != 0; }, 100));
  run.Open(MODE_SYSTEM_MENU);
  // With Ctrl held each opening step takes one frame, so frames are counted instead of
  // milliseconds. The limit of 20 keeps a menu that never gets to its input step from looping
  // forever.
  int frames = 0;
  while (!(g_systemMenu && g_systemMenu->state == CSystemMenu::STEP_INPUT) && frames < 20) {
    ASSERT_TRUE(run.RunFrames(1));
    ++frames;
  }
  EXPECT_EQ(frames, 4) << "build, fade, strip, entries";
  EXPECT_EQ(run.BackChecksum(0, 0, 800, 600), DibChecksum(cdib[20], 0, 0, 800, 600));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(g_systemMenu->lineOffset[k], 200) << k;

  const RECT r = EntryRect(3);
  run.MoveTo(CentreX(r), CentreY(r));
  ASSERT_TRUE(run.RunFrames(3));
  EXPECT_EQ(g_systemMenu->entry, 3);
  // After three frames the highlight is still sliding, although the same key let the strip and the
  // entries finish in one frame each.
  EXPECT_EQ(g_systemMenu->highlightPhase, 1);
}

TEST(SystemMenu, KeysMoveTheCursorOntoTheEntryAndEnterTakesIt) {
  ScreensRun run;
  run.MoveTo(300, 300);
  run.Open(MODE_SYSTEM_MENU);
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  struct Step {
    // Starting from no entry, down gives 5, down again wraps to 1, up wraps back to 5 and up once
    // more gives 4.
    SDL_Scancode key;
    uint8_t entry;
  } steps[] = {{SDL_SCANCODE_DOWN, 5}, {SDL_SCANCODE_DOWN, 1}, {SDL_SCANCODE_UP, 5}, {SDL_SCANCODE_UP, 4}};
  for (const Step& s : steps) {
    run.KeyPress(s.key);
    ASSERT_TRUE(run.RunFor(100));
    EXPECT_EQ(g_systemMenu->entry, s.entry);
    const RECT r = EntryRect(s.entry);
    // A key step also moves the cursor, to 20 pixels inside the entry's right edge and 11 below
    // its top, so the hovered entry and the one chosen by key are the same.
    EXPECT_EQ(g_mouseState->x, r.right - 20);
    EXPECT_EQ(g_mouseState->y, r.top + 11);
  }
  run.KeyPress(SDL_SCANCODE_DOWN);
  ASSERT_TRUE(run.RunFor(100));
  ASSERT_EQ(g_systemMenu->entry, 5);
  run.KeyPress(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_app->mode, MODE_SYSTEM_MENU);
  // The menu numbers the panel's steps upward from STEP_PANEL, so any of them passes; how far the
  // panel has come after 100 ms does not matter here.
  EXPECT_GE(g_systemMenu->state, CSystemMenu::STEP_PANEL) << "the exit panel";
  ExpectMenuSlotsHeld();
}

TEST(SystemMenu, AWheelStepNeverStallsTheFrameAndStepsComeAtMostEvery200Ms) {
  ScreensRun run;
  run.MoveTo(300, 300);
  run.Open(MODE_SYSTEM_MENU);
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  ASSERT_EQ(g_systemMenu->entry, 0);
  const uint32_t start = run.Now();
  run.Wheel(1);  // up: no entry -> 1
  ASSERT_TRUE(run.RunUntil([] { return g_systemMenu->entry == 1; }, 100));
  // A step that slept through its own 200 ms pause would push this time past the limit.
  EXPECT_LT(run.Now() - start, 50u) << "the step's frame slept";
  // Notches inside the 200 ms are dropped, not waited for.
  run.Wheel(-1, start + 60);
  run.Wheel(-1, start + 150);
  ASSERT_TRUE(run.RunUntil(start + 190));
  EXPECT_EQ(g_systemMenu->entry, 1);
  // Dropped notches are also used up. If they stayed in the counter, the entry would move as soon
  // as the 200 ms were over, without a new notch.
  EXPECT_EQ(g_mouseState->wheel, 0);
  // The next one after them moves again: down from 1 to 2.
  run.Wheel(-1, start + 210);
  ASSERT_TRUE(run.RunUntil([] { return g_systemMenu->entry == 2; }, 100));
  // The pause counts from the last step taken, not from the last notch. Had the dropped notch at
  // 150 ms restarted it, nothing could move before 350 ms, yet this step comes within 50 ms of the
  // notch at 210 ms.
  EXPECT_LT(run.Now() - start, 260u);
  const RECT r = EntryRect(2);
  EXPECT_EQ(g_mouseState->x, r.right - 20);
  EXPECT_EQ(g_mouseState->y, r.top + 11);
}

TEST(SystemMenu, WithCursorToButtonsTheCursorGlidesOntoTheFirstEntry) {
  ScreensRun run;
  g_config.cursorToButtons = 1;
  run.MoveTo(100, 500);
  run.Open(MODE_SYSTEM_MENU);
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_GLIDE));
  // Read once the glide step has been reached, so the 140 ms below measure the glide alone and not
  // the fade and slide before it.
  const uint32_t started = run.Now();
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  EXPECT_GE(run.Now() - started, 140u);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_mouseState->x, 747);
  EXPECT_EQ(g_mouseState->y, 217);
  EXPECT_EQ(g_systemMenu->entry, 1);
}

// --- the exit panel inside the menu ----------------------------------------

// A step of the exit panel as the menu numbers it.
uint8_t InMenu(uint8_t panelStep) { return static_cast<uint8_t>(CSystemMenu::STEP_PANEL + panelStep); }

// Returns void because the ASSERT macros leave the function without a value. On success the panel
// is waiting for a choice inside the still open menu.
void OpenMenuPanel(ScreensRun& run) {
  run.MoveTo(300, 300);
  run.Open(MODE_SYSTEM_MENU);
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  const RECT r = EntryRect(5);
  run.Click(CentreX(r), CentreY(r));
  ASSERT_TRUE(run.MenuAt(InMenu(CExitDialog::STEP_CHOOSE)));
}

TEST(SystemMenuExitPanel, CancelLeavesTheMenuOpenAsItWas) {
  ScreensRun run;
  OpenMenuPanel(run);
  ASSERT_NE(cdib[30], nullptr);
  // Slot 30 holds the menu picture behind the panel. Its checksum has to be taken now, because
  // cancelling releases slots 30 to 34.
  const uint64_t menuShown = DibChecksum(cdib[30], 0, 0, 800, 600);
  run.RightClick(300, 300);
  ASSERT_TRUE(run.MenuAt(CSystemMenu::STEP_INPUT));
  EXPECT_EQ(g_app->mode, MODE_SYSTEM_MENU);
  ExpectSlots(30, 34, false);
  ExpectMenuSlotsHeld();
  EXPECT_EQ(run.BackChecksum(0, 0, 800, 600), menuShown);
  // And the menu still works: a right click now returns to the game.
  run.RightClick(300, 300);
  ASSERT_TRUE(run.UntilModeIsNot(MODE_SYSTEM_MENU));
  EXPECT_EQ(g_app->mode, kParked);
}

TEST(SystemMenuExitPanel, OkAfterTitleGoesToTheTitleEvenDuringAReplay) {
  ScreensRun run;
  g_scrEngine->sceneReplay = 1;
  OpenMenuPanel(run);
  EXPECT_TRUE(SameAsFile(cdib[31], "system\\EXIT_P.bmp")) << "the menu always shows the plain panel";
  // Empty channels stand in for effects of the running scene. The way to the title has to clear
  // both slots and the loop name; the test does not delete them itself.
  g_se[1] = new CSeChannel();
  g_se[2] = new CSeChannel();
  std::strcpy(g_app->loopSeName, "rain.ogg");
  run.Click(kChoiceTitleX, kChoiceTitleY);
  ASSERT_TRUE(run.MenuAt(InMenu(CExitDialog::STEP_CONFIRM)));
  run.Click(kOkX, kOkY);
  ASSERT_TRUE(run.UntilModeIsNot(MODE_SYSTEM_MENU));
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  ExpectSlots(20, 25, false);
  // A cancel is checked on slots 30 to 34, while going to the title must leave everything up to 46
  // empty.
  ExpectSlots(30, 46, false);
  EXPECT_EQ(g_se[1], nullptr);
  EXPECT_EQ(g_se[2], nullptr);
  EXPECT_EQ(g_app->loopSeName[0], 0);
}

TEST(SystemMenuExitPanel, OkAfterQuitEndsTheProgram) {
  ScreensRun run;
  OpenMenuPanel(run);
  run.Click(kChoiceQuitX, kChoiceQuitY);
  ASSERT_TRUE(run.MenuAt(InMenu(CExitDialog::STEP_CONFIRM)));
  run.Click(kOkX, kOkY);
  // The result is not asserted, because the program is expected to end before the 2000 ms are
  // over.
  run.RunFor(2000);
  EXPECT_TRUE(run.Ended());
  EXPECT_TRUE(run.Boxes().empty());
}

// --- exit confirmation ------------------------------------------------------

TEST(ExitDialog, RightClickCancelsWithTheGlowThenFadesBackToTheGame) {
  ScreensRun run;
  run.MoveTo(300, 100);
  run.Open(MODE_EXIT_DIALOG);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CHOOSE));
  EXPECT_TRUE(SameAsFile(cdib[31], "system\\EXIT_P.bmp"));
  // The panel stands in place over the darkened game.
  EXPECT_EQ(run.BackPixel(100, 100), (cdib[32]->GetPixel(100, 100) & 0xFFFFFF));
  // The blue part of the game picture at this point is 200, so the darkened screen must show less
  // than that.
  EXPECT_LT(run.BackPixel(100, 100) & 0xFF, GamePixel(100, 100) & 0xFF);
  const uint64_t choicePanel = run.BackChecksum(216, 214, 370, 190);

  run.RightClick(300, 100);
  const uint32_t clicked = run.Now();
  // Short enough to land inside the 500 ms press-out, long enough for the glow to have changed the
  // panel's pixels.
  ASSERT_TRUE(run.RunFor(40));
  ASSERT_EQ(g_exitDialog->state, CExitDialog::STEP_CHOICE_OUT);
  // Choices 1 and 2 are title and quit. The right click counts as choice 3 wherever the cursor is.
  EXPECT_EQ(g_exitDialog->choice, 3);
  EXPECT_NE(run.BackChecksum(216, 214, 370, 190), choicePanel);
  ASSERT_NE(g_se[0], nullptr);

  ASSERT_TRUE(run.UntilModeIsNot(MODE_EXIT_DIALOG));
  // 500 ms press-out, then the 300 ms fade back.
  EXPECT_GE(run.Now() - clicked, 800u);
  // The two steps add up to 800 ms, and 80 ms are left for frame boundaries.
  EXPECT_LT(run.Now() - clicked, 880u);
  EXPECT_EQ(g_app->mode, kParked);
  EXPECT_TRUE(run.ShowsTheGame());
  ExpectSlots(30, 34, false);
}

TEST(ExitDialog, ARightClickOnTheConfirmPanelBringsTheChoicesBack) {
  ScreensRun run;
  run.MoveTo(300, 100);
  run.Open(MODE_EXIT_DIALOG);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CHOOSE));
  run.Click(kChoiceQuitX, kChoiceQuitY);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CONFIRM));
  // Clicked at the same point as the quit choice, so the cursor is already on that choice when the
  // first panel returns.
  run.RightClick(kChoiceQuitX, kChoiceQuitY);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CONFIRM_OUT));
  // The right click is recorded as confirm value 2, which leads back through the choices' slide-in
  // instead of leaving the dialog.
  EXPECT_EQ(g_exitDialog->confirm, 2);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CHOICE_IN));
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CHOOSE));
  EXPECT_EQ(g_app->mode, MODE_EXIT_DIALOG);
  // The cursor still stands on the quit choice: its hover shows again.
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_exitDialog->choice, 2);
  // A point of the hover cell's opaque body, clear of its label.
  EXPECT_EQ(run.BackPixel(304, 325), cdib[31]->GetPixel(382, 259) & 0xFFFFFF);
  // Full alpha at this point is what allows the screen pixel to be compared with the sheet
  // directly, with no darkened background mixed in.
  EXPECT_EQ(cdib[31]->GetPixel(382, 259) >> 24, 255u);
}

TEST(ExitDialog, OkAfterTitleLeadsToTheTitleOrDuringAReplayToTheSceneList) {
  // Here the replay flag changes both the picture and the target of OK, unlike the panel inside
  // the menu, which shows the plain picture and goes to the title either way.
  struct Case {
    uint8_t replay;
    uint8_t mode;
    const char* picture;
  } cases[] = {{0, MODE_TITLE, "system\\EXIT_P.bmp"}, {1, MODE_SCENE_REPLAY, "system\\EXIT_P01.bmp"}};
  ScreensRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "replay " << int(c.replay));
    g_scrEngine->sceneReplay = c.replay;
    run.MoveTo(300, 100);
    run.Open(MODE_EXIT_DIALOG);
    ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CHOOSE));
    EXPECT_TRUE(SameAsFile(cdib[31], c.picture));
    // A scene's effects, a looping one among them.
    g_se[1] = new CSeChannel();
    g_se[2] = new CSeChannel();
    std::strcpy(g_app->loopSeName, "rain.ogg");
    run.Click(kChoiceTitleX, kChoiceTitleY);
    ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CONFIRM));
    run.Click(kOkX, kOkY);
    ASSERT_TRUE(run.UntilModeIsNot(MODE_EXIT_DIALOG));
    EXPECT_EQ(g_app->mode, c.mode);
    ExpectSlots(30, 46, false);
    EXPECT_EQ(g_se[1], nullptr);
    EXPECT_EQ(g_se[2], nullptr);
    EXPECT_EQ(g_app->loopSeName[0], 0);
    g_app->mode = kParked;  // before the next screen's first frame
    ASSERT_TRUE(run.RunFrames(1));
  }
}

TEST(ExitDialog, QuitAndOkEndTheProgramWithoutAQuestion) {
  ScreensRun run;
  run.MoveTo(300, 100);
  run.Open(MODE_EXIT_DIALOG);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CHOOSE));
  run.Click(kChoiceQuitX, kChoiceQuitY);
  ASSERT_TRUE(run.DialogAt(CExitDialog::STEP_CONFIRM));
  run.Click(kOkX, kOkY);
  run.RunFor(2000);
  EXPECT_TRUE(run.Ended());
  EXPECT_TRUE(run.Boxes().empty());
}

TEST(ExitDialog, TimedStepsEndAtOnceWhileTheGlideRunsUnlessCtrlIsHeld) {
  struct Case {
    bool ctrl;
    bool glideFrames;  // the glide takes frames of its own
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ctrl " << c.ctrl);
    // Built anew for each case, so the cursor, the held key and the dialog's state do not carry
    // over.
    ScreensRun run;
    g_config.cursorToButtons = 1;
    // The setting is held both in the config and in the scenario engine, and both are switched on
    // so that they agree.
    g_config.noTransitions = 1;
    g_scrEngine->noTransitions = 1;
    run.MoveTo(700, 550);
    if (c.ctrl) {
      run.KeyDown(SDL_SCANCODE_LCTRL);
      ASSERT_TRUE(run.RunUntil([] { return g_mouseState->ctrlKey != 0; }, 100));
    }
    run.Open(MODE_EXIT_DIALOG);
    int frames = 0;
    while (!(g_exitDialog && g_exitDialog->state == CExitDialog::STEP_GLIDE) && frames < 20) {
      ASSERT_TRUE(run.RunFrames(1));
      ++frames;
    }
    // With transitions off the timed steps take one frame each, whether or not Ctrl is held; the
    // two cases differ only in the glide that follows.
    EXPECT_EQ(frames, 3) << "build, darken, slide-in";
    int glide = 0;
    while (g_exitDialog->state == CExitDialog::STEP_GLIDE && glide < 100) {
      ASSERT_TRUE(run.RunFrames(1));
      ++glide;
    }
    if (c.glideFrames)
      EXPECT_GT(glide, 5);
    else
      EXPECT_EQ(glide, 1);
    EXPECT_EQ(g_exitDialog->state, CExitDialog::STEP_CHOOSE);
    ASSERT_TRUE(run.RunFrames(2));
    EXPECT_EQ(g_mouseState->x, kChoiceTitleX);
    EXPECT_EQ(g_mouseState->y, kChoiceTitleY);
    EXPECT_EQ(g_exitDialog->choice, 1);
    if (c.ctrl) run.KeyUp(SDL_SCANCODE_LCTRL);
  }
}

TEST(SystemScreensWithoutArt, WorkOnTheDarkenedScreenAlone) {
  harness::GameRun run;  // an empty game directory: every picture is missing
  // This run does not go through ScreensRun, so the settings that would add a glide or skip the
  // timed steps are set here.
  g_config.cursorToButtons = 0;
  g_scrEngine->noTransitions = 0;
  g_app->prevMode = kParked;
  g_app->mode = MODE_EXIT_DIALOG;
  ASSERT_TRUE(run.RunUntil([] { return g_exitDialog && g_exitDialog->state == CExitDialog::STEP_CHOOSE; }, 2000));
  run.Click(kChoiceTitleX, kChoiceTitleY);
  ASSERT_TRUE(run.RunUntil([] { return g_exitDialog && g_exitDialog->state == CExitDialog::STEP_CONFIRM; }, 2000));
  // The first right click only goes back from the confirm panel to the choices; the second one
  // leaves the dialog.
  run.RightClick(300, 100);
  ASSERT_TRUE(run.RunUntil([] { return g_exitDialog && g_exitDialog->state == CExitDialog::STEP_CHOOSE; }, 2000));
  run.RightClick(300, 100);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == kParked; }, 2000));

  g_app->mode = MODE_SYSTEM_MENU;
  ASSERT_TRUE(run.RunUntil([] { return g_systemMenu && g_systemMenu->state == CSystemMenu::STEP_INPUT; }, 2000));
  const RECT r = EntryRect(2);
  run.MoveTo(CentreX(r), CentreY(r));
  ASSERT_TRUE(run.RunFor(200));
  run.RightClick(300, 100);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == kParked; }, 2000));
  // Missing pictures must not raise a message box: the click areas work without them and both
  // screens still return to the parked mode.
  EXPECT_TRUE(run.Boxes().empty());
}

// --- opened by the game -------------------------------------------------------

const std::string kText = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";  // あいう

TEST(SystemScreensInGame, TheMenuAndTheExitDialogReturnToTheMessage) {
  msgtest::MessageRun run;
  run.Play("OP_MESSAGE \"" + kText + "\"\nOP_HALT 0, 0, 0\n");
  ASSERT_TRUE(run.UntilTextComplete());
  // The screen above the click-wait icon, which animates.
  const uint64_t message = run.BackChecksum(0, 0, 800, 460);

  run.RightClick(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_SYSTEM_MENU, 200));
  ASSERT_TRUE(run.RunUntil([] { return g_systemMenu && g_systemMenu->state == CSystemMenu::STEP_INPUT; }, 3000));
  run.RightClick(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_MESSAGE, 1000));
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_scrEngine->step, 3);
  // The whole message area matches two frames after the return, so the text comes back complete
  // and is not typed out again.
  EXPECT_EQ(run.BackChecksum(0, 0, 800, 460), message);

  // The window's exit button opens the confirmation; a right click cancels.
  run.Click(759, 586);
  ASSERT_TRUE(run.UntilMode(MODE_EXIT_DIALOG, 1500));
  ASSERT_TRUE(run.RunUntil([] { return g_exitDialog && g_exitDialog->state == CExitDialog::STEP_CHOOSE; }, 3000));
  run.RightClick(400, 300);
  // Allows more time than the return from the menu, since the dialog's cancel takes 800 ms,
  // press-out and fade, against the menu's 500 ms fade.
  ASSERT_TRUE(run.UntilMode(MODE_MESSAGE, 1500));
  EXPECT_EQ(g_scrEngine->step, 3);
}

}  // namespace
