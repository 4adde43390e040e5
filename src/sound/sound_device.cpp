#include "sound/sound_device.h"

#include "platform/clock.h"
#include "platform/msgbox.h"

CSoundDevice g_soundDevice;
HWND g_soundHwnd = nullptr;

CSoundDevice::CSoundDevice() {
  // The clock must outlive the device (the headless device runs on its
  // timers): touching it here makes it constructed first, destroyed last.
  plat::TimeMs();
}

CSoundDevice::~CSoundDevice() { Release(); }

bool CSoundDevice::Create(HWND /*window*/) {
  if (device_) return true;
  device_ = plat::OpenAudioDevice();
  return device_ != nullptr;
}

void CSoundDevice::Release() { device_.reset(); }

bool InitDirectSound(HWND window) {
  if (!window) return false;
  g_soundHwnd = window;
  if (g_soundDevice.Device() || g_soundDevice.Create(window)) return true;
  // "DirectSound初期化失敗"
  plat::MessageBox("DirectSound\x8F\x89\x8A\xFA\x89\xBB\x8E\xB8\x94\x73", "error", plat::kBoxOk);
  return false;
}
