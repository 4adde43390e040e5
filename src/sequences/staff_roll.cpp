/*
 * Runs one credit roll as a step machine: each RunFrame call works on the current step, and the
 * time since stepStart decides when to move on. The steps share the cdib slots: Setup puts the
 * picture being left in 0, the plain background in 1 and the credits in 2, and EndHold refills 0
 * and 1 for the closing fade. Scroll repaints just its column, so the fade-in must have laid the
 * whole background first. The normal end and the skip both finish in Leave, which resets step and
 * changes the mode.
 */
#include "sequences/staff_roll.h"

#include "assets/config.h"
#include "assets/paths.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

// The numbers do not give the order. A roll goes 0, 6, 7, 1, 2, then 10 if there is an end
// picture, then 3 and 4; 5 can cut in from any step.
enum : uint8_t {
  STEP_SETUP = 0,
  STEP_FADE_IN = 1,
  STEP_SCROLL = 2,
  STEP_HOLD = 3,
  STEP_FADE_OUT = 4,
  STEP_SKIP = 5,
  STEP_PAUSE = 6,
  STEP_PAUSE2 = 7,
  STEP_END_PICTURE = 10,
};

constexpr SStaffRollSpec kRolls[4] = {
    {"system\\s_r_base.bmp", "system\\s_r_font01.bmp", 400, 400, 4100, 3500, 86000, "bgm05.ogg", 3800,
     "system\\s_r_base01.bmp", 0xFFFFFF, 0x07, false},
    {nullptr, "system\\s_r_font01.bmp", 240, 320, 4550, 3951, 131000, "bgm042.ogg", 3500, nullptr, 0x000000, 0x04,
     true},
    {nullptr, "system\\s_r_font04.bmp", 240, 320, 4550, 3951, 176000, "bgm010.ogg", 3500, nullptr, 0x000000, 0x08,
     true},
    {nullptr, "system\\s_r_font02.bmp", 240, 320, 4550, 3951, 152000, "bgm004.ogg", 3500, nullptr, 0x000000, 0x10,
     true},
};

// Past this position only the top (kTailEnd - u) rows of the column move,
// so what lies below stays where the last full frame put it.
constexpr uint32_t kTailStart = 4199;
// From 4470 to the distance of 4550 nothing is drawn, so in variant 1 the last rows rest for 80 *
// 131000 / 4550, about 2300 ms, before the hold begins.
constexpr uint32_t kTailEnd = 4470;

void CopyBackBufferTo(int slot, HWND window) { NewSlotCopy(slot, window, cdib[CDIB_BACK_BUFFER]); }

void FillSlot(int slot, HWND window, uint32_t colour) { RemakeSlot(slot, window, 800, 600)->FillRect(0, 0, 800, 600, colour); }

void ClearCtrl() {
  if (g_mouseState) g_mouseState->ctrlKey = 0;
}

}  // namespace

CStaffRoll::CStaffRoll(int v) : variant(v), spec_(Spec(v)) {}
CStaffRoll::~CStaffRoll() {}

const SStaffRollSpec& CStaffRoll::Spec(int variant) {
  return kRolls[variant >= 0 && variant < 4 ? variant : 0];
}

// Half of roll 0's 86000 ms gives 43000 * 4100 / 86000 = 2050 rows. A scrollMs of 0 jumps to the
// end instead of dividing by it.
uint32_t CStaffRoll::ScrollRows(const SStaffRollSpec& spec, int32_t elapsedMs) {
  if (elapsedMs <= 0 || spec.scrollMs == 0) return elapsedMs <= 0 ? 0 : spec.distance;
  // Wide and clamped: a long stall ends the scroll rather than wrapping it.
  uint64_t u = static_cast<uint64_t>(elapsedMs) * spec.distance / spec.scrollMs;
  return u > spec.distance ? spec.distance : static_cast<uint32_t>(u);
}

bool CStaffRoll::SkipAllowed() const {
  for (int flag = 0; flag < 8; ++flag)
    if ((spec_.skipFlagMask >> flag & 1) && g_config.persistFlags[flag]) return true;
  return false;
}

void CStaffRoll::NextStep(uint8_t next) {
  step = next;
  stepStart = stepStamp = ScreenNow();
}

bool CStaffRoll::RunFrame(HWND window) {
  // Tested before the switch, so a skip is carried out in this same frame, whatever the step.
  // TakeSkipPress is not called at all while skipping is not allowed.
  if (SkipAllowed() && TakeSkipPress()) step = STEP_SKIP;
  switch (step) {
    case STEP_SETUP:
      Setup(window);
      break;
    case STEP_PAUSE:
      if (ElapsedSince(stepStart) >= 1500) NextStep(STEP_PAUSE2);
      break;
    case STEP_PAUSE2:
      if (ElapsedSince(stepStart) >= 500) NextStep(STEP_FADE_IN);
      break;
    case STEP_FADE_IN: {
      uint16_t level = StepLevel(ElapsedSince(stepStart), 1000);
      if (level < 255) {
        FadeToBackBuffer(cdib[1], cdib[0], level);
        break;
      }
      ClearCtrl();
      CopyToBackBuffer(cdib[1]);
      NextStep(STEP_SCROLL);
      break;
    }
    case STEP_SCROLL:
      Scroll();
      break;
    case STEP_END_PICTURE: {
      uint16_t level = StepLevel(ElapsedSince(stepStart), 1500);
      if (level < 255) {
        FadeToBackBuffer(cdib[3], cdib[1], level);
        break;
      }
      FadeOutMusic(spec_.fadeOutMs);
      ClearCtrl();
      CopyToBackBuffer(cdib[3]);
      NextStep(STEP_HOLD);
      break;
    }
    case STEP_HOLD:
      elapsed = ElapsedSince(stepStart);
      if (elapsed >= 3500 || (g_mouseState && g_mouseState->leftButton)) EndHold(window);
      break;
    case STEP_FADE_OUT: {
      if (!FadeFrameDone(cdib[1], cdib[0], StepLevel(ElapsedSince(stepStart), 1000))) break;
      ClearCtrl();
      CopyBackBufferTo(0, window);
      Leave();
      break;
    }
    case STEP_SKIP:
      Skip();
      break;
    default:
      break;
  }
  return true;
}

void CStaffRoll::Setup(HWND window) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  CopyBackBufferTo(0, window);
  if (spec_.background)
    LoadSlot(1, window, spec_.background);
  else
    FillSlot(1, window, 0x000000);
  LoadSlot(2, window, spec_.credits);
  if (spec_.endPicture) LoadSlot(3, window, spec_.endPicture);

  DeleteChannel(g_bgm);
  if (!g_config.bgmOff) {
    SetBaseDir(CPathTable::GetPath(PATH_BGM));
    PlayNewMusic(window, spec_.music, false);
  }
  SetEngineMusicName(spec_.music);
  spare[0] = spare[1] = 0;
  elapsed = 0;
  NextStep(STEP_PAUSE);
}

void CStaffRoll::Scroll() {
  CDib* back = cdib[CDIB_BACK_BUFFER];
  elapsed = ElapsedSince(stepStart);
  const uint32_t u = ScrollRows(spec_, elapsed);
  if (u >= spec_.distance) {
    if (spec_.endPicture) {
      NextStep(STEP_END_PICTURE);
    } else {
      FadeOutMusic(spec_.fadeOutMs);
      NextStep(STEP_HOLD);
    }
    return;
  }
  if (!back) return;
  const int x = spec_.columnX;
  const int w = spec_.columnWidth;
  const bool tail = spec_.holdTail && u > kTailStart;
  // At u = 4200 the top 270 rows are restored and redrawn. Past 4470 this goes negative, hence the
  // signed subtraction and the checks before both blits.
  const int restoreRows = tail ? static_cast<int>(kTailEnd) - static_cast<int>(u) : 600;
  if (restoreRows > 0) BltRect(back, x, 0, cdib[1], x, 0, w, restoreRows);

  if (u <= 599) {
    // The credits enter from below: at u = 100 their first 100 rows land on screen rows 500 to
    // 599.
    if (u > 0) BltRectAlpha(back, x, 600 - static_cast<int>(u), cdib[2], 0, 0, w, static_cast<int>(u));
    return;
  }
  // From u = 600 the top screen row shows credits row u - 600. In roll 0 at u = 3800 that is row
  // 3200, and 4100 - 3800 = 300 rows are left to draw.
  int rows = 600;
  if (tail)
    rows = static_cast<int>(kTailEnd) - static_cast<int>(u);
  else if (u >= spec_.height)
    rows = static_cast<int>(spec_.distance) - static_cast<int>(u);
  if (rows > 0) BltRectAlpha(back, x, 0, cdib[2], 0, static_cast<int>(u) - 600, w, rows);
}

void CStaffRoll::EndHold(HWND window) {
  DeleteChannel(g_bgm);
  SetEngineMusicName(nullptr);
  CopyBackBufferTo(0, window);
  FillSlot(1, window, spec_.finalColour);
  // Cleared so the click that ended the hold is not read again by whatever runs next.
  if (g_mouseState) g_mouseState->leftButton = 0;
  NextStep(STEP_FADE_OUT);
}

void CStaffRoll::Skip() {
  FreeSlots(1, 4);
  if (cdib[CDIB_BACK_BUFFER]) cdib[CDIB_BACK_BUFFER]->FillRect(0, 0, 800, 600, spec_.finalColour);
  Leave();
}

void CStaffRoll::Leave() {
  step = STEP_SETUP;
  if (g_app) g_app->mode = MODE_SCRIPT;
}
