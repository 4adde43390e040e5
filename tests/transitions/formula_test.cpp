// The per-pixel effects against their formulas worked out the plain way, one
// pixel at a time (square roots, cosines and divisions as written), so that
// the table-driven code is checked over a whole frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "gfx/transition.h"
#include "pictures.h"

using namespace transition_test;

namespace {

// Angles run 512 to a full turn and the result is 16.16 fixed point, truncated toward zero: index
// 64 is 45 degrees and gives 46340.
int Cos512(int64_t index) {
  // The remainder of a negative index is negative in C++, so 512 is added and the remainder taken
  // again: -128 becomes 384.
  const int64_t i = ((index % 512) + 512) % 512;
  return static_cast<int>(std::cos(static_cast<double>(i) * std::numbers::pi / 256.0) * 65536.0);
}

// Also 16.16 fixed point: offsets 3 and 4 give 5 * 65536. The swirl test subtracts two of these
// before shifting down, so the fractions count.
int64_t Dist(int64_t dy, int64_t dx) {
  return static_cast<int64_t>(std::sqrt(static_cast<double>(dy * dy + dx * dx)) * 65536.0);
}

}  // namespace

TEST(TransitionFormulas, RippleWholeFrame) {
  auto oldPic = MakeNoise(800, 600, 21), newPic = MakeNoise(800, 600, 22);
  for (int p : {1, 77, 128, 250}) {
    SCOPED_TRACE(testing::Message() << "progress " << p);
    // The effect has to leave the top byte of dst alone; 0xAB occurs in neither picture's alpha,
    // so a copied alpha would show.
    auto dst = MakeSolid(800, 600, 0xAB000000);
    DrawTransition(36, dst.get(), newPic.get(), oldPic.get(), 0, 0, 0, 0, 800, 600, p, 0);
    int wrong = 0;
    for (int i = 0; i < 600; ++i)
      for (int j = 0; j < 800; ++j) {
        // Adding 1 keeps r at 1 or more, so the divisions by rr hold at the centre pixel too.
        const int r = static_cast<int>(std::sqrt(double((i - 300) * (i - 300) + (j - 400) * (j - 400))) + 1);
        const int a = Cos512(8 * r - 64 * p - 128);
        const int rr = std::min(r, 512);
        // The cosine is cut to -8..8 and weakens with the radius: at r = 1 a full swing gives 511
        // * 8 / 512 = 7.
        const int m = (512 - rr) * (a >> 13) / 512;
        const int o = (i - 300) * m / rr;
        const int sx = std::min(std::max(j + m * (j - 400) / rr, 0), 792);
        const int sy = std::min(std::max(i + o, 0), 592);
        const uint32_t n = newPic->GetPixel(sx, sy), old = oldPic->GetPixel(j, i);
        uint32_t want = 0xAB000000u;
        for (int c = 0; c < 3; ++c) {
          // The vertical shift o also lights or darkens the pixel, which can leave 0..255, hence
          // the clamp below.
          const int v = 2 * o + (Channel(old, c) * (256 - p) >> 8) + (Channel(n, c) * p >> 8);
          want |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
        }
        // The count goes up for every wrong pixel, but only the first three are reported.
        if (dst->GetPixel(j, i) != want && wrong++ < 3) ADD_FAILURE() << "pixel " << j << "," << i;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TransitionFormulas, SwirlsWholeFrame) {
  auto oldPic = MakeNoise(800, 600, 31), newPic = MakeNoise(800, 600, 32);
  struct Case {
    int effect, param, p;
  };
  for (Case c : {Case{16, 0, 90}, Case{16, 1, 200}, Case{17, 0, 128}, Case{17, 1, 40}, Case{18, 0, 230}}) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " param " << c.param << " progress " << c.p);
    const int w = 800, h = 600, cx = 400, cy = 300, p = c.p;
    // What the frame starts from, and which picture is turned.
    const bool turnOld = c.param == 0 && c.effect != 18;
    const CDib* source = turnOld ? oldPic.get() : newPic.get();
    // Effect 18 has no base picture: it draws over what dst already holds, so the expectation
    // falls back to start.
    const CDib* base = c.effect == 18 ? nullptr : (c.param == 0 ? newPic.get() : oldPic.get());
    int k = c.param == 0 ? 2 * p : 2 * (256 - p);
    if (c.effect == 18) k = 2 * (255 - p);
    auto start = MakeNoise(800, 600, 33);
    auto dst = Copy(start.get());
    DrawTransition(c.effect, dst.get(), newPic.get(), oldPic.get(), 0, 0, 0, 0, w, h, p, c.param);
    const int64_t e = Dist(cy, cx);
    int wrong = 0;
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        const int dx = j - cx, dy = i - cy;
        // The turn grows toward the middle: delta is 0 at the corner (0,0) and 500 at the centre.
        const int64_t delta = (e - Dist(std::abs(dy), std::abs(dx))) >> 16;
        // With k = 256 and delta = 500 the product shifts down to 1000, 1000 % 512 is 488, and a
        // is 24. The outer remainder turns 512 into 0.
        const int a = static_cast<int>((512 - ((k * delta) >> 7) % 512) % 512);
        const int64_t cs = Cos512(a), sn = Cos512(a - 128);
        int64_t u = dx, v = dy;
        if (c.effect == 16) {
          const int div = c.param == 0 ? 256 - p : p;
          // Dividing by less than 256 reaches further out in the source, so the picture shrinks:
          // at p = 90 a dx of 100 becomes 25600 / 166 = 154.
          u = dx * 256 / div;
          v = dy * 256 / div;
        }
        // Each product is shifted on its own and rounds down; adding them before the shift could
        // move the sample by one pixel.
        const int64_t px = cx + (u * cs >> 16) - (v * sn >> 16);
        const int64_t py = cy + (v * cs >> 16) + (u * sn >> 16);
        const uint32_t before = base ? base->GetPixel(j, i) : start->GetPixel(j, i);
        uint32_t want = before;
        if (px >= 0 && py >= 0 && px < 800 && py < 600) {
          const uint32_t s = source->GetPixel(static_cast<int>(px), static_cast<int>(py));
          want = before & 0xFF000000u;
          for (int ch = 0; ch < 3; ++ch) {
            const int d = Channel(before, ch), sv = Channel(s, ch);
            int out = sv;
            if (c.effect == 17 && c.param == 0) out = (p * d + (256 - p) * sv) >> 8;
            if ((c.effect == 17 && c.param != 0) || c.effect == 18) out = (p * sv + (256 - p) * d) >> 8;
            want |= static_cast<uint32_t>(out) << (8 * ch);
          }
        }
        if (dst->GetPixel(j, i) != want && wrong++ < 3) ADD_FAILURE() << "pixel " << j << "," << i;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TransitionFormulas, SoftColumnWipesBlendEachColumnAsOneCrossfade) {
  auto newPic = MakeNoise(800, 600, 41), start = MakeNoise(800, 600, 42, 0xFF);
  for (int e : {62, 63, 66})
    for (int p : {1, 60, 128, 200, 254}) {
      SCOPED_TRACE(testing::Message() << "effect " << e << " progress " << p);
      auto dst = Copy(start.get()), want = Copy(start.get());
      DrawTransition(e, dst.get(), newPic.get(), nullptr, 0, 0, 0, 0, 800, 600, p, 0);
      // Column by column, as the lines are defined.
      auto column = [&](int col, int level) {
        // Columns beyond the frame are skipped, as the soft band of 256 columns enters and leaves
        // past the edges.
        if (col >= 0 && col < 800) BltCrossfade(want.get(), col, 0, newPic.get(), nullptr, col, 0, 1, 600, level);
      };
      for (int i = 0; i < 256; ++i) {
        // At p = 128 the front is column 528 with level 0, and the level rises by one for each
        // column behind it.
        if (e == 62) column((p * 33 >> 3) - i, i);
        // The mirror image of effect 62: at p = 128 the front is 800 - 528 = column 272.
        if (e == 63) column(1312 - ((p * 1056 >> 8) + 512) + i, i);
        if (e == 66) {
          const int edge = p * 1056 >> 9;
          // The two bands meet at column 400. At p = 60 the edge is 123, so i = 123 blends that
          // column twice, and the order of the calls matters.
          if (edge - i < 0) break;
          column(400 - edge + i, i);
          column(400 + edge - i, i);
        }
      }
      EXPECT_EQ(CountDiff(dst.get(), want.get()), 0);
    }
}
