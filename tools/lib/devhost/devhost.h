// What the developer hosts share: the player's own window, frame, surfaces
// and sound in the working directory, with a developer's screen run at the
// start of each tick while it asks to be.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace devhost {

// A mode no screen serves: the App's frame only ends the tick (sleep and
// repaint) while the host's screen draws.
constexpr uint8_t kHostMode = 7;

struct SHost {
  // Once the window is made and before the first tick.
  std::function<void(HWND)> start;
  // At the start of every tick; the host's screen is left out from the
  // first tick on which it answers false.
  std::function<bool(HWND)> tick;
};

// Runs until the window is closed; the exit code of the loop.
int Run(const SHost& host);

}  // namespace devhost
