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

struct PlatWindow {
  plat::WindowProc proc = nullptr;
  std::string titleUtf8;
  std::vector<uint32_t> image;  // 800x600, 0x00RRGGBB
  RECT invalid{};
  bool hasInvalid = false;
  bool validatedInPaint = false;
  bool destroyPending = false;
  bool fullScreen = false;
  bool shown = false;
  bool imageDirty = true;  // changed since the last present
  bool frameOpen = false;  // headless: past the frame gate, the tick not run yet
  uint32_t lastPresentMs = 0;
  uint32_t presentIntervalMs = 16;
  int presentCount = 0;
  int raiseCount = 0;

  SDL_Window* sdlWindow = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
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
void SdlPresent(PlatWindow* w);   // draws the image, no vsync wait
void SdlSetFullScreen(PlatWindow* w, bool on);
void SdlWarp(PlatWindow* w, int x, int y);
void SdlRaise(PlatWindow* w);

void HeadlessCreate(PlatWindow* w);
void HeadlessShow(PlatWindow* w);
void HeadlessDestroy(PlatWindow* w);
void HeadlessPump(PlatWindow* w);  // moves due injected messages into Queue()
// Called before each frame; may block while the test holds the program.
void HeadlessBeforeFrame(PlatWindow* w);

// Polls the single-instance socket; raises the window when asked.
void PollInstanceRequests(PlatWindow* w);

}  // namespace plat::impl
