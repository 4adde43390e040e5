/*
 * Drives HandleMouseWheel with single notches and checks what it changes in the global mouse, app,
 * script engine and backlog objects. The app's mode decides the effect: a step in menus, a click
 * or the backlog while a message is shown, scrolling inside the backlog. The fixture builds those
 * globals anew for each test, and no real window is needed.
 */
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/screens.h"
#include "gfx/dib.h"
#include "platform/messages.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/input.h"

namespace {

// The turn is a signed count in the high word of wParam, 120 for one notch.
constexpr WPARAM kUp = 120 << 16;                    // away from the player
const WPARAM kDown = MakeWheelParam(-120);           // toward the player

class Wheel : public ::testing::Test {
 protected:
  void SetUp() override {
    cdib[CDIB_BACK_BUFFER] = new CDib;
    cdib[CDIB_BACK_BUFFER]->Create(nullptr, 800, 600, 32);
    // A recognisable colour, so a test can tell a copy of this buffer from an empty bitmap.
    cdib[CDIB_BACK_BUFFER]->FillRect(0, 0, 800, 600, 0x123456);
    g_mouseState = new CMouseState;
    g_app = new CApp(nullptr, nullptr);
    g_scrEngine = new CScrEngine(nullptr);
  }
  void TearDown() override {
    // The engine must not be deleted here as well, or it would be freed twice.
    delete g_app;  // takes the engine and the screens with it
    g_app = nullptr;
    delete g_mouseState;
    g_mouseState = nullptr;
    delete cdib[CDIB_BACK_BUFFER];
    cdib[CDIB_BACK_BUFFER] = nullptr;
  }
};

TEST_F(Wheel, MenusTakeItAsAStepUpOrDown) {
  struct Case {
    uint8_t mode;
    WPARAM turn;
    int wheel;
  } cases[] = {
      {MODE_CHOICE, kUp, -1},      {MODE_CHOICE, kDown, 1}, {MODE_TITLE, kUp, -1},
      {MODE_SYSTEM_MENU, kDown, 1}, {MODE_MESSAGE, kUp, 0},  {MODE_SCRIPT, kDown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    g_app->mode = c.mode;
    g_scrEngine->step = 0;
    // Cleared for each case, so the 0 expected in message and script modes means the handler left
    // it alone.
    g_mouseState->wheel = 0;
    HandleMouseWheel(nullptr, c.turn);
    EXPECT_EQ(g_mouseState->wheel, c.wheel);
  }
}

TEST_F(Wheel, MessageModes) {
  // In message mode a click needs step 2 or later and no hovered button (0). The page wait has
  // neither condition: it clicks at step 0 with button 4 hovered.
  struct Case {
    const char* what;
    uint8_t mode, step;
    int hovered;
    WPARAM turn;
    bool click;
  } cases[] = {
      {"toward the player advances", MODE_MESSAGE, 2, 0, kDown, true},
      {"not over a window button", MODE_MESSAGE, 3, 4, kDown, false},
      {"not in the first steps", MODE_MESSAGE, 1, 0, kDown, false},
      {"away does not click", MODE_MESSAGE, 2, 0, kUp, false},
      {"page wait clicks", MODE_PAGE_WAIT, 0, 4, kDown, true},
      {"page wait away", MODE_PAGE_WAIT, 0, 0, kUp, false},
      {"menus take no click", MODE_TITLE, 2, 0, kDown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_app->mode = c.mode;
    g_scrEngine->step = c.step;
    g_scrEngine->hoveredButton = c.hovered;
    g_mouseState->leftButton = 0;
    HandleMouseWheel(nullptr, c.turn);
    EXPECT_EQ(g_mouseState->leftButton, c.click ? 1 : 0);
    // A turn away at step 2 can also open the backlog, so the mode is checked too; with a fresh
    // CApp it must stay.
    EXPECT_EQ(g_app->mode, c.mode);
  }
}

TEST_F(Wheel, AwayOpensTheBacklogWithTwoEntriesAndTheWindowShown) {
  g_scrEngine->step = 2;
  struct Case {
    int entries;
    uint8_t hidden;
    bool opens;
  } cases[] = {{1, 0, false}, {2, 1, false}, {2, 0, true}};
  // The case that opens comes last, so prevMode and the snapshot checked after the loop are its
  // results.
  for (const Case& c : cases) {
    g_app->mode = MODE_MESSAGE;
    g_app->prevMode = 0;
    g_app->backlogCount = c.entries;
    g_scrEngine->windowHidden = c.hidden;
    HandleMouseWheel(nullptr, kUp);
    EXPECT_EQ(g_app->mode, c.opens ? MODE_BACKLOG : MODE_MESSAGE) << c.entries << " " << int(c.hidden);
  }
  EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
  ASSERT_NE(g_screenSnapshot, nullptr);
  EXPECT_EQ(g_screenSnapshot->GetPixel(799, 599) & 0xFFFFFF, 0x123456u);  // a copy of the back buffer
}

TEST_F(Wheel, BacklogScrollsWithinItsPagesAndAlwaysRedraws) {
  g_app->mode = MODE_BACKLOG;
  // Not deleted in this test: TearDown frees it along with g_app.
  g_backlogScreen = new CBacklogScreen;
  CBacklogScreen* s = g_backlogScreen;
  s->state = 2;
  s->lastEntry = 10;
  s->maxTopEntry = 6;
  struct Case {
    int top;
    WPARAM turn;
    int want;
  } cases[] = {{3, kUp, 2}, {0, kUp, 0}, {3, kDown, 4}, {6, kDown, 6}};
  for (const Case& c : cases) {
    s->topEntry = c.top;
    // Both rows start at 7, a value the handler does not produce, so the 1 and 0 below must have
    // been written by this turn.
    s->cursorRow = 7;
    s->prevCursorRow = 7;
    HandleMouseWheel(nullptr, c.turn);
    EXPECT_EQ(s->topEntry, c.want);
    EXPECT_EQ(s->cursorRow, 1);  // redrawn even at the first or last page
    EXPECT_EQ(s->prevCursorRow, 0);
  }
  // Not while the screen is still opening, nor with a short backlog.
  s->state = 1;
  // Entry 3 has room to move up to 6, so only the state can be holding it back.
  s->topEntry = 3;
  HandleMouseWheel(nullptr, kDown);
  EXPECT_EQ(s->topEntry, 3);
  s->state = 2;
  // maxTopEntry is still 6, so it is the small lastEntry that stops the scroll here.
  s->lastEntry = 4;
  HandleMouseWheel(nullptr, kDown);
  EXPECT_EQ(s->topEntry, 3);
}

}  // namespace
