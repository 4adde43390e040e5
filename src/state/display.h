// Window or full screen. Full screen is the desktop at its own mode with the
// 800x600 picture scaled into it, so there is no display mode to put back.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDisplay {
 public:
  CDisplay() = default;
  ~CDisplay() = default;

  // Switches to the other state; 1. The caller flips SConfigData::fullScreen
  // with it (ToggleFullScreenSetting does both).
  int ToggleFullScreen(HWND window);
  bool IsFullScreen() const { return fullScreen != 0; }

  int32_t savedStyle = 0;
  int32_t savedExStyle = 0;
  uint8_t fullScreen = 0;
};

extern CDisplay* g_display;

// Toggles the display and flips the stored setting, keeping the two in step
// (Alt+Enter and the settings screen).
void ToggleFullScreenSetting(HWND window);
