/*
 * Paints shapes by walking the pixels of a box and giving each one a coverage from 0 to 1, which
 * Plot multiplies into the alpha and composites over the surface. Pixel bytes lie in memory as
 * blue, green, red, alpha. Discs, rings and lines derive the coverage from the distance to their
 * edge, so a pixel right on the edge gets half. SetRect goes round Plot and overwrites, which a
 * new surface needs for its first state. Pixels without a pointer are skipped, so shapes may hang
 * over the border.
 */
#include "demo/paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/dib.h"

namespace demo {
namespace {

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// The caller owns the returned surface. SetRect is needed here: Plot returns early at alpha 0, so
// a clear surface would keep whatever Create left in it.
CDib* NewSurface(int w, int h, uint32_t rgb, int alpha) {
  CDib* d = new CDib();
  d->Create(nullptr, w, h, 32);
  SetRect(d, 0, 0, w, h, rgb, alpha);
  return d;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = Clamp01(t);
  uint32_t out = 0;
  for (int s = 0; s <= 16; s += 8) {
    // Each channel is rounded on its own: black and white at t 0.5 give 127.5, so 128 or 0x80. The
    // top byte of the result stays 0.
    int v = int(std::lround(Channel(a, s) * (1 - t) + Channel(b, s) * t));
    out |= uint32_t(std::clamp(v, 0, 255)) << s;
  }
  return out;
}

void Plot(CDib* d, int x, int y, uint32_t rgb, int alpha, double coverage) {
  uint8_t* p = d->GetPixelPtr(x, y);
  if (!p) return;
  double as = Clamp01(alpha / 255.0 * coverage);
  if (as <= 0) return;
  if (as >= 1) {
    // Opaque paint replaces the pixel: what the blend below gives exactly.
    p[0] = uint8_t(Channel(rgb, 0));
    p[1] = uint8_t(Channel(rgb, 8));
    p[2] = uint8_t(Channel(rgb, 16));
    p[3] = 255;
    return;
  }
  double ad = p[3] / 255.0;
  // The two alphas join as coverages: 128 over 128 gives about 0.752, stored as 192. Over an
  // opaque pixel the result stays 255.
  double ao = as + ad * (1 - as);
  const int src[3] = {Channel(rgb, 0), Channel(rgb, 8), Channel(rgb, 16)};
  for (int i = 0; i < 3; ++i) {
    // Dividing by the joint alpha keeps the colour straight. On a clear pixel ad is 0 and the
    // source colour comes out unchanged, not darkened by what lay there.
    double c = ao > 0 ? (src[i] * as + p[i] * ad * (1 - as)) / ao : src[i];
    p[i] = uint8_t(std::clamp(int(std::lround(c)), 0, 255));
  }
  p[3] = uint8_t(std::clamp(int(std::lround(ao * 255)), 0, 255));
}

void SetRect(CDib* d, int x, int y, int w, int h, uint32_t rgb, int alpha) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      uint8_t* p = d->GetPixelPtr(i, j);
      if (!p) continue;
      p[0] = uint8_t(Channel(rgb, 0));
      p[1] = uint8_t(Channel(rgb, 8));
      p[2] = uint8_t(Channel(rgb, 16));
      p[3] = uint8_t(alpha);
    }
  }
}

void FillRect(CDib* d, int x, int y, int w, int h, uint32_t rgb, int alpha) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Plot(d, i, j, rgb, alpha);
}

void FillGradient(CDib* d, int x, int y, int w, int h, uint32_t from, uint32_t to, int alpha, bool horizontal) {
  // The colour depends on the column (or the row) alone: mixed once each.
  const int n = horizontal ? w : h;
  if (n <= 0) return;
  std::vector<uint32_t> colours(static_cast<size_t>(n));
  // Dividing by n - 1 lets the last step reach the end colour exactly; a single row or column
  // takes the start colour and avoids dividing by zero.
  for (int k = 0; k < n; ++k) colours[size_t(k)] = Mix(from, to, n > 1 ? double(k) / (n - 1) : 0);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) Plot(d, x + i, y + j, colours[size_t(horizontal ? i : j)], alpha);
}

void FillSoftBar(CDib* d, int x, int y, int w, int h, uint32_t rgb, int alpha) {
  double cy = y + (h - 1) / 2.0;
  double cx = x + (w - 1) / 2.0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // With h 32 the centre is 15.5 rows down, so the outermost rows still get 1/32 of the alpha.
      // The fourth power below keeps the length flat: halfway to an end it is still 0.94.
      double fy = 1 - std::fabs(j - cy) / (h / 2.0);
      double fx = 1 - std::pow(std::fabs(i - cx) / (w / 2.0), 4);
      Plot(d, i, j, rgb, alpha, Clamp01(fy) * Clamp01(fx));
    }
  }
}

void FillCircle(CDib* d, double cx, double cy, double r, uint32_t rgb, int alpha) {
  int x0 = int(std::floor(cx - r - 1)), x1 = int(std::ceil(cx + r + 1));
  int y0 = int(std::floor(cy - r - 1)), y1 = int(std::ceil(cy + r + 1));
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      double dist = std::hypot(i - cx, j - cy);
      // For r 10 the coverage is 1 up to distance 9.5, 0.5 at 10 and 0 from 10.5, a rim one pixel
      // wide.
      Plot(d, i, j, rgb, alpha, Clamp01(r - dist + 0.5));
    }
  }
}

void Ring(CDib* d, double cx, double cy, double r, double width, uint32_t rgb, int alpha) {
  double outer = r + width / 2;
  int x0 = int(std::floor(cx - outer - 1)), x1 = int(std::ceil(cx + outer + 1));
  int y0 = int(std::floor(cy - outer - 1)), y1 = int(std::ceil(cy + outer + 1));
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      double dist = std::fabs(std::hypot(i - cx, j - cy) - r);
      Plot(d, i, j, rgb, alpha, Clamp01(width / 2 - dist + 0.5));
    }
  }
}

void FillRoundRect(CDib* d, int x, int y, int w, int h, int radius, uint32_t rgb, int alpha) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // qx and qy measure how far the pixel lies outside the inner box, which is shrunk by the
      // radius. Both are 0 inside it, and only in the corners do both count, which rounds them.
      double qx = std::max({double(x + radius - i), 0.0, double(i - (x + w - 1 - radius))});
      double qy = std::max({double(y + radius - j), 0.0, double(j - (y + h - 1 - radius))});
      double dist = std::hypot(qx, qy);
      Plot(d, i, j, rgb, alpha, Clamp01(radius - dist + 0.5));
    }
  }
}

void Frame(CDib* d, int x, int y, int w, int h, int t, uint32_t rgb, int alpha) {
  FillRect(d, x, y, w, t, rgb, alpha);
  FillRect(d, x, y + h - t, w, t, rgb, alpha);
  // The sides leave out the rows of the top and bottom bars, or a translucent frame would be
  // painted twice in its corners.
  FillRect(d, x, y + t, t, h - 2 * t, rgb, alpha);
  FillRect(d, x + w - t, y + t, t, h - 2 * t, rgb, alpha);
}

void Line(CDib* d, double x0, double y0, double x1, double y1, double width, uint32_t rgb, int alpha) {
  double dx = x1 - x0, dy = y1 - y0;
  double len2 = dx * dx + dy * dy;
  int bx0 = int(std::floor(std::min(x0, x1) - width)), bx1 = int(std::ceil(std::max(x0, x1) + width));
  int by0 = int(std::floor(std::min(y0, y1) - width)), by1 = int(std::ceil(std::max(y0, y1) + width));
  for (int j = by0; j <= by1; ++j) {
    for (int i = bx0; i <= bx1; ++i) {
      // t is the nearest point along the segment. Clamping it rounds the ends, and a line of
      // length zero becomes a dot.
      double t = len2 > 0 ? Clamp01(((i - x0) * dx + (j - y0) * dy) / len2) : 0;
      double dist = std::hypot(i - (x0 + t * dx), j - (y0 + t * dy));
      Plot(d, i, j, rgb, alpha, Clamp01(width / 2 - dist + 0.5));
    }
  }
}

void Sparkles(CDib* d, int x, int y, int w, int h, int count, uint32_t rgb, int alpha, uint32_t seed) {
  // The shifts below can never leave 0, so a zero seed is replaced by 1.
  uint32_t s = seed ? seed : 1;
  auto next = [&s]() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  };
  for (int k = 0; k < count; ++k) {
    double px = x + double(next() % 10000) / 10000.0 * w;
    double py = y + double(next() % 10000) / 10000.0 * h;
    double r = 0.6 + double(next() % 100) / 60.0;
    // Each dot takes four numbers in the order x, y, radius, alpha; another order would scatter
    // the same seed differently. Radii run from 0.6 to 2.25.
    FillCircle(d, px, py, r, rgb, int(alpha * (0.4 + double(next() % 60) / 100.0)));
  }
}

}  // namespace demo
