// Raster operations: clipping, stretch stepping, and the per-pixel formulas of
// both variants.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

// A surface whose pixel (x, y) encodes its own position.
std::unique_ptr<CDib> CoordDib(int w, int h) {
  auto d = MakeDib(w, h);
  // Row in the upper 16 bits, column in the lower 16, so a copied pixel names the source position
  // it came from: (10, 20) holds 0x0014000A.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel(x, y, uint32_t(y) << 16 | uint32_t(x));
  return d;
}

// The 100x100 source is placed at (-10, -20), so it would cover columns -10..89 and rows -20..79.
// Whatever is cut from the destination's left and top has to move the source start by the same
// amount, or the picture would shift instead of being cropped.
TEST(ClipSetup, OneToOneCutsAtDestination) {
  auto dst = MakeDib(200, 200, 0xDEAD);
  auto src = CoordDib(100, 100);
  const RECT r{0, 0, 100, 100};
  dst->Blt(src.get(), -10, -20, &r, nullptr, nullptr);
  EXPECT_EQ(dst->core->oneToOne, 1);
  EXPECT_EQ(dst->core->clipSrc.left, 10);
  EXPECT_EQ(dst->core->clipSrc.top, 20);
  EXPECT_EQ(dst->core->clipDst.right, 90);
  EXPECT_EQ(dst->core->clipDst.bottom, 80);
  // The first visible pixel is source (10, 20), and the last one at (89, 79) is source (99, 99).
  // The next column and the next row keep the fill value, which shows that right and bottom are
  // exclusive.
  EXPECT_EQ(dst->GetPixel(0, 0), (20u << 16) | 10u);
  EXPECT_EQ(dst->GetPixel(89, 79), (99u << 16) | 99u);
  EXPECT_EQ(dst->GetPixel(90, 0), 0xDEADu);
  EXPECT_EQ(dst->GetPixel(0, 80), 0xDEADu);
}

TEST(ClipSetup, ResultsAndClipWriteBack) {
  auto dst = MakeDib(50, 40);
  auto src = MakeDib(10, 10);
  struct Case {
    const char* name;
    int x, y;
    RECT srcRect;
    int expect;
  };
  // A result of 0 means there is something to draw, 1 means nothing is left, and 2 means the
  // source rectangle leaves the source surface. The order of the checks matters: at x = 45 on a
  // 50-wide surface only 5 of the 11 columns remain, so the column beyond the source is gone
  // before the range is checked and the result is 0 rather than 2.
  const Case cases[] = {
      {"inside", 5, 5, {0, 0, 10, 10}, 0},
      {"one beyond the source", 5, 5, {0, 0, 11, 10}, 2},
      {"overhang cut by destination first", 45, 5, {0, 0, 11, 10}, 0},
      {"negative source", 5, 5, {-1, 0, 10, 10}, 2},
      {"nothing visible", 60, 5, {0, 0, 10, 10}, 1},
      {"empty", 5, 5, {3, 3, 3, 9}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dst->core->ClipSetup(src.get(), c.x, c.y, &c.srcRect, nullptr, nullptr), c.expect);
  }
  // The caller's clip is written back cut to the destination surface, here 50x40. It is not
  // narrowed further to the 10x10 area that would be drawn.
  RECT clip{-50, -50, 5000, 5000};
  const RECT all{0, 0, 10, 10};
  dst->core->ClipSetup(src.get(), 0, 0, &all, nullptr, &clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.top, 0);
  EXPECT_EQ(clip.right, 50);
  EXPECT_EQ(clip.bottom, 40);
  // A surface without pixels, on either side, draws nothing.
  CDib empty;
  // Only a nonzero result is required here, whichever of the two surfaces has no pixels.
  EXPECT_NE(empty.core->ClipSetup(src.get(), 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(dst->core->ClipSetup(&empty, 0, 0, nullptr, nullptr, nullptr), 0);
  // A stretch size of zero or less counts as nothing visible; a negative width does not mirror the
  // picture.
  const SIZE zero{0, 5}, negative{-3, 5};
  EXPECT_EQ(dst->core->ClipSetup(src.get(), 0, 0, nullptr, &zero, nullptr), 1);
  EXPECT_EQ(dst->core->ClipSetup(src.get(), 0, 0, nullptr, &negative, nullptr), 1);
}

TEST(ClipSetup, ClipRectangleLimitsDrawing) {
  auto dst = MakeDib(20, 20, 1);
  auto src = MakeDib(20, 20, 2);
  // The clip is half open: columns 5..7 and rows 6..8, so 3 * 3 = 9 pixels. The count catches
  // missing pixels and the position check catches stray ones; neither would be enough alone.
  RECT clip{5, 6, 8, 9};
  dst->Blt(src.get(), 0, 0, nullptr, nullptr, &clip);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (dst->GetPixel(x, y) == 2) {
        ++drawn;
        EXPECT_TRUE(x >= 5 && x < 8 && y >= 6 && y < 9);
      }
  EXPECT_EQ(drawn, 9);
}

// Source columns a stretched row samples, read back from the destination.
std::vector<int> SampledColumns(int srcW, int dstW, int x, int dstSurfaceW) {
  // With a single source row the upper half of each source pixel is 0, so no source pixel can
  // equal the 0xFEEDFACE fill.
  auto src = CoordDib(srcW, 1);
  auto dst = MakeDib(dstSurfaceW, 1, 0xFEEDFACE);
  const RECT r{0, 0, srcW, 1};
  const SIZE size{dstW, 1};
  dst->Blt(src.get(), x, 0, &r, &size, nullptr);
  std::vector<int> cols;
  for (int i = 0; i < dstSurfaceW; ++i) {
    const uint32_t p = dst->GetPixel(i, 0);
    // -1 marks a destination column that the stretch did not write.
    cols.push_back(p == 0xFEEDFACE ? -1 : int(p & 0xFFFF));
  }
  return cols;
}

TEST(Stretch, ColumnLists) {
  struct Case {
    const char* name;
    int srcW, dstW, x, surfaceW;
    std::vector<int> expect;
  };
  // Shrinking 5 to 3 reads columns 5 * i / 3 rounded down, which gives 0, 1, 3. Clipping must not
  // restart that pattern: the clipped list has to be the tail of the unclipped one. For 3 to 7
  // with 2 columns cut, e starts at -7 + 3 * 2 = -1, so column 0 is used once more before the step
  // to column 1, as in the full list from its third entry on.
  const std::vector<Case> cases = {
      {"halve", 8, 4, 0, 4, {0, 2, 4, 6}},
      {"repeat one", 1, 3, 0, 3, {0, 0, 0}},
      {"grow 2 to 5", 2, 5, 0, 5, {0, 0, 0, 1, 1}},
      {"shrink 5 to 3", 5, 3, 0, 3, {0, 1, 3}},
      {"grow 3 to 7", 3, 7, 0, 7, {0, 0, 0, 1, 1, 2, 2}},
      // clipped on the left: the start comes from e = -dw + sw * cut
      {"grow 3 to 7 clipped by 2", 3, 7, -2, 5, {0, 1, 1, 2, 2}},
      {"shrink 5 to 3 clipped by 1", 5, 3, -1, 2, {1, 3}},
      {"halve clipped by 1", 8, 4, -1, 3, {2, 4, 6}},
      {"cut on the right", 4, 8, 2, 6, {-1, -1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SampledColumns(c.srcW, c.dstW, c.x, c.surfaceW), c.expect);
  }
}

TEST(Stretch, HalfSizeTakesEverySecondPixelAndRows) {
  auto src = CoordDib(800, 600);
  auto dst = MakeDib(400, 300);
  BltStretch(dst.get(), 0, 0, 400, 300, src.get(), 0, 0, 800, 600);
  EXPECT_EQ(dst->GetPixel(0, 0), 0u);
  EXPECT_EQ(dst->GetPixel(1, 1), (2u << 16) | 2u);
  // The last destination pixel reads row 2 * 299 = 598 and column 2 * 399 = 798, so the last
  // source row and column are never sampled.
  EXPECT_EQ(dst->GetPixel(399, 299), (598u << 16) | 798u);
  auto one = MakeDib(1, 1, 0x12345678);
  auto nine = MakeDib(3, 3, 0);
  // Growing a single pixel must repeat it along both axes without stepping to a second row or
  // column.
  BltStretch(nine.get(), 0, 0, 3, 3, one.get(), 0, 0, 1, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(nine->GetPixel(x, y), 0x12345678u);
}

// ---- per-pixel formulas ----

enum class Op { kAlpha, kBlend, kAlphaBlend };

uint32_t RunOne(bool plain, Op op, uint32_t s, uint32_t d, uint32_t df = 0, uint32_t sf = 0, bool stretched = false) {
  const int saved = g_cpuLevel;
  // The level has to be set while the two surfaces are constructed, because that is the only time
  // it differs from the saved value. It is restored before any drawing so that other tests are not
  // affected.
  g_cpuLevel = plain ? 2 : 4;
  CDib src, dst;
  g_cpuLevel = saved;
  src.Create(nullptr, 1, 1, 32);
  // A stretched run needs a size that differs from the 1x1 source, hence the destination of two
  // pixels. Only pixel (0, 0) is returned in either case.
  dst.Create(nullptr, stretched ? 2 : 1, 1, 32);
  src.SetPixel(0, 0, s);
  dst.SetPixel(0, 0, d);
  dst.SetPixel(1, 0, d);
  const SIZE two{2, 1};
  const SIZE* size = stretched ? &two : nullptr;
  switch (op) {
    case Op::kAlpha:
      dst.BltAlpha(&src, 0, 0, nullptr, size, nullptr);
      break;
    case Op::kBlend:
      dst.BltBlend(&src, 0, 0, df, sf, nullptr, size, nullptr);
      break;
    case Op::kAlphaBlend:
      dst.BltAlphaBlend(&src, 0, 0, df, sf, nullptr, size, nullptr);
      break;
  }
  return dst.GetPixel(0, 0);
}

TEST(RasterFormula, AlphaCopyBothVariants) {
  struct Case {
    uint8_t a, s, d;
    uint32_t packed, plain;  // whole result pixels
  };
  // The packed variant weights the destination with 256 - a, the plain one with 255 - a. For a =
  // 128 over 255 that is 255 * 128 >> 8 = 127 against 255 * 127 >> 8 = 126. Alpha 255 and 0 bypass
  // the formula, since 10 * 255 >> 8 would give 9 instead of 10. In those two cases the packed
  // variant keeps a whole pixel with its alpha byte, while the plain one clears that byte.
  const Case cases[] = {
      {128, 255, 0, 0x7F7F7F, 0x7F7F7F},
      {128, 0, 255, 0x7F7F7F, 0x7E7E7E},
      {255, 10, 200, 0xFF0A0A0A, 0x0A0A0A},
      {0, 10, 200, 0x55C8C8C8, 0xC8C8C8},  // destination alpha 0x55 kept by the packed variant
      {1, 255, 255, 0x00FEFEFE, 0x00FDFDFD},
      {254, 255, 255, 0x00FEFEFE, 0x00FDFDFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a=" << int(c.a) << " s=" << int(c.s) << " d=" << int(c.d));
    const uint32_t s = Px(c.s, c.s, c.s, c.a);
    const uint32_t d = Px(c.d, c.d, c.d, 0x55);
    EXPECT_EQ(RunOne(false, Op::kAlpha, s, d), c.packed);
    EXPECT_EQ(RunOne(true, Op::kAlpha, s, d), c.plain);
    // A stretched packed copy has to give the same bytes as the 1:1 copy, including the two
    // special alpha values.
    EXPECT_EQ(RunOne(false, Op::kAlpha, s, d, 0, 0, true), c.packed) << "stretched";
  }
}

TEST(RasterFormula, BlendSaturatesAndTreatsAlphaByVariant) {
  const uint32_t white = 0xFFFFFFFF;
  // Each product is shifted before the sum: 255 * 128 >> 8 = 127, twice, gives 254. With factors
  // of 255 each product is 254 and the sum 508 is held at 255. The factors' top bytes are 0, so
  // the result's alpha is 0.
  EXPECT_EQ(RunOne(false, Op::kBlend, white, white, 0x808080, 0x808080), 0x00FEFEFEu);
  EXPECT_EQ(RunOne(false, Op::kBlend, white, white, 0xFFFFFF, 0xFFFFFF), 0x00FFFFFFu);
  EXPECT_EQ(RunOne(true, Op::kBlend, white, white, 0xFFFFFF, 0xFFFFFF), 0x00FFFFFFu);
  // Per-channel factors, one byte each.
  EXPECT_EQ(RunOne(false, Op::kBlend, Px(200, 100, 50, 0), Px(0, 100, 200, 0), 0x000080FF, 0x00FF8000),
            Px(0, 100, 49, 0));
  // The packed variant blends the alpha byte with the factors' top bytes.
  EXPECT_EQ(RunOne(false, Op::kBlend, Px(0, 0, 0, 200), Px(0, 0, 0, 100), 0x80000000, 0x80000000) >> 24,
            uint32_t((200 * 128 >> 8) + (100 * 128 >> 8)));
  // The plain variant ignores the factors' top bytes and writes alpha 0, where the packed one
  // gives 100 + 50 = 150 for the same input.
  EXPECT_EQ(RunOne(true, Op::kBlend, Px(0, 0, 0, 200), Px(0, 0, 0, 100), 0x80000000, 0x80000000) >> 24, 0u);
}

TEST(RasterFormula, AlphaBlendWeights) {
  // Level l: source factor l, destination 255 - l.
  auto run = [](bool plain, uint32_t l, uint8_t a, uint8_t s, uint8_t d, bool stretched = false) {
    // Multiplying by 0x010101 puts the same factor in all three colour bytes and leaves the top
    // byte 0. The destination factor is passed before the source factor.
    return RunOne(plain, Op::kAlphaBlend, Px(s, s, s, a), Px(d, d, d, 0x33), (255 - l) * 0x010101u,
                  l * 0x010101u, stretched);
  };
  struct Case {
    uint32_t level;
    uint8_t a, s, d;
    uint32_t expect;
  };
  // Source alpha scales both weights, with 255 counted as 256 so that an opaque pixel gets the
  // full level. Ws = a * l >> 8 and Wd = 255 - Ws. For level 128 and alpha 128, Ws = 128 * 128 >>
  // 8 = 64, and 255 * 64 >> 8 = 63 = 0x3F.
  const Case cases[] = {
      {128, 255, 255, 0, 0x7F7F7F},    // Ws = 128
      {128, 255, 0, 255, 0x7E7E7E},    // Wd = 127
      {128, 128, 255, 0, 0x3F3F3F},    // Ws = 64
      {254, 255, 255, 255, 0xFDFDFD},  // Ws 254, Wd 1
      {1, 255, 255, 255, 0xFDFDFD},    // Ws 1, Wd 254
      {128, 1, 200, 100, 0x636363},    // Ws 0, Wd 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "l=" << c.level << " a=" << int(c.a));
    EXPECT_EQ(run(false, c.level, c.a, c.s, c.d), c.expect);
    EXPECT_EQ(run(true, c.level, c.a, c.s, c.d), c.expect);
    EXPECT_EQ(run(false, c.level, c.a, c.s, c.d, true), c.expect) << "stretched";
  }
  // Alpha 0: the packed 1:1 call leaves the pixel, a stretched one and the
  // plain variant take 255/256 of it.
  EXPECT_EQ(run(false, 128, 0, 255, 200), Px(200, 200, 200, 0x33));
  // With Ws = 0 and Wd = 255 the pixel becomes 200 * 255 >> 8 = 199, and its alpha byte 0x33 is
  // lost.
  EXPECT_EQ(run(false, 128, 0, 255, 200, true), 199u * 0x010101u);
  EXPECT_EQ(run(true, 128, 0, 255, 200), 199u * 0x010101u);
}

TEST(RasterFormula, KeyedCopySkipsOnlyTheWholeKey) {
  auto src = MakeDib(3, 1);
  // The key is compared as a full 32-bit value. The second pixel differs from it only in the alpha
  // byte and the third only in the lowest byte, and both are copied.
  src->SetPixel(0, 0, 0x0000FF00);
  src->SetPixel(1, 0, 0xFF00FF00);
  src->SetPixel(2, 0, 0x0000FF01);
  auto dst = MakeDib(3, 1, 0x11111111);
  dst->BltKey(src.get(), 0, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x11111111u);
  EXPECT_EQ(dst->GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(dst->GetPixel(2, 0), 0x0000FF01u);
}

// Every SIMD lane and the scalar tail agree with the per-pixel formula.
TEST(RasterFormula, WideRowsMatchPixelFormula) {
  // A width of 37 is odd, so groups of 2, 4 or 8 pixels leave a remainder for the tail code.
  auto src = RandomDib(37, 3, 1);
  auto base = RandomDib(37, 3, 2);
  // a few alpha values at the edges of the formulas
  const uint8_t alphas[] = {0, 1, 128, 254, 255};
  for (int x = 0; x < 37; ++x) {
    uint32_t p = src->GetPixel(x, 1);
    // The five alpha values repeat along the row, and 5 shares no factor with 4, so each value
    // reaches each position in a group of four.
    src->SetPixel(x, 1, (p & 0xFFFFFF) | uint32_t(alphas[x % 5]) << 24);
  }
  const uint32_t sf = 0x00C08040, df = 0x003F7FBF;
  for (int op = 0; op < 3; ++op) {
    // Built from the same seed as base, so base still holds the pixels from before the call when
    // the results are compared.
    auto dst = RandomDib(37, 3, 2);
    if (op == 0) dst->BltAlpha(src.get(), 0, 0, nullptr, nullptr, nullptr);
    if (op == 1) dst->BltBlend(src.get(), 0, 0, df, sf, nullptr, nullptr, nullptr);
    if (op == 2) dst->BltAlphaBlend(src.get(), 0, 0, df, sf, nullptr, nullptr, nullptr);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 37; ++x) {
        const uint32_t s = src->GetPixel(x, y), d = base->GetPixel(x, y);
        const uint32_t a = s >> 24;
        uint32_t expect = 0;
        for (int c = 0; c < 4; ++c) {
          const uint32_t S = (s >> (8 * c)) & 255, D = (d >> (8 * c)) & 255;
          const uint32_t Fs = (sf >> (8 * c)) & 255, Fd = (df >> (8 * c)) & 255;
          uint32_t v = 0;
          if (op == 0) v = c == 3 ? 0 : (S * a >> 8) + (D * (256 - a) >> 8);
          if (op == 1) v = std::min<uint32_t>(255, (S * Fs >> 8) + (D * Fd >> 8));
          if (op == 2 && c < 3) {
            const uint32_t a2 = a == 255 ? 256 : a;
            // With these factors Wd equals 255 - Ws. In byte 2, Fs = 192 and Fd = 63: alpha 128
            // gives Ws = 128 * 192 >> 8 = 96 and Wd = 255 - 96 = 159.
            v = std::min<uint32_t>(255, (S * (a2 * Fs >> 8) >> 8) + (D * (255 - (a2 * (255 - Fd) >> 8)) >> 8));
          }
          expect |= v << (8 * c);
        }
        // These overrides must follow the channel loop, because a pixel taken whole also keeps its
        // alpha byte, which the loop set to 0.
        if (op == 0 && a == 255) expect = s;
        if ((op == 0 || op == 2) && a == 0) expect = d;
        ASSERT_EQ(dst->GetPixel(x, y), expect) << "op " << op << " at " << x << "," << y;
      }
  }
}

TEST(Raster, SameSurfaceOverlapReadsTheOldPixels) {
  auto d = CoordDib(16, 16);
  const RECT r{0, 0, 12, 12};
  // The target lies below and to the right of its source on the same surface, so copying rows from
  // the top down would overwrite rows still to be read. The second block moves up and left, where
  // the opposite order would do the damage.
  d->Blt(d.get(), 3, 2, &r, nullptr, nullptr);
  for (int y = 2; y < 14; ++y)
    for (int x = 3; x < 15; ++x) ASSERT_EQ(d->GetPixel(x, y), uint32_t(y - 2) << 16 | uint32_t(x - 3));
  auto e = CoordDib(16, 16);
  const RECT r2{4, 4, 16, 16};
  e->Blt(e.get(), 0, 0, &r2, nullptr, nullptr);
  EXPECT_EQ(e->GetPixel(0, 0), (4u << 16) | 4u);
  EXPECT_EQ(e->GetPixel(11, 11), (15u << 16) | 15u);
  // Stretched onto itself: the same as from a separate copy.
  auto f = CoordDib(16, 16);
  auto copy = CoordDib(16, 16);
  auto g = CoordDib(16, 16);
  // A 7x5 area is grown to 14x15 over part of itself. No copy order is assumed; the result only
  // has to equal a stretch from an untouched twin.
  BltStretch(f.get(), 2, 1, 14, 15, f.get(), 0, 0, 7, 5);
  BltStretch(g.get(), 2, 1, 14, 15, copy.get(), 0, 0, 7, 5);
  EXPECT_EQ(Snapshot(*f), Snapshot(*g));
}

}  // namespace
