// The demo title played as a player would: the sprites its scripts stand on
// the stage show where the script put them, and a scene of our own on the
// demo's pictures walks a sprite in and shows an icon over it.
#include <gtest/gtest.h>

#include <string>

#include "app/screens.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

bool InMessage() { return g_app->mode == MODE_MESSAGE || g_app->mode == MODE_PAGE_WAIT; }

harness::Options DemoGame(const std::function<void(const std::string&)>& more = nullptr) {
  return harness::DemoGame(240000, demo::DemoOptions(), more);
}

void NextPage(harness::GameRun& run) {
  ASSERT_TRUE(run.RunUntil([] { return InMessage() && g_scrEngine->step == 3; }, 30000))
      << "stuck in mode " << int(g_app->mode);
  ASSERT_TRUE(run.RunFor(50));  // the page reaches the window
}

// Pixels of the sprite's opaque part above the window that the window image
// does not show as the sprite has them, standing centred at x with its top
// at y.
int SpriteMisses(const harness::GameRun& run, const char* name, int x, int y) {
  CDib sprite;
  EXPECT_TRUE(sprite.LoadFile(nullptr, name)) << name;
  const int w = sprite.GetWidth(), left = x - w / 2;
  int misses = 0, looked = 0;
  for (int j = 0; j < sprite.GetHeight() && y + j < 440; ++j)
    for (int i = 0; i < w; ++i) {
      const uint32_t p = sprite.GetPixel(i, j);
      if (p >> 24 != 0xFF) continue;
      ++looked;
      if (run.WindowPixel(left + i, y + j) != (p & 0xFFFFFFu)) ++misses;
    }
  EXPECT_GT(looked, 1000) << name << " has an opaque figure";
  return misses;
}

TEST(DemoStage, SpritesStandWhereTheDemoScriptPutsThem) {
  harness::GameRun run(DemoGame());
  harness::StartNewGame(run);
  NextPage(run);
  // The pictures carry the space over the figure, so the sprites stand at
  // y 0, where a loaded save draws them again.
  EXPECT_EQ(SpriteMisses(run, "chara\\mina01.bmp", 260, 0), 0);
  EXPECT_EQ(g_app->spriteX[0], 260);
  EXPECT_EQ(g_app->spriteShown[0], 1);
  EXPECT_STREQ(g_app->spriteName[0], "mina01.bmp");

  // The fifth page stands on a new background with only the other one.
  for (int page = 1; page < 5; ++page) {
    run.Click(400, 200);
    ASSERT_TRUE(run.RunFor(120));
    NextPage(run);
  }
  EXPECT_EQ(SpriteMisses(run, "chara\\reiji01.bmp", 540, 0), 0);
  EXPECT_EQ(g_app->spriteShown[0], 0) << "a new background clears the placements";
  EXPECT_EQ(g_app->spriteShown[1], 1);
  EXPECT_GT(SpriteMisses(run, "chara\\mina01.bmp", 260, 0), 1000);
  run.Quit();
}

// An icon sheet with plate P and the first symbol in colours of their own.
constexpr uint32_t kPlate = 0x3050A0, kSymbol = 0xF0E040;

void WriteIconSheet(const std::string& dir) {
  ASSERT_TRUE(harness::WriteBmp32(dir + "/system/t_icon.bmp", 348, 472, [](int x, int y) -> uint32_t {
    if (x >= 116 && x < 174 && y < 58) return 0xFF000000u | kSymbol;
    if (x < 116 && y >= 116 && y < 232) return 0xFF000000u | kPlate;
    return 0;
  }));
}

TEST(DemoStage, ASpriteWalksInUnderTheWaitAndAnIconShowsOverTheMessage) {
  const char* scene = R"(
    OP_LOAD_BACKGROUND 1, "bg01.bmp"
    OP_TRANSITION 0, 300
    OP_LOAD_CHAR 0, "mina01.bmp"
    OP_CHAR_MOTION 0, 0, 100, 0, 260, 0, 0, 255, 1000
    OP_WAIT 1500
    OP_ICON_START 0, 10, 620, 120, 0, 0, 300
    OP_WINDOW_STYLE 0
    OP_SET_READ_INDEX 1
    OP_MESSAGE "＃ミナ"
    OP_MESSAGE "こちらへどうぞ。"
    OP_END
  )";
  harness::GameRun run(DemoGame([scene](const std::string& dir) {
    harness::WriteScript(dir, "script/start.s", scene);
    WriteIconSheet(dir);
  }));
  harness::StartNewGame(run);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_WAIT; }, 10000));
  ASSERT_TRUE(run.RunFor(500));
  // Halfway in: left of its end, not yet at full level.
  EXPECT_EQ(g_scrEngine->charMotionActive[0], 1);
  EXPECT_GT(SpriteMisses(run, "chara\\mina01.bmp", 260, 0), 1000);

  NextPage(run);
  ASSERT_TRUE(run.RunFor(400));  // the icon's intro is over
  EXPECT_EQ(g_scrEngine->charMotionActive[0], 0);
  EXPECT_EQ(SpriteMisses(run, "chara\\mina01.bmp", 260, 0), 0) << "the sprite stays where it walked to";
  EXPECT_EQ(run.WindowPixel(625, 125), kPlate);
  EXPECT_EQ(run.WindowPixel(680, 180), kSymbol);
  run.Quit();
}

}  // namespace
