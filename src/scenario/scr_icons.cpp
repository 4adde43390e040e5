// Icon effects: five slots of small animated pictures cut from the icon
// sheet and drawn over the composed screen, each with an intro and a steady
// look; and the screen-shake offset the paint shifts the picture by.
#include <algorithm>
#include <climits>
#include <cmath>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"

namespace {

using scr_util::Now;

constexpr double kPi = 3.14159265358979323846;
constexpr int kScreenW = 800, kScreenH = 600;
constexpr uint32_t kLoopFrameMs = 200;  // frame time of the three-frame loops
constexpr int64_t kRockPeriodMs = 1400;

// Cells of the icon sheet.
struct SCell {
  int x, y, w, h;
};
constexpr SCell kMarkA{0, 0, 58, 58};
constexpr SCell kMarkB{58, 0, 58, 58};
constexpr SCell kPlateP{0, 116, 116, 116};
constexpr SCell kPlateQ{116, 116, 116, 116};
constexpr SCell kRock{232, 116, 116, 116};

// The three-frame loops: frame f lies f cell heights below frame 0.
SCell LoopCell(int kind, int frame) {
  switch (kind) {
    case 40: return SCell{284, 232 + 56 * frame, 50, 56};
    case 45: return SCell{224, 232 + 66 * frame, 60, 66};
    default: return SCell{0, 232 + 80 * frame, 224, 80};  // 35, 36
  }
}

// The symbol set on the plate of the plate kinds.
SCell SymbolCell(int kind) {
  switch (kind) {
    case 11: return SCell{116, 58, 58, 58};
    case 15: return SCell{174, 0, 58, 58};
    case 20: return SCell{290, 0, 58, 58};
    case 25: return SCell{232, 0, 58, 58};
    default: return SCell{116, 0, 58, 58};  // 10
  }
}

// How far each kind's intro picture grows; -1 for a kind that is no icon.
int IntroGrowth(int kind) {
  switch (kind) {
    case 0:
    case 1: return 58;
    case 5: return 16;
    case 10:
    case 11:
    case 15:
    case 20:
    case 25:
    case 30: return 116;
    case 35:
    case 40:
    case 45: return 0;
    default: return -1;
  }
}

bool IsLoopKind(int kind) { return kind == 35 || kind == 36 || kind == 40 || kind == 45; }

void Draw(int x, int y, int w, int h, const SCell& c, int level) {
  BltStretchAlphaLevel(cdib[CDIB_BACK_BUFFER], x, y, w, h, g_dibTIcon, c.x, c.y, c.w, c.h, level);
}

// elapsed * scale / duration; a duration of 0 or less is over at once.
int64_t Scaled(uint32_t elapsed, int64_t scale, int64_t duration) {
  if (duration <= 0) return scale;
  return static_cast<int64_t>(elapsed) * scale / duration;
}

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// An angle kept to 16 bits as the pulse and rock take it; a frame so late
// that it would wrap counts as the end of the swing.
int SwingAngle(int64_t a) { return a > 0xFFFF ? 180 : static_cast<int>(a); }

double SinDegrees(double degrees) { return std::sin(degrees * kPi / 180.0); }

void ReleaseIconWork() {
  delete cdib[CDIB_ICON_WORK];
  cdib[CDIB_ICON_WORK] = nullptr;
}

void MakeIconWork(HWND hwnd) {
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  cdib[CDIB_ICON_WORK] = d;
}

class CIconSlot {
 public:
  CIconSlot(CScrEngine& e, int i) : e_(e), i_(i) {}

  void Run() {
    const int kind = e_.iconKind[i_];
    if (kind == 36) {
      RunFollowingLoop();
      return;
    }
    const int growth = IntroGrowth(kind);
    if (growth < 0) return;  // not an icon: nothing drawn, the slot runs on
    if (e_.iconPhase[i_] == 0)
      RunIntro(kind, growth);
    else
      DrawSteady(kind);
  }

 private:
  int X() const { return e_.iconX[i_]; }
  int Y() const { return e_.iconY[i_]; }
  int W() const { return e_.iconWidth[i_]; }
  int H() const { return e_.iconHeight[i_]; }

  void RunIntro(int kind, int growth) {
    const uint32_t elapsed = Now() - e_.iconStartTime[i_];
    const int64_t duration = e_.iconDuration[i_];
    e_.iconElapsed[i_] = static_cast<int32_t>(elapsed);
    const int64_t level = Scaled(elapsed, 255, duration);
    const int s = ClampInt(Scaled(elapsed, growth, duration));
    if (level >= 255) {
      // One frame without the slot, but for the sliding mark.
      e_.iconPhase[i_] = 1;
      e_.iconAlpha[i_] = 255;
      EndIntro(kind);
      if (kind == 5) DrawIntro(kind, s, 255);
      return;
    }
    e_.iconAlpha[i_] = static_cast<int16_t>(level);
    DrawIntro(kind, s, static_cast<int>(level));
  }

  void DrawIntro(int kind, int s, int level) {
    const int x = X(), y = Y();
    switch (kind) {
      case 0:
      case 1:
        // Grows out of the centre of a 58x58 box.
        Draw(x + 29 - (s >> 1), y + 29 - (s >> 1), W() - 58 + s, H() - 58 + s, kMarkA, level);
        break;
      case 5: Draw(x, y + s, W(), 58, kMarkB, level); break;
      case 11: Draw(x + 116 - s, y + 116 - s, s, s, kPlateQ, level); break;
      case 35:
      case 40:
      case 45: {
        const SCell c = LoopCell(kind, 0);
        Draw(x, y, c.w, c.h, c, level);
        break;
      }
      default: Draw(x, y + 116 - s, s, s, kPlateP, level); break;  // the plate kinds
    }
  }

  void EndIntro(int kind) {
    if (kind == 30) {
      ReleaseIconWork();
      MakeIconWork(e_.hwnd);
      e_.iconStartTime[i_] = Now();
    } else if (IsLoopKind(kind)) {
      e_.iconStartTime[i_] = Now();
      e_.iconElapsed[i_] = 1;
    }
  }

  void DrawSteady(int kind) {
    const int x = X(), y = Y(), level = e_.iconAlpha[i_];
    switch (kind) {
      case 0: Draw(x, y, W(), H(), kMarkA, level); break;
      case 1: DrawPulse(level); break;
      case 5: Draw(x, y + 16, W(), 58, kMarkB, level); break;
      case 10:
      case 15:
      case 20:
      case 25:
        Draw(x, y, 116, 116, kPlateP, level);
        Draw(x + 29, y + 29, 58, 58, SymbolCell(kind), level);
        break;
      case 11:
        Draw(x, y, 116, 116, kPlateQ, level);
        Draw(x + 29, y + 29, 58, 58, SymbolCell(kind), level);
        break;
      case 30: DrawRock(level); break;
      default: DrawLoopFrame(kind, x, y, level); break;  // 35, 40, 45
    }
  }

  // Swells from 6 pixels inside the slot's rectangle to the whole of it and
  // back once a period.
  void DrawPulse(int level) {
    const uint32_t elapsed = Now() - e_.iconStartTime[i_];
    e_.iconElapsed[i_] = static_cast<int32_t>(elapsed);
    const int a = SwingAngle(Scaled(elapsed, 180, e_.iconDuration[i_]));
    const int o = static_cast<int>(std::trunc(SinDegrees(a) * 12));
    Draw(X() - (o >> 1) + 6, Y() - (o >> 1) + 6, W() + o - 12, H() + o - 12, kMarkA, level);
    if (a >= 180) e_.iconStartTime[i_] = Now();
  }

  // The plate with its symbol rocking by up to 24 degrees each way, turned
  // through the work surface.
  void DrawRock(int level) {
    const int x = X(), y = Y();
    Draw(x, y, 116, 116, kPlateP, level);
    const uint32_t elapsed = Now() - e_.iconStartTime[i_];
    e_.iconElapsed[i_] = static_cast<int32_t>(elapsed);
    const int a = SwingAngle(Scaled(elapsed, 180, kRockPeriodMs));
    const int theta = static_cast<int>(std::trunc(SinDegrees(2.0 * a) * 24));
    if (a >= 180) e_.iconStartTime[i_] = Now();

    if (!cdib[CDIB_ICON_WORK]) MakeIconWork(e_.hwnd);
    CDib* work = cdib[CDIB_ICON_WORK];
    work->Fill(0xFFFFFFFFu, nullptr);
    const double c = std::cos(theta * kPi / 180.0), s = std::sin(theta * kPi / 180.0);
    const int cx = kRock.x + kRock.w / 2, cy = kRock.y + kRock.h / 2;
    const POINT src[4] = {{kRock.x, kRock.y},
                          {kRock.x + kRock.w, kRock.y},
                          {kRock.x, kRock.y + kRock.h},
                          {kRock.x + kRock.w, kRock.y + kRock.h}};
    POINT dst[4];
    for (int k = 0; k < 4; ++k) {
      const double dx = src[k].x - cx, dy = src[k].y - cy;
      dst[k].x = x + 58 + static_cast<int>(std::trunc(dx * c - dy * s));
      dst[k].y = y + 58 + static_cast<int>(std::trunc(dx * s + dy * c));
    }
    work->MapQuad(g_dibTIcon, src, dst, nullptr, 0);
    const uint32_t v = static_cast<uint32_t>(level);
    cdib[CDIB_BACK_BUFFER]->BltAlphaBlend(work, 0, 0, (256 - v) * 0x010101u, v * 0x010101u, nullptr, nullptr,
                                          nullptr);
  }

  void DrawLoopFrame(int kind, int x, int y, int level) {
    int32_t& frame = e_.iconElapsed[i_];
    const uint32_t now = Now();
    // The frame is tested before it moves on: a restored slot may hold any
    // count here.
    if (frame < 0 || frame > 2) frame = 0;
    if (now - e_.iconStartTime[i_] > kLoopFrameMs) {
      e_.iconStartTime[i_] = now;
      frame = frame < 2 ? frame + 1 : 0;
    }
    const SCell c = LoopCell(kind, frame);
    Draw(x, y, c.w, c.h, c, level);
  }

  // Kind 36 has no intro: it loops at once and walks with character motion
  // slot 0's turn.
  void RunFollowingLoop() {
    if (e_.iconPhase[i_] != 0) {
      DrawLoopFrame(36, X(), Y(), e_.iconAlpha[i_]);
      return;
    }
    e_.iconAlpha[i_] = 255;
    DrawLoopFrame(36, X() + e_.charMotionX[0] - 400, Y(), 255);
  }

  CScrEngine& e_;
  const int i_;
};

}  // namespace

const SScrCommand* CScrEngine::CmdIconStart(const SScrCommand* c) {
  const int i = c->b2;
  if (i >= kIconSlots) return SkipCommand("Bad Icon Number", c, i);
  iconState[i] = 1;
  iconKind[i] = c->b3;
  iconX[i] = c->Word(4);
  iconY[i] = c->Word(6);
  iconWidth[i] = c->Word(8);
  iconHeight[i] = c->Word(10);
  iconDuration[i] = c->Dword(12);
  iconStartTime[i] = Now();
  iconPhase[i] = 0;
  if (g_app) g_app->mode = MODE_SCRIPT;
  return c->Next();
}

const SScrCommand* CScrEngine::CmdIconEnd(const SScrCommand* c) {
  const int i = c->b2;
  if (i >= kIconSlots) return SkipCommand("Bad Icon Number", c, i);
  iconState[i] = 2;
  if (g_app) g_app->mode = MODE_SCRIPT;
  return c->Next();
}

void CScrEngine::DrawIconEffects() {
  for (int i = 0; i < kIconSlots; ++i) {
    if (iconState[i] == 1) CIconSlot(*this, i).Run();
    if (iconState[i] == 2) {
      // Any slot's end takes the work surface; a rocking slot makes it anew.
      iconState[i] = 0;
      ReleaseIconWork();
    }
  }
}

int CScrEngine::GetShakeOffset(int row) {
  const int64_t period = quakePeriod;
  const double amplitude = quakeAmplitude;
  const uint32_t elapsed = Now() - quakeStartTime;
  if (quakeKind == 10) return 0;
  if (quakeKind == 6 || quakeKind == 7) {
    // A wave down the rows; its amplitude swells over the first period and
    // then stays, and it moves on 4 degrees a paint.
    double a = amplitude;
    if (elapsed < period)
      a = std::trunc(SinDegrees(static_cast<double>(static_cast<int64_t>(elapsed) * 180 / period)) * amplitude);
    if (row == 0) quakePhase = (quakePhase + 4) % 360;
    return static_cast<int>(std::trunc(SinDegrees(static_cast<double>(quakePhase) + row) * a));
  }
  int64_t a = Scaled(elapsed, 360, period);
  if (a >= 360) {
    if (!quakeRepeat) {
      quakeActive = 0;
      return 0;
    }
    quakeStartTime = Now();
    a = 0;
    if (quakeKind >= 2 && quakeKind <= 5 && ++quakePhase > 2) quakePhase = 1;
  }
  return static_cast<int>(std::trunc(SinDegrees(static_cast<double>(a)) * amplitude));
}
