// Quad mapping, rotation with zoom and the displacement copy.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/dib.h"
#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

constexpr uint32_t kUntouched = 0xFEEDFACE;

// Pixel (x, y) holds x in the low word and y in the high word.
std::unique_ptr<CDib> CoordDib(int w, int h) {
  auto d = MakeDib(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel(x, y, uint32_t(y) << 16 | uint32_t(x));
  return d;
}

TEST(Quad, RectToSameSquareFillsAllButLastRowAndColumn) {
  auto src = CoordDib(100, 100);
  auto dst = MakeDib(120, 120, kUntouched);
  const POINT q[4] = {{0, 0}, {99, 0}, {0, 99}, {99, 99}};
  EXPECT_EQ(dst->MapRectToQuad(src.get(), nullptr, q, nullptr), 0);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inside = x <= 98 && y <= 98;
      ASSERT_EQ(dst->GetPixel(x, y) != kUntouched, inside) << x << "," << y;
    }
  for (int y = 0; y <= 98; ++y) {
    EXPECT_EQ(dst->GetPixel(0, y) & 0xFFFF, 0u) << y;
    EXPECT_EQ(dst->GetPixel(98, y) & 0xFFFF, 99u) << y;
    // each row is drawn with the boundaries one step down
    EXPECT_EQ(dst->GetPixel(50, y) >> 16, uint32_t(y + 1)) << y;
  }
}

TEST(Quad, QuadToRectUsesWholeSpan) {
  auto src = CoordDib(100, 100);
  auto dst = MakeDib(100, 100, kUntouched);
  const POINT sq[4] = {{0, 0}, {99, 0}, {0, 99}, {99, 99}};
  const RECT r{0, 0, 100, 100};
  EXPECT_EQ(dst->MapQuadToRect(src.get(), sq, &r, nullptr), 0);
  for (int y = 0; y <= 98; ++y)
    for (int x = 0; x <= 98; ++x) ASSERT_EQ(dst->GetPixel(x, y), uint32_t(y + 1) << 16 | uint32_t(x)) << x << "," << y;
  EXPECT_EQ(dst->GetPixel(99, 0), kUntouched);
}

TEST(Quad, CrossedQuadDrawsNothing) {
  auto src = CoordDib(50, 50);
  auto dst = MakeDib(64, 64, kUntouched);
  const POINT q[4] = {{0, 0}, {10, 50}, {0, 60}, {20, 10}};
  EXPECT_EQ(dst->MapRectToQuad(src.get(), nullptr, q, nullptr), 1);
  EXPECT_EQ(dst->MapQuad(src.get(), q, q, nullptr, 0), 1);
  for (uint32_t p : Snapshot(*dst)) ASSERT_EQ(p, kUntouched);
}

TEST(Quad, DegenerateAndFlatQuadsDoNotFault) {
  auto src = CoordDib(20, 20);
  auto dst = MakeDib(40, 40, kUntouched);
  auto blended = MakeDib(40, 40, kUntouched);
  const POINT cases[][4] = {
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},        // a point
      {{0, 10}, {30, 10}, {0, 10}, {30, 10}},  // a line
      {{0, 0}, {30, 0}, {10, 20}, {10, 20}},   // a triangle with a flat top
      {{10, 0}, {10, 0}, {0, 20}, {30, 20}},   // a triangle with a flat bottom
      {{0, 0}, {30, 5}, {0, 5}, {30, 30}},     // middle rows equal
      {{-100, -100}, {200, -90}, {-90, 200}, {210, 210}},  // far outside on all sides
  };
  for (const auto& q : cases) {
    dst->MapRectToQuad(src.get(), nullptr, q, nullptr);
    dst->MapQuadToRect(src.get(), q, nullptr, nullptr);
    blended->MapQuadBlend(src.get(), q, q, 0x808080, 0x7F7F7F, nullptr, 0);
  }
  // Every drawn pixel came from the source.
  for (uint32_t p : Snapshot(*dst))
    if (p != kUntouched) {
      ASSERT_TRUE((p & 0xFFFF) < 20 && (p >> 16) < 20) << std::hex << p;
    }
}

TEST(Quad, SamplesOutsideSourceLeaveDestination) {
  auto src = CoordDib(10, 10);
  auto dst = MakeDib(30, 30, kUntouched);
  // The source quad reaches beyond the source on the right and bottom.
  const POINT sq[4] = {{0, 0}, {19, 0}, {0, 19}, {19, 19}};
  const POINT dq[4] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
  dst->MapQuad(src.get(), sq, dq, nullptr, 0);
  int drawn = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (dst->GetPixel(x, y) != kUntouched) {
        ++drawn;
        EXPECT_LT(x, 12);
        EXPECT_LT(y, 12);
      }
  EXPECT_GT(drawn, 60);
}

TEST(Quad, KeyedAndBlendedFlavours) {
  auto src = MakeDib(4, 4, 0x00204080);
  src->SetPixel(1, 1, 0x0000FF00);  // the key
  src->SetPixel(2, 2, 0xFF00FF00);  // not the key: alpha differs
  const POINT sq[4] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
  const RECT r{0, 0, 4, 4};
  auto keyed = MakeDib(4, 4, kUntouched);
  keyed->MapQuadToRectKey(src.get(), sq, &r, nullptr);
  auto plain = MakeDib(4, 4, kUntouched);
  plain->MapQuadToRect(src.get(), sq, &r, nullptr);
  // Row y samples source row y + 1 (edge mode 1, step 1 per row).
  EXPECT_EQ(plain->GetPixel(1, 0), 0x0000FF00u);
  EXPECT_EQ(keyed->GetPixel(1, 0), kUntouched);
  EXPECT_EQ(keyed->GetPixel(2, 1), 0xFF00FF00u);
  EXPECT_EQ(keyed->GetPixel(0, 0), 0x00204080u);

  auto blended = MakeDib(4, 4, 0xFF402010);
  blended->MapQuadToRectKeyBlend(src.get(), sq, &r, 0x808080, 0x808080, nullptr);
  // min(255, S*128>>8 + D*128>>8) per colour, alpha 0
  EXPECT_EQ(blended->GetPixel(0, 0), 0x00303048u);
  EXPECT_EQ(blended->GetPixel(1, 0), 0xFF402010u);  // keyed pixel skipped
}

// Drawing through a clip, or partly off the surface, gives exactly the
// pixels of the unclipped drawing.
TEST(Quad, ClippingAndOffsetsMatchUnclippedDrawing) {
  auto src = RandomDib(64, 48, 7);
  const double a = 30 * std::acos(-1.0) / 180;
  POINT q[4];
  const double cx = 100, cy = 90;
  const double corners[4][2] = {{-32, -24}, {32, -24}, {-32, 24}, {32, 24}};
  for (int i = 0; i < 4; ++i) {
    q[i].x = int(cx + std::cos(a) * corners[i][0] * 2 - std::sin(a) * corners[i][1] * 2);
    q[i].y = int(cy + std::sin(a) * corners[i][0] * 2 + std::cos(a) * corners[i][1] * 2);
  }
  auto full = MakeDib(200, 180, kUntouched);
  full->MapRectToQuad(src.get(), nullptr, q, nullptr);

  RECT clip{60, 70, 130, 111};
  auto clipped = MakeDib(200, 180, kUntouched);
  clipped->MapRectToQuad(src.get(), nullptr, q, &clip);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool in = x >= 60 && x < 130 && y >= 70 && y < 111;
      ASSERT_EQ(clipped->GetPixel(x, y), in ? full->GetPixel(x, y) : kUntouched) << x << "," << y;
    }

  POINT shifted[4];
  for (int i = 0; i < 4; ++i) shifted[i] = POINT{q[i].x - 90, q[i].y - 80};
  auto small = MakeDib(60, 50, kUntouched);
  small->MapRectToQuad(src.get(), nullptr, shifted, nullptr);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(small->GetPixel(x, y), full->GetPixel(x + 90, y + 80)) << x << "," << y;
}

TEST(Quad, LargePicturesUseWideArithmetic) {
  // 4100 columns: 4100 << 20 overflows 32 bits.
  auto src = CoordDib(4100, 2);
  auto dst = MakeDib(4100, 2, kUntouched);
  const RECT sr{0, 0, 4100, 2};
  const POINT q[4] = {{0, 0}, {4099, 0}, {0, 2}, {4099, 2}};
  dst->MapRectToQuad(src.get(), &sr, q, nullptr);
  EXPECT_EQ(dst->GetPixel(0, 0) & 0xFFFF, 0u);
  EXPECT_EQ(dst->GetPixel(4098, 0) & 0xFFFF, 4099u);
  EXPECT_EQ(dst->GetPixel(2049, 1) & 0xFFFF, 2049u);
  EXPECT_EQ(dst->GetPixel(2049, 1) >> 16, 1u);
}

TEST(RotatedQuad, Corners) {
  auto src = MakeDib(100, 60);
  POINT q[4];
  ASSERT_EQ(BuildRotatedQuad(q, src.get(), nullptr, 10, 20, 0, 65536, 0), 0);
  const POINT same[4] = {{10, 20}, {110, 20}, {10, 80}, {110, 80}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(q[i].x == same[i].x && q[i].y == same[i].y) << i;
  ASSERT_EQ(BuildRotatedQuad(q, src.get(), nullptr, 10, 20, 0, 32768, 0), 0);
  EXPECT_EQ(q[3].x, 60);
  EXPECT_EQ(q[3].y, 50);

  auto square = MakeDib(100, 100);
  ASSERT_EQ(BuildRotatedQuad(q, square.get(), nullptr, 0, 0, 90, 65536, 4), 0);
  // top-left goes to the bottom-left, top-right to the top-left
  EXPECT_EQ(q[0].x, 0);
  EXPECT_EQ(q[0].y, 100);
  EXPECT_EQ(q[1].x, 0);
  EXPECT_EQ(q[1].y, 0);
  EXPECT_EQ(q[3].x, 100);
  EXPECT_EQ(q[3].y, 0);

  EXPECT_EQ(BuildRotatedQuad(q, nullptr, nullptr, 0, 0, 0, 65536, 0), -1);
  EXPECT_EQ(BuildRotatedQuad(q, src.get(), nullptr, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(BuildRotatedQuad(q, src.get(), nullptr, 0, 0, 0, 1, 0), 1);  // rounds to 0 x 0
  const RECT empty{5, 5, 5, 9};
  EXPECT_EQ(BuildRotatedQuad(q, src.get(), &empty, 0, 0, 0, 65536, 0), 1);
}

TEST(RotatedQuad, RotateZoomDrawsTurnedPicture) {
  auto src = CoordDib(40, 40);
  auto dst = MakeDib(100, 100, kUntouched);
  EXPECT_EQ(dst->RotateZoom(src.get(), nullptr, 30, 30, 180, 65536, 4, nullptr), 0);
  // Half a turn about the centre: near the top-left lies the source's bottom-right.
  const uint32_t p = dst->GetPixel(32, 32);
  EXPECT_GT(p & 0xFFFF, 30u);
  EXPECT_GT(p >> 16, 30u);
  auto none = MakeDib(10, 10, kUntouched);
  EXPECT_EQ(none->RotateZoom(src.get(), nullptr, 0, 0, 45, 0, 0, nullptr), 0);
  for (uint32_t v : Snapshot(*none)) ASSERT_EQ(v, kUntouched);
}

TEST(Displace, OffsetsMoveSamplesAndStayInsideSource) {
  auto src = CoordDib(8, 8);
  auto dst = MakeDib(8, 8, kUntouched);
  CDisplaceMap map;
  map.Resize(8, 8);
  map.GetRows()[2][3] = POINT{1, 2};
  map.GetRows()[0][0] = POINT{-5, 0};  // outside the source: pixel kept
  dst->BltDisplace(src.get(), &map, 0, 0, nullptr, nullptr);
  EXPECT_EQ(dst->GetPixel(3, 2), (4u << 16) | 4u);
  EXPECT_EQ(dst->GetPixel(5, 5), (5u << 16) | 5u);
  EXPECT_EQ(dst->GetPixel(0, 0), kUntouched);
  map.MakePinch(8, 8, 0);
  for (const POINT& p : map.offsets) ASSERT_TRUE(p.x == 0 && p.y == 0);
  map.MakePinch(8, 8, 2);
  EXPECT_EQ(map.GetRows()[4][6].x, -1);  // x = 2 from the centre
  EXPECT_EQ(map.GetRows()[0][0].x, 0);   // outside the circle
}

}  // namespace
