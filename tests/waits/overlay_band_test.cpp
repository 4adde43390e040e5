// The overlay band: the overlay picture wrapped across y 110..489 of the
// back buffer, one pixel further every 166 ms.
#include <gtest/gtest.h>

#include "harness/fx_fixture.h"

namespace {

using fx::Px;

// Every pixel names its column and row.
uint32_t Named(int x, int y) {
  return static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
         static_cast<uint32_t>((x >> 8) | (y >> 8) << 4);
}

CDib* NamedPicture(int w, int h) {
  CDib* d = fx::Solid(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel(x, y, 0xFF000000u | Named(x, y));
  return d;
}

class OverlayBandTest : public fx::FxTest {
 protected:
  void SetOverlay(CDib* d) {
    fx::Replace(g_dibOverlay, d);
    e().overlayScroll = 0;
    e().overlayTime = plat::TimeMs();
  }
  void TearDown() override {
    fx::Replace(g_dibOverlay, nullptr);
    fx::FxTest::TearDown();
  }
  // The band shows the picture from column `scroll`, wrapped; rows from 75.
  void ExpectBand(int w, int rows, int scroll) {
    for (int x : {0, 1, 299, 300, 555, 799})
      for (int y : {110, 111, 110 + rows - 1}) {
        EXPECT_EQ(Px(Back(), x, y), Named((x + scroll) % w, y - 110 + 75)) << x << "," << y << " scroll " << scroll;
      }
    for (int x : {0, 400, 799}) {
      EXPECT_EQ(Px(Back(), x, 109), fx::kOld) << x;
      EXPECT_EQ(Px(Back(), x, 110 + rows), fx::kOld) << x;
    }
  }
};

TEST_F(OverlayBandTest, MovesOnePixelEvery166MsAndWraps) {
  SetOverlay(NamedPicture(300, 500));
  const struct {
    uint32_t advance;
    int scroll;
  } steps[] = {{0, 0}, {165, 0}, {1, 1}, {166 * 3, 4}, {166 * 300, 4}, {166 * 297 + 100, 1}, {66, 2}};
  for (const auto& s : steps) {
    plat::AdvanceVirtualTime(s.advance);
    e().DrawOverlayBand();
    EXPECT_EQ(e().overlayScroll, s.scroll);
    ExpectBand(300, 380, s.scroll);
  }
}

TEST_F(OverlayBandTest, PicturesWiderOrShorterThanTheBandAndNoPicture) {
  SetOverlay(NamedPicture(1000, 200));  // 125 rows from row 75
  e().overlayScroll = 900;
  e().DrawOverlayBand();
  ExpectBand(1000, 125, 900);

  fx::Replace(cdib[CDIB_BACK_BUFFER], fx::Solid(800, 600, fx::kOld));
  SetOverlay(new CDib());  // an overlay that did not load
  e().DrawOverlayBand();
  SetOverlay(nullptr);
  e().DrawOverlayBand();
  SetOverlay(NamedPicture(50, 60));  // no rows from 75 on
  e().DrawOverlayBand();
  for (int y : {110, 300, 489}) EXPECT_EQ(Px(Back(), 400, y), fx::kOld);
}

}  // namespace
