// The two timed steps that bring the stage on screen or disturb the screen:
// the transition (one of the numbered effects from the screen to the stage,
// with a mask picture for the rule wipes and the message window kept when the
// stage was restored), and the screen effects (shakes, flashes, raster waves
// and the filters left on the stage).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"
#include "state/input.h"

namespace {

using scr_util::Now;
using scr_util::ReplaceSlot;
using scr_util::SetMode;

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

void SetRepaint(int left, int top, int right, int bottom) {
  if (g_app) g_app->repaintRect = RECT{left, top, right, bottom};
}

int WindowLevel() { return 255 - g_config.windowOpacity * 255 / 100; }

int Width(const CDib* d) { return d ? d->GetWidth() : 0; }
int Height(const CDib* d) { return d ? d->GetHeight() : 0; }

bool HasPixels(const CDib* d) { return d && d->GetWidth() > 0 && d->GetHeight() > 0; }

// A black screen-sized surface (a new surface's memory is not cleared).
CDib* NewScreenSurface() {
  CDib* d = new CDib();
  d->Create(nullptr, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  return d;
}

void CopyScreen(CDib* dst, CDib* src) {
  if (dst && src) BltRect(dst, 0, 0, src, 0, 0, kScreenW, kScreenH);
}

CDib* NewScreenCopy(CDib* src) {
  CDib* d = NewScreenSurface();
  CopyScreen(d, src);
  return d;
}

void ReleaseSlot(int slot) { ReplaceSlot(slot, nullptr); }

void ReleaseMask() {
  delete g_dibMask;
  g_dibMask = nullptr;
}

// The second filter of the screen effects: a grey picture (luma weights in
// 1/256), alpha cleared like the negative's.
void BltGrey(CDib* dst, CDib* src) {
  SBlitArea a{0, 0, 0, 0, kScreenW, kScreenH};
  if (!src || !ClipBlitArea(a, dst, src)) return;
  for (int j = 0; j < a.h; ++j) {
    uint8_t* d = dst->GetPixelPtr(a.x, a.y + j);
    const uint8_t* s = src->GetPixelPtr(a.sx, a.sy + j);
    for (int i = 0; i < a.w * 4; i += 4) {
      const uint8_t g = static_cast<uint8_t>((s[i] * 29 + s[i + 1] * 150 + s[i + 2] * 77) >> 8);
      d[i] = d[i + 1] = d[i + 2] = g;
      d[i + 3] = 0;
    }
  }
}

bool EndedEarly(const CScrEngine& e) {
  return (g_mouseState && g_mouseState->ctrlKey) || e.noTransitions || g_config.noTransitions || e.skipMode;
}

// The empty message window drawn into both pictures of a transition after the
// stage was restored: base, clean text layer, notebook button, plates, name
// plate and menu.
void ComposeTransitionWindow(const CScrEngine& e, CDib* d) {
  if (!d) return;
  const int level = WindowLevel();
  BltRectAlphaLevel(d, 0, 480, g_dibWindow, 0, 0, Width(g_dibWindow), Height(g_dibWindow), level);
  BltRectAlpha(d, 0, 480, g_dibWindowL, 0, 0, Width(g_dibWindowText), Height(g_dibWindowText));
  BltRectAlpha(d, 0, 480, g_dibWindowW, 0, 0, Width(g_dibWindowW), Height(g_dibWindowW));
  BltRectAlpha(d, 728, 400, g_dibWindowP, e.windowStyle == 10 ? 408 : 472, 0, 64, 62);
  if (e.backgroundShown > 0 && e.day != 0) {
    BltRectAlphaLevel(d, 0, 0, g_dibWinArea, 0, 0, Width(g_dibWinArea), Height(g_dibWinArea), level);
    BltRectAlpha(d, 0, 0, g_dibWinAreaW, 0, 0, Width(g_dibWinAreaW), Height(g_dibWinAreaW));
    BltRectAlpha(d, 10, 42, g_dibWinAreaL, 0, 0, Width(g_dibWinAreaL), Height(g_dibWinAreaL));
    const int b = e.backgroundIndex;
    if (b >= 0) BltRectAlpha(d, 10, 44, g_dibWArea, (b / 10) * 190, (b % 10) * 16, 190, 16);
    if (e.day > 0) BltRectAlpha(d, 36, 10, g_dibWDay, ((e.day - 1) / 10) * 144, ((e.day - 1) % 10) * 28, 144, 28);
  }
  if (e.speakerIndex != 0) {
    BltRectAlphaLevel(d, 3, 442, g_dibWinName, 0, 0, Width(g_dibWinName), Height(g_dibWinName), level);
    BltRectAlpha(d, 3, 442, g_dibWinNameW, 0, 0, Width(g_dibWinNameW), Height(g_dibWinNameW));
  }
  BltRectAlpha(d, 720, 442, g_dibWinMenu, 0, 0, Width(g_dibWinMenu), Height(g_dibWinMenu));
}

// The rule picture an effect needs, or null.
const char* TransitionMaskFile(int effect) {
  static const char* const kMasks[] = {
      "bmp\\mask01.bmp", "bmp\\mask02.bmp", "bmp\\mask03.bmp", "bmp\\mask04.bmp", "bmp\\mask05.bmp",
      "bmp\\mask06.bmp", "bmp\\mask07.bmp", "bmp\\mask08.bmp", "bmp\\mask09.bmp", "bmp\\mask10.bmp",
      "bmp\\mask11.bmp", "bmp\\mask12.bmp", "bmp\\mask13.bmp", "bmp\\mask14.bmp", "bmp\\mask15.bmp",
      "bmp\\mask16.bmp", "bmp\\mask17.bmp", "bmp\\mask18.bmp", "bmp\\mask19.bmp", "bmp\\mask20.bmp"};
  if (effect >= 40 && effect <= 59) return kMasks[effect - 40];
  if (effect == 69) return "bmp\\mask30.bmp";
  if (effect == 70) return "bmp\\mask31.bmp";
  return nullptr;
}

}  // namespace

void CScrEngine::StepTransition(int effect, int param) {
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (step == 0) {
    windowShown = 0;
    effectKind = static_cast<uint8_t>(effect);
    effectDuration = param;
    SetRepaint(0, 0, kScreenW, kScreenH);
    if (!cdib[CDIB_SCREEN]) cdib[CDIB_SCREEN] = NewScreenSurface();
    // Nothing prepared (a second transition without a new picture, or a
    // picture that did not load): change to what is already shown.
    if (!HasPixels(cdib[CDIB_STAGE])) ReplaceSlot(CDIB_STAGE, NewScreenCopy(cdib[CDIB_SCREEN]));
    CDib* stage = cdib[CDIB_STAGE];
    if (windowStyle != 1) {
      if (keepWindowInTransition) {
        ReplaceSlot(CDIB_TRANSITION_WORK, NewScreenCopy(stage));
        ComposeTransitionWindow(*this, cdib[CDIB_SCREEN]);
        ComposeTransitionWindow(*this, stage);
      } else {
        CopyScreen(back, cdib[CDIB_SCREEN]);
      }
    }
    if (const char* mask = TransitionMaskFile(effect)) {
      ReleaseMask();
      g_dibMask = new CDib();
      g_dibMask->LoadFile(hwnd, mask);
    }
    if (windowStyle == 2) {
      stage->FillRect(0, 0, kScreenW, 110, 0);
      stage->FillRect(0, 490, kScreenW, 110, 0);
    }
    effectStartTime = Now();
    step = 1;
  }
  if (step == 1) {
    // Full width: a long stall must not wrap the progress back below the end.
    const uint32_t elapsed = Now() - effectStartTime;
    const int64_t b = effectDuration > 0 ? int64_t{elapsed} * 255 / effectDuration : 255;
    if (b < 255 && !EndedEarly(*this)) {
      effectLevel = static_cast<uint16_t>(b);
      DrawTransition(effectKind, back, cdib[CDIB_STAGE], cdib[CDIB_SCREEN], 0, 0, 0, 0, kScreenW, kScreenH,
                     static_cast<int>(b), 0);
    } else {
      effectLevel = 255;
      step = 2;
    }
    return;
  }
  if (step == 2) {
    CDib* screen = cdib[CDIB_SCREEN];
    CDib* stage = cdib[CDIB_STAGE];
    const int k = effectKind;
    if (windowStyle == 1 && windowStamped) {
      ReleaseMask();
      CopyScreen(screen, g_dibTemp ? g_dibTemp : stage);
      BltRectAlphaLevel(screen, 0, 0, g_dibWindow, 0, 0, Width(g_dibWindow), Height(g_dibWindow), WindowLevel());
    } else if (k == 3) {
      // Nothing is copied: the screen keeps the old picture, the back
      // buffer the effect's last frame.
    } else if (k == 2 || k == 34) {
      CopyScreen(screen, back);
    } else if (windowStyle != 1 && keepWindowInTransition) {
      ReleaseMask();
      // The screen gets the stage without the window; the back buffer keeps
      // the last frame with it.
      CopyScreen(screen, cdib[CDIB_TRANSITION_WORK] ? cdib[CDIB_TRANSITION_WORK] : stage);
    } else {
      ReleaseMask();
      CopyScreen(screen, stage);
      CopyScreen(back, stage);
    }
    ReleaseSlot(CDIB_STAGE);
    ReleaseSlot(CDIB_TRANSITION_WORK);
    step = 3;
    return;
  }
  windowStamped = 0;
  SetMode(MODE_SCRIPT);
  step = 0;
}

namespace {

// The screen effect's phase clock: the counter steps once the period has
// passed since the last step.
int Phase(CScrEngine& e, uint32_t now, uint32_t period, int phases) {
  if (now - static_cast<uint32_t>(e.effectTime) > period) {
    ++e.effectParam;
    e.effectTime = static_cast<int32_t>(now);
  }
  return static_cast<int>(static_cast<uint32_t>(e.effectParam) % static_cast<uint32_t>(phases));
}

// Wave amplitude: rises to its limit over the first fifth of the effect.
int Amplitude(int limit, uint32_t elapsed, int32_t duration) {
  const int64_t a = int64_t{limit} * elapsed / (int64_t{duration} / 5 + 1);
  return static_cast<int>(std::clamp<int64_t>(a, 0, limit));
}

int WaveOffset(int degrees, int amplitude) {
  return static_cast<int>(std::sin(degrees * std::numbers::pi / 180.0) * amplitude);
}

// One row of the screen drawn shifted right (s > 0) or left.
void ShiftedRow(CDib* back, CDib* screen, int y, int sourceY, int s) {
  if (s >= 1)
    BltRect(back, s, y, screen, 0, sourceY, kScreenW - s, 1);
  else
    BltRect(back, 0, y, screen, -s, sourceY, kScreenW + s, 1);
}

void SetupScreenEffect(CScrEngine& e, int k, int duration) {
  SetRepaint(0, 0, kScreenW, kScreenH);
  e.effectKind = static_cast<uint8_t>(k);
  e.effectDuration = duration;
  CDib* screen = cdib[CDIB_SCREEN];
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (k == 11 || k == 13) {
    // Without a stage there is nothing to filter: the stage stays absent.
    if (HasPixels(cdib[CDIB_STAGE])) {
      CDib* filtered = NewScreenSurface();
      if (k == 11)
        BltNegative(filtered, 0, 0, cdib[CDIB_STAGE], 0, 0, kScreenW, kScreenH);
      else
        BltGrey(filtered, cdib[CDIB_STAGE]);
      ReplaceSlot(CDIB_TRANSITION_WORK, filtered);
      e.stageFilter = k == 11 ? 1 : 2;
    } else {
      ReleaseSlot(CDIB_TRANSITION_WORK);
    }
  } else {
    ReplaceSlot(CDIB_STAGE, NewScreenSurface());
    CDib* stage = cdib[CDIB_STAGE];
    switch (k) {
      case 0:
      case 1:
      case 2: CopyScreen(stage, screen); break;
      case 3:
      case 4:
      case 5: {
        static const uint32_t kFlash[3] = {0xFFFFFF, 0xAE0000, 0x00C0FF};
        stage->Fill(kFlash[k - 3], nullptr);
        CopyScreen(back, cdib[CDIB_BACKUP]);
        break;
      }
      case 6:
      case 14:
      case 15:
        SetRepaint(0, k == 14 ? 480 : 472, kScreenW, kScreenH);
        // The window's text goes: the base is copied over the text layer.
        if (g_dibWindow && g_dibWindowText)
          g_dibWindow->BltTo(g_dibWindowText, 0, 0, 0, 0, Width(g_dibWindow), Height(g_dibWindow));
        break;
      case 7:
      case 8:
      case 9: CopyScreen(back, screen); break;
      case 10: BltNegative(stage, 0, 0, screen, 0, 0, kScreenW, kScreenH); break;
      case 12: BltGrey(stage, screen); break;
      default: break;
    }
  }
  const uint32_t now = Now();
  e.effectStartTime = now;
  e.effectTime = static_cast<int32_t>(now);
  e.effectParam = 0;
  e.step = 1;
  e.windowShown = 0;
}

// Draws one frame of the running effect.
void ScreenEffectFrame(CScrEngine& e, uint32_t now) {
  CDib* screen = cdib[CDIB_SCREEN];
  CDib* stage = cdib[CDIB_STAGE];
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const uint32_t elapsed = now - e.effectStartTime;
  const int level = WindowLevel();
  const int baseW = Width(g_dibWindow), baseH = Height(g_dibWindow);
  switch (e.effectKind) {
    case 0:
      switch (Phase(e, now, 96, 4)) {
        case 0: BltRect(back, 0, 0, screen, 16, 16, 784, 584); break;
        case 1: BltRect(back, 16, 16, screen, 0, 0, 784, 584); break;
        case 2: BltRect(back, 16, 0, screen, 0, 16, 784, 584); break;
        default: BltRect(back, 0, 16, screen, 16, 0, 784, 584); break;
      }
      break;
    case 1:
      switch (Phase(e, now, 96, 4)) {
        case 0: BltRect(back, 0, 0, screen, 16, 0, 784, 600); break;
        case 2: BltRect(back, 16, 0, screen, 0, 0, 784, 600); break;
        default: CopyScreen(back, screen); break;
      }
      break;
    case 2:
      switch (Phase(e, now, 96, 4)) {
        case 0: BltRect(back, 0, 0, screen, 0, 16, 800, 584); break;
        case 2: BltRect(back, 0, 16, screen, 0, 0, 800, 584); break;
        default: CopyScreen(back, screen); break;
      }
      break;
    case 3:
    case 4:
    case 5:
    case 10:
    case 12: CopyScreen(back, Phase(e, now, 120, 2) == 0 ? stage : screen); break;
    case 6: {
      static const int kY[4] = {472, 480, 488, 480};
      const int y = kY[Phase(e, now, 96, 4)];
      BltRect(back, 0, 472, screen, 0, 472, baseW, 128);
      BltRectAlphaLevel(back, 0, y, g_dibWindow, 0, 0, baseW, baseH, level);
      break;
    }
    case 7: {
      const int a = Amplitude(32, elapsed, e.effectDuration);
      e.waveAmplitudeX = static_cast<uint16_t>(a);
      for (int y = 0; y < kScreenH; ++y) ShiftedRow(back, screen, y, y, WaveOffset(y + e.effectParam, a));
      e.effectParam += 2;
      break;
    }
    case 8: {
      const int a = Amplitude(32, elapsed, e.effectDuration);
      e.waveAmplitudeX = static_cast<uint16_t>(a);
      for (int y = 0; y < kScreenH; ++y) {
        const int sy = y + WaveOffset(y + e.effectParam, a);
        if (sy > 0 && sy < kScreenH) BltRect(back, 0, y, screen, 0, sy, kScreenW, 1);
      }
      e.effectParam += 3;
      break;
    }
    case 9: {
      const int a = Amplitude(32, elapsed, e.effectDuration);
      const int b = Amplitude(24, elapsed, e.effectDuration);
      e.waveAmplitudeX = static_cast<uint16_t>(a);
      e.waveAmplitudeY = static_cast<uint16_t>(b);
      for (int y = 0; y < kScreenH; ++y) {
        const int sy = y + WaveOffset(e.effectParam - y + 600, b);
        if (sy > 0 && sy < kScreenH) ShiftedRow(back, screen, y, sy, WaveOffset(y + e.effectParam, a));
      }
      e.effectParam += 2;
      break;
    }
    case 11:
    case 13:
      CopyScreen(stage, cdib[CDIB_TRANSITION_WORK]);
      e.step = 2;
      break;
    case 14: {
      static const int kX[4] = {-8, 0, 8, 0};
      const int x = kX[Phase(e, now, 96, 4)];
      BltRect(back, 0, 480, screen, 0, 480, kScreenW, baseH);
      BltRectAlphaLevel(back, x, 480, g_dibWindow, 0, 0, baseW, baseH, level);
      break;
    }
    case 15: {
      static const POINT kAt[4] = {{-8, 472}, {8, 488}, {8, 472}, {-8, 488}};
      const POINT at = kAt[Phase(e, now, 96, 4)];
      BltRect(back, 0, 472, screen, 0, 472, kScreenW, baseH + 8);
      BltRectAlphaLevel(back, at.x, at.y, g_dibWindow, 0, 0, baseW, baseH, level);
      break;
    }
    default: break;
  }
}

void FinishScreenEffect(CScrEngine& e) {
  const int k = e.effectKind;
  CDib* screen = cdib[CDIB_SCREEN];
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (k == 11 || k == 13) {
    // The filtered picture stays on the stage for the next transition.
    CopyScreen(cdib[CDIB_STAGE], cdib[CDIB_TRANSITION_WORK]);
  } else {
    switch (k) {
      case 0:
      case 1:
      case 2:
        CopyScreen(back, cdib[CDIB_STAGE]);
        SetRepaint(0, 0, kScreenW, kScreenH);
        break;
      case 3:
      case 4:
      case 5:
      case 7:
      case 8:
      case 9:
      case 10:
      case 12: CopyScreen(back, screen); break;
      case 6:
      case 14:
      case 15:
        BltRect(back, 0, 472, screen, 0, 472, kScreenW, 128);
        BltRectAlphaLevel(back, 0, 480, g_dibWindow, 0, 0, Width(g_dibWindow), Height(g_dibWindow),
                          WindowLevel());
        // The next steps draw the whole screen again.
        SetRepaint(0, 0, kScreenW, kScreenH);
        break;
      default: break;
    }
    ReleaseSlot(CDIB_STAGE);
  }
  e.step = 0;
  SetMode(MODE_SCRIPT);
}

}  // namespace

void CScrEngine::StepScreenEffect(int effect, int param) {
  switch (step) {
    case 0: SetupScreenEffect(*this, effect, param); break;
    case 1: {
      const uint32_t now = Now();
      if (EndedEarly(*this) || now - effectStartTime > static_cast<uint32_t>(std::max(effectDuration, 0))) {
        step = 2;
        break;
      }
      ScreenEffectFrame(*this, now);
      break;
    }
    default: FinishScreenEffect(*this); break;
  }
}
