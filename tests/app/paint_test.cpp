#include "app/paint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Plan {
  int kind;
  int phase;
  int d;  // the shake offset for kinds 0-5
  std::vector<SPaintBlit> want;
};

bool Same(const SPaintBlit& a, const SPaintBlit& b) {
  return a.dx == b.dx && a.dy == b.dy && a.sx == b.sx && a.sy == b.sy && a.w == b.w && a.h == b.h;
}

TEST(PaintPlan, ShiftsTheCopyByQuakeKindAndPhase) {
  const RECT r{0, 0, 800, 600};
  const Plan plans[] = {
      {0, 0, 5, {{5, 0, 0, 0, 800, 600}}},
      {1, 0, -7, {{0, -7, 0, 0, 800, 600}}},
      {2, 1, 4, {{4, 4, 0, 0, 800, 600}}},
      {3, 2, 4, {{-4, 4, 0, 0, 800, 600}}},
      {2, 0, 4, {}},  // other phases copy nothing
      {3, 3, 4, {}},
      {4, 1, 4, {{-4, 4, 0, 0, 800, 600}}},
      {5, 2, 4, {{4, 4, 0, 0, 800, 600}}},
      {5, 9, 4, {}},
      {10, 0, 99, {{0, 0, 0, 0, 800, 600}}},
      {8, 0, 3, {}},
      {99, 1, 3, {}},
  };
  for (const Plan& p : plans) {
    SCOPED_TRACE(testing::Message() << "kind " << p.kind << " phase " << p.phase);
    int offsetCalls = 0;
    bool phaseAfterOffset = true;
    auto offset = [&](int row) {
      EXPECT_EQ(row, 0);
      ++offsetCalls;
      return p.d;
    };
    auto phase = [&] {
      if (offsetCalls == 0) phaseAfterOffset = false;
      return p.phase;
    };
    auto got = PlanPaint(r, true, p.kind, offset, phase);
    ASSERT_EQ(got.size(), p.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], p.want[i]));
    EXPECT_TRUE(phaseAfterOffset);
  }
  // No quake: a plain copy of the paint rectangle.
  auto plain = PlanPaint(RECT{10, 20, 110, 70}, false, 6, nullptr, nullptr);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(Same(plain[0], SPaintBlit{10, 20, 10, 20, 100, 50}));
  // The offset is a signed 16-bit value.
  auto wrapped = PlanPaint(r, true, 0, [](int) { return 0x1FFFF; }, nullptr);
  EXPECT_EQ(wrapped[0].dx, -1);
}

// Applies a plan the way the paint does, with every pixel access checked.
std::vector<uint32_t> Apply(const std::vector<SPaintBlit>& plan, const RECT& paint, const std::vector<uint32_t>& back) {
  std::vector<uint32_t> window(800 * 600, 0xDEAD);
  for (SPaintBlit b : plan) {
    if (!ClipPaintBlit(b, paint)) continue;
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x)
        window.at(size_t(b.dy + y) * 800 + size_t(b.dx + x)) = back.at(size_t(b.sy + y) * 800 + size_t(b.sx + x));
  }
  return window;
}

TEST(PaintPlan, RowKindsCopyEveryRowAndStayInsideBothPictures) {
  std::vector<uint32_t> back(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) back[size_t(y) * 800 + size_t(x)] = uint32_t(y << 12 | x);
  const RECT full{0, 0, 800, 600};

  // Kind 6: rows pushed sideways, some far off either edge.
  auto sway = [](int y) { return y == 10 ? 5000 : y == 11 ? -5000 : (y % 2 ? 3 : -3); };
  auto plan6 = PlanPaint(full, true, 6, sway, nullptr);
  ASSERT_EQ(plan6.size(), 600u);
  auto w6 = Apply(plan6, full, back);
  EXPECT_EQ(w6[1 * 800 + 3], back[1 * 800 + 0]);  // row 1 moved right by 3
  EXPECT_EQ(w6[1 * 800 + 2], 0xDEADu);            // the strip it uncovered keeps the old pixels
  EXPECT_EQ(w6[2 * 800 + 0], back[2 * 800 + 3]);  // row 2 moved left
  EXPECT_EQ(w6[10 * 800 + 400], 0xDEADu);         // pushed out of the window entirely

  // Kind 7: rows read from above or below, beyond the back buffer at the edges.
  auto roll = [](int y) { return y < 300 ? -20 : 20; };
  auto w7 = Apply(PlanPaint(full, true, 7, roll, nullptr), full, back);
  EXPECT_EQ(w7[5 * 800 + 9], 0xDEADu);               // source row -15 does not exist
  EXPECT_EQ(w7[100 * 800 + 9], back[80 * 800 + 9]);
  EXPECT_EQ(w7[590 * 800 + 9], 0xDEADu);             // source row 610 does not exist
  EXPECT_EQ(w7[500 * 800 + 9], back[520 * 800 + 9]);

  // A narrow paint rectangle clips what is drawn.
  const RECT part{100, 100, 200, 150};
  auto w0 = Apply(PlanPaint(part, true, 0, [](int) { return 30; }, nullptr), part, back);
  EXPECT_EQ(w0[120 * 800 + 199], back[120 * 800 + 169]);
  EXPECT_EQ(w0[120 * 800 + 205], 0xDEADu);  // the shifted copy stops at the paint rectangle
  EXPECT_EQ(w0[120 * 800 + 110], 0xDEADu);  // uncovered strip on the left
}

}  // namespace
