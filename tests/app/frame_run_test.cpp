// The whole program on the headless backend: window, loop, close question,
// full screen, single instance, input and paint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_window.h"
#include "app/screens.h"
#include "assets/config.h"
#include "gfx/dib.h"
#include "harness/harness.h"
#include "platform/window.h"
#include "state/app.h"
#include "state/input.h"

namespace {

using harness::kParked;

// Starts the program and parks it in a mode without a handler, so that only
// the frame itself runs.
struct ParkedRun : harness::GameRun {
  explicit ParkedRun(const harness::Options& o = harness::Options()) : harness::GameRun(o) {
    if (g_app) g_app->mode = kParked;
  }
};

TEST(FrameRun, OpensItsWindowHalfASecondAfterTheStart) {
  ParkedRun run;
  ASSERT_TRUE(run.WindowShown());
  EXPECT_GE(run.ShownAtMs() - run.StartedAtMs(), 500u);
  EXPECT_EQ(plat::WindowTitleUtf8(plat::MainWindow()), "Korvanse \xe4\xbd\x93\xe9\xa8\x93\xe7\x89\x88");
  ASSERT_NE(run.BackBuffer(), nullptr);
  EXPECT_EQ(run.BackBuffer()->GetWidth(), 800);
  EXPECT_EQ(run.BackBuffer()->GetHeight(), 600);
  EXPECT_TRUE(std::filesystem::is_directory(run.GameDir() + "/save"));

  // A parked tick sleeps 8 ms.
  const uint32_t t0 = run.Now();
  ASSERT_TRUE(run.RunFrames(5));
  EXPECT_EQ(run.Now() - t0, 40u);
}

TEST(FrameRun, ClosingAsksEveryTimeAndOnlyOkEnds) {
  ParkedRun run;
  run.AnswerAll(plat::kIdCancel);
  run.CloseButton();
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_FALSE(run.Ended());
  ASSERT_NE(g_app, nullptr);
  EXPECT_EQ(g_app->mode, kParked);

  run.AltPress(SDL_SCANCODE_F4);  // the same question
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_FALSE(run.Ended());

  run.AnswerAll(plat::kIdOk);
  run.CloseButton();
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(g_app, nullptr);
  EXPECT_EQ(cdib[CDIB_BACK_BUFFER], nullptr);

  auto boxes = run.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.text, kQuitQuestion);
    EXPECT_EQ(b.caption, kWindowTitle);
    EXPECT_EQ(b.buttons, plat::kBoxOkCancel);
  }
}

TEST(FrameRun, AltEnterTogglesFullScreenOnceAndTheSettingFollows) {
  std::string configAfter;
  {
    harness::Options o;
    ParkedRun run(o);
    HWND w = plat::MainWindow();
    ASSERT_FALSE(plat::IsFullScreen(w));
    ASSERT_EQ(g_config.fullScreen, 0);

    // Held long enough to auto-repeat: one toggle, and no click from Enter.
    const uint32_t t = run.Now();
    run.KeyDown(SDL_SCANCODE_LALT, t);
    run.KeyDown(SDL_SCANCODE_RETURN, t);
    run.KeyDown(SDL_SCANCODE_RETURN, t + 10, true);
    run.KeyDown(SDL_SCANCODE_RETURN, t + 20, true);
    run.KeyUp(SDL_SCANCODE_RETURN, t + 30);
    run.KeyUp(SDL_SCANCODE_LALT, t + 40);
    ASSERT_TRUE(run.RunFor(100));
    EXPECT_TRUE(plat::IsFullScreen(w));
    EXPECT_EQ(g_config.fullScreen, 1);
    EXPECT_EQ(g_mouseState->leftButton, 0);

    // Not during the opening movie.
    g_app->mode = MODE_OPENING_MOVIE;
    run.AltPress(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(run.RunFrames(1));
    EXPECT_TRUE(plat::IsFullScreen(w));
    EXPECT_EQ(g_config.fullScreen, 1);
    g_app->mode = kParked;
    ASSERT_TRUE(run.RunFrames(1));

    run.Quit();
    ASSERT_TRUE(run.ReadFile("save/Config.dat", &configAfter));
  }
  ASSERT_EQ(configAfter.size(), sizeof(SConfigData));
  EXPECT_EQ(configAfter[0], 1);

  // The next start opens full screen without flipping the setting again.
  harness::Options o;
  o.setup = [&](const std::string& dir) {
    harness::GameRun::WriteFileAt(dir, "save/Config.dat", configAfter);
  };
  ParkedRun again(o);
  EXPECT_TRUE(plat::IsFullScreen(plat::MainWindow()));
  EXPECT_EQ(g_config.fullScreen, 1);
  again.AltPress(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(again.RunFor(100));
  EXPECT_FALSE(plat::IsFullScreen(plat::MainWindow()));
  EXPECT_EQ(g_config.fullScreen, 0);
}

TEST(FrameRun, ASecondStartRaisesTheFirstAndExits) {
  // The player is built beside the tests' folder.
  const std::string player =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "korvanse").string();
  if (!std::filesystem::exists(player)) GTEST_SKIP() << "no player binary at " << player;
  ParkedRun run;
  // The real player, started in the same game directory, finds the lock.
  const int status = std::system(("'" + player + "' </dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(run.RaiseCount(), 1);
  EXPECT_FALSE(run.Ended());
  EXPECT_TRUE(run.Boxes().empty());
}

TEST(FrameRun, KeysAndButtonsReachTheInputStateThroughTheWindow) {
  ParkedRun run;
  run.KeyDown(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_mouseState->leftButton, 1);
  run.KeyUp(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_mouseState->leftButton, 0);

  // With NumLock on, Numpad 8 starts no poll; the next listed key reads it.
  run.KeyDown(SDL_SCANCODE_KP_8);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_keyState->upKey, 0);
  run.KeyDown(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_keyState->upKey, 1);
  EXPECT_EQ(g_keyState->spaceKey, 0);  // the scan stopped at Up
  run.KeyUp(SDL_SCANCODE_KP_8);
  run.KeyUp(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_keyState->upKey, 0);

  // With NumLock off it is the Up arrow.
  run.SetNumLock(false);
  run.KeyDown(SDL_SCANCODE_KP_8);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_keyState->upKey, 1);
  run.KeyUp(SDL_SCANCODE_KP_8);

  // A click held across a tick, and where the cursor is.
  run.Click(123, 456, 30);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_mouseState->leftButton, 1);
  EXPECT_EQ(g_mouseState->x, 123);
  EXPECT_EQ(g_mouseState->y, 456);
  ASSERT_TRUE(run.RunFor(40));
  EXPECT_EQ(g_mouseState->leftButton, 0);

  MoveCursorTo(plat::MainWindow(), 700, 20);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_EQ(g_mouseState->x, 700);
  EXPECT_EQ(g_mouseState->y, 20);
}

TEST(FrameRun, PaintKeepsWhatTheRepaintRectangleDoesNotCover) {
  ParkedRun run;
  cdib[CDIB_BACK_BUFFER]->FillRect(0, 0, 800, 600, 0x336699);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(run.WindowPixel(0, 0), 0x336699u);
  EXPECT_EQ(run.WindowPixel(799, 599), 0x336699u);

  g_app->repaintRect = RECT{0, 0, 100, 100};
  cdib[CDIB_BACK_BUFFER]->FillRect(0, 0, 800, 600, 0xFF0000);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(run.WindowPixel(50, 50), 0xFF0000u);
  EXPECT_EQ(run.WindowPixel(500, 500), 0x336699u);

  g_app->repaintRect = RECT{};  // a screen that empties it: nothing is painted
  cdib[CDIB_BACK_BUFFER]->FillRect(0, 0, 800, 600, 0x00FF00);
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(run.WindowPixel(50, 50), 0xFF0000u);

  // What a failing test leaves for a person to look at: a real BMP.
  const std::string file = run.SaveFrames("frame-run-paint");
  std::string bytes;
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(bytes.size(), 54u + 800u * 600u * 3u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  const size_t top = 54 + size_t(599) * 800 * 3;  // rows stored bottom-up
  EXPECT_EQ(uint8_t(bytes[top + 2]), 0xFF);       // red at (0, 0)
  EXPECT_EQ(uint8_t(bytes[54 + 500 * 3]), 0x99);  // blue of 0x336699 at (500, 599)
  std::filesystem::remove(file);
  std::filesystem::remove(file.substr(0, file.size() - 10) + "back.bmp");
}

}  // namespace

namespace {

TEST(FrameRun, AScreenLeavingItsModeIsDeletedAtTheEndOfThatTick) {
  harness::GameRun run;
  ASSERT_NE(g_app, nullptr);
  EXPECT_EQ(g_app->mode, MODE_LOGO);
  run.KeyDown(SDL_SCANCODE_LCTRL);  // skips the logo's fades
  ASSERT_TRUE(run.RunUntilMode(MODE_TITLE, 60000));
  // The tick in which the logo wrote the title mode deleted it; the title
  // screen is built by the next tick.
  EXPECT_EQ(g_logoScreen, nullptr);
  EXPECT_EQ(g_titleScreen, nullptr);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_NE(g_titleScreen, nullptr);
}

TEST(FrameRun, AFrameThatReceivesInputStillTicks) {
  harness::GameRun run;
  ASSERT_EQ(g_logoScreen, nullptr);
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_NE(g_logoScreen, nullptr) << "the frame that took the key ran no tick";
}

}  // namespace
