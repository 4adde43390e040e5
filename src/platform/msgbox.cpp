#include "platform/msgbox.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/glyph_outline.h"
#include "platform/hostfs.h"
#include "platform/own_window.h"
#include "platform/sdl_window_handle.h"
#include "platform/window_impl.h"

namespace plat {
namespace {

std::mutex g_boxMu;

std::function<int(const RecordedBox&)>& Answerer() {
  static std::function<int(const RecordedBox&)> answerer;
  return answerer;
}

SDL_Window* g_sdlMainWindow = nullptr;

void LogBox(const char* text, const char* caption) {
  std::fprintf(stderr, "[message box] %s: %s\n", Cp932ToUtf8(caption).c_str(),
               Cp932ToUtf8(text).c_str());
}

// ---- our own box: a small window of its own, its text drawn with the
// program's glyph path, so that Japanese shows whatever fonts X has.

constexpr int kBoxMargin = 24;
constexpr int kButtonW = 88, kButtonH = 26, kButtonGap = 10, kStripH = 46;
constexpr uint32_t kTextRgb = 0x000000, kPaneRgb = 0xFFFFFF, kStripRgb = 0xF0F0F0;
constexpr uint32_t kButtonEdgeRgb = 0xADADAD, kFocusRgb = 0x0078D7;
constexpr int kIconSize = 32, kIconGap = 14;

std::function<void(SDL_Window*)>& BoxShownHook() {
  static std::function<void(SDL_Window*)> hook;
  return hook;
}

using own_window::Canvas;

// The text's cp932 characters, line by line (CR LF, LF or CR end a line).
std::vector<std::vector<uint32_t>> SplitLines(const char* text) {
  std::vector<std::vector<uint32_t>> lines(1);
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p;) {
    if (*p == '\r' || *p == '\n') {
      p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
      lines.emplace_back();
    } else if (IsCp932LeadByte(*p) && p[1]) {
      lines.back().push_back(uint32_t(p[0]) << 8 | p[1]);
      p += 2;
    } else {
      lines.back().push_back(*p++);
    }
  }
  return lines;
}

struct OwnBox {
  HFONT font = nullptr;
  std::vector<std::vector<uint32_t>> lines;
  int ascent = 0, lineH = 0;
  BoxButtons buttons = kBoxOk;
  BoxIcon icon = kIconNone;
  int focus = 0;  // the button Enter presses
  Canvas canvas;

  int TextLeft() const { return kBoxMargin + (icon == kIconQuestion ? kIconSize + kIconGap : 0); }

  int Count() const { return buttons == kBoxOkCancel ? 2 : 1; }
  int Result(int button) const { return button == 1 ? kIdCancel : kIdOk; }
  SDL_Rect ButtonRect(int i) const {
    const int right = canvas.w - kBoxMargin + 12;
    const int x = right - (Count() - i) * kButtonW - (Count() - 1 - i) * kButtonGap;
    return SDL_Rect{x, canvas.h - kStripH + (kStripH - kButtonH) / 2, kButtonW, kButtonH};
  }
  void Layout() {
    int textW = 0;
    for (const auto& line : lines) textW = std::max(textW, own_window::CodesWidth(font, line));
    const int buttonsW = Count() * kButtonW + (Count() - 1) * kButtonGap;
    canvas.w = std::clamp(std::max(textW + TextLeft() - kBoxMargin, buttonsW) + 2 * kBoxMargin, 240, 1000);
    const int textH = std::max(int(lines.size()) * lineH, icon == kIconQuestion ? kIconSize : 0);
    canvas.h = std::min(2 * kBoxMargin + textH + kStripH, 700);
    canvas.Reset(canvas.w, canvas.h, kPaneRgb);
  }
  void Draw() {
    Canvas& c = canvas;
    c.Fill(0, 0, c.w, c.h, kPaneRgb);
    c.Fill(0, c.h - kStripH, c.w, kStripH, kStripRgb);
    if (icon == kIconQuestion) DrawQuestionMark(kBoxMargin, kBoxMargin);
    int y = kBoxMargin;
    for (const auto& line : lines) {
      own_window::DrawCodes(c, font, line, TextLeft(), y + ascent, kTextRgb);
      y += lineH;
    }
    for (int i = 0; i < Count(); ++i)
      own_window::DrawButton(c, font, ButtonRect(i), own_window::ButtonLabel(i), lineH, ascent,
                             i == focus ? kFocusRgb : kButtonEdgeRgb, i == focus);
  }
  // A blue disc with a white "?" in its middle.
  void DrawQuestionMark(int x0, int y0) {
    const double r = kIconSize / 2.0, cx = x0 + r, cy = y0 + r;
    for (int y = y0; y < y0 + kIconSize; ++y)
      for (int x = x0; x < x0 + kIconSize; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double inside = r - std::sqrt(dx * dx + dy * dy);
        canvas.Blend(x, y, kFocusRgb, int(std::clamp(inside, 0.0, 1.0) * 64));
      }
    static const std::vector<uint32_t> kMark = {'?'};
    const int w = own_window::CodesWidth(font, kMark);
    own_window::DrawCodes(canvas, font, kMark, int(cx) - w / 2, int(cy) - lineH / 2 + ascent + 2, 0xFFFFFF);
  }
  void Present(SDL_Window* window) { own_window::Present(canvas, window); }
};

// Shows the box and waits for an answer. 0 when it cannot be shown. A
// signal to end the program closes it (Cancel, or OK when that is the only
// button) and is passed on, so the program then ends as it would without a
// box.
int ShowOwnBox(const char* text, const char* caption, BoxButtons buttons, BoxIcon icon) {
  own_window::VideoRef video;  // what was started here is stopped here
  // Nobody could answer a box there (a test may, through the hook).
  if (!video.Ok() || !own_window::Showable(static_cast<bool>(BoxShownHook()))) return 0;
  OwnBox box;
  box.buttons = buttons;
  box.icon = icon;
  TextMetric tm;
  box.font = own_window::CreateWindowFont(&tm);
  if (!box.font) return 0;
  box.ascent = tm.ascent;
  box.lineH = tm.height + 4;
  box.lines = SplitLines(text);
  box.Layout();
  box.Draw();

  SDL_Window* parent = SdlMainWindow();
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (parent) {
    int px, py, pw, ph;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    x = px + (pw - box.canvas.w) / 2;
    y = py + (ph - box.canvas.h) / 2;
  }
  const std::string title = Cp932ToUtf8(caption);
  // The box draws into the window's own surface: no GL context for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, box.canvas.w, box.canvas.h,
                                        SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) {
    DeleteFont(box.font);
    return 0;
  }
  if (parent) SDL_SetWindowModalFor(window, parent);
  SDL_RaiseWindow(window);
  box.Present(window);
  const Uint32 id = SDL_GetWindowID(window);
  if (BoxShownHook()) BoxShownHook()(window);

  const int dismiss = box.Result(box.Count() - 1);  // Escape, the close button, a signal
  int answer = 0;
  bool quit = false;
  std::vector<SDL_Event> passOn;  // what the main window must still see
  while (answer == 0) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 50)) continue;
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        answer = dismiss;
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID != id) break;
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE:
            answer = box.Result(box.focus);
            break;
          case SDLK_ESCAPE:
            answer = dismiss;
            break;
          case SDLK_TAB:
          case SDLK_LEFT:
          case SDLK_RIGHT:
            box.focus = (box.focus + 1) % box.Count();
            box.Draw();
            box.Present(window);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYUP:
        passOn.push_back(e);  // a key held when the box came up is let go there
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
        for (int i = 0; i < box.Count(); ++i) {
          const SDL_Rect r = box.ButtonRect(i);
          const SDL_Point p{e.button.x, e.button.y};
          if (SDL_PointInRect(&p, &r)) answer = box.Result(i);
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == id) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) answer = dismiss;
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            box.Present(window);
        } else if (e.window.event != SDL_WINDOWEVENT_CLOSE) {
          passOn.push_back(e);
        }
        break;
      default:
        break;
    }
  }
  SDL_DestroyWindow(window);
  DeleteFont(box.font);
  for (SDL_Event& e : passOn) SDL_PushEvent(&e);
  if (quit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  return answer;
}

}  // namespace

SDL_Window* SdlMainWindow() { return g_sdlMainWindow; }
void SetSdlMainWindow(SDL_Window* window) { g_sdlMainWindow = window; }

std::vector<RecordedBox>& RecordedBoxes() {
  static std::vector<RecordedBox> boxes;
  return boxes;
}

void SetBoxAnswerer(std::function<int(const RecordedBox&)> answerer) {
  std::lock_guard<std::mutex> lock(g_boxMu);
  Answerer() = std::move(answerer);
}

int MessageBox(const char* textCp932, const char* captionCp932, BoxButtons buttons, BoxIcon icon) {
  const char* text = textCp932 ? textCp932 : "";
  const char* caption = captionCp932 ? captionCp932 : "";
  // A present put off as too soon would otherwise wait for the box to close
  // and leave it over an older frame.
  impl::PresentPending();

  if (Headless()) {
    RecordedBox box{text, caption, buttons, icon};
    std::function<int(const RecordedBox&)> answerer;
    {
      std::lock_guard<std::mutex> lock(g_boxMu);
      RecordedBoxes().push_back(box);
      answerer = Answerer();
    }
    LogBox(text, caption);
    int answer = answerer ? answerer(box) : kIdOk;
    if (buttons == kBoxOk) return kIdOk;
    return answer == kIdCancel ? kIdCancel : kIdOk;
  }

  const int own = ShowOwnBox(text, caption, buttons, icon);
  if (own != 0) return own;

  // Our own box could not be made: SDL's (it needs X core fonts for
  // anything but Latin text).
  const std::string utf8Text = Cp932ToUtf8(text);
  const std::string utf8Caption = Cp932ToUtf8(caption);
  SDL_MessageBoxButtonData data[2];
  int count = 0;
  data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                       (buttons == kBoxOk ? uint32_t(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) : 0u),
                   kIdOk, "OK"};
  if (buttons == kBoxOkCancel)
    data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdCancel, "Cancel"};
  SDL_MessageBoxData box{};
  // SDL has no question look; a question is at least not shown as an error.
  box.flags = buttons == kBoxOk && icon != kIconQuestion ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  box.window = SdlMainWindow();
  box.title = utf8Caption.c_str();
  box.message = utf8Text.c_str();
  box.numbuttons = count;
  box.buttons = data;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) < 0) {
    // No display to ask on: say it on stderr and go on as if OK was pressed,
    // so the window can always be closed.
    LogBox(text, caption);
    return kIdOk;
  }
  if (buttons == kBoxOk) return kIdOk;
  // Closing the box without a button counts as Cancel.
  return pressed == kIdOk ? kIdOk : kIdCancel;
}

void SetBoxShownHook(std::function<void(SDL_Window*)> hook) { BoxShownHook() = std::move(hook); }

}  // namespace plat
