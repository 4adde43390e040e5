// The platform layer's own dialog on SDL's off-screen display: the edit
// shows the program's text, typed text arrives through text input, and each
// way of closing it reaches the dialog procedure.
#include "platform/dialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/backend.h"

namespace {

// Runs the platform's modal dialog on SDL's off-screen driver with a small dialog procedure and
// scripted input. A hook called when the dialog is shown measures the drawn text and queues SDL
// events for that window; the dialog's loop then handles them until the procedure ends it. The
// outcome is read from the returned value and from the shared buffer, which the procedure changes
// on OK alone.
constexpr int kEdit = 1002;
std::string g_buffer;

// A procedure in the manner of the program's: the edit from the buffer,
// the input method open; OK copies back; OK and Cancel end the dialog.
intptr_t TestProc(plat::HDLG d, UINT message, WPARAM wParam, LPARAM) {
  if (message == plat::WM_INITDIALOG) {
    plat::LimitDlgItemText(d, kEdit, 10);
    plat::SetDlgItemText(d, kEdit, g_buffer.c_str());
    plat::SetInputMethodOpen(d, true);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  if (wParam == plat::IDOK) {
    char out[64];
    plat::GetDlgItemText(d, kEdit, out, sizeof out);
    g_buffer = out;
  }
  plat::SetInputMethodOpen(d, false);
  // The command's id becomes the return value of DialogBoxParam, which is how the cases tell OK
  // from Cancel.
  plat::EndDialog(d, intptr_t(wParam));
  return 1;
}

class OwnDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to be set before SDL_InitSubSystem, which is when SDL picks its video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::SetBackend(plat::Backend::kSdl);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() {
    // The last hook refers to locals of a finished test, so it must not stay installed.
    plat::SetDialogShownHook(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    plat::SetBackend(plat::Backend::kHeadless);
  }
  static void Key(SDL_Window* w, SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static void Text(SDL_Window* w, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(w);
    // The event starts zeroed and the copy stops one byte short, so the text stays terminated even
    // if it is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  static void Close(SDL_Window* w) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  }
  // Dark pixels inside the edit field as first drawn.
  static int Ink(SDL_Window* w) {
    // Converted to 32 bits per pixel so that the pixels can be read as uint32_t. The copy is freed
    // here; the window's surface belongs to SDL.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(w), SDL_PIXELFORMAT_RGB888, 0);
    int n = 0;
    for (int y = 20; y < 40; ++y)
      for (int x = 20; x < 200; ++x)
        n += (static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] & 0xFF) < 0x60;
    SDL_FreeSurface(s);
    return n;
  }
};

TEST_F(OwnDialogTest, TypedTextAndEachWayOfClosing) {
  const plat::DialogTemplate t{102, "\x83\x52\x83\x81\x83\x93\x83\x67", kEdit};
  const struct {
    const char* what;
    std::function<void(SDL_Window*)> user;
    intptr_t result;
    std::string buffer;
  } cases[] = {
      {"typed, erased and entered", [](SDL_Window* w) {
         Text(w, "\xE3\x81\x82\xE3\x81\x84");  // あい
         // The limit of 10 counts bytes: "ab" and two characters of two bytes make 6, so "xyzx"
         // still fits. Backspace then removes the last x and leaves "xyz".
         Text(w, "xyzxyzxyz");                 // cut at the limit
         Key(w, SDLK_BACKSPACE);
         Key(w, SDLK_RETURN);
       }, plat::IDOK, "ab\x82\xa0\x82\xa2xyz"},
      {"escape", [](SDL_Window* w) {
         Text(w, "q");
         Key(w, SDLK_ESCAPE);
       }, plat::IDCANCEL, "ab"},
      {"closed", [](SDL_Window* w) { Close(w); }, plat::IDCANCEL, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_buffer = "ab";
    // Reset for each case, so a hook that is never called fails the ink check.
    int ink = 0;
    plat::SetDialogShownHook([&](SDL_Window* w) {
      ink = Ink(w);
      c.user(w);
    });
    const bool inputBefore = SDL_IsTextInputActive();
    EXPECT_EQ(plat::DialogBoxParam(t, nullptr, TestProc, 0), c.result);
    EXPECT_EQ(g_buffer, c.buffer);
    EXPECT_GT(ink, 10) << "the buffer's text is drawn in the edit";
    EXPECT_EQ(SDL_IsTextInputActive(), inputBefore);
  }
  // Drops events still queued, so that they cannot reach a later test.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(OwnDialogTest, NotShownWhereNobodyCouldAnswer) {
  plat::SetDialogShownHook(nullptr);
  const plat::DialogTemplate t{102, "x", kEdit};
  // Without a hook nothing could close the dialog here, so the call must return -1 at once instead
  // of waiting.
  EXPECT_EQ(plat::DialogBoxParam(t, nullptr, TestProc, 0), -1);
  EXPECT_EQ(plat::DialogBoxParam(t, nullptr, nullptr, 0), -1);
}

}  // namespace
