/*
 * Backs the main window with an SDL window, renderer and streaming texture. SdlCreate builds all
 * three, SdlPump turns SDL events into queued messages through a translator that remembers state
 * between calls, and SdlPresent uploads the window image and draws it scaled. The renderer's
 * logical size is the client size, so the picture scales without the program noticing. Full screen
 * goes through SDL when a window manager is running and is otherwise done by resizing the window,
 * with a flag recording which way to undo.
 */
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl_input.h"
#include "platform/sdl_window_handle.h"
#include "platform/window_impl.h"

namespace plat::impl {
namespace {

SdlInputTranslator g_translator;
bool g_videoUp = false;

// The program icon: a dark disc with a pale ring, drawn here so there is no
// image file to ship.
SDL_Surface* MakeIcon() {
  constexpr int kSize = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Coordinates are doubled so that the centre, which falls between pixels 15 and 16, stays an
      // integer: x 0 gives -31 and x 31 gives 31. The limits 30, 24 and 8 are therefore radii of
      // 15, 12 and 4 pixels. Later tests overwrite earlier ones, and pixels outside the disc stay
      // transparent.
      const int dx = 2 * x - (kSize - 1), dy = 2 * y - (kSize - 1);
      const int d2 = dx * dx + dy * dy;  // (2r)^2
      uint32_t c = 0;
      if (d2 <= 30 * 30) c = 0xFF1A1430u;
      if (d2 <= 30 * 30 && d2 >= 24 * 24) c = 0xFFE8D9A8u;
      if (d2 <= 8 * 8) c = 0xFFB03A2Eu;
      px[size_t(y) * size_t(s->pitch / 4) + size_t(x)] = c;
    }
  }
  return s;
}

void CenterWindow(PlatWindow* w) {
  // Size comes first, because centring is worked out from the window's current size.
  SDL_SetWindowSize(w->sdlWindow, kClientWidth, kClientHeight);
  SDL_SetWindowPosition(w->sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Desktop full screen is the window manager's job on X11. Without one (a bare
// X server) the window is made borderless and laid over the whole display
// by hand instead.
bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the struct the caller expects, so it must be
  // set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // Xlib comes in with SDL; looked up at run time so nothing more is linked.
  auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(RTLD_DEFAULT, "XInternAtom"));
  auto rootWindow = reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
  auto getProperty = reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
  auto xfree = reinterpret_cast<decltype(&XFree)>(dlsym(RTLD_DEFAULT, "XFree"));
  // When the question cannot be settled the answer is true, which leaves full screen to SDL's
  // usual route.
  if (!internAtom || !rootWindow || !getProperty || !xfree) return true;
  Display* dpy = info.info.x11.display;
  // The True argument looks the atom up without creating it, so None means no client has ever used
  // the name on this server. An existing atom proves little by itself, as it outlives its creator;
  // the root window must also carry the property, with exactly one item.
  Atom check = internAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = getProperty(dpy, rootWindow(dpy), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                 &after, &data);
  if (data) xfree(data);
  return status == Success && count == 1;
#else
  (void)window;
  return true;
#endif
}

// Remembers that the borderless route was taken, so leaving full screen undoes that one without
// asking about the window manager again.
bool g_manualFullScreen = false;

}  // namespace

// Can be called again once video is up, as SdlCreate does.
bool SdlInitVideo() {
  if (g_videoUp) return true;
  // With vsync off a present does not block the loop; pacing comes from presentIntervalMs instead.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Otherwise closing the only window would also raise SDL_QUIT, which SdlPump treats as an order
  // to destroy the window without asking the program.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video: %s\n", SDL_GetError());
    return false;
  }
  // SDL falls back to an invisible off-screen window when there is no
  // display; a game nobody can see or close is no window at all.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && SDL_strcmp(driver, "offscreen") == 0 && !(asked && SDL_strstr(asked, "offscreen"))) {
    std::fprintf(stderr, "video: no display\n");
    // The subsystem did start, so it is shut down here; g_videoUp stays false and SdlShutdownVideo
    // would skip it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  g_videoUp = true;
  return true;
}

void SdlShutdownVideo() {
  if (!g_videoUp) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoUp = false;
}

// On failure whatever was built is released again, but w itself remains the caller's to delete.
bool SdlCreate(PlatWindow* w) {
  if (!SdlInitVideo()) return false;
  w->sdlWindow = SDL_CreateWindow(w->titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN);
  if (!w->sdlWindow) {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
    return false;
  }
  if (SDL_Surface* icon = MakeIcon()) {
    SDL_SetWindowIcon(w->sdlWindow, icon);
    SDL_FreeSurface(icon);
  }
  w->renderer = SDL_CreateRenderer(w->sdlWindow, -1, SDL_RENDERER_ACCELERATED);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
  if (w->renderer) {
    SDL_RenderSetLogicalSize(w->renderer, kClientWidth, kClientHeight);
    // This format ignores the top byte of each pixel, so source alpha left in the image does not
    // matter.
    w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   kClientWidth, kClientHeight);
  }
  if (!w->renderer || !w->texture) {
    std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
    // Comes after the message is printed, since the SDL calls in it could replace the error text.
    SdlDestroy(w);
    return false;
  }
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(w->sdlWindow);
  // At 60 Hz this gives 16 ms and at 144 Hz 6 ms; rounding down keeps the interval from exceeding
  // the refresh period. A rate of 0 means unknown and leaves the default.
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    w->presentIntervalMs = uint32_t(1000 / mode.refresh_rate);
  SDL_StopTextInput();
  SetSdlMainWindow(w->sdlWindow);
  return true;
}

void SdlShow(PlatWindow* w) {
  SDL_ShowWindow(w->sdlWindow);
  SDL_RaiseWindow(w->sdlWindow);
}

// Also cleans up after a half-finished SdlCreate, hence the null checks. The texture goes before
// its renderer, since destroying the renderer frees its textures as well.
void SdlDestroy(PlatWindow* w) {
  if (w->texture) SDL_DestroyTexture(w->texture);
  if (w->renderer) SDL_DestroyRenderer(w->renderer);
  if (w->sdlWindow) SDL_DestroyWindow(w->sdlWindow);
  // Must be compared before the member is cleared below, so that message boxes and the like are
  // not given a freed window as parent.
  if (SdlMainWindow() == w->sdlWindow) SetSdlMainWindow(nullptr);
  w->texture = nullptr;
  w->renderer = nullptr;
  w->sdlWindow = nullptr;
  g_translator = SdlInputTranslator();
  g_manualFullScreen = false;
}

void SdlPump(PlatWindow* w) {
  SDL_Event e;
  std::vector<Msg> out;
  while (SDL_PollEvent(&e)) {
    // PeekMessage looks at destroyPending before it pumps, so the destruction happens on its next
    // call and the remaining events are still drained now.
    if (e.type == SDL_QUIT) {
      // A signal asks the program to end: no question, a normal teardown.
      w->destroyPending = true;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e.window.event == SDL_WINDOWEVENT_RESTORED))
      w->imageDirty = true;
    g_translator.Translate(e, w, out);
  }
  for (const Msg& m : out) Queue().push_back(m);
}

void SdlPresent(PlatWindow* w) {
  if (!w->renderer || !w->texture) return;
  SDL_UpdateTexture(w->texture, nullptr, w->image.data(), kClientWidth * 4);
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  // Also blackens the bars left at the sides when the display's shape differs from the picture's.
  SDL_RenderClear(w->renderer);
  SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
  SDL_RenderPresent(w->renderer);
}

void SdlSetFullScreen(PlatWindow* w, bool on) {
  if (!w->sdlWindow) return;
  if (on) {
    // SDL remembers the windowed state on this route; the manual route below has to restore
    // border, size and position itself.
    if (HasWindowManager(w->sdlWindow)) {
      SDL_SetWindowFullscreen(w->sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(w->sdlWindow);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
    SDL_SetWindowBordered(w->sdlWindow, SDL_FALSE);
    SDL_SetWindowPosition(w->sdlWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(w->sdlWindow, bounds.w, bounds.h);
    g_manualFullScreen = true;
  } else {
    if (g_manualFullScreen) {
      SDL_SetWindowBordered(w->sdlWindow, SDL_TRUE);
      g_manualFullScreen = false;
    } else {
      SDL_SetWindowFullscreen(w->sdlWindow, 0);
    }
    CenterWindow(w);
  }
}

void SdlWarp(PlatWindow* w, int x, int y) {
  if (!w->sdlWindow) return;
  int wx = x, wy = y;
  if (w->renderer) {
    // Client (logical) coordinates to window pixels, through the scaling.
    SDL_RenderLogicalToWindow(w->renderer, float(x), float(y), &wx, &wy);
  }
  SDL_WarpMouseInWindow(w->sdlWindow, wx, wy);
}

void SdlRaise(PlatWindow* w) {
  if (!w->sdlWindow) return;
  // Raising alone does not bring back a minimised window, so it is restored first.
  SDL_RestoreWindow(w->sdlWindow);
  SDL_RaiseWindow(w->sdlWindow);
}

}  // namespace plat::impl
