// Randomised sweep of rectangles, stretches and quads on guard-bordered
// surfaces: nothing is written outside the clip, nothing is read outside the
// source rectangle, and 1:1 copies match a direct pixel loop.
#include <gtest/gtest.h>

#include <random>

#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

// The whole destination starts with this value, inside the clip as well. Only the border is
// checked for it later.
constexpr uint32_t kGuard = 0x13579BDF;     // destination border
constexpr uint32_t kSentinel = 0xDEADBEEF;  // source border
// Width of the frame on each side, so a source with a usable width of 1 is 7 pixels wide.
constexpr int kBorder = 3;

struct Pair {
  std::unique_ptr<CDib> src, dst;
  // Both rectangles are half open and lie kBorder pixels inside their surfaces, which leaves room
  // to notice small overruns without leaving the allocation.
  RECT inner;  // the source's usable rectangle
  RECT clip;   // the destination's drawable rectangle
};

Pair Make(std::mt19937& rng) {
  // Both ends are included, so surfaces with a usable size of one pixel do occur.
  auto dim = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Pair s;
  const int sw = dim(1, 40), sh = dim(1, 40);
  s.src = MakeDib(sw + 2 * kBorder, sh + 2 * kBorder, kSentinel);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      uint32_t v = rng();
      // A random pixel must not look like the border. Flipping the lowest bit keeps it different,
      // so a sentinel found in the destination can only have been read from outside inner.
      if (v == kSentinel) v ^= 1;
      s.src->SetPixel(x + kBorder, y + kBorder, v);
    }
  s.inner = RECT{kBorder, kBorder, kBorder + sw, kBorder + sh};
  const int dw = dim(1, 50), dh = dim(1, 50);
  s.dst = MakeDib(dw + 2 * kBorder, dh + 2 * kBorder, kGuard);
  s.clip = RECT{kBorder, kBorder, kBorder + dw, kBorder + dh};
  return s;
}

RECT RandomRectIn(std::mt19937& rng, const RECT& r) {
  // The upper ends are included because right and bottom are exclusive edges: the rectangle can
  // reach the end of r, and it can also be empty.
  std::uniform_int_distribution<int> x(r.left, r.right), y(r.top, r.bottom);
  int l = x(rng), rr = x(rng), t = y(rng), b = y(rng);
  // One time in eight the corners stay unordered, so the drawing calls also meet rectangles whose
  // right is less than their left.
  if (rng() % 8 != 0) {  // mostly proper rectangles, sometimes inverted ones
    if (l > rr) std::swap(l, rr);
    if (t > b) std::swap(t, b);
  }
  return RECT{l, t, rr, b};
}

// A failed ASSERT only leaves this helper, not the test that called it. Callers that want to stop
// have to ask HasFatalFailure.
void ExpectGuardsIntact(const Pair& s) {
  for (int y = 0; y < s.dst->GetHeight(); ++y)
    for (int x = 0; x < s.dst->GetWidth(); ++x) {
      const bool in = x >= s.clip.left && x < s.clip.right && y >= s.clip.top && y < s.clip.bottom;
      if (!in) {
        ASSERT_EQ(s.dst->GetPixel(x, y), kGuard) << "wrote outside the clip at " << x << "," << y;
      }
    }
}

void ExpectNoSentinel(const Pair& s) {
  for (uint32_t p : Snapshot(*s.dst)) ASSERT_NE(p, kSentinel) << "read outside the source rectangle";
}

TEST(Sweep, OneToOneCopiesMatchPixelLoop) {
  std::mt19937 rng(1234);
  for (int iter = 0; iter < 1500; ++iter) {
    Pair s = Make(rng);
    const RECT sr = RandomRectIn(rng, s.inner);
    const int x = std::uniform_int_distribution<int>(-50, 60)(rng);
    const int y = std::uniform_int_distribution<int>(-50, 60)(rng);
    const std::vector<uint32_t> before = Snapshot(*s.dst);
    // A copy is passed because drawing calls may write the cut clip back, and the checks below
    // need the original.
    RECT clip = s.clip;
    s.dst->Blt(s.src.get(), x, y, &sr, nullptr, &clip);
    const int W = s.dst->GetWidth();
    for (int py = 0; py < s.dst->GetHeight(); ++py)
      for (int px = 0; px < W; ++px) {
        // This runs the copy backwards: with sr.left = 5 and x = -2, destination column 3 must
        // show source column 5 + 3 + 2 = 10. An inverted or empty sr makes inSrc false everywhere,
        // so the destination must then equal the snapshot.
        const int sx = sr.left + (px - x), sy = sr.top + (py - y);
        const bool inClip = px >= s.clip.left && px < s.clip.right && py >= s.clip.top && py < s.clip.bottom;
        const bool inSrc = sx >= sr.left && sx < sr.right && sy >= sr.top && sy < sr.bottom;
        const uint32_t expect = inClip && inSrc ? s.src->GetPixel(sx, sy) : before[size_t(py) * W + px];
        ASSERT_EQ(s.dst->GetPixel(px, py), expect) << "iter " << iter << " at " << px << "," << py;
      }
  }
}

TEST(Sweep, StretchesAndBlendsStayInside) {
  std::mt19937 rng(99);
  for (int iter = 0; iter < 2500; ++iter) {
    Pair s = Make(rng);
    const RECT sr = RandomRectIn(rng, s.inner);
    const int x = std::uniform_int_distribution<int>(-70, 60)(rng);
    const int y = std::uniform_int_distribution<int>(-70, 60)(rng);
    // Sizes from -3 up include zero and negative ones, which must leave the guards intact like any
    // other size.
    const SIZE size{std::uniform_int_distribution<int>(-3, 90)(rng), std::uniform_int_distribution<int>(-3, 90)(rng)};
    RECT clip = s.clip;
    switch (iter % 5) {
      case 0:
        s.dst->Blt(s.src.get(), x, y, &sr, &size, &clip);
        break;
      case 1:
        s.dst->BltKey(s.src.get(), x, y, &sr, &size, &clip);
        break;
      case 2:
        s.dst->BltAlpha(s.src.get(), x, y, &sr, &size, &clip);
        break;
      case 3:
        s.dst->BltBlend(s.src.get(), x, y, 0x404040, 0xBFBFBF, &sr, &size, &clip);
        break;
      case 4:
        s.dst->BltAlphaBlend(s.src.get(), x, y, 0x404040, 0xBFBFBF, &sr, &size, &clip);
        break;
    }
    ExpectGuardsIntact(s);
    // A blend mixes what it reads into new values, so a sentinel would not be recognisable there.
    // The plain copy moves source pixels unchanged.
    if (iter % 5 == 0) ExpectNoSentinel(s);
    // Picks up the failures from the helpers, reports the values of this round and ends the sweep,
    // so one fault does not flood the log.
    if (HasFatalFailure()) {
      ADD_FAILURE() << "iter " << iter << " x " << x << " y " << y << " size " << size.cx << "x" << size.cy;
      return;
    }
  }
}

TEST(Sweep, QuadsAndRotationsStayInside) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> coord(-60, 110);
  for (int iter = 0; iter < 2500; ++iter) {
    Pair s = Make(rng);
    RECT sr = RandomRectIn(rng, s.inner);
    // Empty and inverted rectangles are replaced by the full usable area, so each mapping here
    // starts from a real source rectangle.
    if (sr.left >= sr.right || sr.top >= sr.bottom) sr = s.inner;
    POINT q[4];
    // The corners are independent, so the quads may be crossed, flat, mirrored or wholly off the
    // surface.
    for (POINT& p : q) p = POINT{coord(rng), coord(rng)};
    RECT clip = s.clip;
    switch (iter % 4) {
      case 0:
        s.dst->MapRectToQuad(s.src.get(), &sr, q, &clip);
        break;
      case 1:
        s.dst->MapRectToQuadBlend(s.src.get(), &sr, q, 0x808080, 0x7F7F7F, &clip);
        break;
      case 2: {
        const int angle = std::uniform_int_distribution<int>(-400, 400)(rng);
        // The range runs through zero, so negative and vanishing zoom values are drawn too.
        const int zoom = std::uniform_int_distribution<int>(-20000, 200000)(rng);
        s.dst->RotateZoom(s.src.get(), &sr, coord(rng), coord(rng), angle, zoom, int(rng() % 6), &clip);
        break;
      }
      case 3: {
        // An arbitrary source quad may sample anywhere: still never beyond the surface.
        POINT sq[4];
        for (POINT& p : sq) p = POINT{coord(rng), coord(rng)};
        s.dst->MapQuadKey(s.src.get(), sq, q, &clip, int(rng() % 2));
        break;
      }
    }
    ExpectGuardsIntact(s);
    // Only the unblended rectangle mapping and the rotation are checked. Blending changes the
    // values, and in case 3 the source quad may cover the border, so a sentinel would be
    // legitimate there.
    if (iter % 4 == 0 || iter % 4 == 2) ExpectNoSentinel(s);
    if (HasFatalFailure()) {
      ADD_FAILURE() << "iter " << iter;
      return;
    }
  }
}

TEST(Sweep, HelpersAndBlendsOnRandomAreas) {
  std::mt19937 rng(777);
  // Origins may lie outside both surfaces and lengths may be zero or negative. These calls take no
  // clip, so limiting the area to the surfaces is left to the functions themselves.
  std::uniform_int_distribution<int> pos(-60, 60), len(-5, 80);
  // One object serves all rounds, so it meets surfaces of a different size from call to call.
  CBlend blend;
  for (int iter = 0; iter < 2000; ++iter) {
    Pair s = Make(rng);
    const int x = pos(rng), y = pos(rng), sx = pos(rng), sy = pos(rng), w = len(rng), h = len(rng);
    CDib* d = s.dst.get();
    CDib* src = s.src.get();
    switch (iter % 10) {
      case 0: BltNegative(d, x, y, src, sx, sy, w, h); break;
      case 1: BltBrightness(d, x, y, src, sx, sy, w, h, 200); break;
      case 2: blend.AddAlpha(d, x, y, src, sx, sy, w, h, 300); break;
      case 3: blend.Multiply(d, x, y, src, sx, sy, w, h, 100); break;
      case 4: blend.ComposeLayer(d, x, y, src, sx, sy, w, h, 0); break;
      case 5: blend.StretchAddAlpha(d, x, y, w, h, src, sx, sy, len(rng), len(rng), 256); break;
      case 6: blend.StretchAdd(d, x, y, w, h, src, sx, sy, len(rng), len(rng), 1); break;
      // The same surface is passed as both sources, here and in the crossfade below.
      case 7: blend.AddTwo(d, x, y, src, src, sx, sy, w, h, 90); break;
      case 8: BltStretchAlphaLevel(d, x, y, w, h, src, sx, sy, len(rng), len(rng), 100); break;
      case 9: BltCrossfade(d, x, y, src, src, sx, sy, w, h, 77); break;
    }
    // Raw-pixel drawers may use the whole destination: only the sanitizers
    // judge them here.
  }
}

}  // namespace
