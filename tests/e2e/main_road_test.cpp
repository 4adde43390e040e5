// The main road on the demo title: logo (Ctrl skips), title, New game, every
// message of start.s advanced by clicks, back to the title, quit. Played on
// the loose-folder game and on the archive-packed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "app/screens.h"
#include "assets/config.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "platform/audio.h"
#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

// start.s marks its texts read with indexes 1 to 8.
constexpr int kFirstReadIndex = 1;
constexpr int kLastReadIndex = 8;

harness::Options DemoGame(bool packed) {
  demo::DemoOptions d;
  d.packed = packed;
  return harness::DemoGame(240000, d);
}

// Pixels of the window image's message area that differ from a frame taken
// before the text was drawn.
int ChangedPixels(const harness::GameRun& run, const std::vector<uint32_t>& before, int x, int y, int w, int h) {
  const uint32_t* img = run.WindowImage();
  if (!img) return 0;
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (img[j * 800 + i] != before[size_t(j * 800 + i)]) ++n;
  return n;
}

std::vector<uint32_t> Snapshot(const harness::GameRun& run) {
  const uint32_t* img = run.WindowImage();
  return img ? std::vector<uint32_t>(img, img + 800 * 600) : std::vector<uint32_t>(800 * 600, 0);
}

// Loudest sample mixed since the last call.
int Peak() {
  int peak = 0;
  for (int16_t v : plat::TakeHeadlessAudio()) peak = std::max(peak, std::abs(int(v)));
  return peak;
}

bool InMessage() { return g_app->mode == MODE_MESSAGE || g_app->mode == MODE_PAGE_WAIT; }

void PlayMainRoad(bool packed) {
  plat::SetHeadlessAudioKeep(true);
  harness::GameRun run(DemoGame(packed));
  std::set<int> modes;
  auto watch = [&] { modes.insert(g_app->mode); };

  // Logo: Ctrl runs it through.
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([&] { watch(); return g_app->mode == MODE_TITLE; }, 2000));
  run.KeyUp(SDL_SCANCODE_LCTRL);
  EXPECT_TRUE(modes.count(MODE_LOGO));

  // Title: wait for the entries, then New game.
  ASSERT_TRUE(run.RunUntil([&] { return g_titleScreen && g_titleScreen->state == 2; }, 10000));
  ASSERT_NE(g_bgm, nullptr) << "the title music plays";
  Peak();
  ASSERT_TRUE(run.RunFor(1000));
  EXPECT_GT(Peak(), 1000) << "the title music is heard";
  harness::ClickCentre(run, g_titleScreen->entryRect[0]);
  // The music fades out during the exit animation.
  ASSERT_TRUE(run.RunUntil([&] { return g_titleScreen && g_titleScreen->state == 4; }, 3000));
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_TRUE(g_bgm->FadeRunning());
  EXPECT_EQ(g_scrEngine->bgmPlaying, 0);
  ASSERT_TRUE(run.RunUntil([&] { watch(); return g_app->mode == MODE_SCRIPT; }, 5000));
  EXPECT_EQ(g_bgm, nullptr) << "the title music is gone when the script starts";
  Peak();

  // The script: click through every message until it ends at the title.
  int texts = 0;
  int choices = 0;
  bool voiced = false;
  int loudest = 0;
  int drawnTexts = 0;
  std::vector<uint32_t> before;
  for (int guard = 0; guard < 400 && g_app->mode != MODE_TITLE; ++guard) {
    ASSERT_TRUE(run.RunUntil(
        [&] {
          watch();
          if (g_voice[0] && InMessage()) voiced = true;
          return g_app->mode == MODE_TITLE || (InMessage() && g_scrEngine->step == 3) ||
                 (g_app->mode == MODE_CHOICE && g_scrEngine->step == 1);
        },
        30000))
        << "stuck in mode " << int(g_app->mode);
    if (g_app->mode == MODE_TITLE) break;
    if (g_app->mode == MODE_CHOICE) {
      // The demo's choice scene: take the second answer.
      ASSERT_GE(g_scrEngine->choiceCount, 2);
      harness::ClickCentre(run, g_scrEngine->choiceRect[1]);
      ASSERT_TRUE(run.RunUntil([] { return g_app->mode != MODE_CHOICE; }, 5000));
      ++choices;
      continue;
    }
    ASSERT_TRUE(run.RunFor(50));  // the completed page reaches the window
    loudest = std::max(loudest, Peak());
    if (texts == 0) {
      // Left of the sprites and below the plates: the stage's background.
      CDib bg;
      ASSERT_TRUE(bg.LoadFile(nullptr, "bmp\\bg01.bmp"));
      EXPECT_EQ(run.WindowPixel(100, 150), bg.GetPixel(100, 150) & 0xFFFFFF)
          << "the first background came on screen through its transition";
    }
    if (!before.empty() && ChangedPixels(run, before, 0, 0, 800, 600) > 200) ++drawnTexts;
    before = Snapshot(run);
    ++texts;
    run.Click(400, 200);
    ASSERT_TRUE(run.RunFor(120));
  }
  ASSERT_EQ(g_app->mode, MODE_TITLE);
  EXPECT_GE(texts, 8);
  EXPECT_EQ(choices, 1) << "the demo's choice scene";
  EXPECT_EQ(g_config.choiceTaken[0][1], 1) << "the second answer is remembered";
  EXPECT_GE(drawnTexts, texts - 2) << "most pages changed the picture";
  EXPECT_TRUE(voiced);
  EXPECT_GT(loudest, 1000) << "the voices are heard";
  for (int m : {MODE_TITLE, MODE_SCRIPT, MODE_MESSAGE, MODE_VOICE, MODE_TRANSITION})
    EXPECT_TRUE(modes.count(m)) << "mode " << m;
  for (int i = kFirstReadIndex; i <= kLastReadIndex; ++i) EXPECT_EQ(g_config.readFlags[i], 1) << "text " << i;

  // Back at the title: the backlog is empty again and the settings written.
  ASSERT_TRUE(run.RunUntil([&] { return g_titleScreen && g_titleScreen->state == 2; }, 10000));
  EXPECT_EQ(g_app->backlogCount, 0);
  EXPECT_NE(g_bgm, nullptr) << "the title music starts again";
  std::string config;
  ASSERT_TRUE(run.ReadFile("save/Config.dat", &config));
  ASSERT_EQ(config.size(), sizeof(SConfigData));
  for (int i = kFirstReadIndex; i <= kLastReadIndex; ++i)
    EXPECT_EQ(config[offsetof(SConfigData, readFlags) + size_t(i)], 1) << "text " << i;

  // Quit from the title.
  harness::ClickCentre(run, g_titleScreen->entryRect[4]);
  run.RunFor(5000);
  EXPECT_TRUE(run.Ended());
  plat::SetHeadlessAudioKeep(false);
  plat::TakeHeadlessAudio();
}

TEST(MainRoad, PlaysTheDemoFromLooseFolders) { PlayMainRoad(false); }

TEST(MainRoad, PlaysTheDemoFromArchives) { PlayMainRoad(true); }

}  // namespace
