// Headless audio: mixes on the program's clock (a 10 ms periodic timer, which
// runs on the virtual clock in tests) and can keep what it mixed.
#include <mutex>

#include "platform/audio.h"
#include "platform/clock.h"

namespace plat {
namespace {

// Long enough for any feeder to refill a segment, short enough that a stuck
// test fails instead of hanging.
constexpr int kFeederWaitMs = 5000;

class HeadlessAudioDevice;

std::mutex g_headlessMu;  // guards the options and the current device
HeadlessAudioDevice* g_current = nullptr;
bool g_failNextOpen = false;
bool g_keep = false;
std::vector<int16_t> g_kept;

class HeadlessAudioDevice : public AudioDevice {
 public:
  HeadlessAudioDevice() : startMs_(TimeMs()) {
    timer_ = StartPeriodicTimer(10, [this] { Tick(); });
  }
  ~HeadlessAudioDevice() override {
    StopPeriodicTimer(timer_);
    std::lock_guard<std::mutex> lock(g_headlessMu);
    if (g_current == this) g_current = nullptr;
  }

  void Pump(int frames) {
    std::lock_guard<std::mutex> lock(pumpMu_);
    MixLocked(frames);
  }

 private:
  void Tick() {
    std::lock_guard<std::mutex> lock(pumpMu_);
    const uint64_t elapsed = uint32_t(TimeMs() - startMs_);
    const uint64_t due = elapsed * kAudioOutRate / 1000;
    if (due <= clockFrames_) return;
    uint64_t frames = due - clockFrames_;
    clockFrames_ = due;
    // A clock set back or a long stall: go on from now rather than mix hours.
    if (frames > uint64_t(kAudioOutRate) * 10) frames = 441;
    MixLocked(int(frames));
  }

  void MixLocked(int frames) {
    while (frames > 0) {
      // One wake per segment crossing at most: small pieces let every feeder
      // answer before the cursor moves on.
      const int n = frames < 441 ? frames : 441;
      buf_.resize(size_t(n) * 2);
      mixer_.Mix(buf_.data(), n);
      frames -= n;
      WaitAllWakesHandled(kFeederWaitMs);
      std::lock_guard<std::mutex> lock(g_headlessMu);
      if (g_keep) g_kept.insert(g_kept.end(), buf_.begin(), buf_.end());
    }
  }

  std::mutex pumpMu_;
  uint32_t startMs_;
  uint64_t clockFrames_ = 0;
  TimerId timer_ = 0;
  std::vector<int16_t> buf_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice() {
  {
    std::lock_guard<std::mutex> lock(g_headlessMu);
    if (g_failNextOpen) {
      g_failNextOpen = false;
      return nullptr;
    }
  }
  auto device = std::make_unique<HeadlessAudioDevice>();
  std::lock_guard<std::mutex> lock(g_headlessMu);
  g_current = device.get();
  return device;
}

void SetHeadlessAudioFails(bool fail) {
  std::lock_guard<std::mutex> lock(g_headlessMu);
  g_failNextOpen = fail;
}

void SetHeadlessAudioKeep(bool keep) {
  std::lock_guard<std::mutex> lock(g_headlessMu);
  g_keep = keep;
  if (!keep) g_kept.clear();
}

std::vector<int16_t> TakeHeadlessAudio() {
  std::lock_guard<std::mutex> lock(g_headlessMu);
  std::vector<int16_t> out;
  out.swap(g_kept);
  return out;
}

void PumpHeadlessAudio(int frames) {
  // The device outlives this call: devices are opened and closed on the
  // thread that drives the test.
  HeadlessAudioDevice* device;
  {
    std::lock_guard<std::mutex> lock(g_headlessMu);
    device = g_current;
  }
  if (device) device->Pump(frames);
}

}  // namespace plat
