// The screen protocol's timed steps, the logo screen and the title screen,
// run in the real program on the headless harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/screens.h"
#include "assets/config.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "harness/harness.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

// The level is elapsed * 255 / duration, rounded down and held within 0 to 255: 1250 of 2500 gives
// 127 and 2499 gives 254. A negative elapsed time gives 0, and a zero duration counts as finished.
TEST(ScreenProtocol, StepLevelIsClampedWhateverTheStall) {
  struct Case {
    int32_t elapsed, duration;
    uint16_t level;
  } cases[] = {
      {0, 2500, 0},        {1250, 2500, 127},    {2499, 2500, 254},  {2500, 2500, 255},
      {-5, 2500, 0},       {700000, 2500, 255},  // past the 16-bit wrap of elapsed * 255
      {INT32_MAX, 2500, 255}, {10, 0, 255},      {299, 300, 254},
  };
  for (const Case& c : cases) EXPECT_EQ(StepLevel(c.elapsed, c.duration), c.level) << c.elapsed << "/" << c.duration;
}

// Entries run from 1 to 5, and 0 means none is lit. From none, up (-1) lands on 1 and down (1) on
// 5; from a lit entry the steps go the ordinary way and wrap at both ends. Direction 0 keeps the
// entry.
TEST(TitleScreen, UpAndDownStepThroughTheEntriesAndWrap) {
  struct Case {
    uint8_t from;
    int direction;
    uint8_t to;
  } cases[] = {
      {0, -1, 1}, {0, 1, 5}, {1, -1, 5}, {5, 1, 1}, {2, -1, 1}, {2, 1, 3}, {4, 1, 5}, {3, 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTitleScreen::StepEntry(c.from, c.direction), c.to) << int(c.from) << " " << c.direction;
}

using harness::WritePicture;

// A game directory with the logo and title pictures only.
harness::Options TitleFixture() {
  harness::Options o;
  // The harness passes the game directory to this callback, which fills it with generated
  // pictures.
  o.setup = [](const std::string& dir) {
    demo::Options logo;
    for (int i = 1; i <= 4; ++i) {
      logo.Set("seed", std::to_string(i));
      WritePicture(dir, "system/logo0" + std::to_string(i) + ".bmp", "logo", logo);
    }
    WritePicture(dir, "system/title_bg.bmp", "title_bg");
    demo::Options labels;
    // The order of the labels matches the entry numbers the tests use: LOAD is 2, CONFIG 3, EXTRA
    // 4 and QUIT 5.
    labels.Set("labels", "START|LOAD|CONFIG|EXTRA|QUIT");
    labels.Set("variant", "plain");
    WritePicture(dir, "system/title_p.bmp", "title_labels", labels);
    labels.Set("variant", "lit");
    WritePicture(dir, "system/title_p01.bmp", "title_labels", labels);
    labels.Set("variant", "glow");
    WritePicture(dir, "system/title_p00.bmp", "title_labels", labels);
    WritePicture(dir, "system/title_p02.bmp", "title_decor");
    WritePicture(dir, "system/title_p03.bmp", "title_pieces");
    WritePicture(dir, "system/title_p04.bmp", "title_art");
    WritePicture(dir, "system/title_p05.bmp", "ornament");
  };
  return o;
}

// Compares a rectangle of the back buffer with the same coordinates of the file, so it suits
// pictures drawn at the screen's origin. The top byte is masked off, leaving the colour alone to
// count. A file that fails to load counts as different.
bool SameAsFile(const harness::GameRun& run, const char* name, int x, int y, int w, int h) {
  CDib file;
  if (!file.LoadFile(nullptr, name)) return false;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if ((run.BackPixel(i, j) & 0xFFFFFF) != (file.GetPixel(i, j) & 0xFFFFFF)) return false;
  return true;
}

int CountDiffering(const harness::GameRun& run, const char* name, int x, int y, int w, int h) {
  CDib file;
  // The -1 for a file that fails to load also fails the callers' greater-than checks, so a missing
  // picture cannot pass as a difference.
  if (!file.LoadFile(nullptr, name)) return -1;
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if ((run.BackPixel(i, j) & 0xFFFFFF) != (file.GetPixel(i, j) & 0xFFFFFF)) ++n;
  return n;
}

// Ticks the logo has run so far, read from its state.
int LogoTicksDone() {
  // One tick builds the screen and nine phases follow in state 1, so state 3 is reached after 10
  // ticks and state 4 after 11. The remaining case stands for 12, with just the leaving frame to
  // come.
  if (!g_logoScreen || g_logoScreen->state == 0) return 0;
  if (g_logoScreen->state == 1) return 1 + g_logoScreen->subStep;
  return g_logoScreen->state == 3 ? 10 : (g_logoScreen->state == 4 ? 11 : 12);
}

TEST(LogoScreen, CtrlRunsTheWholeLogoInThirteenFrames) {
  harness::GameRun run(TitleFixture());
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([] { return g_mouseState && g_mouseState->ctrlKey; }, 100));
  ASSERT_EQ(g_app->mode, MODE_LOGO);
  // Some ticks may have run before the key reached the input state, so the count starts from what
  // the logo has already done rather than from zero.
  int frames = LogoTicksDone();
  // The cap of 20 turns a logo that never ends into a failed count instead of an endless loop.
  while (g_app->mode == MODE_LOGO && frames < 20) {
    ASSERT_TRUE(run.RunFrames(1));
    ++frames;
  }
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(cdib[i], nullptr) << "slot " << i;
  EXPECT_TRUE(SameAsFile(run, "system\\title_bg.bmp", 0, 0, 800, 600));
}

TEST(LogoScreen, TransitionsOffActsAsCtrl) {
  harness::GameRun run(TitleFixture());
  // The flag lives in the script engine, which must exist before it can be set.
  ASSERT_TRUE(run.RunUntil([] { return g_scrEngine != nullptr; }, 100));
  g_scrEngine->noTransitions = 1;
  int frames = LogoTicksDone();
  while (g_app->mode == MODE_LOGO && frames < 20) {
    ASSERT_TRUE(run.RunFrames(1));
    ++frames;
  }
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
}

TEST(LogoScreen, FadesFromBlackIntoTheFirstLogoAndHoldsIt) {
  harness::GameRun run(TitleFixture());
  ASSERT_TRUE(run.RunFrames(1));
  ASSERT_TRUE(run.RunFor(1250));
  // Half way through the first fade: darker than the logo, not black.
  CDib logo;
  ASSERT_TRUE(logo.LoadFile(nullptr, "system\\logo01.bmp"));
  // A single channel of one bottom-row pixel is enough to place the fade between black and the
  // finished logo.
  uint32_t want = logo.GetPixel(400, 599) & 0xFF;
  uint32_t got = run.BackPixel(400, 599) & 0xFF;
  EXPECT_GT(got, 0u);
  EXPECT_LT(got, want);
  // This brings the run to about 3250 ms, past the 2500 ms fade and into the second phase, where
  // the logo stands unchanged.
  ASSERT_TRUE(run.RunFor(2000));
  EXPECT_TRUE(SameAsFile(run, "system\\logo01.bmp", 0, 0, 800, 600));
  EXPECT_EQ(g_logoScreen->subStep, 1);
  // Nine phases of 2.5 s and the 0.8 s fade bring the title.
  EXPECT_TRUE(run.RunUntilMode(MODE_TITLE, 22000));
}

TEST(LogoScreen, AMissingFirstLogoFadesToBlack) {
  harness::Options o = TitleFixture();
  // The original setup is copied out first because the new one replaces it and still has to call
  // it.
  auto fill = o.setup;
  o.setup = [fill](const std::string& dir) {
    fill(dir);
    std::remove((dir + "/system/logo01.bmp").c_str());
  };
  harness::GameRun run(o);
  // 3500 ms lies inside the second phase, after the fade has ended.
  ASSERT_TRUE(run.RunFor(3500));
  ASSERT_EQ(g_logoScreen->subStep, 1);
  for (int y : {0, 300, 599})
    for (int x : {0, 400, 799}) EXPECT_EQ(run.BackPixel(x, y), 0u) << x << "," << y;
}

TEST(TitleScreen, ResetClearsTheGameAndWritesTheSettings) {
  harness::GameRun run(TitleFixture());
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntilMode(MODE_TITLE, 1000));
  // State a previous game would leave behind.
  g_app->backlogCount = 12;
  std::snprintf(g_app->backlogText[3], 256, "old");
  std::snprintf(g_app->bgmName, 128, "bgm01.ogg");
  std::snprintf(g_app->loopSeName, 128, "rain.ogg");
  g_scrEngine->vars[200] = 7;
  g_scrEngine->personCount = 3;
  g_scrEngine->skipMode = 1;
  g_scrEngine->sceneReplay = 1;
  g_scrEngine->windowStyle = 1;
  // Unlike the game state above, the read flags must survive the reset. The check on the saved
  // file below looks for this same index.
  g_config.readFlags[42] = 1;
  // A looping effect and a voice of the last game, beyond the click channels.
  g_se[5] = new CSeChannel();
  g_voice[3] = new CVoiceChannel();
  // The title's first frame: reset and build.
  ASSERT_TRUE(run.RunUntil([] { return g_titleScreen && g_titleScreen->state != 0; }, 100));
  EXPECT_EQ(g_titleScreen->state, 1);
  EXPECT_EQ(g_app->backlogCount, 0);
  EXPECT_EQ(g_app->backlogText[3][0], 0);
  EXPECT_EQ(g_app->bgmName[0], 0);
  EXPECT_EQ(g_app->loopSeName[0], 0);
  EXPECT_EQ(g_scrEngine->vars[200], 0);
  EXPECT_EQ(g_scrEngine->personCount, 0);
  EXPECT_EQ(g_scrEngine->skipMode, 0);
  EXPECT_EQ(g_scrEngine->sceneReplay, 0);
  EXPECT_EQ(g_scrEngine->windowStyle, 0);
  // This flag's reset value is 1, where the others checked here go back to 0.
  EXPECT_EQ(g_scrEngine->platesOn, 1);
  EXPECT_EQ(g_se[5], nullptr);
  EXPECT_EQ(g_voice[3], nullptr);
  // The name is a pointer, so it is checked for null before its text is compared.
  ASSERT_NE(g_scrEngine->bgmName, nullptr);
  EXPECT_STREQ(g_scrEngine->bgmName, "bgm14a.ogg");
  std::string config;
  ASSERT_TRUE(run.ReadFile("save/Config.dat", &config));
  // The file must be exactly as large as the settings struct, which lets the next check use a
  // field's offset as a position in the file.
  ASSERT_EQ(config.size(), sizeof(SConfigData));
  EXPECT_EQ(config[offsetof(SConfigData, readFlags) + 42], 1);
}

// Runs from start-up to the title's input state with Ctrl held; the intro
// takes one frame a phase.
void ToTitleInput(harness::GameRun& run) {
  // Ctrl is held through both the logo and the intro, so neither has to run its full time.
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntilMode(MODE_TITLE, 1000));
  int frames = 0;
  while (!(g_titleScreen && g_titleScreen->state == 2) && frames < 20) {
    ASSERT_TRUE(run.RunFrames(1));
    ++frames;
  }
  // The reset and build, then six intro phases.
  EXPECT_EQ(frames, 7);
  ASSERT_EQ(g_titleScreen->state, 2);
  run.KeyUp(SDL_SCANCODE_LCTRL);
  // The release takes effect only when the input state shows it. One more frame then runs, so
  // callers start from a menu frame without Ctrl.
  ASSERT_TRUE(run.RunUntil([] { return !g_mouseState->ctrlKey; }, 100));
  ASSERT_TRUE(run.RunFrames(1));
}

TEST(TitleScreen, IntroTakesSixFramesWithCtrlAndEndsOnTheFinishedArt) {
  harness::GameRun run(TitleFixture());
  ToTitleInput(run);
  // The art stands over the background, the labels at their places.
  EXPECT_GT(CountDiffering(run, "system\\title_bg.bmp", 460, 0, 289, 600), 10000);
  for (int i = 0; i < 5; ++i) {
    // The rectangles are indexed from 0 while entries are numbered from 1, here and in the tests
    // below.
    const RECT& r = g_titleScreen->entryRect[i];
    EXPECT_GT(CountDiffering(run, "system\\title_bg.bmp", r.left, r.top, 72, 44), 20) << "entry " << i + 1;
  }
}

TEST(TitleScreen, AClickEndsOneIntroPhaseOnly) {
  harness::GameRun run(TitleFixture());
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntilMode(MODE_TITLE, 1000));
  run.KeyUp(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([] { return g_titleScreen && !g_mouseState->ctrlKey; }, 100));
  ASSERT_TRUE(run.RunFrames(1));
  ASSERT_EQ(g_titleScreen->state, 1);
  uint8_t phase = g_titleScreen->subStep;
  // The six phases are numbered 0 to 5, so a phase below 5 leaves another one for the click to
  // lead into.
  ASSERT_LT(phase, 5);
  run.ButtonDown(SDL_BUTTON_LEFT, 700, 100);
  ASSERT_TRUE(run.RunUntil([&] { return g_titleScreen->subStep != phase; }, 50));
  EXPECT_EQ(g_titleScreen->subStep, phase + 1);
  // Still held, but taken once: the next phase runs on.
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_titleScreen->subStep, phase + 1);
  run.ButtonUp(SDL_BUTTON_LEFT, 700, 100);
}

TEST(TitleScreen, HoverLightsTheEntryAndKeysMoveTheCursor) {
  harness::GameRun run(TitleFixture());
  ToTitleInput(run);
  // This point lies inside entry 1 and is used again below; (10, 10) lies on no entry.
  run.MoveTo(116, 304);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_titleScreen->hoverEntry, 1);
  run.MoveTo(10, 10);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(g_titleScreen->hoverEntry, 0);
  run.KeyPress(SDL_SCANCODE_DOWN);
  ASSERT_TRUE(run.RunFor(100));
  // Down from none goes to the last entry and puts the cursor on it.
  EXPECT_EQ(g_titleScreen->hoverEntry, 5);
  // From 5, down wraps to 1, and the up that follows wraps back to 5, as in the StepEntry table
  // above.
  run.KeyPress(SDL_SCANCODE_DOWN);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_titleScreen->hoverEntry, 1);
  run.KeyPress(SDL_SCANCODE_UP);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_titleScreen->hoverEntry, 5);
}

TEST(TitleScreen, DecorationsNeverRepeatTwiceInARow) {
  harness::GameRun run(TitleFixture());
  ToTitleInput(run);
  uint8_t last = g_titleScreen->decorIndex;
  for (int cycle = 0; cycle < 5; ++cycle) {
    // Each wait compares with the index seen last, so a decoration that followed itself would show
    // no change and run into the limit.
    ASSERT_TRUE(run.RunUntil([&] { return g_titleScreen->decorIndex != last; }, 13000)) << "cycle " << cycle;
    EXPECT_LT(g_titleScreen->decorIndex, 8);
    last = g_titleScreen->decorIndex;
  }
}

// Pixels whose colour differs between the window image and the back buffer.
int WindowDiffersFromBack(const harness::GameRun& run) {
  // Zero means that whatever was drawn to the back buffer has also reached the window.
  int n = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) n += run.WindowPixel(x, y) != run.BackPixel(x, y);
  return n;
}

// Pixels in which the menu frame the program composed at composedAt differs
// from a whole compose: the menu run again within the same frame composes
// all of it, its decoration clock moved back by the frame's sleep so that
// the decoration stands where it stood.
int DifferenceFromAWholeCompose(const harness::GameRun& run, uint32_t composedAt) {
  // The back buffer is copied first because running the menu again draws over it.
  std::vector<uint32_t> composed(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) composed[size_t(y) * 800 + size_t(x)] = run.BackPixel(x, y);
  CTitleScreen& t = *g_titleScreen;
  const int32_t start = t.stepStart;
  // Shifting the start by the time passed since the compose keeps the elapsed time the same. With
  // start 1000, compose at 1400 and now 1416, the start becomes 1016 and 400 ms have still
  // elapsed. The unsigned arithmetic stays defined if the clock wraps.
  t.stepStart = int32_t(uint32_t(start) + (plat::TimeMs() - composedAt));
  t.RunFrame(plat::MainWindow());
  // The old start is put back only if the extra frame left the shifted value alone. If that frame
  // began a new step, its own start time must stand.
  if (t.stepStart == int32_t(uint32_t(start) + (plat::TimeMs() - composedAt))) t.stepStart = start;
  int n = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) n += run.BackPixel(x, y) != composed[size_t(y) * 800 + size_t(x)];
  return n;
}

TEST(TitleScreen, TheMenuPaintsOnlyItsDecorationAndShowsAWholeCompose) {
  harness::GameRun run(TitleFixture());
  ToTitleInput(run);
  // A decoration is stored as x, y, width and height, while the present rectangle is given as
  // edges, so the sizes are turned into right and bottom.
  auto decorBox = [](uint8_t i) {
    const int32_t* r = g_titleScreen->decorRect[i];
    return RECT{r[0], r[1], r[0] + r[2], r[1] + r[3]};
  };
  // Through one change of decoration, the pointer onto an entry and off it
  // again on the way.
  const uint8_t first = g_titleScreen->decorIndex;
  int presents = 0, frames = 0;
  for (; frames < 2000 && g_titleScreen->decorIndex == first; ++frames) {
    SCOPED_TRACE(testing::Message() << "frame " << frames);
    if (frames == 30) run.MoveTo(116, 304);
    if (frames == 60) run.MoveTo(10, 10);
    // Decoration and hover are noted before the frame runs, since the frame may change either and
    // the checks need both old and new values.
    const uint8_t decor = g_titleScreen->decorIndex;
    const uint8_t hover = g_titleScreen->hoverEntry;
    const int before = plat::headless::PresentCount();
    const uint32_t at = plat::TimeMs();
    ASSERT_TRUE(run.RunFrames(1));
    ASSERT_EQ(g_titleScreen->state, 2);
    // A frame that changes the hovered entry has labels to repaint as well, so its present may
    // reach beyond the decoration and is left out of this check.
    if (plat::headless::PresentCount() > before && hover == g_titleScreen->hoverEntry) {
      ++presents;
      const RECT r = plat::headless::LastPresentRect();
      // When the decoration changes within the frame, the old one has to be wiped and the new one
      // drawn, so the present may span both boxes. Otherwise the two boxes are the same.
      const RECT a = decorBox(decor), b = decorBox(g_titleScreen->decorIndex);
      EXPECT_GE(r.left, std::min(a.left, b.left));
      EXPECT_GE(r.top, std::min(a.top, b.top));
      EXPECT_LE(r.right, std::max(a.right, b.right));
      EXPECT_LE(r.bottom, std::max(a.bottom, b.bottom));
    }
    // The full comparison runs on each twentieth frame and on those where hover or decoration
    // changed, which are the frames where a partial paint could leave something behind.
    if (frames % 20 == 0 || hover != g_titleScreen->hoverEntry || decor != g_titleScreen->decorIndex) {
      // This call composes the menu again, so the window check after it compares the window with a
      // whole compose.
      EXPECT_EQ(DifferenceFromAWholeCompose(run, at), 0);
      EXPECT_EQ(WindowDiffersFromBack(run), 0);
    }
  }
  EXPECT_NE(g_titleScreen->decorIndex, first) << "a new decoration within a cycle";
  EXPECT_GT(presents, 100) << "the decoration fades in and out";
}

// Entry -> the mode it leads to and the engine flags it leaves.
TEST(TitleScreen, EachEntryEntersItsMode) {
  struct Case {
    int entry;
    uint8_t mode;
    uint8_t sceneReplay;
  } cases[] = {
      {2, MODE_LOAD, 0},
      {3, MODE_CONFIG, 0},
      {4, MODE_CG_GALLERY, 1},
  };
  for (const Case& c : cases) {
    // Each case needs its own run, because choosing an entry leaves the title.
    harness::GameRun run(TitleFixture());
    ToTitleInput(run);
    // Set beforehand so that the 0 expected later proves the title cleared it.
    g_scrEngine->openedFromGame = 1;
    g_scrEngine->weatherOn = 1;
    harness::ClickCentre(run, g_titleScreen->entryRect[c.entry - 1]);
    ASSERT_TRUE(run.RunUntil([&] { return g_app->mode != MODE_TITLE; }, 5000)) << "entry " << c.entry;
    EXPECT_EQ(g_app->mode, c.mode) << "entry " << c.entry;
    EXPECT_EQ(g_scrEngine->openedFromGame, 0) << "entry " << c.entry;
    EXPECT_EQ(g_scrEngine->sceneReplay, c.sceneReplay) << "entry " << c.entry;
    // Slots 1 to 10 must be empty once the title has been left.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(cdib[i], nullptr) << "entry " << c.entry << " slot " << i;
  }
}

TEST(TitleScreen, SelectionAndFadeTakeOneFrameEachWithCtrl) {
  harness::GameRun run(TitleFixture());
  ToTitleInput(run);
  // Index 2 is entry 3, the one that leads to MODE_CONFIG.
  const RECT& r = g_titleScreen->entryRect[2];
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  run.MoveTo(x, y);
  ASSERT_TRUE(run.RunFrames(2));
  run.ButtonDown(SDL_BUTTON_LEFT, x, y);
  // State 6 is the selection. Ctrl goes down only after it is reached, so the click itself is
  // handled at normal speed.
  ASSERT_TRUE(run.RunUntil([] { return g_titleScreen->state == 6; }, 50));
  run.ButtonUp(SDL_BUTTON_LEFT, x, y);
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([] { return g_mouseState->ctrlKey != 0; }, 50));
  // From the selection: one frame to the fade, one to the execute, one to
  // leave.
  int frames = g_titleScreen->state == 6 ? 0 : (g_titleScreen->state == 4 ? 1 : 2);
  bool sawBlack = false;
  while (g_app->mode == MODE_TITLE && frames < 10) {
    ASSERT_TRUE(run.RunFrames(1));
    ++frames;
    // State 5 is seen after the fade and before the leaving frame, so that is when the back buffer
    // must be black. Two separate points are sampled.
    if (g_titleScreen && g_titleScreen->state == 5) sawBlack = run.BackPixel(400, 300) == 0 && run.BackPixel(500, 100) == 0;
  }
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(sawBlack) << "the fade ends on black";
  EXPECT_EQ(g_app->mode, MODE_CONFIG);
}

TEST(TitleScreen, QuitEndsTheProgram) {
  harness::GameRun run(TitleFixture());
  ToTitleInput(run);
  harness::ClickCentre(run, g_titleScreen->entryRect[4]);
  // The result is not asserted, because the program is expected to end during this span.
  run.RunFor(5000);
  EXPECT_TRUE(run.Ended());
  // No question: the title's quit entry closes at once.
  EXPECT_TRUE(run.Boxes().empty());
}

}  // namespace
