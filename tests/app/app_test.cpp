#include "state/app.h"

#include <gtest/gtest.h>

#include <set>

#include "app/screens.h"
#include "assets/config.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"

namespace {

TEST(FrameSleep, PolicyOverModeCtrlSkipAndReadFlag) {
  const std::set<int> noSleep = {MODE_SCRIPT, MODE_TRANSITION, MODE_WAIT, MODE_SCROLL, MODE_MESSAGE_HIDDEN,
                                 MODE_WAIT_MOTION, MODE_CROSSFADE_KEEP_WINDOW};
  // A held game (MODE_IDLE) waits like any waiting mode rather than spin.
  for (int mode = 0; mode < 256; ++mode) {
    for (int bits = 0; bits < 8; ++bits) {
      const bool ctrl = bits & 1, skip = bits & 2, read = bits & 4;
      int want = 8;  // every other mode, handled or not, and values above 60
      if (noSleep.count(mode)) want = 0;
      if (mode == MODE_OPENING_MOVIE || mode == MODE_CREDITS_MOVIE) want = 1;
      if (mode == MODE_MESSAGE || mode == MODE_PAGE_WAIT) want = (ctrl || (skip && read)) ? 0 : 8;
      EXPECT_EQ(FrameSleepMs(uint8_t(mode), ctrl, skip, read), want)
          << "mode " << mode << " ctrl " << ctrl << " skip " << skip << " read " << read;
    }
  }
}

// The App without a window: ticks of screen modes build and delete the
// screen objects; the frame's tail needs the engine, so it does nothing.
class AppTicks : public ::testing::Test {
 protected:
  void SetUp() override { g_app = new CApp(nullptr, nullptr); }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
  }
};

TEST_F(AppTicks, ScreenLivesExactlyWhileItsModeIsCurrent) {
  EXPECT_EQ(g_app->repaintRect.right, 800);
  EXPECT_EQ(g_app->repaintRect.bottom, 600);
  // The two halves of a tick around the frame (the frames themselves need a
  // window; the whole-program tests run them).
  auto tick = [] {
    g_app->CreateModeScreen();
    g_app->DestroyOtherScreens();
  };
  g_app->mode = MODE_SAVE;
  tick();
  ASSERT_NE(g_saveScreen, nullptr);
  CSaveScreen* first = g_saveScreen;
  g_app->CreateModeScreen();
  EXPECT_EQ(g_saveScreen, first);  // built once per visit
  g_saveScreen->state = 77;        // what the screen did on its visit

  // Leaving: the next tick builds the new screen and deletes the old one.
  g_app->mode = MODE_LOAD;
  tick();
  EXPECT_EQ(g_saveScreen, nullptr);
  ASSERT_NE(g_loadScreen, nullptr);

  // Coming back gives a fresh object.
  g_app->mode = MODE_SAVE;
  tick();
  ASSERT_NE(g_saveScreen, nullptr);
  EXPECT_EQ(g_saveScreen->state, 0);
  EXPECT_EQ(g_loadScreen, nullptr);

  // Modes without a handler build nothing and delete every screen.
  for (int m : {7, 12, 13, 20, 34, 43, 47, 61, 200}) {
    g_app->mode = uint8_t(m);
    g_app->Tick();
  }
  EXPECT_EQ(g_saveScreen, nullptr);

  // The movie modes pass their file names.
  g_app->mode = MODE_OPENING_MOVIE;
  g_app->CreateModeScreen();
  ASSERT_NE(g_openingMovie, nullptr);
  EXPECT_STREQ(g_openingMovie->fileName, "qv_op.mpg");
  g_app->mode = MODE_CREDITS_MOVIE;
  g_app->CreateModeScreen();
  ASSERT_NE(g_creditsMovie, nullptr);
  EXPECT_STREQ(g_creditsMovie->fileName, "staffroll.mpg");
  g_app->DestroyOtherScreens();
  EXPECT_EQ(g_openingMovie, nullptr);
  EXPECT_NE(g_creditsMovie, nullptr);
  g_app->DestroyAllScreens();
  EXPECT_EQ(g_creditsMovie, nullptr);
}

TEST_F(AppTicks, EndFrameSleepsOnTheClock) {
  plat::UseVirtualClock(true);
  g_scrEngine = new CScrEngine(nullptr);
  struct Case {
    uint8_t mode;
    uint32_t ms;
  } cases[] = {{MODE_TITLE, 8}, {MODE_SCREEN_EFFECT, 8}, {45, 8}, {MODE_OPENING_MOVIE, 1},
               {MODE_CREDITS_MOVIE, 1}, {MODE_MESSAGE_HIDDEN, 0}};
  for (const Case& c : cases) {
    g_app->mode = c.mode;
    const uint32_t t0 = plat::TimeMs();
    g_app->EndFrame();
    EXPECT_EQ(plat::TimeMs() - t0, c.ms) << "mode " << int(c.mode);
  }
  delete g_scrEngine;
  g_scrEngine = nullptr;
  plat::UseVirtualClock(false);
}

}  // namespace

namespace {

UINT g_lastMessage = 0;
LRESULT RecordingProc(HWND, UINT message, WPARAM, LPARAM) {
  g_lastMessage = message;
  if (message == WM_DESTROY) {
    delete g_app;
    g_app = nullptr;
  }
  return 0;
}

TEST(AppQuit, AFrameThatDestroysTheWindowEndsTheTickAndTearsDownAfterIt) {
  plat::SetBackend(plat::Backend::kHeadless);
  plat::UseVirtualClock(true);
  HWND w = plat::CreateMainWindow("t", RecordingProc);
  ASSERT_NE(w, nullptr);
  g_app = new CApp(w, nullptr);
  g_scrEngine = new CScrEngine(w);
  g_app->mode = 7;
  g_saveScreen = new CSaveScreen;  // a screen of another mode, due for deletion

  // As if the frame had quit: the tick stops before deleting screens or
  // sleeping, and the App is still there to return into.
  plat::DestroyWindow(w);
  const uint32_t t0 = plat::TimeMs();
  g_app->Tick();
  EXPECT_NE(g_app, nullptr);
  EXPECT_NE(g_saveScreen, nullptr);
  EXPECT_EQ(plat::TimeMs(), t0);

  // The next look at the queue tears down; the loop then ends.
  plat::Msg m;
  EXPECT_FALSE(plat::PeekMessage(m));  // this procedure posts no quit
  EXPECT_EQ(g_lastMessage, UINT(WM_DESTROY));
  EXPECT_EQ(g_app, nullptr);
  EXPECT_EQ(g_saveScreen, nullptr);
  EXPECT_EQ(plat::MainWindow(), nullptr);
  plat::UseVirtualClock(false);
  plat::SetBackend(plat::Backend::kSdl);
}

}  // namespace
