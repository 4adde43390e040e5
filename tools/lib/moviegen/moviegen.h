// Writes small MPEG program-stream clips (MPEG-1 video, MPEG audio layer II)
// for the movie tests: runs of solid colours and a sine tone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace moviegen {

struct ColourRun {
  uint32_t rgb;  // 0x00RRGGBB
  int frames;
};

struct ClipSpec {
  int width = 160;
  int height = 120;
  int fps = 25;                   // 24, 25 or 30
  std::vector<ColourRun> runs;    // the pictures; none: a clip with sound only
  int sampleRate = 48000;         // 0: no sound
  int channels = 2;               // 1 or 2
  double toneHz = 440.0;
  int soundMs = -1;               // -1: as long as the pictures
};

// False when the clip could not be written.
bool WriteClip(const std::string& hostPath, const ClipSpec& spec);

}  // namespace moviegen
