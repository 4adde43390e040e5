// The drawing library's bench scenes, each called once per tick on the
// headless harness (the program parked) with the pictures the demo
// generator makes for it, and with none of them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_title.h"
#include "diag/test_scenes.h"
#include "gfx/blend.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "platform/window.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

using Wanted = std::function<bool(const std::string&)>;

bool IsOneOf(const std::string& path, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (path == n) return true;
  return false;
}

bool IsRule(const std::string& path) { return path.rfind("bmp/mask", 0) == 0; }

// What the transition browser loads: its two pictures and the rules of the
// effects that read one.
bool BrowserAsset(const std::string& path) {
  if (IsOneOf(path, {"bmp/e035.bmp", "bmp/e037.bmp", "bmp/mask30.bmp", "bmp/mask31.bmp"})) return true;
  for (int i = 1; i <= 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "bmp/mask%02d.bmp", i);
    if (path == name) return true;
  }
  return false;
}

// The reel loads every other bench picture and the four sounds, and of the
// rules 02, 03, 17 and 32 to 36.
bool ReelAsset(const std::string& path) {
  if (IsOneOf(path, {"bmp/e027.bmp", "bmp/e035.bmp", "bmp/e037.bmp", "bmp/bg13a.bmp", "bmp/bg01a.bmp",
                     "bmp/test.bmp", "bmp/rain.bmp", "bmp/rain-drop01.bmp"}))
    return false;
  if (IsRule(path))
    return IsOneOf(path, {"bmp/mask02.bmp", "bmp/mask03.bmp", "bmp/mask17.bmp", "bmp/mask32.bmp", "bmp/mask33.bmp",
                          "bmp/mask34.bmp", "bmp/mask35.bmp", "bmp/mask36.bmp"});
  return path.rfind("bmp/", 0) == 0 || path.rfind("se/", 0) == 0;
}

struct SceneCase {
  const char* name;
  TestSceneFn run;
  Wanted bench;       // the bench pictures and sounds it loads
  bool mainArt;       // the window picture and the two characters too
  uint32_t tickMs;    // virtual time between calls
  int ticks;
};

std::vector<SceneCase> Scenes() {
  auto only = [](std::initializer_list<const char*> names) {
    std::vector<std::string> v(names.begin(), names.end());
    return Wanted([v](const std::string& p) { return std::find(v.begin(), v.end(), p) != v.end(); });
  };
  return {
      {"rain", RunRainTest, only({"bmp/bg13a.bmp", "bmp/rain.bmp", "bmp/rain-drop01.bmp", "bmp/test.bmp"}), true, 10,
       300},
      {"transition", RunTransitionTest, BrowserAsset, false, 10, 300},
      {"points", RunPointFieldTest, only({"bmp/bg01a.bmp", "system/particle.bmp"}), false, 10, 300},
      {"surface", RunSurfaceTest, only({"bmp/bg13a.bmp", "bmp/bg01a.bmp"}), true, 10, 300},
      {"blit", RunBlitModeTest, only({"bmp/bg01a.bmp"}), true, 10, 300},
      {"textwindow", RunTextWindowTest,
       only({"bmp/bg01a.bmp", "bmp/rain.bmp", "bmp/rain-drop01.bmp", "bmp/test.bmp", "chara/mina_face.bmp",
             "chara/reiji_face.bmp"}),
       true, 10, 300},
      {"blur", RunBlurTest, only({"bmp/bg13a.bmp"}), false, 10, 300},
      {"scroll", RunScrollTest, only({"bmp/e027.bmp"}), false, 10, 300},
      // Long enough to pass through all 44 states.
      {"reel", RunDemoSequence, ReelAsset, false, 100, 400},
  };
}

void WriteMainArt(const std::string& dir) {
  harness::WritePicture(dir, "system/window.bmp", "window", harness::PictureOptions({{"w", "800"}, {"h", "120"}}));
  harness::WritePicture(dir, "chara/mina01.bmp", "sprite", harness::PictureOptions({{"cloth", "0xB04860"}}));
  harness::WritePicture(dir, "chara/reiji01.bmp", "sprite", harness::PictureOptions({{"cloth", "0x304878"}}));
}

harness::Options SceneGame(const SceneCase* c) {
  harness::Options o;
  if (c) {
    o.setup = [c](const std::string& dir) {
      std::string error;
      ASSERT_TRUE(demo::BuildBenchAssets(dir, "", c->bench, error)) << error;
      if (c->mainArt) WriteMainArt(dir);
    };
  }
  return o;
}

// A run whose program stands parked while the test calls a scene per tick.
class SceneRun : public harness::GameRun {
 public:
  explicit SceneRun(const SceneCase* withAssets) : harness::GameRun(SceneGame(withAssets)) {
    ResetTestScenes();
    harness::ParkForScreens();
    MoveTo(795, 595);
    RunFor(20);
  }
  ~SceneRun() { ResetTestScenes(); }
  void Tick(TestSceneFn scene, uint32_t ms = 10) {
    scene(g_app->hwnd);
    RunFor(ms);
  }
  void Ticks(TestSceneFn scene, int n, uint32_t ms = 10) {
    for (int i = 0; i < n; ++i) Tick(scene, ms);
  }
  std::string Title() const { return plat::WindowTitleUtf8(g_app->hwnd); }
};

// Grid samples of the back buffer that are not black.
int LitSamples(const SceneRun& run) {
  int n = 0;
  for (int y = 5; y < 600; y += 20)
    for (int x = 5; x < 800; x += 20) n += run.BackPixel(x, y) != 0;
  return n;
}

class EachScene : public ::testing::TestWithParam<SceneCase> {};

TEST_P(EachScene, RunsWithItsPicturesAndDrawsThem) {
  const SceneCase& c = GetParam();
  SceneRun run(&c);
  run.Ticks(c.run, c.ticks, c.tickMs);
  // Every scene shows a picture of its own by then (the reel has started
  // over on black only after a click).
  EXPECT_GT(LitSamples(run), 300) << c.name;
}

TEST_P(EachScene, RunsWithNoneOfItsPictures) {
  const SceneCase& c = GetParam();
  SceneRun run(nullptr);
  // Clicks on the way, so the scenes that take them move on too.
  for (int i = 0; i < c.ticks; ++i) {
    if (i % 50 == 25) run.Click(15, 20);
    if (i % 50 == 40) run.RightClick(400, 300);
    run.Tick(c.run, c.tickMs);
  }
  EXPECT_FALSE(run.Ended());
}

INSTANTIATE_TEST_SUITE_P(Scenes, EachScene, ::testing::ValuesIn(Scenes()),
                         [](const ::testing::TestParamInfo<SceneCase>& i) { return std::string(i.param.name); });

const SceneCase& Find(const char* name) {
  static const std::vector<SceneCase> all = Scenes();
  for (const SceneCase& c : all)
    if (std::strcmp(c.name, name) == 0) return c;
  return all.front();
}

TEST(BenchArt, SheetsCoverWhatTheScenesCut) {
  harness::ExpectSheets({{"bench_splash", 60, 16, 32},  // three 20x16 splash frames
                         {"bench_glint", 64, 64, 32},
                         {"bench_dot", 16, 16, 32},
                         {"bench_faces", 600, 252, 32},  // eleven 120x84 faces, five a row
                         {"bench_rule", 800, 600, 24},
                         {"bench_scene", 800, 600, 24},
                         {"debug_list_base", 800, 600, 24}},
                        harness::SheetSize::kExact);
}

// --- the transition browser ---------------------------------------------------------

TEST(TransitionBrowser, StepsPassOverTheEffectsItCannotShowAndWrapRound) {
  struct Case {
    int from, direction, to;
  } cases[] = {
      {0, 1, 1},    {31, 1, 33},  {35, 1, 38},  {67, 1, 69},  {78, 1, 79}, {79, 1, 0},
      {1, -1, 0},   {0, -1, 79},  {33, -1, 31}, {38, -1, 35}, {69, -1, 67},
      // From a number it could not have shown, it still moves on.
      {36, 1, 38},  {37, -1, 35}, {32, -1, 31}, {68, 1, 69},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepTransitionEffect(c.from, c.direction), c.to) << c.from << " by " << c.direction;
}

TEST(TransitionBrowser, AWholeRoundVisitsEveryShowableEffectOnceEachWay) {
  for (int direction : {1, -1}) {
    std::set<int> seen;
    int e = 0;
    for (int i = 0; i < 76; ++i) {
      e = StepTransitionEffect(e, direction);
      ASSERT_GE(e, 0);
      ASSERT_LT(e, 80);
      EXPECT_TRUE(seen.insert(e).second) << e;
      // Back one step is where it came from.
      EXPECT_EQ(StepTransitionEffect(StepTransitionEffect(e, -direction), direction), e);
    }
    EXPECT_EQ(e, 0);
    EXPECT_EQ(seen.size(), 76u);
    for (int skipped : {32, 36, 37, 68}) EXPECT_EQ(seen.count(skipped), 0u);
  }
}

TEST(TransitionBrowser, ClicksStepThroughTheEffectsAndTheTitleCountsFrames) {
  const SceneCase& c = Find("transition");
  SceneRun run(&c);
  auto until = [&](const std::string& prefix) {
    for (int i = 0; i < 400; ++i) {
      if (run.Title().rfind(prefix, 0) == 0) return true;
      run.Tick(RunTransitionTest);
    }
    return false;
  };
  ASSERT_TRUE(until("0:"));
  EXPECT_GT(std::stoi(run.Title().substr(2)), 10);  // frames over the second
  struct Step {
    int sdlButton;
    const char* shown;
  } steps[] = {
      {SDL_BUTTON_RIGHT, "1:"},
      {SDL_BUTTON_MIDDLE, "0:"},
      {SDL_BUTTON_MIDDLE, "79:"},
      {SDL_BUTTON_RIGHT, "0:"},
      {SDL_BUTTON_LEFT, "0:"},  // a replay of the same effect
  };
  for (const Step& s : steps) {
    run.ButtonDown(s.sdlButton, 400, 300);
    run.Tick(RunTransitionTest, 20);
    run.ButtonUp(s.sdlButton, 400, 300);
    EXPECT_TRUE(until(s.shown)) << s.shown << " after " << run.Title();
  }
}

// --- the others -------------------------------------------------------------------------

TEST(BlitModeTest, TheLabelsClickOnAndOffInRed) {
  const SceneCase& c = Find("blit");
  SceneRun run(&c);
  run.Ticks(RunBlitModeTest, 3);
  // The solid strokes of a label: red, or white.
  auto countIn = [&](int y0, bool red) {
    int n = 0;
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = 10; x < 26; ++x) {
        const uint32_t p = run.BackPixel(x, y);
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        n += red ? (r > 200 && g < 60 && b < 60) : (r > 200 && g > 200 && b > 200);
      }
    return n;
  };
  auto redIn = [&](int y0) { return countIn(y0, true); };
  EXPECT_EQ(redIn(16) + redIn(32) + redIn(48), 0);
  for (int y0 : {16, 32, 48}) EXPECT_GT(countIn(y0, false), 0) << y0;
  run.Click(15, 20);
  run.Ticks(RunBlitModeTest, 10);
  EXPECT_GT(redIn(16), 0);
  EXPECT_EQ(redIn(32) + redIn(48), 0);
  run.Click(15, 52);
  run.Ticks(RunBlitModeTest, 10);
  EXPECT_GT(redIn(48), 0);
  run.Click(15, 20);
  run.Ticks(RunBlitModeTest, 10);
  EXPECT_EQ(redIn(16), 0);
  EXPECT_GT(redIn(48), 0);
}

TEST(BlurTest, DrawsTheBlurOnceAndThenLeavesTheScreen) {
  const SceneCase& c = Find("blur");
  SceneRun run(&c);
  run.Tick(RunBlurTest);
  CDib expect;
  expect.Create(nullptr, 800, 600, 32);
  CBlend().BlurVerticalPairs(&expect, 0, 0, cdib[1], 0, 0, 800, 600, 28);
  EXPECT_EQ(run.BackChecksum(0, 0, 800, 600), harness::DibChecksum(&expect, 0, 0, 800, 600));
  cdib[CDIB_BACK_BUFFER]->FillRect(0, 0, 800, 600, 0x123456);
  run.Ticks(RunBlurTest, 5);
  EXPECT_EQ(run.BackPixel(400, 300), 0x123456u);
}

TEST(ScrollTest, WobblesAlongTheDiagonalAndComesBackToItsStart) {
  const SceneCase& c = Find("scroll");
  SceneRun run(&c);
  run.Tick(RunScrollTest);
  auto showsFrom = [&](int sx, int sy) {
    return run.BackChecksum(0, 0, 800, 600) == harness::DibChecksum(cdib[1], sx, sy, 800, 600);
  };
  EXPECT_TRUE(showsFrom(400, 400));
  run.Ticks(RunScrollTest, 60, 10);  // 600 ms in: away from the start
  EXPECT_FALSE(showsFrom(400, 400));
  run.Ticks(RunScrollTest, 3, 1000);
  EXPECT_TRUE(showsFrom(400, 400));
  // A click plays the wobble again.
  run.Click(400, 300);
  run.Ticks(RunScrollTest, 60, 10);
  EXPECT_FALSE(showsFrom(400, 400));
}

TEST(DemoReel, PlaysThroughToTheClickAndThenStartsOver) {
  const SceneCase& c = Find("reel");
  SceneRun run(&c);
  run.Tick(RunDemoSequence);
  EXPECT_EQ(DemoSequenceState(), 1);
  for (int k = 0; k < 4; ++k) EXPECT_NE(g_se[k], nullptr) << k;
  int last = 1;
  for (int i = 0; i < 600 && DemoSequenceState() != 43; ++i) {
    run.Tick(RunDemoSequence, 50);
    // Forward only, and never the state that the reel passes over.
    EXPECT_GE(DemoSequenceState(), last);
    EXPECT_NE(DemoSequenceState(), 32);
    last = DemoSequenceState();
  }
  ASSERT_EQ(DemoSequenceState(), 43);
  run.Ticks(RunDemoSequence, 5, 100);
  EXPECT_EQ(DemoSequenceState(), 43);  // it waits
  run.Click(400, 300);
  run.RunFor(10);
  run.Tick(RunDemoSequence);
  EXPECT_EQ(DemoSequenceState(), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(g_se[k], nullptr) << k;
  EXPECT_EQ(run.BackPixel(400, 300), 0u);
  run.Tick(RunDemoSequence);
  EXPECT_EQ(DemoSequenceState(), 1);
}

}  // namespace
