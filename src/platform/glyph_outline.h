// Fonts and anti-aliased glyph bitmaps, in the shape the glyph renderer
// expects of the system's font engine: a font made from a height, a width, an
// escapement and a cp932 face name; its ascent; and for one character code a
// coverage bitmap with its black box, origin and cell increment.
//
// FreeType rasterises, fontconfig finds the face (the program's Mincho face
// stands as IPAMincho, with Japanese fallbacks), HarfBuzz gives the vertical
// forms of the "@" face. Bitmaps are kept in a cache keyed by face, size,
// direction, format and code, shared by every font object, since the program
// remakes its font whenever it changes size.
//
// Window thread use is expected; the calls are nonetheless serialised.
#pragma once
#include <cstdint>

struct PlatFont;  // one created font (opaque)
using HFONT = PlatFont*;

namespace plat {

enum GlyphFormat : uint8_t {
  kGlyphGray4 = 0,  // coverage 0..16
  kGlyphGray8 = 1,  // coverage 0..64
};

constexpr uint8_t kShiftJisCharset = 128;
constexpr int kFwNormal = 400;
constexpr uint32_t kGlyphError = 0xFFFFFFFFu;

// Last-error codes of font creation.
constexpr uint32_t kFontErrorNoFace = 1;      // no Japanese face is installed
constexpr uint32_t kFontErrorBadFile = 2;     // the face file cannot be read

struct FontParams {
  int32_t height = 0;      // cell height in pixels (ascent + descent)
  int32_t width = 0;       // average character width; 0 for the face's own
  int32_t escapement = 0;  // tenths of a degree; 2700 runs the text downward
  int32_t orientation = 0;
  int32_t weight = kFwNormal;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = kShiftJisCharset;
  const char* faceName = nullptr;  // cp932; a leading "@" asks for vertical forms
};

struct TextMetric {
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t aveCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t weight = 0;
};

// Coordinates of the black box relative to the pen, y growing upward: the
// box's top-left pixel lies originX right of and originY above the pen.
struct GlyphMetrics {
  uint32_t blackBoxX = 0;
  uint32_t blackBoxY = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int16_t cellIncX = 0;
  int16_t cellIncY = 0;
};

// Null when no usable face exists; GetLastFontError then says why.
HFONT CreateFont(const FontParams& params);
void DeleteFont(HFONT font);
uint32_t GetLastFontError();
bool GetTextMetrics(HFONT font, TextMetric* out);

// Row stride of a glyph bitmap: the black-box width rounded up to 4.
inline uint32_t GlyphStride(uint32_t blackBoxX) { return (blackBoxX + 3) & ~3u; }

// Fills metrics and writes the bitmap (one byte a pixel, rows top-down,
// GlyphStride bytes a row, every byte written) when buffer is not null.
// Returns the bitmap's size in bytes (0 for a glyph without covered pixels),
// or kGlyphError when the code has no glyph or the bitmap would not fit in
// bufferSize. With a null buffer only the size and the metrics are given.
// code is a cp932 character: lead << 8 | trail, or the single byte.
uint32_t GetGlyphOutline(HFONT font, uint32_t code, GlyphFormat format, GlyphMetrics* metrics,
                         uint32_t bufferSize, uint8_t* buffer);

// The path of the face file a font draws from, for diagnostics and tests.
const char* GetFontFilePath(HFONT font);

// The cache is on by default; benchmarks switch it off to compare.
void SetGlyphCacheEnabled(bool enabled);
void ClearGlyphCache();

}  // namespace plat
