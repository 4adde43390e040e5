/*
 * Switches a window to full screen and back, recording the state in fullScreen.
 */
#include "state/display.h"

#include "assets/config.h"
#include "platform/window.h"

CDisplay* g_display = nullptr;

int CDisplay::ToggleFullScreen(HWND window) {
  if (!fullScreen) {
    plat::SetFullScreen(window, true);
    fullScreen = 1;
  } else {
    // Back to the centred 800x600 window with its caption.
    plat::SetFullScreen(window, false);
    fullScreen = 0;
  }
  return 1;
}

void ToggleFullScreenSetting(HWND window) {
  if (!g_display) return;
  g_display->ToggleFullScreen(window);
  // Flipped, not copied from the display, so the two agree afterwards only if they agreed before.
  g_config.fullScreen = g_config.fullScreen ? 0 : 1;
}
