// The mouse cursor of the main window: the standard arrow, or the search
// screen's cursor read from a .cur file with a built-in stand-in for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

enum CursorKind {
  CURSOR_ARROW = 0,     // the standard arrow
  CURSOR_FILE = 1,      // decoded from the cursor file
  CURSOR_BUILT_IN = 2,  // the program's own (the file was missing or unreadable)
};

struct CursorImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint32_t> argb;  // width * height, top row first
};

// Decodes the image nearest 32x32 of a .cur file (uncompressed entries of 1,
// 4, 8, 24 or 32 bits). False for anything malformed.
bool DecodeCursorFile(const uint8_t* data, size_t size, CursorImage* out);

// Makes the search cursor current: the file (a virtual path) when it
// decodes, else the built-in one. Reads the file only when the search cursor
// is not current already. Returns the kind now set.
int SetSearchCursor(const char* path);
// Back to the standard arrow; frees the search cursor.
void SetArrowCursor();
int CurrentCursorKind();
// How many times the cursor file was read (tests check it is read once).
int CursorFileReads();

}  // namespace plat
