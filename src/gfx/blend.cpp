// Additive, multiply, screen and layer-compose drawing on raw pixels. Each
// operation is a row kernel: four pixels at a time in 16-bit lanes, the
// plain per-pixel formula for the rest of the row (and off x86).
#include "gfx/blend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/blt.h"
#include "gfx/simd.h"

// Blends one surface into another by clipping the area to the surfaces and passing each row to a
// kernel for the chosen formula. The same-size operations clip through ClipBlitArea and mostly
// walk the rows with ForEachRow, while the stretching ones map destination to source positions
// with BuildAxis and draw through Stretched. Coordinates and sizes are first cut to signed 16 bits
// and opacity to unsigned 16 bits. Where opacity counts, 0 returns false with nothing drawn, and
// several operations hand 256 and above to BltRect. True does not mean that pixels changed: an
// area clipped away also returns true.
CBlend* g_blend = nullptr;

namespace {

// Wraps rather than clamps: 40000 becomes -25536, so an oversized width arrives as a negative one.
int S16(int v) { return static_cast<int16_t>(v); }
// Opacity wraps too: -1 becomes 65535, and 65536 becomes 0, which the callers treat as nothing to
// draw.
uint32_t U16(int v) { return static_cast<uint16_t>(v); }

inline uint8_t Sat(uint32_t v) { return static_cast<uint8_t>(std::min<uint32_t>(v, 255)); }

// Runs row(d, s, n) over each row of the clipped area. A surface drawn onto
// itself goes pixel by pixel, so that each pixel reads what the pixels drawn
// before it left.
template <typename Row>
void ForEachRow(CDib* dst, CDib* src, const SBlitArea& a, Row row) {
  // With a step of 1 the kernel gets single pixels and never enters its wide loops, which load
  // several pixels before storing any. Different surfaces get the whole row in one call.
  const int step = dst == src ? 1 : a.w;
  for (int j = 0; j < a.h; ++j) {
    uint8_t* d = dst->GetPixelPtr(a.x, a.y + j);
    const uint8_t* s = src->GetPixelPtr(a.sx, a.sy + j);
    for (int i = 0; i < a.w; i += step) row(d + 4 * i, s + 4 * i, step);
  }
}

// ---- row kernels (d and s point at n pixels) ----

// d + (o * s >> 8) per colour, saturated; alpha 0. o below 256.
void AddRow(uint8_t* d, const uint8_t* s, int n, uint32_t o) {
  int i = 0;
#if defined(__SSE2__)
  using namespace simd;
  // With o below 256 the largest product is 255 * 255 = 65025, which still fits an unsigned 16-bit
  // lane.
  const __m128i f = _mm_set1_epi16(static_cast<short>(o));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i);
    const __m128i t = Pack(MulShr8(Lo(sv), f), MulShr8(Hi(sv), f));
    // The byte add saturates by itself. For d = 200, s = 200 and o = 128 the addend is 100, and
    // 300 is held at 255. The mask then clears alpha, as the single-pixel loop does.
    Store(d + 4 * i, _mm_and_si128(_mm_adds_epu8(Load(d + 4 * i), t), ColourMask()));
  }
#endif
  // Continues at the first pixel the wide loop left: of 7 pixels, 4 are done above and 3 here.
  // Both loops must give identical results, or the right edge of an area would look different.
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* sp = s + 4 * i;
    for (int c = 0; c < 3; ++c) dp[c] = Sat(dp[c] + (o * sp[c] >> 8));
    dp[3] = 0;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The wide forms of AddAlphaRow and ComposeRow; each returns the pixels done.
KORV_AVX2 int AddAlphaAvx2(uint8_t* d, const uint8_t* s, int n, uint32_t o) {
  using namespace simd;
  // The cast only keeps the 16 bits. An opacity above 32767 looks negative as a short, but the
  // unsigned high multiply reads it back as it was.
  const __m256i f = _mm256_set1_epi16(static_cast<short>(o));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  auto scaled = [f](__m256i w) KORV_AVX2 {
    // The colour is scaled by its alpha first and by o second, each step rounding down. The cut to
    // 255 has to come before the pack, which reads lanes as signed: 254 * 65535 >> 8 is 65023 and
    // would pack to 0. Cutting loses nothing, since adding 255 already saturates.
    return Cut255x(_mm256_mulhi_epu16(_mm256_slli_epi16(MulShr8x(w, Spread8(w)), 8), f));
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load8(s + 4 * i), dv = Load8(d + 4 * i);
    // This pack works within each 128-bit half, so Lo8 and Hi8 must split the pixels the same way
    // for them to come back in order.
    const __m256i t = _mm256_packus_epi16(scaled(Lo8(sv)), scaled(Hi8(sv)));
    const __m256i r = _mm256_and_si256(_mm256_adds_epu8(dv, t), colour);
    Store8(d + 4 * i, Sel8(AlphaZero8(sv), dv, r));
  }
  // A multiple of 8; the caller carries on from this pixel with its narrower loops.
  return i;
}

KORV_AVX2 int ComposeAvx2(uint8_t* d, const uint8_t* s, int n) {
  using namespace simd;
  // The weights 256 - a and a add up to 256, so equal source and destination colours come out
  // unchanged.
  const __m256i k256 = _mm256_set1_epi16(256);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  auto half = [&](__m256i sw, __m256i dw) KORV_AVX2 {
    const __m256i a = Spread8(sw);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(dw, _mm256_sub_epi16(k256, a)), _mm256_mullo_epi16(sw, a)), 8);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load8(s + 4 * i), dv = Load8(d + 4 * i);
    // The mask drops the alpha byte from the test, so a destination alpha of 0 does not count as
    // an empty colour.
    const __m256i zeroByte = _mm256_and_si256(_mm256_cmpeq_epi8(dv, zero), colour);
    const __m256i full = _mm256_cmpeq_epi32(zeroByte, zero);
    // Whatever the blend computed in the alpha byte is overridden by 255.
    const __m256i mixed = _mm256_or_si256(_mm256_packus_epi16(half(Lo8(sv), Lo8(dv)), half(Hi8(sv), Hi8(dv))), alpha);
    // The alpha test is outermost, so a fully transparent source leaves even a black pixel alone
    // instead of replacing it.
    Store8(d + 4 * i, Sel8(AlphaZero8(sv), dv, Sel8(full, mixed, sv)));
  }
  return i;
}
#else
// Returning 0 leaves the entire row to the caller's own loops.
int AddAlphaAvx2(uint8_t*, const uint8_t*, int, uint32_t) { return 0; }
int ComposeAvx2(uint8_t*, const uint8_t*, int) { return 0; }
#endif

// Alpha 0 leaves the pixel; else d + (o * (a * s >> 8) >> 8) per colour,
// saturated, alpha 0. o is any 16-bit value.
void AddAlphaRow(uint8_t* d, const uint8_t* s, int n, uint32_t o) {
  // The length test comes first, so the single-pixel calls for a surface drawn onto itself skip
  // the processor check. Up to 7 pixels remain for the loops below.
  int i = n >= 8 && simd::HasAvx2() ? AddAlphaAvx2(d, s, n, o) : 0;
#if defined(__SSE2__)
  using namespace simd;
  const __m128i f = _mm_set1_epi16(static_cast<short>(o));
  // (p * o) >> 8 as the high half of (p << 8) * o: exact for p below 256.
  auto scaled = [f](__m128i w) { return Cut255(_mm_mulhi_epu16(_mm_slli_epi16(MulShr8(w, SpreadAlpha(w)), 8), f)); };
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i), dv = Load(d + 4 * i);
    const __m128i t = Pack(scaled(Lo(sv)), scaled(Hi(sv)));
    const __m128i r = _mm_and_si128(_mm_adds_epu8(dv, t), ColourMask());
    Store(d + 4 * i, Select(AlphaZero(sv), dv, r));
  }
#endif
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* sp = s + 4 * i;
    const uint32_t al = sp[3];
    if (al == 0) continue;
    // With al = 128, s = 200 and o = 256 the addend is 100; o = 512 makes it 200. Full alpha still
    // loses a little: 255 * 255 >> 8 is 254.
    for (int c = 0; c < 3; ++c) dp[c] = Sat(dp[c] + (o * (al * sp[c] >> 8) >> 8));
    dp[3] = 0;
  }
}

// d + (o * s2 >> 8) + (o * s1 >> 8) per colour, saturated; alpha kept.
void AddTwoRow(uint8_t* d, const uint8_t* s1, const uint8_t* s2, int n, uint32_t o) {
  int i = 0;
#if defined(__SSE2__)
  using namespace simd;
  const __m128i f = _mm_set1_epi16(static_cast<short>(o));
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = Load(d + 4 * i), av = Load(s1 + 4 * i), bv = Load(s2 + 4 * i);
    // At most 255 + 2 * 254: the signed pack saturates.
    const __m128i lo = _mm_add_epi16(Lo(dv), _mm_add_epi16(MulShr8(Lo(av), f), MulShr8(Lo(bv), f)));
    const __m128i hi = _mm_add_epi16(Hi(dv), _mm_add_epi16(MulShr8(Hi(av), f), MulShr8(Hi(bv), f)));
    // The mask picks the new colours and takes the alpha byte from the old destination.
    Store(d + 4 * i, Select(ColourMask(), Pack(lo, hi), dv));
  }
#endif
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* ap = s1 + 4 * i;
    const uint8_t* bp = s2 + 4 * i;
    // Each source is rounded down on its own before the sum: two values of 1 at o = 128 add 0, not
    // 1. The wide loop does the same.
    for (int c = 0; c < 3; ++c) dp[c] = Sat(dp[c] + (o * bp[c] >> 8) + (o * ap[c] >> 8));
  }
}

// (o * (s * d >> 8) >> 8) + ((255 - o) * d >> 8) per colour; alpha kept.
void MultiplyRow(uint8_t* d, const uint8_t* s, int n, uint32_t o) {
  int i = 0;
#if defined(__SSE2__)
  using namespace simd;
  // The two weights add up to 255, so the sum cannot pass 255 and needs no saturation. A white
  // source still darkens slightly: d = 200 at o = 128 gives 99 + 99 = 198. This relies on o being
  // at most 255, which Multiply ensures.
  const __m128i f = _mm_set1_epi16(static_cast<short>(o)), g = _mm_set1_epi16(static_cast<short>(255 - o));
  auto half = [&](__m128i sw, __m128i dw) { return _mm_add_epi16(MulShr8(MulShr8(sw, dw), f), MulShr8(dw, g)); };
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i), dv = Load(d + 4 * i);
    Store(d + 4 * i, Select(ColourMask(), Pack(half(Lo(sv), Lo(dv)), half(Hi(sv), Hi(dv))), dv));
  }
#endif
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* sp = s + 4 * i;
    for (int c = 0; c < 3; ++c)
      dp[c] = static_cast<uint8_t>((o * (sp[c] * dp[c] >> 8) >> 8) + ((255 - o) * dp[c] >> 8));
  }
}

// Alpha 0 leaves the pixel; else 255 - ((255 - d) * (255 - s) >> 8) per
// colour, alpha 0.
void ScreenRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  using namespace simd;
  const __m128i ones = _mm_set1_epi32(-1);
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i), dv = Load(d + 4 * i);
    // Flipping all bits of a byte is 255 minus it, so the products are taken on inverted colours
    // and flipped back afterwards.
    const __m128i si = _mm_xor_si128(sv, ones), di = _mm_xor_si128(dv, ones);
    const __m128i r = _mm_xor_si128(Pack(MulShr8(Lo(si), Lo(di)), MulShr8(Hi(si), Hi(di))), ones);
    Store(d + 4 * i, Select(AlphaZero(sv), dv, _mm_and_si128(r, ColourMask())));
  }
#endif
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* sp = s + 4 * i;
    // Alpha only decides whether the pixel is drawn; it does not weaken the effect.
    if (sp[3] == 0) continue;
    // d = 100 and s = 100 give 255 - (155 * 155 >> 8) = 162. Because the product rounds down,
    // black with non-zero alpha still lifts 100 to 101.
    for (int c = 0; c < 3; ++c) dp[c] = static_cast<uint8_t>(255 - ((255 - dp[c]) * (255 - sp[c]) >> 8));
    dp[3] = 0;
  }
}

// Alpha 0 leaves the pixel. Over a pixel with all three colours non-zero,
// (d * (256 - a) + s * a) >> 8 with alpha 255; over any other, the source.
void ComposeRow(uint8_t* d, const uint8_t* s, int n) {
  int i = n >= 8 && simd::HasAvx2() ? ComposeAvx2(d, s, n) : 0;
#if defined(__SSE2__)
  using namespace simd;
  const __m128i k256 = _mm_set1_epi16(256);
  const __m128i zero = _mm_setzero_si128();
  // At most 255 * 256: the sum fits the unsigned lane.
  auto half = [&](__m128i sw, __m128i dw) {
    const __m128i a = SpreadAlpha(sw);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dw, _mm_sub_epi16(k256, a)), _mm_mullo_epi16(sw, a)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i), dv = Load(d + 4 * i);
    const __m128i zeroByte = _mm_and_si128(_mm_cmpeq_epi8(dv, zero), ColourMask());
    const __m128i full = _mm_cmpeq_epi32(zeroByte, zero);
    const __m128i mixed = _mm_or_si128(Pack(half(Lo(sv), Lo(dv)), half(Hi(sv), Hi(dv))), AlphaMask());
    Store(d + 4 * i, Select(AlphaZero(sv), dv, Select(full, mixed, sv)));
  }
#endif
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* sp = s + 4 * i;
    const uint32_t al = sp[3];
    if (al == 0) continue;
    if (dp[0] && dp[1] && dp[2]) {
      // d = 100, s = 200 and al = 128 give 150.
      for (int c = 0; c < 3; ++c) dp[c] = static_cast<uint8_t>((dp[c] * (256 - al) + sp[c] * al) >> 8);
      dp[3] = 255;
    } else {
      // The source alpha is copied as well, so a half-transparent pixel stays half-transparent
      // here, unlike the blended case, which ends at 255.
      std::memcpy(dp, sp, 4);
    }
  }
}

// d + s per colour, saturated; alpha 0.
void AddFullRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  using namespace simd;
  for (; i + 4 <= n; i += 4)
    Store(d + 4 * i, _mm_and_si128(_mm_adds_epu8(Load(d + 4 * i), Load(s + 4 * i)), ColourMask()));
#endif
  for (; i < n; ++i) {
    uint8_t* dp = d + 4 * i;
    const uint8_t* sp = s + 4 * i;
    // Source alpha plays no part: a pixel with alpha 0 is added in full.
    for (int c = 0; c < 3; ++c) dp[c] = Sat(dp[c] + sp[c]);
    dp[3] = 0;
  }
}

// Source columns (or rows) of a nearest-neighbour stretch, from the first
// destination position drawn; -1 marks samples beyond the source.
struct StretchAxis {
  int first = 0;  // first destination position drawn
  // Entry i belongs to destination position first + i, so samples outside the source keep their
  // place as -1 instead of being dropped.
  std::vector<int> src;
};

// Walks the axis with whole steps and an error term instead of dividing per position. Both lengths
// must be above 0, which Stretched checks first. False means no destination position is left to
// draw.
bool BuildAxis(StretchAxis& ax, int pos, int dlen, int spos, int slen, int dstLimit, int srcLimit) {
  int64_t e = -dlen;
  int64_t p = pos;
  int64_t s = spos;
  if (p < 0) {
    // Steps over the positions before 0 in one go: each adds slen to the error, and whole
    // multiples of dlen become source steps. With dlen 2, slen 4 and pos -1, e is 2, q is 2 and
    // the walk starts 2 samples further on.
    e = -int64_t{dlen} + int64_t{slen} * -p;
    if (e > 0) {
      const int64_t q = e / dlen + 1;
      s += q;
      e -= int64_t{dlen} * q;
    }
    p = 0;
  }
  int64_t n = dlen;
  if (p + n > dstLimit) n = dstLimit - p;
  if (n <= 0) return false;
  const int step = slen / dlen, rem = slen % dlen;
  // The extra 1 delays the carry until the summed remainders exceed dlen rather than reach it.
  // Stretching 2 samples over 4 positions from 0 therefore reads 0, 0, 0, 1.
  int64_t err = e - 1;
  ax.first = static_cast<int>(p);
  ax.src.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    ax.src[i] = (s >= 0 && s < srcLimit) ? static_cast<int>(s) : -1;
    s += step;
    err += rem;
    // One carry per position is enough, because rem is smaller than dlen.
    if (err >= 0) {
      ++s;
      err -= dlen;
    }
  }
  return true;
}

// Runs row(d, s, n) over the stretched area: each source row's samples are
// gathered once (the columns inside the source form one run, as the walk
// only moves forward) and reused while the rows repeat.
template <typename Row>
bool Stretched(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh, Row row) {
  // Narrowing comes before the size checks, so that a size which wraps to a negative value is
  // caught by them.
  x = S16(x), y = S16(y), dw = S16(dw), dh = S16(dh);
  sx = S16(sx), sy = S16(sy), sw = S16(sw), sh = S16(sh);
  // An empty destination size returns false, whereas a missing surface or an empty source size
  // returns true without drawing.
  if (dw <= 0 || dh <= 0) return false;
  if (!dst || !src || sw <= 0 || sh <= 0) return true;
  StretchAxis cols, rows;
  if (!BuildAxis(cols, x, dw, sx, sw, dst->GetWidth(), src->GetWidth())) return true;
  if (!BuildAxis(rows, y, dh, sy, sh, dst->GetHeight(), src->GetHeight())) return true;
  const int n = static_cast<int>(cols.src.size());
  // Trims the -1 entries at both ends, leaving i0 up to but not including i1 as valid columns. The
  // loops below can then use cols.src without testing each entry.
  int i0 = 0, i1 = n;
  while (i0 < n && cols.src[i0] < 0) ++i0;
  while (i1 > i0 && cols.src[i1 - 1] < 0) --i1;
  if (i0 >= i1) return true;
  if (dst == src) {
    // Onto itself: every sample read as the pixels drawn before it left it.
    for (size_t j = 0; j < rows.src.size(); ++j) {
      if (rows.src[j] < 0) continue;
      uint8_t* d = dst->GetPixelPtr(cols.first, rows.first + static_cast<int>(j));
      const uint8_t* s = src->GetPixelPtr(0, rows.src[j]);
      for (int i = i0; i < i1; ++i) row(d + 4 * i, s + 4 * cols.src[i], 1);
    }
    return true;
  }
  // Holds one source row already stretched to the drawn width, so the kernel reads neighbouring
  // pixels and can use its wide loops.
  std::vector<uint32_t> gathered(static_cast<size_t>(i1 - i0));
  // Matches no real row, since negative rows are skipped before the comparison, so the first valid
  // row is always gathered.
  int gatheredRow = -1;
  for (size_t j = 0; j < rows.src.size(); ++j) {
    const int r = rows.src[j];
    if (r < 0) continue;
    if (r != gatheredRow) {
      const uint32_t* s = reinterpret_cast<const uint32_t*>(src->GetPixelPtr(0, r));
      // Copies whole 32-bit pixels, because some kernels need the source alpha.
      for (int i = i0; i < i1; ++i) gathered[i - i0] = s[cols.src[i]];
      gatheredRow = r;
    }
    row(dst->GetPixelPtr(cols.first + i0, rows.first + static_cast<int>(j)),
        reinterpret_cast<const uint8_t*>(gathered.data()), i1 - i0);
  }
  return true;
}

}  // namespace

bool CBlend::AddTwo(CDib* dst, int x, int y, CDib* src1, CDib* src2, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  // From 256 up only src1 is drawn; src2 is not used at all.
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src1, S16(sx), S16(sy), S16(w), S16(h));
  // One source position serves both sources, so the area is clipped against both and they are read
  // at the same offset.
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src1 || !src2 || !ClipBlitArea(a, dst, src1, src2)) return true;
  const int step = dst == src1 || dst == src2 ? 1 : a.w;  // onto itself: pixel by pixel
  for (int j = 0; j < a.h; ++j) {
    uint8_t* d = dst->GetPixelPtr(a.x, a.y + j);
    const uint8_t* s1 = src1->GetPixelPtr(a.sx, a.sy + j);
    const uint8_t* s2 = src2->GetPixelPtr(a.sx, a.sy + j);
    for (int i = 0; i < a.w; i += step) AddTwoRow(d + 4 * i, s1 + 4 * i, s2 + 4 * i, step, o);
  }
  return true;
}

bool CBlend::Multiply(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  // Also keeps 255 - o in MultiplyRow from going below 0.
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachRow(dst, src, a, [o](uint8_t* d, const uint8_t* s, int n) { MultiplyRow(d, s, n, o); });
  return true;
}

// There is no hand-over at 256 here: higher opacity keeps brightening, and at 65535 any colour
// that is non-zero after the alpha scaling saturates.
bool CBlend::AddAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachRow(dst, src, a, [o](uint8_t* d, const uint8_t* s, int n) { AddAlphaRow(d, s, n, o); });
  return true;
}

bool CBlend::StretchAdd(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                        int opacity) {
  // Opacity acts only as a switch; any non-zero value adds the source at full strength.
  if (U16(opacity) == 0) return false;
  return Stretched(dst, x, y, dw, dh, src, sx, sy, sw, sh, AddFullRow);
}

bool CBlend::StretchAddAlpha(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                             int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  // Opacity does scale here, including above 256, as in AddAlpha.
  return Stretched(dst, x, y, dw, dh, src, sx, sy, sw, sh,
                   [o](uint8_t* d, const uint8_t* s, int n) { AddAlphaRow(d, s, n, o); });
}

bool CBlend::ScreenAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  // ScreenRow takes no opacity, so all values from 1 to 255 give the same picture.
  ForEachRow(dst, src, a, ScreenRow);
  return true;
}

// The opacity argument is ignored, so 0 draws as well, and the result is always true.
bool CBlend::ComposeLayer(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int) {
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachRow(dst, src, a, ComposeRow);
  return true;
}

bool CBlend::Add(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  // Keeps o within the range AddRow's 16-bit products can hold.
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachRow(dst, src, a, [o](uint8_t* d, const uint8_t* s, int n) { AddRow(d, s, n, o); });
  return true;
}
