#include "state/input.h"

#include "platform/messages.h"
#include "platform/window.h"

CKeyState* g_keyState = nullptr;
CMouseState* g_mouseState = nullptr;

namespace {

bool Held(int vk) { return (plat::GetKeyState(vk) & 0x8000) != 0; }

// A mouse button's flag. The button poll runs on the button's own messages
// and reads the button as it is (null key). The key poll also reads the
// button's key; there a press the button poll has already seen is not new,
// so a click a reader has taken is not raised again while it is held.
void PollButton(uint8_t& flag, int vk, bool& buttonBefore, const bool* key, bool& keyBefore) {
  const bool button = Held(vk);
  if (!key) {
    flag = button ? 1 : 0;
    buttonBefore = button;
    return;
  }
  const bool pressed = (button && !buttonBefore) || (*key && !keyBefore);
  buttonBefore = button;
  keyBefore = *key;
  flag = CMouseState::Latch(flag, button || *key, pressed);
}

void PollLeft(CMouseState& m, const bool* key) {
  PollButton(m.leftButton, VK_LBUTTON, m.leftHeldBefore, key, m.enterHeldBefore);
}

void PollRight(CMouseState& m, const bool* key) {
  PollButton(m.rightButton, VK_RBUTTON, m.rightHeldBefore, key, m.escapeHeldBefore);
}

}  // namespace

bool CKeyState::Seen(int vk) {
  if (Held(vk)) {
    pressedSinceTick_[static_cast<size_t>(vk) & 0xFF] = true;
    return true;
  }
  if (!pressedSinceTick_[static_cast<size_t>(vk) & 0xFF]) return false;
  releaseWaits_ = true;
  return true;
}

void CKeyState::EndTick() {
  pressedSinceTick_.fill(false);
  if (!releaseWaits_) return;
  releaseWaits_ = false;
  PollKeys();
}

bool CKeyState::PollKeys() {
  if (Seen(VK_PRIOR)) {
    pageUpKey = 1;
    return true;
  }
  pageUpKey = 0;
  if (Seen(VK_NEXT)) {
    pageDownKey = 1;
    return true;
  }
  pageDownKey = 0;
  // Enter is a left click.
  const bool enter = Seen(VK_RETURN);
  if (g_mouseState) PollLeft(*g_mouseState, &enter);
  if (Seen(VK_LEFT)) {
    leftKey = 1;
    return true;
  }
  leftKey = Seen(VK_NUMPAD4) ? 1 : 0;
  if (Seen(VK_RIGHT)) {
    rightKey = 1;
    return true;
  }
  rightKey = Seen(VK_NUMPAD6) ? 1 : 0;
  if (Seen(VK_UP) || Seen(VK_NUMPAD8)) {
    upKey = 1;
    return true;
  }
  upKey = 0;
  if (Seen(VK_DOWN) || Seen(VK_NUMPAD2)) {
    downKey = 1;
    return true;
  }
  downKey = 0;
  const bool escape = Seen(VK_ESCAPE) || Seen(VK_NUMPAD0);
  if (g_mouseState) PollRight(*g_mouseState, &escape);
  if (escape) return true;
  if (Seen(VK_SPACE)) {
    spaceKey = 1;
    return true;
  }
  spaceKey = 0;
  if (Seen(VK_F1)) {
    f1Key = 1;
    return true;
  }
  f1Key = 0;
  f2Key = Seen(VK_F2) ? 1 : 0;
  return true;
}

uint8_t CMouseState::PollButtons() {
  middleButton = Held(VK_MBUTTON) ? 1 : 0;
  // The button poll reads the buttons alone (not Enter or Escape).
  PollLeft(*this, nullptr);
  PollRight(*this, nullptr);
  ctrlKey = Held(VK_CONTROL) ? 1 : 0;
  return leftButton;
}

int CMouseState::SetPos(HWND, LPARAM lParam) {
  x = LowWordSigned(lParam);
  y = HighWordSigned(uintptr_t(lParam));
  return 1;
}

bool MoveCursorTo(HWND window, int x, int y) {
  // The point is a client point, in a window and full screen alike.
  plat::WarpCursor(window, x, y);
  return true;
}
