// The five raster operations: clipping and nearest-neighbour stepping, and the
// per-row pixel kernels of both variants.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/dib.h"

#include "gfx/simd.h"

namespace {

// Draws one surface onto another with a colour key, as a copy, by alpha, by factors or by both. A
// public call picks a kernel for 1:1 and one for stretching and goes to RunRaster. That has
// ClipSetup leave the clipped rectangles and stepping values in members of the destination core,
// so they may be read only after it returned 0. Rows then go to RunKernel, with a stretch
// gathering its columns first; a stretched copy is written directly. RunKernel works in blocks of
// eight, then four, then single pixels, and these paths must give equal results.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Names the formula for a row. The Mmx and Plain entries are not interchangeable: they weight
// partial alpha differently or treat the top byte differently.
enum class Kernel {
  kKey,
  kCopy,
  kAlphaMmx,
  kAlphaPlain,
  kBlendMmx,
  kBlendPlain,
  kAlphaBlend,          // every pixel weighted
  kAlphaBlendSkipZero,  // alpha 0 leaves the destination (packed 1:1 calls)
};

// Settings for one call. The key is read by kKey and the factors by the blending kernels; the copy
// and the two pure alpha kernels ignore them.
struct KernelArgs {
  uint32_t key = 0;
  uint32_t dstFactor = 0;
  uint32_t srcFactor = 0;
};

// Channel 0 is the lowest byte of the pixel and channel 3 the top one, which holds alpha in a
// source pixel.
inline uint32_t Chan(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

// The weights a and 256 - a add up to 256, so the sum stays within a byte without clamping. With
// alpha 128, source 200 and destination 100 it gives 100 + 50 = 150. Fully opaque and fully clear
// pixels pass whole, top byte included; mixed ones end with a zero top byte.
inline uint32_t AlphaMmxPixel(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return d;
  uint32_t r = 0;
  for (int c = 0; c < 3; ++c) r |= ((Chan(s, c) * a >> 8) + (Chan(d, c) * (256 - a) >> 8)) << (8 * c);
  return r;
}

// Partial alpha uses weights that add up to 255, so alpha 128 with source 200 and destination 100
// gives 100 + 49 = 149, one less than AlphaMmxPixel. The two extremes are raised to 256 to pass
// colours unchanged, but the top byte ends as zero there too.
inline uint32_t AlphaPlainPixel(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  const uint32_t wa = a == 255 ? 256 : a;
  const uint32_t wd = a == 0 ? 256 : 255 - a;
  uint32_t r = 0;
  for (int c = 0; c < 3; ++c) r |= ((Chan(s, c) * wa >> 8) + (Chan(d, c) * wd >> 8)) << (8 * c);
  return r;
}

// Every channel has its own pair of factors, counted in 256ths. They need not add up to anything,
// so the sum is capped at 255. Source 200 at 128 plus destination 100 at 255 gives 100 + 99 = 199.
// With three channels the top byte becomes zero.
inline uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t df, uint32_t sf, int channels) {
  uint32_t r = 0;
  for (int c = 0; c < channels; ++c) {
    const uint32_t v = (Chan(s, c) * Chan(sf, c) >> 8) + (Chan(d, c) * Chan(df, c) >> 8);
    r |= std::min<uint32_t>(v, 255) << (8 * c);
  }
  return r;
}

// Alpha moves the weights between leaving the destination nearly alone and applying the factors in
// full. At alpha 255, taken as 256, the weights are exactly sf and df. At alpha 0 the destination
// weight is 255 and not 256, so a channel of 200 drops to 199.
inline uint32_t AlphaBlendPixel(uint32_t s, uint32_t d, uint32_t df, uint32_t sf) {
  const uint32_t a = s >> 24;
  const uint32_t a2 = a == 255 ? 256 : a;
  uint32_t r = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t ws = a2 * Chan(sf, c) >> 8;
    // With alpha 128, a source factor of 128 and a destination factor of 0, ws is 64 and wd is 255
    // - 127 = 128.
    const uint32_t wd = 255 - (a2 * (255 - Chan(df, c)) >> 8);
    const uint32_t v = (Chan(s, c) * ws >> 8) + (Chan(d, c) * wd >> 8);
    r |= std::min<uint32_t>(v, 255) << (8 * c);
  }
  return r;
}

#if defined(__SSE2__)
using simd::Factor16;
using simd::Hi;
using simd::Lo;
using simd::MulShr8;
using simd::Select;
using simd::SpreadAlpha;
#endif
using simd::HasAvx2;

#if defined(__x86_64__) || defined(__i386__)

using simd::Hi8;
using simd::Lo8;
using simd::MulShr8x;
using simd::Sel8;
using simd::Spread8;
// The factor is the same in all eight pixels, so this one vector serves the lower and the upper
// half of a block alike.
KORV_AVX2 inline __m256i Factor8(uint32_t f) { return Lo8(_mm256_set1_epi32(static_cast<int>(f))); }
using simd::Load8;
using simd::Store8;

// Returns how many pixels were done, a multiple of eight, and leaves the rest to the caller; the
// other AVX2 kernels do the same. Keyed pixels are written back with their own destination value,
// because the store covers the whole block.
KORV_AVX2 int KeyAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t keyValue) {
  const __m256i key = _mm256_set1_epi32(static_cast<int>(keyValue));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load8(s + i);
    Store8(d + i, Sel8(_mm256_cmpeq_epi32(sv, key), Load8(d + i), sv));
  }
  return i;
}

KORV_AVX2 int AlphaMmxAvx2(uint32_t* d, const uint32_t* s, int n) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i k256 = _mm256_set1_epi16(256);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load8(s + i);
    const __m256i dv = Load8(d + i);
    const __m256i sa = _mm256_and_si256(sv, alphaMask);
    const __m256i opaque = _mm256_cmpeq_epi32(sa, alphaMask);
    const __m256i clear = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
    // Pictures with hard edges often have blocks without partial alpha. There the choice between
    // source and destination is already the result and the multiplications are skipped.
    if (_mm256_movemask_epi8(_mm256_or_si256(opaque, clear)) == -1) {
      Store8(d + i, Sel8(opaque, sv, dv));
      continue;
    }
    const __m256i slo = Lo8(sv), shi = Hi8(sv), alo = Spread8(slo), ahi = Spread8(shi);
    // The largest product, 255 * 256 = 65280, still fits an unsigned 16-bit lane, so the weights
    // need no further scaling.
    const __m256i rlo = _mm256_add_epi16(MulShr8x(slo, alo), MulShr8x(Lo8(dv), _mm256_sub_epi16(k256, alo)));
    const __m256i rhi = _mm256_add_epi16(MulShr8x(shi, ahi), MulShr8x(Hi8(dv), _mm256_sub_epi16(k256, ahi)));
    const __m256i r = _mm256_and_si256(_mm256_packus_epi16(rlo, rhi), colourMask);
    // The selections repeat the two early returns of AlphaMmxPixel. Without them an opaque pixel
    // would be weighted by 255 / 256 and lose its top byte.
    Store8(d + i, Sel8(opaque, sv, Sel8(clear, dv, r)));
  }
  return i;
}

// Vector form of BlendPixel. The saturating pack does the work of the cap at 255, and the mask
// clears the top byte unless keepAlpha is set.
KORV_AVX2 int BlendAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t df, uint32_t sf, bool keepAlpha) {
  const __m256i fs = Factor8(sf), fd = Factor8(df);
  const __m256i mask = _mm256_set1_epi32(keepAlpha ? -1 : 0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load8(s + i);
    const __m256i dv = Load8(d + i);
    const __m256i rlo = _mm256_add_epi16(MulShr8x(Lo8(sv), fs), MulShr8x(Lo8(dv), fd));
    const __m256i rhi = _mm256_add_epi16(MulShr8x(Hi8(sv), fs), MulShr8x(Hi8(dv), fd));
    Store8(d + i, _mm256_and_si256(_mm256_packus_epi16(rlo, rhi), mask));
  }
  return i;
}

// Does half a block with the steps of AlphaBlendPixel. fdInv is 255 minus the destination factor,
// prepared once by the caller since it does not depend on the pixels.
KORV_AVX2 inline __m256i AlphaBlendHalf8(__m256i sw, __m256i dw, __m256i fs, __m256i fdInv, __m256i k255) {
  __m256i a = Spread8(sw);
  // Equal lanes compare as -1, so subtracting the result adds 1 to just those holding 255.
  a = _mm256_sub_epi16(a, _mm256_cmpeq_epi16(a, k255));  // 255 counts as 256
  const __m256i ws = MulShr8x(a, fs);
  const __m256i wd = _mm256_sub_epi16(k255, MulShr8x(a, fdInv));
  return _mm256_add_epi16(MulShr8x(sw, ws), MulShr8x(dw, wd));
}

KORV_AVX2 int AlphaBlendAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t df, uint32_t sf, bool skipZero) {
  const __m256i fs = Factor8(sf);
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i fdInv = _mm256_sub_epi16(k255, Factor8(df));
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load8(s + i);
    const __m256i dv = Load8(d + i);
    __m256i r = _mm256_packus_epi16(AlphaBlendHalf8(Lo8(sv), Lo8(dv), fs, fdInv, k255),
                                    AlphaBlendHalf8(Hi8(sv), Hi8(dv), fs, fdInv, k255));
    r = _mm256_and_si256(r, colourMask);
    // Puts the old pixel back where source alpha is zero. The formula alone would darken it
    // slightly and clear its top byte.
    if (skipZero) r = Sel8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, alphaMask), _mm256_setzero_si256()), dv, r);
    Store8(d + i, r);
  }
  return i;
}

#else
// On other processors these report 0 pixels done, so RunKernel starts its own loops at the
// beginning of the row.
int KeyAvx2(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int AlphaMmxAvx2(uint32_t*, const uint32_t*, int) { return 0; }
int BlendAvx2(uint32_t*, const uint32_t*, int, uint32_t, uint32_t, bool) { return 0; }
int AlphaBlendAvx2(uint32_t*, const uint32_t*, int, uint32_t, uint32_t, bool) { return 0; }
#endif

// Applies one kernel to n pixels. The index i runs on through the wide, the four-pixel and the
// single-pixel loop, so each pixel is handled once. A change to a formula has to be made in each
// of these loops, or the result would depend on a pixel's column.
void RunKernel(Kernel k, uint32_t* d, const uint32_t* s, int n, const KernelArgs& args) {
  int i = 0;
  // Rows shorter than one block skip the processor test as well as the wide kernel.
  const bool wide = n >= 8 && HasAvx2();
  switch (k) {
    case Kernel::kCopy:
      // memmove allows the two ranges to overlap.
      std::memmove(d, s, static_cast<size_t>(n) * 4);
      return;
    case Kernel::kKey: {
      if (wide) i = KeyAvx2(d, s, n, args.key);
#if defined(__SSE2__)
      const __m128i key = _mm_set1_epi32(static_cast<int>(args.key));
      // After the wide kernel at most one group of four is left here; without it this loop carries
      // most of the row.
      for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Select(_mm_cmpeq_epi32(sv, key), dv, sv));
      }
#endif
      // The comparison covers all 32 bits, so a source pixel whose top byte differs from the key's
      // is drawn.
      for (; i < n; ++i)
        if (s[i] != args.key) d[i] = s[i];
      return;
    }
    case Kernel::kAlphaMmx: {
      if (wide) i = AlphaMmxAvx2(d, s, n);
#if defined(__SSE2__)
      const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
      const __m128i k256 = _mm_set1_epi16(256);
      for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sa = _mm_and_si128(sv, alphaMask);
        const __m128i opaque = _mm_cmpeq_epi32(sa, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(sa, _mm_setzero_si128());
        // One bit per byte, so 0xFFFF means that all four pixels are either opaque or clear.
        if (_mm_movemask_epi8(_mm_or_si128(opaque, clear)) == 0xFFFF) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Select(opaque, sv, dv));
          continue;
        }
        const __m128i slo = Lo(sv), shi = Hi(sv), dlo = Lo(dv), dhi = Hi(dv);
        const __m128i alo = SpreadAlpha(slo), ahi = SpreadAlpha(shi);
        const __m128i rlo = _mm_add_epi16(MulShr8(slo, alo), MulShr8(dlo, _mm_sub_epi16(k256, alo)));
        const __m128i rhi = _mm_add_epi16(MulShr8(shi, ahi), MulShr8(dhi, _mm_sub_epi16(k256, ahi)));
        __m128i r = _mm_and_si128(_mm_packus_epi16(rlo, rhi), colourMask);
        r = Select(opaque, sv, Select(clear, dv, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
      }
#endif
      for (; i < n; ++i) d[i] = AlphaMmxPixel(s[i], d[i]);
      return;
    }
    // This formula has no vector form here; its weights differ from those of kAlphaMmx, so the
    // loops above cannot be shared.
    case Kernel::kAlphaPlain:
      for (; i < n; ++i) d[i] = AlphaPlainPixel(s[i], d[i]);
      return;
    case Kernel::kBlendMmx:
    case Kernel::kBlendPlain: {
      // The two blend kernels differ only in the top byte: one blends it like a colour, the other
      // sets it to zero.
      const bool keepAlpha = k == Kernel::kBlendMmx;
      if (wide) i = BlendAvx2(d, s, n, args.dstFactor, args.srcFactor, keepAlpha);
#if defined(__SSE2__)
      const __m128i fs = Factor16(args.srcFactor), fd = Factor16(args.dstFactor);
      const __m128i mask = _mm_set1_epi32(keepAlpha ? -1 : 0x00FFFFFF);
      for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i rlo = _mm_add_epi16(MulShr8(Lo(sv), fs), MulShr8(Lo(dv), fd));
        const __m128i rhi = _mm_add_epi16(MulShr8(Hi(sv), fs), MulShr8(Hi(dv), fd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_packus_epi16(rlo, rhi), mask));
      }
#endif
      for (; i < n; ++i) d[i] = BlendPixel(s[i], d[i], args.dstFactor, args.srcFactor, keepAlpha ? 4 : 3);
      return;
    }
    case Kernel::kAlphaBlend:
    case Kernel::kAlphaBlendSkipZero: {
      const bool skipZero = k == Kernel::kAlphaBlendSkipZero;
      if (wide) i = AlphaBlendAvx2(d, s, n, args.dstFactor, args.srcFactor, skipZero);
#if defined(__SSE2__)
      const __m128i fs = Factor16(args.srcFactor);
      const __m128i k255 = _mm_set1_epi16(255);
      // Inverted once for the row, because the formula lowers the destination weight by the share
      // that alpha gives to 255 minus the factor.
      const __m128i fdInv = _mm_sub_epi16(k255, Factor16(args.dstFactor));
      const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
      auto half = [&](__m128i sw, __m128i dw) {
        __m128i a = SpreadAlpha(sw);
        a = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, k255));  // 255 counts as 256
        const __m128i ws = MulShr8(a, fs);
        const __m128i wd = _mm_sub_epi16(k255, MulShr8(a, fdInv));
        return _mm_add_epi16(MulShr8(sw, ws), MulShr8(dw, wd));
      };
      for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i r = _mm_packus_epi16(half(Lo(sv), Lo(dv)), half(Hi(sv), Hi(dv)));
        r = _mm_and_si128(r, colourMask);
        if (skipZero) r = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), _mm_setzero_si128()), dv, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
      }
#endif
      for (; i < n; ++i) {
        // Skipping leaves the pixel as it is, top byte included, just as the selection in the
        // vector loops does.
        if (skipZero && (s[i] >> 24) == 0) continue;
        d[i] = AlphaBlendPixel(s[i], d[i], args.dstFactor, args.srcFactor);
      }
      return;
    }
  }
}

// Runs one raster call: clip, then walk 1:1 or stretched, one kernel per row.
int RunRaster(CDibCore* dstCore, CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip,
              Kernel oneToOneKernel, Kernel stretchKernel, const KernelArgs& args) {
  // A null source is caught in here, so src->core may be read only afterwards. Nothing to draw and
  // a refused source rectangle both end as 0.
  if (dstCore->ClipSetup(src, x, y, srcRect, dstSize, clip) != 0) return 0;
  const CDibCore* sc = src->core;
  const RECT S = dstCore->clipSrc;
  const RECT D = dstCore->clipDst;
  const int n = D.right - D.left;
  const int h = D.bottom - D.top;

  // A surface drawn onto itself reads its pixels as they were before the
  // call: the rows it may read are kept aside (a stretch walks from S.top on).
  std::vector<uint32_t> snapshot;
  const bool same = sc == dstCore;
  const int srcW = sc->rect.right;
  // A 1:1 draw reads exactly h rows. A stretch may step over more, so its copy runs to the last
  // row of the surface.
  const int lastRow = dstCore->oneToOne ? S.top + h - 1 : sc->rect.bottom - 1;
  // The rows are taken as one continuous range, so this and srcRow rely on their following each
  // other in memory at srcW pixels each.
  if (same) snapshot.assign(reinterpret_cast<const uint32_t*>(sc->rows[S.top]),
                            reinterpret_cast<const uint32_t*>(sc->rows[lastRow]) + srcW);
  auto srcRow = [&](int r) -> const uint32_t* {
    if (same) return snapshot.data() + static_cast<size_t>(r - S.top) * srcW;
    return reinterpret_cast<const uint32_t*>(sc->rows[r]);
  };

  if (dstCore->oneToOne) {
    for (int j = 0; j < h; ++j) {
      // Both rectangles were clipped together and have the same size, so row j of one belongs to
      // row j of the other.
      uint32_t* d = reinterpret_cast<uint32_t*>(dstCore->rows[D.top + j]) + D.left;
      RunKernel(oneToOneKernel, d, srcRow(S.top + j) + S.left, n, args);
    }
    return 0;
  }

  // The source columns are the same on every row.
  std::vector<int> cols(static_cast<size_t>(n));
  {
    int col = S.left;
    int32_t err = dstCore->errX;
    // Spreads the remainder of the division without fractions. Stretching 3 columns to 5 has step
    // 0, remainder 3 and a starting error of -6; the error reaches zero or more after the second
    // and the fourth pixel, which gives the columns 0, 0, 1, 1, 2.
    for (int i = 0; i < n; ++i) {
      cols[i] = col;
      col += dstCore->stepX;
      err += dstCore->remX;
      if (err >= 0) {
        ++col;
        err -= dstCore->dstW;
      }
    }
  }
  // Columns step forward only: those beyond the source are a run at the end.
  int m = n;
  while (m > 0 && cols[m - 1] >= sc->rect.right) --m;
  std::vector<uint32_t> gathered(static_cast<size_t>(m));
  const bool copy = stretchKernel == Kernel::kCopy;
  // ClipSetup guarantees a non-negative S.top, so -1 cannot match a row and the first one is
  // gathered.
  int row = S.top, gatheredRow = -1;
  const uint32_t* lastCopy = nullptr;  // the row a copy drew last
  int32_t err = dstCore->errY;
  for (int j = 0; j < h; ++j) {
    // The walk covers the source rectangle; a clipped start may reach one
    // step further, which is never read beyond the surface.
    if (row >= sc->rect.bottom) break;
    uint32_t* d = reinterpret_cast<uint32_t*>(dstCore->rows[D.top + j]) + D.left;
    if (copy) {
      // A repeated source row is the row just drawn.
      if (row == gatheredRow) {
        // When enlarging, this saves the column lookups. It holds for a copy alone, where the
        // drawn row consists purely of source pixels.
        std::memcpy(d, lastCopy, static_cast<size_t>(m) * 4);
      } else {
        const uint32_t* s = srcRow(row);
        for (int i = 0; i < m; ++i) d[i] = s[cols[i]];
        gatheredRow = row;
      }
      lastCopy = d;
    } else {
      // The other kernels mix with what lies in the destination, so a repeated source row can
      // reuse the gathered pixels but still has to run through the kernel.
      if (row != gatheredRow) {
        const uint32_t* s = srcRow(row);
        for (int i = 0; i < m; ++i) gathered[i] = s[cols[i]];
        gatheredRow = row;
      }
      RunKernel(stretchKernel, d, gathered.data(), m, args);
    }
    // Rows advance by the same error stepping as the columns, with dstH as the divisor.
    row += dstCore->stepY;
    err += dstCore->remY;
    if (err >= 0) {
      ++row;
      err -= dstCore->dstH;
    }
  }
  return 0;
}

}  // namespace

// Blends all four bytes, so the destination's top byte is mixed with the source's under the top
// bytes of the factors.
void BlendPixels(uint32_t* d, const uint32_t* s, int n, uint32_t dstFactor, uint32_t srcFactor) {
  KernelArgs a;
  a.dstFactor = dstFactor;
  a.srcFactor = srcFactor;
  RunKernel(Kernel::kBlendMmx, d, s, n, a);
}

// Blends the three colours and sets the top byte to zero. The blended quad spans use this form,
// also for single pixels.
void BlendColours(uint32_t* d, const uint32_t* s, int n, uint32_t dstFactor, uint32_t srcFactor) {
  KernelArgs a;
  a.dstFactor = dstFactor;
  a.srcFactor = srcFactor;
  RunKernel(Kernel::kBlendPlain, d, s, n, a);
}

// Clips a draw and stores the outcome in this core for the caller. Returns 0 when it is ready, 1
// when nothing is to be drawn and 2 when the remaining source rectangle leaves the source surface.
// Some members are written before a failure is found, so they mean nothing unless 0 came back. The
// clip argument is changed in place.
int CDibCore::ClipSetup(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) {
  if (!src || !src->core) return 1;
  const CDibCore* sc = src->core;
  RECT S = srcRect ? *srcRect : sc->rect;
  RECT C;
  if (clip) {
    ClipRect(clip, clip);
    C = *clip;
  } else {
    C = rect;
  }
  RECT D;
  // Sizes and edges are worked out in 64 bits, as the sum of a position and a size may exceed 32.
  const int64_t sw = int64_t{S.right} - S.left;
  const int64_t sh = int64_t{S.bottom} - S.top;
  // A size equal to the source rectangle's is treated as 1:1, so callers need not leave dstSize
  // out to get the direct path and its kernel.
  if (!dstSize || (dstSize->cx == sw && dstSize->cy == sh)) {
    oneToOne = 1;
    int64_t l = S.left, t = S.top, r = S.right, b = S.bottom;
    int64_t dl = x, dt = y, dr = int64_t{x} + sw, db = int64_t{y} + sh;
    // What is cut from one rectangle is cut from the other. With x = -5 and a clip starting at 0,
    // the source starts 5 columns later and drawing starts at 0.
    if (C.left > x) {
      l += C.left - int64_t{x};
      dl = C.left;
    }
    if (C.top > y) {
      t += C.top - int64_t{y};
      dt = C.top;
    }
    if (int64_t{x} + sw > C.right) {
      r -= int64_t{x} + sw - C.right;
      dr = C.right;
    }
    if (int64_t{y} + sh > C.bottom) {
      b -= int64_t{y} + sh - C.bottom;
      db = C.bottom;
    }
    // Also catches empty and reversed source rectangles, which need no clipping to have no width.
    if (l >= r || t >= b) return 1;
    S = RECT{Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b)};
    D = RECT{Clamp32(dl), Clamp32(dt), Clamp32(dr), Clamp32(db)};
  } else {
    oneToOne = 0;
    const int64_t dw = dstSize->cx, dh = dstSize->cy;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 1;
    int64_t l = S.left, t = S.top;
    int64_t dl = x, dt = y, dr = int64_t{x} + dw, db = int64_t{y} + dh;
    // The error starts one full destination size below zero; this and the matching variable for
    // rows are the values before the final - 1.
    int64_t ex = -dw, ey = -dh;
    if (C.left > dl) {
      // Runs the column stepping for the clipped pixels in one calculation. For 3 columns
      // stretched to 5 with 2 clipped, e is -5 + 6 = 1, so the source moves on by 1 and the error
      // becomes 1 - 5 = -4, the state the walk would have reached.
      const int64_t e = -dw + sw * (C.left - dl);
      if (e > 0) {
        const int64_t q = e / dw + 1;
        l += q;
        ex = e - dw * q;
      } else {
        ex = e;
      }
      dl = C.left;
    }
    if (C.top > dt) {
      const int64_t e = -dh + sh * (C.top - dt);
      if (e > 0) {
        const int64_t q = e / dh + 1;
        t += q;
        ey = e - dh * q;
      } else {
        ey = e;
      }
      dt = C.top;
    }
    // The far edges only shorten the destination. S.right and S.bottom keep their values, because
    // the number of destination pixels ends the walk.
    if (dr > C.right) dr = C.right;
    if (db > C.bottom) db = C.bottom;
    if (l >= S.right || t >= S.bottom || dl >= dr || dt >= db) return 1;
    S.left = static_cast<int32_t>(l);
    S.top = static_cast<int32_t>(t);
    D = RECT{Clamp32(dl), Clamp32(dt), Clamp32(dr), Clamp32(db)};
    // The steps come from the unclipped sizes, so a partly hidden stretch keeps its scale.
    dstW = static_cast<int32_t>(dw);
    dstH = static_cast<int32_t>(dh);
    stepX = static_cast<int32_t>(sw / dw);
    remX = static_cast<int32_t>(sw % dw);
    stepY = static_cast<int32_t>(sh / dh);
    remY = static_cast<int32_t>(sh % dh);
    // The extra - 1 turns the walk's test for zero or more into the test for more than zero used
    // above.
    errX = static_cast<int32_t>(ex - 1);
    errY = static_cast<int32_t>(ey - 1);
  }
  // Tested after clipping, so a 1:1 source rectangle may reach outside its surface as long as the
  // clip has removed that part.
  if (S.left < 0 || S.top < 0 || S.right > sc->rect.right || S.bottom > sc->rect.bottom) return 2;
  if (!bits || !sc->bits) return 1;
  clipSrc = S;
  clipDst = D;
  return 0;
}

// src is tested here because the colour key is read from it before RunRaster is entered.
int CDibCorePlain::BltKey(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
  if (!src) return 0;
  KernelArgs a;
  a.key = src->core->colorKey;
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kKey, Kernel::kKey, a);
}

// The empty arguments are enough, as a copy reads neither key nor factors.
int CDibCorePlain::Blt(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kCopy, Kernel::kCopy, {});
}

int CDibCorePlain::BltAlpha(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kAlphaPlain, Kernel::kAlphaPlain, {});
}

// Uses the kernel that zeroes the top byte of the pixels it draws, unlike the call of the same
// name in CDibCoreMmx.
int CDibCorePlain::BltBlend(CDib* src, int x, int y, uint32_t df, uint32_t sf, const RECT* sr, const SIZE* ds,
                            RECT* clip) {
  KernelArgs a;
  a.dstFactor = df;
  a.srcFactor = sf;
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kBlendPlain, Kernel::kBlendPlain, a);
}

// Weights zero-alpha pixels as well, both 1:1 and stretched, so they lower the destination
// slightly and clear its top byte.
int CDibCorePlain::BltAlphaBlend(CDib* src, int x, int y, uint32_t df, uint32_t sf, const RECT* sr,
                                 const SIZE* ds, RECT* clip) {
  KernelArgs a;
  a.dstFactor = df;
  a.srcFactor = sf;
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kAlphaBlend, Kernel::kAlphaBlend, a);
}

int CDibCoreMmx::BltKey(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
  if (!src) return 0;
  KernelArgs a;
  a.key = src->core->colorKey;
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kKey, Kernel::kKey, a);
}

int CDibCoreMmx::Blt(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kCopy, Kernel::kCopy, {});
}

// Partial alpha uses weights that add up to 256, and opaque source pixels keep their alpha byte in
// the destination.
int CDibCoreMmx::BltAlpha(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kAlphaMmx, Kernel::kAlphaMmx, {});
}

// The top byte is blended with the colours, so the top bytes of df and sf matter here.
int CDibCoreMmx::BltBlend(CDib* src, int x, int y, uint32_t df, uint32_t sf, const RECT* sr, const SIZE* ds,
                          RECT* clip) {
  KernelArgs a;
  a.dstFactor = df;
  a.srcFactor = sf;
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kBlendMmx, Kernel::kBlendMmx, a);
}

// The only call with two different kernels. Under a zero-alpha source pixel a destination channel
// of 200 stays 200 when drawn 1:1 but becomes 199 when stretched, so the two arguments must not be
// merged.
int CDibCoreMmx::BltAlphaBlend(CDib* src, int x, int y, uint32_t df, uint32_t sf, const RECT* sr,
                               const SIZE* ds, RECT* clip) {
  KernelArgs a;
  a.dstFactor = df;
  a.srcFactor = sf;
  return RunRaster(this, src, x, y, sr, ds, clip, Kernel::kAlphaBlendSkipZero, Kernel::kAlphaBlend, a);
}
