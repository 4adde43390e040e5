/*
 * Runs a modal dialog with one edit field and two buttons, in an SDL window on a display or
 * without a window when headless. DialogBoxParam keeps the state on its stack, sends WM_INITDIALOG
 * to the caller's procedure, then lets SDL events or a registered callback drive it. Button
 * presses reach the procedure as WM_COMMAND, and it finishes by calling EndDialog, whose flag
 * stops the event loop. Text is held as cp932 bytes, so editing code steps through whole
 * characters.
 */
#include "platform/dialog.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/glyph_outline.h"
#include "platform/hostfs.h"
#include "platform/own_window.h"
#include "platform/sdl_window_handle.h"

// Lives on DialogBoxParam's stack, so a handle is dead once that call returns. `window` stays null
// when headless, and functions that touch SDL test it first.
struct plat::PlatDialog {
  DialogTemplate dialog;
  DLGPROC proc = nullptr;
  LPARAM param = 0;
  bool hasParent = false;
  RECT rect;
  RECT parentRect;
  std::string text;
  // In cp932 bytes, not characters; 0 means no limit.
  int limit = 0;
  bool ime = false;
  bool ended = false;
  intptr_t result = 0;
  SDL_Window* window = nullptr;
};

namespace plat {
namespace {

constexpr int kDialogW = 360, kDialogH = 112;
constexpr int kMargin = 16, kEditH = 28, kTextH = own_window::kTextHeight;
constexpr int kButtonW = 88, kButtonH = 26, kButtonGap = 10;
constexpr uint32_t kPaneRgb = 0xF0F0F0, kEditRgb = 0xFFFFFF, kEdgeRgb = 0x7A7A7A, kTextRgb = 0x000000;
constexpr uint32_t kButtonEdgeRgb = 0xADADAD;

// Held while the user callback is swapped or copied and while a view is recorded, but not while a
// callback runs.
std::mutex g_dialogMu;

std::function<void(SDL_Window*)>& ShownHook() {
  static std::function<void(SDL_Window*)> hook;
  return hook;
}

std::function<void(HDLG)>& User() {
  static std::function<void(HDLG)> user;
  return user;
}

DialogView View(const PlatDialog& d) {
  DialogView v;
  v.resource = d.dialog.resource;
  v.caption = d.dialog.caption ? d.dialog.caption : "";
  v.rect = d.rect;
  v.parentRect = d.parentRect;
  v.text = d.text;
  v.limit = d.limit;
  v.imeOpen = d.ime;
  v.ended = d.ended;
  v.result = d.result;
  return v;
}

// Byte length of the cp932 character at p (1 or 2; a lead byte at the very
// end counts as one).
size_t CharBytes(const std::string& s, size_t i) {
  // i must be below s.size() and at the start of a character: a trail byte can have a lead byte's
  // value, so starting mid-character would pair the wrong bytes.
  return IsCp932LeadByte(uint8_t(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Ends a dialog its procedure left open when it was closed.
void CloseDialog(PlatDialog& d) {
  // The procedure gets a cancel command first, so it can choose its own result; if it still leaves
  // the dialog open, IDCANCEL is forced.
  if (!d.ended) PressDialogButton(&d, IDCANCEL);
  if (!d.ended) {
    d.ended = true;
    d.result = IDCANCEL;
  }
}

// ---- on a display

using own_window::Canvas;

std::vector<uint32_t> Codes(const std::string& s) {
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharBytes(s, i);
    // Bytes 82 A0 41 give the codes 0x82A0 and 0x41. The uint8_t casts stop high bytes from
    // sign-extending.
    codes.push_back(n == 2 ? uint32_t(uint8_t(s[i])) << 8 | uint8_t(s[i + 1]) : uint8_t(s[i]));
    i += n;
  }
  return codes;
}

SDL_Rect EditRect() { return SDL_Rect{kMargin, kMargin, kDialogW - 2 * kMargin, kEditH}; }
SDL_Rect ButtonRect(int i) {  // 0 OK, 1 Cancel
  // Counted back from the right margin: Cancel starts at 360 - 16 - 88 = 256 and OK at 360 - 16 -
  // 176 - 10 = 158.
  const int x = kDialogW - kMargin - (2 - i) * kButtonW - (1 - i) * kButtonGap;
  return SDL_Rect{x, kDialogH - kMargin - kButtonH, kButtonW, kButtonH};
}

void Draw(const PlatDialog& d, HFONT font, int ascent) {
  Canvas c;
  c.Reset(kDialogW, kDialogH, kPaneRgb);
  const SDL_Rect e = EditRect();
  c.Fill(e.x, e.y, e.w, e.h, kEditRgb);
  c.Frame(e.x, e.y, e.w, e.h, kEdgeRgb);
  const int baseline = e.y + (e.h - kTextH) / 2 + ascent;
  const int pen = own_window::DrawCodes(c, font, Codes(d.text), e.x + 6, baseline, kTextRgb, e.x + e.w - 4);
  // Dropped once the pen reaches the text's right bound, so the caret is not drawn over the frame.
  if (pen < e.x + e.w - 4) c.Fill(pen + 1, e.y + 5, 1, e.h - 10, kTextRgb);  // the caret
  for (int i = 0; i < 2; ++i)
    own_window::DrawButton(c, font, ButtonRect(i), own_window::ButtonLabel(i), kTextH, ascent, kButtonEdgeRgb, false);
  own_window::Present(c, d.window);
}

void ApplyTextInput(bool open) {
  if (open) {
    const SDL_Rect e = EditRect();
    SDL_Rect r = e;
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

// -1 when no dialog can be shown here.
intptr_t RunOnDisplay(PlatDialog& d) {
  own_window::VideoRef video;
  if (!video.Ok() || !own_window::Showable(static_cast<bool>(ShownHook()))) return -1;
  TextMetric tm;
  HFONT font = own_window::CreateWindowFont(&tm);
  if (!font) return -1;
  if (SDL_Window* parent = SdlMainWindow()) {
    int px, py, pw, ph;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    d.parentRect = RECT{px, py, px + pw, py + ph};
  } else {
    // With no main window there is no rectangle to report, so GetDialogParentRect fails even if
    // the caller passed a parent.
    d.hasParent = false;
  }
  // Text input is global SDL state shared with the main window, so both exits below put it back.
  const bool inputWasActive = SDL_IsTextInputActive();
  SDL_StopTextInput();
  const std::string title = Cp932ToUtf8(d.dialog.caption ? d.dialog.caption : "");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogW, kDialogH,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!d.window) {
    DeleteFont(font);
    if (inputWasActive) SDL_StartTextInput();
    return -1;
  }
  int wx, wy;
  SDL_GetWindowPosition(d.window, &wx, &wy);
  d.rect = RECT{wx, wy, wx + kDialogW, wy + kDialogH};
  // Runs while the window is still hidden but its rect is known, so the procedure can move the
  // dialog or fill in text before it appears. If it ends the dialog here, the window is not shown
  // at all.
  d.proc(&d, WM_INITDIALOG, 0, d.param);
  const Uint32 id = SDL_GetWindowID(d.window);
  bool quit = false;
  // Events for other windows wait here until the dialog is gone; pushed back at once, they would
  // return to this same loop.
  std::vector<SDL_Event> passOn;
  if (!d.ended) {
    SDL_ShowWindow(d.window);
    if (SDL_Window* parent = SdlMainWindow()) SDL_SetWindowModalFor(d.window, parent);
    SDL_RaiseWindow(d.window);
    Draw(d, font, tm.ascent);
    if (ShownHook()) ShownHook()(d.window);
  }
  while (!d.ended) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 50)) continue;
    const std::string before = d.text;
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        CloseDialog(d);
        break;
      case SDL_TEXTINPUT:
        // SDL delivers UTF-8, while the dialog's text and its limit are in cp932 bytes.
        if (e.text.windowID == id && d.ime) TypeIntoDialog(&d, Utf8ToCp932(e.text.text).c_str());
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID != id) break;
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE: EraseInDialog(&d, 1); break;
          case SDLK_RETURN:
          // OK only asks the procedure, which may keep the dialog open; Escape goes through
          // CloseDialog and therefore does end it.
          case SDLK_KP_ENTER: PressDialogButton(&d, IDOK); break;
          case SDLK_ESCAPE: CloseDialog(d); break;
          default: break;
        }
        break;
      case SDL_KEYUP:
        if (e.key.windowID != id) passOn.push_back(e);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
        for (int i = 0; i < 2; ++i) {
          const SDL_Rect r = ButtonRect(i);
          const SDL_Point p{e.button.x, e.button.y};
          if (SDL_PointInRect(&p, &r)) {
            if (i == 0)
              PressDialogButton(&d, IDOK);
            else
              CloseDialog(d);
          }
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == id) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseDialog(d);
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(d, font, tm.ascent);
        } else if (e.window.event != SDL_WINDOWEVENT_CLOSE) {
          // Close requests for other windows are dropped while the dialog is up; their other
          // window events are kept.
          passOn.push_back(e);
        }
        break;
      default:
        break;
    }
    // Comparing with the copy taken before the switch also catches text the procedure changed
    // itself through SetDlgItemText.
    if (!d.ended && d.text != before) Draw(d, font, tm.ascent);
  }
  SDL_DestroyWindow(d.window);
  d.window = nullptr;
  DeleteFont(font);
  if (inputWasActive)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  for (SDL_Event& e : passOn) SDL_PushEvent(&e);
  // The loop consumed the quit event to cancel the dialog, so it is posted again, behind the held
  // events, for the main program to see.
  if (quit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  return d.result;
}

}  // namespace

// Blocks until the dialog ends. Returns the result given to EndDialog, IDCANCEL for a forced
// close, or -1 with no procedure or when no window can be shown.
intptr_t DialogBoxParam(const DialogTemplate& dialog, HWND parent, DLGPROC proc, LPARAM param) {
  if (!proc) return -1;
  PlatDialog d;
  d.dialog = dialog;
  d.proc = proc;
  d.param = param;
  d.hasParent = parent != nullptr;
  if (!Headless()) return RunOnDisplay(d);

  // The headless desktop: the main window's client area at the origin and
  // the dialog where a new window would open.
  d.rect = RECT{0, 0, kDialogW, kDialogH};
  if (d.hasParent) d.parentRect = RECT{0, 0, 800, 600};
  proc(&d, WM_INITDIALOG, 0, param);
  // Copied out so the callback runs unlocked; it may call SetDialogUser or open another dialog,
  // which would deadlock on this non-recursive mutex.
  std::function<void(HDLG)> user;
  {
    std::lock_guard<std::mutex> lock(g_dialogMu);
    user = User();
  }
  if (!d.ended && user) user(&d);
  CloseDialog(d);
  {
    std::lock_guard<std::mutex> lock(g_dialogMu);
    RecordedDialogs().push_back(View(d));
  }
  return d.result;
}

// Only marks the dialog as ended. The window is destroyed later by the event loop, so the handle
// stays usable for the rest of the procedure's call. A second call replaces the result.
void EndDialog(HDLG dialog, intptr_t result) {
  if (!dialog) return;
  dialog->ended = true;
  dialog->result = result;
}

LPARAM GetDialogParam(HDLG dialog) { return dialog ? dialog->param : 0; }

bool GetDialogRect(HDLG dialog, RECT* out) {
  if (!dialog || !out) return false;
  *out = dialog->rect;
  return true;
}

bool GetDialogParentRect(HDLG dialog, RECT* out) {
  if (!dialog || !out || !dialog->hasParent) return false;
  *out = dialog->parentRect;
  return true;
}

void MoveDialog(HDLG dialog, int x, int y) {
  if (!dialog) return;
  const int w = dialog->rect.right - dialog->rect.left, h = dialog->rect.bottom - dialog->rect.top;
  // The size is kept and the rect is updated even without a window, so GetDialogRect agrees when
  // headless.
  dialog->rect = RECT{x, y, x + w, y + h};
  if (dialog->window) SDL_SetWindowPosition(dialog->window, x, y);
}

void LimitDlgItemText(HDLG dialog, int id, int maxBytes) {
  // A negative limit becomes 0, meaning none. The limit applies to typing only: existing text is
  // not cut, and SetDlgItemText ignores it.
  if (dialog && id == dialog->dialog.editId) dialog->limit = std::max(0, maxBytes);
}

bool SetDlgItemText(HDLG dialog, int id, const char* cp932) {
  if (!dialog || id != dialog->dialog.editId) return false;
  dialog->text = cp932 ? cp932 : "";
  return true;
}

int GetDlgItemText(HDLG dialog, int id, char* out, int size) {
  if (!out || size <= 0) return 0;
  // Terminated before the id check, so a wrong id leaves an empty string in the buffer.
  out[0] = 0;
  if (!dialog || id != dialog->dialog.editId) return 0;
  const std::string& s = dialog->text;
  size_t n = 0;
  while (n < s.size()) {
    const size_t c = CharBytes(s, n);
    // Never splits a character: with size 4 and bytes 82 A0 82 A2, three bytes are free, the
    // second character would need a fourth, and 2 is returned.
    if (n + c > size_t(size - 1)) break;
    n += c;
  }
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return int(n);
}

void SetInputMethodOpen(HDLG dialog, bool open) {
  if (!dialog) return;
  dialog->ime = open;
  if (dialog->window) ApplyTextInput(open);
}

void SetDialogUser(std::function<void(HDLG)> user) {
  std::lock_guard<std::mutex> lock(g_dialogMu);
  User() = std::move(user);
}

DialogView ViewDialog(HDLG dialog) { return dialog ? View(*dialog) : DialogView{}; }

void TypeIntoDialog(HDLG dialog, const char* cp932) {
  if (!dialog || !cp932) return;
  const std::string in = cp932;
  for (size_t i = 0; i < in.size();) {
    const size_t n = CharBytes(in, i);
    const bool control = n == 1 && uint8_t(in[i]) < 0x20;
    // Only the character that doesn't fit is skipped, not the rest: with limit 3 and 2 bytes held,
    // a double-byte character is dropped but a single-byte one after it is added.
    if (!control && (dialog->limit == 0 || dialog->text.size() + n <= size_t(dialog->limit)))
      dialog->text.append(in, i, n);
    i += n;
  }
}

void EraseInDialog(HDLG dialog, int characters) {
  if (!dialog) return;
  for (int k = 0; k < characters && !dialog->text.empty(); ++k) {
    size_t last = 0;
    // The scan starts at the front because cp932 can't be read backwards reliably. For 41 82 A0,
    // last ends at 1 and both bytes of the final character go.
    for (size_t i = 0; i < dialog->text.size(); i += CharBytes(dialog->text, i)) last = i;
    dialog->text.resize(last);
  }
}

void PressDialogButton(HDLG dialog, int id) {
  // Once ended, the procedure gets no more commands, so a late press can't change the result.
  if (!dialog || dialog->ended) return;
  dialog->proc(dialog, WM_COMMAND, WPARAM(id), 0);
}

// Set this before opening a dialog: RunOnDisplay also consults it when deciding whether a window
// can be shown.
void SetDialogShownHook(std::function<void(SDL_Window*)> hook) { ShownHook() = std::move(hook); }

// Only headless dialogs are added, after they close, so each view holds the final text and result.
std::vector<DialogView>& RecordedDialogs() {
  static std::vector<DialogView> dialogs;
  return dialogs;
}

}  // namespace plat
