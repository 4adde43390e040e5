// Drawing helpers: level thresholds, crossfades, raw-pixel copies, and the
// clipping helper the raw-pixel drawers share.
#include <gtest/gtest.h>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

// Each colour byte of the destination is 64 and its alpha byte is 0, so a blended result with a
// zero top byte shows that the blend did not carry the source's alpha over.
constexpr uint32_t kDst = 0x00404040;
constexpr uint32_t kSrc = 0x80C8C8C8;  // colour 200, alpha 128

// At level 128 the alpha family gives Ws 64 and Wd 191, so 200 * 64 >> 8 = 50 plus 64 * 191 >> 8 =
// 47 makes 97, or 0x61. The blend family ignores the source alpha: 100 + 31 = 131, or 0x83.
TEST(BltLevels, ThresholdsOfTheThreeFamilies) {
  // What one pixel becomes, per family and level.
  struct Case {
    int level;
    uint32_t alphaLevel;    // BltRectAlphaLevel and BltStretchAlphaLevel
    uint32_t stretchBlend;  // BltStretchBlend
    uint32_t crossfade;     // BltCrossfade without a base
  };
  // Alpha level l below 255: Ws = 128 * l >> 8, Wd = 255 - Ws; from 255 the
  // alpha copy 200 * 128 >> 8 + 64 * 128 >> 8. Blend: 200 * l >> 8 + 64 * (255 - l) >> 8.
  const Case cases[] = {
      {0, kDst, kDst, kDst},
      {1, 0x003F3F3F, 0x003F3F3F, 0x003F3F3F},
      {128, 0x00616161, 0x00838383, 0x00838383},
      {254, 0x00838383, 0x00C6C6C6, 0x00C6C6C6},
      {255, 0x00848484, 0x00C7C7C7, 0x00C7C7C7},
      {256, 0x00848484, kSrc, kSrc},
      {0x10000, kDst, kDst, kDst},  // taken as 16-bit: 0
      {0x10080, 0x00616161, 0x00838383, 0x00838383},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level);
    auto src = MakeDib(2, 2, kSrc);
    // Each drawer blends into what is already there, so each one needs a fresh destination.
    // Sharing one surface would feed one result into the next.
    auto d1 = MakeDib(2, 2, kDst), d2 = MakeDib(2, 2, kDst), d3 = MakeDib(2, 2, kDst), d4 = MakeDib(2, 2, kDst);
    EXPECT_TRUE(BltRectAlphaLevel(d1.get(), 0, 0, src.get(), 0, 0, 2, 2, c.level));
    // A single source pixel is stretched over 2 by 2, so reading (1, 1) afterwards also shows that
    // the stretch reached the far corner.
    EXPECT_TRUE(BltStretchAlphaLevel(d2.get(), 0, 0, 2, 2, src.get(), 0, 0, 1, 1, c.level));
    EXPECT_TRUE(BltStretchBlend(d3.get(), 0, 0, 2, 2, src.get(), 12345, 0, 0, 1, 1, c.level));
    EXPECT_TRUE(BltCrossfade(d4.get(), 0, 0, src.get(), nullptr, 0, 0, 2, 2, c.level));
    EXPECT_EQ(d1->GetPixel(1, 1), c.alphaLevel);
    EXPECT_EQ(d2->GetPixel(1, 1), c.alphaLevel);
    EXPECT_EQ(d3->GetPixel(1, 1), c.stretchBlend);
    EXPECT_EQ(d4->GetPixel(1, 1), c.crossfade);
  }
}

TEST(BltCopies, RectStretchAndBltToAgree) {
  auto src = RandomDib(30, 20, 3);
  auto a = MakeDib(40, 40, 1), b = MakeDib(40, 40, 1), c = MakeDib(40, 40, 1);
  // The area starts three rows above the destination, so the clip must advance the source by the
  // same three rows. Destination (5, 0) then comes from source row 1 + 3 = 4, which is checked
  // below.
  EXPECT_TRUE(BltRect(a.get(), 5, -3, src.get(), 2, 1, 20, 15));
  EXPECT_TRUE(src->BltTo(b.get(), 5, -3, 2, 1, 20, 15));
  // Equal source and destination sizes make the stretch a one-to-one copy, so it has to match the
  // plain copies pixel for pixel, alpha included.
  EXPECT_TRUE(BltStretch(c.get(), 5, -3, 20, 15, src.get(), 2, 1, 20, 15));
  EXPECT_EQ(Snapshot(*a), Snapshot(*b));
  EXPECT_EQ(Snapshot(*a), Snapshot(*c));
  EXPECT_EQ(a->GetPixel(5, 0), src->GetPixel(2, 4));
  // Nothing to draw still reports true.
  EXPECT_TRUE(BltRect(a.get(), 0, 0, src.get(), 0, 0, 0, 5));
  EXPECT_TRUE(BltRect(a.get(), 0, 0, src.get(), 0, 0, 5, 0));
  CDib failed;  // a picture that did not load
  EXPECT_TRUE(BltRect(a.get(), 0, 0, &failed, 0, 0, 10, 10));
  // b was not touched after the first comparison, so it serves as the reference that the three
  // empty draws left a unchanged.
  EXPECT_EQ(Snapshot(*a), Snapshot(*b));
  EXPECT_TRUE(BltRectAlpha(a.get(), 0, 0, src.get(), 0, 0, 30, 20));
}

TEST(BltCopies, StretchBlendOpaqueAtFullLevel) {
  auto src = MakeDib(2, 1);
  src->SetPixel(0, 0, 0x11111111);
  src->SetPixel(1, 0, 0x22222222);
  auto dst = MakeDib(4, 2, 0);
  // Level 256 stores the source pixels whole, including their top byte. The single source row has
  // to fill both destination rows.
  BltStretchBlend(dst.get(), 0, 0, 4, 2, src.get(), 0, 0, 0, 2, 1, 256);
  // The stepping error starts one below -dw, so the second column comes late.
  const uint32_t expect[] = {0x11111111, 0x11111111, 0x11111111, 0x22222222};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst->GetPixel(x, y), expect[x]);
}

TEST(Crossfade, MethodAndHelper) {
  auto black = MakeDib(4, 4, 0);
  auto white = MakeDib(4, 4, 0x00FFFFFF);
  auto dst = MakeDib(4, 4, 0x00123456);
  // The first picture is the base and the second lies over it: 255 * 128 >> 8 = 127, or 0x7F, with
  // black adding nothing.
  EXPECT_TRUE(dst->Crossfade(black.get(), 0, 0, white.get(), 0, 0, 4, 4, 128, 0));
  EXPECT_EQ(dst->GetPixel(3, 3), 0x007F7F7Fu);
  EXPECT_TRUE(dst->Crossfade(black.get(), 0, 0, white.get(), 0, 0, 4, 4, 256, 0));
  EXPECT_EQ(dst->GetPixel(3, 3), 0x00FFFFFFu);
  // Level 255 still blends: one step darker than the over picture.
  EXPECT_TRUE(dst->Crossfade(black.get(), 0, 0, white.get(), 0, 0, 4, 4, 255, 0));
  EXPECT_EQ(dst->GetPixel(0, 0), 0x00FEFEFEu);
  auto d2 = MakeDib(4, 4, 0x00123456);
  EXPECT_TRUE(d2->Crossfade(black.get(), 0, 0, white.get(), 0, 0, 4, 4, 0, 0));
  // Level 0 leaves the destination as it was. It does not copy the base, which would have turned
  // the pixel black.
  EXPECT_EQ(d2->GetPixel(0, 0), 0x00123456u);
  // The helper takes the over picture first and the base second, the reverse of the method. The
  // old destination pixel must not leak in: blending with its red byte 0x12 would give 127 + 8
  // instead of 127.
  EXPECT_TRUE(BltCrossfade(d2.get(), 0, 0, white.get(), black.get(), 0, 0, 4, 4, 128));
  EXPECT_EQ(d2->GetPixel(0, 0), 0x007F7F7Fu);
}

TEST(RawPixels, NegativeAndBrightness) {
  auto src = MakeDib(3, 3, Px(10, 20, 30, 200));
  auto dst = MakeDib(3, 3, 0x99999999);
  EXPECT_TRUE(BltNegative(dst.get(), 0, 0, src.get(), 0, 0, 3, 3));
  // Colours become 255 minus themselves, so 10, 20, 30 turn into 245, 235, 225, while alpha is
  // cleared rather than inverted.
  EXPECT_EQ(dst->GetPixel(2, 2), Px(245, 235, 225, 0));
  EXPECT_EQ(src->GetPixel(2, 2), Px(10, 20, 30, 200));
  auto bright = MakeDib(3, 3, 0xFFFFFFFF - 1);
  // A pixel of all ones shows whether the bytes are scaled apart from each other. At level 128
  // each must become 255 * 128 >> 8 = 127, with no carry into its neighbour.
  src->SetPixel(1, 1, 0xFFFFFFFF);
  EXPECT_TRUE(BltBrightness(bright.get(), 0, 0, src.get(), 0, 0, 3, 3, 128));
  EXPECT_EQ(bright->GetPixel(1, 1), 0x7F7F7F7Fu);
  // Alpha is scaled along with the colours here: 200 * 128 >> 8 = 100.
  EXPECT_EQ(bright->GetPixel(0, 0), Px(5, 10, 15, 100));
  EXPECT_TRUE(BltBrightness(bright.get(), 0, 0, src.get(), 0, 0, 3, 3, 256));
  EXPECT_EQ(bright->GetPixel(0, 0), Px(10, 20, 30, 200));
  // Above 256 the bytes stay whole (clamped to 256).
  EXPECT_TRUE(BltBrightness(bright.get(), 0, 0, src.get(), 0, 0, 3, 3, 1000));
  EXPECT_EQ(bright->GetPixel(1, 1), 0xFFFFFFFFu);
  const uint32_t before = dst->GetPixel(0, 0);
  EXPECT_TRUE(BltNothing(dst.get(), 0, 0, src.get(), 0, 0, 3, 3));
  EXPECT_EQ(dst->GetPixel(0, 0), before);
}

TEST(RawPixels, ClippedAtEveryEdgeOfBothSurfaces) {
  auto src = RandomDib(10, 8, 5);
  struct Case {
    const char* name;
    int x, y, sx, sy, w, h;
  };
  const Case cases[] = {
      {"left and top of destination", -3, -2, 0, 0, 10, 8},
      {"right and bottom of destination", 8, 9, 0, 0, 10, 8},
      {"negative source origin", 2, 2, -4, -1, 10, 8},
      {"source overhang", 0, 0, 6, 5, 10, 8},
      {"entirely outside", 50, 50, 0, 0, 4, 4},
      {"huge", -100000, -100000, 0, 0, 200000, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dst = MakeDib(12, 12, kDst);
    // BltNegative stands in for the raw-pixel drawers. The expectation below is worked out for
    // each pixel from the unclipped request, so it does not depend on the clipping code.
    BltNegative(dst.get(), c.x, c.y, src.get(), c.sx, c.sy, c.w, c.h);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        // Cutting the left or top edge must not shift the picture. In the first case destination
        // (0, 0) shows source (3, 2). In the huge case it would need source column 100000, so
        // nothing is drawn.
        const int sx = c.sx + (x - c.x), sy = c.sy + (y - c.y);
        const bool inArea = x >= c.x && y >= c.y && int64_t{x} < int64_t{c.x} + c.w && int64_t{y} < int64_t{c.y} + c.h;
        const bool inSrc = sx >= 0 && sy >= 0 && sx < 10 && sy < 8;
        const uint32_t expect = inArea && inSrc ? (~src->GetPixel(sx, sy) & 0xFFFFFF) : kDst;
        ASSERT_EQ(dst->GetPixel(x, y), expect) << x << "," << y;
      }
  }
}

TEST(ClipBlitArea, CutsAgainstAllSurfaces) {
  auto dst = MakeDib(100, 50);
  auto s1 = MakeDib(30, 30);
  auto s2 = MakeDib(20, 40);
  // The fields are x, y, sx, sy, w, h. One source origin serves both sources, so a cut at either
  // origin moves the other one too.
  SBlitArea a{-5, 10, 2, -3, 50, 50};
  ASSERT_TRUE(ClipBlitArea(a, dst.get(), s1.get(), s2.get()));
  // x -5 -> 0 moves sx to 7; sy -3 -> 0 moves y to 13; width cut by s2 (20 - 7).
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.sx, 7);
  EXPECT_EQ(a.y, 13);
  EXPECT_EQ(a.sy, 0);
  EXPECT_EQ(a.w, 13);
  // The two top cuts leave 47 rows and the destination has 37 left below row 13, but the first
  // source holds just 30.
  EXPECT_EQ(a.h, 30);
  SBlitArea none{0, 0, 0, 0, 10, 10};
  CDib empty;
  EXPECT_FALSE(ClipBlitArea(none, dst.get(), &empty));
  // A missing source is allowed, as the last case shows, so it is the destination without pixels
  // that causes this refusal.
  EXPECT_FALSE(ClipBlitArea(none, &empty, nullptr));
  EXPECT_FALSE(ClipBlitArea(none, nullptr, s1.get()));
  SBlitArea zero{0, 0, 0, 0, 0, 10};
  EXPECT_FALSE(ClipBlitArea(zero, dst.get(), s1.get()));
  // With no source given, the destination alone limits the area: 100 - 90 = 10 columns and 50 - 45
  // = 5 rows.
  SBlitArea only{90, 45, 0, 0, 20, 20};
  ASSERT_TRUE(ClipBlitArea(only, dst.get(), nullptr));
  EXPECT_EQ(only.w, 10);
  EXPECT_EQ(only.h, 5);
}

}  // namespace
