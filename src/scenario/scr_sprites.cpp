// Character sprites: loading them into their slots, standing them on the
// stage, rebuilding the stage from the App's records, and the five motion
// slots that animate a sprite between two positions and levels while the
// message window composes the screen.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "assets/paths.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"
#include "state/sysinfo.h"

CDib* g_dibCharBack = nullptr;

namespace {

using scr_util::Now;
using scr_util::SetMode;

enum {
  CHAR_MOTION_LINEAR = 0,
  CHAR_MOTION_LOG = 1,
  CHAR_MOTION_BOB = 2,
  CHAR_MOTION_SHAKE = 3,
  CHAR_MOTION_TURN = 4,
};

// Motion phases.
enum { PHASE_START = 0, PHASE_RUN = 1, PHASE_FINISH = 2, PHASE_BOB = 3 };

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kNameRecord = 128;  // bytes of a CApp::spriteName record
constexpr double kPi = 3.14159265358979323846;

// A record read up to its first zero byte and never past its end, so that a
// record from a save without one stays inside it.
std::string RecordName(const char* record) { return std::string(record, strnlen(record, kNameRecord)); }

CDib* LoadCharaPicture(HWND hwnd, const std::string& name) {
  CDib* d = new (std::nothrow) CDib();
  if (d) d->LoadFile(hwnd, (CPathTable::GetPath(PATH_CHARA) + name).c_str());
  return d;
}

void ReplaceSprite(int slot, CDib* d) {
  if (g_spriteDib[slot] != d) delete g_spriteDib[slot];
  g_spriteDib[slot] = d;
}

// The whole sprite at level, its top at y and its centre at x.
void DrawSprite(CDib* dst, CDib* sprite, int x, int y, int level) {
  if (!sprite) return;
  const int w = sprite->GetWidth(), h = sprite->GetHeight();
  BltRectAlphaLevel(dst, x - w / 2, y, sprite, 0, 0, w, h, level);
}

// elapsed * scale / duration, truncated; a duration of 0 or less is over at
// once.
int64_t Scaled(uint32_t elapsed, int64_t scale, int32_t duration) {
  if (duration <= 0) return scale;
  return static_cast<int64_t>(elapsed) * scale / duration;
}

// from + elapsed * (to - from) / duration, truncated toward zero.
int Lerp(int from, int to, uint32_t elapsed, int32_t duration) {
  if (duration <= 0) return to;
  return from + static_cast<int>(static_cast<int64_t>(elapsed) * (to - from) / duration);
}

int ToDegrees(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// The eased share 0..1 of a move at a progress angle of 0..90 degrees.
double EaseLog(int64_t degrees) { return std::log10(9.0 * SinDeg(ToDegrees(degrees)) + 1.0); }

int SineOffset(int64_t degrees, double amplitude) {
  return static_cast<int>(std::trunc(std::sin(static_cast<double>(degrees) * kPi / 180.0) * amplitude));
}

// The turned picture of a sprite: "_r" before the extension of its file name.
std::string TurnedName(const std::string& name) {
  size_t nameStart = 0, dot = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 0x80 && c <= 0xA0) || c >= 0xE0) {
      ++i;  // the trail byte may look like a separator
      continue;
    }
    if (c == '\\' || c == '/') {
      nameStart = i + 1;
      dot = std::string::npos;
    } else if (c == '.') {
      dot = i;
    }
  }
  if (dot == std::string::npos || dot < nameStart) return name + "_r";
  return name.substr(0, dot) + "_r" + name.substr(dot);
}

// The turn motion swaps the picture of character slot 0, whichever slot
// turns: to its turned picture, and back to its own.
void SwapTurnPicture(HWND hwnd, bool turned) {
  if (!g_app) return;
  const std::string name = RecordName(g_app->spriteName[0]);
  if (name.empty()) return;
  CDib* d = LoadCharaPicture(hwnd, turned ? TurnedName(name) : name);
  if (d) ReplaceSprite(0, d);
}

void ClearPlacement(int slot) {
  if (!g_app) return;
  g_app->spriteX[slot] = 0;
  g_app->spriteShown[slot] = 0;
  g_app->spriteFace[slot] = 0;
}

void RecordPlacement(int slot, int x, int face) {
  if (!g_app) return;
  g_app->spriteX[slot] = static_cast<int16_t>(x);
  g_app->spriteShown[slot] = 1;
  g_app->spriteFace[slot] = static_cast<uint8_t>(face);
}

}  // namespace

const SScrCommand* CScrEngine::CmdLoadChar(const SScrCommand* c) {
  const int slot = c->b2;
  if (slot >= kSpriteCount) return SkipCommand("Bad Slot Number", c, c->b2);
  const std::string name(c->Text(), strnlen(c->Text(), static_cast<size_t>(c->TextLength())));
  if (name.size() >= kNameRecord) return SkipCommand("Bad Picture Name", c, static_cast<long>(name.size()));
  if (g_app) {
    std::memset(g_app->spriteName[slot], 0, kNameRecord);
    std::memcpy(g_app->spriteName[slot], name.data(), name.size());
    ClearPlacement(slot);
  }
  // A picture that cannot be read leaves an empty surface that draws nothing.
  ReplaceSprite(slot, LoadCharaPicture(hwnd, name));
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdPutChar(const SScrCommand* c) {
  const int slot = c->b2;
  if (slot >= kSpriteCount) return SkipCommand("Bad Slot Number", c, c->b2);
  const int x = c->Word(4), y = c->Word(6);
  lastPutCharPos = static_cast<uint32_t>(c->Dword(4));
  CDib* sprite = g_spriteDib[slot];
  if (!sprite) {
    plat::MessageBox("Not Base", "Error", plat::kBoxOk);
    return c->Next();
  }
  RecordPlacement(slot, x, c->b3);
  CDib* stage = cdib[CDIB_STAGE];
  if (!stage)
    plat::MessageBox("Not cdib[1]", "Error:SetScrCharSet", plat::kBoxOk);
  else
    DrawSprite(stage, sprite, x, y, 255);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdPlaceChar(const SScrCommand* c) {
  const int n = c->b2;
  // n is a surface slot and a character slot at once.
  if (n >= kSpriteCount) return SkipCommand("Bad Slot Number", c, c->b2);
  currentLayer = c->b2;
  effectNumber = c->b3;
  effectParam = c->Dword(4);
  const int x = static_cast<int16_t>(lastPutCharPos & 0xFFFF);
  const int y = static_cast<int16_t>(lastPutCharPos >> 16);
  CDib* picture = cdib[n];
  if (picture) {
    RecordPlacement(n, x, c->b3);
    CDib* stage = cdib[CDIB_STAGE];
    if (stage) {
      const int w = picture->GetWidth(), h = picture->GetHeight();
      BltRectAlpha(stage, x - w / 2, y, picture, 0, 0, w, h);
    } else {
      plat::MessageBox("Not cdib[1]", "Error:SetScrCharSet", plat::kBoxOk);
    }
  } else {
    plat::MessageBox("Not Frame", "Error:SetScrCharSet", plat::kBoxOk);
  }
  step = 0;
  SetMode(MODE_CROSSFADE_KEEP_WINDOW);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdCharMotion(const SScrCommand* c) {
  const int n = c->b2;
  if (n >= kCharMotionSlots) return SkipCommand("Bad Motion Number", c, n);
  charMotionSprite[n] = c->b2;
  charMotionKind[n] = c->b3;
  charMotionFromX[n] = c->Word(4);
  charMotionFromY[n] = c->Word(6);
  charMotionToX[n] = c->Word(8);
  charMotionToY[n] = c->Word(10);
  charMotionFromAlpha[n] = c->Word(12);
  charMotionToAlpha[n] = c->Word(14);
  charMotionDuration[n] = c->Dword(16);
  charMotionStartTime[n] = Now();
  charMotionElapsed[n] = 0;
  charMotionTurnStep[n] = 0;
  charMotionActive[n] = 1;
  charMotionPhase[n] = PHASE_START;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdCharMotionEnd(const SScrCommand* c) {
  const int n = c->b2;
  if (n >= kCharMotionSlots) return SkipCommand("Bad Motion Number", c, n);
  if (charMotionKind[n] == CHAR_MOTION_BOB) {
    // A bob stops where it is, without a finishing frame.
    charMotionPhase[n] = PHASE_FINISH;
    charMotionActive[n] = 0;
  } else if (charMotionActive[n] && charMotionPhase[n] <= PHASE_RUN) {
    charMotionPhase[n] = PHASE_FINISH;
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

bool CScrEngine::SetScrCharSet(CDib* target) {
  if (!g_app) return true;
  for (int slot = 0; slot < kSpriteCount; ++slot) {
    const std::string name = RecordName(g_app->spriteName[slot]);
    if (name.empty()) continue;
    CDib* d = LoadCharaPicture(hwnd, GetPathFileName(name));
    if (!d) {
      plat::MessageBox("Not Frame", "Error:SetScrCharSet", plat::kBoxOk);
      continue;
    }
    ReplaceSprite(slot, d);
    if (g_app->spriteShown[slot]) DrawSprite(target, d, g_app->spriteX[slot], 0, 255);
  }
  return true;
}

void CScrEngine::AnimateCharSprites() {
  CDib* back = cdib[CDIB_BACK_BUFFER];
  CDib* screen = cdib[CDIB_SCREEN];
  for (int n = 0; n < kCharMotionSlots; ++n) {
    if (!charMotionActive[n]) continue;
    const int fromX = charMotionFromX[n], toX = charMotionToX[n];
    const int fromLevel = charMotionFromAlpha[n], toLevel = charMotionToAlpha[n];
    const int32_t duration = charMotionDuration[n];
    const uint32_t elapsed = Now() - charMotionStartTime[n];
    charMotionElapsed[n] = static_cast<int32_t>(elapsed);
    auto draw = [&](int x, int y, int level) { DrawSprite(back, g_spriteDib[n], x, y, level); };

    switch (charMotionPhase[n]) {
      case PHASE_START: {
        if (g_app) {
          g_app->spriteX[n] = static_cast<int16_t>(toX);
          g_app->spriteShown[n] = 1;
        }
        charMotionPhase[n] = PHASE_RUN;
        // The screen goes back to the stage without sprites; the snapshot
        // shows the sprite where the motion will leave it.
        CDib* backup = cdib[CDIB_BACKUP];
        if (screen && backup) BltRect(screen, 0, 0, backup, 0, 0, kScreenW, kScreenH);
        delete g_dibCharBack;
        g_dibCharBack = new CDib();
        g_dibCharBack->Create(hwnd, kScreenW, kScreenH, 32);
        g_dibCharBack->Fill(0, nullptr);
        BltRect(g_dibCharBack, 0, 0, screen, 0, 0, kScreenW, kScreenH);
        DrawSprite(g_dibCharBack, g_spriteDib[n], toX, 0, toLevel);
        break;
      }

      case PHASE_RUN: {
        const int level = Lerp(fromLevel, toLevel, elapsed, duration);
        const bool moved = Scaled(elapsed, 255, duration) >= 255;
        const int linearX = Lerp(fromX, toX, elapsed, duration);
        switch (charMotionKind[n]) {
          case CHAR_MOTION_LINEAR:
          case CHAR_MOTION_LOG: {
            if (moved) {
              draw(toX, 0, toLevel);
              charMotionPhase[n] = PHASE_FINISH;
              break;
            }
            int x = linearX;
            if (charMotionKind[n] == CHAR_MOTION_LOG)
              x = static_cast<int>(fromX + EaseLog(Scaled(elapsed, 90, duration)) * (toX - fromX));
            draw(x, 0, level);
            break;
          }
          case CHAR_MOTION_BOB: {
            const int64_t a = Scaled(elapsed, 180, duration);
            charMotionAngle[n] = ToDegrees(a);
            const int y = SineOffset(a, 12);
            if (a > 179) charMotionStartTime[n] = Now();
            if (moved) {
              draw(toX, y, toLevel);
              charMotionPhase[n] = PHASE_BOB;
            } else {
              draw(linearX, y, level);
            }
            break;
          }
          case CHAR_MOTION_SHAKE: {
            const int64_t a = Scaled(elapsed, 360, duration);
            charMotionAngle[n] = ToDegrees(a);
            const int y = std::abs(SineOffset(a, 16));
            if (a > 359) charMotionPhase[n] = PHASE_FINISH;
            if (moved)
              draw(toX, y, toLevel);
            else
              draw(linearX, y, level);
            break;
          }
          case CHAR_MOTION_TURN: {
            const int gap = static_cast<int16_t>(2 * (toX - fromX));
            const int turnStep = charMotionTurnStep[n];
            const int64_t p = Scaled(elapsed, 90, turnStep == 2 ? duration / 2 : duration);
            double x = fromX;
            if (turnStep == 0)
              x = fromX + EaseLog(p) * gap;  // past the start by the whole distance
            else if (turnStep == 1)
              x = fromX + gap * (1.0 - EaseLog(p));  // back to the start
            else
              x = fromX + EaseLog(p) * gap / 2;  // on to the target
            charMotionX[n] = static_cast<int16_t>(x);
            if (p >= 90) {
              charMotionTurnStep[n] = static_cast<uint8_t>(turnStep + 1);
              charMotionStartTime[n] = Now();
              charMotionElapsed[n] = 0;
              if (turnStep + 1 == 1) SwapTurnPicture(hwnd, true);
              if (turnStep + 1 == 2) SwapTurnPicture(hwnd, false);
              if (turnStep + 1 > 2) {
                draw(toX, 0, toLevel);
                charMotionTurnStep[n] = 0;
                charMotionPhase[n] = PHASE_FINISH;
                return;  // the other slots wait for the next frame
              }
            }
            draw(static_cast<int>(x), 0, 255);
            break;
          }
          default:
            break;  // not a motion: draws nothing and never ends
        }
        break;
      }

      case PHASE_FINISH:
        // The end state stays on the composed screen.
        draw(toX, 0, toLevel);
        DrawSprite(screen, g_spriteDib[n], toX, 0, toLevel);
        if (toLevel == 0) ClearPlacement(n);
        charMotionActive[n] = 0;
        charMotionPhase[n] = PHASE_START;
        break;

      case PHASE_BOB: {
        const int64_t a = Scaled(elapsed, 180, duration);
        charMotionAngle[n] = ToDegrees(a);
        if (a >= 180) charMotionStartTime[n] = Now();
        draw(toX, SineOffset(a, 12), 255);
        break;
      }

      default:
        break;
    }
  }
}
