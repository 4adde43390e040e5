// Presenting a frame through the real window (the sdl backend): the paint's
// copy of the back buffer into the window image, then the present of what
// changed. A whole new picture, the click-wait icon's cell alone, and a
// frame that changed nothing. SDL's dummy video driver unless
// SDL_VIDEODRIVER names another (x11 under Xvfb adds the X server's copy).
// The clock is the virtual one, moved a display refresh a frame, so that no
// present is put off.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "gfx/dib.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

LRESULT NoProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

struct Window {
  HWND hwnd = nullptr;
  CDib frames[2];
  Window() {
    plat::SetBackend(plat::Backend::kSdl);
    plat::UseVirtualClock(true);
    plat::SetVirtualTime(100000);
    for (int f = 0; f < 2; ++f) {
      frames[f].Create(nullptr, 800, 600, 32);
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
          frames[f].SetPixel(x, y, static_cast<uint32_t>((x * 3 + f * 7) ^ (y * 5)) & 0xFFFFFF);
    }
    if (!plat::InitVideo()) return;
    hwnd = plat::CreateMainWindow("present", NoProc);
    if (hwnd) plat::ShowWindow(hwnd);
  }
  ~Window() {
    if (hwnd) {
      plat::DestroyWindow(hwnd);
      plat::Msg m;
      plat::PeekMessage(m);
    }
    plat::ShutdownVideo();
  }
  // One paint of rectangle r from frame f, as the window procedure does.
  void Paint(const RECT& r, int f) {
    plat::AdvanceVirtualTime(17);
    plat::InvalidateRect(hwnd, &r);
    const RECT p = plat::BeginPaint(hwnd);
    const CDib& d = frames[f];
    plat::BlitToWindow(hwnd, p.left, p.top, p.right - p.left, p.bottom - p.top, d.GetBits(), d.GetWidth(),
                       d.GetHeight(), d.GetPitch(), p.left, p.top);
    plat::EndPaint(hwnd);
  }
};

Window& TheWindow() {
  static Window w;
  return w;
}

// rect: the part painted; flip: each frame differs from the one before.
void Present(benchmark::State& state, RECT rect, bool flip) {
  Window& w = TheWindow();
  if (!w.hwnd) {
    state.SkipWithError("no window");
    return;
  }
  int f = 0;
  w.Paint(RECT{0, 0, 800, 600}, f);
  for (auto _ : state) {
    if (flip) f ^= 1;
    w.Paint(rect, f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::RegisterBenchmark("BM_PresentWholeFrame", Present, RECT{0, 0, 800, 600}, true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PresentIconCell", Present, RECT{658, 540, 718, 600}, true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PresentUnchanged", Present, RECT{0, 0, 800, 600}, false)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (TheWindow().hwnd) std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
