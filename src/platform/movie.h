// A movie player standing in for the system's movie child window.
//
// It decodes an MPEG file (any container and codecs FFmpeg reads) on a
// thread of its own: video frames are converted to 32-bit pixels (bytes
// blue, green, red, alpha) and drawn 1:1 at the window's top left corner,
// the sound is resampled to 44,100 Hz 16-bit stereo and played at full
// volume through a ring buffer of the audio mixer. There is no window of its
// own, so all input keeps reaching the main window.
//
// Times are milliseconds from the start of the movie. The clock is the
// program's clock (plat::TimeMs) from PlayFrom on. Position() follows it but
// stays below the reported length until every frame has been shown for its
// duration and the sound has been played to its end; then it is the length,
// so a movie whose length the file overstates still ends, and one whose
// length is understated still plays to its last frame. With a sound output
// the movie's clock runs behind by the output's latency (see AudioMixer), so
// the pictures keep to the sound as it is heard. Without one the sound is
// decoded for its length and dropped.
//
// A file that states no length is read through for it on a thread of its
// own; until that is done Length() is kLengthUnknown.
//
// FFmpeg is loaded by the first Create, not at the program's start.
//
// On the headless backend Refresh waits for the decoder whenever the frame
// due is not decoded yet, so a test sees the same frames however the
// threads are scheduled.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/types.h"

namespace plat {

class MovieWindow {
 public:
  static constexpr int32_t kLengthUnknown = INT32_MAX;

  // Opens and checks the movie at a virtual path (it must have a video or a
  // sound stream that decodes). Null when it cannot be played; nothing is
  // shown then. mixer may be null: the movie then plays without sound.
  static std::unique_ptr<MovieWindow> Create(HWND parent, const std::string& virtPath, AudioMixer* mixer);
  ~MovieWindow();  // stops and joins the decoder
  MovieWindow(const MovieWindow&) = delete;
  MovieWindow& operator=(const MovieWindow&) = delete;

  int32_t Length() const { return lengthMs_.load(); }
  // Only 100 (native size) is offered; false for anything else.
  bool SetZoom(int percent) const { return percent == 100; }
  // Starts playing (once); the frames and sound before fromMs are skipped.
  bool PlayFrom(int32_t fromMs);
  int32_t Position();
  // Draws the newest frame that is due into the parent window when it
  // changed since the last draw.
  void Refresh();
  // Silences the sound and freezes the picture; the clock stops.
  void Stop();

  // For tests: the picture drawn last (width x height 0xAARRGGBB), empty
  // before the first draw.
  const std::vector<uint32_t>& Picture() const { return picture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool HasSound() const { return buffer_ != nullptr; }
  int FramesShown() const { return framesShown_; }

  struct Impl;

 private:
  MovieWindow();
  void ThreadProc();

  HWND parent_ = nullptr;
  std::unique_ptr<Impl> impl_;
  AudioMixer* mixer_ = nullptr;
  AudioBuffer* buffer_ = nullptr;
  std::atomic<int32_t> lengthMs_{0};
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> picture_;
  int framesShown_ = 0;
};

// For tests: while held, the length scan of a file that states no length
// waits before it starts.
void SetMovieLengthScanHeld(bool held);

}  // namespace plat
