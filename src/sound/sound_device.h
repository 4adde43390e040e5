// The program's one audio device, opened when the main window is created.
#pragma once
#include <memory>

#include "platform/audio.h"
#include "platform/types.h"

class CSoundDevice {
 public:
  CSoundDevice();
  virtual ~CSoundDevice();
  CSoundDevice(const CSoundDevice&) = delete;
  CSoundDevice& operator=(const CSoundDevice&) = delete;

  // Opens the output (44,100 Hz, 16-bit stereo). False when none opens.
  bool Create(HWND window);
  // Closes the output; every buffer must be gone by then.
  void Release();
  // Null when there is no device.
  plat::AudioDevice* Device() { return device_.get(); }

 private:
  std::unique_ptr<plat::AudioDevice> device_;
};

extern CSoundDevice g_soundDevice;
// The window the sound error boxes belong to.
extern HWND g_soundHwnd;

// False for a null window; true when the device exists or could be opened,
// otherwise says so in a box and returns false (the game then runs silent).
bool InitDirectSound(HWND window);
