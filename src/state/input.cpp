#include "state/input.h"

#include "platform/messages.h"
#include "platform/window.h"

CKeyState* g_keyState = nullptr;
CMouseState* g_mouseState = nullptr;

namespace {
bool Held(int vk) { return (plat::GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

bool CKeyState::PollKeys() {
  if (Held(VK_PRIOR)) {
    pageUpKey = 1;
    return true;
  }
  pageUpKey = 0;
  if (Held(VK_NEXT)) {
    pageDownKey = 1;
    return true;
  }
  pageDownKey = 0;
  // Enter is a left click; a mouse button still held keeps its click, which a
  // key press must not wipe.
  if (g_mouseState) g_mouseState->leftButton = (Held(VK_RETURN) || Held(VK_LBUTTON)) ? 1 : 0;
  if (Held(VK_LEFT)) {
    leftKey = 1;
    return true;
  }
  leftKey = Held(VK_NUMPAD4) ? 1 : 0;
  if (Held(VK_RIGHT)) {
    rightKey = 1;
    return true;
  }
  rightKey = Held(VK_NUMPAD6) ? 1 : 0;
  if (Held(VK_UP) || Held(VK_NUMPAD8)) {
    upKey = 1;
    return true;
  }
  upKey = 0;
  if (Held(VK_DOWN) || Held(VK_NUMPAD2)) {
    downKey = 1;
    return true;
  }
  downKey = 0;
  if (Held(VK_ESCAPE) || Held(VK_NUMPAD0)) {
    if (g_mouseState) g_mouseState->rightButton = 1;
    return true;
  }
  if (g_mouseState) g_mouseState->rightButton = Held(VK_RBUTTON) ? 1 : 0;
  if (Held(VK_SPACE)) {
    spaceKey = 1;
    return true;
  }
  spaceKey = 0;
  if (Held(VK_F1)) {
    f1Key = 1;
    return true;
  }
  f1Key = 0;
  f2Key = Held(VK_F2) ? 1 : 0;
  return true;
}

uint8_t CMouseState::PollButtons() {
  middleButton = Held(VK_MBUTTON) ? 1 : 0;
  leftButton = Held(VK_LBUTTON) ? 1 : 0;
  rightButton = Held(VK_RBUTTON) ? 1 : 0;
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
