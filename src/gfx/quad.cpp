// Scanline quad mapping (keyed, opaque, blended), rotation with zoom, the
// empty operation and the displacement copy.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "gfx/blt.h"

#include "gfx/dib.h"
#include "gfx/simd.h"

namespace {

// Maps a source quad onto a destination quad row by row, in fixed point with 20 fraction bits. The
// public CDibCore calls pick a flavour, turn rectangles or rotation values into four corners and
// end in MapQuadImpl. There SetupQuadSpans sorts the corners and builds a left and a right
// Boundary; both are stepped down the rows, and their positions on a row give one span of source
// samples to copy, key or blend. BltDisplace works apart from this: it clips through ClipSetup and
// shifts its reads by the offsets a CDisplaceMap holds.
constexpr int kFrac = 20;
// Coordinates beyond this are refused, which keeps every fixed-point value
// and product well inside 64 bits.
constexpr int64_t kCoordLimit = int64_t{1} << 24;

// Chooses the inner loop of MapQuadImpl. The two keyed flavours leave the destination pixel where
// the sample equals the source's colour key; only the two blending ones read the df and sf
// factors.
enum class Flavour { kOpaque, kKey, kBlend, kKeyBlend };

// A destination corner paired with the source point that lands on it. The values are whole pixels
// here and are shifted by kFrac when a Boundary takes them over.
struct Vertex {
  int64_t x, y;  // destination
  int64_t u, v;  // source
  // Position in the caller's array. It breaks ties between equal points and leads from the sorted
  // order back to the corner's neighbours.
  int index;
};

// Sort order of the destination vertices: by y, then by x.
bool CompareQuadVertex(const Vertex& a, const Vertex& b) {
  if (a.y != b.y) return a.y < b.y;
  if (a.x != b.x) return a.x < b.x;
  // Without this last tie-break two coinciding corners would compare equal and std::sort could put
  // them in either order.
  return a.index < b.index;
}

// One boundary of the filled area: walks outline edges from the top vertex
// down to the bottom one.
struct Boundary {
  const Vertex* chain[4] = {};
  int count = 0;  // vertices in the chain
  int edge = 0;   // current edge: chain[edge] -> chain[edge + 1]
  // Position on the outline and its source point at the current row, with kFrac fraction bits; the
  // second set is what one row adds to them.
  int64_t x = 0, u = 0, v = 0;
  int64_t dx = 0, du = 0, dv = 0;

  void SetSteps() {
    const Vertex& a = *chain[edge];
    const Vertex& b = *chain[edge + 1];
    const int64_t height = b.y - a.y;
    // A flat edge has no rows to spread its width over. Zero steps avoid the division by zero, and
    // Advance moves past such an edge unless it is the last of the chain.
    if (height <= 0) {
      dx = du = dv = 0;
      return;
    }
    // An edge from x = 10 to x = 20 over 4 rows gives 2.5 pixels a row, held as 2.5 * 2^20. The
    // division drops what lies below the last fraction bit.
    dx = ((b.x - a.x) << kFrac) / height;
    du = ((b.u - a.u) << kFrac) / height;
    dv = ((b.v - a.v) << kFrac) / height;
  }
  // Takes the next edge when the current one ends at or above row r.
  void Advance(int64_t r) {
    // The test on count keeps one edge in hand, so chain[edge + 1] stays valid in SetSteps. The
    // source point restarts exactly at the new vertex, while x is carried on from the edge above;
    // this is why SetupQuadSpans places x itself for a flat top.
    while (edge + 2 < count && chain[edge + 1]->y <= r) {
      ++edge;
      u = chain[edge]->u << kFrac;
      v = chain[edge]->v << kFrac;
      SetSteps();
    }
  }
  // Moves k rows in one multiplication, so skipping rows above the clip costs the same however
  // many there are.
  void Step(int64_t k) {
    x += dx * k;
    u += du * k;
    v += dv * k;
  }
};

// Rounds toward +infinity, so that a span's last sample reaches the right
// boundary's source point from either side.
int64_t DivUp(int64_t a, int64_t b) {
  // Integer division cuts toward zero, which is already upward for a negative quotient. Only a
  // positive one with a remainder needs the extra 1: 7 / 2 gives 4, -7 / 2 gives -3.
  int64_t q = a / b;
  if ((a % b != 0) && ((a > 0) == (b > 0))) ++q;
  return q;
}

// Must pass before corners are shifted or multiplied. Taking the absolute value in long long also
// copes with the lowest 32-bit coordinate.
bool InRange(const POINT q[4]) {
  for (int i = 0; i < 4; ++i)
    if (std::llabs(q[i].x) > kCoordLimit || std::llabs(q[i].y) > kCoordLimit) return false;
  return true;
}

// Left and right boundaries of a destination quad. 1 when it cannot be filled.
int SetupQuadSpans(const POINT srcQuad[4], const POINT dstQuad[4], Vertex verts[4], Boundary& left,
                   Boundary& right, const Vertex* sorted[4]) {
  // The boundaries and sorted keep pointers into verts, so the caller's array has to outlive them;
  // order is only a scratch copy for the sort.
  for (int i = 0; i < 4; ++i) verts[i] = Vertex{dstQuad[i].x, dstQuad[i].y, srcQuad[i].x, srcQuad[i].y, i};
  Vertex order[4] = {verts[0], verts[1], verts[2], verts[3]};
  std::sort(order, order + 4, CompareQuadVertex);
  for (int i = 0; i < 4; ++i) sorted[i] = &verts[order[i].index];
  // Outline order 0, 1, 3, 2: neighbours and opposite of each vertex.
  static constexpr int kNeighbours[4][2] = {{1, 2}, {0, 3}, {0, 3}, {1, 2}};
  // Both tables rely on the corner order that RectToQuad and BuildRotatedQuad produce: the
  // diagonals are 0-3 and 1-2.
  static constexpr int kOpposite[4] = {3, 2, 1, 0};
  const Vertex* top = sorted[0];
  const int t = top->index;
  const Vertex* n1 = &verts[kNeighbours[t][0]];
  const Vertex* n2 = &verts[kNeighbours[t][1]];
  const Vertex* opp = &verts[kOpposite[t]];
  // If the corner opposite the top one ranks second, both neighbours rank below it. A row can then
  // cross the outline more than twice, which one left and one right boundary cannot describe.
  if (sorted[1] == opp) return 1;
  // The sign tells on which side n1 lies, with y growing downwards. For n1 at (10, 0) and n2 at
  // (0, 10) from the top, the product is 100, so n1 goes right and n2 left.
  const int64_t cross = (n1->x - top->x) * (n2->y - top->y) - (n1->y - top->y) * (n2->x - top->x);
  const Vertex* ln = cross > 0 ? n2 : n1;
  const Vertex* rn = cross > 0 ? n1 : n2;
  const Vertex* bottom = sorted[3];
  // Follows the outline from the top through first until the bottom vertex is reached. If the
  // bottom is the opposite corner, both chains hold three vertices; if it is a neighbour, that
  // side has two and the other side all four.
  auto build = [&](Boundary& b, const Vertex* first, const Vertex* other) {
    b.chain[0] = top;
    b.chain[1] = first;
    b.count = 2;
    if (first != bottom) {
      b.chain[b.count++] = opp;
      if (opp != bottom) b.chain[b.count++] = other;
    }
    b.edge = 0;
    b.x = top->x << kFrac;
    b.u = top->u << kFrac;
    b.v = top->v << kFrac;
    b.SetSteps();
  };
  build(left, ln, rn);
  build(right, rn, ln);
  // With a flat top, the side leading to the second vertex starts there.
  if (sorted[1]->y == top->y) {
    if (ln == sorted[1]) left.x = ln->x << kFrac;
    if (rn == sorted[1]) right.x = rn->x << kFrac;
  }
  return 0;
}

// Shared worker of the mapping and rotation calls. Returns 1 when SetupQuadSpans refuses the shape
// and 0 otherwise, including the cases where nothing is drawn. With edgeMode 0 the last sample of
// a span reaches the right boundary's source point; with another value it stops one step short.
int MapQuadImpl(CDibCore* dc, CDib* src, const POINT srcQuad[4], const POINT dstQuad[4], uint32_t df, uint32_t sf,
                RECT* clip, int edgeMode, Flavour fl) {
  if (!src || !src->core || !srcQuad || !dstQuad) return 0;
  RECT c;
  if (clip) {
    // The caller's rectangle is both input and output, so it is changed by the call and the rows
    // and columns below follow what ClipRect leaves in it.
    dc->ClipRect(clip, clip);
    c = *clip;
  } else {
    c = dc->rect;
  }
  if (!InRange(srcQuad) || !InRange(dstQuad)) {
    std::fprintf(stderr, "quad: coordinates out of range, nothing drawn\n");
    return 0;
  }
  Vertex verts[4];
  Boundary left, right;
  const Vertex* sorted[4];
  if (SetupQuadSpans(srcQuad, dstQuad, verts, left, right, sorted) != 0) return 1;
  const CDibCore* sc = src->core;
  if (!dc->bits || !sc->bits || c.left >= c.right || c.top >= c.bottom) return 0;
  const uint32_t key = sc->colorKey;
  // The right and bottom of the source's rect serve as its width and height, so samples are tested
  // against the whole surface and not against the source quad.
  const int64_t srcW = sc->rect.right, srcH = sc->rect.bottom;
  const uint8_t* srcBits = sc->bits;
  const int64_t srcPitch = sc->pitch;

  std::vector<uint32_t> samples, blended;
  const int64_t yTop = sorted[0]->y, yBottom = sorted[3]->y;
  // Three sections between the sorted heights. No corner lies strictly inside a section, so each
  // boundary keeps to one edge there and needs Advance only at the section's start.
  const int64_t bounds[4] = {yTop, sorted[1]->y, sorted[2]->y, yBottom};
  for (int s = 0; s < 3; ++s) {
    const int64_t s0 = bounds[s], s1 = bounds[s + 1];
    // Corners on the same height leave a section without rows, yet the boundaries still have to
    // pass the edge that ends there.
    if (s1 <= s0) {
      left.Advance(s1);
      right.Advance(s1);
      continue;
    }
    left.Advance(s0);
    right.Advance(s0);
    // Rows above the clip only move the boundaries on.
    int64_t r = s0;
    if (r < c.top) {
      const int64_t skip = std::min<int64_t>(c.top, s1) - r;
      left.Step(skip);
      right.Step(skip);
      r += skip;
    }
    const int64_t drawEnd = std::min<int64_t>(s1, c.bottom);
    for (; r < drawEnd; ++r) {
      // The step comes before the drawing, so row r uses the boundaries at r + 1. A quad from y =
      // 0 to y = 10 therefore fills rows 0 to 9.
      left.Step(1);
      right.Step(1);
      const int64_t xl = left.x >> kFrac;
      // The right boundary's column is not part of the span. Boundaries that meet or have crossed
      // give no width and the row is left alone.
      const int64_t n = (right.x >> kFrac) - xl;
      if (n <= 0) continue;
      int64_t u = left.u, v = left.v, du = 0, dv = 0;
      // A single pixel takes the left source point with zero steps, which also avoids dividing by
      // n - 1 = 0.
      if (n >= 2) {
        // For five pixels over source positions 0 to 8, mode 0 divides by 4 and samples 0, 2, 4,
        // 6, 8. Other modes divide by 5, so the samples are 0, 1.6, 3.2, 4.8 and 6.4 and the next
        // span could begin at 8.
        const int64_t len = edgeMode == 0 ? n - 1 : n;
        du = DivUp(right.u - left.u, len);
        dv = DivUp(right.v - left.v, len);
      }
      int64_t first = xl, last = xl + n;  // [first, last)
      // Columns cut off at the left still use up source distance; without this the picture would
      // slide along with the clip edge.
      if (first < c.left) {
        u += du * (c.left - first);
        v += dv * (c.left - first);
        first = c.left;
      }
      last = std::min<int64_t>(last, c.right);
      if (first >= last) continue;
      // Samples move linearly, so those inside the source form one run:
      // trim the outside ones at both ends (they leave the destination).
      auto inside = [&](int64_t k) {
        // The right shift rounds down, so a position of -0.5 becomes -1 and is rejected. A
        // division would turn it into 0 and let it in.
        const int64_t su = (u + du * k) >> kFrac, sv = (v + dv * k) >> kFrac;
        return su >= 0 && sv >= 0 && su < srcW && sv < srcH;
      };
      int64_t k0 = 0, k1 = last - first;
      while (k0 < k1 && !inside(k0)) ++k0;
      while (k1 > k0 && !inside(k1 - 1)) --k1;
      if (k0 >= k1) continue;
      // d points at column first, and k counts from there, so the loops below write from d[k0] on
      // and the source position is moved by the same k0.
      uint32_t* d = reinterpret_cast<uint32_t*>(dc->rows[r]) + first;
      u += du * k0;
      v += dv * k0;
      switch (fl) {
        case Flavour::kOpaque:
          for (int64_t k = k0; k < k1; ++k, u += du, v += dv)
            d[k] = *reinterpret_cast<const uint32_t*>(srcBits + (v >> kFrac) * srcPitch + ((u >> kFrac) << 2));
          break;
        case Flavour::kKey:
          for (int64_t k = k0; k < k1; ++k, u += du, v += dv) {
            const uint32_t s = *reinterpret_cast<const uint32_t*>(srcBits + (v >> kFrac) * srcPitch + ((u >> kFrac) << 2));
            if (s != key) d[k] = s;
          }
          break;
        case Flavour::kBlend:
        case Flavour::kKeyBlend: {
          // Here a pixel drawn earlier in the span can be the source of a later one. Gathering the
          // samples in advance would read the old values and change the result.
          if (sc == dc) {
            // Onto itself: each sample read after the pixels before it are drawn.
            for (int64_t k = k0; k < k1; ++k, u += du, v += dv) {
              const uint32_t s = *reinterpret_cast<const uint32_t*>(srcBits + (v >> kFrac) * srcPitch + ((u >> kFrac) << 2));
              if (fl == Flavour::kBlend || s != key) BlendColours(d + k, &s, 1, df, sf);
            }
            break;
          }
          // The span's samples first, then the blend kernel over the run.
          const int64_t count = k1 - k0;
          samples.resize(static_cast<size_t>(count));
          for (int64_t k = 0; k < count; ++k, u += du, v += dv)
            samples[k] = *reinterpret_cast<const uint32_t*>(srcBits + (v >> kFrac) * srcPitch + ((u >> kFrac) << 2));
          uint32_t* run = d + k0;
          if (fl == Flavour::kBlend) {
            BlendColours(run, samples.data(), static_cast<int>(count), df, sf);
          } else {
            // Keyed samples leave their pixels.
            blended.assign(run, run + count);
            BlendColours(blended.data(), samples.data(), static_cast<int>(count), df, sf);
            int64_t k = 0;
#if defined(__SSE2__)
            const __m128i keyV = _mm_set1_epi32(static_cast<int>(key));
            for (; k + 4 <= count; k += 4)
              simd::Store(run + k, simd::Select(_mm_cmpeq_epi32(simd::Load(&samples[k]), keyV), simd::Load(run + k),
                                                simd::Load(&blended[k])));
#endif
            // Takes the last 0 to 3 pixels, or the whole run where SSE2 is absent.
            for (; k < count; ++k)
              if (samples[k] != key) run[k] = blended[k];
          }
          break;
        }
      }
    }
    // Rows below the clip: the boundaries end the section where it ends.
    if (r < s1) {
      left.Step(s1 - r);
      right.Step(s1 - r);
    }
    if (s1 > c.bottom && s + 1 < 3) {
      // Nothing further down can be drawn.
      break;
    }
  }
  return 0;
}

// A RECT ends one past its last pixel while a quad names corner points, hence the - 1: a rectangle
// from 0 to 8 gets corners at 0 and 7.
void RectToQuad(const RECT& r, POINT q[4]) {
  q[0] = POINT{r.left, r.top};
  q[1] = POINT{r.right - 1, r.top};
  q[2] = POINT{r.left, r.bottom - 1};
  q[3] = POINT{r.right - 1, r.bottom - 1};
}

// Checks src itself because the default rectangle is read from src->core before MapQuadImpl can
// test it. Uses edge mode 0.
int MapRectToQuadImpl(CDibCore* dc, CDib* src, const RECT* srcRect, const POINT dstQuad[4], uint32_t df,
                      uint32_t sf, RECT* clip, Flavour fl) {
  if (!src || !src->core) return 0;
  POINT sq[4];
  RectToQuad(srcRect ? *srcRect : src->core->rect, sq);
  return MapQuadImpl(dc, src, sq, dstQuad, df, sf, clip, 0, fl);
}

// A null dstRect means the whole destination surface. Uses edge mode 1, so the span steps are
// divided by the full pixel count.
int MapQuadToRectImpl(CDibCore* dc, CDib* src, const POINT srcQuad[4], const RECT* dstRect, uint32_t df,
                      uint32_t sf, RECT* clip, Flavour fl) {
  POINT dq[4];
  RectToQuad(dstRect ? *dstRect : dc->rect, dq);
  return MapQuadImpl(dc, src, srcQuad, dq, df, sf, clip, 1, fl);
}

// Computes a * b / c in 64 bits, rounded to nearest with halves away from zero. For 5 * 32768 /
// 65536, half the divisor is added to 163840 and the quotient is 3; with a = -5 the sign is put
// back afterwards and gives -3. A zero divisor or a result outside 32 bits returns -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t p = int64_t{a} * b;
  const bool neg = (p < 0) != (c < 0);
  const int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -int64_t{c} : c;
  int64_t q = (ap + ac / 2) / ac;
  if (neg) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

int RotateImpl(CDibCore* dc, CDib* src, const RECT* srcRect, int x, int y, int angle, uint32_t df, uint32_t sf,
               int zoom, int pivot, RECT* clip, Flavour fl) {
  POINT q[4];
  // Either failure code, for a missing source or for an empty picture, ends the call as a
  // successful one that drew nothing.
  if (BuildRotatedQuad(q, src, srcRect, x, y, angle, zoom, pivot) != 0) return 0;
  return MapRectToQuadImpl(dc, src, srcRect, q, df, sf, clip, fl);
}

}  // namespace

// Scales the rectangle, places it at (x, y) and turns its corners about the pivot. Returns 0 with
// out filled, -1 without a source, and 1 when there is nothing to show; out is not written in the
// last two cases.
int BuildRotatedQuad(POINT out[4], CDib* src, const RECT* srcRect, int x, int y, int angle, int zoom, int pivot) {
  if (!src || !src->core) return -1;
  const RECT r = srcRect ? *srcRect : src->core->rect;
  if (zoom == 0 || r.right <= r.left || r.bottom <= r.top) return 1;
  // Zoom counts in 65536ths, so 65536 keeps the size and 32768 halves it. A negative zoom gives
  // negative sizes, which put the corners to the left of and above (x, y) before the turn.
  const int w = MulDiv(r.right - r.left, zoom, 65536);
  const int h = MulDiv(r.bottom - r.top, zoom, 65536);
  if (w == 0 || h == 0) return 1;
  int64_t px = x, py = y;
  // The pivot is the point that stays in place: 1 is the top right corner, 2 the bottom left, 3
  // the bottom right, 4 the centre and other values the top left.
  switch (pivot) {
    case 1:
      px = int64_t{x} + w;
      break;
    case 2:
      py = int64_t{y} + h;
      break;
    case 3:
      px = int64_t{x} + w;
      py = int64_t{y} + h;
      break;
    case 4:
      px = int64_t{x} + w / 2;
      py = int64_t{y} + h / 2;
      break;
    default:
      break;
  }
  // The angle is in degrees. The minus makes positive angles turn counterclockwise where y grows
  // downwards: at 90 an offset of (10, 0) becomes (0, -10).
  const double theta = -angle * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const int64_t xs[4] = {x, int64_t{x} + w, x, int64_t{x} + w};
  const int64_t ys[4] = {y, y, int64_t{y} + h, int64_t{y} + h};
  for (int i = 0; i < 4; ++i) {
    const double dx = static_cast<double>(xs[i] - px), dy = static_cast<double>(ys[i] - py);
    // Offsets are cut toward the pivot, so 3.7 and -3.7 become 3 and -3 and opposite sides shrink
    // alike.
    const double nx = std::trunc(c * dx - s * dy), ny = std::trunc(c * dy + s * dx);
    // Clamping keeps the conversion to 32 bits defined. A clamped value lies far beyond
    // kCoordLimit, so MapQuadImpl then refuses the quad.
    out[i].x = static_cast<int32_t>(std::clamp<double>(px + nx, INT32_MIN, INT32_MAX));
    out[i].y = static_cast<int32_t>(std::clamp<double>(py + ny, INT32_MIN, INT32_MAX));
  }
  return 0;
}

// The keyed and opaque calls pass zero factors because their flavours do not read them. The forms
// taking a rectangle have no edgeMode argument, since the helper they go through fixes it.
int CDibCore::MapQuadKey(CDib* src, const POINT sq[4], const POINT dq[4], RECT* clip, int edgeMode) {
  return MapQuadImpl(this, src, sq, dq, 0, 0, clip, edgeMode, Flavour::kKey);
}
int CDibCore::MapRectToQuadKey(CDib* src, const RECT* sr, const POINT dq[4], RECT* clip) {
  return MapRectToQuadImpl(this, src, sr, dq, 0, 0, clip, Flavour::kKey);
}
int CDibCore::MapQuadToRectKey(CDib* src, const POINT sq[4], const RECT* dr, RECT* clip) {
  return MapQuadToRectImpl(this, src, sq, dr, 0, 0, clip, Flavour::kKey);
}
int CDibCore::MapQuad(CDib* src, const POINT sq[4], const POINT dq[4], RECT* clip, int edgeMode) {
  return MapQuadImpl(this, src, sq, dq, 0, 0, clip, edgeMode, Flavour::kOpaque);
}
int CDibCore::MapRectToQuad(CDib* src, const RECT* sr, const POINT dq[4], RECT* clip) {
  return MapRectToQuadImpl(this, src, sr, dq, 0, 0, clip, Flavour::kOpaque);
}
int CDibCore::MapQuadToRect(CDib* src, const POINT sq[4], const RECT* dr, RECT* clip) {
  return MapQuadToRectImpl(this, src, sq, dr, 0, 0, clip, Flavour::kOpaque);
}
int CDibCore::MapQuadKeyBlend(CDib* src, const POINT sq[4], const POINT dq[4], uint32_t df, uint32_t sf, RECT* clip,
                              int edgeMode) {
  return MapQuadImpl(this, src, sq, dq, df, sf, clip, edgeMode, Flavour::kKeyBlend);
}
int CDibCore::MapRectToQuadKeyBlend(CDib* src, const RECT* sr, const POINT dq[4], uint32_t df, uint32_t sf,
                                    RECT* clip) {
  return MapRectToQuadImpl(this, src, sr, dq, df, sf, clip, Flavour::kKeyBlend);
}
int CDibCore::MapQuadToRectKeyBlend(CDib* src, const POINT sq[4], const RECT* dr, uint32_t df, uint32_t sf,
                                    RECT* clip) {
  return MapQuadToRectImpl(this, src, sq, dr, df, sf, clip, Flavour::kKeyBlend);
}
int CDibCore::MapQuadBlend(CDib* src, const POINT sq[4], const POINT dq[4], uint32_t df, uint32_t sf, RECT* clip,
                           int edgeMode) {
  return MapQuadImpl(this, src, sq, dq, df, sf, clip, edgeMode, Flavour::kBlend);
}
int CDibCore::MapRectToQuadBlend(CDib* src, const RECT* sr, const POINT dq[4], uint32_t df, uint32_t sf,
                                 RECT* clip) {
  return MapRectToQuadImpl(this, src, sr, dq, df, sf, clip, Flavour::kBlend);
}
int CDibCore::MapQuadToRectBlend(CDib* src, const POINT sq[4], const RECT* dr, uint32_t df, uint32_t sf,
                                 RECT* clip) {
  return MapQuadToRectImpl(this, src, sq, dr, df, sf, clip, Flavour::kBlend);
}
// The rotations differ only in flavour and share RotateImpl. A null sr means the whole source,
// both for the size of the quad and for the samples.
int CDibCore::RotateZoomKey(CDib* src, const RECT* sr, int x, int y, int angle, int zoom, int pivot, RECT* clip) {
  return RotateImpl(this, src, sr, x, y, angle, 0, 0, zoom, pivot, clip, Flavour::kKey);
}
int CDibCore::RotateZoom(CDib* src, const RECT* sr, int x, int y, int angle, int zoom, int pivot, RECT* clip) {
  return RotateImpl(this, src, sr, x, y, angle, 0, 0, zoom, pivot, clip, Flavour::kOpaque);
}
int CDibCore::RotateZoomKeyBlend(CDib* src, const RECT* sr, int x, int y, int angle, uint32_t df, uint32_t sf,
                                 int zoom, int pivot, RECT* clip) {
  return RotateImpl(this, src, sr, x, y, angle, df, sf, zoom, pivot, clip, Flavour::kKeyBlend);
}
int CDibCore::RotateZoomBlend(CDib* src, const RECT* sr, int x, int y, int angle, uint32_t df, uint32_t sf, int zoom,
                              int pivot, RECT* clip) {
  return RotateImpl(this, src, sr, x, y, angle, df, sf, zoom, pivot, clip, Flavour::kBlend);
}

int CDibCore::BltNop(CDib*, int, int, const RECT*, const SIZE*, RECT*) { return 0; }

// Copies 1:1, with each read moved by the map's offset for that pixel. The null size passed to
// ClipSetup makes the clipped source and destination rectangles equally large.
int CDibCore::BltDisplace(CDib* src, CDisplaceMap* map, int x, int y, const RECT* srcRect, RECT* clip) {
  if (!map || ClipSetup(src, x, y, srcRect, nullptr, clip) != 0) return 0;
  const CDibCore* sc = src->core;
  const RECT S = clipSrc, D = clipDst;
  // Map cells are counted from the corner of the unclipped source rectangle. If srcRect starts at
  // 10 and clipping moves S.left to 15, the first pixel uses map column 5, so the effect stays in
  // place under a clip.
  const int originX = srcRect ? srcRect->left : 0, originY = srcRect ? srcRect->top : 0;
  std::vector<uint32_t> out(static_cast<size_t>(D.right - D.left));
  for (int i = D.top; i < D.bottom; ++i) {
    const int my = S.top + (i - D.top) - originY;
    for (int j = D.left; j < D.right; ++j) {
      const int mx = S.left + (j - D.left) - originX;
      POINT off{};
      // Pixels beyond the map have a zero offset and are copied plainly; an empty map thus gives
      // an ordinary copy.
      if (mx >= 0 && my >= 0 && mx < map->width && my < map->height) off = map->rowTable[my][mx];
      const int64_t px = int64_t{S.left} + (j - D.left) + off.x;
      const int64_t py = int64_t{S.top} + (i - D.top) + off.y;
      uint32_t* d = reinterpret_cast<uint32_t*>(rows[i]) + j;
      // Displaced positions outside the source keep the destination pixel.
      if (px < 0 || py < 0 || px >= sc->rect.right || py >= sc->rect.bottom)
        out[j - D.left] = *d;
      else
        out[j - D.left] = reinterpret_cast<const uint32_t*>(sc->rows[py])[px];
    }
    // The row is written once its reads are done. When src is this same surface, an offset along
    // the row would otherwise pick up pixels just drawn.
    std::memcpy(rows[i] + D.left * 4, out.data(), out.size() * 4);
  }
  return 0;
}

// ---- CDisplaceMap ----

void CDisplaceMap::Clear() {
  // The row table points into offsets, so the two have to be emptied together.
  offsets.clear();
  rowTable.clear();
  width = height = 0;
}

void CDisplaceMap::Resize(int w, int h) {
  Clear();
  // The map has been cleared by now, so a refused size leaves it empty with zero width and height.
  // The product is taken in 64 bits to keep it from wrapping.
  if (w <= 0 || h <= 0 || int64_t{w} * h > kDibMaxPixels) return;
  offsets.assign(static_cast<size_t>(w) * static_cast<size_t>(h), POINT{});
  rowTable.resize(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rowTable[y] = &offsets[static_cast<size_t>(y) * static_cast<size_t>(w)];
  width = w;
  height = h;
}

namespace {
template <typename F>
void FillCircle(CDisplaceMap& m, F f) {
  // This is the squared radius. A square map of side 100 gets 2500, a radius of 50 that touches
  // its sides; 100 by 64 gets 1600, a radius of 40, of which the rows cut off the part beyond 32.
  // Cells outside keep their zero offset.
  const int64_t limit = int64_t{m.width} * m.height / 4;
  for (int i = 0; i < m.height; ++i)
    for (int j = 0; j < m.width; ++j) {
      const int x = j - m.width / 2, y = i - m.height / 2;
      if (int64_t{x} * x + int64_t{y} * y < limit) m.rowTable[i][j] = f(x, y);
    }
}
// Gives the way from a point to its turned position, not the position itself, with a in radians.
// For (10, 0) and a quarter turn this is (-10, 10).
POINT Turned(int x, int y, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return POINT{static_cast<int32_t>(c * x - s * y) - x, static_cast<int32_t>(s * x + c * y) - y};
}
}  // namespace

void CDisplaceMap::MakePinch(int w, int h, int strength) {
  Resize(w, h);
  // Resize has run before this test, so a zero strength still yields a map of the wanted size with
  // zero offsets.
  if (strength == 0) return;
  // A strength of 4 moves the read at x = 10 by -2, to 8. Positive values thus read nearer the
  // centre and enlarge it, negative ones read further out.
  FillCircle(*this, [strength](int x, int y) { return POINT{-(x / strength), -(y / strength)}; });
}

void CDisplaceMap::MakeTwirl(int w, int h, double strength) {
  Resize(w, h);
  if (strength == 0) return;
  // The angle grows with the distance from the centre: 50 pixels out, a strength of 100 turns by
  // 0.5 radians.
  FillCircle(*this, [strength](int x, int y) { return Turned(x, y, std::sqrt(double(x) * x + double(y) * y) / strength); });
}

void CDisplaceMap::MakeSwirl(int w, int h, double strength) {
  Resize(w, h);
  const double radius = std::max(w, h) / 2.0;
  if (radius <= 0) return;
  FillCircle(*this, [strength, radius](int x, int y) {
    const double d = std::sqrt(double(x) * x + double(y) * y);
    // The turn is strongest at the centre, where it equals strength, and fades linearly: with a
    // radius of 50, a distance of 25 gives half. FillCircle's own radius is not larger than this
    // one, so the angle does not change sign inside the circle.
    return Turned(x, y, (radius - d) / radius * strength);
  });
}
