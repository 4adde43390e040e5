// The cp932 text rules of message texts and their markup, shared by the
// message window, the backlog, the save slots, the ending and the restorer.
//
// A byte of 0x80 or above begins a two-byte character (half-width katakana
// included; paths follow the path functions' own rule). Marks are byte pairs:
//   "＃" 81 94  speaker-name message     "＄" 81 90  line break / new column
//   "↓" 81 AB  vertical page break      "∬" 81 E8  custom glyph, two digits
// Ruby is <base<reading>, in-text commands run from '#' to the next '#'.
#pragma once
#include <string>
#include <vector>

bool IsLeadByte(const char* p);
// The 27 characters that may not begin a line.
bool IsNoLineStartChar(const char* p);
bool IsNewLineMark(const char* p);
bool IsPageBreakMark(const char* p);
bool IsSpeakerMark(const char* p);
bool IsGaijiMark(const char* p);

// Copies the double-byte characters of a text (at most len bytes, up to its
// zero) into out, zero-filled, at most outSize - 1 bytes. With dropRuby, the
// reading of each ruby group is left out. A lead byte right before the end
// is dropped, never paired with the zero. The bytes written.
int CopyDoubleByteChars(const char* text, int len, char* out, int outSize, bool dropRuby);

enum TextCommandKind {
  TEXT_CMD_NONE = 0,
  TEXT_CMD_SIZE,   // #s n#
  TEXT_CMD_FACE,   // #f(d)[n]#
  TEXT_CMD_SE,     // #b(d)name#
  TEXT_CMD_VOICE,  // #v(d)name#
  TEXT_CMD_POS,    // #p(d)[f]x:(d)[f]x: ... #
};

struct STextCommand {
  struct Place {
    int sprite = 0;
    int face = 0;
    int x = 0;
  };
  int kind = TEXT_CMD_NONE;
  int digit = 0;       // (d)
  int number = 0;      // n of #s and #f
  std::string name;    // #b and #v
  std::vector<Place> places;  // #p
  bool closed = false; // the closing '#' was found
  int length = 0;      // bytes consumed
};

// Parses the in-text command at `at`, never reading past the text's zero
// byte. Not '#', or an unknown letter: kind NONE and length 2 (1 when the
// text ends right after the '#'). Without its closing '#' the command runs to
// the end of the text and is not run (closed false).
STextCommand ParseTextCommand(const char* at);

// "door.wav" -> "door.ogg": the name without its extension, plus ".ogg".
std::string OggNameOf(const std::string& name);
