// CBlend operations: per-pixel formulas, opacity rules and clipping.
#include <gtest/gtest.h>

#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

CBlend blend;
constexpr uint32_t kDstGuard = 0x5A5A5A5A;

// Runs one operation on 1x1 surfaces and returns the destination pixel, even when the operation
// reports false, so a test can also check that nothing changed.
uint32_t One(bool (CBlend::*op)(CDib*, int, int, CDib*, int, int, int, int, int), uint32_t s, uint32_t d,
             int opacity, bool* result = nullptr) {
  auto src = MakeDib(1, 1, s);
  auto dst = MakeDib(1, 1, d);
  const bool r = (blend.*op)(dst.get(), 0, 0, src.get(), 0, 0, 1, 1, opacity);
  if (result) *result = r;
  return dst->GetPixel(0, 0);
}

// The amount added is S * a / 256 * o / 256: 200 at alpha 128 gives 100 at opacity 256 and 200 at
// 512. At 1024 it is 400, and the sum stops at 255. A drawn pixel ends with alpha 0, a skipped one
// keeps its own.
TEST(Blend, AddAlphaOpacityIsNotCapped) {
  const uint32_t s = Px(200, 200, 200, 128);
  EXPECT_EQ(One(&CBlend::AddAlpha, s, 0xFF000000, 256), Px(100, 100, 100, 0));
  EXPECT_EQ(One(&CBlend::AddAlpha, s, 0xFF000000, 512), Px(200, 200, 200, 0));
  EXPECT_EQ(One(&CBlend::AddAlpha, s, Px(100, 100, 100, 9), 1024), Px(255, 255, 255, 0));
  EXPECT_EQ(One(&CBlend::AddAlpha, Px(200, 200, 200, 0), Px(1, 2, 3, 4), 256), Px(1, 2, 3, 4));
  bool r = true;
  EXPECT_EQ(One(&CBlend::AddAlpha, s, Px(1, 2, 3, 4), 0, &r), Px(1, 2, 3, 4));
  EXPECT_FALSE(r);
  EXPECT_EQ(One(&CBlend::AddAlpha, s, Px(1, 2, 3, 4), 0x10000, &r), Px(1, 2, 3, 4));  // 16-bit: 0
  EXPECT_FALSE(r);
}

TEST(Blend, MultiplyScreenAddAndCopies) {
  struct Case {
    const char* name;
    bool (CBlend::*op)(CDib*, int, int, CDib*, int, int, int, int, int);
    uint32_t s, d;
    int opacity;
    uint32_t expect;
  };
  // Multiply at 128, first channel: 128 * 128 >> 8 is 64, half of that is 32, and 127 * 128 >> 8
  // adds 63, giving 95. Screen gives 128 + 128 - 64 = 192. Add at 128 gives 128 + 64 = 192.
  const uint32_t s = Px(128, 200, 255, 77), d = Px(128, 100, 10, 66);
  const Case cases[] = {
      // (o * (S * D >> 8) >> 8) + ((255 - o) * D >> 8), alpha kept
      {"multiply 255", &CBlend::Multiply, s, d, 255, Px(63, 77, 8, 66)},
      {"multiply 128", &CBlend::Multiply, s, d, 128, Px(95, 88, 8, 66)},
      {"multiply 256 copies", &CBlend::Multiply, s, d, 256, s},
      {"screen 128/128", &CBlend::ScreenAlpha, Px(128, 128, 128, 1), Px(128, 128, 128, 50), 100,
       Px(192, 192, 192, 0)},
      {"screen alpha 0", &CBlend::ScreenAlpha, Px(128, 128, 128, 0), d, 100, d},
      {"screen 256 copies", &CBlend::ScreenAlpha, s, d, 256, s},
      {"add 128", &CBlend::Add, s, d, 128, Px(192, 200, 137, 0)},
      {"add 256 copies", &CBlend::Add, s, d, 300, s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(One(c.op, c.s, c.d, c.opacity), c.expect);
    // Opacity 0 must be refused by each operation in the table, whatever it does at 256.
    bool r = true;
    One(c.op, c.s, c.d, 0, &r);
    EXPECT_FALSE(r);
  }
}

// The first two destinations differ only in their first channel: at 0 the source is taken whole,
// alpha included, and at 1 it is blended to (1 * 128 + 200 * 128) >> 8 = 100. Opacity 0 does not
// stop this operation as it does the others.
TEST(Blend, ComposeLayerTakesOrBlends) {
  const uint32_t s = Px(200, 100, 50, 128);
  EXPECT_EQ(One(&CBlend::ComposeLayer, s, Px(0, 50, 50, 7), 0), s);
  // (D * (256 - a) + S * a) >> 8
  EXPECT_EQ(One(&CBlend::ComposeLayer, s, Px(1, 50, 50, 7), 0), Px(100, 75, 50, 255));
  EXPECT_EQ(One(&CBlend::ComposeLayer, Px(9, 9, 9, 0), Px(1, 50, 50, 7), 0), Px(1, 50, 50, 7));
}

TEST(Blend, AddTwoSumsBothSources) {
  auto s1 = MakeDib(2, 2, Px(100, 0, 255, 1));
  auto s2 = MakeDib(2, 2, Px(100, 40, 255, 2));
  auto dst = MakeDib(2, 2, Px(10, 10, 10, 99));
  // Half of each source is added: 10 + 50 + 50 = 110 and 10 + 0 + 20 = 30, while the third channel
  // stops at 255. The destination keeps its alpha of 99. At 256 the first source is copied and the
  // second ignored.
  EXPECT_TRUE(blend.AddTwo(dst.get(), 0, 0, s1.get(), s2.get(), 0, 0, 2, 2, 128));
  EXPECT_EQ(dst->GetPixel(1, 1), Px(110, 30, 255, 99));
  EXPECT_TRUE(blend.AddTwo(dst.get(), 0, 0, s1.get(), s2.get(), 0, 0, 2, 2, 256));
  EXPECT_EQ(dst->GetPixel(1, 1), Px(100, 0, 255, 1));
  EXPECT_FALSE(blend.AddTwo(dst.get(), 0, 0, s1.get(), s2.get(), 0, 0, 2, 2, 0));
}

// Source column of each destination pixel, or -1 where nothing was drawn.
std::vector<int> StretchAddColumns(int x, int dw, int sw, int dstW) {
  auto src = MakeDib(sw, 1);
  // Column i holds i + 1, so an untouched 0 becomes -1 when 1 is taken off again. StretchAdd at
  // opacity 1 adds the full value, so the column number survives.
  for (int i = 0; i < sw; ++i) src->SetPixel(i, 0, uint32_t(i + 1));
  auto dst = MakeDib(dstW, 1, 0);
  EXPECT_TRUE(blend.StretchAdd(dst.get(), x, 0, dw, 1, src.get(), 0, 0, sw, 1, 1));
  std::vector<int> out;
  for (int i = 0; i < dstW; ++i) out.push_back(int(dst->GetPixel(i, 0) & 0xFF) - 1);
  return out;
}

TEST(Blend, StretchAddStartsInsideSourceWhenLeftOfSurface) {
  auto cols = StretchAddColumns(-10, 40, 40, 30);
  // Ten columns lie left of the surface, so destination column 0 must show source column 10 and
  // column 29 source column 39.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(cols[i], 10 + i);
  // right edge: x + dw = 900 on an 800-wide surface draws 800 - x columns
  auto src = MakeDib(100, 2, Px(1, 1, 1, 0));
  auto dst = MakeDib(800, 2, 0);
  EXPECT_TRUE(blend.StretchAdd(dst.get(), 750, 0, 150, 2, src.get(), 0, 0, 100, 2, 1));
  EXPECT_EQ(dst->GetPixel(749, 0), 0u);
  EXPECT_EQ(dst->GetPixel(750, 0), Px(1, 1, 1, 0));
  EXPECT_EQ(dst->GetPixel(799, 1), Px(1, 1, 1, 0));
  // An empty target area and an opacity of 0 are both reported as false.
  EXPECT_FALSE(blend.StretchAdd(dst.get(), 0, 0, 0, 2, src.get(), 0, 0, 100, 2, 1));
  EXPECT_FALSE(blend.StretchAdd(dst.get(), 0, 0, 10, 2, src.get(), 0, 0, 100, 2, 0));
}

TEST(Blend, StretchAddAlphaWeightsByAlphaAndOpacity) {
  auto src = MakeDib(1, 1, Px(200, 200, 200, 128));
  auto dst = MakeDib(3, 3, Px(10, 10, 10, 50));
  // 200 * 128 / 256 = 100, doubled by opacity 512, plus 10 gives 210. The far corner is read to
  // show that the single source pixel fills the whole 3x3 area.
  EXPECT_TRUE(blend.StretchAddAlpha(dst.get(), 0, 0, 3, 3, src.get(), 0, 0, 1, 1, 512));
  EXPECT_EQ(dst->GetPixel(2, 2), Px(210, 210, 210, 0));
}

// Every operation keeps inside both surfaces and leaves the rest alone.
TEST(Blend, EveryOperationClipsToBothSurfaces) {
  auto src = RandomDib(16, 12, 11);
  auto src2 = RandomDib(16, 12, 12);
  // The surface is 20 wide, so 40 lies wholly outside it and -20 leaves only the right part of the
  // 30-wide area inside.
  const int xs[] = {-20, -5, 0, 7, 15, 40};
  // The source is 16x12: -8 starts before it, and 14 leaves two columns but lies below its last
  // row.
  const int sxs[] = {-8, 0, 5, 14};
  for (int x : xs)
    for (int sx : sxs) {
      auto dst = MakeDib(20, 20, kDstGuard);
      blend.AddTwo(dst.get(), x, x, src.get(), src2.get(), sx, sx, 30, 30, 100);
      blend.Multiply(dst.get(), x, x, src.get(), sx, sx, 30, 30, 100);
      blend.AddAlpha(dst.get(), x, x, src.get(), sx, sx, 30, 30, 700);
      blend.ScreenAlpha(dst.get(), x, x, src.get(), sx, sx, 30, 30, 100);
      blend.ComposeLayer(dst.get(), x, x, src.get(), sx, sx, 30, 30, 0);
      blend.Add(dst.get(), x, x, src.get(), sx, sx, 30, 30, 100);
      blend.StretchAdd(dst.get(), x, x, 45, 33, src.get(), sx, sx, 30, 30, 1);
      blend.StretchAddAlpha(dst.get(), x, x, 13, 50, src.get(), sx, sx, 30, 30, 300);
      // Only pixels the area covers may change.
      for (int y = 0; y < 20; ++y)
        for (int px = 0; px < 20; ++px)
          if (px < x || y < x) {
            ASSERT_EQ(dst->GetPixel(px, y), kDstGuard) << x << " " << sx;
          }
    }
}

}  // namespace
