// SDL audio: the device callback pulls straight from the mixer.
#include <SDL.h>

#include <cstdio>

#include "platform/audio.h"
#include "platform/backend.h"

namespace plat {

// In audio_headless.cpp.
std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice();

namespace {

class SdlAudioDevice : public AudioDevice {
 public:
  ~SdlAudioDevice() override {
    // Closing the device ends the callbacks, so none can reach mixer_ once this destructor has
    // finished.
    if (id_ != 0 && SDL_WasInit(SDL_INIT_AUDIO)) SDL_CloseAudioDevice(id_);
    if (ownsSubsystem_ && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "audio: %s\n", SDL_GetError());
      return false;
    }
    ownsSubsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kAudioOutRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id_ == 0) {
      std::fprintf(stderr, "audio: %s\n", SDL_GetError());
      return false;
    }
    // The period being played and the one queued behind it.
    if (have.freq > 0) mixer_.SetOutputLatencyMs(int(2 * int64_t(have.samples) * 1000 / have.freq));
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // len counts bytes and a stereo 16-bit frame takes 4, so 4096 bytes ask for 1024 frames.
    device->mixer_.Mix(reinterpret_cast<int16_t*>(stream), len / 4);
  }

  SDL_AudioDeviceID id_ = 0;
  bool ownsSubsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice() {
  if (Headless()) return OpenHeadlessAudioDevice();
  auto device = std::make_unique<SdlAudioDevice>();
  if (!device->Open()) return nullptr;
  return device;
}

}  // namespace plat
