#include <algorithm>
#include <array>
#include <cstring>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/window_impl.h"

namespace plat {
namespace {

PlatWindow* g_window = nullptr;
uint32_t g_frameNumber = 0;
// Indexed by virtual key code; mouse buttons share the table through their VK_ codes.
std::array<bool, 256> g_held{};
// Buttons pressed since the last tick: their release waits for one tick, so a
// quick tap (press and release in one batch of events) is still seen as held.
std::array<bool, 3> g_pressedSinceTick{};

// Maps left, right and middle to 0, 1 and 2, the indices of g_pressedSinceTick. For other messages
// it returns -1 and leaves *down untouched.
int ButtonOf(UINT message, bool* down) {
  switch (message) {
    case WM_LBUTTONDOWN: *down = true; return 0;
    case WM_LBUTTONUP: *down = false; return 0;
    case WM_RBUTTONDOWN: *down = true; return 1;
    case WM_RBUTTONUP: *down = false; return 1;
    case WM_MBUTTONDOWN: *down = true; return 2;
    case WM_MBUTTONUP: *down = false; return 2;
    default: return -1;
  }
}

// Takes the next queued message unless it is a release that must wait for a
// tick; everything behind it waits too, so the order is kept.
bool PopQueued(Msg& msg) {
  auto& q = impl::Queue();
  if (q.empty()) return false;
  bool down = false;
  int b = ButtonOf(q.front().message, &down);
  // With a press and its release queued together, the press is popped and dispatched, which sets
  // the flag. The next call stops here and the frame runs with the button held; NothingPending
  // then has cleared the flag, so the release goes out after that frame.
  if (b >= 0 && !down && g_pressedSinceTick[b]) return false;
  msg = q.front();
  q.pop_front();
  return true;
}

// The loop ticks whenever PeekMessage finds nothing to hand out.
bool NothingPending() {
  g_pressedSinceTick.fill(false);
  ++g_frameNumber;
  if (g_frameNumber == 0) ++g_frameNumber;  // 0 stays "no frame"
  return false;
}

RECT ClipToClient(RECT r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, int32_t(kClientWidth));
  r.bottom = std::min(r.bottom, int32_t(kClientHeight));
  // A rectangle wholly outside collapses to an empty one instead of an inverted one: left 900,
  // right 950 is first cut to right 800, then right becomes 900.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void UpdateHeld(const Msg& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      g_held[m.wParam & 0xFF] = true;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      g_held[m.wParam & 0xFF] = false;
      break;
    case WM_LBUTTONDOWN: g_held[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: g_held[VK_LBUTTON] = false; break;
    case WM_RBUTTONDOWN: g_held[VK_RBUTTON] = true; break;
    case WM_RBUTTONUP: g_held[VK_RBUTTON] = false; break;
    case WM_MBUTTONDOWN: g_held[VK_MBUTTON] = true; break;
    case WM_MBUTTONUP: g_held[VK_MBUTTON] = false; break;
    default: break;
  }
}

void Unite(RECT& u, const RECT& r) {
  u.left = std::min(u.left, r.left);
  u.top = std::min(u.top, r.top);
  u.right = std::max(u.right, r.right);
  u.bottom = std::max(u.bottom, r.bottom);
}

void MarkChanged(PlatWindow* w, const RECT& r) {
  if (w->hasChanged) {
    Unite(w->changed, r);
  } else {
    w->changed = r;
    w->hasChanged = true;
  }
}

// Draws what changed since the last present; a frame that changed nothing
// is neither uploaded nor presented.
void Present(PlatWindow* w, bool force) {
  if (!w->shown || (!w->hasChanged && !w->redrawAll)) return;
  uint32_t now = TimeMs();
  if (!force && w->presentCount > 0 && uint32_t(now - w->lastPresentMs) < w->presentIntervalMs)
    return;  // too soon for the display; the next PeekMessage tries again
  const RECT r = w->redrawAll ? RECT{0, 0, kClientWidth, kClientHeight} : w->changed;
  if (Headless())
    impl::HeadlessPresent(w, r);
  else
    impl::SdlPresent(w, r, w->redrawAll);
  w->hasChanged = false;
  w->redrawAll = false;
  w->lastPresentMs = now;
  ++w->presentCount;
}

// Sends WM_DESTROY and frees the window.
void FinishDestroy(PlatWindow* w) {
  // Cleared before the handler runs, so a PeekMessage made inside WM_DESTROY does not start the
  // destruction again. g_window still points here during that call, which keeps the handle usable
  // for the handler.
  w->destroyPending = false;
  if (w->proc) w->proc(w, WM_DESTROY, 0, 0);
  if (Headless())
    impl::HeadlessDestroy(w);
  else
    impl::SdlDestroy(w);
  if (g_window == w) g_window = nullptr;
  delete w;
}

}  // namespace

namespace impl {
std::deque<Msg>& Queue() {
  static std::deque<Msg> q;
  return q;
}

void PresentPending() {
  if (g_window) Present(g_window, true);
}
}  // namespace impl

bool InitVideo() { return Headless() ? true : impl::SdlInitVideo(); }

void ShutdownVideo() {
  if (!Headless()) impl::SdlShutdownVideo();
}

// Takes a CP932 title, null counting as empty. If proc answers WM_CREATE with -1, it also receives
// WM_DESTROY before null is returned.
HWND CreateMainWindow(const char* titleCp932, WindowProc proc) {
  if (g_window) return nullptr;  // one main window only
  auto* w = new PlatWindow;
  w->proc = proc;
  w->titleUtf8 = Cp932ToUtf8(titleCp932 ? titleCp932 : "");
  w->image.assign(size_t(kClientWidth) * kClientHeight, 0);
  if (Headless()) {
    impl::HeadlessCreate(w);
  } else if (!impl::SdlCreate(w)) {
    delete w;
    return nullptr;
  }
  // Set before WM_CREATE, since the other window functions ignore a handle that is not g_window.
  // Keys and messages left from an earlier window are dropped here, and the whole client area
  // starts out invalid so that a first WM_PAINT follows.
  g_window = w;
  ResetKeyState();
  impl::Queue().clear();
  w->invalid = RECT{0, 0, kClientWidth, kClientHeight};
  w->hasInvalid = true;
  if (proc && proc(w, WM_CREATE, 0, 0) == -1) {
    FinishDestroy(w);
    return nullptr;
  }
  return w;
}

void ShowWindow(HWND window) {
  if (!window || window != g_window) return;
  if (Headless())
    impl::HeadlessShow(window);
  else
    impl::SdlShow(window);
  window->shown = true;
  window->redrawAll = true;
}

void UpdateWindow(HWND window) {
  if (window && window == g_window && window->hasInvalid) DispatchMessage(Msg{window, WM_PAINT, 0, 0});
}

void DestroyWindow(HWND window) {
  if (window && window == g_window) window->destroyPending = true;
}

bool IsDestroyPending(HWND window) { return window && window == g_window && window->destroyPending; }

HWND MainWindow() { return g_window; }

// The queue is read even without a window, so a WM_QUIT posted while handling WM_DESTROY still
// reaches the loop.
bool PeekMessage(Msg& msg) {
  PlatWindow* w = g_window;
  if (w && w->destroyPending) {
    FinishDestroy(w);
    w = nullptr;
  }
  if (w) {
    if (Headless())
      impl::HeadlessPump(w);
    else
      impl::SdlPump(w);
    impl::PollInstanceRequests(w);
  }
  if (PopQueued(msg)) return true;
  if (w && w->hasInvalid) {
    msg = Msg{w, WM_PAINT, 0, 0};
    return true;
  }
  if (w) {
    Present(w, false);
    if (Headless()) {
      // One gate per frame: input delivered at the gate is dispatched and
      // then the frame's tick runs, before the next gate.
      if (!w->frameOpen) {
        impl::HeadlessBeforeFrame(w);
        impl::HeadlessPump(w);
        w->frameOpen = true;
        if (PopQueued(msg)) return true;
      }
      w->frameOpen = false;
    }
  }
  return NothingPending();
}

LRESULT DispatchMessage(const Msg& msg) {
  UpdateHeld(msg);
  bool down = false;
  int b = ButtonOf(msg.message, &down);
  if (b >= 0 && down) g_pressedSinceTick[b] = true;
  PlatWindow* w = msg.hwnd;
  // Messages still queued for a destroyed window end here, after the held-key table has seen them;
  // the pointer is only compared, never followed.
  if (!w || w != g_window || !w->proc) return 0;
  if (msg.message == WM_PAINT) w->validatedInPaint = false;
  LRESULT r = w->proc(w, msg.message, msg.wParam, msg.lParam);
  // A paint handler that never began painting still validates, so the loop
  // cannot spin on WM_PAINT.
  if (msg.message == WM_PAINT && g_window == w && !w->validatedInPaint) w->hasInvalid = false;
  return r;
}

// Goes straight to the window procedure without touching the held-key table or the queue.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window || window != g_window || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  // Waits behind messages already queued, and carries no window so that it survives the window's
  // destruction.
  impl::Queue().push_back(Msg{nullptr, WM_QUIT, WPARAM(exitCode), 0});
}

void InvalidateRect(HWND window, const RECT* rect) {
  if (!window || window != g_window) return;
  RECT r = ClipToClient(rect ? *rect : RECT{0, 0, kClientWidth, kClientHeight});
  if (IsEmpty(r)) return;
  if (!window->hasInvalid) {
    window->invalid = r;
    window->hasInvalid = true;
    return;
  }
  Unite(window->invalid, r);
}

uint32_t FrameNumber() { return g_frameNumber; }

void LimitPaint(HWND window, const RECT& r) {
  if (!window || window != g_window) return;
  window->paintLimit = ClipToClient(r);
  window->paintLimitFrame = g_frameNumber;
}

RECT BeginPaint(HWND window) {
  if (!window || window != g_window) return RECT{};
  RECT r = window->hasInvalid ? window->invalid : RECT{};
  if (window->paintLimitFrame != 0 && window->paintLimitFrame == g_frameNumber) {
    const RECT& l = window->paintLimit;
    r = RECT{std::max(r.left, l.left), std::max(r.top, l.top), std::min(r.right, l.right),
             std::min(r.bottom, l.bottom)};
    if (IsEmpty(r)) r = RECT{};
  }
  window->hasInvalid = false;
  window->validatedInPaint = true;
  return r;
}

void EndPaint(HWND window) {
  if (!window || window != g_window) return;
  Present(window, false);
}

void BlitToWindow(HWND window, int dx, int dy, int w, int h, const void* src, int srcWidth,
                  int srcHeight, int srcPitch, int sx, int sy) {
  if (!window || window != g_window || !src || w <= 0 || h <= 0) return;
  // Clip against the source, then against the window; a cut on one side
  // moves the other side's origin with it.
  auto clip = [&](int& d, int& s, int& n, int dLimit, int sLimit) {
    if (s < 0) { d -= s; n += s; s = 0; }
    if (d < 0) { s -= d; n += d; d = 0; }
    if (s + n > sLimit) n = sLimit - s;
    if (d + n > dLimit) n = dLimit - d;
  };
  clip(dx, sx, w, kClientWidth, srcWidth);
  clip(dy, sy, h, kClientHeight, srcHeight);
  if (w <= 0 || h <= 0) return;
  const auto* base = static_cast<const uint8_t*>(src);
  // Rows that are already there are skipped; of the others only the span
  // from the first to the last differing pixel is copied and counted as
  // changed. The top byte rides along and is never shown.
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = base + size_t(sy + y) * size_t(srcPitch) + size_t(sx) * 4;
    uint32_t* out = window->image.data() + size_t(dy + y) * kClientWidth + dx;
    if (std::memcmp(out, row, size_t(w) * 4) == 0) continue;
    auto differs = [&](int x) { return std::memcmp(out + x, row + size_t(x) * 4, 4) != 0; };
    int first = 0, last = w - 1;
    while (!differs(first)) ++first;
    while (!differs(last)) --last;
    std::memcpy(out + first, row + size_t(first) * 4, size_t(last - first + 1) * 4);
    MarkChanged(window, RECT{dx + first, dy + y, dx + last + 1, dy + y + 1});
  }
}

const uint32_t* WindowImage(HWND window) {
  // The pointer is good only until the window is destroyed.
  return window && window == g_window ? window->image.data() : nullptr;
}

int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // 0x8000 is negative as an int16_t, so callers can test either the bit or the sign.
  return g_held[size_t(vk)] ? static_cast<int16_t>(0x8000) : int16_t(0);
}

void ResetKeyState() { g_held.fill(false); }

void SetFullScreen(HWND window, bool on) {
  if (!window || window != g_window) return;
  if (!Headless()) impl::SdlSetFullScreen(window, on);
  window->fullScreen = on;
  window->redrawAll = true;
}

bool IsFullScreen(HWND window) { return window && window == g_window && window->fullScreen; }

void WarpCursor(HWND window, int x, int y) {
  if (!window || window != g_window) return;
  // No real cursor exists here to produce the move, so the message is queued directly.
  if (Headless())
    impl::Queue().push_back(Msg{window, WM_MOUSEMOVE, 0, MakePointParam(x, y)});
  else
    impl::SdlWarp(window, x, y);
}

void RaiseWindow(HWND window) {
  if (!window || window != g_window) return;
  ++window->raiseCount;
  if (!Headless()) impl::SdlRaise(window);
}

void SetWindowText(HWND window, const char* titleCp932) {
  if (!window || window != g_window) return;
  window->titleUtf8 = Cp932ToUtf8(titleCp932 ? titleCp932 : "");
  if (!Headless()) impl::SdlSetTitle(window);
}

std::string WindowTitleUtf8(HWND window) {
  return window && window == g_window ? window->titleUtf8 : std::string();
}

}  // namespace plat
