// The audio device: a software mixer of looping ring buffers behind a 44,100 Hz
// 16-bit stereo output.
//
// A buffer holds 16-bit PCM of 1 or 2 channels at any rate (rates other than
// the output's are resampled). It plays looping from its current position,
// stopping keeps the position, its volume is in hundredths of a decibel from
// -10,000 to 0, and each byte offset registered for notification posts one
// wake to a WakeSignal every time the play cursor consumes the byte at that
// offset. The mixer takes only its own short lock; it never waits on a
// feeder's lock.
//
// The sdl backend pulls from the mixer in SDL's audio callback; the headless
// backend pulls on the program's clock (on the clock that was in use when it
// was opened: the virtual one in tests) and can keep everything it mixed.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

constexpr int kAudioOutRate = 44100;
constexpr long kAudioVolumeMin = -10000;  // silence
constexpr long kAudioVolumeMax = 0;       // the buffer's own level

struct AudioFormat {
  uint16_t channels = 2;  // 1 or 2
  uint32_t rate = 44100;  // frames per second
  uint16_t bits = 16;     // only 16
  uint32_t FrameBytes() const { return uint32_t(channels) * (bits / 8u); }
};

// A counting wake-up for one feeder thread: each Post is one wake, none merge.
// Quit makes every Wait return kQuit from then on.
class WakeSignal {
 public:
  enum Result { kWake = 0, kQuit = 1 };
  WakeSignal() = default;
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Post();
  void Quit();
  // Blocks until a wake or quit. A return also marks the previous wake as
  // handled (see WaitAllWakesHandled).
  Result Wait();
  // Wakes posted and not yet taken by Wait.
  int Pending();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_ = 0;
  bool busy_ = false;  // a wake was taken and its handler has not waited again
  bool quit_ = false;
};

// Waits until every wake posted to any WakeSignal has been handled (its
// feeder came back to Wait, or quit). Used by the headless backend so that a
// test sees the same sound however the threads are scheduled. False on
// time-out.
bool WaitAllWakesHandled(int timeoutMs);

class AudioMixer;

// One ring buffer of the mixer. Made and destroyed by AudioMixer.
class AudioBuffer {
 public:
  const AudioFormat& Format() const { return format_; }
  uint32_t Bytes() const { return bytes_; }

  // Offsets must lie inside the buffer; only while stopped. Replaces the old
  // set. target may be null (no notifications).
  bool SetNotifications(const uint32_t* offsets, int count, WakeSignal* target);
  // Copies into [offset, offset + bytes); refuses a region outside the buffer.
  bool Write(uint32_t offset, const void* src, uint32_t bytes);
  bool Play();   // looping, from the current position
  // Once from the current position to the end of the buffer, where it stops
  // with the position back at 0.
  bool PlayOnce();
  bool Stop();   // keeps the position
  bool IsPlaying();
  // Byte offset, rounded down to a whole frame; refused outside the buffer.
  bool SetPosition(uint32_t offset);
  uint32_t Position();
  // Refused (false, volume unchanged) outside -10,000..0.
  bool SetVolume(long hundredthsDb);
  long Volume() const { return volume_.load(); }

 private:
  friend class AudioMixer;
  AudioBuffer(AudioMixer* mixer, const AudioFormat& format, uint32_t bytes);
  ~AudioBuffer();
  struct Resampler;

  AudioMixer* mixer_;
  AudioFormat format_;
  uint32_t bytes_;
  uint32_t frameBytes_;
  std::vector<uint8_t> data_;
  uint32_t pos_ = 0;
  bool playing_ = false;
  bool once_ = false;  // stops at the end instead of wrapping
  std::atomic<long> volume_{0};
  std::atomic<float> gain_{1.0f};     // amplitude factor
  std::vector<uint32_t> notify_;      // sorted
  WakeSignal* target_ = nullptr;
  std::unique_ptr<Resampler> resampler_;  // rate != output rate
};

class AudioMixer {
 public:
  AudioMixer();
  ~AudioMixer();  // frees the buffers still made; their users must be gone
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Null for an unsupported format or a size that is not a whole number of
  // frames (or 0).
  AudioBuffer* CreateBuffer(const AudioFormat& format, uint32_t bytes);
  void DestroyBuffer(AudioBuffer* buffer);

  // Mixes `frames` stereo frames (interleaved, 44,100 Hz) of every playing
  // buffer into out, saturated to 16 bits, advancing their cursors.
  void Mix(int16_t* out, int frames);

  // How long after a Mix its sound is heard: what the device holds queued
  // ahead of the speaker (0 on the headless device). Set by the device.
  void SetOutputLatencyMs(int ms) { latencyMs_.store(ms); }
  int OutputLatencyMs() const { return latencyMs_.load(); }

 private:
  friend class AudioBuffer;
  void RenderLocked(AudioBuffer* b, int frames);
  const int16_t* TakeRunLocked(AudioBuffer* b, int frames, int* got);
  // `frames` frames from the cursor on, wrapping around the ring when needed.
  const int16_t* TakeInputLocked(AudioBuffer* b, int frames);

  std::mutex mu_;
  std::vector<AudioBuffer*> buffers_;
  std::vector<float> acc_;
  std::vector<float> tmp_;  // one buffer's resampled frames
  std::vector<int16_t> in_;
  std::atomic<int> latencyMs_{0};
};

// Volume in hundredths of a decibel to an amplitude factor (1 at 0, 0 at
// -10,000).
float GainFromHundredthsDb(long hundredthsDb);

// The output device: a mixer plus whatever pulls from it.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  AudioMixer& Mixer() { return mixer_; }

 protected:
  AudioMixer mixer_;
};

// Opens the device of the current backend; null when none can be opened.
std::unique_ptr<AudioDevice> OpenAudioDevice();

// Headless backend.
// The next OpenAudioDevice fails (to test a machine without sound).
void SetHeadlessAudioFails(bool fail);
// Keep what the headless device mixes (off at start); Take hands it over and
// clears it. Interleaved stereo at 44,100 Hz.
void SetHeadlessAudioKeep(bool keep);
std::vector<int16_t> TakeHeadlessAudio();
// Mixes the given frames on the headless device now, as a clock tick would.
void PumpHeadlessAudio(int frames);

}  // namespace plat
