#include "platform/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/backend.h"
#include "platform/cp932.h"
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

int MessageBox(const char* textCp932, const char* captionCp932, BoxButtons buttons) {
  const char* text = textCp932 ? textCp932 : "";
  const char* caption = captionCp932 ? captionCp932 : "";
  // A present put off as too soon would otherwise wait for the box to close
  // and leave it over an older frame.
  impl::PresentPending();

  if (Headless()) {
    RecordedBox box{text, caption, buttons};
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
  box.flags = buttons == kBoxOk ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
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

}  // namespace plat
