// Internal to the platform layer: the main window's state and the hooks each
// backend supplies.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

struct PlatWindow {
  plat::WindowProc proc = nullptr;
  std::string titleUtf8;
  std::vector<uint32_t> image;  // 800x600, 0x00RRGGBB
  RECT invalid{};
  bool hasInvalid = false;
  bool validatedInPaint = false;
  RECT paintLimit{};
  uint32_t paintLimitFrame = 0;  // the frame that set it; 0 for none
  bool destroyPending = false;
  bool fullScreen = false;
  bool shown = false;
  // What the next present must draw: the part of the image that changed
  // since the last one, or all of it (shown, exposed, resized).
  RECT changed{};
  bool hasChanged = false;
  bool redrawAll = true;
  bool frameOpen = false;  // headless: past the frame gate, the tick not run yet
  uint32_t lastPresentMs = 0;
  uint32_t presentIntervalMs = 16;
  int presentCount = 0;
  int raiseCount = 0;

  SDL_Window* sdlWindow = nullptr;
  // Either a renderer (with a GPU behind it) or the window surface.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* imageSurface = nullptr;  // the image, for scaling onto the window surface
  SDL_Surface* lastSurface = nullptr;   // the window surface drawn last
};

namespace plat::impl {

// Messages waiting for PeekMessage, in arrival order.
std::deque<Msg>& Queue();

bool SdlInitVideo();
void SdlShutdownVideo();
bool SdlCreate(PlatWindow* w);
void SdlShow(PlatWindow* w);
void SdlDestroy(PlatWindow* w);
void SdlPump(PlatWindow* w);      // translates pending SDL events into Queue()
// Draws rectangle r of the image (the whole window when all), no vsync wait.
void SdlPresent(PlatWindow* w, const RECT& r, bool all);
void SdlSetFullScreen(PlatWindow* w, bool on);
void SdlWarp(PlatWindow* w, int x, int y);
void SdlRaise(PlatWindow* w);
void SdlSetTitle(PlatWindow* w);

void HeadlessCreate(PlatWindow* w);
void HeadlessShow(PlatWindow* w);
void HeadlessDestroy(PlatWindow* w);
void HeadlessPump(PlatWindow* w);  // moves due injected messages into Queue()
// Called before each frame; may block while the test holds the program.
void HeadlessBeforeFrame(PlatWindow* w);
void HeadlessPresent(PlatWindow* w, const RECT& r);

// Presents what the window has not shown yet, however soon after the last
// present (before a modal box takes over the screen).
void PresentPending();

// Polls the single-instance socket; raises the window when asked.
void PollInstanceRequests(PlatWindow* w);

}  // namespace plat::impl
