#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <unistd.h>

#include <cmath>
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

// The X display and window behind a window; false on any other video
// driver.
bool XWindowOf(SDL_Window* window, Display** dpy, Window* xw) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *dpy = info.info.x11.display;
  *xw = info.info.x11.window;
  return *dpy != nullptr;
}

// Desktop full screen is the window manager's job on X11. Without one (a bare
// X server) the window is made borderless and laid over the whole display
// by hand instead.
bool HasWindowManager(SDL_Window* window) {
  Display* dpy = nullptr;
  Window xw = None;
  if (!XWindowOf(window, &dpy, &xw)) return true;
  Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(dpy, XDefaultRootWindow(dpy), check, 0, 1, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data);
  if (data) XFree(data);
  return status == Success && count == 1;
}

// The window has one size, so the window manager offers no maximise
// (min = max size alone does not stop every one of them): Motif hints with
// everything but maximising. Resizing stays among the functions, since some
// managers refuse full screen to a window that may not be resized.
void OfferNoMaximise(SDL_Window* window) {
  Display* dpy = nullptr;
  Window xw = None;
  if (!XWindowOf(window, &dpy, &xw) || xw == None) return;
  const Atom hints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
  if (hints == None) return;
  enum : long {
    kFunctions = 1, kDecorations = 2,
    kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncClose = 32,
    kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
  };
  long data[5] = {kFunctions | kDecorations, kFuncResize | kFuncMove | kFuncMinimize | kFuncClose,
                  kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize, 0, 0};
  XChangeProperty(dpy, xw, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data), 5);
  XFlush(dpy);
}

// A GPU this process can draw with: a device node of its own and, on X11,
// a server that hands out direct rendering (Xvfb or a remote display does
// not, and GL there is the CPU rasteriser).
bool GpuBehind(SDL_Window* window) {
  bool node = access("/dev/nvidiactl", F_OK) == 0;
  if (DIR* d = opendir("/dev/dri")) {
    while (dirent* e = readdir(d)) node |= std::strncmp(e->d_name, "renderD", 7) == 0;
    closedir(d);
  }
  if (!node) return false;
  Display* dpy = nullptr;
  Window xw = None;
  if (!XWindowOf(window, &dpy, &xw)) return true;
  int op = 0, event = 0, error = 0;
  for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(dpy, ext, &op, &event, &error)) return true;
  return false;
}

Viewport WindowViewport(PlatWindow* w) {
  int ww = kClientWidth, wh = kClientHeight;
  SDL_GetWindowSize(w->sdlWindow, &ww, &wh);
  return ViewportFor(ww, wh);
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

namespace {

// The window surface (SDL's software path) when there is no GPU to render
// with: only the rectangles that changed go to the display, where OpenGL on
// the CPU rasteriser would redraw the whole window and cost threads and
// memory. SDL_RENDER_DRIVER, when set, asks for a renderer.
bool UseWindowSurface(PlatWindow* w) {
  if (SDL_getenv("SDL_RENDER_DRIVER") || GpuBehind(w->sdlWindow)) return false;
  // Without this SDL backs the window surface with a renderer of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(w->sdlWindow)) return false;
  w->imageSurface = SDL_CreateRGBSurfaceWithFormatFrom(w->image.data(), kClientWidth, kClientHeight, 32,
                                                       kClientWidth * 4, SDL_PIXELFORMAT_RGB888);
  return w->imageSurface != nullptr;
}

bool MakeRenderer(PlatWindow* w) {
  w->renderer = SDL_CreateRenderer(w->sdlWindow, -1, SDL_RENDERER_ACCELERATED);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer) return false;
  SDL_RenderSetLogicalSize(w->renderer, kClientWidth, kClientHeight);
  w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kClientWidth,
                                 kClientHeight);
  return w->texture != nullptr;
}

// Copies rectangle r of the image 1:1 to (ox, oy) of the window surface.
void CopyToSurface(PlatWindow* w, SDL_Surface* s, const RECT& r, int ox, int oy) {
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  if (s->format->format == SDL_PIXELFORMAT_RGB888) {
    for (int y = 0; y < rh; ++y) {
      const uint32_t* from = w->image.data() + size_t(r.top + y) * kClientWidth + size_t(r.left);
      auto* to = static_cast<uint8_t*>(s->pixels) + size_t(oy + r.top + y) * size_t(s->pitch) + size_t(ox + r.left) * 4;
      std::memcpy(to, from, size_t(rw) * 4);
    }
    return;
  }
  SDL_Rect from{r.left, r.top, rw, rh}, to{ox + r.left, oy + r.top, rw, rh};
  SDL_BlitSurface(w->imageSurface, &from, s, &to);
}

void PresentToSurface(PlatWindow* w, const RECT& r, bool all) {
  SDL_Surface* s = SDL_GetWindowSurface(w->sdlWindow);
  if (!s) return;
  // A new surface (after a resize) holds nothing of ours yet.
  if (s != w->lastSurface) all = true;
  w->lastSurface = s;
  const Viewport v = ViewportFor(s->w, s->h);
  const bool bars = v.w != s->w || v.h != s->h;
  if (all && bars) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  if (v.w == kClientWidth && v.h == kClientHeight) {
    const RECT drawn = all ? RECT{0, 0, kClientWidth, kClientHeight} : r;
    CopyToSurface(w, s, drawn, v.x, v.y);
    if (all) {
      SDL_UpdateWindowSurface(w->sdlWindow);
    } else {
      SDL_Rect u{v.x + r.left, v.y + r.top, r.right - r.left, r.bottom - r.top};
      SDL_UpdateWindowSurfaceRects(w->sdlWindow, &u, 1);
    }
    return;
  }
  // Scaled (full screen): the whole picture again, filtered when the
  // formats allow it.
  SDL_Rect to{v.x, v.y, v.w, v.h};
  if (s->format->format != SDL_PIXELFORMAT_RGB888 || SDL_SoftStretchLinear(w->imageSurface, nullptr, s, &to) != 0)
    SDL_BlitScaled(w->imageSurface, nullptr, s, &to);
  if (all)
    SDL_UpdateWindowSurface(w->sdlWindow);
  else
    SDL_UpdateWindowSurfaceRects(w->sdlWindow, &to, 1);
}

}  // namespace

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
  OfferNoMaximise(w->sdlWindow);
  if (!UseWindowSurface(w) && !MakeRenderer(w)) {
    std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
    SdlDestroy(w);
    return false;
  }
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(w->sdlWindow);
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

void SdlDestroy(PlatWindow* w) {
  if (w->texture) SDL_DestroyTexture(w->texture);
  if (w->renderer) SDL_DestroyRenderer(w->renderer);
  if (w->imageSurface) SDL_FreeSurface(w->imageSurface);
  if (w->sdlWindow) SDL_DestroyWindow(w->sdlWindow);
  if (SdlMainWindow() == w->sdlWindow) SetSdlMainWindow(nullptr);
  w->texture = nullptr;
  w->renderer = nullptr;
  w->imageSurface = nullptr;
  w->lastSurface = nullptr;
  w->sdlWindow = nullptr;
  g_translator = SdlInputTranslator();
  g_manualFullScreen = false;
}

void SdlPump(PlatWindow* w) {
  SDL_Event e;
  std::vector<Msg> out;
  const bool mapMouse = !w->renderer;
  Viewport v;
  if (mapMouse) v = WindowViewport(w);
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      // A signal asks the program to end: no question, a normal teardown.
      w->destroyPending = true;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e.window.event == SDL_WINDOWEVENT_RESTORED)) {
      w->redrawAll = true;
      if (mapMouse) v = WindowViewport(w);
    }
    if (mapMouse && e.type == SDL_MOUSEMOTION) v.ToClient(e.motion.x, e.motion.y);
    if (mapMouse && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)) v.ToClient(e.button.x, e.button.y);
    g_translator.Translate(e, w, out);
  }
  for (const Msg& m : out) Queue().push_back(m);
}

void SdlPresent(PlatWindow* w, const RECT& r, bool all) {
  if (!w->renderer) {
    PresentToSurface(w, r, all);
    return;
  }
  if (!w->texture) return;
  const RECT u = all ? RECT{0, 0, kClientWidth, kClientHeight} : r;
  const SDL_Rect ur{u.left, u.top, u.right - u.left, u.bottom - u.top};
  SDL_UpdateTexture(w->texture, &ur, w->image.data() + size_t(u.top) * kClientWidth + size_t(u.left),
                    kClientWidth * 4);
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
  SDL_RenderPresent(w->renderer);
}

void SdlSetFullScreen(PlatWindow* w, bool on) {
  if (!w->sdlWindow) return;
  if (on) {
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
      OfferNoMaximise(w->sdlWindow);  // the border came back with every button
      g_manualFullScreen = false;
    } else {
      SDL_SetWindowFullscreen(w->sdlWindow, 0);
    }
    CenterWindow(w);
  }
}

void SdlWarp(PlatWindow* w, int x, int y) {
  if (!w->sdlWindow) return;
  // Client coordinates to window pixels, through the scaling.
  int wx = x, wy = y;
  if (w->renderer) {
    SDL_RenderLogicalToWindow(w->renderer, float(x), float(y), &wx, &wy);
  } else {
    WindowViewport(w).ToWindow(x, y, wx, wy);
  }
  SDL_WarpMouseInWindow(w->sdlWindow, wx, wy);
}

void SdlRaise(PlatWindow* w) {
  if (!w->sdlWindow) return;
  // Raising alone does not bring back a minimised window, so it is restored first.
  SDL_RestoreWindow(w->sdlWindow);
  SDL_RaiseWindow(w->sdlWindow);
}

void SdlSetTitle(PlatWindow* w) {
  if (w->sdlWindow) SDL_SetWindowTitle(w->sdlWindow, w->titleUtf8.c_str());
}

}  // namespace plat::impl
