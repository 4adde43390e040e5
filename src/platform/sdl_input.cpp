/*
 * Translates one SDL event at a time into messages appended to the caller's vector, and works out
 * the picture's area in the window with the point conversions through it. A key press is recorded
 * by scancode together with its virtual key, and that record, not the release event, decides which
 * key-up is sent later. The same record tells whether Alt is down and whether another physical key
 * still holds the same code. Losing focus flushes it into key-ups. Mouse motion is remembered
 * because wheel messages take their position from it.
 */
#include "platform/sdl_input.h"

#include <algorithm>
#include <cmath>

namespace plat {

// The keypad is settled by physical key and NumLock before the keysym is looked at: keypad 7 gives
// VK_NUMPAD0 + 7 with NumLock on and VK_HOME with it off.
int VirtualKeyOf(const SDL_Keysym& key) {
  const bool numLock = (key.mod & KMOD_NUM) != 0;
  switch (key.scancode) {
    case SDL_SCANCODE_KP_0: return numLock ? VK_NUMPAD0 : VK_INSERT;
    case SDL_SCANCODE_KP_1: return numLock ? VK_NUMPAD0 + 1 : VK_END;
    case SDL_SCANCODE_KP_2: return numLock ? VK_NUMPAD2 : VK_DOWN;
    case SDL_SCANCODE_KP_3: return numLock ? VK_NUMPAD0 + 3 : VK_NEXT;
    case SDL_SCANCODE_KP_4: return numLock ? VK_NUMPAD4 : VK_LEFT;
    case SDL_SCANCODE_KP_5: return numLock ? VK_NUMPAD0 + 5 : VK_CLEAR;
    case SDL_SCANCODE_KP_6: return numLock ? VK_NUMPAD6 : VK_RIGHT;
    case SDL_SCANCODE_KP_7: return numLock ? VK_NUMPAD0 + 7 : VK_HOME;
    case SDL_SCANCODE_KP_8: return numLock ? VK_NUMPAD8 : VK_UP;
    case SDL_SCANCODE_KP_9: return numLock ? VK_NUMPAD0 + 9 : VK_PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    default: break;
  }
  const SDL_Keycode k = key.sym;
  // The ranges rely on SDL numbering letters, digits and F1 to F12 consecutively. Its letters are
  // lowercase characters, virtual keys the capitals, so SDLK_c, two past SDLK_a, gives 'C'.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + int(k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + int(k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + int(k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

Viewport ViewportFor(int windowWidth, int windowHeight) {
  Viewport v;
  // A window without area gets the default viewport, whose scale of 1 keeps ToClient from dividing
  // by zero.
  if (windowWidth <= 0 || windowHeight <= 0) return v;
  const float want = float(kClientWidth) / kClientHeight, real = float(windowWidth) / float(windowHeight);
  // A matching aspect takes the whole window, so rounding down cannot leave a one-pixel bar.
  if (std::fabs(want - real) < 0.0001f) {
    v.scale = float(windowWidth) / kClientWidth;
    v.w = windowWidth;
    v.h = windowHeight;
  } else if (want > real) {
    v.scale = float(windowWidth) / kClientWidth;
    v.w = windowWidth;
    v.h = int(std::floor(kClientHeight * v.scale));
    v.y = (windowHeight - v.h) / 2;
  } else {
    // The window is wider than the picture, so height sets the scale and the bars go left and
    // right: 1000x600 gives scale 1, w 800 and x 100.
    v.scale = float(windowHeight) / kClientHeight;
    v.h = windowHeight;
    v.w = int(std::floor(kClientWidth * v.scale));
    v.x = (windowWidth - v.w) / 2;
  }
  return v;
}

// Converts in place and does not clamp, so a point in a bar lands outside the picture: with x 100
// and scale 2, window 500 becomes 200 and window 40 becomes -30.
void Viewport::ToClient(Sint32& px, Sint32& py) const {
  px = Sint32(float(px - x) / scale);
  py = Sint32(float(py - y) / scale);
}

void Viewport::ToWindow(int cx, int cy, int& px, int& py) const {
  px = x + int(float(cx) * scale);
  py = y + int(float(cy) * scale);
}

bool SdlInputTranslator::AltHeld() const {
  return std::any_of(held_.begin(), held_.end(), [](const HeldKey& h) { return h.vk == VK_MENU; });
}

bool SdlInputTranslator::HeldElsewhere(SDL_Scancode except, int vk) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&](const HeldKey& h) { return h.vk == vk && h.scancode != except; });
}

void SdlInputTranslator::Translate(const SDL_Event& e, HWND window, std::vector<Msg>& out) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      const int vk = VirtualKeyOf(e.key.keysym);
      // A key without a code is not recorded either, so its release finds no entry and is dropped
      // too.
      if (vk == 0) return;
      // Alt itself goes the system way too, as does everything while it is held.
      const bool sys = AltHeld() || vk == VK_MENU;
      // An entry already there for this scancode stays as it is, so auto-repeat adds nothing. Alt
      // was tested before this insert, which is why its own press needs the separate VK_MENU test.
      held_.insert(HeldKey{e.key.keysym.scancode, vk});
      LPARAM lp = e.key.repeat ? kKeyRepeatBit : 0;
      out.push_back(Msg{window, sys ? UINT(WM_SYSKEYDOWN) : UINT(WM_KEYDOWN), WPARAM(vk), lp});
      return;
    }
    case SDL_KEYUP: {
      // HeldKey compares by scancode alone, so the 0 is only a filler and the entry found carries
      // the real code.
      auto it = held_.find(HeldKey{e.key.keysym.scancode, 0});
      if (it == held_.end()) return;  // its press went elsewhere
      const int vk = it->vk;          // the code it went down with
      held_.erase(it);
      // The other Ctrl (Shift, Enter...) still down keeps the key held.
      if (HeldElsewhere(e.key.keysym.scancode, vk)) return;
      // The released key has already left the set, so the last Alt going up is recognised by its
      // code, not by AltHeld.
      const bool sys = AltHeld() || vk == VK_MENU;
      out.push_back(Msg{window, sys ? UINT(WM_SYSKEYUP) : UINT(WM_KEYUP), WPARAM(vk), 0});
      return;
    }
    case SDL_MOUSEMOTION:
      mouseX_ = e.motion.x;
      mouseY_ = e.motion.y;
      out.push_back(Msg{window, WM_MOUSEMOVE, 0, MakePointParam(mouseX_, mouseY_)});
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      UINT m;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: m = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
      }
      // Every click is a plain down/up pair; double clicks are not told apart.
      out.push_back(Msg{window, m, 0, MakePointParam(e.button.x, e.button.y)});
      return;
    }
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      // A flipped wheel reports its sign reversed; negating brings back the usual direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return;  // sideways only
      // One notch counts 120, so three give 360. The clamp keeps the delta within a signed 16-bit
      // value: 300 notches would be 36000 and become 32767.
      const int delta = std::clamp(y * 120, -32768, 32767);
      out.push_back(Msg{window, WM_MOUSEWHEEL, MakeWheelParam(delta), MakePointParam(mouseX_, mouseY_)});
      return;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        out.push_back(Msg{window, WM_CLOSE, 0, 0});
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases made while another window has the keyboard may not arrive here, so the held
        // keys are let go now.
        ReleaseAll(window, out);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        out.push_back(Msg{window, WM_ACTIVATE, 1, 0});
      }
      return;
    default:
      return;
  }
}

// Keys sharing a code get one key-up, as in Translate: both Ctrl keys and left Alt down give a
// WM_SYSKEYUP for VK_CONTROL, then one for VK_MENU.
void SdlInputTranslator::ReleaseAll(HWND window, std::vector<Msg>& out) {
  // Alt goes last so the other keys still go up the system way if it was held.
  std::vector<int> vks;
  bool alt = false;
  // The set runs in scancode order, where letters come before Alt, so the whole set is read before
  // the first message is built.
  for (const HeldKey& h : held_) {
    if (h.vk == VK_MENU) {
      alt = true;
    } else if (std::find(vks.begin(), vks.end(), h.vk) == vks.end()) {
      vks.push_back(h.vk);
    }
  }
  for (int vk : vks)
    out.push_back(Msg{window, alt ? UINT(WM_SYSKEYUP) : UINT(WM_KEYUP), WPARAM(vk), 0});
  if (alt) out.push_back(Msg{window, WM_SYSKEYUP, WPARAM(VK_MENU), 0});
  // With the set empty, a release that still arrives for one of these keys sends no second key-up.
  held_.clear();
}

}  // namespace plat
