// A tap (press and release arriving in one batch of events, as touchpads
// send them) must still count as a click.
#include <gtest/gtest.h>

#include "app/screens.h"
#include "harness/demo_run.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

TEST(Tap, PressAndReleaseAtOneInstantStillClick) {
  harness::GameRun run(harness::DemoGame(120000));
  ASSERT_NO_FATAL_FAILURE(harness::SkipToTitle(run));

  const RECT& start = g_titleScreen->entryRect[0];
  const int x = harness::CentreX(start), y = harness::CentreY(start);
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
  harness::GameRun run(harness::DemoGame(120000));
  ASSERT_NO_FATAL_FAILURE(harness::SkipToTitle(run));
  run.MoveTo(5, 5);  // on no entry
  ASSERT_TRUE(run.RunFrames(2));
  ASSERT_EQ(g_titleScreen->hoverEntry, 0);
  run.KeyDown(SDL_SCANCODE_DOWN);
  run.KeyUp(SDL_SCANCODE_DOWN);
  ASSERT_TRUE(run.RunFrames(3));
  EXPECT_EQ(g_titleScreen->hoverEntry, 5) << "the tap on Down was lost";
}

}  // namespace
