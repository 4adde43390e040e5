// The screen-effect step: shakes, flashes, raster waves, window shakes and the
// filters left on the stage.
#include <cmath>
#include <numbers>
#include <vector>

#include "harness/fx_fixture.h"
#include "state/input.h"

namespace fx {
namespace {

// Runs screen effects frame by frame on the test clock and compares pixels of the back buffer with
// positions and colours worked out in the test. An effect starts either from a script or by
// writing its state directly. The first frame then sets it up, step 1 lasts while it draws, and
// step 2 is followed by the return to script mode. The loops therefore test the step again after
// each frame, since the frame that ends an effect no longer shows one of its phases.
constexpr uint32_t kMarker = 0x00FF00FF;

class ScreenEffectTest : public FxTest {
 protected:
  // Starts an effect without a script. Step 0 makes the next frame the set-up; effectParam goes in
  // as the duration, and the shakes and waves then reuse it as their phase counter or angle, so it
  // can't be read back as a time.
  void Begin(int type, int ms) {
    e().effectNumber = static_cast<uint8_t>(type);
    e().effectParam = ms;
    e().step = 0;
    g_app->mode = MODE_SCREEN_EFFECT;
  }
  // A screen whose every pixel names its own place: x in the low bits, y above.
  static void PlaceScreen() {
    CDib* d = Solid(800, 600, 0);
    // x stays below 4096 and so never reaches the bits of y, and 599 << 12 still fits in 24 bits
    // of colour. The pixel at (400, 300) holds 0x12C190.
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) d->SetPixel(x, y, uint32_t(y) << 12 | uint32_t(x));
    Replace(cdib[CDIB_SCREEN], d);
  }
};

// Where the screen's (400, 300) lands in each phase of the three shakes.
TEST_F(ScreenEffectTest, ShakesStepEvery96Ms) {
  struct Case {
    int type;
    int dx[4], dy[4];
  };
  // Offsets by phase: type 0 moves diagonally, type 1 sideways, type 2 up and down. In phase 0 of
  // type 0 the marker lands on (384, 284).
  const Case cases[] = {{0, {-16, 16, 16, -16}, {-16, 16, -16, 16}},
                        {1, {-16, 0, 16, 0}, {0, 0, 0, 0}},
                        {2, {0, 0, 0, 0}, {-16, 0, 16, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CDib* screen = Solid(800, 600, kOld);
    screen->SetPixel(400, 300, kMarker);
    Replace(cdib[CDIB_SCREEN], screen);
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, kOld));
    Begin(c.type, 1000);
    Frame();  // set-up
    int seen = 0;
    uint32_t phaseStart = plat::TimeMs();
    int32_t counter = 0;
    while (g_app->mode == MODE_SCREEN_EFFECT && e().step == 1) {
      Frame();  // the tick sleeps 8 ms
      if (e().step != 1) break;
      if (e().effectParam != counter) {
        EXPECT_EQ(e().effectParam, counter + 1);
        const uint32_t held = plat::TimeMs() - phaseStart;
        // 96 ms is exactly twelve ticks of 8 ms, so a phase has to outlast it; the upper bound
        // leaves room for two more ticks.
        EXPECT_GT(held, 96u);
        EXPECT_LE(held, 96u + 16u);
        counter = e().effectParam;
        phaseStart = plat::TimeMs();
      }
      const int p = counter % 4;
      const int x = 400 + c.dx[p], y = 300 + c.dy[p];
      EXPECT_EQ(Px(Back(), x, y), kMarker) << "phase " << p;
      // In a phase without an offset the marker rightly sits at the centre, so the old colour
      // can't be expected there.
      if (c.dx[p] || c.dy[p]) {
        EXPECT_EQ(Px(Back(), 400, 300), kOld) << "phase " << p;
      }
      ++seen;
    }
    // Even at the longest accepted phase, 112 ms, eight changes take 896 ms and fit into the 1000.
    EXPECT_GE(counter, 8);
    EXPECT_GT(seen, 100);
    FramesWhile(MODE_SCREEN_EFFECT, 8);
    EXPECT_EQ(Px(Back(), 400, 300), kMarker) << "the screen stands still again";
    EXPECT_EQ(Px(Back(), 416, 316), kOld);
    EXPECT_EQ(Stage(), nullptr);
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  }
}

// Effect 4 over 500 ms: red, the screen, red, ... every 120 ms, then the screen.
TEST_F(ScreenEffectTest, RedFlashAlternates) {
  Start("OP_SCREEN_EFFECT 4, 500\nOP_SET_VAR 1, 7\nOP_HALT 0, 0, 0\n");
  Frame();
  ASSERT_EQ(g_app->mode, MODE_SCREEN_EFFECT);
  const uint32_t start = plat::TimeMs();
  Frame();  // set-up
  std::vector<uint32_t> runs;  // colour of each run
  std::vector<uint32_t> lengths;
  uint32_t runStart = plat::TimeMs();
  while (g_app->mode == MODE_SCREEN_EFFECT && e().step == 1) {
    Frame();
    if (e().step != 1) break;
    const uint32_t p = Px(Back(), 400, 300);
    if (runs.empty() || runs.back() != p) {
      // A run is measured up to the first frame of the next colour. The last run is cut short by
      // the end of the effect and is never recorded, so it can't fail the lower bound.
      if (!runs.empty()) lengths.push_back(plat::TimeMs() - runStart);
      runs.push_back(p);
      runStart = plat::TimeMs();
    }
  }
  EXPECT_GE(plat::TimeMs() - start, 500u);
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], i % 2 == 0 ? 0xAE0000u : kOld) << i;
  for (uint32_t len : lengths) {
    EXPECT_GE(len, 120u);
    EXPECT_LE(len, 136u);
  }
  FramesWhile(MODE_SCREEN_EFFECT, 8);
  EXPECT_EQ(Px(Back(), 400, 300), kOld);
  EXPECT_EQ(Stage(), nullptr);
  Frame();
  EXPECT_EQ(e().vars[1], 7);
}

// The negative and the grey filter stay on the stage for the next transition.
TEST_F(ScreenEffectTest, FilterLeftOnTheStage) {
  struct Case {
    int type;
    uint32_t picture;
    uint8_t filter;
  };
  // The weights add up to 256, which the shift divides out again: 42496 >> 8 = 166, a grey of
  // 0xA6A6A6.
  const uint32_t grey = (0x80 * 29 + 0xA0 * 150 + 0xC0 * 77) >> 8;
  const Case cases[] = {{11, ~kNew & kRgb, 1}, {13, grey * 0x010101u, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, kOld));
    Replace(cdib[CDIB_STAGE], Solid(800, 600, kNew));
    // Cleared for each case, or the value left by the negative filter would carry over into the
    // grey one.
    e().stageFilter = 0;
    char src[96];
    std::snprintf(src, sizeof src, "OP_SCREEN_EFFECT %d, 300\nOP_TRANSITION 0, 0\nOP_HALT 0, 0, 0\n", c.type);
    Start(src);
    Frame();
    FramesWhile(MODE_SCREEN_EFFECT, 8, 10);
    ASSERT_EQ(g_app->mode, MODE_SCRIPT) << "the filter ends at once";
    ASSERT_NE(Stage(), nullptr);
    EXPECT_EQ(Px(Stage(), 400, 300), c.picture);
    EXPECT_EQ(e().stageFilter, c.filter);
    EXPECT_EQ(Px(Screen(), 400, 300), kOld) << "nothing shown yet";
    Frame();
    FramesWhile(MODE_TRANSITION, 8);
    EXPECT_EQ(Px(Screen(), 400, 300), c.picture);
    EXPECT_EQ(Px(Back(), 400, 300), c.picture);
  }
}

// With no stage to work on, the filter still has to hand control back to the script, without
// creating a stage or recording a filter for a later transition.
TEST_F(ScreenEffectTest, FilterWithoutAStage) {
  for (int type : {11, 13}) {
    SCOPED_TRACE(type);
    Replace(cdib[CDIB_STAGE], nullptr);
    e().stageFilter = 0;
    Begin(type, 300);
    FramesWhile(MODE_SCREEN_EFFECT, 8, 10);
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(Stage(), nullptr);
    EXPECT_EQ(e().stageFilter, 0);
  }
}

// Negative and grey flashes alternate the filtered screen with the screen.
TEST_F(ScreenEffectTest, FilterFlashes) {
  const uint32_t grey = (0x60 * 29 + 0x40 * 150 + 0x20 * 77) >> 8;
  for (auto [type, picture] : {std::pair{10, ~kOld & kRgb}, std::pair{12, grey * 0x010101u}}) {
    SCOPED_TRACE(type);
    Begin(type, 400);
    Frame();
    Frame();
    EXPECT_EQ(Px(Back(), 400, 300), picture);
    FramesWhile(MODE_SCREEN_EFFECT, 8);
    EXPECT_EQ(Px(Back(), 400, 300), kOld);
    EXPECT_EQ(Stage(), nullptr);
  }
}

// Each row of the raster waves comes from the place the sine gives.
TEST_F(ScreenEffectTest, RasterWaves) {
  for (int type : {7, 8, 9}) {
    SCOPED_TRACE(type);
    PlaceScreen();
    Begin(type, 1000);
    Frame();  // set-up
    Frame();  // 8 ms in
    // 8 ms in, the ramp gives 32 * 8 / 201 = 1 in whole numbers.
    EXPECT_LE(e().waveAmplitudeX, 1) << "the wave starts flat";
    for (int i = 0; i < 30; ++i) Frame();  // past a fifth of the time
    // Read before the frame it predicts: the frame draws with the angle it finds and leaves it
    // advanced by 2 or 3.
    const int angle = e().effectParam;
    const uint32_t elapsed = plat::TimeMs() - e().effectStartTime;
    Frame();
    ASSERT_EQ(e().step, 1);
    // The amplitude grows over the first fifth of the duration and is then capped: 100 ms would
    // give 32 * 100 / 201 = 15, while the 248 ms reached here give 39, cut to 32.
    const int a = std::min<int>(32, 32 * int(elapsed) / (1000 / 5 + 1));
    const int b = std::min<int>(24, 24 * int(elapsed) / (1000 / 5 + 1));
    EXPECT_EQ(e().waveAmplitudeX, a);
    EXPECT_EQ(a, 32);
    if (type == 9) {
      EXPECT_EQ(e().waveAmplitudeY, b);
    }
    EXPECT_EQ(e().effectParam, angle + (type == 8 ? 3 : 2));
    auto wave = [](int degrees, int amp) {
      // The cast drops the fraction toward zero: 200 degrees at amplitude 32 is -10.94 and becomes
      // -10.
      return int(std::sin(degrees * std::numbers::pi / 180.0) * amp);
    };
    int checked = 0;
    for (int y = 0; y < 600; ++y) {
      const int s = type == 8 ? 0 : wave(y + angle, a);
      int sy = y;
      if (type == 8) sy = y + wave(y + angle, a);
      if (type == 9) sy = y + wave(angle - y + 600, b);
      // Rows whose source falls outside the picture, or on its row 0, are not compared. The
      // columns need no such test, as 40 and 760 stay inside at a shift of 32.
      if (sy <= 0 || sy >= 600) continue;
      for (int x : {40, 400, 760}) {
        EXPECT_EQ(Back()->GetPixel(x, y) & kRgb, uint32_t(sy) << 12 | uint32_t(x - s)) << x << "," << y;
        ++checked;
      }
    }
    // Guards against the skip above hiding everything: of 1800 possible samples, over 500 rows'
    // worth must have been compared.
    EXPECT_GT(checked, 1500);
    FramesWhile(MODE_SCREEN_EFFECT, 8);
    EXPECT_EQ(Back()->GetPixel(400, 300) & kRgb, 300u << 12 | 400u);
  }
}

// The window shakes: the base over its strip at the phase's place; the text
// layer becomes the bare base.
TEST_F(ScreenEffectTest, WindowShakes) {
  struct Case {
    int type;
    int top;  // of the repaint rectangle
    POINT at[4];
  };
  // The repaint top is the smallest y among the four places, so the rectangle reaches the window
  // at its highest. At rest the window lies at (0, 480).
  const Case cases[] = {{6, 472, {{0, 472}, {0, 480}, {0, 488}, {0, 480}}},
                        {14, 480, {{-8, 480}, {0, 480}, {8, 480}, {0, 480}}},
                        {15, 472, {{-8, 472}, {8, 488}, {8, 472}, {-8, 488}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Replace(g_dibWindow, Solid(800, 120, kWindow));
    Replace(g_dibWindowText, Solid(800, 120, 0xFF00FF00));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, kOld));
    Begin(c.type, 500);
    Frame();
    EXPECT_EQ(g_app->repaintRect.top, c.top);
    EXPECT_EQ(Px(g_dibWindowText, 10, 10), kWindow & kRgb) << "the text is gone";
    int phases = 0;
    while (g_app->mode == MODE_SCREEN_EFFECT && e().step == 1) {
      Frame();
      if (e().step != 1) break;
      const POINT at = c.at[e().effectParam % 4];
      // The columns straddle both edges of an 8 pixel shift. At x = -8 the window ends before
      // column 792, and at y = 472 it ends before row 592; what it uncovers must show the old
      // colour.
      for (int y = 464; y < 600; y += 4)
        for (int x : {0, 4, 7, 8, 12, 400, 788, 791, 792, 796, 799}) {
          const bool inside = x >= at.x && x < at.x + 800 && y >= at.y && y < at.y + 120;
          EXPECT_TRUE(Near(Px(Back(), x, y), inside ? kWindow : kOld)) << x << "," << y;
        }
      phases |= 1 << (e().effectParam % 4);
    }
    // One bit for each phase, so 15 means all four were seen.
    EXPECT_EQ(phases, 15);
    FramesWhile(MODE_SCREEN_EFFECT, 8);
    // Row 476 is covered when the window stands at 472 but lies above its resting place, so a
    // leftover from the shake would show here.
    EXPECT_EQ(Px(Back(), 400, 476), kOld);
    EXPECT_TRUE(Near(Px(Back(), 400, 480), kWindow));
    EXPECT_TRUE(Near(Px(Back(), 2, 599), kWindow));
    EXPECT_EQ(g_app->repaintRect.top, 0) << "the whole screen is painted again";
    EXPECT_EQ(Stage(), nullptr);
  }
}

// Ctrl, the transitions-off setting and skip mode end an effect at its next
// frame with the screen at rest; type 20 and above only pass the time.
TEST_F(ScreenEffectTest, EndingsAndEmptyTypes) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    Begin(0, 5000);
    Frame();
    // All three switches are written on each pass, so exactly one is on. The 5000 ms duration
    // keeps the effect from running out by itself.
    g_mouseState->ctrlKey = how == 0;
    g_config.noTransitions = how == 1;
    e().skipMode = how == 2;
    Frame();
    EXPECT_EQ(e().step, 2);
    Frame();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(Px(Back(), 400, 300), kOld);
  }
  // The switches outlive the loop and would end the next effect early, before its 300 ms had
  // passed.
  g_mouseState->ctrlKey = 0;
  g_config.noTransitions = 0;
  e().skipMode = 0;

  Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, 0x00123456));
  const uint32_t start = plat::TimeMs();
  Begin(20, 300);
  const int frames = FramesWhile(MODE_SCREEN_EFFECT, 0);
  EXPECT_GT(frames, 30);
  EXPECT_GT(plat::TimeMs() - start, 300u);
  EXPECT_EQ(Px(Back(), 400, 300), 0x123456u) << "nothing drawn";
  EXPECT_EQ(Stage(), nullptr);
}

}  // namespace
}  // namespace fx
