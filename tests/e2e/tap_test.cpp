// A tap (press and release arriving in one batch of events, as touchpads
// send them) must still count as a click.
#include <gtest/gtest.h>

#include "app/screens.h"
#include "demo/demo_title.h"
#include "harness/harness.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

harness::Options DemoTitle() {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    demo::DemoOptions d;
    std::string error;
    ASSERT_TRUE(demo::BuildDemoTitle(dir, d, error)) << error;
  };
  o.timeoutMs = 120000;
  return o;
}

// Past the logos to the title's entries.
void OpenTitle(harness::GameRun& run) {
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_TITLE; }, 2000));
  run.KeyUp(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([] { return g_titleScreen && g_titleScreen->state == 2; }, 10000));
}

TEST(Tap, PressAndReleaseAtOneInstantStillClick) {
  harness::GameRun run(DemoTitle());
  ASSERT_NO_FATAL_FAILURE(OpenTitle(run));

  const RECT& start = g_titleScreen->entryRect[0];
  int x = (start.left + start.right) / 2, y = (start.top + start.bottom) / 2;
  run.MoveTo(x, y);
  ASSERT_TRUE(run.RunFrames(2));
  run.ButtonDown(SDL_BUTTON_LEFT, x, y);
  run.ButtonUp(SDL_BUTTON_LEFT, x, y);
  EXPECT_TRUE(run.RunUntil([] { return g_app->mode == MODE_SCRIPT; }, 5000))
      << "the tap on New game was lost";
}

// A key tap (down and up in one batch) moves the title's selection as a
// held key does.
TEST(Tap, AKeyTapStillCounts) {
  harness::GameRun run(DemoTitle());
  ASSERT_NO_FATAL_FAILURE(OpenTitle(run));
  run.MoveTo(5, 5);  // on no entry
  ASSERT_TRUE(run.RunFrames(2));
  ASSERT_EQ(g_titleScreen->hoverEntry, 0);
  run.KeyDown(SDL_SCANCODE_DOWN);
  run.KeyUp(SDL_SCANCODE_DOWN);
  ASSERT_TRUE(run.RunFrames(3));
  EXPECT_EQ(g_titleScreen->hoverEntry, 5) << "the tap on Down was lost";
}

}  // namespace
