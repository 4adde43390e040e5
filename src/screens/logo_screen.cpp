#include "screens/logo_screen.h"

#include "gfx/blt.h"
#include "scenario/scr_engine.h"
#include "gfx/dib.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "state/app.h"

namespace {

constexpr int32_t kPhaseMs = 2500;
constexpr int32_t kWhiteToTitleMs = 800;
constexpr int kLastPhase = 8;

// Slot shown at the end of each of the nine phases: even phases fade into
// the next picture, odd phases hold the one just shown.
int PhaseTarget(int phase) { return phase / 2 + 1; }

}  // namespace

CLogoScreen::CLogoScreen() {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
}

CLogoScreen::~CLogoScreen() {}

bool CLogoScreen::RunFrame(HWND hwnd) {
  switch (state) {
    case 0: Build(hwnd); break;
    case 1: RunPhases(); break;
    case 3: FadeToTitleBackground(); break;
    case 4: state = 6; break;
    case 6: Leave(); break;
    case 8:
    case 9:
    case 10:
    case 11: RunSecondClosing(); break;
    default: break;
  }
  return true;
}

void CLogoScreen::Build(HWND hwnd) {
  CDib* screen = RemakeSlot(CDIB_SCREEN, hwnd, 800, 600);
  if (cdib[CDIB_BACK_BUFFER]) BltRect(screen, 0, 0, cdib[CDIB_BACK_BUFFER], 0, 0, 800, 600);
  // The first logo's slot is sized before the load; it starts black so a
  // missing picture fades to black rather than to unset pixels.
  CDib* first = RemakeSlot(1, hwnd, 800, 600);
  first->FillRect(0, 0, 800, 600, 0);
  first->LoadFile(hwnd, "system\\logo01.bmp");
  LoadSlot(2, hwnd, "system\\logo02.bmp");
  LoadSlot(3, hwnd, "system\\logo03.bmp");
  LoadSlot(4, hwnd, "system\\logo04.bmp");
  RemakeSlot(5, hwnd, 800, 600)->FillRect(0, 0, 800, 600, 0x00FFFFFF);
  LoadSlot(6, hwnd, "system\\title_bg.bmp");
  stepStart = ScreenNow();
  state = 1;
  subStep = 0;
}

void CLogoScreen::RunPhases() {
  elapsed = ElapsedSince(stepStart);
  uint16_t level = StepLevel(elapsed, kPhaseMs);
  int target = PhaseTarget(subStep);
  if (level < 255 && !StepSkipRequested()) {
    if (subStep % 2 == 0) {
      CDib* from = subStep == 0 ? cdib[CDIB_SCREEN] : cdib[target - 1];
      FadeToBackBuffer(cdib[target], from, level);
    }
    return;
  }
  CopyToBackBuffer(cdib[target]);
  stepStart = ScreenNow();
  if (subStep >= kLastPhase) {
    state = 3;
    subStep = 0;
  } else {
    ++subStep;
  }
}

void CLogoScreen::FadeToTitleBackground() {
  elapsed = ElapsedSince(stepStart);
  uint16_t level = StepLevel(elapsed, kWhiteToTitleMs);
  if (!FadeFrameDone(cdib[6], cdib[5], level)) return;
  stepStart = ScreenNow();
  state = 4;
}

void CLogoScreen::Leave() {
  FreeSlots(1, 6);
  state = 0;
  if (g_app) g_app->mode = MODE_TITLE;
}

namespace {

void SetScreenFadeLevel(uint16_t level) {
  if (g_scrEngine) g_scrEngine->screenFadeLevel = level;
}

// Logo 4 centred over logo 1 at a level: through its own alpha when it
// came from a 32-bit picture; a picture without alpha (loaded with alpha 0)
// is blended whole, or it would never show.
void DrawCentredOverFirst(int level) {
  CopyToBackBuffer(cdib[1]);
  CDib* top = cdib[4];
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (!top || !back || level <= 0) return;
  const int w = top->GetWidth(), h = top->GetHeight();
  const int x = (800 - w) / 2, y = (600 - h) / 2;
  if (top->GetSourceBitDepth() == 32)
    BltRectAlphaLevel(back, x, y, top, 0, 0, w, h, level);
  else if (level >= 255)
    BltRect(back, x, y, top, 0, 0, w, h);
  else
    BltStretchBlend(back, x, y, w, h, top, 0, 0, 0, w, h, level);
}

}  // namespace

void CLogoScreen::RunSecondClosing() {
  static constexpr int32_t kMs[] = {1000, 1000, 3000, 1000};  // states 8..11
  elapsed = ElapsedSince(stepStart);
  const uint16_t level = StepLevel(elapsed, kMs[state - 8]);
  if (level < 255 && !StepSkipRequested()) {
    SetScreenFadeLevel(level);
    switch (state) {
      case 8: FadeToBackBuffer(cdib[1], cdib[2], level); break;
      case 9: DrawCentredOverFirst(level); break;
      case 11: DrawCentredOverFirst(255 - level); break;
      default: break;  // the hold draws nothing
    }
    return;
  }
  SetScreenFadeLevel(255);
  if (state == 9 || state == 10)
    DrawCentredOverFirst(255);
  else
    CopyToBackBuffer(cdib[1]);
  stepStart = ScreenNow();
  // The second closing ends as the first does: the slots go, the title comes.
  state = state == 11 ? 6 : static_cast<uint8_t>(state + 1);
}
