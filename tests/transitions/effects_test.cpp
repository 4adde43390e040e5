// Exact pixels of single effects, from their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "gfx/crt_rand.h"
#include "gfx/transition.h"
#include "pictures.h"

using namespace transition_test;

namespace {

int Draw(int effect, CDib* dst, CDib* newPic, CDib* oldPic, int progress, int x = 0, int param = 0) {
  return DrawTransition(effect, dst, newPic, oldPic, x, 0, 0, 0, 800, 600, progress, param);
}

struct Rect {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// dst shows new inside the rectangles and old everywhere else.
void ExpectRegions(const CDib* dst, const CDib* newPic, const CDib* oldPic, std::initializer_list<Rect> rects) {
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool inside = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.Contains(x, y); });
      const uint32_t want = inside ? newPic->GetPixel(x, y) : oldPic->GetPixel(x, y);
      if (dst->GetPixel(x, y) != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

class TransitionEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    oldPic = MakeNoise(800, 600, 11);
    newPic = MakeNoise(800, 600, 12);
    dst = Copy(oldPic.get());
  }
  void TearDown() override {
    delete g_dibMask;
    g_dibMask = nullptr;
  }
  std::unique_ptr<CDib> oldPic, newPic, dst;
};

}  // namespace

TEST_F(TransitionEffects, CrossfadeResults) {
  EXPECT_EQ(Draw(0, dst.get(), newPic.get(), oldPic.get(), -1), 1);
  EXPECT_EQ(CountDiff(dst.get(), oldPic.get()), 0);
  EXPECT_EQ(Draw(0, dst.get(), newPic.get(), oldPic.get(), 0), 0);
  EXPECT_EQ(CountDiff(dst.get(), oldPic.get()), 0);
  auto black = MakeSolid(800, 600, 0), white = MakeSolid(800, 600, 0xFFFFFF);
  EXPECT_EQ(Draw(0, dst.get(), white.get(), black.get(), 128), 0);
  EXPECT_EQ(dst->GetPixel(5, 5), 0x7F7F7Fu);
  EXPECT_EQ(Draw(0, dst.get(), newPic.get(), oldPic.get(), 256), 1);
  EXPECT_EQ(CountDiff(dst.get(), newPic.get()), 0);
}

TEST_F(TransitionEffects, WipeRectanglesAtHalfway) {
  struct Case {
    int effect;
    std::initializer_list<Rect> rects;
  };
  const Case cases[] = {
      {9, {{200, 0, 400, 600}}},
      {10, {{0, 0, 200, 600}, {600, 0, 200, 600}}},
      {11, {{0, 150, 800, 300}}},
      {12, {{0, 0, 800, 150}, {0, 450, 800, 150}}},
      {13, {{200, 150, 400, 300}}},
      {14, {{0, 0, 400, 300}}},
      // n = 30: stripes 0 to 10 whole, then 19, 18, ... pixels from their left edge.
      {5, {{0, 0, 220, 600}, {220, 0, 19, 600}, {240, 0, 18, 600}, {260, 0, 17, 600}, {280, 0, 16, 600},
           {300, 0, 15, 600}, {320, 0, 14, 600}, {340, 0, 13, 600}, {360, 0, 12, 600}, {380, 0, 11, 600},
           {400, 0, 10, 600}, {420, 0, 9, 600}, {440, 0, 8, 600}, {460, 0, 7, 600}, {480, 0, 6, 600},
           {500, 0, 5, 600}, {520, 0, 4, 600}, {540, 0, 3, 600}, {560, 0, 2, 600}, {580, 0, 1, 600}}},
      // Blinds up from the bottom: n = 30, the lowest 11 whole, then 19 rows of the next.
      {8, {{0, 380, 800, 220}, {0, 360, 800, 19}, {0, 340, 800, 18}, {0, 320, 800, 17}, {0, 300, 800, 16},
           {0, 280, 800, 15}, {0, 260, 800, 14}, {0, 240, 800, 13}, {0, 220, 800, 12}, {0, 200, 800, 11},
           {0, 180, 800, 10}, {0, 160, 800, 9}, {0, 140, 800, 8}, {0, 120, 800, 7}, {0, 100, 800, 6},
           {0, 80, 800, 5}, {0, 60, 800, 4}, {0, 40, 800, 3}, {0, 20, 800, 2}, {0, 0, 800, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect);
    auto d = Copy(oldPic.get());
    Draw(c.effect, d.get(), newPic.get(), oldPic.get(), 128);
    ExpectRegions(d.get(), newPic.get(), oldPic.get(), c.rects);
  }
}

TEST_F(TransitionEffects, BlindsStartAtTheIndexGivenAsX) {
  // x = 25: only blinds 25 to 29 take part, with n = 30 - 25 = 5 and less.
  Draw(7, dst.get(), newPic.get(), oldPic.get(), 128, 25);
  ExpectRegions(dst.get(), newPic.get(), oldPic.get(),
                {{0, 500, 800, 5}, {0, 520, 800, 4}, {0, 540, 800, 3}, {0, 560, 800, 2}, {0, 580, 800, 1}});
  Draw(7, dst.get(), newPic.get(), oldPic.get(), 128, 30);
  EXPECT_EQ(CountDiff(dst.get(), oldPic.get()), 0);
}

TEST_F(TransitionEffects, IrisEndCopiesNewAndLeavesItAlone) {
  auto before = Copy(newPic.get());
  EXPECT_EQ(Draw(1, dst.get(), newPic.get(), oldPic.get(), 256), 1);
  EXPECT_EQ(CountDiff(dst.get(), newPic.get()), 0);
  EXPECT_EQ(CountDiff(newPic.get(), before.get()), 0);
  // Halfway the diameter is 700: the centre row is a 700-pixel chord, the
  // rectangle's corners stay old.
  dst = Copy(oldPic.get());
  Draw(1, dst.get(), newPic.get(), oldPic.get(), 128);
  EXPECT_EQ(dst->GetPixel(50, 300), newPic->GetPixel(50, 300));
  EXPECT_EQ(dst->GetPixel(49, 300), oldPic->GetPixel(49, 300));
  EXPECT_EQ(dst->GetPixel(749, 300), newPic->GetPixel(749, 300));
  EXPECT_EQ(dst->GetPixel(750, 300), oldPic->GetPixel(750, 300));
  EXPECT_EQ(dst->GetPixel(10, 10), oldPic->GetPixel(10, 10));
}

TEST_F(TransitionEffects, DitherCellsPerLevel) {
  for (int level = 0; level < 8; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    auto d = Copy(oldPic.get());
    Draw(39, d.get(), newPic.get(), oldPic.get(), level * 32);
    // Count per 4 x 4 cell position over one tile away from row 0.
    int cells = 0;
    for (int i = 4; i < 8; ++i)
      for (int j = 0; j < 4; ++j) cells += d->GetPixel(j, i) == newPic->GetPixel(j, i);
    EXPECT_EQ(cells, 2 * (level + 1));
    // The pattern repeats every 4 pixels both ways.
    for (int i = 4; i < 8; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_EQ(d->GetPixel(j + 400, i + 300) == newPic->GetPixel(j + 400, i + 300),
                  d->GetPixel(j, i) == newPic->GetPixel(j, i));
  }
  auto at224 = Copy(oldPic.get()), at256 = Copy(oldPic.get()), at255 = Copy(oldPic.get());
  Draw(39, at224.get(), newPic.get(), oldPic.get(), 224);
  Draw(39, at255.get(), newPic.get(), oldPic.get(), 255);
  Draw(39, at256.get(), newPic.get(), oldPic.get(), 256);
  EXPECT_EQ(CountDiff(at224.get(), newPic.get()), 0);
  EXPECT_EQ(CountDiff(at255.get(), newPic.get()), 0);
  EXPECT_EQ(CountDiff(at256.get(), at224.get()), 0);
}

TEST_F(TransitionEffects, DitherKeepsAlphaAndStartsRowZeroAtX) {
  auto opaqueOld = MakeNoise(800, 600, 11, 0xFF);
  auto d = Copy(opaqueOld.get());
  Draw(39, d.get(), newPic.get(), opaqueOld.get(), 255, 100);
  EXPECT_EQ(d->GetPixel(99, 0), opaqueOld->GetPixel(99, 0));
  EXPECT_EQ(d->GetPixel(100, 0), (newPic->GetPixel(100, 0) & 0xFFFFFF) | 0xFF000000u);
  EXPECT_EQ(d->GetPixel(0, 1), (newPic->GetPixel(0, 1) & 0xFFFFFF) | 0xFF000000u);
}

TEST_F(TransitionEffects, MosaicBlocks) {
  Draw(38, dst.get(), newPic.get(), oldPic.get(), 255);
  EXPECT_EQ(CountDiff(dst.get(), newPic.get()), 0);
  dst = Copy(oldPic.get());
  Draw(15, dst.get(), newPic.get(), oldPic.get(), 0);
  EXPECT_EQ(CountDiff(dst.get(), newPic.get()), 0);
  // 64 gives blocks of 9, cut short at the right and bottom edges.
  Draw(15, dst.get(), newPic.get(), oldPic.get(), 64);
  for (auto [x, y] : {std::pair{0, 0}, {8, 8}, {9, 0}, {17, 26}, {799, 599}, {795, 597}}) {
    EXPECT_EQ(dst->GetPixel(x, y), newPic->GetPixel(x - x % 9, y - y % 9)) << x << "," << y;
  }
}

TEST_F(TransitionEffects, MosaicOfAnInnerRectangleCutsBlocksFromItsCorner) {
  DrawTransition(15, dst.get(), newPic.get(), oldPic.get(), 100, 50, 20, 30, 40, 40, 64, 0);
  EXPECT_EQ(dst->GetPixel(100, 50), newPic->GetPixel(20, 30));
  EXPECT_EQ(dst->GetPixel(108, 58), newPic->GetPixel(20, 30));
  EXPECT_EQ(dst->GetPixel(109, 59), newPic->GetPixel(29, 39));
  EXPECT_EQ(dst->GetPixel(139, 89), newPic->GetPixel(56, 66));
  EXPECT_EQ(dst->GetPixel(140, 50), oldPic->GetPixel(140, 50));
  EXPECT_EQ(dst->GetPixel(99, 50), oldPic->GetPixel(99, 50));
}

TEST_F(TransitionEffects, CrossfadeTableWithoutOldBlendsIntoDst) {
  auto grey = MakeSolid(800, 600, 0x80646464);  // alpha 0x80 kept
  auto bright = MakeSolid(800, 600, 0x00C8C8C8);
  EXPECT_EQ(DrawTransition(68, grey.get(), bright.get(), nullptr, 0, 0, 0, 0, 800, 600, 128, 0), 0);
  EXPECT_EQ(grey->GetPixel(400, 300), 0x80969696u);  // 100 * 128 >> 8 + 200 * 128 >> 8 = 150
  // The new picture is read at (sx, sy), the old one at (x, y).
  auto d = MakeSolid(800, 600, 0);
  DrawTransition(68, d.get(), newPic.get(), oldPic.get(), 10, 20, 30, 40, 5, 5, 256, 0);
  EXPECT_EQ(d->GetPixel(10, 20), newPic->GetPixel(30, 40) & 0xFFFFFF);
  EXPECT_EQ(d->GetPixel(9, 20), 0u);
  DrawTransition(68, d.get(), newPic.get(), oldPic.get(), 10, 20, 30, 40, 5, 5, 0, 0);
  EXPECT_EQ(d->GetPixel(10, 20), newPic->GetPixel(30, 40) & 0xFFFFFF);  // 0 draws nothing
  DrawTransition(68, d.get(), newPic.get(), oldPic.get(), 10, 20, 30, 40, 5, 5, 1, 0);
  const uint32_t o = oldPic->GetPixel(10, 20), n = newPic->GetPixel(30, 40);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(Channel(d->GetPixel(10, 20), c), (Channel(n, c) * 1 >> 8) + (Channel(o, c) * 255 >> 8));
}

TEST_F(TransitionEffects, GreyFadeFormula) {
  auto colour = MakeSolid(800, 600, 0xFF3060F0);  // red 0x30, green 0x60, blue 0xF0
  auto dark = MakeSolid(800, 600, 0x00102030);
  const int g = (0xF0 + 0x60 + 0x30) / 3;  // 0x80
  auto d = Copy(dark.get());
  Draw(73, d.get(), colour.get(), dark.get(), 128);  // r = 0 on the grey-to-colour side
  EXPECT_EQ(d->GetPixel(0, 0), 0x00808080u);
  Draw(73, d.get(), colour.get(), dark.get(), 64);  // r = 128, old toward grey
  EXPECT_EQ(Channel(d->GetPixel(0, 0), 0), 0x30 + ((g - 0x30) * 128 >> 8));
  EXPECT_EQ(Channel(d->GetPixel(0, 0), 2), 0x10 + ((g - 0x10) * 128 >> 8));
  Draw(73, d.get(), colour.get(), dark.get(), 192);  // r = 128, grey toward colour (a negative step floors)
  EXPECT_EQ(Channel(d->GetPixel(0, 0), 2), g + ((0x30 - g) * 128 >> 8));
  EXPECT_EQ(Channel(d->GetPixel(0, 0), 2), 0x58);
  EXPECT_EQ(Channel(d->GetPixel(0, 0), 3), 0);  // alpha untouched
}

TEST_F(TransitionEffects, PullRepeatsTheMovingLine) {
  Draw(28, dst.get(), newPic.get(), oldPic.get(), 128);  // line 299
  EXPECT_EQ(dst->GetPixel(17, 0), newPic->GetPixel(17, 299));
  EXPECT_EQ(dst->GetPixel(17, 298), newPic->GetPixel(17, 299));
  EXPECT_EQ(dst->GetPixel(17, 450), newPic->GetPixel(17, 450));
  Draw(29, dst.get(), newPic.get(), oldPic.get(), 128);  // column 399
  EXPECT_EQ(dst->GetPixel(0, 33), newPic->GetPixel(399, 33));
  EXPECT_EQ(dst->GetPixel(398, 33), newPic->GetPixel(399, 33));
  EXPECT_EQ(dst->GetPixel(500, 33), newPic->GetPixel(500, 33));
}

TEST_F(TransitionEffects, RowJitterDrawsFromTheSharedGenerator) {
  auto black = MakeSolid(800, 600, 0);
  CrtSrand(77);
  Draw(3, black.get(), newPic.get(), oldPic.get(), 100);
  CrtSrand(77);
  for (int row = 0; row < 600; row += 97) {
    int o = 0;
    for (int skip = 0; skip <= row; ++skip) o = CrtRand() % 100 - 50;
    CrtSrand(77);
    const int col = 300;
    EXPECT_EQ(black->GetPixel(col + o, row), newPic->GetPixel(col, row)) << "row " << row << " offset " << o;
  }
}

TEST_F(TransitionEffects, RandomRowLengthsStayInTheirRange) {
  // At progress 0 every row takes 16 to 25 pixels of new from the left.
  auto black = MakeSolid(800, 600, 0);
  Draw(26, black.get(), newPic.get(), oldPic.get(), 0);
  for (int row = 0; row < 600; ++row) {
    int len = 0;
    while (len < 800 && black->GetPixel(len, row) == newPic->GetPixel(len, row)) ++len;
    ASSERT_GE(len, 16) << row;
    ASSERT_LE(len, 25) << row;
  }
  // From the bottom, progress 128: (20 + 1) * (16 .. 25) rows, at most 600.
  black = MakeSolid(800, 600, 0);
  Draw(61, black.get(), newPic.get(), oldPic.get(), 128);
  for (int col = 0; col < 800; col += 7) {
    int len = 0;
    while (len < 600 && black->GetPixel(col, 599 - len) == newPic->GetPixel(col, 599 - len)) ++len;
    ASSERT_GE(len, 336) << col;
    ASSERT_LE(len, 525) << col;
  }
}

TEST_F(TransitionEffects, RuleWeightsFromTheMask) {
  // Mask columns: blue 0, 1, 2, 255; old 0x10 and new 0xF0 in every channel,
  // plus one column where new is darker than old.
  g_dibMask = MakeDib(800, 600, [](int x, int) {
                const uint32_t k[] = {0, 1, 2, 255};
                return k[x % 4] | 0x00ABCD00u;  // only blue counts
              }).release();
  auto dark = MakeSolid(800, 600, 0x00101010), bright = MakeSolid(800, 600, 0xFFF0F0F0);
  // Soft rule at 255: weights 248, 252, 255, 255 (one step short of new).
  auto d = Copy(dark.get());
  Draw(40, d.get(), bright.get(), dark.get(), 255);
  const int weights[] = {248, 252, 255, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Channel(d->GetPixel(x, 7), 1), 0x10 + (0xE0 * weights[x] >> 8)) << x;
  EXPECT_EQ(Channel(d->GetPixel(0, 7), 3), 0);  // alpha of dst kept
  // Soft rule at 0: old exactly, whatever dst held.
  Draw(55, d.get(), bright.get(), dark.get(), 0);
  EXPECT_EQ(CountDiff(d.get(), dark.get()), 0);
  // Hard rule at 128: m = 64 for k = 0, 127 + 64 = 191 for k = 255.
  auto h = MakeSolid(800, 600, 0x00555555);
  Draw(32, h.get(), bright.get(), dark.get(), 128);
  EXPECT_EQ(Channel(h->GetPixel(0, 0), 0), 0x10 + (0xE0 * 64 >> 8));
  EXPECT_EQ(Channel(h->GetPixel(3, 0), 0), 0x10 + (0xE0 * 191 >> 8));
  // New darker than old: the step rounds toward minus infinity.
  Draw(32, h.get(), dark.get(), bright.get(), 128);
  EXPECT_EQ(Channel(h->GetPixel(0, 0), 0), 0xF0 + ((-0xE0 * 64) >> 8));
  // Hard rule at 250: m >= 256 copies the whole new pixel, alpha included.
  Draw(32, h.get(), bright.get(), dark.get(), 250);
  EXPECT_EQ(h->GetPixel(3, 0), 0xFFF0F0F0u);
  // At 1 with k = 0, m = 0: dst keeps its value.
  auto keep = MakeSolid(800, 600, 0x00555555);
  Draw(32, keep.get(), bright.get(), dark.get(), 1);
  EXPECT_EQ(keep->GetPixel(0, 0), 0x00555555u);
}

TEST_F(TransitionEffects, RuleWithoutAUsableMaskCrossfades) {
  auto expected = Copy(oldPic.get());
  Draw(0, expected.get(), newPic.get(), oldPic.get(), 100);
  for (int e : {32, 40, 59, 69, 70}) {
    for (bool small : {false, true}) {
      SCOPED_TRACE(testing::Message() << "effect " << e << (small ? " small mask" : " no mask"));
      delete g_dibMask;
      g_dibMask = small ? MakeSolid(100, 100, 0xFF).release() : nullptr;
      auto d = Copy(oldPic.get());
      EXPECT_EQ(Draw(e, d.get(), newPic.get(), oldPic.get(), 100), 0);
      EXPECT_EQ(CountDiff(d.get(), expected.get()), 0);
    }
  }
  // A small mask serves a rectangle that lies inside it.
  delete g_dibMask;
  g_dibMask = MakeSolid(100, 100, 0xFF).release();
  auto d = Copy(oldPic.get());
  DrawTransition(32, d.get(), newPic.get(), oldPic.get(), 10, 10, 10, 10, 90, 90, 255, 0);
  EXPECT_EQ(d->GetPixel(50, 50), newPic->GetPixel(50, 50));
  EXPECT_EQ(d->GetPixel(100, 50), oldPic->GetPixel(100, 50));
}

TEST_F(TransitionEffects, InterlaceAlternatesRowsAndConverges) {
  auto black = MakeSolid(800, 600, 0), white = MakeSolid(800, 600, 0xFFFFFF);
  white->interlacePhase = 0;
  auto d = Copy(black.get());
  Draw(4, d.get(), white.get(), black.get(), 128);
  EXPECT_EQ(white->interlacePhase, 1);
  EXPECT_EQ(d->GetPixel(3, 0), 0x7F7F7Fu);  // 0 + 255 * 128 >> 8
  EXPECT_EQ(d->GetPixel(3, 1), 0u);
  EXPECT_EQ(d->GetPixel(3, 598), 0x7F7F7Fu);
  Draw(4, d.get(), white.get(), black.get(), 128);
  EXPECT_EQ(white->interlacePhase, 0);
  EXPECT_EQ(d->GetPixel(3, 1), 0x7F7F7Fu);
  EXPECT_EQ(d->GetPixel(3, 599), 0x7F7F7Fu);
  EXPECT_EQ(d->GetPixel(3, 0), 0x7F7F7Fu);  // untouched by the second frame
  // Frame after frame the rows close in on new: with p = 128 each step halves
  // the distance (truncated), so 24 frames leave every channel within 2.
  for (int frame = 0; frame < 24; ++frame) Draw(4, d.get(), white.get(), black.get(), 128);
  for (int y : {0, 1, 300, 599}) EXPECT_GE(Channel(d->GetPixel(400, y), 0), 253) << y;

  // The negative: every other row becomes A[255 - n] + B[o], the same in every frame.
  auto n = MakeSolid(800, 600, 0x00204060), o = MakeSolid(800, 600, 0x00C0C0C0);
  d = Copy(o.get());
  n->interlacePhase = 1;
  Draw(37, d.get(), n.get(), o.get(), 192);
  EXPECT_EQ(n->interlacePhase, 0);
  const int want0 = ((255 - 0x60) * 192 >> 8) + (0xC0 * 64 >> 8);
  EXPECT_EQ(Channel(d->GetPixel(0, 1), 0), want0);
  EXPECT_EQ(d->GetPixel(0, 0), 0x00C0C0C0u);
  Draw(37, d.get(), n.get(), o.get(), 192);
  EXPECT_EQ(Channel(d->GetPixel(0, 0), 0), want0);
  Draw(37, d.get(), n.get(), o.get(), 192);
  EXPECT_EQ(Channel(d->GetPixel(0, 1), 0), want0);
}

TEST_F(TransitionEffects, InterlaceWithOddHeightStaysInTheRectangle) {
  auto white = MakeSolid(800, 600, 0xFFFFFF);
  auto d = MakeSolid(800, 600, 0);
  white->interlacePhase = 1;
  DrawTransition(4, d.get(), white.get(), d.get(), 0, 0, 0, 0, 800, 5, 255, 0);
  EXPECT_NE(d->GetPixel(0, 3), 0u);
  EXPECT_EQ(d->GetPixel(0, 5), 0u);  // row h is not part of the rectangle
}

TEST_F(TransitionEffects, SoftWipeRightBand) {
  auto black = MakeSolid(800, 600, 0), white = MakeSolid(800, 600, 0xFFFFFF);
  auto d = Copy(black.get());
  d->Fill(0x00404040, nullptr);
  Draw(62, d.get(), white.get(), black.get(), 100);  // edge at 412
  for (int col = 157; col <= 412; ++col) {
    const int level = 412 - col;
    // Level 0 at the leading edge draws nothing.
    const int want = level == 0 ? 0x40 : std::min(255, (255 * level >> 8) + (0x40 * (255 - level) >> 8));
    ASSERT_EQ(d->GetPixel(col, 300), static_cast<uint32_t>(want * 0x010101)) << col;
  }
  EXPECT_EQ(d->GetPixel(156, 0), 0x00404040u);
  EXPECT_EQ(d->GetPixel(413, 599), 0x00404040u);
}

TEST_F(TransitionEffects, WavePhases) {
  // Row 0 has the largest offset: (255 - p) * 2 to the right for 22, the same to the left for 23.
  auto black = MakeSolid(800, 600, 0);
  Draw(22, black.get(), newPic.get(), oldPic.get(), 200);
  EXPECT_EQ(black->GetPixel(110, 0), newPic->GetPixel(0, 0));
  black = MakeSolid(800, 600, 0);
  Draw(23, black.get(), newPic.get(), oldPic.get(), 200);
  EXPECT_EQ(black->GetPixel(0, 0), newPic->GetPixel(110, 0));
  EXPECT_EQ(black->GetPixel(689, 0), newPic->GetPixel(799, 0));
  EXPECT_EQ(black->GetPixel(690, 0), 0u);
}

TEST_F(TransitionEffects, BlockGatherSettlesNearTheBlocksOwnPlaces) {
  // One white 4 x 4 block of new at a time over black: at 255 it lands within
  // 6 pixels (neighbouring black blocks drawn later may cover part of it).
  auto black = MakeSolid(800, 600, 0);
  for (auto [bx, by] : {std::pair{0, 0}, {796, 596}, {400, 300}, {396, 0}, {200, 448}, {0, 300}}) {
    SCOPED_TRACE(testing::Message() << "block " << bx << "," << by);
    auto n = MakeDib(800, 600, [=](int x, int y) {
      return x >= bx && x < bx + 4 && y >= by && y < by + 4 ? 0x00FFFFFFu : 0u;
    });
    auto d = Copy(black.get());
    Draw(19, d.get(), n.get(), black.get(), 255);
    int lit = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (d->GetPixel(x, y) != 0) {
          ++lit;
          EXPECT_LE(std::abs(x - bx), 6 + 3);
          EXPECT_LE(std::abs(y - by), 6 + 3);
          EXPECT_EQ(d->GetPixel(x, y), 0x00FEFEFEu);  // level 255 blend of white over black
        }
    EXPECT_GT(lit, 0);
  }
}

TEST_F(TransitionEffects, SwirlAtTheStartShowsOldOverNew) {
  Draw(16, dst.get(), newPic.get(), oldPic.get(), 1);
  // The centre samples old at its own place; the corners fall outside old and keep new.
  EXPECT_EQ(dst->GetPixel(400, 300) & 0xFFFFFF, oldPic->GetPixel(400, 300) & 0xFFFFFF);
  EXPECT_EQ(dst->GetPixel(0, 0), newPic->GetPixel(0, 0));
  // Near the centre the turn is small. At (412, 306): distance from the
  // corner 486, angle index 512 - (2 * 486 >> 7) = 505, offsets (12, 6) scaled
  // by 256 / 255 to (12, 6), turned to (12 * c >> 16) - (6 * s >> 16) = 11 + 1
  // and (6 * c >> 16) + (12 * s >> 16) = 5 - 2 with c = 65294, s = -5622.
  EXPECT_EQ(dst->GetPixel(412, 306) & 0xFFFFFF, oldPic->GetPixel(412, 303) & 0xFFFFFF);
  // New shows only along the edges, where the samples leave old.
  int showsNew = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) showsNew += dst->GetPixel(x, y) == newPic->GetPixel(x, y);
  EXPECT_GT(showsNew, 0);
  EXPECT_LT(showsNew, 800 * 600 / 50);
}

TEST_F(TransitionEffects, BarSweepFillsInTheFillColour) {
  dst->SetFillColor(0x00123456);
  Draw(78, dst.get(), newPic.get(), oldPic.get(), 10);  // 500 pixels of the bottom band's bar
  EXPECT_EQ(dst->GetPixel(0, 576), 0x00123456u);
  EXPECT_EQ(dst->GetPixel(499, 577), 0x00123456u);
  EXPECT_EQ(dst->GetPixel(500, 576), oldPic->GetPixel(500, 576));
  EXPECT_EQ(dst->GetPixel(0, 578), oldPic->GetPixel(0, 578));
  EXPECT_EQ(dst->GetPixel(0, 512), oldPic->GetPixel(0, 512));
}

TEST_F(TransitionEffects, WaveWipePastTheEndDoesNotBringBackTheOldPicture) {
  // At 256 the old picture's level would be 255 - 256 = -1; it draws nothing
  // instead of an opaque copy. Row 16 has no displacement (cosine index 128).
  Draw(25, dst.get(), newPic.get(), oldPic.get(), 256);
  for (int x = 0; x < 800; x += 50) EXPECT_EQ(dst->GetPixel(x, 16), newPic->GetPixel(x, 16)) << x;
  // At 255 the old picture still shows at level 1.
  Draw(25, dst.get(), newPic.get(), oldPic.get(), 255);
  const uint32_t o = oldPic->GetPixel(100, 16), n = newPic->GetPixel(100, 16);
  EXPECT_EQ(Channel(dst->GetPixel(100, 16), 1),
            std::min(255, (Channel(o, 1) * 1 >> 8) + (Channel(n, 1) * 254 >> 8)));
}

TEST_F(TransitionEffects, TriangleRowsSqueezeTheWholeRow) {
  // Halfway a = 128 * (600 + 400) / 256 = 500: row k is 1000 - 2k wide (at
  // most 800) at x = max(0, k - 100).
  Draw(71, dst.get(), newPic.get(), oldPic.get(), 128);
  EXPECT_EQ(dst->GetPixel(0, 0), newPic->GetPixel(0, 0));
  EXPECT_EQ(dst->GetPixel(799, 0), newPic->GetPixel(799, 0));
  EXPECT_EQ(dst->GetPixel(199, 300), oldPic->GetPixel(199, 300));
  EXPECT_EQ(dst->GetPixel(200, 300), newPic->GetPixel(0, 300));  // 800 pixels into 400
  EXPECT_EQ(dst->GetPixel(201, 300), newPic->GetPixel(2, 300));
  EXPECT_EQ(dst->GetPixel(599, 300), newPic->GetPixel(798, 300));
  EXPECT_EQ(dst->GetPixel(600, 300), oldPic->GetPixel(600, 300));
  EXPECT_EQ(dst->GetPixel(399, 499), newPic->GetPixel(0, 499));  // two pixels left
  EXPECT_EQ(dst->GetPixel(400, 499), newPic->GetPixel(400, 499));
  EXPECT_EQ(dst->GetPixel(400, 500), oldPic->GetPixel(400, 500));
  // From the bottom: the bottom row is row 0 of the other one.
  auto up = Copy(oldPic.get());
  Draw(72, up.get(), newPic.get(), oldPic.get(), 128);
  EXPECT_EQ(up->GetPixel(200, 299), newPic->GetPixel(0, 299));
  EXPECT_EQ(up->GetPixel(400, 99), oldPic->GetPixel(400, 99));
  EXPECT_EQ(up->GetPixel(400, 100), newPic->GetPixel(400, 100));
}

TEST_F(TransitionEffects, DiagonalBandsHalfway) {
  // 74 at 128: G = 400, c = 4i/3; row 0 gets [0, 400), row 300 [300, 500), row 599 [399, 798).
  Draw(74, dst.get(), newPic.get(), oldPic.get(), 128);
  const struct {
    int row, left, right;
  } rows[] = {{0, 0, 400}, {300, 300, 500}, {599, 399, 798}};
  for (auto r : rows) {
    SCOPED_TRACE(testing::Message() << "row " << r.row);
    if (r.left > 0) {
      EXPECT_EQ(dst->GetPixel(r.left - 1, r.row), oldPic->GetPixel(r.left - 1, r.row));
    }
    EXPECT_EQ(dst->GetPixel(r.left, r.row), newPic->GetPixel(r.left, r.row));
    EXPECT_EQ(dst->GetPixel(r.right - 1, r.row), newPic->GetPixel(r.right - 1, r.row));
    EXPECT_EQ(dst->GetPixel(r.right, r.row), oldPic->GetPixel(r.right, r.row));
  }
  // The quadrants draw the same bands in each quarter, from its own corner.
  auto q = Copy(oldPic.get());
  Draw(76, q.get(), newPic.get(), oldPic.get(), 128);
  // Top-left quarter, 400 x 300, row 0: [0, 200). Bottom-right quarter, its row 0: [400, 600).
  EXPECT_EQ(q->GetPixel(199, 0), newPic->GetPixel(199, 0));
  EXPECT_EQ(q->GetPixel(200, 0), oldPic->GetPixel(200, 0));
  EXPECT_EQ(q->GetPixel(599, 300), newPic->GetPixel(599, 300));
  EXPECT_EQ(q->GetPixel(600, 300), oldPic->GetPixel(600, 300));
}
