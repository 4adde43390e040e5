/*
 * Holds the speaker names and voice codes and finds rows in them by linear search, the first match
 * winning. Rows past the last initializer are null, so both lookups skip null rows. They share one
 * comparison that folds ASCII case but takes double-byte characters as raw pairs. A miss is 0 for
 * speakers, whose rows count from 1, and -1 for voice codes, whose rows count from 0.
 */
#include "content/content_tables.h"

#include <cstddef>

// The demo title's cast.
const char* const g_speakerNames[kSpeakerNameCount] = {
    "\x83\x7E\x83\x69",              // Mina
    "\x83\x8C\x83\x43\x83\x57",      // Reiji
    "\x94\x90\x96\xD8",              // Kashiwagi
    "\x97\x74\x8C\x8E",              // Hazuki
    "\x98\x56\x90\x61\x8E\x6D",      // the old gentleman
    "\x8F\xAD\x8F\x97",              // the girl
    "\x93\x58\x8E\xE5",              // the shopkeeper
    "\x81\x48\x81\x48\x81\x48",      // someone unknown
};

const char* const g_voiceCodesMain[kVoiceCodeMainCount] = {
    "min", "rei", "kas", "haz", "old", "gir", "sho",
};

const char* const g_voiceCodesExtra[kVoiceCodeExtraCount] = {
    "mob", "sys",
};

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLead(unsigned char c) { return c >= 0x80; }

// Equal up to n bytes (or to both ends when n < 0), folding ASCII letters
// outside double-byte characters.
bool SameText(const char* a, const char* b, int n) {
  int i = 0;
  while (n < 0 || i < n) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (IsLead(ca)) {
      if (ca != cb) return false;
      // The limit cuts the character in half; its second byte must not be read.
      if (n >= 0 && i + 1 >= n) return true;
      if (a[i + 1] != b[i + 1]) return false;
      // A lead byte right before the terminator: stepping by two would run past both strings.
      if (a[i + 1] == 0) return true;
      i += 2;
      continue;
    }
    if (FoldAscii(static_cast<char>(ca)) != FoldAscii(static_cast<char>(cb))) return false;
    if (ca == 0) return true;
    ++i;
  }
  return true;
}

}  // namespace

int FindSpeakerIndex(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < kSpeakerNameCount; ++i)
    if (g_speakerNames[i] && SameText(g_speakerNames[i], name, -1)) return i + 1;
  return 0;
}

int FindVoiceCode(const char* const* table, int count, const char* voiceName) {
  if (!voiceName) return -1;
  // Stops at the first terminator, so names shorter than three bytes are never read beyond their
  // end.
  for (int i = 0; i < 3; ++i)
    if (voiceName[i] == 0) return -1;
  for (int i = 0; i < count; ++i)
    if (table[i] && SameText(table[i], voiceName, 3)) return i;
  return -1;
}
