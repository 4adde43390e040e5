// The screen shake a quake gives the paint, on the virtual clock.
#include <string>

#include "app/paint.h"
#include "harness/engine_fixture.h"

namespace {

// Each test starts a quake through the script engine, then samples the offset GetShakeOffset gives
// at chosen times. Sampling also changes state: it can end a quake, begin its next period or move
// the row wave, so the order of the At calls is part of each test.
class ShakeTest : public EngineTest {
 protected:
  // Starts a quake with OP_QUAKE; the clock stands at its start.
  void Quake(int kind, int repeat, int amplitude, int period) {
    Start("OP_QUAKE " + std::to_string(kind) + ", " + std::to_string(repeat) + ", " + std::to_string(amplitude) +
          ", " + std::to_string(period) + "\nOP_END\n");
    RunScript();
    ASSERT_EQ(e().quakeActive, 1);
    start_ = plat::TimeMs();
  }
  // The offset asked for at ms after the quake's start.
  int At(uint32_t ms, int row = 0) {
    // The time is absolute from the quake's start, not a step from the last call, so a test may
    // also go back, as from 500 to 250 in the row wave.
    plat::SetVirtualTime(start_ + ms);
    return e().GetShakeOffset(row);
  }
  uint32_t start_ = 0;
};

TEST_F(ShakeTest, OneSineWavePerPeriodThenTheQuakeEndsOrRepeats) {
  struct Step {
    uint32_t ms;
    int offset, active;
  };
  // A quarter of 400 ms is 90 degrees, hence 10 at 100 and -10 at 300; at 399 the sine is about
  // -0.16, which comes out as 0.
  const Step once[] = {{0, 0, 1}, {100, 10, 1}, {200, 0, 1}, {300, -10, 1}, {399, 0, 1}, {400, 0, 0}};
  for (int kind : {0, 1}) {
    Quake(kind, 0, 10, 400);
    for (const Step& s : once) {
      EXPECT_EQ(At(s.ms), s.offset) << kind << " at " << s.ms;
      EXPECT_EQ(e().quakeActive, s.active) << kind << " at " << s.ms;
    }
  }
  Quake(0, 1, 10, 400);
  EXPECT_EQ(At(450), 0) << "a new period starts at the first paint after the last";
  EXPECT_EQ(e().quakeActive, 1);
  // The second period counts from 450, the time of the call that began it, so its quarter is at
  // 550 and its three quarters at 750.
  EXPECT_EQ(At(550), 10);
  EXPECT_EQ(At(750), -10);
}

TEST_F(ShakeTest, DiagonalDirectionAlternatesFromPeriodToPeriod) {
  struct Step {
    uint32_t ms;
    int offset, phase;
  };
  for (int kind : {2, 3}) {
    SCOPED_TRACE(kind);
    Quake(kind, 1, 8, 200);
    const int first = e().quakePhase;
    EXPECT_EQ(first, kind == 2 ? 1 : 2);
    // The two phases are 1 and 2, so 3 - first gives the other one.
    const int other = 3 - first;
    const Step steps[] = {{50, 8, first}, {200, 0, other}, {250, 8, other}, {400, 0, first}, {450, 8, first}};
    for (const Step& s : steps) {
      EXPECT_EQ(At(s.ms), s.offset) << s.ms;
      EXPECT_EQ(e().quakePhase, s.phase) << s.ms;
    }
  }
}

TEST_F(ShakeTest, RowWaveSwellsOverThePeriodThenKeepsItsFullAmplitude) {
  for (int kind : {6, 7}) {
    SCOPED_TRACE(kind);
    Quake(kind, 0, 20, 1000);
    EXPECT_EQ(At(0, 0), 0) << "no amplitude yet";
    EXPECT_EQ(e().quakePhase, 4);
    EXPECT_EQ(At(0, 86), 0);
    // Halfway through the swell; each paint's row 0 moves the wave 4 degrees.
    EXPECT_EQ(At(500, 0), 2);  // 20 sin 8
    EXPECT_EQ(e().quakePhase, 8);
    // Row and phase add up to the angle: 82 + 8 = 90 gives the crest, and 262 + 8 = 270 the
    // trough.
    EXPECT_EQ(At(500, 82), 20);
    EXPECT_EQ(At(500, 262), -20);
    EXPECT_EQ(e().quakePhase, 8) << "only row 0 moves the wave";
    // 20 sin 45 is 14.1, cut to 14.
    EXPECT_EQ(At(250, 82), 14) << "sin 45 of the amplitude";
    // Without repeat the wave runs on at full amplitude until stopped.
    At(5000, 0);
    // The row 0 call before this moved the phase from 8 to 12, and 78 + 12 = 90.
    EXPECT_EQ(At(5000, 78), 20);
    EXPECT_EQ(e().quakeActive, 1);
  }
}

TEST_F(ShakeTest, RotationShiftsNothingAndZeroPeriodsDoNotDivide) {
  Quake(10, 0, 30, 500);
  // A quarter of the period, where a sine quake would stand at its full 30.
  EXPECT_EQ(At(125), 0);
  EXPECT_EQ(e().quakeActive, 1);

  Quake(0, 0, 10, 0);
  EXPECT_EQ(At(0), 0);
  EXPECT_EQ(e().quakeActive, 0) << "a quake without a period is over at once";
  Quake(2, 1, 10, 0);
  EXPECT_EQ(At(5), 0);
  EXPECT_EQ(e().quakeActive, 1);
  Quake(6, 0, 10, 0);
  At(0, 0);
  EXPECT_EQ(At(0, 86), 10) << "the wave has its amplitude at once";
}

TEST_F(ShakeTest, PaintShiftsTheWholePictureWhileTheQuakeRuns) {
  const RECT all{0, 0, 800, 600};
  auto offset = [](int row) { return g_scrEngine->GetShakeOffset(row); };
  auto phase = [] { return int(g_scrEngine->quakePhase); };
  // quakeActive is read anew at each call, so the plan at 400 still begins with a running quake
  // and ends it by asking for the offset; the one at 416 begins without.
  auto plan = [&] { return PlanPaint(all, e().quakeActive != 0, e().quakeKind, offset, phase); };
  Quake(4, 0, 10, 400);  // the other diagonal: left and down first
  plat::SetVirtualTime(start_ + 100);
  std::vector<SPaintBlit> b = plan();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].dx, -10);
  EXPECT_EQ(b[0].dy, 10);
  plat::SetVirtualTime(start_ + 400);
  b = plan();
  EXPECT_EQ(e().quakeActive, 0);
  plat::SetVirtualTime(start_ + 416);
  b = plan();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].dx, 0);
  EXPECT_EQ(b[0].dy, 0);
}

}  // namespace
