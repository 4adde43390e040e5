// The vertical blur over pairs of rows the bench scenes draw with.
#include <gtest/gtest.h>

#include "gfx/blend.h"
#include "gfx/dib.h"

namespace {

// A 4x12 surface, black but for one row of grey 210 (and alpha 255).
std::unique_ptr<CDib> OneBrightRow(int row) {
  auto d = std::make_unique<CDib>();
  d->Create(nullptr, 4, 12, 32);
  d->FillRect(0, 0, 4, 12, 0);
  d->FillRect(0, row, 4, 1, 0xD2D2D2);
  return d;
}

TEST(BlurVerticalPairs, EachRowIsTheMeanOfItsNeighbourhoodWithTheEdgesRepeated) {
  struct Case {
    int brightRow, pairs;
    int expect[12];  // blue of column 0, row by row
  } cases[] = {
      {5, 0, {0, 0, 0, 0, 0, 210, 0, 0, 0, 0, 0, 0}},
      {5, 1, {0, 0, 0, 0, 70, 70, 70, 0, 0, 0, 0, 0}},
      {5, 2, {0, 0, 0, 42, 42, 42, 42, 42, 0, 0, 0, 0}},
      // The top row stands in for the rows above it: counted for each.
      {0, 2, {126, 84, 42, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {11, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70, 140}},
  };
  for (const Case& c : cases) {
    auto src = OneBrightRow(c.brightRow);
    CDib dst;
    dst.Create(nullptr, 4, 12, 32);
    ASSERT_TRUE(CBlend().BlurVerticalPairs(&dst, 0, 0, src.get(), 0, 0, 4, 12, c.pairs));
    for (int y = 0; y < 12; ++y) {
      EXPECT_EQ(dst.GetPixelPtr(0, y)[0], c.expect[y]) << "row " << c.brightRow << " pairs " << c.pairs << " y " << y;
      EXPECT_EQ(dst.GetPixelPtr(3, y)[2], c.expect[y]);
    }
  }
}

TEST(BlurVerticalPairs, RefusesToDrawInPlaceOrWithoutPixels) {
  auto src = OneBrightRow(3);
  EXPECT_FALSE(CBlend().BlurVerticalPairs(src.get(), 0, 0, src.get(), 0, 0, 4, 12, 2));
  EXPECT_EQ(src->GetPixelPtr(0, 3)[0], 210);
  CDib empty;
  EXPECT_FALSE(CBlend().BlurVerticalPairs(src.get(), 0, 0, &empty, 0, 0, 4, 12, 2));
  EXPECT_FALSE(CBlend().BlurVerticalPairs(&empty, 0, 0, src.get(), 0, 0, 4, 12, 2));
}

}  // namespace
