// The ten picture layers: each floats one picture over the screen, moving a
// source rectangle and a destination rectangle from start values toward
// targets along a curve, its level driven by a sine pulse, optionally turned,
// added, multiplied or revealed through a mask. The layers are composed on
// every frame of the message modes and of the motion wait.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "assets/config.h"
#include "assets/paths.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"

namespace {

using scr_util::CtrlHeld;
using scr_util::Now;
using scr_util::SetMode;
using scr_util::SetRepaintWhole;

// The stage, the stage copy and the full-screen copies all use this size, and LayersBox cuts its
// box to it.
constexpr int kScreenW = 800, kScreenH = 600;
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaskWipeEffect = 40;

// A layer has a single type value, so the LAYER_DRAW values share the field with the motion
// curves. A layer set to add or multiply has no curve of its own and moves through the default
// case of UpdateLayer, which is linear.
enum {
  LAYER_MOTION_LINEAR = 0,
  LAYER_MOTION_SINE = 1,
  LAYER_MOTION_COSINE = 2,
  LAYER_MOTION_LOG = 3,
  LAYER_MOTION_LOG_COSINE = 4,
  LAYER_MOTION_DECAYING_WAVE = 5,
  LAYER_MOTION_GROWING_WAVE = 6,
  LAYER_MOTION_SINE_X = 10,
  LAYER_MOTION_SINE_Y = 11,
  LAYER_DRAW_ADD = 20,
  LAYER_DRAW_MULTIPLY = 21,
};

// Indexes of the eight values of a layer rectangle.
enum { V_X = 0, V_Y, V_W, V_H, V_SX, V_SY, V_SW, V_SH, V_COUNT };

// The text is CP932, where the second byte of a two-byte character can have the value of an ASCII
// letter, so a plain byte-by-byte tolower could damage a name. Null gives an empty string.
std::string Folded(const char* s) {
  std::string t = s ? s : "";
  plat::LowerAsciiCp932(t);
  return t;
}

// Compares the name as the script gives it with the table, ignoring ASCII case, and marks the
// first entry that matches. Null table entries are passed over, and a name that is not in the
// table changes nothing.
void MarkCgSeen(const std::string& name) {
  const std::string folded = Folded(name.c_str());
  for (int row = 0; row < kCgRows; ++row)
    for (int col = 0; col < kCgVariants; ++col) {
      const char* entry = g_cgVariantNames[row][col];
      if (entry && Folded(entry) == folded) {
        g_config.cgSeen[row][col] = 1;
        return;
      }
    }
}

// Accepts null, so callers can test a surface that may never have been created without a check of
// their own.
bool HasPixels(const CDib* d) { return d && d->GetBits() && d->GetWidth() > 0 && d->GetHeight() > 0; }

// Plain narrowing that drops the high bits: 40000 would come out as -25536. Values therefore have
// to be limited before they get here.
int16_t To16(int64_t v) { return static_cast<int16_t>(v); }

// A floating result truncated toward zero, kept in range for the limit that
// follows.
int64_t Trunc(double v) {
  // The logarithmic curves take log10 of 9 * sine + 1, which is not a number once the sine falls
  // below -1/9. Converting that to an integer is undefined, so it counts as 0.
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -1e15, 1e15));
}

// elapsed * range / time, wide enough for any script values and hours of
// running; the time is never 0 here.
int64_t Scale(int64_t range, uint32_t elapsed, uint64_t time) {
  // A 64-bit range times a 32-bit elapsed time can exceed 64 bits, hence the 128-bit product. The
  // limit of 2^62 also leaves room for the caller to add a 32-bit start value without overflow.
  const __int128 v = static_cast<__int128>(range) * elapsed / static_cast<__int128>(time);
  constexpr int64_t kLimit = int64_t{1} << 62;
  return static_cast<int64_t>(std::clamp<__int128>(v, -kLimit, kLimit));
}

// A turned corner's offset, bounded so that adding it to a position stays
// in range.
int Offset(double v) { return static_cast<int>(std::clamp<int64_t>(Trunc(v), -(1 << 20), 1 << 20)); }

const char* LayerMaskFile(int mask) {
  static const char* const kMasks[] = {
      "bmp\\mask01.bmp", "bmp\\mask02.bmp", "bmp\\mask03.bmp", "bmp\\mask04.bmp", "bmp\\mask05.bmp",
      "bmp\\mask06.bmp", "bmp\\mask07.bmp", "bmp\\mask08.bmp", "bmp\\mask09.bmp", "bmp\\mask10.bmp",
      "bmp\\mask11.bmp", "bmp\\mask12.bmp", "bmp\\mask13.bmp", "bmp\\mask14.bmp", "bmp\\mask15.bmp",
      "bmp\\mask16.bmp", "bmp\\mask17.bmp", "bmp\\mask18.bmp", "bmp\\mask19.bmp", "bmp\\mask20.bmp",
      "bmp\\mask30.bmp", "bmp\\mask31.bmp", "bmp\\mask32.bmp", "bmp\\mask33.bmp", "bmp\\mask34.bmp",
      "bmp\\mask35.bmp", "bmp\\mask36.bmp", "bmp\\mask37.bmp"};
  // Numbers 1 to 20 match the file names, but 21 to 28 stand for mask30 to mask37, so 21 gives
  // mask30.bmp. For 0 or anything above 28 the result is null and CmdLayerSetup leaves the mask
  // surface empty.
  if (mask >= 1 && mask <= 28) return kMasks[mask - 1];
  return nullptr;
}

// Degrees outside what an int32 holds are brought back by whole turns.
int32_t FoldAngle(int64_t a) {
  // Angles that fit are left alone, so 720 stays 720. An angle of 3000000000 does not fit and
  // becomes 120, which points the same way.
  if (a > INT32_MAX || a < INT32_MIN) a %= 360;
  return static_cast<int32_t>(a);
}

// The corners of (sx, sy, sw, sh) about its centre, scaled to w x h, turned
// by angle degrees and put with the centre at (x, y); top-left, top-right,
// bottom-left, bottom-right. False when the source has no size.
bool RotatedQuad(POINT out[4], int x, int y, int w, int h, int sx, int sy, int sw, int sh, int32_t angle) {
  // The size is a divisor below, so a zero width or height has to be refused before the corners
  // are worked out.
  if (sw == 0 || sh == 0) return false;
  const int cx = (2 * sx + sw) / 2, cy = (2 * sy + sh) / 2;
  const double r = angle * kPi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  const int px[4] = {sx, sx + sw, sx, sx + sw};
  const int py[4] = {sy, sy, sy + sh, sy + sh};
  for (int k = 0; k < 4; ++k) {
    // Each corner is scaled before it is turned. For a 100 x 100 source drawn 200 x 200 at (400,
    // 300) with angle 0, the top-left corner is -50 * 200 / 100 = -100 from the centre on both
    // axes and lands at (300, 200).
    const int64_t dx = int64_t{px[k] - cx} * w / sw;
    const int64_t dy = int64_t{py[k] - cy} * h / sh;
    out[k].x = x + Offset(c * static_cast<double>(dx) - s * static_cast<double>(dy));
    out[k].y = y + Offset(s * static_cast<double>(dx) + c * static_cast<double>(dy));
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ commands

static const SScrCommand* LoadLayerPicture(CScrEngine& e, const SScrCommand* c, bool chara) {
  // Shared by both load commands. A character picture comes from PATH_CHARA and is neither
  // recorded in g_app nor marked as seen; other pictures come from PATH_BMP and are both.
  const int l = c->b2;
  if (l >= kPictureLayers) return e.SkipCommand("Bad Layer Number", c, l);
  // The text field need not end in a zero byte, so the length is bounded by the command's own text
  // length.
  const std::string name(c->Text(), strnlen(c->Text(), static_cast<size_t>(c->TextLength())));
  if (!chara) {
    const std::string fileName = GetPathFileName(name);
    // A name as long as the field is refused too, because one byte must remain for the terminating
    // zero that the memset below provides.
    if (g_app && fileName.size() >= sizeof g_app->layerName[l])
      return e.SkipCommand("Bad Picture Name", c, static_cast<long>(fileName.size()));
    if (g_app) {
      std::memset(g_app->layerName[l], 0, sizeof g_app->layerName[l]);
      std::memcpy(g_app->layerName[l], fileName.data(), fileName.size());
    }
    MarkCgSeen(name);
  }
  e.currentLayer = c->b2;
  // A picture that cannot be read leaves an empty surface, which draws nothing.
  CDib* d = new CDib();
  d->LoadFile(e.hwnd, (CPathTable::GetPath(chara ? PATH_CHARA : PATH_BMP) + name).c_str());
  // g_layerDib owns its pictures, so the old one has to be deleted before its pointer is replaced.
  delete g_layerDib[l];
  g_layerDib[l] = d;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdLoadLayer(const SScrCommand* c) { return LoadLayerPicture(*this, c, false); }

const SScrCommand* CScrEngine::CmdLoadLayerChar(const SScrCommand* c) { return LoadLayerPicture(*this, c, true); }

// Places a layer at its start values and sets its delay. Nothing starts to run here: UpdateLayer
// sets the motion clock once the delay measured from layerStartTime is over.
const SScrCommand* CScrEngine::CmdLayerSetup(const SScrCommand* c) {
  const int l = c->b2;
  if (l >= kPictureLayers) return SkipCommand("Bad Layer Number", c, l);
  currentLayer = c->b2;
  // There is one mask for all layers, not one per layer, so the latest setup command decides it
  // and a 0 turns the mask off for every layer.
  layerMask = c->b3;
  for (int v = 0; v < V_COUNT; ++v) {
    // The eight values are 16-bit words at offsets 4, 6 and so on up to 18, in the order of the V_
    // indexes. The current rectangle gets them too, so the layer has a valid place before any
    // motion runs.
    layerFrom[v][l] = c->Word(4 + 2 * v);
    layerRect[v][l] = c->Word(4 + 2 * v);
  }
  // When this angle is not 0, UpdateLayer uses it in place of the moving angle.
  layerFixedAngle[l] = c->Dword(20);
  layerSetupValue[l] = c->Dword(20);
  // A start angle other than 0 also makes DrawLayer choose its turned drawing path, in which x and
  // y are the centre of the picture instead of its top-left corner.
  layerFromAngle[l] = c->Dword(24);
  layerAngle[l] = c->Dword(24);
  layerDelay[l] = static_cast<uint32_t>(c->Dword(28));
  if (layerMask != 0) {
    // The layers are drawn into a fresh stage that the mask then reveals; it
    // starts black so that what no layer covers is not stale memory.
    CDib* stage = new CDib();
    stage->Create(hwnd, kScreenW, kScreenH, 32);
    stage->Fill(0, nullptr);
    delete cdib[CDIB_STAGE];
    cdib[CDIB_STAGE] = stage;
    delete g_dibMask;
    g_dibMask = new CDib();
    if (const char* file = LayerMaskFile(layerMask)) g_dibMask->LoadFile(hwnd, file);
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// Stores the targets, curve and duration without touching the clocks. A duration of 0 means no
// motion: UpdateLayer then leaves the rectangle as it is.
const SScrCommand* CScrEngine::CmdLayerMotion(const SScrCommand* c) {
  const int l = c->b2;
  if (l >= kPictureLayers) return SkipCommand("Bad Layer Number", c, l);
  currentLayer = c->b2;
  layerMotionType[l] = c->b3;
  for (int v = 0; v < V_COUNT; ++v) layerTo[v][l] = c->Word(4 + 2 * v);
  layerEaseRange[l] = c->Dword(20);
  layerToAngle[l] = c->Dword(24);
  layerDuration[l] = static_cast<uint32_t>(c->Dword(28));
  if (g_app) {
    // The application state receives the targets, not the moving values. The order of these arrays
    // must match the V_ indexes, since the loop pairs them by number.
    int16_t* mirror[V_COUNT] = {g_app->layerX,    g_app->layerY,    g_app->layerWidth,    g_app->layerHeight,
                                g_app->layerSrcX, g_app->layerSrcY, g_app->layerSrcWidth, g_app->layerSrcHeight};
    for (int v = 0; v < V_COUNT; ++v) mirror[v][l] = layerTo[v][l];
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdLayerPulse(const SScrCommand* c) {
  const int l = c->b2;
  if (l >= kPictureLayers) return SkipCommand("Bad Layer Number", c, l);
  currentLayer = c->b2;
  layerPulseToAngle[l] = c->Dword(4);
  layerMaxAlpha[l] = c->Word(8);
  layerPulseTime[l] = static_cast<uint32_t>(c->Dword(12));
  if (g_app) {
    g_app->layerAlpha[l] = layerMaxAlpha[l];
    g_app->layerAlphaCopy[l] = layerMaxAlpha[l];
  }
  // The pulse clock runs from here, but a layer still waiting for its delay has it set again by
  // UpdateLayer when the delay ends.
  layerPulseStart[l] = Now();
  layerPulseOn[l] = 1;
  pulseUsed = 1;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// Every per-layer value of layer l back to 0 and its picture released.
static void ClearLayer(CScrEngine& e, int l) {
  for (int v = 0; v < V_COUNT; ++v) {
    e.layerFrom[v][l] = 0;
    e.layerRect[v][l] = 0;
    e.layerTo[v][l] = 0;
  }
  e.layerMinAlpha[l] = 0;
  e.layerFixedAngle[l] = 0;
  e.layerFromAngle[l] = 0;
  e.layerAlpha[l] = 0;
  e.layerSetupValue[l] = 0;
  e.layerAngle[l] = 0;
  e.layerMaxAlpha[l] = 0;
  e.layerEaseRange[l] = 0;
  e.layerToAngle[l] = 0;
  e.layerPulseTime[l] = 0;
  e.layerDuration[l] = 0;
  e.layerDelay[l] = 0;
  e.layerStartTime[l] = 0;
  e.layerMotionStart[l] = 0;
  e.layerPulseStart[l] = 0;
  // Without this a layer set up again would count as already running and its delay would be
  // ignored.
  e.layerStarted[l] = 0;
  e.layerPulseFromAngle[l] = 0;
  e.layerPulseRunAngle[l] = 0;
  e.layerPulseToAngle[l] = 0;
  e.layerPulseOn[l] = 0;
  e.layerMotionType[l] = 0;
  delete g_layerDib[l];
  g_layerDib[l] = nullptr;
}

// Clears more than the layers: the character motions, the quake, the overlay with its picture and
// the button hover state also go back to rest, as do the layer values held in g_app.
void CScrEngine::ResetLiveStage() {
  for (int l = 0; l < kPictureLayers; ++l) ClearLayer(*this, l);
  layerMask = 0;
  pulseUsed = 0;
  if (g_app) {
    CApp& a = *g_app;
    int16_t* placements[] = {a.layerX,    a.layerY,    a.layerWidth,    a.layerHeight, a.layerSrcX,
                             a.layerSrcY, a.layerSrcWidth, a.layerSrcHeight, a.layerAlpha};
    // Inside the loop p is only a pointer, so sizeof p would not give the array size. The size of
    // layerX is used for all nine, which requires them to have the same length and element type.
    for (int16_t* p : placements) std::memset(p, 0, sizeof a.layerX);
    std::memset(a.layerSpare1, 0, sizeof a.layerSpare1);
    std::memset(a.layerSpare2, 0, sizeof a.layerSpare2);
    std::memset(a.layerAlphaCopy, 0, sizeof a.layerAlphaCopy);
    std::memset(a.layerName, 0, sizeof a.layerName);
  }
  std::memset(charMotionPhase, 0, sizeof charMotionPhase);
  std::memset(charMotionSprite, 0, sizeof charMotionSprite);
  std::memset(charMotionKind, 0, sizeof charMotionKind);
  std::memset(charMotionFromX, 0, sizeof charMotionFromX);
  std::memset(charMotionToX, 0, sizeof charMotionToX);
  std::memset(charMotionFromY, 0, sizeof charMotionFromY);
  std::memset(charMotionToY, 0, sizeof charMotionToY);
  std::memset(charMotionFromAlpha, 0, sizeof charMotionFromAlpha);
  std::memset(charMotionToAlpha, 0, sizeof charMotionToAlpha);
  std::memset(charMotionDuration, 0, sizeof charMotionDuration);
  std::memset(charMotionX, 0, sizeof charMotionX);
  std::memset(charMotionAngle, 0, sizeof charMotionAngle);
  std::memset(charMotionStartTime, 0, sizeof charMotionStartTime);
  std::memset(charMotionElapsed, 0, sizeof charMotionElapsed);
  std::memset(charMotionActive, 0, sizeof charMotionActive);
  std::memset(charMotionTurnStep, 0, sizeof charMotionTurnStep);
  // With quakeKind back at 0 and no mask, DrawLayer draws into the back buffer again instead of
  // the stage.
  quakeActive = quakeRepeat = quakeKind = 0;
  quakeStartTime = quakePeriod = 0;
  quakeAmplitude = 0;
  quakePhase = 0;
  overlayKind = 0;
  overlayScroll = 0;
  overlayTime = 0;
  delete g_dibOverlay;
  g_dibOverlay = nullptr;
  hoveredButton = prevHoveredButton = 0;
}

const SScrCommand* CScrEngine::CmdLayerClear(const SScrCommand* c) {
  const int l = c->b2;
  if (l >= kPictureLayers) return SkipCommand("Bad Layer Number", c, l);
  currentLayer = c->b2;
  // The mask is shared by all layers and stays as it is; CmdLayerReset is the command that also
  // turns it off.
  ClearLayer(*this, l);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdLayerReset(const SScrCommand* c) {
  for (int l = 0; l < kPictureLayers; ++l) ClearLayer(*this, l);
  layerMask = 0;
  windowShown = 0;
  SetRepaintWhole();
  CDib* copy = new CDib();
  copy->Create(hwnd, kScreenW, kScreenH, 32);
  // Black first, so that the copy has defined contents even when there is no screen surface to
  // copy from.
  copy->Fill(0, nullptr);
  if (cdib[CDIB_SCREEN]) BltRect(copy, 0, 0, cdib[CDIB_SCREEN], 0, 0, kScreenW, kScreenH);
  delete cdib[CDIB_STAGE_COPY];
  cdib[CDIB_STAGE_COPY] = copy;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// Draws the layers permanently into the picture beneath them, at their current rectangles. If the
// top bit of b2 is set nothing is drawn and the script simply goes on.
const SScrCommand* CScrEngine::CmdLayerFlatten(const SScrCommand* c) {
  if ((c->b2 & 0x80) == 0) {
    // "Up to" a number past the ten layers means all of them.
    const int last = std::min<int>(c->b2, kPictureLayers - 1);
    // Both surfaces get the layers. Drawn into the back buffer alone, they would vanish as soon as
    // DrawLayers or RestoreBox copied the screen over it.
    CDib* targets[2] = {cdib[CDIB_SCREEN], cdib[CDIB_BACK_BUFFER]};
    for (int l = 0; l <= last; ++l) {
      CDib* pic = g_layerDib[l];
      if (!pic) continue;
      // The level is the one the pulse ends on, whatever the clock says now: from 0 to 90 degrees
      // with a maximum of 256 gives 256, while an end at 0 degrees gives 0 and the layer is
      // skipped.
      const double a = (layerPulseFromAngle[l] + static_cast<double>(layerPulseToAngle[l])) * kPi / 180.0;
      const int64_t level = Trunc(std::sin(a) * layerMaxAlpha[l]);
      if (level <= 0) continue;  // a negative level would read as an opaque one
      const int x = layerRect[V_X][l], y = layerRect[V_Y][l], w = layerRect[V_W][l], h = layerRect[V_H][l];
      const int sx = layerRect[V_SX][l], sy = layerRect[V_SY][l], sw = layerRect[V_SW][l],
                sh = layerRect[V_SH][l];
      for (CDib* t : targets) {
        if (!t) continue;
        // A picture loaded from 32 bits has alpha of its own, which is combined with the level;
        // other depths are blended by the level alone.
        if (pic->GetSourceBitDepth() == 32)
          BltStretchAlphaLevel(t, x, y, w, h, pic, sx, sy, sw, sh, static_cast<int>(level));
        else
          BltStretchBlend(t, x, y, w, h, pic, 0, sx, sy, sw, sh, static_cast<int>(level));
      }
    }
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// -------------------------------------------------------------- per frame

void CScrEngine::UpdateLayer(int l) {
  if (l < 0 || l >= kPictureLayers) return;
  const uint32_t now = Now();
  // The subtraction is unsigned, so the comparison stays right when the millisecond clock wraps
  // past its 32-bit limit.
  if (now - layerStartTime[l] >= layerDelay[l] && !layerStarted[l]) {
    layerStarted[l] = 1;
    layerMotionStart[l] = now;
    layerPulseStart[l] = now;
    // What was computed while the delay ran belongs to no drawn frame: the
    // motion starts from its start values.
    if (layerDuration[l] != 0)
      for (int v = 0; v < V_COUNT; ++v) layerRect[v][l] = layerFrom[v][l];
    return;
  }
  const uint32_t tm = now - layerMotionStart[l];
  const uint32_t tp = now - layerPulseStart[l];

  if (layerPulseOn[l]) {
    const uint32_t T = layerPulseTime[l];
    const int64_t a0 = layerPulseFromAngle[l], a1 = layerPulseToAngle[l];
    const int max = layerMaxAlpha[l], min = layerMinAlpha[l];
    // Past its time the pulse holds the sine of its end angle, so an end at 90 degrees keeps the
    // layer at its maximum.
    if (tp > T) {
      layerAlpha[l] = To16(Trunc(std::sin(static_cast<double>(a0 + a1) * kPi / 180.0) * max));
    } else {
      // The added 1 keeps the divisor above 0 when the pulse time is 0. With angles 0 to 180, a
      // time of 1000 and a maximum of 256, at 500 d is 180 * 500 / 1001 = 89 and the level is 255,
      // close to the peak.
      int64_t d = Scale(a1 - a0, tp, uint64_t{T} + 1);
      if (a1 >= a0 && d > a1) d = a1;
      const double angle = static_cast<double>(a0 + d) * kPi / 180.0;
      const int64_t swing = Trunc(std::sin(angle) * (max - min));
      layerAlpha[l] = To16(min + (swing < 0 ? -swing : swing));
    }
  }

  const uint32_t D = layerDuration[l];
  if (D == 0) return;
  if (layerFixedAngle[l] != 0)
    layerAngle[l] = layerFixedAngle[l];
  else
    layerAngle[l] = FoldAngle(layerFromAngle[l] + Scale(int64_t{layerToAngle[l]} - layerFromAngle[l], tp, D));

  const int type = layerMotionType[l];
  const int64_t E = layerEaseRange[l];
  // Progress along the curve in degrees, from 0 to the ease range. With a range of 90 and a
  // duration of 1000, at 500 p is 44; on the sine curve a value going from 0 to 800 is then at
  // 555.
  const int64_t p = std::min(E, Scale(E, tm, uint64_t{D} + 1));
  const int64_t pX = std::min(E, Scale(E, tm, D));  // LAYER_MOTION_SINE_X's own progress
  const int64_t q = std::min<int64_t>(90, Scale(90, tm, uint64_t{D} + 1));
  switch (type) {
    case LAYER_MOTION_SINE:
    case LAYER_MOTION_COSINE:
    case LAYER_MOTION_LOG:
    case LAYER_MOTION_LOG_COSINE:
    case LAYER_MOTION_SINE_Y:
      // No whole degree has passed yet, so the rectangle keeps the values it has. With an ease
      // range of 0, p never leaves 0 and the layer stays where it is.
      if (p == 0) return;
      break;
    case LAYER_MOTION_SINE_X:
      if (pX == 0) return;
      break;
    case LAYER_MOTION_DECAYING_WAVE:
    case LAYER_MOTION_GROWING_WAVE:
      if (q == 0) return;
      break;
    default:
      break;
  }
  auto sineOf = [](int64_t deg) { return SinDeg(static_cast<int>(deg % 360)); };
  for (int v = 0; v < V_COUNT; ++v) {
    const int64_t F = layerFrom[v][l], G = layerTo[v][l];
    // A value whose start equals its target is not rewritten, so it keeps what layerRect already
    // holds.
    if (F == G) continue;
    const double span = static_cast<double>(G - F);
    // The product is taken in 64 bits. From 0 to 800 with a duration of 999, the value at 250 is
    // 800 * 250 / 1000 = 200. It keeps growing after the duration, which is why the limit below is
    // needed.
    const int64_t linear = F + (G - F) * static_cast<int64_t>(tm) / (int64_t{D} + 1);
    int64_t r;
    switch (type) {
      case LAYER_MOTION_SINE: r = Trunc(F + sineOf(p) * span); break;
      case LAYER_MOTION_COSINE: r = Trunc(F + sineOf(p + 90) * span); break;
      // Rises fast and then levels off: at 30 degrees the sine is 0.5 and log10(5.5) is 0.74, so
      // about three quarters of the way is already done.
      case LAYER_MOTION_LOG: r = Trunc(F + std::log10(9 * sineOf(p) + 1) * span); break;
      // Counts back from the target and starts slowly: near 0 degrees the logarithm is 1, which
      // gives the start value, and at 90 degrees it is 0, which gives the target.
      case LAYER_MOTION_LOG_COSINE: r = Trunc(G + std::log10(9 * sineOf(p + 90) + 1) * -span); break;
      case LAYER_MOTION_DECAYING_WAVE:
        // The first factor falls from 1 toward 0 as q nears 90, so the swing dies out and the
        // value settles at its start, not at its target.
        r = Trunc(F + sineOf(q + 90) * std::sin(static_cast<double>(p) * kPi / 90.0) * span);
        break;
      case LAYER_MOTION_GROWING_WAVE:
        // Here the swing widens with q. The second sine runs at two degrees for each step of p, so
        // an ease range of 45 ends at a full swing, on the target.
        r = Trunc(F + sineOf(q) * std::sin(static_cast<double>(p) * kPi / 90.0) * span);
        break;
      case LAYER_MOTION_SINE_X:
        // Only the horizontal position and width follow the curve; the vertical values and the
        // source rectangle move linearly.
        r = (v == V_X || v == V_W) ? Trunc(F + sineOf(pX) * span) : linear;
        break;
      case LAYER_MOTION_SINE_Y:
        r = (v == V_Y || v == V_H) ? Trunc(F + sineOf(p) * span) : linear;
        break;
      default: r = linear; break;
    }
    // Limited at the target, before the value is narrowed to 16 bits, so
    // that a long-finished motion cannot wrap around.
    if (F > G && r <= G) r = G;
    if (F < G && r >= G) r = G;
    layerRect[v][l] = To16(r);
  }
}

void CScrEngine::DrawLayer(int l) {
  if (l < 0 || l >= kPictureLayers) return;
  CDib* pic = g_layerDib[l];
  if (!pic) return;
  // The frame on which a layer starts only sets its clocks; its values are
  // those of the wait before it, so it is drawn from the next frame on.
  const bool wasStarted = layerStarted[l] != 0;
  // Has to run before the level and rectangle are read below, since it computes both for this
  // frame.
  UpdateLayer(l);
  if (!wasStarted || layerAlpha[l] <= 0) return;
  if (!HasPixels(pic)) return;
  CDib* stage = cdib[CDIB_STAGE];
  CDib* back = cdib[CDIB_BACK_BUFFER];
  // A mask or quake kind 10 shows the finished stage at the end of DrawLayers, so in those cases
  // the layers are gathered there instead of going straight to the back buffer.
  CDib* target = (quakeKind == 10 || layerMask != 0) ? stage : back;
  if (!target) return;

  const int a = layerAlpha[l];
  const int type = layerMotionType[l];
  const int x = layerRect[V_X][l], y = layerRect[V_Y][l], w = layerRect[V_W][l], h = layerRect[V_H][l];
  const int sx = layerRect[V_SX][l], sy = layerRect[V_SY][l], sw = layerRect[V_SW][l], sh = layerRect[V_SH][l];
  // The same weight is repeated in the three colour bytes. A level of 64 gives 0xC0C0C0 for the
  // target and 0x404040 for the picture, together 256 in each byte.
  const uint32_t dstFactor = static_cast<uint32_t>(256 - a) * 0x010101u;
  const uint32_t srcFactor = static_cast<uint32_t>(a) * 0x010101u;
  const POINT srcQuad[4] = {{sx, sy}, {sx + sw, sy}, {sx, sy + sh}, {sx + sw, sy + sh}};

  if (pic->GetSourceBitDepth() == 32) {
    if (type == LAYER_DRAW_ADD) {
      if (g_blend) g_blend->StretchAddAlpha(target, x, y, w, h, pic, sx, sy, sw, sh, a);
    } else if (layerFromAngle[l] == 0) {
      if (quakeKind == 11) {
        if (g_blend && stage) g_blend->StretchAddAlpha(stage, x, y, w, h, pic, sx, sy, sw, sh, a);
      } else if (quakeKind == 12) {
        if (g_blend && back) g_blend->StretchAddAlpha(back, x, y, w, h, pic, sx, sy, sw, sh, a);
      } else {
        // Levels of 0 and below have returned already, so a - 1 cannot be negative; a level of 256
        // is passed as 255.
        BltStretchAlphaLevel(target, x, y, w, h, pic, sx, sy, sw, sh, a - 1);
      }
    } else {
      // Turned opaquely into a clear work surface, so that only the picture
      // carries alpha, then laid over the target by that alpha.
      CDib* work = g_layerDib[10];
      POINT quad[4];
      if (!HasPixels(work) || !RotatedQuad(quad, x, y, w, h, sx, sy, sw, sh, layerAngle[l])) return;
      // Whatever the last turned picture left here would otherwise be blended in again with this
      // one.
      work->Fill(work->GetFillColor(), nullptr);
      work->MapQuad(pic, srcQuad, quad, nullptr, 0);
      target->BltAlphaBlend(work, 0, 0, dstFactor, srcFactor, nullptr, nullptr, nullptr);
    }
    return;
  }
  if (type == LAYER_DRAW_ADD) {
    if (g_blend) g_blend->StretchAdd(target, x, y, w, h, pic, sx, sy, sw, sh, a);
  } else if (type == LAYER_DRAW_MULTIPLY) {
    if (!g_blend) return;
    // Under quake kind 10 a multiplying layer is added to the stage instead, stretched to its
    // rectangle.
    if (quakeKind == 10)
      g_blend->StretchAdd(stage, x, y, w, h, pic, sx, sy, sw, sh, a);
    else
      g_blend->Multiply(target, x, y, pic, sx, sy, sw, sh, a);
  } else if (layerFromAngle[l] != 0) {
    POINT quad[4];
    if (!RotatedQuad(quad, x, y, w, h, sx, sy, sw, sh, layerAngle[l])) return;
    target->MapQuadBlend(pic, srcQuad, quad, dstFactor, srcFactor, nullptr, 0);
  } else {
    BltStretchBlend(target, x, y, w, h, pic, 0, sx, sy, sw, sh, a);
  }
}

// Layer l's current destination rectangle as left, top, right, bottom.
static RECT LayerRectOf(const CScrEngine& e, int l) {
  const int x = e.layerRect[V_X][l], y = e.layerRect[V_Y][l];
  return RECT{x, y, x + e.layerRect[V_W][l], y + e.layerRect[V_H][l]};
}

// The box enclosing `first`'s rectangle and those of every started layer
// with a picture, cut to the screen; empty when first is not a layer.
static RECT LayersBox(const CScrEngine& e, int first) {
  if (first < 0 || first >= kPictureLayers) return RECT{0, 0, 0, 0};
  RECT box = LayerRectOf(e, first);
  for (int l = 0; l < kPictureLayers; ++l) {
    // A layer still in its delay has not been drawn, so it leaves nothing to clean up.
    if (!g_layerDib[l] || !e.layerStarted[l]) continue;
    const RECT r = LayerRectOf(e, l);
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  // Cutting both edges makes a box that is wholly off the screen empty: 900 to 1000 becomes 800 to
  // 800, and RestoreBox then copies nothing.
  box.left = std::clamp<int>(box.left, 0, kScreenW);
  box.right = std::clamp<int>(box.right, 0, kScreenW);
  box.top = std::clamp<int>(box.top, 0, kScreenH);
  box.bottom = std::clamp<int>(box.bottom, 0, kScreenH);
  return box;
}

// Erases the layers inside the box by copying the clean screen picture over the back buffer.
static void RestoreBox(const RECT& box) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  BltRect(cdib[CDIB_BACK_BUFFER], box.left, box.top, cdib[CDIB_SCREEN], box.left, box.top, w, h);
}

void CScrEngine::DrawLayers() {
  CDib* back = cdib[CDIB_BACK_BUFFER];
  CDib* screen = cdib[CDIB_SCREEN];
  const int mode = g_app ? int{g_app->mode} : int{MODE_MESSAGE};
  if (mode == MODE_WAIT_MOTION) {
    // Taken before the layers move, so the rectangles are still those of the previous frame, which
    // is the area to be erased.
    const RECT box = LayersBox(*this, 0);
    layerBounds = LayerRectOf(*this, 0);
    bool turned = false;
    // LayersBox treats x and y as the top-left corner, but a turned picture is centred there and
    // its corners reach outside the rectangle. One turned layer is therefore enough to restore the
    // whole screen.
    for (int l = 0; l < kPictureLayers; ++l) turned = turned || layerFromAngle[l] != 0;
    if (turned)
      BltRect(back, 0, 0, screen, 0, 0, kScreenW, kScreenH);
    else if (quakeKind != 10 && layerMask == 0)
      RestoreBox(box);
    SetRepaintWhole();
  } else if (mode != MODE_MESSAGE) {
    SetRepaintWhole();
    layerBounds = LayerRectOf(*this, 0);
    BltRect(back, 0, 0, screen, 0, 0, kScreenW, kScreenH);
  }

  // Ascending order puts higher layer numbers on top.
  for (int l = 0; l < kPictureLayers; ++l) DrawLayer(l);

  if (layerMask != 0 && back && cdib[CDIB_STAGE] && screen)
    DrawTransition(kMaskWipeEffect, back, cdib[CDIB_STAGE], screen, 0, 0, 0, 0, kScreenW, kScreenH,
                   layerAlpha[0], 0);

  if (quakeActive) {
    if (quakeKind != 10) {
      SetRepaintWhole();
    } else if (CDib* stage = cdib[CDIB_STAGE]; stage && back) {
      // The stage, with the layers drawn into it, shown turned and enlarged.
      const POINT corners[4] = {{0, 0}, {kScreenW, 0}, {0, kScreenH}, {kScreenW, kScreenH}};
      // quakePeriod serves here as the turning angle in degrees.
      const double r = static_cast<double>(quakePeriod % 360) * kPi / 180.0;
      const double c = std::cos(r), s = std::sin(r);
      POINT quad[4];
      for (int k = 0; k < 4; ++k) {
        // The stage is enlarged by 1.2 about its middle and placed with its centre at (350, 350).
        // At angle 0 the corner (0, 0) is moved by (-480, -360) to (-130, -10) and the opposite
        // corner lands at (830, 710), so the screen is still covered.
        const int dx = (corners[k].x - 400) * 960 / 800, dy = (corners[k].y - 300) * 720 / 600;
        quad[k].x = 350 + static_cast<int>(Trunc(c * dx - s * dy));
        quad[k].y = 350 + static_cast<int>(Trunc(s * dx + c * dy));
      }
      back->MapQuadBlend(stage, corners, quad, 0, 0xFFFFFFu, nullptr, 0);
      // The layers are drawn into the stage afresh on the next frame, so this frame's must be gone
      // by then.
      stage->Fill(stage->GetFillColor(), nullptr);
    }
  }
}

// Waits in two steps. Step 0 ends on time, a click, Ctrl or the setting against screen effects;
// the script resumes only on the following call, so a frame can be composed in between.
void CScrEngine::StepWaitMotion() {
  if (step == 0) {
    if (Now() - motionWaitStart >= motionWaitTime) step = 1;
    bool click = false;
    if (g_mouseState && g_mouseState->leftButton) {
      // The click is used up here, so that it does not also act on whatever the script does next.
      g_mouseState->leftButton = 0;
      click = true;
    }
    if (CtrlHeld() || g_config.noScreenEffects || click) {
      int first = -1;
      for (int l = 0; l < kPictureLayers && first < 0; ++l)
        if (g_layerDib[l]) first = l;
      // Where the layers were drawn last is cleaned; the frame's compose then
      // draws them at their targets.
      RestoreBox(LayersBox(*this, first));
      for (int l = 0; l < kPictureLayers; ++l) {
        if (!g_layerDib[l]) continue;
        for (int v = 0; v < V_COUNT; ++v) layerRect[v][l] = layerTo[v][l];
        // With a duration of 0 UpdateLayer returns before it computes the rectangle, so the
        // targets set above are not overwritten by the unfinished motion.
        layerDuration[l] = 0;
      }
      if (first >= 0) layerBounds = LayerRectOf(*this, first);
      step = 1;
    }
    return;
  }
  step = 0;
  SetMode(MODE_SCRIPT);
}
