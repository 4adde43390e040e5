/*
 * Turns a paint rectangle into a list of back-buffer copies and trims single copies to what can be
 * shown. PlanPaint shifts the copies by the quake offset without checking bounds, so its results
 * can reach outside the window. ClipPaintBlit does the bounding.
 */
#include "app/paint.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kW = 800, kH = 600;

// Cuts [d, d+n) to [lo, hi) and moves s with it.
void Cut(int& d, int& s, int& n, int lo, int hi) {
  // With d -5, s 0, n 10 and lo 0, the result is d 0, s 5, n 5.
  if (d < lo) {
    s += lo - d;
    n -= lo - d;
    d = lo;
  }
  if (d + n > hi) n = hi - d;
}
}  // namespace

std::vector<SPaintBlit> PlanPaint(const RECT& r, bool quakeActive, int quakeKind,
                                  const std::function<int(int)>& offset, const std::function<int()>& phase) {
  std::vector<SPaintBlit> out;
  const int w = r.right - r.left, h = r.bottom - r.top;
  auto at = [&](int dx, int dy) { out.push_back(SPaintBlit{dx, dy, r.left, r.top, w, h}); };
  if (!quakeActive) {
    at(r.left, r.top);
    return out;
  }
  switch (quakeKind) {
    case 0: at(r.left + int16_t(offset(0)), r.top); break;
    case 1: at(r.left, r.top + int16_t(offset(0))); break;
    case 2:
    case 3:
    case 4:
    case 5: {
      const int d = int16_t(offset(0));
      const int p = phase();
      const int sign = quakeKind <= 3 ? 1 : -1;
      // A phase other than 1 or 2 adds no copy, so the list stays empty.
      if (p == 1)
        at(r.left + sign * d, r.top + d);
      else if (p == 2)
        at(r.left - sign * d, r.top + d);
      break;
    }
    case 6:
      for (int y = 0; y < kH; ++y) out.push_back(SPaintBlit{r.left + int16_t(offset(y)), y, r.left, y, w, 1});
      break;
    case 7:
      for (int y = 0; y < kH; ++y) out.push_back(SPaintBlit{r.left, y, r.left, y + int16_t(offset(y)), w, 1});
      break;
    case 10: at(r.left, r.top); break;
    default: break;
  }
  return out;
}

bool ClipPaintBlit(SPaintBlit& b, const RECT& paint) {
  // The source must lie inside the back buffer...
  Cut(b.sx, b.dx, b.w, 0, kW);
  Cut(b.sy, b.dy, b.h, 0, kH);
  // ...and what is drawn inside the window and the paint rectangle.
  Cut(b.dx, b.sx, b.w, std::max(0, int(paint.left)), std::min(kW, int(paint.right)));
  Cut(b.dy, b.sy, b.h, std::max(0, int(paint.top)), std::min(kH, int(paint.bottom)));
  // Cut can leave a negative size when nothing overlaps, hence the test for more than zero.
  return b.w > 0 && b.h > 0;
}
