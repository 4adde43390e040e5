// Which backend the platform layer runs on: `sdl` for the player, `headless`
// for tests (no display, virtual clock, recorded message boxes).
#pragma once

namespace plat {

enum class Backend { kSdl, kHeadless };

void SetBackend(Backend backend);
Backend CurrentBackend();
inline bool Headless() { return CurrentBackend() == Backend::kHeadless; }

}  // namespace plat
