// The ending's narration: one row per line, shown one at a time in the lower
// bar, and the two event pictures shown between them.
#pragma once

constexpr int kEndingLineCount = 24;
// Every line fits one row of the lower bar.
constexpr int kEndingLineMaxBytes = 70;

struct SEndingLine {
  const char* voice;  // file in the voice folder, or null for a silent line
  const char* text;   // cp932 with the message markup
};

extern const SEndingLine g_endingLines[kEndingLineCount];
// Pictures of the picture folder: [0] after line 5 and again darkened after
// line 18, [1] panned after it (at least 700 pixels wide).
extern const char* const g_endingPictures[2];
