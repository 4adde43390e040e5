// Text labels in the demo pictures, drawn with the program's glyph renderer.
#pragma once
#include <cstdint>
#include <string>

class CDib;

namespace demo {

// Width in pixels of a cp932 text at a cell height: full-width characters
// take the height, single-byte ones half of it.
int TextWidth(const std::string& cp932, int size);
// Draws a UTF-8 text (converted to cp932) with its cell's top-left at (x, y);
// returns the width drawn. shadow != 0 puts a dark copy one pixel down-right
// first.
int DrawText(CDib* d, int x, int y, const std::string& utf8, uint32_t rgb, int size, bool shadow = false);
// The same, centred on cx.
int DrawTextCentred(CDib* d, int cx, int y, const std::string& utf8, uint32_t rgb, int size, bool shadow = false);
// The same for a text already in cp932.
int DrawCp932(CDib* d, int x, int y, const std::string& cp932, uint32_t rgb, int size);
// Down a column from (x, y), one full-width cell per character.
void DrawTextVertical(CDib* d, int x, int y, const std::string& utf8, uint32_t rgb, int size);

}  // namespace demo
