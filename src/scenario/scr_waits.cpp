// The remaining timed steps of the stage: the scroll of a large picture, the
// timed and the click waits, the fade-in and fade-out of the vertical-style
// window; and the quake and overlay commands.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_opcodes.h"
#include "scenario/scr_util.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"

namespace {

using scr_util::CtrlHeld;
using scr_util::Now;
using scr_util::SetMode;
using scr_util::SetRepaintWhole;

constexpr int kWindowFadeMs = 400;
constexpr int kScrollCommandLength = 20;

// The level falls as the setting rises: 0 gives 255, 100 gives 0, and 50 gives 128 because 12750 /
// 100 is cut to 127.
int WindowLevel() { return 255 - g_config.windowOpacity * 255 / 100; }

// Progress 0..255 of a step that started at `start` and lasts `duration` ms;
// a step without a duration is complete at once.
int64_t Progress(uint32_t start, int32_t duration) {
  if (duration <= 0) return 255;
  // The unsigned difference stays right when the millisecond clock wraps, and the product is
  // formed in 64 bits. The result is not capped, so callers test for 255 or more: 100 ms of 400
  // gives 63, 800 ms gives 510.
  return static_cast<int64_t>(Now() - start) * 255 / duration;
}

CDib* NewBlackScreen() {
  CDib* d = new CDib();
  d->Create(nullptr, 800, 600, 32);
  d->Fill(0, nullptr);
  return d;
}

CDib* NewScreenCopy(CDib* src) {
  CDib* d = NewBlackScreen();
  BltRect(d, 0, 0, src, 0, 0, 800, 600);
  return d;
}

// Copies a whole screen into a slot, making the slot's surface when it has none.
void CopyToSlot(int slot, CDib* src) {
  if (cdib[slot] == src) return;
  if (!cdib[slot]) {
    cdib[slot] = NewScreenCopy(src);
    return;
  }
  BltRect(cdib[slot], 0, 0, src, 0, 0, 800, 600);
}

void ReleaseSlot(int slot) {
  delete cdib[slot];
  cdib[slot] = nullptr;
}

// The window base at the window level and a text layer with its alpha.
void DrawWindowOver(CDib* dst, CDib* textLayer) {
  if (!dst) return;
  if (g_dibWindow)
    BltRectAlphaLevel(dst, 0, 0, g_dibWindow, 0, 0, g_dibWindow->GetWidth(), g_dibWindow->GetHeight(),
                      WindowLevel());
  if (textLayer) BltRectAlpha(dst, 0, 0, textLayer, 0, 0, textLayer->GetWidth(), textLayer->GetHeight());
}

// A slot the scroll may pan and release: a picture slot, not the composed
// screen or the window's back buffer.
bool ScrollSlotAllowed(int slot) { return slot > CDIB_SCREEN && slot < CDIB_COUNT && slot != CDIB_BACK_BUFFER; }

// Source offset of the scroll after t of D ms; false when nothing is drawn.
bool ScrollOffset(int easing, int fromX, int fromY, int toX, int toY, uint32_t t, int32_t duration, int* x,
                  int* y) {
  // Time is mapped onto a quarter turn and capped there: 500 ms of 1000 gives 45 degrees. A step
  // without a duration counts as finished.
  const int64_t d = duration > 0 ? std::min<int64_t>(90, static_cast<int64_t>(t) * 90 / duration) : 90;
  const int deg = static_cast<int>(d);
  double f = 0;
  switch (easing) {
    case 0:
      if (duration <= 0) {
        *x = toX;
        *y = toY;
      } else {
        *x = fromX + static_cast<int>(static_cast<int64_t>(toX - fromX) * t / duration);
        *y = fromY + static_cast<int>(static_cast<int64_t>(toY - fromY) * t / duration);
      }
      return true;
    case 1: f = SinDeg(deg); break;
    case 2: f = SinDeg(deg + 90); break;
    case 3:
    case 4:
      if (deg == 0) return false;
      // 9 sin + 1 lies between 1 and 10, so the logarithm lies between 0 and 1; at 30 degrees
      // easing 3 has f = log10(5.5), about 0.74.
      f = std::log10(9.0 * SinDeg(easing == 3 ? deg : deg + 90) + 1.0);
      break;
    default: return false;
  }
  *x = fromX + static_cast<int>(f * (toX - fromX));
  *y = fromY + static_cast<int>(f * (toY - fromY));
  // The bounds are sorted because std::clamp needs the lower one first, and toY may be smaller
  // than fromY.
  if (easing == 3) *y = std::clamp(*y, std::min(fromY, toY), std::max(fromY, toY));
  return true;
}

}  // namespace

void CScrEngine::StepScroll() {
  const int s = currentLayer;
  switch (step) {
    case 0: {
      if (!ScrollSlotAllowed(s)) {
        // pc already stands after the scroll command; name it when it is there.
        const SScrCommand* c = nullptr;
        if (pc && scriptBase && pc - scriptBase >= kScrollCommandLength &&
            static_cast<uint8_t>(pc[-kScrollCommandLength]) == OP_SCROLL &&
            static_cast<uint8_t>(pc[1 - kScrollCommandLength]) == kScrollCommandLength)
          c = reinterpret_cast<const SScrCommand*>(pc - kScrollCommandLength);
        step = 0;
        SkipCommand("Bad Slot Number", c, s);
        return;
      }
      windowShown = 0;
      SetRepaintWhole();
      effectStartTime = Now();
      step = 1;
      [[fallthrough]];
    }
    case 1: {
      const uint32_t t = Now() - effectStartTime;
      const int64_t c = Progress(effectStartTime, effectTime);
      if (c >= 255 || CtrlHeld() || noTransitions) {
        effectLevel = 255;
        step = 2;
        return;
      }
      effectLevel = static_cast<uint16_t>(c);
      int x = 0, y = 0;
      if (!ScrollOffset(effectNumber, scrollFromX, scrollFromY, scrollToX, scrollToY, t, effectTime, &x, &y))
        return;
      CDib* back = cdib[CDIB_BACK_BUFFER];
      const int level = static_cast<int>(c);
      switch (scrollFade) {
        case 0: BltRect(back, 0, 0, cdib[s], x, y, 800, 600); break;
        case 1: DrawTransition(68, back, cdib[s], cdib[CDIB_SCREEN], 0, 0, x, y, 800, 600, level, 0); break;
        case 2: DrawTransition(68, back, cdib[s], cdib[CDIB_SCREEN], 0, 0, x, y, 800, 600, 255 - level, 0); break;
        case 3:
          if (effectNumber != 1 && effectNumber != 2)
            DrawTransition(68, back, cdib[s], nullptr, 0, 0, x, y, 800, 600, 255 - level, 0);
          break;
        default: break;
      }
      return;
    }
    case 2:
      if (scrollFade == 2) {
        CopyToSlot(CDIB_BACK_BUFFER, cdib[CDIB_SCREEN]);
      } else if (scrollFade == 3) {
        CopyToSlot(CDIB_SCREEN, cdib[CDIB_BACK_BUFFER]);
      } else {
        BltRect(cdib[CDIB_BACK_BUFFER], 0, 0, cdib[s], scrollToX, scrollToY, 800, 600);
        BltRect(cdib[CDIB_SCREEN], 0, 0, cdib[s], scrollToX, scrollToY, 800, 600);
      }
      ReleaseSlot(s);
      step = 3;
      return;
    default:
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// Counts off effectParam milliseconds; Ctrl, noTransitions or skipMode end the wait early. While
// it runs, waveAmplitudeY carries the progress, 0 to 254.
void CScrEngine::StepWait() {
  switch (step) {
    case 0:
      step = 1;
      effectStartTime = Now();
      effectDuration = effectParam;
      windowShown = 0;
      if (g_dibWindowText && g_dibWindowW)
        BltRect(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, g_dibWindowW->GetWidth(), g_dibWindowW->GetHeight());
      return;
    case 1: {
      const int64_t c = Progress(effectStartTime, effectDuration);
      waveAmplitudeY = static_cast<uint16_t>(std::min<int64_t>(c, 255));
      if (c >= 255) {
        waveAmplitudeY = 0;
      } else if (!CtrlHeld() && !noTransitions && !skipMode) {
        return;
      }
      step = 2;
      return;
    }
    default:
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// There is no time limit, and neither Ctrl nor skipMode is looked at: step 1 stays until a left
// click is seen.
void CScrEngine::StepWaitClick() {
  switch (step) {
    case 0:
      step = 1;
      return;
    case 1:
      if (g_mouseState && g_mouseState->leftButton) {
        // The click is used up here so that the next reader of the flag does not act on it too.
        g_mouseState->leftButton = 0;
        step = 2;
      }
      return;
    default:
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// One tick of a whole-screen crossfade of a over b into the back buffer,
// timed from effectStartTime. False once it is complete or cut short: Ctrl,
// transitions off, and with skipCuts skip mode.
bool CScrEngine::CrossfadeTick(CDib* a, CDib* b, int32_t duration, bool skipCuts) {
  const int64_t c = Progress(effectStartTime, duration);
  if (c >= 255 || CtrlHeld() || noTransitions || (skipCuts && skipMode)) return false;
  DrawTransition(0, cdib[CDIB_BACK_BUFFER], a, b, 0, 0, 0, 0, 800, 600, static_cast<int>(c), 0);
  return true;
}

void CScrEngine::StepWindowFadeIn() {
  switch (step) {
    case 0:
      SetRepaintWhole();
      delete g_dibTemp;
      g_dibTemp = NewScreenCopy(cdib[CDIB_BACK_BUFFER]);
      delete cdib[CDIB_STAGE];
      cdib[CDIB_STAGE] = NewScreenCopy(g_dibTemp);
      DrawWindowOver(cdib[CDIB_STAGE], g_dibWindowText);
      weatherOn = 0;
      effectStartTime = Now();
      step = 1;
      return;
    case 1: {
      if (CrossfadeTick(cdib[CDIB_STAGE], g_dibTemp, kWindowFadeMs, false)) return;
      effectLevel = 255;
      CopyToSlot(CDIB_SCREEN, g_dibTemp);
      CopyToSlot(CDIB_BACK_BUFFER, cdib[CDIB_SCREEN]);
      DrawWindowOver(cdib[CDIB_BACK_BUFFER], g_dibWindowText);
      step = 2;
      return;
    }
    default:
      DrawWindowOver(cdib[CDIB_SCREEN], nullptr);
      CopyToSlot(CDIB_BACK_BUFFER, cdib[CDIB_STAGE]);
      ReleaseSlot(CDIB_STAGE);
      windowShown = 1;
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

void CScrEngine::StepCrossfadeFromSaved() {
  switch (step) {
    case 0:
      windowShown = 0;
      // Without a saved screen (no fade-in came first) the screen as it is
      // stands in for it.
      if (g_dibTemp) CopyToSlot(CDIB_SCREEN, g_dibTemp);
      delete cdib[CDIB_STAGE];
      cdib[CDIB_STAGE] = NewScreenCopy(g_dibTemp ? g_dibTemp : cdib[CDIB_SCREEN]);
      DrawWindowOver(cdib[CDIB_STAGE], g_dibWindowW);
      effectStartTime = Now();
      SetRepaintWhole();
      step = 1;
      return;
    case 1: {
      if (CrossfadeTick(cdib[CDIB_SCREEN], cdib[CDIB_STAGE], effectParam, true)) return;
      CopyToSlot(CDIB_BACK_BUFFER, cdib[CDIB_SCREEN]);
      effectLevel = 255;
      step = 2;
      return;
    }
    default:
      ReleaseSlot(CDIB_STAGE);
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// Returns the next command at once, without waiting for the quake to end. With Ctrl held or screen
// effects off the operands are still stored, but no quake is started unless the kind is 10.
const SScrCommand* CScrEngine::CmdQuake(const SScrCommand* c) {
  quakeKind = c->b2;
  quakeRepeat = c->b3;
  quakeAmplitude = c->Word(4);
  quakePeriod = static_cast<uint32_t>(c->Dword(8));
  const bool reduced = CtrlHeld() || g_config.noScreenEffects;
  if (!reduced || quakeKind == 10) {
    quakeStartTime = Now();
    quakeActive = 1;
    // Kinds 2 and 4 start in phase 1, kinds 3 and 5 in phase 2, the rest in phase 0; kind 10
    // leaves the phase as it was.
    if (!reduced) {
      if (quakeKind == 2 || quakeKind == 4)
        quakePhase = 1;
      else if (quakeKind == 3 || quakeKind == 5)
        quakePhase = 2;
      else if (quakeKind != 10)
        quakePhase = 0;
    }
    if (quakeKind == 10) {
      // The rotated view draws the layers into a black stage.
      delete cdib[CDIB_STAGE];
      cdib[CDIB_STAGE] = NewBlackScreen();
    }
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdOverlay(const SScrCommand* c) {
  overlayKind = c->b2;
  overlayScroll = 0;
  overlayTime = 0;
  const char* name = overlayKind == 1 ? "bmp\\noise.bmp" : overlayKind == 2 ? "bmp\\cloud.bmp" : nullptr;
  if (name) {
    delete g_dibOverlay;
    g_dibOverlay = new CDib();
    g_dibOverlay->LoadFile(hwnd, name);  // a missing picture leaves it empty
  }
  // Stamped after the load, so the time spent reading the file is not counted.
  overlayTime = Now();
  SetMode(MODE_SCRIPT);
  return c->Next();
}
