// Icon effects drawn from a sheet whose cells each have a colour of their
// own, so that where a colour lands shows which cell went where.
#include <string>

#include "sprites/sprite_fixture.h"

namespace {

using namespace sprites_test;

constexpr uint32_t kMarkA = 0xFF0000, kMarkB = 0x00FF00;
constexpr uint32_t kPlateP = 0x404040, kPlateQ = 0x606060, kRock = 0x00D000;
// Each row is one loop and each column one frame: the hue tells the frame, the brightness tells
// the loop. Frame 0 has no green or blue, so it can still be recognised while it fades in.
constexpr uint32_t kLoop[3][3] = {
    {0xA00000, 0x00A000, 0x0000A0},  // L1
    {0xB00000, 0x00B000, 0x0000B0},  // L2
    {0xC00000, 0x00C000, 0x0000C0},  // L3
};

// Ties an icon kind to the cell its symbol is cut from; x and y are places on the sheet, not on
// the screen.
struct SSymbol {
  int kind, x, y;
  uint32_t rgb;
};
constexpr SSymbol kSymbols[] = {
    {10, 116, 0, 0x0000FF}, {15, 174, 0, 0xFFFF00}, {25, 232, 0, 0xFF00FF},
    {20, 290, 0, 0x00FFFF}, {11, 116, 58, 0x800000},
};

// Builds the sheet on a clear ground. The cells are opaque and do not overlap, so a wrong source
// rectangle shows up as a foreign colour or a gap. The caller owns the surface.
CDib* MakeSheet() {
  CDib* d = Solid(348, 472, 0);
  auto cell = [d](int x, int y, int w, int h, uint32_t rgb) {
    RECT r{x, y, x + w, y + h};
    d->Fill(0xFF000000u | rgb, &r);
  };
  cell(0, 0, 58, 58, kMarkA);
  cell(58, 0, 58, 58, kMarkB);
  for (const SSymbol& s : kSymbols) cell(s.x, s.y, 58, 58, s.rgb);
  cell(0, 116, 116, 116, kPlateP);
  cell(116, 116, 116, 116, kPlateQ);
  cell(232, 116, 116, 116, kRock);
  // The loops stand side by side with their frames stacked downwards; the first column ends at 232
  // + 3 x 80 = 472, the sheet's bottom edge.
  for (int f = 0; f < 3; ++f) {
    cell(0, 232 + 80 * f, 224, 80, kLoop[0][f]);
    cell(284, 232 + 56 * f, 50, 56, kLoop[1][f]);
    cell(224, 232 + 66 * f, 60, 66, kLoop[2][f]);
  }
  return d;
}

bool NonBlack(uint32_t p) { return p != 0; }
// The rocking symbol after its blend: green well above the rest.
bool RockLike(uint32_t p) { return ((p >> 8) & 0xFF) > 0x80 && (p >> 16) < 0x30 && (p & 0xFF) < 0x30; }

// Each test starts icons through a script, draws frames on the virtual clock and measures where
// colours landed. An exact colour can be matched only at full level, so frames in mid-fade are
// measured with Drawn(), which takes whatever is not black.
class IconTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    cdib[CDIB_BACK_BUFFER] = Solid(800, 600, 0xFF000000u);
    // The global is a raw pointer, so the sheet it holds is freed before the test's own replaces
    // it.
    delete g_dibTIcon;
    g_dibTIcon = MakeSheet();
  }

  // A script that reaches OP_END leaves MODE_TITLE, while a refused command leaves MODE_IDLE, so
  // the mode check catches a refusal. The ASSERT leaves only this helper, not the test that called
  // it.
  void Run(const std::string& src) {
    Start(src + "\nOP_END\n");
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_TITLE) << src;
  }
  void Icon(int slot, int kind, int x, int y, int w, int h, int ms) {
    Run("OP_ICON_START " + std::to_string(slot) + ", " + std::to_string(kind) + ", " + std::to_string(x) + ", " +
        std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) + ", " + std::to_string(ms));
  }
  // One composed frame, ms after the last, on a black back buffer.
  void Draw(uint32_t ms) {
    plat::AdvanceVirtualTime(ms);
    // Clearing first means that a slot which draws nothing leaves nothing, instead of its last
    // frame.
    Back()->Fill(0xFF000000u, nullptr);
    e().DrawIconEffects();
  }
  static CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }
  // With nothing drawn this is the all-zero rectangle, so the tests read a right edge of 0 as an
  // empty frame.
  static RECT Drawn() { return Bounds(Back(), NonBlack); }
};

TEST_F(IconTest, MarkGrowsOutOfItsCentreThenFillsTheSlot) {
  Icon(0, 0, 100, 100, 58, 58, 1000);
  Draw(10);  // faintly visible, not grown yet
  EXPECT_EQ(Drawn().right, 0) << "a 58x58 slot starts with nothing";

  Icon(0, 0, 100, 100, 100, 80, 1000);  // started again: a new intro
  EXPECT_EQ(e().iconPhase[0], 0);
  Draw(500);
  // At half time both sides are 29 pixels, half of a 58-pixel cell, short of the slot: 100x80
  // gives 71x51. By the same rule a 58x58 slot grows from zero size. The level is 255 x 500 /
  // 1000, cut to 127.
  EXPECT_TRUE(SameRect(Drawn(), RECT{115, 115, 186, 166})) << Show(Drawn());
  EXPECT_EQ(e().iconAlpha[0], 127);
  Draw(500);  // the intro ends: one frame without the slot
  EXPECT_EQ(Drawn().right, 0);
  EXPECT_EQ(e().iconPhase[0], 1);
  EXPECT_EQ(e().iconAlpha[0], 255);
  Draw(16);
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kMarkA), RECT{100, 100, 200, 180})) << Show(Drawn());
}

TEST_F(IconTest, OnlyTheSlidingMarkShowsInTheFrameItsIntroEnds) {
  for (int kind : {0, 5, 10, 35}) {
    SCOPED_TRACE(kind);
    Icon(0, kind, 100, 100, 90, 90, 100);
    Draw(150);  // late: the slide has gone past its 16 pixels
    EXPECT_EQ(e().iconPhase[0], 1);
    if (kind != 5) {
      EXPECT_EQ(Drawn().right, 0);
      continue;
    }
    // 16 pixels x 150 / 100 ms is 24, hence the top at 124: the slide is not clamped in this one
    // frame. The mark is stretched to the slot's width of 90 but keeps its own height of 58.
    EXPECT_TRUE(SameRect(BoundsOf(Back(), kMarkB), RECT{100, 124, 190, 182})) << Show(Drawn());
    Draw(16);
    EXPECT_TRUE(SameRect(BoundsOf(Back(), kMarkB), RECT{100, 116, 190, 174})) << "steady 16 pixels down";
  }
}

TEST_F(IconTest, PulseSwellsToTheWholeSlotOncePerPeriod) {
  Icon(0, 1, 100, 100, 100, 100, 1000);
  Draw(0);
  Draw(1000);  // intro over
  // The swell follows half a sine over the period. At 250 of 1000 ms, 6 x sin 45 is about 4, which
  // leaves an inset of 2, where a linear swell would leave 3.
  const RECT inset{106, 106, 194, 194}, whole{100, 100, 200, 200};
  struct Step {
    uint32_t ms;
    RECT r;
  } steps[] = {{0, inset}, {500, whole}, {500, inset}, {0, inset}, {250, RECT{102, 102, 198, 198}}};
  for (const Step& s : steps) {
    Draw(s.ms);
    EXPECT_TRUE(SameRect(BoundsOf(Back(), kMarkA), s.r)) << "+" << s.ms << ": " << Show(Drawn());
  }
}

TEST_F(IconTest, PlatesGrowFromACornerAndCarryTheirSymbol) {
  for (const SSymbol& s : kSymbols) {
    SCOPED_TRACE(s.kind);
    // Width and height are 0 because a plate takes its size, 116x116, from the sheet and not from
    // the slot.
    Icon(0, s.kind, 200, 200, 0, 0, 1000);
    Draw(500);  // half grown: 58 of 116
    // The plate keeps its bottom left corner fixed while it grows; kind 11 keeps the bottom right
    // one.
    const RECT grown = s.kind == 11 ? RECT{258, 258, 316, 316} : RECT{200, 258, 258, 316};
    EXPECT_TRUE(SameRect(Drawn(), grown)) << Show(Drawn());
    Draw(500);
    Draw(16);
    // The symbol is centred on the plate: 200 + (116 - 58) / 2 = 229. The pixel at 205, 205 lies
    // outside it and so shows which plate is below.
    EXPECT_TRUE(SameRect(BoundsOf(Back(), s.rgb), RECT{229, 229, 287, 287})) << Show(BoundsOf(Back(), s.rgb));
    EXPECT_EQ(Back()->GetPixel(205, 205) & 0xFFFFFFu, s.kind == 11 ? kPlateQ : kPlateP);
    EXPECT_TRUE(SameRect(Drawn(), RECT{200, 200, 316, 316}));
  }
}

TEST_F(IconTest, FrameLoopsStartWithFrameZeroThenStepAfterMoreThan200ms) {
  struct Loop {
    int kind, w, h;
    const uint32_t* rgb;
  } loops[] = {{35, 224, 80, kLoop[0]}, {40, 50, 56, kLoop[1]}, {45, 60, 66, kLoop[2]}};
  for (const Loop& l : loops) {
    SCOPED_TRACE(l.kind);
    Icon(0, l.kind, 10, 20, 0, 0, 100);
    Draw(50);
    EXPECT_TRUE(SameRect(Drawn(), RECT{10, 20, 10 + l.w, 20 + l.h}));
    EXPECT_EQ(Back()->GetPixel(11, 21) & 0x00FFFFu, 0u) << "frame 0, faded";
    Draw(50);  // intro over
    struct Step {
      uint32_t ms;
      int frame;
    } steps[] = {{200, 1}, {1, 2}, {201, 0}, {201, 1}, {150, 1}};
    // Frame 1 still shows 200 ms after the intro's end and gives way to frame 2 one millisecond
    // later, so exactly 200 ms is not enough for a step. The next 201 ms wrap the loop to frame 0.
    for (const Step& s : steps) {
      Draw(s.ms);
      EXPECT_TRUE(SameRect(BoundsOf(Back(), l.rgb[s.frame]), RECT{10, 20, 10 + l.w, 20 + l.h}))
          << "+" << s.ms << " frame " << s.frame;
    }
  }
}

TEST_F(IconTest, FollowingLoopWalksWithTheTurnOfMotionSlotZero) {
  // During its intro the loop stands 300 pixels left of the motion's x: 250 gives -50, so only
  // columns 0 to 174 of its 224 are on the screen. The icon is in slot 1, yet it follows motion
  // slot 0. The long intro keeps it in phase 0 throughout.
  e().charMotionX[0] = 250;
  Icon(1, 36, 100, 300, 0, 0, 5000);
  Draw(0);  // no fade: full level at once
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kLoop[0][0]), RECT{0, 300, 174, 380})) << Show(Drawn());
  e().charMotionX[0] = 500;
  Draw(16);
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kLoop[0][0]), RECT{200, 300, 424, 380}));
  EXPECT_EQ(e().iconPhase[1], 0);
  Draw(201);
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kLoop[0][1]), RECT{200, 300, 424, 380}));

  // As a loaded save leaves it: steady, where its own place says.
  e().iconPhase[1] = 1;
  e().iconAlpha[1] = 255;
  Draw(16);
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kLoop[0][1]), RECT{100, 300, 324, 380}));
}

TEST_F(IconTest, RockingSymbolSwingsBy24DegreesEachWay) {
  Icon(0, 30, 300, 200, 0, 0, 100);
  Draw(0);
  Draw(100);  // intro over: the work surface is made, the rock's clock starts
  ASSERT_NE(cdib[CDIB_ICON_WORK], nullptr);
  // Upright the symbol is as wide as its cell; turned its corners stick out,
  // the top one left of the middle for +24 degrees and right of it for -24.
  struct Step {
    uint32_t ms;
    int turn;  // +1, 0, -1
  } steps[] = {{350, 1}, {350, 0}, {350, -1}, {350, 0}, {350, 1}};
  // A full swing takes 1400 ms, so steps of 350 ms land on its extremes and on upright. Turned by
  // 24 degrees, a 116-pixel square is 116 x (cos 24 + sin 24), about 153 pixels wide.
  for (const Step& s : steps) {
    Draw(s.ms);
    const RECT r = Bounds(Back(), RockLike);
    SCOPED_TRACE("+" + std::to_string(s.ms) + ": " + Show(r));
    const int w = r.right - r.left;
    if (s.turn == 0) {
      EXPECT_NEAR(w, 116, 2);
      continue;
    }
    EXPECT_GT(w, 145);
    int sum = 0, n = 0;
    // The average x of the green pixels in the top row finds the upper corner, to compare with the
    // middle at 300 + 58 = 358. The alpha is masked off because RockLike would otherwise count it
    // into the red.
    for (int x = r.left; x < r.right; ++x)
      if (RockLike(Back()->GetPixel(x, r.top) & 0xFFFFFFu)) sum += x, ++n;
    ASSERT_GT(n, 0);
    if (s.turn > 0)
      EXPECT_LT(sum / n, 358);
    else
      EXPECT_GT(sum / n, 358);
  }
  EXPECT_EQ(Back()->GetPixel(302, 202) & 0xFFFFFFu, kPlateP) << "the plate under it";
}

TEST_F(IconTest, EndingAnySlotTakesTheWorkSurfaceAndTheRockMakesItAgain) {
  Icon(0, 30, 300, 200, 0, 0, 100);
  Icon(1, 0, 10, 10, 58, 58, 100);
  Draw(0);
  Draw(100);
  Draw(16);
  ASSERT_NE(cdib[CDIB_ICON_WORK], nullptr);
  // Ending only marks the slot with state 2; the next frame frees the slot and the shared work
  // surface with it, even though slot 0 is still rocking. The surface can therefore be null
  // between frames.
  Run("OP_ICON_END 1");
  EXPECT_EQ(e().iconState[1], 2);
  Draw(16);
  EXPECT_EQ(e().iconState[1], 0);
  EXPECT_EQ(cdib[CDIB_ICON_WORK], nullptr);
  Draw(16);
  EXPECT_NE(cdib[CDIB_ICON_WORK], nullptr);
  EXPECT_GT(Bounds(Back(), RockLike).right, 0) << "still rocking";
  EXPECT_EQ(BoundsOf(Back(), kMarkA).right, 0) << "the ended slot is gone";
}

TEST_F(IconTest, UnknownKindDrawsNothingUntilEnded) {
  // The kind is accepted without a refusal, but its intro never ends, even 5000 ms into a 100 ms
  // one, so the slot stays taken until OP_ICON_END.
  Icon(2, 7, 100, 100, 100, 100, 100);
  Draw(0);
  Draw(5000);
  EXPECT_EQ(Drawn().right, 0);
  EXPECT_EQ(e().iconState[2], 1);
  EXPECT_EQ(e().iconPhase[2], 0);
  Run("OP_ICON_END 2");
  Draw(16);
  EXPECT_EQ(e().iconState[2], 0);
}

TEST_F(IconTest, AFrameLongAfterTheStartEndsTheIntroInsteadOfWrapping) {
  // 25,750 ms into a 100 ms intro: the level would be 126 again in 16 bits,
  // with the mark grown to 15,000 pixels.
  Icon(0, 0, 100, 100, 100, 80, 100);
  // 255 x 25,750 / 100 is 65,662, which is 126 past 65,536.
  Draw(25750);
  EXPECT_EQ(e().iconPhase[0], 1);
  EXPECT_EQ(Drawn().right, 0);
  Draw(16);
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kMarkA), RECT{100, 100, 200, 180}));
}

TEST_F(IconTest, ZeroDurationIntroEndsAtOnce) {
  for (int kind : {0, 1, 5, 10, 30, 35}) {
    SCOPED_TRACE(kind);
    Icon(0, kind, 100, 100, 100, 100, 0);
    // No time has passed and the duration is zero, so the intro has to end without dividing one by
    // the other.
    Draw(0);
    EXPECT_EQ(e().iconPhase[0], 1);
    Draw(0);
    Draw(16);
    EXPECT_GT(Drawn().right, 0);
  }
}

TEST_F(IconTest, SlotNumbersPastTheFifthAreSkipped) {
  for (const char* s : {"OP_ICON_START 5, 0, 0, 0, 58, 58, 100", "OP_ICON_END 5"}) {
    SCOPED_TRACE(s);
    Start(std::string(s) + "\nOP_END\n");
    RunSkipped(0, "Bad Icon Number 5");
  }
  for (uint8_t st : e().iconState) EXPECT_EQ(st, 0);
}

}  // namespace

namespace {

// A loop icon's frame count comes back from a save as it was stored; any
// count starts the loop over, and one at the top does not overflow.
TEST_F(IconTest, ALoopFrameOfAnyCountStartsOver) {
  for (int32_t stored : {INT32_MAX, INT32_MIN, -1, 3, 2}) {
    SCOPED_TRACE(stored);
    e().iconState[0] = 1;
    e().iconKind[0] = 35;
    e().iconPhase[0] = 1;
    e().iconAlpha[0] = 255;
    e().iconX[0] = e().iconY[0] = 100;
    e().iconElapsed[0] = stored;
    e().iconStartTime[0] = plat::TimeMs();
    Draw(500);  // past a frame's time
    EXPECT_GE(e().iconElapsed[0], 0);
    EXPECT_LE(e().iconElapsed[0], 2);
  }
}

}  // namespace
