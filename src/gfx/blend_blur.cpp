/*
 * Averages each colour byte over 2 * pairs + 1 source rows, keeping one running sum per column and
 * channel so that a row costs the same however tall the window is.
 */
#include <algorithm>
#include <vector>

#include "gfx/blend.h"
#include "gfx/blt.h"

bool CBlend::BlurVerticalPairs(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int pairs) {
  // The running sums read rows already written when drawing in place.
  if (pairs < 0 || src == dst) return false;
  SBlitArea a{x, y, sx, sy, w, h};
  if (!src || !ClipBlitArea(a, dst, src)) return false;
  const int srcH = src->GetHeight();
  const uint32_t taps = 2 * static_cast<uint32_t>(pairs) + 1;
  // A running sum down each column: one add and one subtract a row.
  std::vector<uint32_t> sum(static_cast<size_t>(a.w) * 3);
  auto row = [&](int r) { return src->GetPixelPtr(a.sx, std::clamp(r, 0, srcH - 1)); };
  auto add = [&](int r, int sign) {
    const uint8_t* p = row(r);
    for (int i = 0; i < a.w; ++i)
      for (int c = 0; c < 3; ++c) sum[size_t(i) * 3 + c] += static_cast<uint32_t>(sign * p[i * 4 + c]);
  };
  // Fills the window for the top row. Clamped rows count each time they come up: with pairs 2 at
  // source row 0 of a tall surface, row 0 is added three times out of five.
  for (int k = -pairs; k <= pairs; ++k) add(a.sy + k, 1);
  std::vector<uint8_t> out(static_cast<size_t>(a.w) * 4);
  for (int j = 0; j < a.h; ++j) {
    const uint8_t* s = row(a.sy + j);
    for (int i = 0; i < a.w; ++i) {
      for (int c = 0; c < 3; ++c) out[size_t(i) * 4 + c] = static_cast<uint8_t>(sum[size_t(i) * 3 + c] / taps);
      // Alpha is not averaged; it comes from the centre row.
      out[size_t(i) * 4 + 3] = s[i * 4 + 3];
    }
    if (j + 1 < a.h) {
      add(a.sy + j + 1 + pairs, 1);
      add(a.sy + j - pairs, -1);
    }
    std::copy(out.begin(), out.end(), dst->GetPixelPtr(a.x, a.y + j));
  }
  return true;
}
