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

}  // namespace
