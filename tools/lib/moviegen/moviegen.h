// Writes small movie clips (MPEG-1 video, MPEG audio layer II; a program
// stream unless asked otherwise) for the movie tests: runs of solid colours
// and a sine tone.
#pragma once
#include <cstdint>
#include <functional>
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
  // "mpeg" (program stream), "mpeg1video" (the bare picture stream: no
  // stated length, no sound) or "matroska".
  std::string container = "mpeg";
  // Matroska only: the length the file states, whatever it holds; -1: the
  // true one.
  int statedMs = -1;
  // When set, draws each picture (width x height 0x00RRGGBB pixels, rows
  // top-down) in place of the runs' solid colours; the runs still give the
  // number of frames.
  std::function<void(int frame, uint32_t* rgb)> picture;
  // When set, gives each sound sample (-32768..32767) in place of the tone.
  std::function<int(int64_t sample, int rate)> sound;
};

// False when the clip could not be written.
bool WriteClip(const std::string& hostPath, const ClipSpec& spec);

}  // namespace moviegen
