/*
 * Runs the in-game menu as a chain of steps, one call of RunFrame per frame: build, fade in,
 * strip, entries, input, then fade out or straight to Dispatch. The surface kMenuBack holds the
 * menu as finished so far. The strip and the entries are drawn over a copy of it on the back
 * buffer and baked in when done, so later steps can restore from it. The timed steps share
 * stepStart, set by the step before. State returns to STEP_BUILD before another mode takes over,
 * so the next opening starts afresh.
 */
#include "screens/system_menu.h"

#include <cstring>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/exit_dialog.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "state/app.h"
#include "state/input.h"

namespace {

// Work slots of the menu; the exit panel uses 30 to 32 beside them.
constexpr int kMenuBack = 20;  // game screen, base, then strip, lines, labels
constexpr int kBase = 21;
constexpr int kStrip = 22;
constexpr int kPlainScreen = 23;
constexpr int kSprites = 25;

constexpr int32_t kFadeInMs = 300;
constexpr int32_t kStripMs = 200;
constexpr int32_t kEntrySlideMs = 100;
constexpr int32_t kHighlightMs = 150;
constexpr int32_t kFadeOutMs = 500;
constexpr int32_t kWheelStepMs = 200;  // at most one wheel step this often

// The area the highlights and captions are drawn in.
constexpr int kHoverX = 410, kHoverY = 190, kHoverW = 390, kHoverH = 294;

constexpr SExitPanelPlace kPanelPlace = {CSystemMenu::STEP_PANEL, CSystemMenu::STEP_GLIDE, true};

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }
// Milliseconds since start, never negative.
int64_t Since(uint32_t start) {
  // The unsigned difference read as signed survives a wrap of the clock: start 0xFFFFFFF0 and now
  // 0x10 give 32 ms. A start later than now comes out negative and counts as 0.
  const int32_t e = static_cast<int32_t>(Now() - start);
  return e < 0 ? 0 : e;
}

// The bar and the captions lie wholly inside this area (captions span x 674 to 798 and y 194 to
// 440), so one copy removes a highlight. A caption moved outside it would leave traces behind.
void RestoreHoverArea() { BltRect(Back(), kHoverX, kHoverY, cdib[kMenuBack], kHoverX, kHoverY, kHoverW, kHoverH); }

}  // namespace

CSystemMenu::CSystemMenu() {
  static const RECT kEntryRects[kEntries] = {{718, 208, 777, 226}, {692, 247, 777, 264}, {733, 287, 777, 302},
                                             {731, 329, 777, 344}, {742, 368, 777, 383}, {727, 408, 777, 423}};
  static const int16_t kCaption[kEntries][4] = {{242, 0, 98, 46},   {242, 46, 120, 52}, {242, 98, 80, 50},
                                                {242, 148, 80, 48}, {242, 196, 70, 48}, {242, 244, 84, 50}};
  static const int32_t kCaptionAt[kEntries][2] = {{700, 194}, {674, 230}, {714, 270},
                                                  {714, 312}, {724, 350}, {710, 390}};
  std::memcpy(entryRect, kEntryRects, sizeof entryRect);
  for (int i = 0; i < kEntries; ++i) {
    captionSrcX[i] = kCaption[i][0];
    captionSrcY[i] = kCaption[i][1];
    captionW[i] = kCaption[i][2];
    captionH[i] = kCaption[i][3];
    captionX[i] = kCaptionAt[i][0];
    captionY[i] = kCaptionAt[i][1];
  }
  FillExitPanelRects(choiceRect, confirmRect);
}

CSystemMenu::~CSystemMenu() {}

uint8_t CSystemMenu::StepEntry(uint8_t from, int direction) {
  // The keys go round entries 1 to 5: up from 1 gives 5 and down from 5 gives 1. Entry 6 can only
  // be a start, when the pointer rests on it: up then gives 5, and down gives 7, which wraps to 1.
  constexpr int kKeyEntries = ENTRY_EXIT;
  if (direction < 0) {
    if (from == ENTRY_NONE) return ENTRY_CONFIG;
    const int to = from - 1;
    return static_cast<uint8_t>(to == 0 ? kKeyEntries : to);
  }
  if (direction > 0) {
    if (from == ENTRY_NONE) return ENTRY_EXIT;
    const int to = from + 1;
    return static_cast<uint8_t>(to > kKeyEntries ? 1 : to);
  }
  return from;
}

bool CSystemMenu::RunFrame(HWND hwnd) {
  switch (state) {
    case STEP_BUILD: Build(hwnd); break;
    case STEP_FADE_IN: FadeIn(); break;
    case STEP_STRIP: SlideStrip(); break;
    case STEP_ENTRIES: SlideEntries(); break;
    case STEP_INPUT: HandleInput(hwnd); break;
    case STEP_FADE_OUT: FadeOut(); break;
    case STEP_DISPATCH: Dispatch(); break;
    case STEP_GLIDE: RunCursorGlide(*this, hwnd); break;
    default:
      // Steps 10 to 29 all go to the exit panel, so a new menu step must stay out of that range.
      if (state >= STEP_PANEL && state < STEP_GLIDE) RunPanel(hwnd);
      break;
  }
  return true;
}

void CSystemMenu::Build(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  CDib* menu = RemakeSlot(kMenuBack, hwnd, 800, 600);
  BltRect(menu, 0, 0, Back(), 0, 0, 800, 600);
  CDib* base = LoadSlot(kBase, hwnd, "system\\sys_m_base.bmp");
  BltRectAlpha(menu, 0, 0, base, 0, 0, 800, 600);
  LoadSlot(kStrip, hwnd, "system\\sys_m_moji.bmp");
  // A second copy of the game screen without the menu's base, which FadeIn blends from. Both
  // copies come from the back buffer, so Build must run while it still shows the game.
  CDib* plain = RemakeSlot(kPlainScreen, hwnd, 800, 600);
  BltRect(plain, 0, 0, Back(), 0, 0, 800, 600);
  LoadSlot(kSprites, hwnd, "system\\sys_m_p02.bmp");
  highlightPhase = 0;
  // HandleInput takes a right click as leaving the menu, so one pressed earlier is dropped here
  // and once more before input opens.
  if (g_mouseState) g_mouseState->rightButton = 0;
  stepStart = Now();
  state = STEP_FADE_IN;
}

void CSystemMenu::FadeIn() {
  const uint16_t level = StepLevel(static_cast<int32_t>(Since(stepStart)), kFadeInMs);
  if (!FadeFrameDone(cdib[kMenuBack], cdib[kPlainScreen], level)) return;
  stepStart = Now();
  state = STEP_STRIP;
}

void CSystemMenu::SlideStrip() {
  const int64_t e = Since(stepStart);
  // Progress runs from 0 to 254 over 200 ms. At 100 ms p is 127, so w is 66 columns, taken from
  // sheet x 74 on and put at x 0, at level 63; squaring p makes the strip brighten slowly at
  // first.
  const int p = e >= kStripMs ? 254 : static_cast<int>(e * 254 / kStripMs);
  if (p < 254 && !StepSkipRequested()) {
    // The strip comes out of the left edge, right-most columns first.
    BltRect(Back(), 0, 0, cdib[kMenuBack], 0, 0, 134, 600);
    const int w = p * 134 / 256;
    BltRectAlphaLevel(Back(), 0, 0, cdib[kStrip], 140 - w, 0, w, 600, p * p / 256);
    return;
  }
  BltRectAlpha(cdib[kMenuBack], 0, 0, cdib[kStrip], 0, 0, 140, 600);
  CopyToBackBuffer(cdib[kMenuBack]);
  const uint32_t now = Now();
  // These arrays may still hold the values of the last opening; left at 255, the last entry's
  // progress would end the slide at once.
  for (int k = 0; k < kEntries; ++k) {
    entryStarted[k] = 0;
    entryStart[k] = 0;
    entryProgress[k] = 0;
    lineOffset[k] = 0;
  }
  entryStarted[0] = 1;
  entryStart[0] = now;
  stepStart = now;
  state = STEP_ENTRIES;
}

void CSystemMenu::SlideEntries() {
  CDib* sprites = cdib[kSprites];
  // The test sees the progress of the frame before, so without a skip the last label has been
  // drawn in place once before everything is baked. A skip sets the same end values.
  if (entryProgress[kEntries - 1] >= 255 || StepSkipRequested()) {
    // Everything in place: bake it into the menu's backdrop.
    for (int k = 0; k < kEntries; ++k) {
      entryStarted[k] = 1;
      entryProgress[k] = 255;
      lineOffset[k] = 200;
      BltRectAlpha(cdib[kMenuBack], 410, 225 + 40 * k, sprites, 0, 294, 390, 3);
    }
    BltRectAlpha(cdib[kMenuBack], 690, 190, sprites, 155, 0, 87, 240);
    CopyToBackBuffer(cdib[kMenuBack]);
    entry = prevEntry = ENTRY_NONE;
    if (g_mouseState) g_mouseState->rightButton = 0;
    if (g_config.cursorToButtons)
      StartCursorGlide(*this, entryRect[0], STEP_GLIDE, STEP_INPUT);
    else
      state = STEP_INPUT;
    return;
  }

  const uint32_t now = Now();
  for (int k = 0; k < kEntries; ++k) {
    if (!entryStarted[k]) continue;
    // Progress is 255 after 100 ms. The line under an entry moves 200 pixels left, and once it has
    // passed 127 the next entry starts: at 65 ms raw is 165 and the offset 128. The new entry
    // counts from now, so a stall does not start them all together.
    int64_t raw = Since(entryStart[k]) * 255 / kEntrySlideMs;
    if (raw > 0xFFFF) raw = 0xFFFF;
    const int64_t offset = raw * 200 / 256;
    lineOffset[k] = static_cast<int32_t>(offset > 200 ? 200 : offset);
    entryProgress[k] = static_cast<uint16_t>(raw > 255 ? 255 : raw);
    if (lineOffset[k] > 127 && k + 1 < kEntries && !entryStarted[k + 1]) {
      entryStarted[k + 1] = 1;
      entryStart[k + 1] = now;
    }
  }

  CopyToBackBuffer(cdib[kMenuBack]);
  for (int k = 0; k < kEntries; ++k) {
    const int p = entryProgress[k];
    if (p < 255)
      BltRectAlphaLevel(Back(), 712 - p * 22 / 256, 190 + 40 * k, sprites, 155, 40 * k, 87, 40, p);
    else
      BltRectAlpha(Back(), 690, 190 + 40 * k, sprites, 155, 40 * k, 87, 40);
    BltRectAlphaLevel(Back(), 610 - lineOffset[k], 225 + 40 * k, sprites, 0, 294, 390, 3, p);
  }
}

void CSystemMenu::DrawHighlight(int level, int barX) {
  // entry counts from 1 and the arrays from 0, so without this test no entry would read index -1.
  if (entry < 1 || entry > kEntries) return;
  const int n = entry;
  const int i = n - 1;
  BltRectAlphaLevel(Back(), barX, 150 + 40 * n, cdib[kSprites], 0, 40 * i, 155, 40, level);
  BltRectAlphaLevel(Back(), captionX[i], captionY[i], cdib[kSprites], captionSrcX[i], captionSrcY[i], captionW[i],
                    captionH[i], level);
}

void CSystemMenu::HandleInput(HWND hwnd) {
  CMouseState* m = g_mouseState;
  prevEntry = entry;
  entry = ENTRY_NONE;
  if (m) {
    for (int i = 0; i < kEntries; ++i) {
      const RECT& r = entryRect[i];
      if (m->x >= r.left && m->x < r.right && m->y >= r.top && m->y < r.bottom) {
        entry = static_cast<uint8_t>(i + 1);
        break;
      }
    }
  }

  // Up, then down, from a key or a wheel step; the cursor follows onto the
  // entry chosen so the next frame's hover keeps it.
  // Wheel notches closer than kWheelStepMs to the last step taken are
  // dropped rather than waited for, so the frame never stalls.
  if (m && m->wheel && wheelStepped && Since(wheelStepAt) < kWheelStepMs) m->wheel = 0;
  for (int direction : {-1, 1}) {
    uint8_t* key = g_keyState ? (direction < 0 ? &g_keyState->upKey : &g_keyState->downKey) : nullptr;
    const bool byKey = key && *key;
    const bool byWheel = m && m->wheel == direction;
    if (!byKey && !byWheel) continue;
    entry = StepEntry(entry, direction);
    if (byWheel) {
      wheelStepped = 1;
      wheelStepAt = Now();
    }
    // StepEntry never returns 0 for -1 or 1, so the index is valid even when no entry was hovered.
    const RECT& r = entryRect[entry - 1];
    MoveCursorTo(hwnd, r.right - 20, r.top + 11);
    if (key) *key = 0;
    if (m) m->wheel = 0;
  }

  const uint32_t now = Now();
  if (entry != prevEntry) {
    RestoreHoverArea();
    if (entry) {
      highlightPhase = 1;
      highlightStart = now;
    } else {
      highlightPhase = 0;
    }
  }
  if (highlightPhase == 1) {
    // The bar slides 12 pixels to the left and fades in with its caption.
    const int64_t t = Since(highlightStart);
    // At 75 ms e is 6 and the bar stands at x 486 at level 127. At 150 ms e reaches 12 and the
    // phase turns to 2, which the next block draws in the same frame, so no frame lacks the bar.
    const int64_t e = t * 12 / kHighlightMs;
    const int64_t level = t * 254 / kHighlightMs;
    if (e >= 12) {
      highlightPhase = 2;
    } else if (entry) {
      RestoreHoverArea();
      DrawHighlight(static_cast<int>(level > 254 ? 254 : level), 492 - static_cast<int>(e));
    }
  }
  if (highlightPhase == 2 && entry) {
    RestoreHoverArea();
    DrawHighlight(255, 480);
  }

  if (m && m->leftButton && entry) {
    PlayClickSound("se\\sys_010.ogg");
    m->leftButton = 0;
    state = STEP_DISPATCH;
    Dispatch();
  } else if (m && m->rightButton) {
    m->rightButton = 0;
    // With no entry set, Dispatch falls to its default case and returns to the game after the
    // fade.
    entry = ENTRY_NONE;
    stepStart = now;
    state = STEP_FADE_OUT;
  }
}

void CSystemMenu::FadeOut() {
  const uint16_t level = StepLevel(static_cast<int32_t>(Since(stepStart)), kFadeOutMs);
  if (!FadeFrameDone(g_screenSnapshot, cdib[kMenuBack], level)) return;
  state = STEP_DISPATCH;
}

void CSystemMenu::Dispatch() {
  if (entry == ENTRY_EXIT) {
    // The panel runs over the open menu, so the surfaces stay and only the step changes.
    stepStart = Now();
    state = STEP_PANEL;
    return;
  }
  state = STEP_BUILD;
  FreeSlots(kMenuBack, kSprites);
  CScrEngine* e = g_scrEngine;
  uint8_t to = g_app ? g_app->prevMode : static_cast<uint8_t>(MODE_TITLE);
  switch (entry) {
    case ENTRY_CONFIG: to = MODE_CONFIG; break;
    case ENTRY_BACKLOG: to = MODE_BACKLOG; break;
    case ENTRY_LOAD: to = MODE_LOAD; break;
    case ENTRY_SAVE: to = MODE_SAVE; break;
    default:
      // Back to the game at once: the game screen comes back with it, for
      // the modes (choice, map) that do not draw their screen again.
      CopyToBackBuffer(g_screenSnapshot);
      break;
  }
  // The title screen sets the same flag to 0 before it opens the load and settings screens, which
  // tells the two ways in apart.
  if (entry >= ENTRY_CONFIG && entry <= ENTRY_SAVE && e) e->openedFromGame = 1;
  if (g_app) g_app->mode = to;
}

void CSystemMenu::RunPanel(HWND hwnd) {
  switch (RunExitPanel(*this, hwnd, kPanelPlace)) {
    case EXIT_PANEL_CANCELLED:
      // The menu stays open as it was shown.
      FreeSlots(30, 34);
      state = STEP_INPUT;
      break;
    case EXIT_PANEL_TO_TITLE:
      FreeSlots(kMenuBack, kSprites);
      state = STEP_BUILD;
      if (g_app) g_app->mode = MODE_TITLE;
      break;
    default:
      break;
  }
}
