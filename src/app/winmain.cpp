/*
 * Starts the program, runs its frame loop and answers the window's messages. WinMain takes the
 * single-instance lock and makes the window; WM_CREATE then builds the global state that
 * CApp::Tick works on, and WM_DESTROY takes it down. RunMainLoop ticks the App only when no
 * message waits, so input and paint handlers run between frames, never during one unless a frame
 * itself sends a message. The handlers test the globals for null because messages can arrive
 * before set-up or after teardown.
 */
#include <cstdio>
#include <string>

#include "app/config_load.h"
#include "app/main_window.h"
#include "app/paint.h"
#include "app/screens.h"
#include "assets/paths.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/hostfs.h"
#include "platform/instance.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "sound/sound.h"
#include "state/app.h"
#include "state/display.h"
#include "state/input.h"
#include "state/sysinfo.h"

HINSTANCE g_hInstance = nullptr;
UINT g_wheelMsg = 0;

void InitWheelMessage() { g_wheelMsg = 0; }

const char kWindowClassName[] = "\x83\xc3";                            // epsilon
const char kWindowTitle[] = "Korvanse \x91\xcc\x8c\xb1\x94\xc5";      // "... trial"
const char kQuitQuestion[] =
    "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x41\x82\xe6\x82\xeb"
    "\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48";

namespace {

// The keys whose presses and releases make the key state poll again; Ctrl is not among them, as it
// is kept with the mouse state.
bool IsPolledKey(WPARAM vk) {
  switch (vk) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NUMPAD0:
      return true;
    default:
      return false;
  }
}

// Returns a black 800x600 surface that the caller owns. The flag for the back buffer is set before
// Create, so that it is in place when the surface is made.
CDib* NewScreenSurface(HWND window, bool backBuffer) {
  CDib* d = new CDib;
  if (backBuffer) d->AddFlags(DIB_FLAG_SECTION);
  d->Create(window, 800, 600, 32);
  d->FillRect(0, 0, 800, 600, 0);
  return d;
}

void OnCreate(HWND window) {
  g_display = new CDisplay;
  // OnDestroy deletes the slots one by one, so an unused slot must be null.
  for (int i = 0; i < 64; ++i) cdib[i] = nullptr;
  cdib[CDIB_BACK_BUFFER] = NewScreenSurface(window, true);
  cdib[CDIB_SCREEN] = NewScreenSurface(window, false);
  g_pathTable = new CPathTable;
  g_pathTable->InitPaths();
  g_mouseState = new CMouseState;
  g_keyState = new CKeyState;
  g_glyphFont = new CGlyphFont(window);
  g_glyphFont->SetFont(24, 0);
  InitDirectSound(window);  // without sound the game runs mute
  for (auto*& se : g_se) se = nullptr;
  for (auto*& v : g_voice) v = nullptr;
  g_app = new CApp(window, g_hInstance);
  g_scrEngine = new CScrEngine(window);
  // Makes the first Tick build and run the logo screen.
  g_app->mode = MODE_LOGO;
  // Writes killed midway in an earlier run leave their temporary files.
  plat::RemoveWriteLeftovers(plat::GetCurrentDir() + "\\save");
  // Must follow the engine's creation: LoadConfig hands over the transition and auto-mode settings
  // only if g_scrEngine exists.
  LoadConfig();
  // The stored flag already says full screen; it is not flipped here.
  if (g_config.fullScreen) g_display->ToggleFullScreen(window);
}

void OnDestroy() {
  // Desktop full screen changed no display mode, so there is none to restore.
  SaveConfig();
  // Takes the engine and all screens with it, while the sounds, fonts and surfaces they may use
  // still exist. Clearing g_app stops further ticks and tells a Tick still on the stack to leave
  // at once.
  delete g_app;
  g_app = nullptr;
  if (g_bgm) {
    g_bgm->StopFade();
    delete g_bgm;
    g_bgm = nullptr;
  }
  for (auto*& v : g_voice) {
    if (!v) continue;
    v->Stop();
    delete v;
    v = nullptr;
  }
  for (auto*& se : g_se) {
    if (!se) continue;
    se->StopFade();
    delete se;
    se = nullptr;
  }
  delete g_glyphFont;
  g_glyphFont = nullptr;
  delete g_mouseState;
  g_mouseState = nullptr;
  delete g_keyState;
  g_keyState = nullptr;
  delete g_pathTable;
  g_pathTable = nullptr;
  delete g_display;
  g_display = nullptr;
  // Cleared after the delete, so the loop over all slots does not free it a second time.
  delete cdib[CDIB_BACK_BUFFER];
  cdib[CDIB_BACK_BUFFER] = nullptr;
  // Every other slot too, so nothing outlives the window.
  for (int i = 0; i < CDIB_COUNT; ++i) {
    delete cdib[i];
    cdib[i] = nullptr;
  }
  plat::ReleaseInstanceLock();
  // Leads to WM_QUIT, on which RunMainLoop returns this 0 as the exit code.
  plat::PostQuitMessage(0);
}

// Copies the finished back buffer to the window, in the pieces PlanPaint lays out. Nothing is
// drawn into the buffer here.
void OnPaint(HWND window) {
  const RECT r = plat::BeginPaint(window);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (back && back->GetBits()) {
    CScrEngine* e = g_scrEngine;
    // False whenever there is no engine. The two functions below use e unchecked, so they may be
    // called only while this is true.
    const bool quake = e && e->quakeActive != 0;
    const int kind = e ? e->quakeKind : 0;
    auto offset = [&](int row) { return e->GetShakeOffset(row); };
    auto phase = [&]() { return int(e->quakePhase); };
    // Taken by value because ClipPaintBlit trims the copy in place.
    for (SPaintBlit b : PlanPaint(r, quake, kind, offset, phase)) {
      if (!ClipPaintBlit(b, r)) continue;
      plat::BlitToWindow(window, b.dx, b.dy, b.w, b.h, back->GetBits(), back->GetWidth(), back->GetHeight(),
                         back->GetPitch(), b.sx, b.sy);
    }
  }
  // Outside the test: each BeginPaint needs its EndPaint even when there is no buffer to show.
  plat::EndPaint(window);
}

void OnSysKeyDown(HWND window, WPARAM vk, LPARAM lParam) {
  // A held key's auto-repeat must not toggle or ask again and again.
  if (lParam & kKeyRepeatBit) return;
  if (vk == VK_RETURN) {
    if (g_app && g_app->mode == MODE_OPENING_MOVIE) return;
    ToggleFullScreenSetting(window);
  } else if (vk == VK_F4) {
    // Alt+F4 goes by way of WM_CLOSE, so it asks the same question as the close button.
    plat::SendMessage(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace

void HandleMouseWheel(HWND window, WPARAM wParam) {
  // The sign alone gives the direction: 120 is up, -120 is down, and 0 counts as up. The size of
  // the turn is ignored.
  const bool up = HighWordSigned(wParam) >= 0;
  if (!g_app) return;
  switch (g_app->mode) {
    case MODE_BACKLOG: {
      CBacklogScreen* s = g_backlogScreen;
      if (!s || s->state != 2 || s->lastEntry <= 4) return;
      int top = s->topEntry;
      if (up) {
        // Moves one entry and stops at the ends: up from 0 stays 0, down from maxTopEntry stays
        // there.
        top = top - 1 < 0 ? 0 : top - 1;
      } else {
        top = top + 1 > s->maxTopEntry ? s->maxTopEntry : top + 1;
      }
      s->topEntry = top;
      // Redrawn even when the page did not move.
      s->RestoreBackground(cdib[CDIB_BACK_BUFFER], top);
      s->DrawPage(cdib[CDIB_BACK_BUFFER], top);
      s->AfterScroll(window, cdib[CDIB_BACK_BUFFER], top);
      s->cursorRow = 1;
      s->prevCursorRow = 0;
      return;
    }
    case MODE_MESSAGE: {
      CScrEngine* e = g_scrEngine;
      if (!e || e->step < 2) return;
      if (!up) {
        // Wheel down advances the text like a left click, except over a window button, which that
        // click would press.
        if (g_mouseState && e->hoveredButton == 0) g_mouseState->leftButton = 1;
        return;
      }
      // Wheel up opens the backlog only with the message window showing and at least two entries.
      if (e->windowHidden == 0 && g_app->backlogCount >= 2) {
        // Keeps the picture as it is now, before the mode changes; the previous snapshot is freed
        // first.
        delete g_screenSnapshot;
        g_screenSnapshot = new CDib;
        g_screenSnapshot->Create(window, 800, 600, 32);
        BltRect(g_screenSnapshot, 0, 0, cdib[CDIB_BACK_BUFFER], 0, 0, 800, 600);
        g_app->prevMode = g_app->mode;
        g_app->mode = MODE_BACKLOG;
      }
      return;
    }
    case MODE_PAGE_WAIT:
      if (!up && g_mouseState) g_mouseState->leftButton = 1;
      return;
    case MODE_CHOICE:
    case MODE_TITLE:
    case MODE_SYSTEM_MENU:
      // These menus take one wheel step as a move up or down the list.
      if (g_mouseState) g_mouseState->wheel = up ? -1 : 1;
      return;
    default:
      return;
  }
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The test for 0 keeps message number 0 from being taken for the wheel while no message is
  // registered.
  if (g_wheelMsg != 0 && message == g_wheelMsg) {
    HandleMouseWheel(window, wParam);
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_ACTIVATE:
      return 0;
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_CLOSE:
      // Only OK destroys the window; that brings WM_DESTROY and so OnDestroy.
      if (plat::MessageBox(kQuitQuestion, kWindowTitle, plat::kBoxOkCancel) == plat::kIdOk)
        plat::DestroyWindow(window);
      return 0;
    case WM_KEYDOWN:
    // Press and release are treated alike, since the poll reads the key state itself.
    case WM_KEYUP:
      if (IsPolledKey(wParam)) {
        if (g_keyState) g_keyState->PollKeys();
      } else if (wParam == VK_CONTROL) {
        if (g_mouseState) g_mouseState->PollButtons();
      }
      return 0;
    case WM_SYSKEYDOWN:
      OnSysKeyDown(window, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (g_mouseState) g_mouseState->SetPos(window, lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (g_mouseState) g_mouseState->PollButtons();
      return 0;
    case WM_MOUSEWHEEL:
      HandleMouseWheel(window, wParam);
      return 0;
    default:
      return 0;  // the default handling does nothing this program needs
  }
}

// Walks the path and checks or makes each prefix in turn, parents first. "C:\GAME\save" passes
// over the "\" after the colon, then handles "C:\GAME" at index 7 and the whole path at 12. A null
// or empty path counts as done.
int CreateDirectoryPath(const char* path) {
  if (!path || !*path) return 1;
  const std::string p = path;
  size_t i = 0;
  for (;;) {
    const bool end = i >= p.size();
    const bool sep = !end && p[i] == '\\' && !(i > 0 && p[i - 1] == ':');  // no lone drive root
    if (end || sep) {
      const std::string prefix = p.substr(0, i);
      const int kind = plat::ProbePath(prefix);
      if (kind == plat::kPathMissing) {
        if (!plat::CreateDir(prefix)) return 0;
      } else if (kind != plat::kPathDirectory) {
        return 0;
      }
      if (end) return 1;
    }
    // The second byte of a double-byte character may look like a "\".
    i += plat::IsCp932LeadByte(uint8_t(p[i])) && i + 1 < p.size() ? 2 : 1;
  }
}

int WinMain(HINSTANCE instance, HINSTANCE, const char*, int) {
  // What the static start-up did: the wheel message and the processor
  // information. A second start hands over to the first before the
  // half-second clock measurement; that runs beside the window's set-up, and
  // the window shows once both are done.
  InitWheelMessage();
  if (!plat::AcquireInstanceLock()) {
    plat::AskRunningInstanceToRaise();
    return 0;
  }
  CSysInfo::StartDetectCpu();
  g_hInstance = instance;
  HWND window = plat::InitVideo() ? plat::CreateMainWindow(kWindowTitle, MainWndProc) : nullptr;
  // Waited for on failure too, so the measurement is over before the function returns.
  CSysInfo::WaitDetectCpu();
  if (!window) {
    plat::MessageBox("Not InitInstance", "Error", plat::kBoxOk);
    // Without a window OnDestroy never runs, so the lock is given back here.
    plat::ReleaseInstanceLock();
    return 0;
  }
  plat::ShowWindow(window);
  plat::UpdateWindow(window);
  const std::string save = plat::GetCurrentDir() + "\\save";
  if (!CreateDirectoryPath(save.c_str()))
    std::fprintf(stderr, "cannot make the save folder; settings and saves will not be written\n");
  return RunMainLoop(window);
}

// Handles one message per pass and starts over, so a tick runs only once the queue is empty.
int RunMainLoop(HWND window, const std::function<bool(HWND)>& beforeTick) {
  bool hosting = static_cast<bool>(beforeTick);
  for (;;) {
    plat::Msg msg;
    if (plat::PeekMessage(msg)) {
      if (msg.message == WM_QUIT) {
        plat::ShutdownVideo();
        return int(msg.wParam);
      }
      plat::DispatchMessage(msg);
      continue;
    }
    // Once the hook returns false it is not called again. It needs a live App, and g_app is tested
    // afresh for the tick because the hook may have closed the window.
    if (hosting && g_app) hosting = beforeTick(window);
    if (g_app) g_app->Tick();
  }
}

int WinMainEntry() {
  // Only its address counts: a non-null instance handle that stays valid for the whole run.
  static int instanceToken;
  return WinMain(&instanceToken, nullptr, "", 1);
}
