/*
 * Drives the exit panel as a state machine that advances at most one step per frame: darken the
 * screen, slide in the choice panel, take a pick, then either slide in a confirm panel or fade
 * back. RunExitPanel works on whichever owner it is given, mapping the owner's state to a local
 * step through place.firstStep and reporting through its result what the owner must do next. The
 * steps share three work slots, which Build fills before any other step reads them. Timing hangs
 * on the owner's stepStart, reset at each step change, so an animation computes its position from
 * elapsed time and not from a frame count.
 */
#include "screens/exit_dialog.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "assets/config.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "screens/system_menu.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"

namespace {

// Work slots: the screen as it was, the panel picture, the darkened copy.
constexpr int kOpening = 30;
constexpr int kPanelPic = 31;
constexpr int kDarkened = 32;

constexpr int32_t kSlideMs = 300;
constexpr int32_t kPressMs = 500;
constexpr int32_t kFadeMs = 300;
constexpr int32_t kGlideMs = 150;

// Where the panels stand once in place, and where the slide starts.
constexpr int kPanelX = 216;
constexpr int kPanelY = 214;
// The slide covers 34 pixels, from 180 down to kPanelY at 214. The strips restored during both
// animations are 224 high for the same reason: 190 of panel plus 34 of travel.
constexpr int kPanelSlideTop = 180;
constexpr int kPanelW = 370;
constexpr int kPanelH = 190;

// A cell at sx, sy in the panel picture, its size, and the screen position x, y where it is drawn.
struct SRegion {
  int sx, sy, w, h, x, y;
};

// Cells of the panel picture.
constexpr SRegion kChoicePanel = {370, 0, kPanelW, kPanelH, kPanelX, kPanelY};
constexpr SRegion kConfirmPanel[2] = {{0, 0, kPanelW, kPanelH, kPanelX, kPanelY},
                                      {0, 190, kPanelW, kPanelH, kPanelX, kPanelY}};
// Indexed by choice - 1, as is the glow table. Screen positions and sizes must agree with
// FillExitPanelRects, or the highlight and the clickable area drift apart: 292 + 234 gives the
// right edge 526 there.
constexpr SRegion kChoiceHover[3] = {
    {370, 190, 234, 46, 292, 237}, {370, 236, 234, 46, 292, 302}, {708, 190, 76, 34, 500, 358}};
constexpr SRegion kChoiceGlow[3] = {
    {370, 282, 234, 46, 292, 237}, {370, 328, 234, 46, 292, 302}, {708, 224, 76, 34, 500, 358}};
constexpr SRegion kConfirmHover[2] = {{604, 190, 104, 44, 298, 320}, {604, 234, 104, 44, 428, 320}};
constexpr SRegion kConfirmGlow[2] = {{604, 278, 104, 44, 298, 320}, {604, 322, 104, 44, 428, 320}};
// One strip spanning both confirm buttons, x 298 to 532. Its source is the matching part of the
// first confirm panel (298 - 216 = 82, 320 - 214 = 106), and it serves both confirm panels.
constexpr SRegion kPlainButtons = {82, 106, 234, 44, 298, 320};

const char kClickSound[] = "sys_a002.ogg";

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }
// The subtraction is unsigned, so a clock that wraps still gives the right span: start 0xFFFFFFF0
// and now 0x10 yield 32.
int32_t Since(uint32_t start) { return static_cast<int32_t>(Now() - start); }

void Draw(const SRegion& r, int dy = 0) {
  BltRectAlpha(Back(), r.x, r.y + dy, cdib[kPanelPic], r.sx, r.sy, r.w, r.h);
}

// Puts the darkened backdrop back at the same coordinates. Needed before redrawing a panel cell,
// since alpha drawing would otherwise blend with what the last frame left there.
void Restore(int x, int y, int w, int h) { BltRect(Back(), x, y, cdib[kDarkened], x, y, w, h); }

// Returns the 1-based index of the first rectangle hit, or 0 for none or when there is no mouse
// state. Right and bottom edges are outside.
int HitTest(const RECT* rects, int count) {
  if (!g_mouseState) return 0;
  const int x = g_mouseState->x, y = g_mouseState->y;
  for (int i = 0; i < count; ++i)
    if (x >= rects[i].left && x < rects[i].right && y >= rects[i].top && y < rects[i].bottom) return i + 1;
  return 0;
}

// The panel slides down 34 pixels into place while it fades in. True once
// it stands in place.
bool SlidePanelIn(const SRegion& panel, int32_t elapsed) {
  const uint16_t p = StepLevel(elapsed, kSlideMs);
  if (p < 255 && !StepSkipRequested()) {
    Restore(kPanelX, kPanelSlideTop, kPanelW, 224);
    // Position is linear in p but opacity is quadratic, so the panel stays faint early on: p = 128
    // gives 17 pixels of travel and opacity 64.
    BltRectAlphaLevel(Back(), panel.x, kPanelSlideTop + p * 34 / 256, cdib[kPanelPic], panel.sx, panel.sy, panel.w,
                      panel.h, p * p / 256);
    return false;
  }
  // The last frame redraws everything, so the result is the same whether the slide ran out or was
  // skipped halfway.
  CopyToBackBuffer(cdib[kDarkened]);
  Draw(panel);
  return true;
}

// A taken item glows once while its panel sinks and fades out. True at the
// end, with the darkened backdrop alone on screen.
bool PressPanelOut(const SRegion& panel, const SRegion& glow, int32_t elapsed) {
  const uint16_t level = StepLevel(elapsed, kPressMs);
  if (level < 255 && !StepSkipRequested()) {
    const int32_t t = elapsed < 0 ? 0 : elapsed;
    // The angle reaches only 75 degrees at 500 ms, so the panel sinks at most 32 pixels and stays
    // inside the 224-pixel strip restored below.
    const int s = static_cast<int>(std::floor(34 * SinDeg(t * 90 / 300 / 2)));
    // The glow is half a sine wave over the first 150 ms: 90 degrees and full strength 128 at 75
    // ms, then held at 180 degrees, where it adds nothing.
    const int32_t glowDeg = t * 180 / 150 < 180 ? t * 180 / 150 : 180;
    const int g = static_cast<int>(std::floor(128 * SinDeg(glowDeg)));
    Restore(kPanelX, kPanelY, kPanelW, 224);
    BltRectAlphaLevel(Back(), panel.x, panel.y + s, cdib[kPanelPic], panel.sx, panel.sy, panel.w, panel.h,
                      255 - level);
    if (g_blend && g > 0)
      g_blend->AddAlpha(Back(), glow.x, glow.y + s, cdib[kPanelPic], glow.sx, glow.sy, glow.w, glow.h, g);
    return false;
  }
  CopyToBackBuffer(cdib[kDarkened]);
  return true;
}

// One frame over a row of buttons: the hover follows the cursor, the plain
// cell going back under the one it leaves. A click on a button, or a right
// click (which takes `cancel`), ends the choice: true.
bool Pick(uint8_t& pick, uint8_t& prevPick, const RECT* rects, int count, const SRegion& plain, const SRegion* hover,
          uint8_t cancel) {
  CMouseState* m = g_mouseState;
  // Drawing happens only when the hit changes, so the caller must zero both values whenever it
  // draws a fresh panel.
  prevPick = pick;
  pick = static_cast<uint8_t>(HitTest(rects, count));
  if (pick != prevPick) {
    if (prevPick) {
      Restore(plain.x, plain.y, plain.w, plain.h);
      Draw(plain);
    }
    if (pick) Draw(hover[pick - 1]);
  }
  if (m && m->leftButton && pick) {
    PlayClickSound(kClickSound);
    // The click is consumed here so that a later step does not take it again.
    m->leftButton = 0;
    return true;
  }
  if (m && m->rightButton) {
    PlayClickSound(kClickSound);
    m->rightButton = 0;
    pick = cancel;
    return true;
  }
  return false;
}

// The effects of the scene being left stop with it. Every scenario channel,
// not only the first: a looping effect plays in the second, and nothing else
// stops it on the way to the scene list. The click in g_se[0] plays on.
void StopScenarioEffects() {
  for (int i = 1; i < kSeChannels; ++i) DeleteChannel(g_se[i]);
  if (g_app) std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
}

// The opening picture must be copied before anything is drawn, because cancelling returns to it.
// The scene-replay picture is chosen only outside the menu.
void Build(HWND hwnd, bool inMenu) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  NewSlotCopy(kOpening, hwnd, Back());
  const bool replay = !inMenu && g_scrEngine && g_scrEngine->sceneReplay;
  LoadSlot(kPanelPic, hwnd, replay ? "system\\EXIT_P01.bmp" : "system\\EXIT_P.bmp");
  CDib* dark = NewSlotCopy(kDarkened, hwnd, Back());
  std::unique_ptr<CDib> black(new CDib());
  black->Create(hwnd, 800, 600, 24);
  black->FillRect(0, 0, 800, 600, 0);
  BltStretchBlend(dark, 0, 0, 800, 600, black.get(), 0, 0, 0, 800, 600, 128);
}

}  // namespace

void FillExitPanelRects(RECT choiceRect[3], RECT confirmRect[2]) {
  static const RECT kChoice[3] = {{292, 237, 526, 283}, {292, 302, 526, 348}, {500, 358, 576, 392}};
  static const RECT kConfirm[2] = {{298, 320, 402, 364}, {428, 320, 532, 364}};
  // The sizes come from the local tables because the array parameters are really pointers, whose
  // sizeof would be too small.
  std::memcpy(choiceRect, kChoice, sizeof kChoice);
  std::memcpy(confirmRect, kConfirm, sizeof kConfirm);
}

// Records the goal's centre and the starting point, then parks the owner in glideStep; the owner
// must call RunCursorGlide while in that state. For the first choice the centre is 409, 260.
// Without a mouse state the start equals the goal.
template <class Owner>
void StartCursorGlide(Owner& o, const RECT& goal, uint8_t glideStep, uint8_t next) {
  o.glideGoalX = static_cast<int16_t>((goal.right - goal.left) / 2 + goal.left);
  o.glideGoalY = static_cast<int16_t>((goal.bottom - goal.top) / 2 + goal.top);
  o.glideFromX = static_cast<int16_t>(g_mouseState ? g_mouseState->x : o.glideGoalX);
  o.glideFromY = static_cast<int16_t>(g_mouseState ? g_mouseState->y : o.glideGoalY);
  o.nextState = next;
  o.state = glideStep;
  o.stepStart = Now();
}

template <class Owner>
void RunCursorGlide(Owner& o, HWND hwnd) {
  const int32_t e = Since(o.stepStart);
  const int32_t b = e <= 0 ? 0 : (e >= kGlideMs ? 90 : e * 90 / kGlideMs);
  const bool ctrl = g_mouseState && g_mouseState->ctrlKey;
  if (b < 90 && !ctrl) {
    // The factor falls from 1 to 0 along a cosine, so the cursor starts slowly and arrives fast.
    // From x = 100 to 409, at 75 ms: b = 45, k = 0.707, x = 190. Ctrl jumps straight to the goal.
    const double k = std::sin((b + 90) * 3.14159265358979323846 / 180.0);
    const int x = o.glideGoalX + static_cast<int>(std::floor(k * (o.glideFromX - o.glideGoalX)));
    const int y = o.glideGoalY + static_cast<int>(std::floor(k * (o.glideFromY - o.glideGoalY)));
    MoveCursorTo(hwnd, x, y);
    return;
  }
  MoveCursorTo(hwnd, o.glideGoalX, o.glideGoalY);
  o.stepStart = Now();
  // Drops a click made during the glide, which would otherwise pick the button the cursor has just
  // landed on.
  if (g_mouseState) g_mouseState->leftButton = 0;
  o.state = o.nextState;
}

template <class Owner>
ExitPanelResult RunExitPanel(Owner& o, HWND hwnd, const SExitPanelPlace& place) {
  const int step = o.state - place.firstStep;
  // Changes step and restarts the clock together; a step entered without the restart would see the
  // previous step's elapsed time.
  auto go = [&](int local) {
    o.state = static_cast<uint8_t>(place.firstStep + local);
    o.stepStart = Now();
  };
  switch (step) {
    case CExitDialog::STEP_BUILD:
      Build(hwnd, place.inMenu);
      go(CExitDialog::STEP_DARKEN);
      break;

    case CExitDialog::STEP_DARKEN: {
      if (!FadeFrameDone(cdib[kDarkened], cdib[kOpening], StepLevel(Since(o.stepStart), kFadeMs))) break;
      go(CExitDialog::STEP_CHOICE_IN);
      break;
    }

    case CExitDialog::STEP_CHOICE_IN:
      if (!SlidePanelIn(kChoicePanel, Since(o.stepStart))) break;
      // A fresh panel shows no hover yet: the next frame draws the one
      // under the cursor, even when it is the choice taken before.
      o.choice = o.prevChoice = 0;
      if (g_config.cursorToButtons)
        StartCursorGlide(o, o.choiceRect[0], place.glideStep, place.firstStep + CExitDialog::STEP_CHOOSE);
      else
        go(CExitDialog::STEP_CHOOSE);
      break;

    case CExitDialog::STEP_CHOOSE:
      if (Pick(o.choice, o.prevChoice, o.choiceRect, 3, kChoicePanel, kChoiceHover, 3))
        go(CExitDialog::STEP_CHOICE_OUT);
      break;

    case CExitDialog::STEP_CHOICE_OUT: {
      // Guards the table index below, since a choice of 0 would read before the first entry.
      // Anything out of range counts as cancel.
      if (o.choice < 1 || o.choice > 3) o.choice = 3;
      if (!PressPanelOut(kChoicePanel, kChoiceGlow[o.choice - 1], Since(o.stepStart))) break;
      go(CExitDialog::STEP_SECOND_PANEL);
      break;
    }

    case CExitDialog::STEP_SECOND_PANEL:
      if (o.choice == 1 || o.choice == 2) {
        if (!SlidePanelIn(kConfirmPanel[o.choice - 1], Since(o.stepStart))) break;
        o.confirm = o.prevConfirm = 0;
        if (g_config.cursorToButtons)
          StartCursorGlide(o, o.confirmRect[0], place.glideStep, place.firstStep + CExitDialog::STEP_CONFIRM);
        else
          go(CExitDialog::STEP_CONFIRM);
        break;
      } else {
        // Cancel runs the opening fade with its pictures swapped. The state is left unchanged on
        // return, so the owner must move on itself or it gets the same result next frame.
        if (!FadeFrameDone(cdib[kOpening], cdib[kDarkened], StepLevel(Since(o.stepStart), kFadeMs))) break;
        if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
        return EXIT_PANEL_CANCELLED;
      }

    case CExitDialog::STEP_CONFIRM:
      if (Pick(o.confirm, o.prevConfirm, o.confirmRect, 2, kPlainButtons, kConfirmHover, 2))
        go(CExitDialog::STEP_CONFIRM_OUT);
      break;

    case CExitDialog::STEP_CONFIRM_OUT: {
      if (o.confirm < 1 || o.confirm > 2) o.confirm = 2;
      if (o.choice < 1 || o.choice > 2) o.choice = 1;
      if (!PressPanelOut(kConfirmPanel[o.choice - 1], kConfirmGlow[o.confirm - 1], Since(o.stepStart))) break;
      go(CExitDialog::STEP_ACT);
      break;
    }

    case CExitDialog::STEP_ACT:
      // Declining returns to the choice panel without rebuilding: the slots are still filled and
      // the screen is already dark.
      if (o.confirm != 1) {
        CopyToBackBuffer(cdib[kDarkened]);
        go(CExitDialog::STEP_CHOICE_IN);
        break;
      }
      if (o.choice == 2) {
        plat::DestroyWindow(hwnd);
        return EXIT_PANEL_QUIT;
      }
      // This is the owner's own state 0, not place.firstStep, so the owner starts from its
      // beginning when it next runs.
      o.state = 0;
      FreeSlots(30, 46);
      StopScenarioEffects();
      return EXIT_PANEL_TO_TITLE;

    default:
      break;
  }
  return EXIT_PANEL_RUNNING;
}

// The template bodies live in this source file, so the instances other sources link against must
// be named here. StartCursorGlide for CExitDialog comes from its use in RunExitPanel above.
template ExitPanelResult RunExitPanel<CExitDialog>(CExitDialog&, HWND, const SExitPanelPlace&);
template ExitPanelResult RunExitPanel<CSystemMenu>(CSystemMenu&, HWND, const SExitPanelPlace&);
template void StartCursorGlide<CSystemMenu>(CSystemMenu&, const RECT&, uint8_t, uint8_t);
template void RunCursorGlide<CExitDialog>(CExitDialog&, HWND);
template void RunCursorGlide<CSystemMenu>(CSystemMenu&, HWND);

CExitDialog::CExitDialog() { FillExitPanelRects(choiceRect, confirmRect); }

CExitDialog::~CExitDialog() {}

// Handles the two steps RunExitPanel does not know, going back and gliding, and passes the rest
// on. With firstStep 0 the state values are the step numbers themselves. Quitting writes no mode.
bool CExitDialog::RunFrame(HWND hwnd) {
  static constexpr SExitPanelPlace kPlace = {0, STEP_GLIDE, false};
  switch (state) {
    case STEP_BACK:
      // The picture must be copied out before its slot is freed on the next line.
      CopyToBackBuffer(cdib[kOpening]);
      FreeSlots(30, 34);
      state = 0;
      if (g_app) g_app->mode = g_app->prevMode;
      break;
    case STEP_GLIDE:
      RunCursorGlide(*this, hwnd);
      break;
    default:
      switch (RunExitPanel(*this, hwnd, kPlace)) {
        case EXIT_PANEL_CANCELLED:
          state = STEP_BACK;
          break;
        case EXIT_PANEL_TO_TITLE:
          if (g_app) g_app->mode = g_scrEngine && g_scrEngine->sceneReplay ? MODE_SCENE_REPLAY : MODE_TITLE;
          break;
        default:
          break;
      }
      break;
  }
  return true;
}
