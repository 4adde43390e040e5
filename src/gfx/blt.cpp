// Drawing helpers over the raster operations, the raw-pixel copies and the one
// clipping step every raw-pixel drawer uses.
#include "gfx/blt.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "gfx/simd.h"

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A RECT holds edges, not sizes, so width and height become an exclusive right and bottom. The
// sums are made in 64 bits and held at the int32 limits, so a huge width cannot wrap round to a
// negative edge.
RECT SrcRect(int sx, int sy, int w, int h) {
  return RECT{sx, sy, Clamp32(int64_t{sx} + w), Clamp32(int64_t{sy} + h)};
}

// Keeps the low 16 bits: -1 becomes 65535 and takes the opaque path, 65536 becomes 0 and draws
// nothing.
uint32_t Level16(int level) { return static_cast<uint16_t>(level); }

uint32_t SrcFactor(uint32_t l) { return l * 0x010101u; }
// The level is repeated in the three low bytes, so 128 gives 0x808080 for the source and 0x7F7F7F
// here. Needs l at most 255, or the subtraction wraps; the callers branch to an opaque call before
// that.
uint32_t DstFactor(uint32_t l) { return (255 - l) * 0x010101u; }

}  // namespace

// Works on 64-bit copies, so extreme coordinates cannot overflow, and writes the area back only on
// success; after false the caller's area is unchanged.
bool ClipBlitArea(SBlitArea& a, const CDib* dst, const CDib* src, const CDib* src2) {
  if (!dst || dst->GetWidth() <= 0 || dst->GetHeight() <= 0) return false;
  int64_t x = a.x, y = a.y, sx = a.sx, sy = a.sy, w = a.w, h = a.h;
  if (w <= 0 || h <= 0) return false;
  // Cuts one axis against one surface. What is taken off the near side also moves the paired
  // origin, so each source pixel still lands where it would have: x -3, sx 10, w 20 becomes x 0,
  // sx 13, w 17.
  auto cut = [&](int64_t& pos, int64_t& other, int64_t& len, int64_t limit) {
    if (pos < 0) {
      other -= pos;
      len += pos;
      pos = 0;
    }
    if (pos + len > limit) len = limit - pos;
  };
  cut(x, sx, w, dst->GetWidth());
  cut(y, sy, h, dst->GetHeight());
  // Source cuts can move x and y only forward, by as much as the length shrinks, so the fit inside
  // dst made above still holds. Lengths never grow, which is why one test after the loop is
  // enough.
  for (const CDib* s : {src, src2}) {
    if (!s) continue;
    if (s->GetWidth() <= 0 || s->GetHeight() <= 0) return false;
    cut(sx, x, w, s->GetWidth());
    cut(sy, y, h, s->GetHeight());
  }
  if (w <= 0 || h <= 0) return false;
  a = SBlitArea{static_cast<int>(x), static_cast<int>(y), static_cast<int>(sx), static_cast<int>(sy),
                static_cast<int>(w), static_cast<int>(h)};
  return true;
}

bool BltRect(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h) {
  if (!dst || !src) return false;
  const RECT r = SrcRect(sx, sy, w, h);
  // The raster call's own result is not passed on; true means only that both surfaces were given.
  dst->core->Blt(src, x, y, &r, nullptr, nullptr);
  return true;
}

bool BltRectAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h) {
  if (!dst || !src) return false;
  const RECT r = SrcRect(sx, sy, w, h);
  dst->core->BltAlpha(src, x, y, &r, nullptr, nullptr);
  return true;
}

bool BltRectAlphaLevel(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int level) {
  if (!dst || !src) return false;
  const uint32_t l = Level16(level);
  if (l == 0) return true;
  const RECT r = SrcRect(sx, sy, w, h);
  // The plain alpha copy starts at 255 here, but the opaque copy in BltStretchBlend and
  // BltCrossfade starts at 256, so level 255 still goes through the blend there.
  if (l >= 255)
    dst->core->BltAlpha(src, x, y, &r, nullptr, nullptr);
  else
    dst->core->BltAlphaBlend(src, x, y, DstFactor(l), SrcFactor(l), &r, nullptr, nullptr);
  return true;
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Returns how many pixels it did, a multiple of eight; the caller finishes the rest. The and-not
// inverts its first operand, which gives the inverted colour bytes and clears alpha in one step.
KORV_AVX2 int NegativeAvx2(uint32_t* d, const uint32_t* s, int n) {
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i a = simd::Load8(s + i), b = simd::Load8(s + i + 8);
    simd::Store8(d + i, _mm256_andnot_si256(a, colour));
    simd::Store8(d + i + 8, _mm256_andnot_si256(b, colour));
  }
  for (; i + 8 <= n; i += 8) simd::Store8(d + i, _mm256_andnot_si256(simd::Load8(s + i), colour));
  return i;
}
#else
int NegativeAvx2(uint32_t*, const uint32_t*, int) { return 0; }
#endif

// Colour bytes 255 - s, alpha 0.
void NegativeRow(uint32_t* d, const uint32_t* s, int n) {
  // The length test comes first, so the one-pixel runs of an in-place draw skip the processor
  // check. Each loop goes on from i: with both vector paths present, 29 pixels are done as 24,
  // then 4, then 1.
  int i = n >= 8 && simd::HasAvx2() ? NegativeAvx2(d, s, n) : 0;
#if defined(__SSE2__)
  const __m128i colour = simd::ColourMask();
  for (; i + 4 <= n; i += 4) simd::Store(d + i, _mm_andnot_si128(simd::Load(s + i), colour));
#endif
  for (; i < n; ++i) d[i] = ~s[i] & 0x00FFFFFFu;
}

// Every byte s * l >> 8, l at most 256.
void BrightnessRow(uint32_t* d, const uint32_t* s, int n, uint32_t l) {
  int i = 0;
#if defined(__SSE2__)
  using namespace simd;
  const __m128i f = _mm_set1_epi16(static_cast<short>(l));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    Store(d + i, Pack(MulShr8(Lo(sv), f), MulShr8(Hi(sv), f)));
  }
#endif
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
  uint8_t* db = reinterpret_cast<uint8_t*>(d);
  // The tail goes byte by byte, alpha included, hence the bounds of four times the pixel counts.
  // At level 128 a byte of 200 becomes 100; at 256 it stays 200.
  for (int b = 4 * i; b < 4 * n; ++b) db[b] = static_cast<uint8_t>(sb[b] * l >> 8);
}

// Runs row(d, s, n) over the clipped area; onto itself pixel by pixel, so
// that each pixel reads what the ones drawn before it left.
template <typename Row>
void RawRows(CDib* dst, CDib* src, const SBlitArea& a, Row row) {
  // For example, a negative drawn onto its own surface one pixel to the right inverts pixel 0 into
  // pixel 1, then that new pixel 1 into pixel 2. A wider run would load pixels 1 to 3 before they
  // were rewritten.
  const int step = dst == src ? 1 : a.w;
  // Whole rows of two surfaces as wide as the area: one run.
  if (dst != src && a.h > 1) {
    const uint8_t* d0 = dst->GetPixelPtr(a.x, a.y);
    const uint8_t* s0 = src->GetPixelPtr(a.sx, a.sy);
    const ptrdiff_t run = ptrdiff_t{a.w} * 4;
    // Pointer distances show whether the rows touch: the second and the last row of both surfaces
    // must sit exactly where a layout without gaps puts them.
    if (dst->GetPixelPtr(a.x, a.y + 1) - d0 == run && src->GetPixelPtr(a.sx, a.sy + 1) - s0 == run &&
        dst->GetPixelPtr(a.x, a.y + a.h - 1) - d0 == run * (a.h - 1) &&
        src->GetPixelPtr(a.sx, a.sy + a.h - 1) - s0 == run * (a.h - 1)) {
      row(reinterpret_cast<uint32_t*>(dst->GetPixelPtr(a.x, a.y)), reinterpret_cast<const uint32_t*>(s0),
          a.w * a.h);
      return;
    }
  }
  for (int j = 0; j < a.h; ++j) {
    uint32_t* d = reinterpret_cast<uint32_t*>(dst->GetPixelPtr(a.x, a.y + j));
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src->GetPixelPtr(a.sx, a.sy + j));
    for (int i = 0; i < a.w; i += step) row(d + i, s + i, step);
  }
}

}  // namespace

bool BltNegative(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h) {
  SBlitArea a{x, y, sx, sy, w, h};
  // Clipping must come before RawRows, which uses the pixel pointers without testing them for
  // null. Nothing left to draw, or a missing surface, counts as success here, unlike in BltRect.
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  RawRows(dst, src, a, NegativeRow);
  return true;
}

bool BltBrightness(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int level) {
  SBlitArea a{x, y, sx, sy, w, h};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  // Above 256 the bytes would overflow into their neighbours.
  const uint32_t l = std::min<uint32_t>(Level16(level), 256);
  // Level 0 still runs: it sets all four bytes of each pixel in the area to 0.
  RawRows(dst, src, a, [l](uint32_t* d, const uint32_t* s, int n) { BrightnessRow(d, s, n, l); });
  return true;
}

bool BltNothing(CDib*, int, int, CDib*, int, int, int, int) { return true; }

bool BltStretch(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh) {
  if (!dst || !src) return false;
  const RECT r = SrcRect(sx, sy, sw, sh);
  const SIZE size{dw, dh};
  dst->core->Blt(src, x, y, &r, &size, nullptr);
  return true;
}

bool BltStretchBlend(CDib* dst, int x, int y, int dw, int dh, CDib* src, int, int sx, int sy, int sw, int sh,
                     int level) {
  if (!dst || !src) return false;
  const uint32_t l = Level16(level);
  if (l == 0) return true;
  const RECT r = SrcRect(sx, sy, sw, sh);
  const SIZE size{dw, dh};
  // At 255 the destination factor is 0 and the source is still scaled by 255/256, so a source byte
  // of 255 comes out as 254; only from 256 is it copied exactly.
  if (l >= 256)
    dst->core->Blt(src, x, y, &r, &size, nullptr);
  else
    dst->core->BltBlend(src, x, y, DstFactor(l), SrcFactor(l), &r, &size, nullptr);
  return true;
}

bool BltStretchAlphaLevel(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                          int level) {
  if (!dst || !src) return false;
  const uint32_t l = Level16(level);
  if (l == 0) return true;
  const RECT r = SrcRect(sx, sy, sw, sh);
  const SIZE size{dw, dh};
  if (l >= 255)
    dst->core->BltAlpha(src, x, y, &r, &size, nullptr);
  else
    dst->core->BltAlphaBlend(src, x, y, DstFactor(l), SrcFactor(l), &r, &size, nullptr);
  return true;
}

bool BltCrossfade(CDib* dst, int x, int y, CDib* over, CDib* base, int sx, int sy, int w, int h, int level) {
  if (!dst || !over) return false;
  // The base goes down before the level is looked at, so level 0 leaves the base alone on dst.
  // Without a base, over is blended onto what dst already holds. At level 64, over 200 and base
  // 100 give 50 + 74 = 124.
  if (base) BltRect(dst, x, y, base, sx, sy, w, h);
  const uint32_t l = Level16(level);
  if (l == 0) return true;
  const RECT r = SrcRect(sx, sy, w, h);
  if (l >= 256)
    dst->core->Blt(over, x, y, &r, nullptr, nullptr);
  else
    dst->core->BltBlend(over, x, y, DstFactor(l), SrcFactor(l), &r, nullptr, nullptr);
  return true;
}

bool CDib::Crossfade(CDib* base, int x, int y, CDib* over, int sx, int sy, int w, int h, int level, int) {
  if (!over) return false;
  const uint32_t l = Level16(level);
  // Unlike in BltCrossfade, level 0 returns before the base is drawn and leaves this surface as it
  // was. From 256 the base is skipped, since over would cover the same rectangle.
  if (l == 0) return true;
  if (l >= 256) return BltRect(this, x, y, over, sx, sy, w, h);
  return BltCrossfade(this, x, y, over, base, sx, sy, w, h, static_cast<int>(l));
}

bool CDib::BltTo(CDib* dst, int x, int y, int sx, int sy, int w, int h) {
  return BltRect(dst, x, y, this, sx, sy, w, h);
}
