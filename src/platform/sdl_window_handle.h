// Internal to the platform layer: the SDL window behind the main window, for
// the pieces (message boxes, movies, cursors) that need a parent.
#pragma once

struct SDL_Window;

namespace plat {
SDL_Window* SdlMainWindow();  // null when there is none
void SetSdlMainWindow(SDL_Window* window);
}  // namespace plat
