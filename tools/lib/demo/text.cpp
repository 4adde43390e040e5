#include "demo/text.h"

#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/cp932.h"

namespace demo {
namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Calls each(ch, wide) for every character of a cp932 text: ch is the
// character NUL-terminated, wide says it took two bytes. A lead byte at the
// end stands alone.
template <class F>
void ForEachChar(const std::string& s, F each) {
  for (size_t i = 0; i < s.size();) {
    char ch[3] = {s[i], 0, 0};
    const bool wide = IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
    if (wide) ch[1] = s[i + 1];
    each(ch, wide);
    i += wide ? 2 : 1;
  }
}

// The generator's own renderer, apart from the program's g_glyphFont (a
// test may run the program in the same process). Kept for the process's
// life.
CGlyphFont* Font(int size) {
  static CGlyphFont* font = new CGlyphFont(nullptr);
  // Resizing affects every holder of this pointer, so fetch the font again for each text drawn.
  if (font->cellHeight != size) font->SetFont(size, 0);
  return font;
}

}  // namespace

int DrawCp932(CDib* d, int x, int y, const std::string& s, uint32_t rgb, int size) {
  CGlyphFont* f = Font(size);
  int pen = x;
  ForEachChar(s, [&](const char* ch, bool wide) {
    f->DrawCharDense(d, pen, y, ch, rgb);
    pen += wide ? size : size / 2;
  });
  return pen - x;
}

int TextWidth(const std::string& cp932, int size) {
  int w = 0;
  ForEachChar(cp932, [&](const char*, bool wide) { w += wide ? size : size / 2; });
  return w;
}

int DrawText(CDib* d, int x, int y, const std::string& utf8, uint32_t rgb, int size, bool shadow) {
  std::string s = plat::Utf8ToCp932(utf8);
  if (shadow) DrawCp932(d, x + 1, y + 1, s, 0x101018, size);
  return DrawCp932(d, x, y, s, rgb, size);
}

int DrawTextCentred(CDib* d, int cx, int y, const std::string& utf8, uint32_t rgb, int size, bool shadow) {
  std::string s = plat::Utf8ToCp932(utf8);
  int w = TextWidth(s, size);
  return DrawText(d, cx - w / 2, y, utf8, rgb, size, shadow);
}

void DrawTextVertical(CDib* d, int x, int y, const std::string& utf8, uint32_t rgb, int size) {
  std::string s = plat::Utf8ToCp932(utf8);
  CGlyphFont* f = Font(size);
  int pen = y;
  ForEachChar(s, [&](const char* ch, bool) {
    f->DrawCharDense(d, x, pen, ch, rgb);
    pen += size;
  });
}

}  // namespace demo
