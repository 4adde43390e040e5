/*
 * Fetches one character's coverage bitmap into a reused 64 KB buffer and blends it into a surface
 * in a given colour. The public drawing calls differ in coverage format, blend mode and advance,
 * and share one private routine, which forms the character code, places the box from the font's
 * ascent and passes it to the clipping blender. SetFont has to succeed first; until then a drawing
 * call leaves the surface alone and only returns an advance. Each fetch overwrites the buffer, so
 * a bitmap has to be blended before the next character is fetched.
 */
#include "gfx/glyph_font.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/dib.h"
#include "platform/msgbox.h"

CGlyphFont* g_glyphFont = nullptr;

namespace {

// "ＭＳ 明朝" and its vertical-writing form, in cp932.
const char kFaceName[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
const char kVerticalFaceName[] = "@\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";

// Half-width katakana, 0xA1 to 0xDF, fall between the two ranges and therefore count as one byte.
bool IsLead(uint8_t b) { return (b >= 0x80 && b <= 0xA0) || b >= 0xE0; }

// One row of the blend. With u coverage steps of 256/u, a covered pixel
// (v > 0) keeps f = 256 - u v of the old byte and takes g = 255 - f of the
// colour; f = 256, g = 0 at v = 0 leaves the byte exactly as it was, so no
// branch is needed. Every sum stays below 65536, so 16-bit lanes hold it.
template <GlyphBlendMode kMode>
void BlendRowScalar(uint8_t* d, const uint8_t* src, int n, const uint16_t c[4]) {
  constexpr int u = kMode == GLYPH_BLEND_GRAY4 ? 16 : 4;
  constexpr int kChannels = kMode == GLYPH_BLEND_GRAY4 ? 3 : 4;
  for (int i = 0; i < n; ++i) {
    const int v = src[i];
    // The skip is needed here, not just quicker: at v = 0 the line for g would give -1 instead of
    // 0 and darken the pixel.
    if (v == 0) continue;
    const int f = 256 - u * v;
    // At full coverage f is 0 and g is 255, so a colour byte of 255 ends as 255 * 255 >> 8 = 254.
    const int g = u * v - 1;
    for (int k = 0; k < kChannels; ++k) {
      int x = (d[4 * i + k] * f + c[k] * g) >> 8;
      // The second pass pulls the byte further toward the colour. At v = 32 (f = 128, g = 127),
      // colour 200 over 0 gives 99 after one pass and 148 after two.
      if constexpr (kMode == GLYPH_BLEND_DENSE) x = (x * f + c[k] * g) >> 8;
      d[4 * i + k] = static_cast<uint8_t>(x);
    }
  }
}

#if defined(__SSE2__)
// Two pixels in eight 16-bit lanes.
template <GlyphBlendMode kMode>
inline __m128i BlendPair(__m128i d, __m128i v, __m128i colour) {
  constexpr int shift = kMode == GLYPH_BLEND_GRAY4 ? 4 : 2;
  const __m128i uv = _mm_slli_epi16(v, shift);
  const __m128i f = _mm_sub_epi16(_mm_set1_epi16(256), uv);
  // Taking off min(v, 1) makes g = 0 in lanes without coverage and uv - 1 in the others, which
  // replaces the scalar code's skip.
  const __m128i g = _mm_sub_epi16(uv, _mm_min_epi16(v, _mm_set1_epi16(1)));
  const __m128i cg = _mm_mullo_epi16(colour, g);
  __m128i x = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, f), cg), 8);
  if constexpr (kMode == GLYPH_BLEND_DENSE) x = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, f), cg), 8);
  if constexpr (kMode == GLYPH_BLEND_GRAY4) {
    // Lanes 3 and 7 are the two alpha bytes; they are put back from the old pixel because this
    // mode leaves alpha alone.
    const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    x = _mm_or_si128(_mm_andnot_si128(alpha, x), _mm_and_si128(alpha, d));
  }
  return x;
}

template <GlyphBlendMode kMode>
void BlendRow(uint8_t* d, const uint8_t* src, int n, const uint16_t c[4]) {
  const __m128i colour = _mm_set_epi16(c[3], c[2], c[1], c[0], c[3], c[2], c[1], c[0]);
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t cov;
    std::memcpy(&cov, src + i, 4);
    if (cov == 0) continue;
    // Coverage of pixels 0..3, each repeated over its four channels.
    __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(cov)), zero);
    // Doubling twice turns v0 v1 v2 v3 into four lanes of v0 and four of v1 in vLo, and the same
    // for v2 and v3 in vHi.
    v = _mm_unpacklo_epi16(v, v);
    const __m128i vLo = _mm_unpacklo_epi32(v, v);
    const __m128i vHi = _mm_unpackhi_epi32(v, v);
    uint8_t* p = d + 4 * i;
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = BlendPair<kMode>(_mm_unpacklo_epi8(px, zero), vLo, colour);
    const __m128i hi = BlendPair<kMode>(_mm_unpackhi_epi8(px, zero), vHi, colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
  }
  // The last 0 to 3 pixels go through the scalar code, so both versions must round alike or the
  // right edge of a glyph would differ.
  BlendRowScalar<kMode>(d + 4 * i, src + i, n - i, c);
}
#else
template <GlyphBlendMode kMode>
void BlendRow(uint8_t* d, const uint8_t* src, int n, const uint16_t c[4]) {
  BlendRowScalar<kMode>(d, src, n, c);
}
#endif

}  // namespace

void BlendGlyphBitmap(CDib* dst, int left, int top, const uint8_t* bits, int stride, int width, int rows,
                      uint32_t colour, GlyphBlendMode mode) {
  if (!dst || !bits || width <= 0 || rows <= 0) return;
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  // The sum is formed in 64 bits so that a large left cannot wrap. With left = -3 and width = 10,
  // columns 0 to 6 are drawn, starting from source column 3.
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t(left) + width, dst->GetWidth()));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t(top) + rows, dst->GetHeight()));
  if (x0 >= x1 || y0 >= y1) return;
  // Blue, green, red, and the alpha byte's target.
  const uint16_t c[4] = {static_cast<uint16_t>(colour & 0xFF), static_cast<uint16_t>((colour >> 8) & 0xFF),
                         static_cast<uint16_t>((colour >> 16) & 0xFF), 255};
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = bits + ptrdiff_t(y - top) * stride + (x0 - left);
    uint8_t* d = dst->GetPixelPtr(x0, y);
    if (!d) return;  // a surface without pixels
    switch (mode) {
      case GLYPH_BLEND_ONCE: BlendRow<GLYPH_BLEND_ONCE>(d, src, x1 - x0, c); break;
      case GLYPH_BLEND_DENSE: BlendRow<GLYPH_BLEND_DENSE>(d, src, x1 - x0, c); break;
      case GLYPH_BLEND_GRAY4: BlendRow<GLYPH_BLEND_GRAY4>(d, src, x1 - x0, c); break;
    }
  }
}

CGlyphFont::CGlyphFont(HWND window) : hwnd(window), glyphBuffer(new uint8_t[kGlyphBufferSize]) {
  std::memset(glyphBuffer.get(), 0, kGlyphBufferSize);
}

CGlyphFont::~CGlyphFont() {
  if (font) plat::DeleteFont(font);
}

bool CGlyphFont::SetFont(int height, int direction) {
  if (font) {
    plat::DeleteFont(font);
    font = nullptr;
  }
  // Stored before the font is made, so that after a failure the drawing calls still have a cell
  // height to advance by.
  cellHeight = height;
  metrics = plat::TextMetric{};
  plat::FontParams p;
  p.height = height;
  p.width = height / 2;
  p.escapement = direction == 1 ? 2700 : 0;
  p.orientation = 0;
  p.weight = plat::kFwNormal;
  p.charSet = plat::kShiftJisCharset;
  p.faceName = direction == 1 ? kVerticalFaceName : kFaceName;
  font = plat::CreateFont(p);
  if (!font) {
    // Said once: the fonts are remade many times a screen, and a missing face
    // stays missing.
    static bool told = false;
    if (!told) {
      told = true;
      char text[32];
      std::snprintf(text, sizeof text, "[%u]", plat::GetLastFontError());
      plat::MessageBox(text, "CreateFont", plat::kBoxOk);
    }
    return false;
  }
  plat::GetTextMetrics(font, &metrics);
  return true;
}

uint16_t CGlyphFont::Draw(CDib* dst, int x, int y, const char* character, uint32_t colour,
                          plat::GlyphFormat format, GlyphBlendMode mode, bool fixedPitch) {
  if (!character) return static_cast<uint16_t>(cellHeight);
  const uint8_t lead = static_cast<uint8_t>(character[0]);
  // 0x81 0x40 is the cp932 full-width space: it has no ink, so the pen moves a whole cell without
  // a fetch.
  if (lead == 0x81 && static_cast<uint8_t>(character[1]) == 0x40) return static_cast<uint16_t>(cellHeight);
  const bool twoBytes = IsLead(lead);
  // The lead byte goes on top: 0x82 followed by 0xA0 becomes 0x82A0.
  const uint32_t code = twoBytes ? uint32_t(lead) << 8 | static_cast<uint8_t>(character[1]) : lead;

  plat::GlyphMetrics gm;
  // A missing font is treated like a missing glyph, so both take the same way out below.
  const uint32_t size = font ? plat::GetGlyphOutline(font, code, format, &gm, kGlyphBufferSize, glyphBuffer.get())
                             : plat::kGlyphError;
  if (size == plat::kGlyphError) {
    // No glyph: nothing drawn, the pen still moves by the character's width.
    if (fixedPitch || twoBytes) return static_cast<uint16_t>(cellHeight);
    // One-byte characters count as half a cell: 12 for a cell height of 24.
    return static_cast<uint16_t>(cellHeight / 2);
  }
  // The service writes every byte of the box, so the buffer needs no
  // clearing before the fetch.
  const int64_t left = int64_t{x} + gm.originX;
  // The ascent leads from the cell top down to the baseline, and originY back up to the top of the
  // box: y = 100, ascent 20 and originY 17 put the first row at 103.
  const int64_t top = int64_t{y} + metrics.ascent - gm.originY;
  // A size of 0 is a glyph without ink, which still advances below. The range test keeps the
  // narrowing to int from changing the position.
  if (size > 0 && left > INT32_MIN / 2 && left < INT32_MAX / 2 && top > INT32_MIN / 2 && top < INT32_MAX / 2) {
    BlendGlyphBitmap(dst, static_cast<int>(left), static_cast<int>(top), glyphBuffer.get(),
                     static_cast<int>(plat::GlyphStride(gm.blackBoxX)), static_cast<int>(gm.blackBoxX),
                     static_cast<int>(gm.blackBoxY), colour, mode);
  }
  return static_cast<uint16_t>(fixedPitch ? cellHeight : gm.cellIncX);
}

uint16_t CGlyphFont::DrawChar(CDib* dst, int x, int y, const char* character, uint32_t colour) {
  return Draw(dst, x, y, character, colour, plat::kGlyphGray8, GLYPH_BLEND_ONCE, false);
}

uint16_t CGlyphFont::DrawCharDense(CDib* dst, int x, int y, const char* character, uint32_t colour) {
  return Draw(dst, x, y, character, colour, plat::kGlyphGray8, GLYPH_BLEND_DENSE, false);
}

uint16_t CGlyphFont::DrawCharFixed(CDib* dst, int x, int y, const char* character, uint32_t colour) {
  return Draw(dst, x, y, character, colour, plat::kGlyphGray8, GLYPH_BLEND_DENSE, true);
}

// Format and mode have to change together: coverage up to 64 with this mode's step of 16 would
// take f down to 256 - 1024 = -768.
uint16_t CGlyphFont::DrawCharGray4(CDib* dst, int x, int y, const char* character, uint32_t colour) {
  return Draw(dst, x, y, character, colour, plat::kGlyphGray4, GLYPH_BLEND_GRAY4, false);
}
