// The map screen on the whole program with the demo title's pictures: it
// fades in, a place lights up under the cursor, the right button opens the
// system menu and comes back to the map, and a click on a place plays out
// the zoom and the fade and runs the place's scene script.
#include <gtest/gtest.h>

#include <string>

#include "assets/config.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

harness::Options MapGame() {
  return harness::DemoGame(120000, demo::DemoOptions(), [](const std::string& dir) {
    harness::WriteScript(dir, "script/maprun.s", "  OP_MAP_MOVE 0, 0\n  OP_END\n");
    harness::WriteScript(dir, "script/MAP00_2.s", "  OP_SET_VAR 9, 77\n  OP_HALT 0, 0, 0\n");
  });
}

TEST(MapRun, ChooseAPlaceOnTheDemoMap) {
  harness::GameRun run(MapGame());
  g_app->mode = MODE_IDLE;
  ASSERT_NO_FATAL_FAILURE(harness::StartScript("maprun.s"));
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_MAP_MOVE && g_scrEngine->step == 2; }, 3000));
  EXPECT_EQ(run.BackPixel(790, 540), cdib[1]->GetPixel(790, 540) & 0xFFFFFF);

  // Place 1 (the second of situation 0) lights up and shows its photo.
  const uint64_t photoBefore = run.WindowChecksum(41, 442, 300, 151);
  const uint64_t labelBefore = run.WindowChecksum(211, 284, 57, 28);
  run.MoveTo(239, 298);
  run.RunFor(400);
  EXPECT_EQ(g_scrEngine->mapHover, 2);
  EXPECT_EQ(g_scrEngine->mapHoverAnim, 2);
  EXPECT_NE(run.WindowChecksum(211, 284, 57, 28), labelBefore);
  EXPECT_NE(run.WindowChecksum(41, 442, 300, 151), photoBefore);

  // The system menu over the map, and back.
  run.RightClick(100, 100);
  ASSERT_TRUE(run.RunUntilMode(MODE_SYSTEM_MENU, 1000));
  run.RunFor(2000);
  run.RightClick(100, 100);
  ASSERT_TRUE(run.RunUntilMode(MODE_MAP_MOVE, 3000)) << int(g_app->mode);
  EXPECT_EQ(g_scrEngine->step, 2);
  EXPECT_EQ(run.BackPixel(400, 100), cdib[1]->GetPixel(400, 100) & 0xFFFFFF);

  // The place again, a click: zoom, fade to black, the scene.
  run.MoveTo(239, 298);
  run.RunFor(400);
  run.Click(239, 298);
  ASSERT_TRUE(run.RunUntil([] { return g_scrEngine->vars[9] == 77; }, 3000));
  EXPECT_EQ(g_scrEngine->mapVisited[1], 1);
  EXPECT_EQ(run.BackPixel(400, 300), 0u);
  EXPECT_EQ(cdib[1], nullptr);
  EXPECT_TRUE(run.Boxes().empty());
}

}  // namespace
