// The effects that work out each pixel or block themselves: interlaced fades,
// swirls, flying blocks, waves, rule-picture wipes, ripple, soft-edged wipes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <vector>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/simd.h"
#include "gfx/transition.h"
#include "gfx/transition_util.h"

using namespace transition_detail;

namespace {

// Distance table lookup; offsets beyond the table (rectangles larger than
// 1198 x 898) are held at its edge.
inline int32_t Distance(const STransitionTables* t, int dy, int dx) {
  return t->distance[std::min(std::abs(dy), TRANSITION_DIST_ROWS - 1)][std::min(std::abs(dx), TRANSITION_DIST_COLS - 1)];
}

inline int Cosine(const STransitionTables* t, int64_t index) { return t->cosine[PosMod(index, 512)]; }

}  // namespace

// ---- interlaced fades ---------------------------------------------------------------------

namespace {

// Treats every other row, counted from row 0, starting at the new picture's
// phase, which then flips so that the next frame takes the other rows.
template <typename RowFn>
int Interlace(CDib* dst, CDib* newPic, CDib* oldPic, int x, int sx, int w, int h, RowFn rowFn) {
  const int phase = newPic->interlacePhase != 0 ? 1 : 0;
  newPic->interlacePhase = 1 - phase;
  SBlitArea a{x, 0, sx, 0, w, h};
  if (!ClipTwoOrigins(a, dst, oldPic, newPic)) return 0;
  for (int row = phase; row < a.h; row += 2)
    rowFn(dst->GetPixelPtr(a.x, row), newPic->GetPixelPtr(a.sx, row), oldPic ? oldPic->GetPixelPtr(a.x, row) : nullptr,
          a.w);
  return 0;
}

}  // namespace

int TransitionInterlaceFade(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                            int) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    BltRect(dst, x, y, newPic, sx, sy, w, h);
    return 1;
  }
  uint8_t tab[256];
  for (int i = 0; i < 256; ++i) tab[i] = static_cast<uint8_t>(i * progress >> 8);
  // Drawn onto itself the new picture may be read where rows were drawn: the
  // plain loop keeps the order of reads and writes.
  const bool packed = newPic != dst;
  return Interlace(dst, newPic, nullptr, x, sx, w, h, [&](uint8_t* d, const uint8_t* n, const uint8_t*, int count) {
    int i = 0;
#if defined(__SSE2__)
    // tab[n] + d - tab[d], kept to its low byte as the byte stores keep it.
    using namespace simd;
    const __m128i f = _mm_set1_epi16(static_cast<short>(progress)), low = _mm_set1_epi16(0xFF);
    auto half = [&](__m128i nw, __m128i dw) {
      return _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(MulShr8(nw, f), dw), MulShr8(dw, f)), low);
    };
    for (; packed && i + 16 <= count * 4; i += 16) {
      const __m128i nv = Load(n + i), dv = Load(d + i);
      Store(d + i, Select(ColourMask(), Pack(half(Lo(nv), Lo(dv)), half(Hi(nv), Hi(dv))), dv));
    }
#endif
    for (; i < count * 4; i += 4) {
      d[i] = static_cast<uint8_t>(tab[n[i]] + d[i] - tab[d[i]]);
      d[i + 1] = static_cast<uint8_t>(tab[n[i + 1]] + d[i + 1] - tab[d[i + 1]]);
      d[i + 2] = static_cast<uint8_t>(tab[n[i + 2]] + d[i + 2] - tab[d[i + 2]]);
    }
  });
}

int TransitionInterlaceNegative(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                                int progress, int) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    BltRect(dst, x, y, newPic, sx, sy, w, h);
    return 1;
  }
  uint8_t tabNew[256], tabOld[256];
  for (int i = 0; i < 256; ++i) {
    tabNew[i] = static_cast<uint8_t>(i * progress >> 8);
    tabOld[i] = static_cast<uint8_t>(i * (256 - progress) >> 8);
  }
  const bool packed = newPic != dst;
  return Interlace(dst, newPic, oldPic, x, sx, w, h,
                   [&](uint8_t* d, const uint8_t* n, const uint8_t* o, int count) {
                     int i = 0;
#if defined(__SSE2__)
                     // ((255 - n) * p >> 8) + (o * (256 - p) >> 8); the sum keeps within a byte.
                     using namespace simd;
                     const __m128i fn = _mm_set1_epi16(static_cast<short>(progress));
                     const __m128i fo = _mm_set1_epi16(static_cast<short>(256 - progress));
                     const __m128i ones = _mm_set1_epi32(-1);
                     for (; packed && i + 16 <= count * 4; i += 16) {
                       const __m128i nv = _mm_xor_si128(Load(n + i), ones), ov = Load(o + i);
                       const __m128i lo = _mm_add_epi16(MulShr8(Lo(nv), fn), MulShr8(Lo(ov), fo));
                       const __m128i hi = _mm_add_epi16(MulShr8(Hi(nv), fn), MulShr8(Hi(ov), fo));
                       Store(d + i, Select(ColourMask(), Pack(lo, hi), Load(d + i)));
                     }
#endif
                     for (; i < count * 4; i += 4) {
                       d[i] = static_cast<uint8_t>(tabNew[255 - n[i]] + tabOld[o[i]]);
                       d[i + 1] = static_cast<uint8_t>(tabNew[255 - n[i + 1]] + tabOld[o[i + 1]]);
                       d[i + 2] = static_cast<uint8_t>(tabNew[255 - n[i + 2]] + tabOld[o[i + 2]]);
                     }
                   });
}

// ---- swirls ---------------------------------------------------------------------------------

namespace {

enum class SwirlMix {
  kCopy,        // the sample's colour
  kFadeSample,  // (p * d + (256 - p) * S) >> 8
  kFadeIn,      // (p * S + (256 - p) * d) >> 8
};

// Colour channels (w_d * d + w_s * s) >> 8 (or s for a copy); alpha kept.
// Both weights are at most 256 and add up to 256, so each channel's sum
// keeps to its own 16 bits.
template <SwirlMix mix>
inline uint32_t SwirlPixel(uint32_t dv, uint32_t sv, uint32_t wd, uint32_t ws) {
  if constexpr (mix == SwirlMix::kCopy) {
    return (dv & 0xFF000000u) | (sv & 0x00FFFFFFu);
  } else {
    const uint32_t rb = ((dv & 0x00FF00FFu) * wd + (sv & 0x00FF00FFu) * ws) >> 8;
    const uint32_t g = ((dv & 0x0000FF00u) * wd + (sv & 0x0000FF00u) * ws) >> 8;
    return (dv & 0xFF000000u) | (rb & 0x00FF00FFu) | (g & 0x0000FF00u);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Pixels 0.. of a swirl row eight at a time, lane for lane the arithmetic of
// the 128-bit loop below; returns the pixels done.
template <SwirlMix mix>
KORV_AVX2 int SwirlRowAvx2(uint8_t* d, const uint32_t* s, int n, uint32_t wd, uint32_t ws) {
  using namespace simd;
  const __m256i fd = _mm256_set1_epi16(static_cast<short>(wd)), fs = _mm256_set1_epi16(static_cast<short>(ws));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i dv = Load8(d + 4 * i), sv = Load8(s + i);
    __m256i r = sv;
    if constexpr (mix != SwirlMix::kCopy) {
      const __m256i lo =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Lo8(dv), fd), _mm256_mullo_epi16(Lo8(sv), fs)), 8);
      const __m256i hi =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Hi8(dv), fd), _mm256_mullo_epi16(Hi8(sv), fs)), 8);
      r = _mm256_packus_epi16(lo, hi);
    }
    Store8(d + 4 * i, Sel8(colour, r, dv));
  }
  return i;
}
#endif

// SwirlPixel over a row of n pixels with their samples.
template <SwirlMix mix>
void SwirlRow(uint8_t* d, const uint32_t* s, int n, uint32_t wd, uint32_t ws) {
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (simd::HasAvx2()) i = SwirlRowAvx2<mix>(d, s, n, wd, ws);
#endif
#if defined(__SSE2__)
  using namespace simd;
  const __m128i fd = _mm_set1_epi16(static_cast<short>(wd)), fs = _mm_set1_epi16(static_cast<short>(ws));
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = Load(d + 4 * i), sv = Load(s + i);
    __m128i r = sv;
    if constexpr (mix != SwirlMix::kCopy) {
      const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Lo(dv), fd), _mm_mullo_epi16(Lo(sv), fs)), 8);
      const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Hi(dv), fd), _mm_mullo_epi16(Hi(sv), fs)), 8);
      r = Pack(lo, hi);
    }
    Store(d + 4 * i, Select(ColourMask(), r, dv));
  }
#endif
  for (; i < n; ++i) StorePixel(d + 4 * i, SwirlPixel<mix>(LoadPixel(d + 4 * i), s[i], wd, ws));
}

// What every swirl frame shares: the turn per distance, the scaled offsets.
struct SwirlSetup {
  const STransitionTables* t;
  int cx, cy, rows, cols, srcW, srcH, maxA, maxB, maxDelta;
  int32_t corner;
  std::vector<int32_t> cosAt, sinAt;
  std::vector<int64_t> us, vs;
  int64_t far;  // offsets beyond this sample outside the source
};

// The columns a of the walk that the offsets keep near the source: beyond
// them (the offsets only grow with a, and the rows' with b) every sample
// lies outside it.
inline int SwirlEnd(const std::vector<int64_t>& offsets, int64_t far) {
  int e = 0;
  while (e < static_cast<int>(offsets.size()) && offsets[e] <= far) ++e;
  return e;
}

// Walks the rows cy +- b and columns cx +- a, working out the four samples
// that share (a, b) in T (products of offsets and cosines: 32 bits hold them
// when the offsets stay below 2^15). Each row pair starts with
// rowStart(b, below, above) (-1 for a row outside the destination); then each
// column pair a outside [skipFrom, skipTo) hands its samples to
// put(column, below, above), right before left (the source pixels; null for
// a sample outside the source or a missing row: the pixel stays as it is);
// rowDone(below, above) ends the pair.
template <typename T, typename Row, typename Put, typename Done>
void SwirlWalk(const SwirlSetup& q, int skipFrom, int skipTo, const uint8_t* srcBits, int64_t srcPitch, Row rowStart,
               Put put, Done rowDone) {
  const int cx = q.cx, cy = q.cy;
  using U = std::make_unsigned_t<T>;
  auto at = [&](bool row, T px, T py) __attribute__((always_inline)) -> const uint8_t* {
    if (!row || static_cast<U>(px) >= static_cast<U>(q.srcW) || static_cast<U>(py) >= static_cast<U>(q.srcH))
      return nullptr;
    return srcBits + static_cast<int64_t>(py) * srcPitch + static_cast<int64_t>(px) * 4;
  };
  const int aEnd = SwirlEnd(q.us, q.far), bEnd = SwirlEnd(q.vs, q.far);
  for (int b = 0; b < bEnd; ++b) {
    const int below = cy + b, above = cy - b;
    const bool hasBelow = below < q.rows, hasAbove = b > 0 && above >= 0 && above < q.rows;
    if (!hasBelow && !hasAbove) continue;
    rowStart(b, hasBelow ? below : -1, hasAbove ? above : -1);
    const int32_t* distRow = q.t->distance[std::min(b, TRANSITION_DIST_ROWS - 1)];
    const T v = static_cast<T>(q.vs[b]);
    for (int a = 0; a < aEnd; ++a) {
      if (a == skipFrom) a = std::max(a, skipTo);
      if (a >= aEnd) break;
      const int delta = std::clamp((q.corner - distRow[std::min(a, TRANSITION_DIST_COLS - 1)]) >> 16, 0, q.maxDelta);
      const T c = q.cosAt[delta], s = q.sinAt[delta], u = static_cast<T>(q.us[a]);
      const T uc = u * c, vsn = v * s, vc = v * c, usn = u * s;
      // Floors of the products for +u and -u, +v and -v.
      const T ucP = uc >> 16, ucN = -uc >> 16, usP = usn >> 16, usN = -usn >> 16;
      const T vcP = vc >> 16, vcN = -vc >> 16, vsP = vsn >> 16, vsN = -vsn >> 16;
      const int right = cx + a, left = cx - a;
      if (right < q.cols)
        put(right, at(hasBelow, cx + ucP - vsP, cy + vcP + usP), at(hasAbove, cx + ucP - vsN, cy + vcN + usP));
      if (a > 0 && left >= 0 && left < q.cols)
        put(left, at(hasBelow, cx + ucN - vsP, cy + vcP + usN), at(hasAbove, cx + ucN - vsN, cy + vcN + usN));
    }
    rowDone(hasBelow ? below : -1, hasAbove ? above : -1);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Columns a in [1, end) of row pair b, eight at a time, in 32-bit lanes: the
// same samples as SwirlWalk<int32_t>, stored into the row buffers (null for a
// missing row) where they lie inside the source. Every column cx +- a of the
// range lies inside the destination and the distance table.
KORV_AVX2 void SwirlColumnsAvx2(const SwirlSetup& q, const int32_t* us, int end, int b, const uint32_t* src,
                                int stride, uint32_t* below, uint32_t* above) {
  const __m256i cx = _mm256_set1_epi32(q.cx), cy = _mm256_set1_epi32(q.cy);
  const __m256i corner = _mm256_set1_epi32(q.corner), maxDelta = _mm256_set1_epi32(q.maxDelta);
  const __m256i zero = _mm256_setzero_si256(), minus1 = _mm256_set1_epi32(-1);
  const __m256i srcW = _mm256_set1_epi32(q.srcW), srcH = _mm256_set1_epi32(q.srcH);
  const __m256i strideV = _mm256_set1_epi32(stride);
  const __m256i v = _mm256_set1_epi32(static_cast<int>(q.vs[b]));
  const int32_t* distRow = q.t->distance[std::min(b, TRANSITION_DIST_ROWS - 1)];
  auto neg = [&](__m256i x) KORV_AVX2 { return _mm256_sub_epi32(zero, x); };
  // Stores the samples at (px, py) that lie inside the source.
  using namespace simd;
  auto sample = [&](uint32_t* dst, __m256i px, __m256i py, bool reversed) KORV_AVX2 {
    const __m256i inside = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(px, minus1), _mm256_cmpgt_epi32(srcW, px)),
        _mm256_and_si256(_mm256_cmpgt_epi32(py, minus1), _mm256_cmpgt_epi32(srcH, py)));
    if (_mm256_testz_si256(inside, inside)) return;
    // Plain loads of the lanes inside (the processor's gather is slower here).
    alignas(32) int32_t at[8];
    Store8(at, Sel8(inside, _mm256_add_epi32(_mm256_mullo_epi32(py, strideV), px), minus1));
    for (int l = 0; l < 8; ++l)
      if (at[l] >= 0) dst[reversed ? 7 - l : l] = src[at[l]];
  };
  for (int a = 1; a + 8 <= end; a += 8) {
    const __m256i dist = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(distRow + a));
    const __m256i delta = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(_mm256_sub_epi32(corner, dist), 16), zero), maxDelta);
    alignas(32) int32_t deltas[8], cs[8], ss[8];
    Store8(deltas, delta);
    for (int l = 0; l < 8; ++l) cs[l] = q.cosAt[deltas[l]], ss[l] = q.sinAt[deltas[l]];
    const __m256i c = Load8(cs), s = Load8(ss);
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(us + a));
    const __m256i uc = _mm256_mullo_epi32(u, c), usn = _mm256_mullo_epi32(u, s);
    const __m256i vc = _mm256_mullo_epi32(v, c), vsn = _mm256_mullo_epi32(v, s);
    const __m256i ucP = _mm256_srai_epi32(uc, 16), ucN = _mm256_srai_epi32(neg(uc), 16);
    const __m256i usP = _mm256_srai_epi32(usn, 16), usN = _mm256_srai_epi32(neg(usn), 16);
    const __m256i vcP = _mm256_srai_epi32(vc, 16), vcN = _mm256_srai_epi32(neg(vc), 16);
    const __m256i vsP = _mm256_srai_epi32(vsn, 16), vsN = _mm256_srai_epi32(neg(vsn), 16);
    const __m256i rightX = _mm256_add_epi32(cx, ucP), leftX = _mm256_add_epi32(cx, ucN);
    if (below) {
      const __m256i y = _mm256_add_epi32(cy, vcP);
      sample(below + q.cx + a, _mm256_sub_epi32(rightX, vsP), _mm256_add_epi32(y, usP), false);
      sample(below + q.cx - a - 7, _mm256_sub_epi32(leftX, vsP), _mm256_add_epi32(y, usN), true);
    }
    if (above) {
      const __m256i y = _mm256_add_epi32(cy, vcN);
      sample(above + q.cx + a, _mm256_sub_epi32(rightX, vsN), _mm256_add_epi32(y, usP), false);
      sample(above + q.cx - a - 7, _mm256_sub_epi32(leftX, vsN), _mm256_add_epi32(y, usN), true);
    }
  }
}
#else
void SwirlColumnsAvx2(const SwirlSetup&, const int32_t*, int, int, const uint32_t*, int, uint32_t*, uint32_t*) {}
#endif

// Every pixel of the w x h rectangle from the surface's origin takes the
// sample of src turned by an angle that grows with the distance from the
// corner; scale (when not 0) divides the offsets from the centre by scale/256.
// A sample outside the source stands in as the destination pixel itself,
// which every mix leaves unchanged ((w * d + (256 - w) * d) >> 8 = d).
template <SwirlMix mix>
void Swirl(CDib* dst, CDib* src, int w, int h, int k, int scale, int p) {
  SwirlSetup q;
  q.t = EnsureTransitionTables();
  q.cx = w / 2, q.cy = h / 2;
  q.corner = Distance(q.t, q.cy, q.cx);
  // Samples are checked one by one; the destination is cut to the surface.
  SBlitArea area{0, 0, 0, 0, w, h};
  if (!ClipBlitArea(area, dst, nullptr)) return;
  q.rows = area.h, q.cols = area.w;
  q.srcW = src->GetWidth(), q.srcH = src->GetHeight();
  if (q.srcW <= 0 || q.srcH <= 0) return;
  // The turn depends only on the whole-pixel distance from the corner.
  q.maxDelta = (q.corner >> 16) + 1;
  q.cosAt.resize(q.maxDelta + 1);
  q.sinAt.resize(q.maxDelta + 1);
  for (int d = 0; d <= q.maxDelta; ++d) {
    const int a = PosMod(512 - PosMod((int64_t{k} * d) >> 7, 512), 512);
    q.cosAt[d] = q.t->cosine[a];
    q.sinAt[d] = q.t->cosine[(a + 384) & 511];
  }
  // The four pixels (cx +- a, cy +- b) share their distance, so their turn,
  // and their offsets differ only in sign (the scaling truncates toward
  // zero): the products are formed once and shifted both ways.
  q.maxA = std::max(q.cx, w - 1 - q.cx), q.maxB = std::max(q.cy, h - 1 - q.cy);
  q.us.resize(q.maxA + 1);
  q.vs.resize(q.maxB + 1);
  for (int a = 0; a <= q.maxA; ++a) q.us[a] = scale ? int64_t{a} * 256 / scale : a;
  for (int b = 0; b <= q.maxB; ++b) q.vs[b] = scale ? int64_t{b} * 256 / scale : b;
  // The cosines' squares add up to nearly 2^32, so a sample whose offsets
  // reach this far lands beyond the source from any turn.
  q.far = 2 * (int64_t{q.srcW} + q.srcH + std::abs(q.cx) + std::abs(q.cy) + 4);
  const uint8_t* srcBits = src->GetPixelPtr(0, 0);
  const int64_t srcPitch = src->GetPitch();
  const uint32_t wd = mix == SwirlMix::kFadeSample ? p : 256 - p, ws = 256 - wd;
  auto run = [&](auto zero) {
    using T = decltype(zero);
    if (src == dst) {
      // Onto itself: each column's pair mixed as it is reached (both samples
      // read before either pixel is written), so that later samples see the
      // pixels already drawn.
      uint8_t* rowBelow = nullptr;
      uint8_t* rowAbove = nullptr;
      SwirlWalk<T>(
          q, 0, 0, srcBits, srcPitch,
          [&](int, int b, int a) {
            rowBelow = b >= 0 ? dst->GetPixelPtr(0, b) : nullptr;
            rowAbove = a >= 0 ? dst->GetPixelPtr(0, a) : nullptr;
          },
          [&](int col, const uint8_t* sb, const uint8_t* sa) {
            const uint32_t vb = sb ? LoadPixel(sb) : 0, va = sa ? LoadPixel(sa) : 0;
            if (sb) StorePixel(rowBelow + 4 * col, SwirlPixel<mix>(LoadPixel(rowBelow + 4 * col), vb, wd, ws));
            if (sa) StorePixel(rowAbove + 4 * col, SwirlPixel<mix>(LoadPixel(rowAbove + 4 * col), va, wd, ws));
          },
          [](int, int) {});
      return;
    }
    // Otherwise each row pair's samples are gathered into row buffers and
    // mixed in a row pass. A buffer starts as the destination's own row,
    // which the mix leaves as it is where no sample comes.
    const size_t cols = static_cast<size_t>(q.cols);
    std::vector<uint32_t> below(cols), above(cols);
    const int aEnd = SwirlEnd(q.us, q.far);
    // The columns the packed code takes: whole blocks of eight from a = 1
    // with cx +- a inside the destination and the distance table.
    int vecEnd = 1;
    std::vector<int32_t> us32;
    if (std::is_same_v<T, int32_t> && simd::HasAvx2() && (q.srcW - 1) * int64_t{q.srcH} < (int64_t{1} << 31)) {
      const int limit = std::min({aEnd, q.cols - q.cx, q.cx + 1, TRANSITION_DIST_COLS});
      vecEnd = limit > 1 ? 1 + (limit - 1) / 8 * 8 : 1;
      us32.assign(q.us.begin(), q.us.begin() + vecEnd);
    }
    const uint32_t* src32 = reinterpret_cast<const uint32_t*>(srcBits);
    const int stride = static_cast<int>(srcPitch / 4);
    SwirlWalk<T>(
        q, 1, vecEnd, srcBits, srcPitch,
        [&](int b, int rb, int ra) {
          if (rb >= 0) std::memcpy(below.data(), dst->GetPixelPtr(0, rb), 4 * cols);
          if (ra >= 0) std::memcpy(above.data(), dst->GetPixelPtr(0, ra), 4 * cols);
          if (vecEnd > 1)
            SwirlColumnsAvx2(q, us32.data(), vecEnd, b, src32, stride, rb >= 0 ? below.data() : nullptr,
                             ra >= 0 ? above.data() : nullptr);
        },
        [&](int col, const uint8_t* sb, const uint8_t* sa) {
          if (sb) below[col] = LoadPixel(sb);
          if (sa) above[col] = LoadPixel(sa);
        },
        [&](int rb, int ra) {
          // Only the columns cx +- a (a below aEnd) can have changed.
          const int lo = std::max(0, q.cx - aEnd + 1), hi = std::min(q.cols, q.cx + aEnd);
          if (lo >= hi) return;
          if (rb >= 0) SwirlRow<mix>(dst->GetPixelPtr(lo, rb), below.data() + lo, hi - lo, wd, ws);
          if (ra >= 0) SwirlRow<mix>(dst->GetPixelPtr(lo, ra), above.data() + lo, hi - lo, wd, ws);
        });
  };
  if (q.far < (int64_t{1} << 15))
    run(int32_t{0});
  else
    run(int64_t{0});
}

}  // namespace

int TransitionSwirl(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                    int param) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  if (param == 0) {
    CopySame(dst, newPic, x, y, w, h);
    Swirl<SwirlMix::kCopy>(dst, oldPic, w, h, 2 * progress, 256 - progress, progress);
  } else {
    CopySame(dst, oldPic, x, y, w, h);
    Swirl<SwirlMix::kCopy>(dst, newPic, w, h, 2 * (256 - progress), progress, progress);
  }
  return 0;
}

int TransitionSwirlFade(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                        int param) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  if (param == 0) {
    CopySame(dst, newPic, x, y, w, h);
    Swirl<SwirlMix::kFadeSample>(dst, oldPic, w, h, 2 * progress, 0, progress);
  } else {
    CopySame(dst, oldPic, x, y, w, h);
    Swirl<SwirlMix::kFadeIn>(dst, newPic, w, h, 2 * (256 - progress), 0, progress);
  }
  return 0;
}

int TransitionSwirlBlend(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress, int) {
  if (progress <= 0) return 0;
  if (progress >= 255) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  Swirl<SwirlMix::kFadeIn>(dst, newPic, w, h, 2 * (255 - progress), 0, progress);
  return 0;
}

// ---- flying blocks ------------------------------------------------------------------------------

namespace {

// num / den truncated toward zero; in 32 bits (the quicker division) when
// the numerator fits them, as it does on any picture of sane size.
inline int64_t DivToZero(int64_t num, int den) {
  if (num >= INT32_MIN && num <= INT32_MAX) return static_cast<int32_t>(num) / den;
  return num / den;
}

// Small blocks of src drawn 1:1 into dst as BltRect (level 256) or the
// blend of BltStretchBlend (1..255) would draw each: cut to dst, refused when
// the cut source rectangle leaves src. Each block's pixels are read before
// any is written, as the raster calls read a surface drawn onto itself.
class BlockDrawer {
 public:
  BlockDrawer(CDib* dst, CDib* src, int level)
      : dst_(dst->GetBits()),
        src_(src->GetBits()),
        dstPitch_(dst->GetPitch()),
        srcPitch_(src->GetPitch()),
        dstW_(dst->GetWidth()),
        dstH_(dst->GetHeight()),
        srcW_(src->GetWidth()),
        srcH_(src->GetHeight()),
        same_(dst == src),
        level_(level) {}

  // A block of at most 4 x 4 pixels from (sx, sy) to (x, y).
  void Draw(int64_t x, int64_t y, int sx, int sy, int w, int h) {
    if (!dst_ || !src_ || w <= 0 || h <= 0) return;
    int64_t l = sx, t = sy, r = int64_t{sx} + w, b = int64_t{sy} + h, dl = x, dt = y;
    if (x < 0) l -= x, dl = 0;
    if (y < 0) t -= y, dt = 0;
    if (x + w > dstW_) r -= x + w - dstW_;
    if (y + h > dstH_) b -= y + h - dstH_;
    if (l >= r || t >= b || l < 0 || t < 0 || r > srcW_ || b > srcH_) return;
    const int n = static_cast<int>(r - l), rows = static_cast<int>(b - t);
    const uint8_t* s = src_ + t * srcPitch_ + l * 4;
    int64_t sPitch = srcPitch_;
    uint32_t block[16];
    if (same_) {
      for (int j = 0; j < rows; ++j) std::memcpy(block + 4 * j, s + j * srcPitch_, 4 * static_cast<size_t>(n));
      s = reinterpret_cast<const uint8_t*>(block);
      sPitch = 16;
    }
    uint8_t* d = dst_ + dt * dstPitch_ + dl * 4;
    for (int j = 0; j < rows; ++j, d += dstPitch_, s += sPitch) {
      uint32_t* dp = reinterpret_cast<uint32_t*>(d);
      const uint32_t* sp = reinterpret_cast<const uint32_t*>(s);
      if (level_ < 256)
        BlendPixels(dp, sp, n, (255 - level_) * 0x010101u, level_ * 0x010101u);
      else if (n == 4)
        std::memcpy(dp, sp, 16);
      else
        for (int i = 0; i < n; ++i) dp[i] = sp[i];
    }
  }

 private:
  uint8_t* dst_;
  const uint8_t* src_;
  int64_t dstPitch_, srcPitch_;
  int64_t dstW_, dstH_, srcW_, srcH_;
  bool same_;
  uint32_t level_;
};

// 4 x 4 blocks of src blended at level, each pushed along its direction from
// the centre by a random share of spread. The centre block has no direction
// and stays in place.
void FlyBlocks(CDib* dst, CDib* src, int x, int y, int w, int h, int spread, int level) {
  if (level <= 0) return;
  const STransitionTables* t = EnsureTransitionTables();
  BlockDrawer draw(dst, src, level);
  for (int by = 0; by < h; by += 4) {
    for (int bx = 0; bx < w; bx += 4) {
      const int dx = bx - w / 2, dy = by - h / 2;
      const int len = Distance(t, dy, dx) >> 16;
      const int bw = std::min(4, w - bx), bh = std::min(4, h - by);
      int64_t ox = 0, oy = 0;
      if (len >= 1) {
        const int64_t ux = DivToZero(int64_t{dx} * 256, len), uy = DivToZero(int64_t{dy} * 256, len);
        ox = ux * t->random[(10 * by + bx) % 256] * spread >> 16;
        oy = uy * t->random[(16 * by + bx) % 256] * spread >> 16;
      }
      draw.Draw(int64_t{bx + static_cast<int>(ox) + x}, int64_t{by + static_cast<int>(oy) + y}, bx, by, bw, bh);
    }
  }
}

}  // namespace

int TransitionBlockGather(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                          int) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  BltRect(dst, 0, 0, oldPic, 0, 0, w, h);
  const int spread = (w + h) - ((w + h) * progress >> 8);
  FlyBlocks(dst, newPic, x, y, w, h, spread, progress);
  return 0;
}

int TransitionBlockScatter(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h,
                           int progress, int) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  BltRect(dst, 0, 0, newPic, 0, 0, w, h);
  const int spread = (w + h) - ((256 - progress) * (w + h) >> 8);
  FlyBlocks(dst, oldPic, x, y, w, h, spread, 255 - progress);
  return 0;
}

int TransitionBlockSpin(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress, int) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  const STransitionTables* t = EnsureTransitionTables();
  const int64_t g = (w + h) - (progress * (w + h) >> 8);
  const int64_t turnX = Cosine(t, -2 * progress - 128), turnY = Cosine(t, -2 * progress);
  BlockDrawer draw(dst, newPic, 256);
  for (int by = 0; by < h; by += 2) {
    for (int bx = 0; bx < w; bx += 4) {
      int64_t dx = bx - w / 2, dy = by - h / 2;
      const int len = Distance(t, static_cast<int>(dy), static_cast<int>(dx)) >> 16;
      const int bw = std::min(4, w - bx), bh = std::min(2, h - by);
      int64_t ox = 0, oy = 0;
      if (len >= 1) {
        dx = DivToZero(turnX * dx * 256 >> 16, len);
        dy = DivToZero(turnY * dy * 256 >> 16, len);
        ox = g * dx >> 8;
        oy = g * dy >> 8;
      }
      draw.Draw(int64_t{bx + static_cast<int>(ox) + x}, int64_t{by + static_cast<int>(oy) + y}, bx, by, bw, bh);
    }
  }
  return 0;
}

// ---- waves ------------------------------------------------------------------------------------

namespace {

void WaveRows(CDib* dst, CDib* newPic, int x, int y, int w, int h, int progress, int phase) {
  const STransitionTables* t = EnsureTransitionTables();
  const int64_t amp = (255 - int64_t{progress}) * 2;
  for (int i = 0; i < h; ++i) {
    const int o = static_cast<int>(Cosine(t, i + phase) * amp >> 16);
    BltRect(dst, x + o, y + i, newPic, 0, i, w, 1);
  }
}

}  // namespace

int TransitionWave(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress, int) {
  WaveRows(dst, newPic, x, y, w, h, progress, 0);
  return 0;
}

int TransitionWaveOpposite(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress, int) {
  WaveRows(dst, newPic, x, y, w, h, progress, -256);
  return 0;
}

int TransitionWaveFade(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int, int h, int progress,
                       int) {
  const STransitionTables* t = EnsureTransitionTables();
  for (int i = 0; i < h; ++i) {
    const int o = static_cast<int>(t->cosine[8 * (i % 64)] * (255 - int64_t{progress}) >> 16);
    BltCrossfade(dst, x + o, y + i, newPic, oldPic, 0, i, 800, 1, std::max(progress, 0));
  }
  return 0;
}

int TransitionWaveWipe(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                       int) {
  const STransitionTables* t = EnsureTransitionTables();
  // Past 255 the level would turn negative, which the 16-bit level reads as
  // an opaque copy of the old picture.
  const int level = static_cast<int>(std::max<int64_t>(0, 255 - int64_t{progress} * progress / 256));
  for (int i = 0; i < h; ++i) {
    const int o = static_cast<int>(t->cosine[8 * (i % 64)] * int64_t{progress} >> 16);
    CopySame(dst, newPic, x, y + i, o >= 0 ? o : w, 1);
    BltCrossfade(dst, x + o, y + i, oldPic, newPic, 0, i, 800, 1, level);
  }
  return 0;
}

// ---- rule-picture wipes ---------------------------------------------------------------------------

namespace {

// The mask must cover the whole (clipped) rectangle; a mask that failed to
// load, or a smaller one, is never read.
bool MaskCovers(const SBlitArea& a) {
  return g_dibMask && g_dibMask->GetPixelPtr(0, 0) && g_dibMask->GetWidth() >= a.x + a.w &&
         g_dibMask->GetHeight() >= a.y + a.h;
}

// How the weights come from the mask byte k, for the packed code: Rule takes
// (k * p >> 8) + q, soft ones clamp(4 * (k + f), 0, 255). The scalar code
// reads the same weights from a table.
struct SMaskWeights {
  bool soft;
  int p, q, f;
};

#if defined(__SSE2__)
// Weights of two pixels (each pixel's blue lane spread to its four lanes),
// cut to 0..256.
inline __m128i MaskWeights(__m128i m16, const SMaskWeights& mw) {
  const __m128i k = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m16, 0x00), 0x00);
  if (mw.soft) {
    const __m128i t = _mm_slli_epi16(_mm_add_epi16(k, _mm_set1_epi16(static_cast<short>(mw.f))), 2);
    return _mm_min_epi16(_mm_max_epi16(t, _mm_setzero_si128()), _mm_set1_epi16(255));
  }
  const __m128i w = _mm_add_epi16(simd::MulShr8(k, _mm_set1_epi16(static_cast<short>(mw.p))),
                                  _mm_set1_epi16(static_cast<short>(mw.q)));
  return _mm_min_epi16(w, _mm_set1_epi16(256));
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels of MaskBlend at a time: the weights are worked out once for
// the eight and spread to each pixel's lanes. Returns the bytes done.
KORV_AVX2 int MaskBlendAvx2(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m, int bytes,
                            bool keepAtZero, const SMaskWeights& mw) {
  using namespace simd;
  const __m256i k256 = _mm256_set1_epi16(256), zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), blue = _mm256_set1_epi32(0xFF);
  const __m256i p = _mm256_set1_epi16(static_cast<short>(mw.p)), q = _mm256_set1_epi16(static_cast<short>(mw.q));
  const __m256i f = _mm256_set1_epi16(static_cast<short>(mw.f)), k255 = _mm256_set1_epi16(255);
  auto mix = [&](__m256i nw, __m256i ow, __m256i w) KORV_AVX2 {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(nw, w), _mm256_mullo_epi16(ow, _mm256_sub_epi16(k256, w))), 8);
  };
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i mv = Load8(m + i), nv = Load8(n + i), ov = Load8(o + i), dv = Load8(d + i);
    // Each 128-bit half: k of its four pixels, twice.
    const __m256i k = _mm256_packs_epi32(_mm256_and_si256(mv, blue), _mm256_and_si256(mv, blue));
    __m256i w;
    if (mw.soft) {
      w = _mm256_slli_epi16(_mm256_add_epi16(k, f), 2);
      w = _mm256_min_epi16(_mm256_max_epi16(w, zero), k255);
    } else {
      w = _mm256_min_epi16(_mm256_add_epi16(MulShr8x(k, p), q), k256);
    }
    // Most blocks of a wipe lie wholly before or behind its edge.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(w, k256)) == -1) {
      Store8(d + i, nv);
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(w, zero)) == -1) {
      Store8(d + i, keepAtZero ? dv : Sel8(colour, ov, dv));
      continue;
    }
    const __m256i pairs = _mm256_unpacklo_epi16(w, w);
    const __m256i wlo = _mm256_unpacklo_epi32(pairs, pairs), whi = _mm256_unpackhi_epi32(pairs, pairs);
    __m256i r = Sel8(colour, _mm256_packus_epi16(mix(Lo8(nv), Lo8(ov), wlo), mix(Hi8(nv), Hi8(ov), whi)), dv);
    r = Sel8(_mm256_packs_epi16(_mm256_cmpeq_epi16(wlo, k256), _mm256_cmpeq_epi16(whi, k256)), nv, r);
    if (keepAtZero)
      r = Sel8(_mm256_packs_epi16(_mm256_cmpeq_epi16(wlo, zero), _mm256_cmpeq_epi16(whi, zero)), dv, r);
    Store8(d + i, r);
  }
  return i;
}
#else
int MaskBlendAvx2(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, bool, const SMaskWeights&) {
  return 0;
}
#endif

// d = o + ((n - o) * weight[k] >> 8) per colour channel, k the mask's blue
// byte; a weight of 256 or more takes the whole new pixel. The packed code
// forms the same value as (n * w + o * (256 - w)) >> 8.
void MaskBlend(CDib* dst, CDib* newPic, CDib* oldPic, const SBlitArea& a, const int weight[256], bool keepAtZero,
               const SMaskWeights& mw) {
  const int dp = dst->GetPitch(), np = newPic->GetPitch(), op = oldPic->GetPitch(), mp = g_dibMask->GetPitch();
  uint8_t* d = dst->GetPixelPtr(a.x, a.y);
  const uint8_t* n = newPic->GetPixelPtr(a.x, a.y);
  const uint8_t* o = oldPic->GetPixelPtr(a.x, a.y);
  const uint8_t* m = g_dibMask->GetPixelPtr(a.x, a.y);
  const bool wide = simd::HasAvx2();
  for (int j = 0; j < a.h; ++j, d += dp, n += np, o += op, m += mp) {
    int i = wide ? MaskBlendAvx2(d, n, o, m, a.w * 4, keepAtZero, mw) : 0;
#if defined(__SSE2__)
    using namespace simd;
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i zero = _mm_setzero_si128();
    // Every picture is read at the same place, so a destination that is also
    // a source still reads each pixel before it is written.
    {
      for (; i + 16 <= a.w * 4; i += 16) {
        const __m128i mv = Load(m + i), nv = Load(n + i), ov = Load(o + i), dv = Load(d + i);
        const __m128i wlo = MaskWeights(Lo(mv), mw), whi = MaskWeights(Hi(mv), mw);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(Lo(nv), wlo), _mm_mullo_epi16(Lo(ov), _mm_sub_epi16(k256, wlo))), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(Hi(nv), whi), _mm_mullo_epi16(Hi(ov), _mm_sub_epi16(k256, whi))), 8);
        __m128i r = Select(ColourMask(), Pack(lo, hi), dv);
        const __m128i full = _mm_packs_epi16(_mm_cmpeq_epi16(wlo, k256), _mm_cmpeq_epi16(whi, k256));
        r = Select(full, nv, r);
        if (keepAtZero) r = Select(_mm_packs_epi16(_mm_cmpeq_epi16(wlo, zero), _mm_cmpeq_epi16(whi, zero)), dv, r);
        Store(d + i, r);
      }
    }
#endif
    for (; i < a.w * 4; i += 4) {
      const int wgt = weight[m[i]];
      if (wgt >= 256) {
        StorePixel(d + i, LoadPixel(n + i));
      } else if (wgt > 0 || !keepAtZero) {
        d[i] = static_cast<uint8_t>(o[i] + ((n[i] - o[i]) * wgt >> 8));
        d[i + 1] = static_cast<uint8_t>(o[i + 1] + ((n[i + 1] - o[i + 1]) * wgt >> 8));
        d[i + 2] = static_cast<uint8_t>(o[i + 2] + ((n[i + 2] - o[i + 2]) * wgt >> 8));
      }
    }
  }
}

}  // namespace

int TransitionRule(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress, int) {
  if (progress <= 0) return 0;
  SBlitArea a{x, y, x, y, w, h};
  if (!ClipBlitArea(a, dst, newPic, oldPic)) return 0;
  if (!MaskCovers(a)) {
    TransitionCrossfade(dst, newPic, oldPic, x, y, x, y, w, h, progress, 0);
    return 0;
  }
  // From 256 on every weight is at least 256 (the whole new pixel).
  const int p = std::min(progress, 256);
  int weight[256];
  for (int k = 0; k < 256; ++k) weight[k] = (k * p >> 8) + (p * p >> 8);
  MaskBlend(dst, newPic, oldPic, a, weight, true, SMaskWeights{false, p, p * p >> 8, 0});
  return 0;
}

int TransitionRuleSoft(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                       int) {
  SBlitArea a{x, y, x, y, w, h};
  if (!ClipBlitArea(a, dst, newPic, oldPic)) return 0;
  if (!MaskCovers(a)) {
    TransitionCrossfade(dst, newPic, oldPic, x, y, x, y, w, h, progress, 0);
    return 0;
  }
  const int64_t f = int64_t{progress} * 320 / 256;
  int weight[256];
  for (int k = 0; k < 256; ++k) {
    const int64_t t = f + k - 256;
    weight[k] = t <= 0 ? 0 : (t < 64 ? static_cast<int>(4 * t) : 255);
  }
  // Beyond +-300 every weight is 0 or 255 either way; within, 4 * (k + f - 256) fits 16 bits.
  const int shift = static_cast<int>(std::clamp<int64_t>(f - 256, -300, 300));
  MaskBlend(dst, newPic, oldPic, a, weight, false, SMaskWeights{true, 0, 0, shift});
  return 0;
}

// ---- ripple -------------------------------------------------------------------------------------

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Pixels 0.. of ripple row i, eight at a time (blocks never straddle the
// centre column 400): the same samples, light and sums as the plain code.
// Returns the pixels done.
KORV_AVX2 int RippleRowAvx2(uint8_t* d, const uint8_t* o, const uint32_t* n, int stride, int count, int i, int sign,
                            int maxX, int maxY, const int* vert, const int* horiz, int progress) {
  using namespace simd;
  const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7), lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i zero = _mm256_setzero_si256(), mx = _mm256_set1_epi32(maxX), my = _mm256_set1_epi32(maxY);
  const __m256i row = _mm256_set1_epi32(i), strideV = _mm256_set1_epi32(stride);
  const __m256i keepOld = _mm256_set1_epi16(static_cast<short>(256 - progress));
  const __m256i keepNew = _mm256_set1_epi16(static_cast<short>(progress));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    __m256i v, hx;
    if (j >= 400) {
      v = Load8(vert + (j - 400));
      hx = Load8(horiz + (j - 400));
    } else {
      // Left of the centre the offsets run backwards and point the other way.
      v = _mm256_permutevar8x32_epi32(Load8(vert + (393 - j)), reverse);
      hx = _mm256_sub_epi32(zero, _mm256_permutevar8x32_epi32(Load8(horiz + (393 - j)), reverse));
    }
    const __m256i off = sign < 0 ? _mm256_sub_epi32(zero, v) : v;
    const __m256i col = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(j), lanes), hx);
    const __m256i sx = _mm256_min_epi32(_mm256_max_epi32(col, zero), mx);
    const __m256i sy = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(row, off), zero), my);
    // Eight plain loads: the processor's gather is slower here.
    alignas(32) int32_t at[8];
    Store8(at, _mm256_add_epi32(_mm256_mullo_epi32(sy, strideV), sx));
    const __m256i news = _mm256_set_epi32(static_cast<int>(n[at[7]]), static_cast<int>(n[at[6]]),
                                          static_cast<int>(n[at[5]]), static_cast<int>(n[at[4]]),
                                          static_cast<int>(n[at[3]]), static_cast<int>(n[at[2]]),
                                          static_cast<int>(n[at[1]]), static_cast<int>(n[at[0]]));
    const __m256i light = _mm256_add_epi32(off, off);
    const __m256i l16 = _mm256_packs_epi32(light, light);
    const __m256i pairs = _mm256_unpacklo_epi16(l16, l16);
    const __m256i shadeLo = _mm256_and_si256(_mm256_unpacklo_epi32(pairs, pairs), colourLanes);
    const __m256i shadeHi = _mm256_and_si256(_mm256_unpackhi_epi32(pairs, pairs), colourLanes);
    const __m256i olds = Load8(o + 4 * j), dv = Load8(d + 4 * j);
    const __m256i lo =
        _mm256_add_epi16(_mm256_add_epi16(MulShr8x(Lo8(olds), keepOld), MulShr8x(Lo8(news), keepNew)), shadeLo);
    const __m256i hi =
        _mm256_add_epi16(_mm256_add_epi16(MulShr8x(Hi8(olds), keepOld), MulShr8x(Hi8(news), keepNew)), shadeHi);
    Store8(d + 4 * j, Sel8(colour, _mm256_packus_epi16(lo, hi), dv));
  }
  return j;
}
// The offsets of columns db in [0, count) (count a multiple of eight) of
// row da: trunc(da * m / r) and trunc(m * db / r). The numerators stay below
// 2^13 and r at most 512, so the correctly rounded float quotient never
// reaches the next whole number and its truncation is exact.
KORV_AVX2 void RippleOffsetsAvx2(const int32_t* distRow, int da, const int* disp, int count, int* vert, int* horiz) {
  using namespace simd;
  const __m256i one = _mm256_set1_epi32(1), maxR = _mm256_set1_epi32(512), daV = _mm256_set1_epi32(da);
  const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  for (int db = 0; db < count; db += 8) {
    const __m256i r = _mm256_min_epi32(_mm256_add_epi32(_mm256_srai_epi32(Load8(distRow + db), 16), one), maxR);
    const __m256i m = _mm256_i32gather_epi32(disp, r, 4);
    const __m256 rf = _mm256_cvtepi32_ps(r);
    const __m256i vnum = _mm256_mullo_epi32(daV, m);
    const __m256i hnum = _mm256_mullo_epi32(m, _mm256_add_epi32(_mm256_set1_epi32(db), lanes));
    Store8(vert + db, _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(vnum), rf)));
    Store8(horiz + db, _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(hnum), rf)));
  }
}
#else
int RippleRowAvx2(uint8_t*, const uint8_t*, const uint32_t*, int, int, int, int, int, int, const int*, const int*,
                  int) {
  return 0;
}
void RippleOffsetsAvx2(const int32_t*, int, const int*, int, int*, int*) {}
#endif

}  // namespace

int TransitionRipple(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                     int) {
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  if (progress <= 0) return 0;
  const STransitionTables* t = EnsureTransitionTables();
  SBlitArea a{0, 0, 0, 0, kScreenW, kScreenH};
  if (!ClipBlitArea(a, dst, oldPic) || !newPic->GetPixelPtr(0, 0)) return 0;
  const int maxX = std::min(792, newPic->GetWidth() - 1), maxY = std::min(592, newPic->GetHeight() - 1);
  uint8_t tabNew[256], tabOld[256];
  for (int i = 0; i < 256; ++i) {
    tabNew[i] = static_cast<uint8_t>(i * progress >> 8);
    tabOld[i] = static_cast<uint8_t>(i * (256 - progress) >> 8);
  }
  // Everything but the direction depends on the radius r = trunc(dist) + 1
  // (at most 501 on the screen): the displacement m and 2^32 / min(r, 512)
  // for exact truncating divisions by it.
  constexpr int kMaxR = 512;
  int disp[kMaxR + 1];
  uint64_t recip[kMaxR + 1];
  for (int r = 1; r <= kMaxR; ++r) {
    const int wave = Cosine(t, int64_t{8} * r - 64 * progress - 128);
    disp[r] = (512 - r) * (wave >> 13) / 512;
    recip[r] = ((uint64_t{1} << 32) + r - 1) / r;
  }
  // |numerator| < 2^13 and r <= 512, so the rounded-up reciprocal is exact.
  auto divTrunc = [&recip](int num, int r) {
    const int q = static_cast<int>((static_cast<uint64_t>(std::abs(num)) * recip[r]) >> 32);
    return num < 0 ? -q : q;
  };
  // d = 2o + B[old] + A[new] lies in -16 .. 271 before it is cut to a byte.
  uint8_t cut[288];
  for (int v = 0; v < 288; ++v) cut[v] = static_cast<uint8_t>(std::clamp(v - 16, 0, 255));
  const int np = newPic->GetPitch();
  const uint8_t* nbase = newPic->GetPixelPtr(0, 0);
  // Truncating division is odd, so the offsets of (300 +- a, 400 +- b) differ
  // only in sign: work them out once per (a, b), then draw the one or two rows.
  std::vector<int> vert(401), horiz(401);
  const bool wide = simd::HasAvx2();
  for (int da = 0; da <= 300; ++da) {
    const int32_t* distRow = t->distance[da];
    int db0 = 0;
    if (wide) {
      db0 = 400;
      RippleOffsetsAvx2(distRow, da, disp, db0, vert.data(), horiz.data());
    }
    for (int db = db0; db <= 400; ++db) {
      const int r = std::min((distRow[db] >> 16) + 1, kMaxR);
      const int m = disp[r];
      vert[db] = divTrunc(da * m, r);
      horiz[db] = divTrunc(m * db, r);
    }
    for (const int sign : {1, -1}) {
      if (da == 0 && sign < 0) continue;
      const int i = 300 + sign * da;
      if (i < 0 || i >= a.h) continue;
      uint8_t* const d = dst->GetPixelPtr(0, i);
      const uint8_t* const o = oldPic->GetPixelPtr(0, i);
      // Where pixel j samples the new picture, and its light and shade.
      auto locate = [&](int j, int& light) {
        const int dj = j - 400;
        const int db = std::abs(dj);
        const int off = sign * vert[db];
        const int hx = dj < 0 ? -horiz[db] : horiz[db];
        const int sxp = std::clamp(j + hx, 0, maxX);
        const int syp = std::clamp(i + off, 0, maxY);
        light = 2 * off;
        return nbase + static_cast<ptrdiff_t>(syp) * np + 4 * sxp;
      };
      int j = 0;
#if defined(__SSE2__)
      // Eight pixels at a time where the processor has AVX2 (the new picture
      // read elsewhere than the destination).
      if (wide && newPic != dst)
        j = RippleRowAvx2(d, o, reinterpret_cast<const uint32_t*>(nbase), np / 4, a.w, i, sign, maxX, maxY,
                          vert.data(), horiz.data(), progress);
      // Drawn onto itself: two pixels at a time, each pair's samples read
      // before either pixel is written.
      const __m128i zero = _mm_setzero_si128();
      const __m128i keepOld = _mm_set1_epi16(static_cast<short>(256 - progress));
      const __m128i keepNew = _mm_set1_epi16(static_cast<short>(progress));
      for (; j + 1 < a.w; j += 2) {
        int light0, light1;
        const uint8_t* n0 = locate(j, light0);
        const uint8_t* n1 = locate(j + 1, light1);
        const __m128i olds = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o + 4 * j)), zero);
        const __m128i news = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadPixel(n0))),
                               _mm_cvtsi32_si128(static_cast<int>(LoadPixel(n1)))),
            zero);
        const __m128i shade = _mm_set_epi16(0, static_cast<short>(light1), static_cast<short>(light1),
                                            static_cast<short>(light1), 0, static_cast<short>(light0),
                                            static_cast<short>(light0), static_cast<short>(light0));
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(olds, keepOld), 8),
                                                        _mm_srli_epi16(_mm_mullo_epi16(news, keepNew), 8)),
                                          shade);
        const uint64_t out = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(sum, zero)));
        uint64_t before;
        std::memcpy(&before, d + 4 * j, 8);
        const uint64_t alpha = 0xFF000000FF000000ull;
        const uint64_t merged = (before & alpha) | (out & ~alpha);
        std::memcpy(d + 4 * j, &merged, 8);
      }
#endif
      for (; j < a.w; ++j) {
        int light;
        const uint8_t* n = locate(j, light);
        uint8_t* dp = d + 4 * j;
        const uint8_t* op = o + 4 * j;
        dp[0] = cut[light + 16 + tabOld[op[0]] + tabNew[n[0]]];
        dp[1] = cut[light + 16 + tabOld[op[1]] + tabNew[n[1]]];
        dp[2] = cut[light + 16 + tabOld[op[2]] + tabNew[n[2]]];
      }
    }
  }
  return 0;
}

// ---- soft-edged wipes ------------------------------------------------------------------------------

namespace {

// A 256-line band behind the leading edge: the line i behind it blended at
// level i toward the new picture.
template <typename LineFn>
int SoftWipe(CDib* dst, CDib* newPic, int progress, LineFn line) {
  if (progress <= 0) return 0;
  if (progress >= 255) {
    BltRect(dst, 0, 0, newPic, 0, 0, kScreenW, kScreenH);
    return 1;
  }
  for (int i = 0; i < 256; ++i)
    if (!line(i)) break;
  return 0;
}

struct SColumnBlend {
  int col, srcCol, level;
};

// The blend step of BltCrossfade without a base, for whole columns (rows y..
// of dst from rows sy.. of new), done row by row for the cache's sake. Each
// pixel sees its columns' blends in list order, as column-by-column calls
// would give it.
void BlendColumns(CDib* dst, CDib* newPic, int y, int sy, std::vector<SColumnBlend>& cols) {
  SBlitArea rows{0, y, 0, sy, 1, kScreenH};
  if (!ClipBlitArea(rows, dst, newPic)) return;
  const int dstW = dst->GetWidth(), newW = newPic->GetWidth();
  std::erase_if(cols, [&](const SColumnBlend& c) {
    return c.level <= 0 || c.col < 0 || c.col >= dstW || c.srcCol < 0 || c.srcCol >= newW;
  });
  auto blend = [](uint8_t* dp, const uint8_t* np, int l) {
    const int keep = 255 - l;
    dp[0] = static_cast<uint8_t>(std::min(255, (np[0] * l >> 8) + (dp[0] * keep >> 8)));
    dp[1] = static_cast<uint8_t>(std::min(255, (np[1] * l >> 8) + (dp[1] * keep >> 8)));
    dp[2] = static_cast<uint8_t>(std::min(255, (np[2] * l >> 8) + (dp[2] * keep >> 8)));
    dp[3] = 0;
  };
  if (cols.empty()) return;
  // A column named once takes the packed pass over the span of columns; one
  // named again keeps its blends in list order. Drawn onto itself (a column
  // may read one blended before it) everything keeps the list order.
  int lo = dstW, hi = 0;
  std::vector<int> times(static_cast<size_t>(dstW), 0);
  for (const SColumnBlend& c : cols) {
    ++times[c.col];
    lo = std::min(lo, c.col);
    hi = std::max(hi, c.col + 1);
  }
  const bool packed = dst != newPic;
  std::vector<uint32_t> weight(static_cast<size_t>(hi - lo), 0), once(static_cast<size_t>(hi - lo), 0);
  std::vector<int> from(static_cast<size_t>(hi - lo), 0);
  std::vector<SColumnBlend> inOrder;
  for (const SColumnBlend& c : cols) {
    if (packed && times[c.col] == 1) {
      weight[c.col - lo] = static_cast<uint32_t>(c.level) * 0x010101u;
      once[c.col - lo] = 0xFFFFFFFFu;
      from[c.col - lo] = c.srcCol;
    } else {
      inOrder.push_back(c);
    }
  }
  // Runs of such columns that read consecutive source columns.
  struct Run {
    int first, count, srcFirst;
  };
  std::vector<Run> runs;
  for (int k = 0; k < hi - lo; ++k) {
    if (!once[k]) continue;
    if (!runs.empty()) {
      Run& last = runs.back();
      if (last.first + last.count == lo + k && last.srcFirst + last.count == from[k]) {
        ++last.count;
        continue;
      }
    }
    runs.push_back(Run{lo + k, 1, from[k]});
  }
  for (int r = 0; r < rows.h; ++r) {
    uint8_t* d = dst->GetPixelPtr(0, rows.y + r);
    const uint8_t* n = newPic->GetPixelPtr(0, rows.sy + r);
    for (const Run& run : runs) {
      uint8_t* dr = d + 4 * run.first;
      const uint8_t* nr = n + 4 * run.srcFirst;
      const uint32_t* w = &weight[run.first - lo];
      int k = 0;
#if defined(__SSE2__)
      using namespace simd;
      const __m128i k255 = _mm_set1_epi16(255);
      auto half = [&](__m128i nw, __m128i dw, __m128i lw) {
        return _mm_add_epi16(MulShr8(nw, lw), MulShr8(dw, _mm_sub_epi16(k255, lw)));
      };
      for (; k + 4 <= run.count; k += 4) {
        const __m128i dv = Load(dr + 4 * k), nv = Load(nr + 4 * k), wv = Load(w + k);
        Store(dr + 4 * k,
              _mm_and_si128(Pack(half(Lo(nv), Lo(dv), Lo(wv)), half(Hi(nv), Hi(dv), Hi(wv))), ColourMask()));
      }
#endif
      for (; k < run.count; ++k) blend(dr + 4 * k, nr + 4 * k, static_cast<int>(w[k] & 0xFF));
    }
    for (const SColumnBlend& c : inOrder) blend(d + 4 * c.col, n + 4 * c.srcCol, c.level);
  }
}

inline void BlendRow(CDib* dst, CDib* newPic, int row, int level) {
  if (row < 0 || row >= kScreenH) return;
  BltCrossfade(dst, 0, row, newPic, nullptr, 0, row, kScreenW, 1, level);
}

}  // namespace

int TransitionSoftWipeRight(CDib* dst, CDib* newPic, CDib*, int, int y, int sx, int sy, int, int, int progress, int) {
  const int e = progress * 33 >> 3;
  std::vector<SColumnBlend> cols;
  const int r = SoftWipe(dst, newPic, progress, [&](int i) {
    if (e - i <= 800) cols.push_back({e - i, sx + e - i, i});
    return true;
  });
  BlendColumns(dst, newPic, y, sy, cols);
  return r;
}

int TransitionSoftWipeLeft(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int e = (progress * 1056 >> 8) + 512;
  std::vector<SColumnBlend> cols;
  const int r = SoftWipe(dst, newPic, progress, [&](int i) {
    cols.push_back({1312 - e + i, 1312 - e + i, i});
    return true;
  });
  BlendColumns(dst, newPic, 0, 0, cols);
  return r;
}

int TransitionSoftWipeDown(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int e = progress * 856 >> 8;
  return SoftWipe(dst, newPic, progress, [&](int i) {
    if (e - i <= 600) BlendRow(dst, newPic, e - i, i);
    return true;
  });
}

int TransitionSoftWipeUp(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int e = (progress * 856 >> 8) + 512;
  return SoftWipe(dst, newPic, progress, [&](int i) {
    BlendRow(dst, newPic, 1112 - e + i, i);
    return true;
  });
}

int TransitionSoftWipeFromCenterH(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int e = progress * 1056 >> 9;
  std::vector<SColumnBlend> cols;
  const int r = SoftWipe(dst, newPic, progress, [&](int i) {
    if (e - i < 0) return false;
    cols.push_back({400 - e + i, 400 - e + i, i});
    cols.push_back({400 + e - i, 400 + e - i, i});
    return true;
  });
  BlendColumns(dst, newPic, 0, 0, cols);
  return r;
}

int TransitionSoftWipeFromCenterV(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int e = progress * 856 >> 9;
  return SoftWipe(dst, newPic, progress, [&](int i) {
    if (e - i < 0) return false;
    BlendRow(dst, newPic, 300 - e + i, i);
    BlendRow(dst, newPic, 300 + e - i, i);
    return true;
  });
}
