/*
 * Recognises the byte-pair marks and two-byte characters of message text, strips a text down to
 * its two-byte characters, and turns one in-text command into an STextCommand. The functions keep
 * no state between calls. ParseTextCommand moves a single index forward through small lambdas that
 * share it; each of them halts at the zero byte or at '#', so a malformed field ends early instead
 * of running into the text behind it.
 */
#include "scenario/scr_text.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsPair(const char* p, unsigned char a, unsigned char b) {
  // Where char is signed, 0x81 would read as -127 and never match, hence the casts. The second
  // byte is read only once the first has matched, so a text's closing zero is never passed.
  return static_cast<unsigned char>(p[0]) == a && static_cast<unsigned char>(p[1]) == b;
}

// 、。！）」』☆♪？ぁぃぅぇぉゃゅょっァィゥェォャュョッ
const unsigned char kNoLineStart[27][2] = {
    {0x81, 0x41}, {0x81, 0x42}, {0x81, 0x49}, {0x81, 0x6A}, {0x81, 0x76}, {0x81, 0x78}, {0x81, 0x99},
    {0x81, 0xF4}, {0x81, 0x48}, {0x82, 0x9F}, {0x82, 0xA1}, {0x82, 0xA3}, {0x82, 0xA5}, {0x82, 0xA7},
    {0x82, 0xE1}, {0x82, 0xE3}, {0x82, 0xE5}, {0x82, 0xC1}, {0x83, 0x40}, {0x83, 0x42}, {0x83, 0x44},
    {0x83, 0x46}, {0x83, 0x48}, {0x83, 0x83}, {0x83, 0x85}, {0x83, 0x87}, {0x83, 0x62},
};

// Leading decimal digits (after blanks, with a sign) of a field; 0 if none.
int FieldNumber(const std::string& s) { return std::atoi(s.c_str()); }

}  // namespace

bool IsLeadByte(const char* p) { return static_cast<unsigned char>(*p) >= 0x80; }

bool IsNoLineStartChar(const char* p) {
  for (const auto& c : kNoLineStart)
    if (IsPair(p, c[0], c[1])) return true;
  return false;
}

bool IsNewLineMark(const char* p) { return IsPair(p, 0x81, 0x90); }
bool IsPageBreakMark(const char* p) { return IsPair(p, 0x81, 0xAB); }
bool IsSpeakerMark(const char* p) { return IsPair(p, 0x81, 0x94); }
bool IsGaijiMark(const char* p) { return IsPair(p, 0x81, 0xE8); }

int CopyDoubleByteChars(const char* text, int len, char* out, int outSize, bool dropRuby) {
  std::memset(out, 0, static_cast<size_t>(outSize));
  int n = 0;
  bool inGroup = false;
  int i = 0;
  while (i < len && text[i] != 0) {
    if (IsLeadByte(text + i)) {
      if (i + 1 >= len || text[i + 1] == 0) break;
      // One byte stays free for the zero left by the fill: with outSize 5, two characters fit and
      // the third stops the copy.
      if (n + 2 > outSize - 1) break;
      out[n++] = text[i];
      out[n++] = text[i + 1];
      i += 2;
      continue;
    }
    if (dropRuby && text[i] == '<') {
      // The first '<' only opens the group, so the base behind it is still copied; the second '<'
      // starts the reading.
      if (!inGroup) {
        inGroup = true;
        ++i;
        continue;
      }
      // The reading: skip through its '>'.
      while (i < len && text[i] != 0 && text[i] != '>') i += IsLeadByte(text + i) ? 2 : 1;
      if (i < len && text[i] == '>') ++i;
      inGroup = false;
      continue;
    }
    ++i;
  }
  return n;
}

std::string OggNameOf(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t sep = name.find_last_of("\\/");
  // A dot in a folder name is no extension: "a.b\door" becomes "a.b\door.ogg".
  std::string base = (dot == std::string::npos || (sep != std::string::npos && dot < sep)) ? name : name.substr(0, dot);
  return base + ".ogg";
}

STextCommand ParseTextCommand(const char* at) {
  STextCommand c;
  if (at[0] == 0) return c;
  char letter = at[1];
  if (at[0] != '#' || !(letter == 's' || letter == 'f' || letter == 'b' || letter == 'v' || letter == 'p')) {
    c.length = letter == 0 ? 1 : 2;
    return c;
  }
  int i = 2;
  auto stop = [&](char end1, char end2) { return at[i] == 0 || at[i] == end1 || at[i] == end2; };
  // (d): an optional '(' and the bytes up to ')', of which the last counts.
  auto parenDigit = [&]() {
    if (at[i] == '(') ++i;
    char field = 0;
    while (!stop(')', '#')) field = at[i++];
    if (at[i] == ')') ++i;
    // The result is always 0 to 9, with 0 for an empty or non-digit field; "(12)" gives 2.
    return (field >= '0' && field <= '9') ? field - '0' : 0;
  };
  // The byte after ')' (the '['), skipped unseen; never the end or the '#'.
  auto skipOne = [&]() {
    if (at[i] != 0 && at[i] != '#') ++i;
  };
  auto collect = [&](char end1, char end2) {
    std::string s;
    while (!stop(end1, end2)) s.push_back(at[i++]);
    return s;
  };
  switch (letter) {
    case 's':
      c.kind = TEXT_CMD_SIZE;
      // For "#s24#" this collects "24" and stops on the '#', and the length comes to 5.
      c.number = FieldNumber(collect('#', '#'));
      break;
    case 'f':
      c.kind = TEXT_CMD_FACE;
      c.digit = parenDigit();
      skipOne();
      c.number = FieldNumber(collect(']', '#'));
      if (at[i] == ']') ++i;
      break;
    case 'b':
    case 'v':
      c.kind = letter == 'b' ? TEXT_CMD_SE : TEXT_CMD_VOICE;
      c.digit = parenDigit();
      c.name = collect(':', '#');
      break;
    case 'p':
      c.kind = TEXT_CMD_POS;
      // "#p(1)[2]400:(3)[0]200:#" gives two places, sprite 1 with face 2 at 400 and sprite 3 with
      // face 0 at 200. parenDigit consumes at least one byte here, so the loop ends even on
      // malformed text.
      while (at[i] != 0 && at[i] != '#') {
        STextCommand::Place p;
        p.sprite = parenDigit();
        skipOne();
        std::string f = collect(']', '#');
        p.face = f.empty() ? 0 : ((f.back() >= '0' && f.back() <= '9') ? f.back() - '0' : 0);
        if (at[i] == ']') ++i;
        p.x = FieldNumber(collect(':', '#'));
        c.places.push_back(p);
        if (at[i] == ':') ++i;
      }
      break;
  }
  while (at[i] != 0 && at[i] != '#') ++i;
  if (at[i] == '#') {
    c.closed = true;
    c.length = i + 1;
  } else {
    c.length = i;
  }
  return c;
}
