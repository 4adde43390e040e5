// Small pieces many scenario files share: the clock, the App's mode and
// repaint, the held input, the back buffer, the surface slots and the
// message channels. For the scenario's own files only.
#pragma once
#include <cstdint>

#include "gfx/dib.h"
#include "platform/clock.h"
#include "platform/types.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace scr_util {

inline uint32_t Now() { return plat::TimeMs(); }

inline void SetMode(uint8_t mode) {
  if (g_app) g_app->mode = mode;
}

inline void SetRepaintWhole() {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
}

inline bool CtrlHeld() { return g_mouseState && g_mouseState->ctrlKey; }
inline bool LeftHeld() { return g_mouseState && g_mouseState->leftButton; }

inline void ClearCtrlAndLeft() {
  if (!g_mouseState) return;
  g_mouseState->ctrlKey = 0;
  g_mouseState->leftButton = 0;
}

inline CDib*& Back() { return cdib[CDIB_BACK_BUFFER]; }

inline void ReplaceSlot(int slot, CDib* d) {
  delete cdib[slot];
  cdib[slot] = d;
}

// elapsed * range / duration, wide enough that a long stall cannot wrap it.
inline uint32_t Progress(uint32_t elapsed, uint32_t range, uint32_t duration) {
  const uint64_t v = uint64_t{elapsed} * range / duration;
  return v > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(v);
}

inline bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

inline void DeleteVoice0() {
  if (!g_voice[0]) return;
  g_voice[0]->Stop();
  delete g_voice[0];
  g_voice[0] = nullptr;
}

// The fade's timer goes first, so that it cannot touch the channel after it.
inline void DeleteSe(CSeChannel*& slot) {
  if (!slot) return;
  slot->StopFade();
  slot->Stop();
  delete slot;
  slot = nullptr;
}

}  // namespace scr_util
