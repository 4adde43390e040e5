/*
 * Feeds hand-made SDL events to the translator and compares the window messages that come out,
 * then checks the scaling between window and client coordinates. The translator keeps which keys
 * are held from one event to the next, so the order of events in a test decides the result, and a
 * test that needs no keys held starts with a new translator. The key sequences go through Feed and
 * ExpectMessages, which look at message and key code only. Tests that also need lParam, or the
 * high word of wParam, call Translate themselves and read the messages directly.
 */
#include "platform/sdl_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The event is zeroed first, so a field not set here reads as 0. NumLock is on unless a test
// passes another mod.
SDL_Event Key(uint32_t type, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = KMOD_NUM, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

struct Want {
  UINT message;
  WPARAM vk;
};

// The translator is taken by reference, so keys still down after the call stay held in it. One
// event may give no message at all, so positions in the result need not match positions in the
// input.
std::vector<Want> Feed(plat::SdlInputTranslator& t, std::initializer_list<SDL_Event> events) {
  std::vector<plat::Msg> out;
  for (const SDL_Event& e : events) t.Translate(e, nullptr, out);
  std::vector<Want> got;
  for (const auto& m : out) got.push_back({m.message, m.wParam});
  return got;
}

void ExpectMessages(const std::vector<Want>& got, const std::vector<Want>& want) {
  // A differing count ends this helper before the loop can index past the shorter list. The
  // calling test itself goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, want[i].message) << "message " << i;
    EXPECT_EQ(got[i].vk, want[i].vk) << "message " << i;
  }
}

TEST(SdlInput, KeypadFollowsNumLock) {
  // The key code expected with NumLock on and with it off, for the same scancode.
  struct Case {
    SDL_Scancode sc;
    int on, off;
  } cases[] = {
      {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT}, {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN},
      {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT},   {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT},
      {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
      {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
  };
  for (const Case& c : cases) {
    // The keysym's sym stays 0, so the answer has to come from the scancode and the modifiers.
    SDL_Keysym k{};
    k.scancode = c.sc;
    k.mod = KMOD_NUM;
    EXPECT_EQ(plat::VirtualKeyOf(k), c.on) << c.sc;
    k.mod = KMOD_NONE;
    EXPECT_EQ(plat::VirtualKeyOf(k), c.off) << c.sc;
  }
  SDL_Keysym enter{};
  enter.scancode = SDL_SCANCODE_KP_ENTER;
  EXPECT_EQ(plat::VirtualKeyOf(enter), VK_RETURN);
}

TEST(SdlInput, EveryKeyWithAltHeldGoesTheSystemWay) {
  plat::SdlInputTranslator t;
  auto got = Feed(t, {
                        Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NUM, true),
                        Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a),
                        Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT),
                        Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE),
                    });
  // Down or up goes the system way according to Alt at that moment, not according to how the key's
  // press was sent: A goes down as WM_SYSKEYDOWN but comes up as WM_KEYUP, since Alt was released
  // in between. Alt's own press and release are both system messages.
  ExpectMessages(got, {{WM_SYSKEYDOWN, VK_MENU},
                       {WM_SYSKEYDOWN, VK_RETURN},
                       {WM_SYSKEYDOWN, VK_RETURN},
                       {WM_SYSKEYUP, VK_RETURN},
                       {WM_SYSKEYDOWN, 'A'},
                       {WM_SYSKEYUP, VK_MENU},
                       {WM_KEYUP, 'A'},
                       {WM_KEYDOWN, VK_SPACE}});
  // The repeat is marked so that it can be told from a new press.
  std::vector<plat::Msg> out;
  // A new translator holds no keys, so this repeat arrives without a first press and must still
  // give a message.
  plat::SdlInputTranslator t2;
  t2.Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NUM, true), nullptr, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, UINT(WM_KEYDOWN));
  EXPECT_TRUE(out[0].lParam & kKeyRepeatBit);
}

TEST(SdlInput, BothCtrlKeysAreOneKeyAndAKeyGoesUpAsItWentDown) {
  plat::SdlInputTranslator t;
  auto got = Feed(t, {
                        Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL),
                        Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL),  // the other one still holds
                        Key(SDL_KEYUP, SDL_SCANCODE_RCTRL, SDLK_RCTRL),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM),
                        Key(SDL_KEYUP, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE),  // NumLock changed meanwhile
                    });
  // Six events give five messages, because releasing the left Ctrl gives none while the right one
  // is down. Keypad 8 comes up as VK_NUMPAD8 although its release, looked up without NumLock,
  // would be VK_UP; otherwise VK_NUMPAD8 would never be seen to go up.
  ExpectMessages(got, {{WM_KEYDOWN, VK_CONTROL},
                       {WM_KEYDOWN, VK_CONTROL},
                       {WM_KEYUP, VK_CONTROL},
                       {WM_KEYDOWN, VK_NUMPAD8},
                       {WM_KEYUP, VK_NUMPAD8}});
}

TEST(SdlInput, MouseWheelAndWindowEvents) {
  plat::SdlInputTranslator t;
  SDL_Event move{}, down{}, wheelUp{}, flipped{}, sideways{}, close{}, focus{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = -3;
  move.motion.y = 612;
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.clicks = 2;  // double clicks are plain presses
  wheelUp.type = SDL_MOUSEWHEEL;
  wheelUp.wheel.y = 1;
  flipped = wheelUp;
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  sideways.type = SDL_MOUSEWHEEL;
  sideways.wheel.x = 1;
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  std::vector<plat::Msg> out;
  for (const SDL_Event& e : {move, down, wheelUp, flipped, sideways, close}) t.Translate(e, nullptr, out);
  // Six events but five messages: the sideways wheel gives none, which puts the close at index 4.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].message, UINT(WM_MOUSEMOVE));
  // The coordinate has to be read as signed: -3 is stored in 16 bits as 0xFFFD, which unsigned
  // would be 65533.
  EXPECT_EQ(LowWordSigned(out[0].lParam), -3);
  EXPECT_EQ(HighWordSigned(uintptr_t(out[0].lParam)), 612);
  EXPECT_EQ(out[1].message, UINT(WM_RBUTTONDOWN));
  EXPECT_EQ(out[2].message, UINT(WM_MOUSEWHEEL));
  EXPECT_EQ(HighWordSigned(out[2].wParam), 120);
  // The flipped event still has y = 1; its direction alone turns the step from 120 to -120.
  EXPECT_EQ(HighWordSigned(out[3].wParam), -120);
  EXPECT_EQ(out[4].message, UINT(WM_CLOSE));

  // Losing the keyboard lets go of what is held, Alt last.
  out.clear();
  t.Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT), nullptr, out);
  t.Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB), nullptr, out);
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  out.clear();
  // Tab is let go while Alt still counts as held, so its release is a WM_SYSKEYUP.
  t.Translate(focus, nullptr, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].message, UINT(WM_SYSKEYUP));
  EXPECT_EQ(out[0].wParam, WPARAM(VK_TAB));
  EXPECT_EQ(out[1].wParam, WPARAM(VK_MENU));
  out.clear();
  // The same translator is used on purpose: an Alt left held in it would make this press a
  // WM_SYSKEYDOWN.
  t.Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), nullptr, out);
  EXPECT_EQ(out[0].message, UINT(WM_KEYDOWN));  // Alt is no longer held
}

TEST(Viewport, ScalesThePictureIntoTheWindowAndTheMouseBack) {
  // The expected scale is the smaller of w / 800 and h / 600, and the space left over is split
  // evenly. For 1920x1080 that is min(2.4, 1.8) = 1.8, a picture 1440 wide and bars of (1920 -
  // 1440) / 2 = 240. The window point 1140 then maps to (1140 - 240) / 1.8 = 500. The points are
  // chosen to map to whole numbers, so both directions can be compared exactly.
  struct Case {
    int w, h;
    plat::Viewport want;
    int windowX, windowY;  // a window point and the client point under it
    int clientX, clientY;
  } cases[] = {
      {800, 600, {0, 0, 800, 600, 1.0f}, 799, 599, 799, 599},
      {1024, 768, {0, 0, 1024, 768, 1.28f}, 512, 384, 400, 300},
      {1920, 1080, {240, 0, 1440, 1080, 1.8f}, 240 + 900, 540, 500, 300},  // bars left and right
      {1280, 1024, {0, 32, 1280, 960, 1.6f}, 640, 32 + 480, 400, 300},      // bars above and below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const plat::Viewport v = plat::ViewportFor(c.w, c.h);
    EXPECT_EQ(v.x, c.want.x);
    EXPECT_EQ(v.y, c.want.y);
    EXPECT_EQ(v.w, c.want.w);
    EXPECT_EQ(v.h, c.want.h);
    EXPECT_FLOAT_EQ(v.scale, c.want.scale);
    Sint32 x = c.windowX, y = c.windowY;
    // ToClient overwrites x and y in place. The way back below starts from the table's client
    // point instead, so an error here does not carry over into it.
    v.ToClient(x, y);
    EXPECT_EQ(x, c.clientX);
    EXPECT_EQ(y, c.clientY);
    int wx = 0, wy = 0;
    v.ToWindow(c.clientX, c.clientY, wx, wy);
    EXPECT_EQ(wx, c.windowX);
    EXPECT_EQ(wy, c.windowY);
  }
}

}  // namespace
