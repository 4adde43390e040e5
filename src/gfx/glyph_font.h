// Draws one cp932 character at a time from the Mincho face's anti-aliased
// outline, blended in a colour straight into a surface. The caller moves its
// pen by the advance each call returns; line breaking is the caller's.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/glyph_outline.h"
#include "platform/types.h"

class CDib;

constexpr uint32_t kGlyphBufferSize = 65536;

// How a coverage bitmap is laid over the pixels.
enum GlyphBlendMode {
  GLYPH_BLEND_ONCE,   // colour once, alpha pushed toward 255 (coverage 0..64)
  GLYPH_BLEND_DENSE,  // all four bytes toward colour and 255, twice (0..64)
  GLYPH_BLEND_GRAY4,  // colour once, alpha kept (coverage 0..16)
};

// Blends a coverage bitmap whose top-left pixel lands at (left, top); rows
// are stride bytes apart. Pixels outside the surface are skipped.
void BlendGlyphBitmap(CDib* dst, int left, int top, const uint8_t* bits, int stride, int width, int rows,
                      uint32_t colour, GlyphBlendMode mode);

class CGlyphFont {
 public:
  explicit CGlyphFont(HWND window);
  ~CGlyphFont();
  CGlyphFont(const CGlyphFont&) = delete;
  CGlyphFont& operator=(const CGlyphFont&) = delete;

  // direction 1 writes downward from the vertical face; anything else across.
  // False when no font could be made (the glyphs then draw nothing).
  bool SetFont(int height, int direction);

  // (x, y) is the top-left of the character cell; colour is 0x00RRGGBB.
  uint16_t DrawChar(CDib* dst, int x, int y, const char* character, uint32_t colour);
  uint16_t DrawCharDense(CDib* dst, int x, int y, const char* character, uint32_t colour);
  // Advances by the cell height whatever the glyph.
  uint16_t DrawCharFixed(CDib* dst, int x, int y, const char* character, uint32_t colour);
  uint16_t DrawCharGray4(CDib* dst, int x, int y, const char* character, uint32_t colour);

  HFONT font = nullptr;
  int32_t cellHeight = 0;
  plat::TextMetric metrics;
  HWND hwnd = nullptr;
  std::unique_ptr<uint8_t[]> glyphBuffer;

 private:
  uint16_t Draw(CDib* dst, int x, int y, const char* character, uint32_t colour, plat::GlyphFormat format,
                GlyphBlendMode mode, bool fixedPitch);
};

extern CGlyphFont* g_glyphFont;
