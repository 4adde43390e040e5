// The message box the platform layer draws itself, on SDL's off-screen
// display: its Japanese text is drawn with the program's glyphs, each way of
// answering it, and a signal to end the program while it is open.
#include "platform/msgbox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/glyph_outline.h"

namespace {

// "終了します、よろしいですか？"
const char kQuestion[] =
    "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x41\x82\xe6\x82\xeb"
    "\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48";

class OwnBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::SetBackend(plat::Backend::kSdl);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() {
    plat::SetBoxShownHook(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The box's pixels (0x00RRGGBB) as it was first drawn.
  struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; }
  };
  static Shot Take(SDL_Window* window) {
    Shot s;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    s.w = rgb->w;
    s.h = rgb->h;
    s.px.resize(size_t(s.w) * size_t(s.h));
    for (int y = 0; y < s.h; ++y)
      std::memcpy(&s.px[size_t(y) * size_t(s.w)], static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch,
                  size_t(s.w) * 4);
    SDL_FreeSurface(rgb);
    return s;
  }
  static void Push(SDL_Window* window, Uint32 type, SDL_Keycode key = 0, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN) {
      e.key.windowID = SDL_GetWindowID(window);
      e.key.keysym.sym = key;
    } else if (type == SDL_MOUSEBUTTONUP) {
      e.button.windowID = SDL_GetWindowID(window);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    } else if (type == SDL_WINDOWEVENT) {
      e.window.windowID = SDL_GetWindowID(window);
      e.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    SDL_PushEvent(&e);
  }
};

// The first character's glyph is found in the box's text, pixel for pixel:
// the text is the program's own glyphs, not bytes in a Latin font.
TEST_F(OwnBoxTest, JapaneseTextIsDrawnWithTheProgramsGlyphs) {
  Shot shot;
  plat::SetBoxShownHook([&](SDL_Window* window) {
    shot = Take(window);
    Push(window, SDL_KEYDOWN, SDLK_RETURN);
  });
  ASSERT_EQ(plat::MessageBox(kQuestion, "Korvanse", plat::kBoxOkCancel), plat::kIdOk);
  ASSERT_GT(shot.w, 0);

  plat::FontParams fp;
  fp.height = 16;
  fp.faceName = "IPAGothic";
  HFONT font = plat::CreateFont(fp);
  ASSERT_NE(font, nullptr);
  plat::GlyphMetrics gm;
  const uint32_t size = plat::GetGlyphOutline(font, 0x8f49, plat::kGlyphGray8, &gm, 0, nullptr);
  ASSERT_NE(size, plat::kGlyphError);
  std::vector<uint8_t> bits(size);
  plat::GetGlyphOutline(font, 0x8f49, plat::kGlyphGray8, &gm, size, bits.data());
  plat::DeleteFont(font);
  const uint32_t stride = plat::GlyphStride(gm.blackBoxX);
  int best = -1, inked = 0;
  for (uint32_t i = 0; i < size; ++i) inked += bits[i] >= 48;
  for (int oy = 0; oy + int(gm.blackBoxY) < shot.h / 2; ++oy)
    for (int ox = 0; ox + int(gm.blackBoxX) < shot.w / 3; ++ox) {
      int match = 0;
      for (uint32_t r = 0; r < gm.blackBoxY; ++r)
        for (uint32_t c = 0; c < gm.blackBoxX; ++c)
          if (bits[r * stride + c] >= 48 && (shot.At(ox + int(c), oy + int(r)) & 0xFF) < 0x60) ++match;
      best = std::max(best, match);
    }
  EXPECT_GE(best, inked * 9 / 10) << "of " << inked;
}

// A box that asks shows the question mark on a blue disc before its text,
// which moves right to make room; a plain box shows no disc.
TEST_F(OwnBoxTest, AQuestionShowsItsMarkBesideTheText) {
  struct Look {
    plat::BoxIcon icon;
    int blue;        // pixels of the disc's blue in the box's top-left 64x64
    int firstInked;  // leftmost dark text column in the text's band
  };
  auto look = [&](plat::BoxIcon icon) {
    Shot shot;
    plat::SetBoxShownHook([&](SDL_Window* window) {
      shot = Take(window);
      Push(window, SDL_KEYDOWN, SDLK_RETURN);
    });
    EXPECT_EQ(plat::MessageBox(kQuestion, "Korvanse", plat::kBoxOkCancel, icon), plat::kIdOk);
    Look l{icon, 0, shot.w};
    if (shot.w == 0) return l;
    for (int y = 0; y < std::min(64, shot.h); ++y)
      for (int x = 0; x < std::min(64, shot.w); ++x) l.blue += shot.At(x, y) == 0x0078D7;
    for (int y = 24; y < 40; ++y)
      for (int x = 0; x < shot.w; ++x)
        if ((shot.At(x, y) & 0xFF) < 0x60 && (shot.At(x, y) >> 16) < 0x60) l.firstInked = std::min(l.firstInked, x);
    return l;
  };
  const Look plain = look(plat::kIconNone);
  const Look asking = look(plat::kIconQuestion);
  EXPECT_EQ(plain.blue, 0);
  EXPECT_GT(asking.blue, 400);  // most of a 32-pixel disc
  EXPECT_GE(asking.firstInked, plain.firstInked + 32);
}

TEST_F(OwnBoxTest, EachWayOfAnswering) {
  // The rightmost button's middle, found by its face colour.
  auto cancelAt = [](const Shot& s, int* x, int* y) {
    *y = s.h - 23;
    for (*x = s.w - 1; *x > 0 && s.At(*x, *y) != 0xE1E1E1; --*x) {
    }
    *x -= 20;
  };
  struct Case {
    const char* name;
    plat::BoxButtons buttons;
    std::function<void(SDL_Window*, const Shot&)> answer;
    int expected;
  };
  const Case cases[] = {
      {"enter", plat::kBoxOkCancel, [](SDL_Window* w, const Shot&) { Push(w, SDL_KEYDOWN, SDLK_RETURN); },
       plat::kIdOk},
      {"escape", plat::kBoxOkCancel, [](SDL_Window* w, const Shot&) { Push(w, SDL_KEYDOWN, SDLK_ESCAPE); },
       plat::kIdCancel},
      {"tab then enter", plat::kBoxOkCancel,
       [](SDL_Window* w, const Shot&) {
         Push(w, SDL_KEYDOWN, SDLK_TAB);
         Push(w, SDL_KEYDOWN, SDLK_RETURN);
       },
       plat::kIdCancel},
      {"click on cancel", plat::kBoxOkCancel,
       [&](SDL_Window* w, const Shot& s) {
         int x, y;
         cancelAt(s, &x, &y);
         Push(w, SDL_MOUSEBUTTONUP, 0, x, y);
       },
       plat::kIdCancel},
      {"closed", plat::kBoxOkCancel, [](SDL_Window* w, const Shot&) { Push(w, SDL_WINDOWEVENT); },
       plat::kIdCancel},
      {"ok only, escape", plat::kBoxOk, [](SDL_Window* w, const Shot&) { Push(w, SDL_KEYDOWN, SDLK_ESCAPE); },
       plat::kIdOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::SetBoxShownHook([&](SDL_Window* window) { c.answer(window, Take(window)); });
    EXPECT_EQ(plat::MessageBox(kQuestion, "Korvanse", c.buttons), c.expected);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// SIGTERM while the box waits: it closes, and the request to end is left for
// the main loop, which then ends the program as it does without a box.
TEST_F(OwnBoxTest, SignalToEndClosesTheBoxAndIsPassedOn) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (const plat::BoxButtons buttons : {plat::kBoxOkCancel, plat::kBoxOk}) {
    plat::SetBoxShownHook([](SDL_Window*) { std::raise(SIGTERM); });
    EXPECT_EQ(plat::MessageBox(kQuestion, "Korvanse", buttons),
              buttons == plat::kBoxOk ? plat::kIdOk : plat::kIdCancel);
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

}  // namespace
