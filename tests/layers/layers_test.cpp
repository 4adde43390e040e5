// The picture layers: their curves and pulse on the clock, the commands that
// set them up, and the compose of the motion wait run through the App's tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx/blt.h"
#include "gfx/transition.h"
#include "harness/fx_fixture.h"

namespace {

using fx::Near;
using fx::Px;

constexpr uint32_t kT0 = 300000;
constexpr uint32_t kLay = 0x00336699;
constexpr int16_t kUntouched = 777;

class LayersTest : public fx::FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    plat::SetVirtualTime(kT0);
    std::filesystem::create_directories(dir_ + "/bmp");
    std::filesystem::create_directories(dir_ + "/chara");
  }

  // Layer l started at kT0 with one value (x) going from f to g.
  void Prime(int l, int type, int f, int g, int range, uint32_t ms) {
    CScrEngine& s = e();
    for (int v = 0; v < 8; ++v) {
      s.layerFrom[v][l] = s.layerTo[v][l] = 0;
      s.layerRect[v][l] = kUntouched;
    }
    s.layerFrom[0][l] = static_cast<int16_t>(f);
    s.layerTo[0][l] = static_cast<int16_t>(g);
    s.layerMotionType[l] = static_cast<uint8_t>(type);
    s.layerEaseRange[l] = range;
    s.layerDuration[l] = ms;
    s.layerStarted[l] = 1;
    s.layerStartTime[l] = s.layerMotionStart[l] = s.layerPulseStart[l] = kT0;
  }
  int16_t ValueAt(int l, int v, uint32_t t) {
    plat::SetVirtualTime(kT0 + t);
    e().UpdateLayer(l);
    return e().layerRect[v][l];
  }

  // Runs the script to its first step that is not MODE_SCRIPT.
  void Run(const std::string& src) {
    Start(src);
    RunScript();
  }
  void FrameAt(uint32_t t) {
    plat::SetVirtualTime(kT0 + t);
    g_app->Tick();
  }
};

std::string N(int v) { return std::to_string(v); }

// OP_LAYER_SETUP and OP_LAYER_MOTION of layer 0: the picture's whole
// (w x h) drawn at (x, y), moving to (tx, y).
std::string SetupCmd(int x, int y, int w, int h, int startAngle = 0, int delay = 0, int mask = 0) {
  return "OP_LAYER_SETUP 0, " + N(mask) + ", " + N(x) + ", " + N(y) + ", " + N(w) + ", " + N(h) + ", 0, 0, " +
         N(w) + ", " + N(h) + ", 0, " + N(startAngle) + ", " + N(delay) + "\n";
}
std::string Motion(int type, int x, int y, int w, int h, int endAngle, int ms) {
  return "OP_LAYER_MOTION 0, " + N(type) + ", " + N(x) + ", " + N(y) + ", " + N(w) + ", " + N(h) + ", 0, 0, " +
         N(w) + ", " + N(h) + ", 90, " + N(endAngle) + ", " + N(ms) + "\n";
}
const char* const kPulse = "OP_LAYER_PULSE 0, 90, 256, 0\n";
const char* const kStartAndWait = "OP_LAYER_START 0\nOP_WAIT_MOTION 0, 1000\nOP_HALT 0, 0, 0\n";

// ------------------------------------------------------------------ curves

TEST_F(LayersTest, CurvesFollowTheirFormulasAndStopAtTheTarget) {
  struct Case {
    int type, f, g, range;
    uint32_t t;
    int expect;
  } cases[] = {
      {0, 0, 100, 90, 500, 49},        // linear over D + 1
      {0, 100, 0, 90, 500, 51},        // backwards, the magnitude truncated
      {0, 0, 100, 90, 5000, 100},      // never past the target
      {0, 0, 100, 90, 10000000, 100},  // nor wrapped round after hours
      {20, 0, 100, 90, 500, 49},       // the draw modes move linearly
      {1, 0, 100, 90, 500, 69},        // sin 44
      {1, 0, 100, 90, 1001, 100},      // reaches the target with range 90
      {1, 0, 100, 90, 3000, 100},
      {1, 0, 100, 180, 500, 99},       // with range 180 it goes out ...
      {1, 0, 100, 180, 1001, 0},       // ... and comes back
      {1, 100, 0, 90, 500, 30},
      {2, 0, 100, 90, 500, 71},        // sin 134
      {3, 0, 100, 90, 500, 86},        // log10(9 sin 44 + 1)
      {4, 0, 100, 90, 500, 12},
      {5, 0, 100, 180, 250, 92},
      {5, 0, 100, 180, 750, -39},      // the waves swing past the start
      {6, 0, 100, 180, 750, -91},
      {1, 0, 100, 90, 0, kUntouched},  // no progress yet: nothing changes
      {5, 0, 100, 90, 5, kUntouched},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("type " + N(k.type) + " range " + N(k.range) + " t " + N(int(k.t)));
    Prime(3, k.type, k.f, k.g, k.range, 1000);
    EXPECT_EQ(ValueAt(3, 0, k.t), k.expect);
    EXPECT_EQ(e().layerRect[1][3], kUntouched);  // start equal to target: not changed
  }
}

TEST_F(LayersTest, SineOnOneAxisMovesTheOthersLinearly) {
  struct Case {
    int type;
    uint32_t t;
    int x, y;
  } cases[] = {
      {10, 500, 70, 49},   // x by sin 45: type 10's curve runs over D, not D + 1
      {10, 1000, 100, 99},
      {11, 500, 49, 69},   // y by sin 44
      {11, 1000, 99, 99},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(N(k.type) + " t " + N(int(k.t)));
    Prime(0, k.type, 0, 100, 90, 1000);
    e().layerFrom[1][0] = 0;
    e().layerTo[1][0] = 100;
    EXPECT_EQ(ValueAt(0, 0, k.t), k.x);
    EXPECT_EQ(e().layerRect[1][0], k.y);
  }
}

TEST_F(LayersTest, PulseRampsTheLevelAndHoldsIt) {
  struct Case {
    int from, to, min, max;
    uint32_t t;
    int expect;
  } cases[] = {
      {0, 90, 0, 255, 0, 0},      {0, 90, 0, 255, 500, 177},   {0, 90, 0, 255, 1000, 254},
      {0, 90, 0, 255, 1001, 255}, {0, 90, 0, 255, 60000, 255}, {0, 90, 100, 200, 500, 169},
      {30, 90, 0, 255, 1001, 220},  // after the ramp: sin(start + end)
      {90, 0, 0, 255, 500, 183},    // a falling pair stays between its angles
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(N(k.from) + "->" + N(k.to) + " t " + N(int(k.t)));
    Prime(0, 0, 0, 0, 0, 0);
    e().layerPulseOn[0] = 1;
    e().layerPulseFromAngle[0] = k.from;
    e().layerPulseToAngle[0] = k.to;
    e().layerMinAlpha[0] = static_cast<int16_t>(k.min);
    e().layerMaxAlpha[0] = static_cast<int16_t>(k.max);
    e().layerPulseTime[0] = 1000;
    ValueAt(0, 0, k.t);
    EXPECT_EQ(e().layerAlpha[0], k.expect);
  }
}

TEST_F(LayersTest, RotationKeepsTurningUnlessTheAngleIsFixed) {
  Prime(0, 0, 0, 0, 90, 1000);
  e().layerFromAngle[0] = 10;
  e().layerToAngle[0] = 100;
  ValueAt(0, 0, 500);
  EXPECT_EQ(e().layerAngle[0], 55);
  ValueAt(0, 0, 3000);
  EXPECT_EQ(e().layerAngle[0], 280);  // past the end angle at the same rate
  e().layerFixedAngle[0] = 33;
  ValueAt(0, 0, 4000);
  EXPECT_EQ(e().layerAngle[0], 33);
  e().layerDuration[0] = 0;  // no motion: the angle stays
  e().layerFixedAngle[0] = 0;
  ValueAt(0, 0, 5000);
  EXPECT_EQ(e().layerAngle[0], 33);
}

// Script values at their limits and a clock days on: no overflow.
TEST_F(LayersTest, ExtremeValuesStayInRange) {
  Prime(0, 5, -32768, 32767, INT32_MAX, 1);
  e().layerFromAngle[0] = INT32_MIN;
  e().layerToAngle[0] = INT32_MAX;
  e().layerPulseOn[0] = 1;
  e().layerPulseFromAngle[0] = INT32_MIN;
  e().layerPulseToAngle[0] = INT32_MAX;
  e().layerMaxAlpha[0] = 32767;
  e().layerMinAlpha[0] = -32768;
  e().layerPulseTime[0] = 0xFFFFFFFFu;
  for (uint32_t t : {1u, 1000u, 4000000000u}) ValueAt(0, 0, t);  // the sanitizers watch
  Prime(0, 0, -32768, 32767, 0, 0xFFFFFFFFu);
  EXPECT_EQ(ValueAt(0, 0, 4000000000u), 28266);  // -32768 + 65535 * t / 2^32
}

// ------------------------------------------------------ commands and frames

TEST_F(LayersTest, LayerWithoutPulseIsNeverDrawn) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(0, 0, 100, 100) + Motion(0, 200, 0, 100, 100, 0, 1000) +
      kStartAndWait);
  ASSERT_EQ(g_app->mode, MODE_WAIT_MOTION);
  for (uint32_t t = 0; t <= 1200; t += 100) FrameAt(t);
  for (int x : {10, 150, 250}) EXPECT_EQ(Px(Back(), x, 50), fx::kOld) << x;
}

TEST_F(LayersTest, PulsedLayerMovesAndTheWaitEnds) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(0, 0, 100, 100) + Motion(0, 200, 0, 100, 100, 0, 1000) + kPulse +
      kStartAndWait);
  ASSERT_EQ(g_app->mode, MODE_WAIT_MOTION);
  FrameAt(0);  // starts the layer
  FrameAt(10);
  EXPECT_EQ(Px(Back(), 50, 50), kLay);
  EXPECT_EQ(Px(Back(), 150, 50), fx::kOld);
  FrameAt(500);
  EXPECT_EQ(e().layerRect[0][0], 99);
  EXPECT_EQ(Px(Back(), 50, 50), fx::kOld);  // the old place restored
  EXPECT_EQ(Px(Back(), 150, 50), kLay);
  EXPECT_EQ(g_app->mode, MODE_WAIT_MOTION);
  FrameAt(1000);  // the wait is over
  FrameAt(1001);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(Px(Back(), 250, 50), kLay);
  EXPECT_EQ(g_app->layerX[0], 200);  // the App keeps the targets for saves
  EXPECT_EQ(g_app->layerAlpha[0], 256);
}

TEST_F(LayersTest, DelayedLayerStartsLaterFromItsStartValues) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(0, 0, 100, 100, 0, 500) + Motion(0, 400, 0, 100, 100, 0, 1000) +
      kPulse + kStartAndWait);
  for (uint32_t t = 0; t < 500; t += 50) {
    FrameAt(t);
    ASSERT_EQ(e().layerStarted[0], 0);
  }
  for (int x : {50, 450}) EXPECT_EQ(Px(Back(), x, 50), fx::kOld);
  FrameAt(500);
  EXPECT_EQ(e().layerStarted[0], 1);
  EXPECT_EQ(Px(Back(), 450, 50), fx::kOld);  // not at its target for a frame
  FrameAt(510);
  EXPECT_EQ(e().layerRect[0][0], 3);
  EXPECT_EQ(Px(Back(), 50, 50), kLay);
}

TEST_F(LayersTest, ClickPutsEveryLayerAtItsTargets) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(0, 0, 100, 100) + Motion(0, 300, 200, 100, 100, 0, 5000) + kPulse +
      "OP_LAYER_START 0\nOP_WAIT_MOTION 0, 5000\nOP_HALT 0, 0, 0\n");
  FrameAt(0);
  FrameAt(1000);
  EXPECT_EQ(Px(Back(), 100, 90), kLay);  // on its way, near (59, 40)
  g_mouseState->leftButton = 1;
  FrameAt(1010);
  EXPECT_EQ(g_mouseState->leftButton, 0);
  EXPECT_EQ(e().layerRect[0][0], 300);
  EXPECT_EQ(e().layerRect[1][0], 200);
  EXPECT_EQ(e().layerDuration[0], 0u);
  EXPECT_EQ(Px(Back(), 100, 90), fx::kOld);  // where it was is clean
  EXPECT_EQ(Px(Back(), 350, 250), kLay);
  FrameAt(1020);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

TEST_F(LayersTest, SkipWithoutAnyPictureEndsTheWait) {
  Run(std::string("OP_WAIT_MOTION 0, 100000\nOP_HALT 0, 0, 0\n"));
  g_config.noScreenEffects = 1;
  FrameAt(0);
  FrameAt(1);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

// A wide bar (200 x 50) whose centre is put at (400, 300).
void ExpectBar(bool upright, uint32_t colour) {
  const bool across = !upright;
  EXPECT_EQ(Near(Px(cdib[CDIB_BACK_BUFFER], 480, 300), colour), across) << "right of the centre";
  EXPECT_EQ(Near(Px(cdib[CDIB_BACK_BUFFER], 400, 380), colour), upright) << "below the centre";
  EXPECT_TRUE(Near(Px(cdib[CDIB_BACK_BUFFER], 400, 300), colour));
}

TEST_F(LayersTest, StartAngleChoosesTheTurnedDrawing) {
  struct Case {
    int startAngle, bits;
    bool upright;
  } cases[] = {
      {0, 24, false},  // end angle 90, but drawn unturned: x, y is the corner
      {90, 24, true},  // blended quad
      {90, 32, true},  // through the work surface by the picture's alpha
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(N(k.startAngle) + " " + N(k.bits));
    CDib* pic = fx::Solid(200, 50, 0xFF000000u | kLay);
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/bmp/bar.bmp", *pic, k.bits));
    delete pic;
    plat::ForgetDirectoryListings();
    Back()->Fill(fx::kOld, nullptr);
    const int x = k.startAngle ? 400 : 300, y = k.startAngle ? 300 : 275;
    Run("OP_LOAD_LAYER 0, \"bar.bmp\"\n" + SetupCmd(x, y, 200, 50, k.startAngle) +
        Motion(0, x, y, 200, 50, 90, 100000) + "OP_LAYER_PULSE 0, 90, 255, 0\n" + kStartAndWait);
    ASSERT_EQ(g_app->mode, MODE_WAIT_MOTION);
    FrameAt(0);
    FrameAt(1);
    ExpectBar(k.upright, kLay);
    if (k.startAngle) {
      EXPECT_TRUE(Near(Px(Back(), 400, 390), kLay));
    }
    plat::SetVirtualTime(kT0);
  }
}

TEST_F(LayersTest, MaskedLayersAreDrawnIntoTheStageAndRevealed) {
  CDib* rule = fx::Solid(800, 600, 0);
  ASSERT_TRUE(demo::WriteBmp(dir_ + "/bmp/mask30.bmp", *rule, 24));
  delete rule;
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(0, 0, 100, 100, 0, 0, 21) + Motion(0, 0, 0, 100, 100, 0, 0) + kPulse +
      kStartAndWait);
  EXPECT_EQ(e().layerMask, 21);
  ASSERT_NE(g_dibMask, nullptr);
  EXPECT_EQ(g_dibMask->GetWidth(), 800);  // mask 21 is the rule picture mask30
  ASSERT_NE(Stage(), nullptr);
  EXPECT_EQ(Px(Stage(), 400, 300), 0u);  // a fresh, black stage
  FrameAt(0);
  FrameAt(10);
  EXPECT_EQ(Px(Stage(), 50, 50), kLay);
  EXPECT_TRUE(Near(Px(Back(), 50, 50), kLay));  // level 256 reveals the whole stage
  EXPECT_TRUE(Near(Px(Back(), 400, 300), 0));

  // A mask number without a rule picture leaves an empty one.
  Run(SetupCmd(0, 0, 100, 100, 0, 0, 99) + "OP_HALT 0, 0, 0\n");
  ASSERT_NE(g_dibMask, nullptr);
  EXPECT_EQ(g_dibMask->GetBits(), nullptr);
}

TEST_F(LayersTest, QuakeTenShowsTheStageTurnedAndEnlarged) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_QUAKE 10, 0, 0, 0\nOP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(350, 250, 100, 100) +
      Motion(0, 350, 250, 100, 100, 0, 0) + kPulse + kStartAndWait);
  ASSERT_EQ(g_app->mode, MODE_WAIT_MOTION);
  FrameAt(0);
  FrameAt(10);
  // Stage (400, 300) lands on (350, 350); the rest of the stage is black.
  EXPECT_TRUE(Near(Px(Back(), 350, 350), kLay));
  EXPECT_TRUE(Near(Px(Back(), 350 + 55, 350 + 55), kLay));  // 1.2 times the 45 px to the corner
  EXPECT_TRUE(Near(Px(Back(), 350 + 66, 350), 0));
  EXPECT_TRUE(Near(Px(Back(), 100, 100), 0));
  EXPECT_EQ(Px(Stage(), 400, 300), 0u);  // emptied for the next frame's layers
}

// The message modes compose over the back buffer as it stands; the page
// wait starts from the screen.
TEST_F(LayersTest, ComposeRestoresByMode) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(0, 0, 100, 100) + kPulse +
      "OP_LAYER_START 0\nOP_HALT 0, 0, 0\n");
  for (uint8_t mode : {MODE_MESSAGE, MODE_PAGE_WAIT}) {
    SCOPED_TRACE(int(mode));
    g_app->mode = mode;
    Back()->Fill(0x00777777, nullptr);
    plat::AdvanceVirtualTime(10);
    e().DrawLayers();
    plat::AdvanceVirtualTime(10);
    e().DrawLayers();
    EXPECT_EQ(Px(Back(), 50, 50), kLay);
    EXPECT_EQ(Px(Back(), 500, 500), mode == MODE_MESSAGE ? 0x777777u : fx::kOld);
  }
}

TEST_F(LayersTest, BadLayerNumbersAreSkipped) {
  const std::string cmds[] = {
      "OP_LOAD_LAYER 10, \"lay.bmp\"",
      "OP_LOAD_LAYER_CHAR 200, \"lay.bmp\"",
      "OP_LAYER_SETUP 10, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0",
      "OP_LAYER_MOTION 10, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0",
      "OP_LAYER_PULSE 255, 90, 255, 0",
      "OP_LAYER_CLEAR 10",
  };
  for (const std::string& cmd : cmds) {
    SCOPED_TRACE(cmd);
    Start(cmd + "\nOP_HALT 0, 0, 0\n");
    RunSkipped(0, "Bad Layer Number");
  }
  for (int l = 0; l < kPictureLayers; ++l) EXPECT_EQ(g_layerDib[l], nullptr);
}

TEST_F(LayersTest, FlattenBakesLayersAtTheirPulseLevel) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  struct Case {
    int last, endAngle;
    bool drawn;
  } cases[] = {
      {0, 90, true},
      {50, 90, true},     // past the last layer: all of them
      {0x80, 90, false},  // bit 7: nothing
      {0, 270, false},    // a negative level draws nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(N(k.last) + " " + N(k.endAngle));
    Screen()->Fill(fx::kOld, nullptr);
    Back()->Fill(fx::kOld, nullptr);
    Run("OP_LOAD_LAYER 0, \"lay.bmp\"\n" + SetupCmd(10, 10, 100, 100) + "OP_LAYER_PULSE 0, " + N(k.endAngle) +
        ", 256, 0\nOP_LAYER_FLATTEN " + N(k.last) + "\nOP_HALT 0, 0, 0\n");
    EXPECT_EQ(g_app->mode, MODE_IDLE);
    EXPECT_EQ(Px(Screen(), 50, 50) == kLay, k.drawn);
    EXPECT_EQ(Px(Back(), 50, 50) == kLay, k.drawn);
    EXPECT_EQ(Px(Screen(), 5, 5), fx::kOld);
  }
}

TEST_F(LayersTest, LoadClearAndReset) {
  WritePicture("bmp/cg01a.bmp", 10, 10, kLay);
  WritePicture("chara/face.bmp", 10, 10, kLay);
  Run(std::string("OP_LOAD_LAYER 2, \"cg01a.bmp\"\nOP_LOAD_LAYER_CHAR 3, \"face.bmp\"\n") +
      "OP_LAYER_PULSE 2, 90, 200, 0\nOP_HALT 0, 0, 0\n");
  EXPECT_STREQ(g_app->layerName[2], "cg01a.bmp");
  EXPECT_STREQ(g_app->layerName[3], "");  // sprite pictures keep no name
  EXPECT_EQ(g_config.cgSeen[0][0], 1);
  ASSERT_NE(g_layerDib[2], nullptr);
  ASSERT_NE(g_layerDib[3], nullptr);
  EXPECT_EQ(g_layerDib[3]->GetWidth(), 10);

  Run(std::string("OP_LAYER_CLEAR 2\nOP_HALT 0, 0, 0\n"));
  EXPECT_EQ(g_layerDib[2], nullptr);
  EXPECT_NE(g_layerDib[3], nullptr);
  EXPECT_EQ(e().layerPulseOn[2], 0);
  EXPECT_EQ(e().layerMaxAlpha[2], 0);
  EXPECT_STREQ(g_app->layerName[2], "cg01a.bmp");  // the App's records stay
  EXPECT_EQ(g_app->layerAlpha[2], 200);

  e().windowShown = 1;
  e().layerMask = 4;
  Screen()->Fill(0x00123456, nullptr);
  Run(std::string("OP_LAYER_RESET\nOP_HALT 0, 0, 0\n"));
  EXPECT_EQ(g_layerDib[3], nullptr);
  EXPECT_NE(g_layerDib[10], nullptr);  // the work surface stays
  EXPECT_EQ(e().layerMask, 0);
  EXPECT_EQ(e().windowShown, 0);
  ASSERT_NE(cdib[CDIB_STAGE_COPY], nullptr);
  EXPECT_EQ(Px(cdib[CDIB_STAGE_COPY], 799, 599), 0x123456u);
}

// Rectangles a script may give that reach past the pictures or have no size.
TEST_F(LayersTest, OddRectanglesDrawSafely) {
  WritePicture("bmp/lay.bmp", 100, 100, kLay);
  struct Case {
    int type, startAngle, x, y, w, h, sw, sh;
  } cases[] = {
      {21, 0, 790, 590, 500, 500, 500, 500},  // multiply, unscaled, off the edge
      {20, 0, -300, -300, 2000, 2000, 900, 900},
      {0, 45, 400, 300, 100, 100, 0, 100},    // turned with no source width
      {0, 0, 0, 0, -50, 100, 100, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(N(k.type) + " " + N(k.x));
    Run("OP_LOAD_LAYER 0, \"lay.bmp\"\nOP_LAYER_SETUP 0, 0, " + N(k.x) + ", " + N(k.y) + ", " + N(k.w) + ", " +
        N(k.h) + ", 0, 0, " + N(k.sw) + ", " + N(k.sh) + ", 0, " + N(k.startAngle) + ", 0\nOP_LAYER_MOTION 0, " +
        N(k.type) + ", " + N(k.x) + ", " + N(k.y) + ", " + N(k.w) + ", " + N(k.h) + ", 0, 0, " + N(k.sw) + ", " +
        N(k.sh) + ", 90, 0, 100\n" + kPulse + kStartAndWait);
    FrameAt(0);
    FrameAt(10);
    FrameAt(2000);
    FrameAt(2001);
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    plat::SetVirtualTime(kT0);
  }
}

}  // namespace
