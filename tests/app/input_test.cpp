#include "state/input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/main_window.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

constexpr uint8_t kUnset = 9;  // a flag the scan did not write keeps this

struct Flags {
  uint8_t up, down, left, right, pageUp, pageDown, space, f1, f2, lButton, rButton;
  bool operator==(const Flags&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "up " << int(f.up) << " down " << int(f.down) << " left " << int(f.left) << " right "
            << int(f.right) << " pgup " << int(f.pageUp) << " pgdn " << int(f.pageDown) << " space "
            << int(f.space) << " f1 " << int(f.f1) << " f2 " << int(f.f2) << " L " << int(f.lButton)
            << " R " << int(f.rButton);
}

class InputState : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetKeyState();
    g_keyState = &keys;
    g_mouseState = &mouse;
  }
  void TearDown() override {
    g_keyState = nullptr;
    g_mouseState = nullptr;
    plat::ResetKeyState();
  }
  // Presses keys and buttons in the held-key table (no window needed).
  void Hold(std::initializer_list<int> vks) {
    for (int vk : vks) {
      UINT m = vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_KEYDOWN;
      plat::DispatchMessage(plat::Msg{nullptr, m, WPARAM(vk), 0});
    }
  }
  Flags Read() const {
    return Flags{keys.upKey,  keys.downKey, keys.leftKey,   keys.rightKey,   keys.pageUpKey, keys.pageDownKey,
                 keys.spaceKey, keys.f1Key, keys.f2Key, mouse.leftButton, mouse.rightButton};
  }
  void Scramble() {
    for (uint8_t* f : {&keys.upKey, &keys.downKey, &keys.leftKey, &keys.rightKey, &keys.pageUpKey,
                       &keys.pageDownKey, &keys.spaceKey, &keys.f1Key, &keys.f2Key, &mouse.leftButton,
                       &mouse.rightButton})
      *f = kUnset;
  }
  CKeyState keys;
  CMouseState mouse;
};

TEST_F(InputState, KeyScanWritesFlagsInOrderAndStopsAtTheFirstHeldKey) {
  constexpr uint8_t U = kUnset;
  struct Case {
    const char* what;
    std::initializer_list<int> held;
    Flags want;  // up down left right pgup pgdn space f1 f2 L R
  };
  const Case cases[] = {
      {"nothing", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Page Up blocks everything after it", {VK_PRIOR, VK_RETURN, VK_SPACE}, {U, U, U, U, 1, U, U, U, U, U, U}},
      {"Page Down", {VK_NEXT, VK_UP}, {U, U, U, U, 0, 1, U, U, U, U, U}},
      {"Enter is the left button", {VK_RETURN}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"Left stops", {VK_LEFT, VK_RIGHT}, {U, U, 1, U, 0, 0, U, U, U, 0, U}},
      {"Numpad 4 does not stop", {VK_NUMPAD4, VK_RIGHT}, {U, U, 1, 1, 0, 0, U, U, U, 0, U}},
      {"Numpad 6 does not stop", {VK_NUMPAD6, VK_SPACE}, {0, 0, 0, 1, 0, 0, 1, U, U, 0, 0}},
      {"Numpad 8 stops before Down", {VK_NUMPAD8, VK_DOWN}, {1, U, 0, 0, 0, 0, U, U, U, 0, U}},
      {"Numpad 2 is down", {VK_NUMPAD2}, {0, 1, 0, 0, 0, 0, U, U, U, 0, U}},
      {"Escape is the right button", {VK_ESCAPE, VK_SPACE}, {0, 0, 0, 0, 0, 0, U, U, U, 0, 1}},
      {"Numpad 0 is the right button", {VK_NUMPAD0}, {0, 0, 0, 0, 0, 0, U, U, U, 0, 1}},
      {"F1 stops before F2", {VK_F1, VK_F2}, {0, 0, 0, 0, 0, 0, 0, 1, U, 0, 0}},
      {"F2 last", {VK_F2}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
      // A held mouse button keeps its click through a key poll.
      {"held left click survives space", {VK_LBUTTON, VK_SPACE}, {0, 0, 0, 0, 0, 0, 1, U, U, 1, 0}},
      {"held right click survives a key", {VK_RBUTTON, VK_F2}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetKeyState();
    keys.PollKeys();  // the last case's keys let go, and a tick between
    keys.EndTick();
    Hold(c.held);
    Scramble();
    EXPECT_TRUE(keys.PollKeys());
    EXPECT_EQ(Read(), c.want);
  }
}

TEST_F(InputState, ButtonPollAndPosition) {
  Hold({VK_LBUTTON, VK_CONTROL});
  mouse.rightButton = 1;
  EXPECT_EQ(mouse.PollButtons(), 1);
  EXPECT_EQ(mouse.leftButton, 1);
  EXPECT_EQ(mouse.rightButton, 0);
  EXPECT_EQ(mouse.middleButton, 0);
  EXPECT_EQ(mouse.ctrlKey, 1);
  plat::DispatchMessage(plat::Msg{nullptr, WM_LBUTTONUP, 0, 0});
  EXPECT_EQ(mouse.PollButtons(), 0);

  // Outside the client area (a drag leaving the window) arrives negative.
  EXPECT_EQ(mouse.SetPos(nullptr, MakePointParam(-5, 700)), 1);
  EXPECT_EQ(mouse.x, -5);
  EXPECT_EQ(mouse.y, 700);
}

TEST_F(InputState, OnlyTheListedKeysStartAPoll) {
  // F1 alone, a letter, or Numpad 8 changes nothing; a listed key then
  // reads them all.
  Hold({VK_F1});
  MainWndProc(nullptr, WM_KEYDOWN, VK_F1, 0);
  Hold({'A'});
  MainWndProc(nullptr, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(keys.f1Key, 0);
  Hold({VK_RETURN});
  MainWndProc(nullptr, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(mouse.leftButton, 1);
  EXPECT_EQ(keys.f1Key, 1);

  // Ctrl goes to the button poll, not the key scan.
  Hold({VK_CONTROL});
  MainWndProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
  EXPECT_EQ(mouse.ctrlKey, 1);
  EXPECT_EQ(mouse.leftButton, 0);  // the button poll reads the real button

  // Enter with Alt held goes the system way: never polled, so no click.
  plat::ResetKeyState();
  mouse.leftButton = 0;
  Hold({VK_RETURN});
  MainWndProc(nullptr, WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(mouse.leftButton, 0);
}

// A click a reader has taken stays taken while its button is held: no key
// poll (a key pressed or let go) brings it back; the next press does.
TEST_F(InputState, ATakenClickIsNotRaisedAgainWhileHeld) {
  const int others[] = {VK_SPACE, VK_UP, VK_LEFT, VK_RETURN, VK_ESCAPE, VK_NEXT, VK_PRIOR, VK_F2};
  for (int button : {VK_LBUTTON, VK_RBUTTON}) {
    uint8_t& flag = button == VK_LBUTTON ? mouse.leftButton : mouse.rightButton;
    for (int vk : others) {
      // Enter and Escape are the buttons' own keys: their press is a new click.
      if ((button == VK_LBUTTON && vk == VK_RETURN) || (button == VK_RBUTTON && vk == VK_ESCAPE)) continue;
      SCOPED_TRACE(std::to_string(button) + " " + std::to_string(vk));
      plat::ResetKeyState();
      mouse.PollButtons();
      Hold({button});
      mouse.PollButtons();
      ASSERT_EQ(flag, 1);
      flag = 0;  // a screen took the click
      Hold({vk});
      keys.PollKeys();
      EXPECT_EQ(flag, 0) << "pressed";
      plat::DispatchMessage(plat::Msg{nullptr, WM_KEYUP, WPARAM(vk), 0});
      keys.PollKeys();
      keys.EndTick();
      EXPECT_EQ(flag, 0) << "let go";
      // Let go and pressed again: a new click.
      plat::DispatchMessage(
          plat::Msg{nullptr, UINT(button == VK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP), 0, 0});
      mouse.PollButtons();
      EXPECT_EQ(flag, 0);
      Hold({button});
      mouse.PollButtons();
      EXPECT_EQ(flag, 1);
    }
  }
  // Enter's click is taken the same way; a mouse press while it is held is new.
  plat::ResetKeyState();
  keys.PollKeys();
  Hold({VK_RETURN});
  keys.PollKeys();
  ASSERT_EQ(mouse.leftButton, 1);
  mouse.leftButton = 0;
  Hold({VK_SPACE});
  keys.PollKeys();
  EXPECT_EQ(mouse.leftButton, 0);
  Hold({VK_LBUTTON});
  mouse.PollButtons();
  EXPECT_EQ(mouse.leftButton, 1);
}

// A key pressed and let go before a tick has run is still seen by that
// tick: its release waits for the tick's end.
TEST_F(InputState, AKeyTapLastsOneTick) {
  struct Case {
    int vk;
    uint8_t* flag;
  } cases[] = {{VK_SPACE, &keys.spaceKey}, {VK_DOWN, &keys.downKey}, {VK_NEXT, &keys.pageDownKey},
               {VK_RETURN, &mouse.leftButton}, {VK_ESCAPE, &mouse.rightButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    plat::ResetKeyState();
    keys.PollKeys();
    keys.EndTick();
    Hold({c.vk});
    keys.PollKeys();
    plat::DispatchMessage(plat::Msg{nullptr, WM_KEYUP, WPARAM(c.vk), 0});
    keys.PollKeys();
    EXPECT_EQ(*c.flag, 1) << "the tap is held for the tick";
    keys.EndTick();
    EXPECT_EQ(*c.flag, 0) << "and let go after it";
    // A key held across the tick is not let go by it.
    Hold({c.vk});
    keys.PollKeys();
    keys.EndTick();
    EXPECT_EQ(*c.flag, 1);
  }
}

}  // namespace
