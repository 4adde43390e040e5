// The choice scene of the demo title played on the whole program: the cursor
// glides onto the first box, the keys move the selection (and the cursor
// with it), a click takes the answer, and the answer is in the settings file
// the program writes when it ends.
#include <gtest/gtest.h>

#include <string>

#include "assets/config.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "platform/cp932.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

TEST(ChoiceRun, PickAnAnswerWithTheKeysAndTheMouse) {
  harness::GameRun run(harness::DemoGame(120000));
  g_config.textSpeed = 100;
  g_config.cursorToButtons = 1;
  g_config.seOff = 0;
  g_app->mode = MODE_IDLE;
  ASSERT_NO_FATAL_FAILURE(harness::StartScript("choice.s"));

  // The opening line, then the menu.
  for (int i = 0; i < 20 && g_app->mode != MODE_CHOICE; ++i) {
    run.Click(20, 20);
    run.RunFor(300);
  }
  ASSERT_EQ(g_app->mode, MODE_CHOICE);
  ASSERT_EQ(g_scrEngine->choiceCount, 3);
  ASSERT_TRUE(run.RunUntil([] { return g_scrEngine->step == 1; }, 1000));
  run.RunFor(50);
  // The glide ends on the middle of the first box, which lights up.
  EXPECT_EQ(g_mouseState->x, 410);
  EXPECT_EQ(g_mouseState->y, 140 + 36);
  EXPECT_EQ(g_scrEngine->choiceHover, 1);
  // The menu is on screen: the box differs from the game screen under it.
  EXPECT_NE(run.WindowChecksum(157, 140, 507, 72), 0u);
  EXPECT_NE(run.BackPixel(400, 150), cdib[CDIB_SCREEN]->GetPixel(400, 150) & 0xFFFFFF);

  // Down twice: the second, then the third box; the cursor follows.
  for (int expect : {2, 3}) {
    run.KeyPress(SDL_SCANCODE_DOWN);
    run.RunFor(150);
    EXPECT_EQ(g_scrEngine->choiceHover, expect);
    EXPECT_EQ(g_mouseState->x, 557);
    EXPECT_EQ(g_mouseState->y, 140 + 76 * (expect - 1) + 30);
  }
  // Up goes back to the second.
  run.KeyPress(SDL_SCANCODE_UP);
  run.RunFor(150);
  EXPECT_EQ(g_scrEngine->choiceHover, 2);

  // Click the second answer.
  const int before = g_app->backlogCount;
  run.Click(g_mouseState->x, g_mouseState->y);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_MESSAGE; }, 2000));
  EXPECT_EQ(g_config.choiceTaken[0][1], 1);
  EXPECT_EQ(g_config.choiceTaken[0][0] + g_config.choiceTaken[0][2], 0);
  EXPECT_EQ(std::string(g_app->backlogText[before]), plat::Utf8ToCp932("※　柏木さんに見せる　※"));

  // The program writes the settings file when it ends.
  run.Quit();
  std::string config;
  ASSERT_TRUE(run.ReadFile("save/Config.dat", &config));
  ASSERT_EQ(config.size(), sizeof(SConfigData));
  EXPECT_EQ(config[0x34 + 1], 1);
  EXPECT_EQ(config[0x34 + 0], 0);
}

}  // namespace
