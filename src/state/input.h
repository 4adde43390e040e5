// What the player is doing with the keyboard and the mouse, as held states.
// The window procedure re-reads them when a key or button of the polled set
// changes; a screen or step that acts on a press clears the flag it took.
#pragma once
#include <array>
#include <cstdint>

#include "platform/types.h"

class CKeyState {
 public:
  CKeyState() = default;
  ~CKeyState() = default;

  // Scans the keys in a fixed order and stops at the first held one (the
  // keypad's 4 and 6 do not stop it). Also writes the mouse state's left and
  // right buttons for Enter and Escape / Numpad 0. A key pressed since the
  // last tick counts as held until that tick has run, so that a tap whose
  // release comes in the same batch is still seen.
  bool PollKeys();
  // The end of a tick: keys let go during it count as let go from now.
  void EndTick();

  uint8_t upKey = 0;
  uint8_t downKey = 0;
  uint8_t leftKey = 0;
  uint8_t rightKey = 0;
  uint8_t pageUpKey = 0;
  uint8_t pageDownKey = 0;
  uint8_t spaceKey = 0;
  uint8_t f1Key = 0;
  uint8_t f2Key = 0;

 private:
  bool Seen(int vk);
  std::array<bool, 256> pressedSinceTick_{};
  bool releaseWaits_ = false;  // a key let go during the tick still counts as held
};

class CMouseState {
 public:
  CMouseState() = default;
  ~CMouseState() = default;

  // Re-reads the three buttons and Ctrl; returns the new left button.
  uint8_t PollButtons();
  // The cursor position from a mouse-move lParam (two signed 16-bit words).
  int SetPos(HWND window, LPARAM lParam);

  int8_t wheel = 0;  // -1 up, 1 down; nothing sets it
  uint8_t leftButton = 0;
  uint8_t rightButton = 0;
  uint8_t middleButton = 0;
  uint8_t ctrlKey = 0;
  int32_t x = 0;
  int32_t y = 0;

  // A click stands from its press until a reader takes it or its button is
  // let go: a poll while the same press is held never raises it again.
  static uint8_t Latch(uint8_t flag, bool held, bool pressed) { return !held ? 0 : pressed ? 1 : flag; }
  // Whether each button and its key were held at the last poll.
  bool leftHeldBefore = false, enterHeldBefore = false;
  bool rightHeldBefore = false, escapeHeldBefore = false;
};

extern CKeyState* g_keyState;
extern CMouseState* g_mouseState;

// Puts the cursor on a point of the client area.
bool MoveCursorTo(HWND window, int x, int y);
