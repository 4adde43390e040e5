// Turns SDL events into the program's window messages. Kept apart from the
// window so it can be driven with made-up events.
#pragma once
#include <SDL.h>

#include <set>
#include <vector>

#include "platform/window.h"

namespace plat {

// The virtual key of an SDL key: the keypad follows NumLock (digits with it
// on; arrows, Home, End, Page Up/Down, Insert, Delete with it off), both
// Enter keys are VK_RETURN, both Ctrl keys VK_CONTROL. 0 for keys the
// program has no code for.
int VirtualKeyOf(const SDL_Keysym& key);

// Where the 800x600 picture lies in a window of w x h pixels: scaled to
// fit, centred, its aspect kept (the rule of SDL's logical size), and the
// mouse positions through it, for the window surface that has no renderer
// to map them.
struct Viewport {
  int x = 0, y = 0, w = kClientWidth, h = kClientHeight;
  float scale = 1;

  void ToClient(Sint32& px, Sint32& py) const;
  void ToWindow(int cx, int cy, int& px, int& py) const;
};
Viewport ViewportFor(int windowWidth, int windowHeight);

class SdlInputTranslator {
 public:
  // Appends the messages for one event. Every key while Alt is held goes
  // the system-key way (WM_SYSKEYDOWN / WM_SYSKEYUP); auto-repeated key-downs
  // carry kKeyRepeatBit.
  void Translate(const SDL_Event& e, HWND window, std::vector<Msg>& out);
  // Key-ups for whatever is held, as when the window loses the keyboard.
  void ReleaseAll(HWND window, std::vector<Msg>& out);

 private:
  bool AltHeld() const;
  bool HeldElsewhere(SDL_Scancode except, int vk) const;

  struct HeldKey {
    SDL_Scancode scancode;
    int vk;
    bool operator<(const HeldKey& o) const { return scancode < o.scancode; }
  };
  std::set<HeldKey> held_;
  int mouseX_ = 0, mouseY_ = 0;
};

}  // namespace plat
