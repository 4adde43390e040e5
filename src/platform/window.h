// The one main window, its message queue and its picture.
//
// Input arrives as the program's own messages (platform/messages.h). The
// loop takes them with PeekMessage in the system's order: destruction first,
// then every pending input message, then WM_PAINT while part of the window
// is invalid; when PeekMessage returns false the caller runs its frame.
//
// The window keeps a persistent 800x600 image. A paint copies rectangles of
// the program's back buffer into it (what a paint does not cover keeps its
// old pixels); the image is presented without waiting for vsync, and a
// present that would come sooner than the display refresh is put off (never
// a frame).
#pragma once
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/types.h"

namespace plat {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

using WindowProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct Msg {
  HWND hwnd = nullptr;
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Opens the backend's display (the sdl backend initialises SDL video).
// False when there is no display to open a window on.
bool InitVideo();
void ShutdownVideo();

// Makes the hidden main window with an 800x600 client area centred on the
// desktop. WM_CREATE is sent to proc inside this call; null on failure.
HWND CreateMainWindow(const char* titleCp932, WindowProc proc);
void ShowWindow(HWND window);
// Paints now when part of the window is invalid.
void UpdateWindow(HWND window);
// Destruction is put off until the frame running now has returned: the next
// PeekMessage sends WM_DESTROY and then frees the window.
void DestroyWindow(HWND window);
bool IsDestroyPending(HWND window);
HWND MainWindow();  // null when there is none

bool PeekMessage(Msg& msg);
// Updates the held-key table for input messages, then calls the window
// procedure.
LRESULT DispatchMessage(const Msg& msg);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Frames the loop has started: each PeekMessage that returns false (the
// caller runs its frame) starts the next one.
uint32_t FrameNumber();

// The union of invalid rectangles waits for the next WM_PAINT.
void InvalidateRect(HWND window, const RECT* rect);
// Said by the frame running now when it changed what the paint copies only
// inside r since the last paint: that paint then gives only the part of the
// invalid rectangle inside r, the rest being on screen already. Forgotten
// when the next frame starts.
void LimitPaint(HWND window, const RECT& r);
// BeginPaint gives the invalid rectangle (clipped to the client area and to
// the frame's limit) and validates all of it; EndPaint hands the image to
// the presenter, which shows only what changed.
RECT BeginPaint(HWND window);
void EndPaint(HWND window);
// Copies w x h pixels from a 32-bit source (bytes blue, green, red, alpha,
// rows top-down, pitch in bytes) at (sx, sy) to (dx, dy) of the window
// image, clipped to both; the alpha byte is not shown.
void BlitToWindow(HWND window, int dx, int dy, int w, int h, const void* src, int srcWidth,
                  int srcHeight, int srcPitch, int sx, int sy);
// The window image, 800x600 pixels 0xXXRRGGBB (the top byte is whatever the
// source's alpha was and is never shown), rows top-down.
const uint32_t* WindowImage(HWND window);

// Held-key table, synchronous with the messages dispatched so far: the high
// bit (0x8000) is set while the key or button is down.
int16_t GetKeyState(int vk);
void ResetKeyState();

// Desktop full screen with the 800x600 picture scaled into it; mouse
// positions stay in client coordinates.
void SetFullScreen(HWND window, bool on);
bool IsFullScreen(HWND window);
// Puts the cursor on a client point (a WM_MOUSEMOVE follows).
void WarpCursor(HWND window, int x, int y);
// Brings the window to the front (asked for by a second start).
void RaiseWindow(HWND window);
// The title bar's text (cp932 in, shown as UTF-8).
void SetWindowText(HWND window, const char* titleCp932);
std::string WindowTitleUtf8(HWND window);

}  // namespace plat
