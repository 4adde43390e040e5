// The full-screen cards shown between scenes (day card, eye-catch, curtain
// card, announcement card) and the tint fade of the stage. Each card borrows
// slots 1 to 4, times its phases from stepStartTime and hands back a plain
// black (or white) screen.
#include <cstdint>
#include <cstdio>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

using scr_util::Back;
using scr_util::ClearCtrlAndLeft;
using scr_util::CtrlHeld;
using scr_util::DeleteSe;
using scr_util::LeftHeld;
using scr_util::Now;
using scr_util::SetMode;
using scr_util::SetRepaintWhole;

constexpr int kW = 800;
constexpr int kH = 600;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The curtain card's moving parts: band offset 0..799, noise frame 0..17.
int16_t g_curtainScroll = 0;
// Advances in DrawCurtainMotion together with the scroll, and ClearCurtainStatics resets both when
// the card starts and ends.
int16_t g_curtainNoiseFrame = 0;
constexpr int kNoiseFrames = 18;
// Shortest time between two motion steps. A late call still advances by one step only, so slow
// drawing slows the curtain instead of making it jump.
constexpr int kCurtainFrameMs = 16;
// Looping effect of the curtain card, on script effect channel 1.
constexpr int kCurtainSeChannel = 2;

// The caller owns the new surface. In this file it normally goes straight to SetSlot, which takes
// over the ownership.
CDib* NewSolid(uint32_t rgb) {
  CDib* d = new CDib();
  d->Create(nullptr, kW, kH, 32);
  d->Fill(rgb, nullptr);
  return d;
}

// A null source gives a plain black surface, so the callers get a full-size picture to fade from
// even before anything was drawn.
CDib* NewCopy(CDib* src) {
  CDib* d = NewSolid(kBlack);
  if (src) BltRect(d, 0, 0, src, 0, 0, kW, kH);
  return d;
}

// The slot owns its surface: the old one is deleted here, so pointers read from the slot earlier
// are dead afterwards. Storing the pointer the slot already holds must do nothing, or the slot
// would keep a deleted surface.
void SetSlot(int slot, CDib* d) {
  if (cdib[slot] == d) return;
  delete cdib[slot];
  cdib[slot] = d;
}

// A picture that does not load stays an empty surface: drawing it does
// nothing and the card keeps its timing.
void LoadSlot(int slot, const char* name) {
  CDib* d = new CDib();
  d->LoadFile(nullptr, name);
  SetSlot(slot, d);
}

// Both ends are included, so (1, 3) empties slots 1, 2 and 3.
void ReleaseSlots(int first, int last) {
  for (int s = first; s <= last; ++s) SetSlot(s, nullptr);
}

void Show(CDib* src) {
  if (Back() && src) BltRect(Back(), 0, 0, src, 0, 0, kW, kH);
}

// DrawTransition takes the target before the source, the reverse of the order here. Callers raise
// level from 0 and finish with Show(to), so the last frame does not depend on the level reached.
void Crossfade(CDib* from, CDib* to, int level) {
  if (Back() && to) DrawTransition(0, Back(), to, from, 0, 0, 0, 0, kW, kH, level, 0);
}

}  // namespace

// --- phases

namespace {

// The time into the current phase, kept in stepElapsed.
uint32_t PhaseElapsed(CScrEngine& e) {
  // Relies on stepStartTime having been set by NextPhase. The card steps therefore do not call it
  // in step 0, where the start time still belongs to whatever ran before.
  e.stepElapsed = Now() - e.stepStartTime;
  return e.stepElapsed;
}

// elapsed * scale / duration; a phase without a duration is complete.
uint16_t PhaseLevel(uint32_t elapsed, int64_t duration, int64_t scale = 255) {
  // The product is taken in 64 bits so a long phase cannot overflow it. For example, 400 ms of 800
  // at scale 255 gives 127. The result may pass scale when elapsed passes duration, since only
  // 0xFFFF limits it; callers that let that happen clamp it themselves.
  if (duration <= 0) return static_cast<uint16_t>(scale);
  const int64_t l = static_cast<int64_t>(elapsed) * scale / duration;
  return static_cast<uint16_t>(l > 0xFFFF ? 0xFFFF : l);
}

// Evaluated anew on each call, so a key that stays held ends one phase per call and the card still
// walks through all its steps, clean-up included.
bool CutShort(const CScrEngine& e, bool byClick) {
  return CtrlHeld() || e.noTransitions || e.skipMode || (byClick && LeftHeld());
}

// Into the next phase: its clock starts now.
void NextPhase(CScrEngine& e, uint8_t step) {
  // Time by which the old phase overran is dropped, not carried over. Passing the current step
  // again just restarts the clock, which the curtain card uses for its sub-steps.
  e.step = step;
  e.stepStartTime = Now();
  e.stepElapsed = 0;
  e.effectLevel = 0;
}

}  // namespace

// Each call draws one frame of the current step. When a phase ends, its finished layer is drawn
// into slot 1 itself, so the next phase starts from one complete picture and a phase cut short
// leaves the same result as one that ran out.
void CScrEngine::StepDayDisplay() {
  const uint32_t t = step == 0 ? 0 : PhaseElapsed(*this);
  const bool cut = step != 0 && CutShort(*this, false);
  // These are read before the switch, so in step 0 they still name the old surfaces, which the
  // loads there replace. Step 0 must not use them.
  CDib* base = cdib[1];
  CDib* parts = cdib[2];
  CDib* days = cdib[3];
  switch (step) {
    case 0: {
      windowShown = 0;
      SetRepaintWhole();
      // Keeps what is on screen now as the picture the first phase fades from.
      SetSlot(CDIB_SCREEN, NewCopy(Back()));
      LoadSlot(1, "system\\daydisp_base.bmp");
      LoadSlot(2, "system\\day_p.bmp");
      char name[32];
      std::snprintf(name, sizeof name, "system\\daydisp_%02d.bmp", day);
      LoadSlot(3, name);
      NextPhase(*this, 1);
      return;
    }
    case 1:
      if (t < 500 && !cut) {
        effectLevel = PhaseLevel(t, 500);
        Crossfade(cdib[CDIB_SCREEN], base, effectLevel);
        return;
      }
      Show(base);
      NextPhase(*this, 2);
      return;
    case 2:
      if (t < 300 && !cut) {
        effectLevel = PhaseLevel(t, 300);
        // The strip is restored from the base before each blend, otherwise the translucent line
        // would build up from frame to frame.
        BltRect(Back(), 20, 310, base, 20, 310, 760, 6);
        // The line grows from the centre at x = 400: at 150 ms w is 380 and it starts at x = 210.
        // At 0 ms w is 0 and nothing is drawn.
        const int w = static_cast<int>(static_cast<int64_t>(t) * 760 / 300);
        if (w > 0) BltStretchAlphaLevel(Back(), 400 - w / 2, 310, w, 6, parts, 0, 0, 760, 6, 254);
        return;
      }
      BltRectAlphaLevel(base, 20, 310, parts, 0, 0, 760, 6, 254);
      Show(base);
      NextPhase(*this, 3);
      return;
    case 3:
      if (t < 800 && !cut) {
        effectLevel = PhaseLevel(t, 800);
        // This area, y 190 to 549, covers the heading and both halves of the day picture, so all
        // of them are redrawn on a fresh background.
        BltRect(Back(), 20, 190, base, 20, 190, 760, 360);
        BltRectAlphaLevel(Back(), 308, 190, parts, 0, 6, 210, 40, effectLevel);
        // The day picture comes out of the line in both directions. At 400 ms top is 40 and bottom
        // is 22: source rows 0 to 39 stand at y 270 just above the line, and rows 102 to 123 hang
        // at y 316 just below it.
        const int top = static_cast<int>(static_cast<int64_t>(t) * 80 / 800);
        const int bottom = static_cast<int>(static_cast<int64_t>(t) * 44 / 800);
        if (top > 0) BltRectAlpha(Back(), 20, 310 - top, days, 0, 0, 760, top);
        if (bottom > 0) BltRectAlpha(Back(), 20, 316, days, 0, 124 - bottom, 760, bottom);
        return;
      }
      BltRectAlpha(base, 308, 190, parts, 0, 6, 210, 40);
      BltRectAlpha(base, 20, 230, days, 0, 0, 760, 80);
      BltRectAlpha(base, 20, 316, days, 0, 80, 760, 44);
      Show(base);
      NextPhase(*this, 4);
      return;
    case 4:
      // Nothing is drawn during the hold, as the back buffer already has the finished card.
      if (t < 1700 && !cut) return;
      // The screen slot is no longer needed as the fade-in source, so it is reused as the black
      // target of the fade-out and stays as the screen the script goes on with.
      if (cdib[CDIB_SCREEN]) cdib[CDIB_SCREEN]->Fill(kBlack, nullptr);
      NextPhase(*this, 5);
      return;
    case 5:
      if (t < 800 && !cut) {
        effectLevel = PhaseLevel(t, 800);
        Crossfade(base, cdib[CDIB_SCREEN], effectLevel);
        return;
      }
      Show(cdib[CDIB_SCREEN]);
      NextPhase(*this, 6);
      return;
    default:
      ReleaseSlots(1, 3);
      // Must return to 0, because the next card starts with its set-up only from there.
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// Works like the day card, but a click also cuts a phase short and the fade-in starts from black
// instead of the previous screen.
void CScrEngine::StepEyeCatch() {
  // Only the two variants have pictures; any other number shows the first.
  const bool second = effectNumber == 1;
  const uint32_t t = step == 0 ? 0 : PhaseElapsed(*this);
  const bool cut = step != 0 && CutShort(*this, true);
  CDib* base = cdib[1];
  CDib* title = cdib[2];
  switch (step) {
    case 0:
      SetRepaintWhole();
      if (!Back()) Back() = NewSolid(kBlack);
      Back()->Fill(kBlack, nullptr);
      SetSlot(CDIB_SCREEN, NewCopy(Back()));
      LoadSlot(1, second ? "system\\eye_base02.bmp" : "system\\eye_base.bmp");
      LoadSlot(2, second ? "system\\eye_t02.bmp" : "system\\eye_t.bmp");
      NextPhase(*this, 1);
      return;
    case 1:
      if (t < 1000 && !cut) {
        effectLevel = PhaseLevel(t, 1000);
        Crossfade(cdib[CDIB_SCREEN], base, effectLevel);
        return;
      }
      Show(base);
      NextPhase(*this, 2);
      return;
    case 2: {
      if (t < 1000 && !cut) {
        // The fade is over after 750 ms while the movement lasts the full second. At 375 ms the
        // level is 127; from 750 ms on the result is 254 or more and is pinned to 255.
        uint16_t level = PhaseLevel(t, 750, 254);
        if (level >= 254) level = 255;
        effectLevel = level;
        // Over the second s runs from 0 to 31 and drift from 0 to 19, so each part stops one pixel
        // short of the place where the finished title is drawn below.
        const int s = static_cast<int>(t * 32 / 1000);
        const int drift = static_cast<int>(t / 50);
        if (!second) {
          // Only the half that holds the moving title is restored; the rest of the back buffer
          // still shows the base.
          BltRect(Back(), 400, 0, base, 400, 0, 400, 600);
          // Four tiles 90 wide close in vertically: even ones rise from y 282 to 251, odd ones
          // sink from 218 to 249, and the finished title stands at 250.
          for (int i = 0; i < 4; ++i)
            BltRectAlphaLevel(Back(), 430 + i * 90, i % 2 == 0 ? 282 - s : 218 + s, title, i * 90, 0, 90, 110,
                              level);
          BltRectAlpha(Back(), 600 - drift, 226, title, 0, 110, 200, 24);
        } else {
          BltRect(Back(), 0, 0, base, 0, 0, 400, 600);
          // Five strips 22 high close in sideways: even ones move from x -12 to 19, odd ones from
          // 52 to 21, and the finished title stands at 20.
          for (int i = 0; i < 5; ++i)
            BltRectAlphaLevel(Back(), i % 2 == 0 ? s - 12 : 52 - s, 245 + i * 22, title, 0, i * 22, 360, 22, level);
          BltRectAlpha(Back(), 36, 376 - drift, title, 0, 110, 198, 22);
        }
        return;
      }
      if (!second) {
        BltRectAlpha(base, 430, 250, title, 0, 0, 360, 110);
        BltRectAlpha(base, 580, 226, title, 0, 110, 200, 24);
      } else {
        BltRectAlpha(base, 20, 245, title, 0, 0, 360, 110);
        BltRectAlpha(base, 36, 356, title, 0, 110, 198, 22);
      }
      Show(base);
      NextPhase(*this, 3);
      return;
    }
    case 3:
      if (t < 1000 && !cut) return;
      if (cdib[CDIB_SCREEN]) cdib[CDIB_SCREEN]->Fill(kBlack, nullptr);
      // Drops the press that may have ended the hold, so that it does not cut the fade-out as
      // well.
      ClearCtrlAndLeft();
      NextPhase(*this, 4);
      return;
    case 4:
      if (t < 1000 && !cut) {
        effectLevel = PhaseLevel(t, 1000);
        Crossfade(base, cdib[CDIB_SCREEN], effectLevel);
        return;
      }
      Show(cdib[CDIB_SCREEN]);
      ClearCtrlAndLeft();
      NextPhase(*this, 5);
      return;
    default:
      SetSlot(CDIB_SCREEN, NewSolid(kBlack));
      Show(cdib[CDIB_SCREEN]);
      ReleaseSlots(1, 2);
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

namespace {

void ClearCurtainStatics() {
  g_curtainScroll = 0;
  g_curtainNoiseFrame = 0;
}

// The noise between the bands and the two scrolling curtain bands, drawn
// over whatever the sub-step put on the back buffer.
void DrawCurtainMotion(CScrEngine& e, int noiseLevel) {
  // Has to run after the sub-step has drawn, since a full-screen Show or Crossfade would wipe the
  // bands. The time test keeps the speed independent of how often this is called.
  const uint32_t now = Now();
  if (now - e.cardFrameTime >= static_cast<uint32_t>(kCurtainFrameMs)) {
    // Moves 4 pixels a step and wraps after 796, so one round of the 800-pixel band takes 200
    // steps.
    g_curtainScroll = static_cast<int16_t>(g_curtainScroll + 4 > 799 ? 0 : g_curtainScroll + 4);
    g_curtainNoiseFrame =
        static_cast<int16_t>(g_curtainNoiseFrame + 1 > kNoiseFrames - 1 ? 0 : g_curtainNoiseFrame + 1);
    e.cardFrameTime = now;
  }
  CDib* bands = cdib[2];
  CDib* noise = cdib[3];
  // The noise frames lie three to a row on a 400 by 300 grid, of which the upper 220 rows are
  // used. Frame 7 is read from x 400, y 600 and doubled in size to fill y 80 to 519 between the
  // bands.
  const int f = g_curtainNoiseFrame;
  if (noiseLevel > 0)
    BltStretchAlphaLevel(Back(), 0, 80, 800, 440, noise, (f % 3) * 400, (f / 3) * 300, 400, 220, noiseLevel);
  const int c = g_curtainScroll;
  for (int band = 0; band < 2; ++band) {
    const int y = band == 0 ? 0 : 520;
    const int sy = band * 80;
    // A scrolled band is drawn in two pieces. With c = 100, source columns 100 to 799 go to x 0,
    // and columns 0 to 99 fill the remaining 100 pixels from x 700.
    BltRectAlpha(Back(), 0, y, bands, c, sy, 800 - c, 80);
    if (c > 0) BltRectAlpha(Back(), 800 - c, y, bands, 0, sy, c, 80);
  }
}

}  // namespace

// Step 1 holds the whole visible card, split by subStep into fade-in, title, hold and fade-out, so
// that the curtain motion and the noise run on through all four without a restart.
void CScrEngine::StepCurtainCard() {
  switch (step) {
    case 0: {
      SetRepaintWhole();
      LoadSlot(1, "system\\maku_base.bmp");
      SetSlot(CDIB_SCREEN, NewCopy(Back()));
      LoadSlot(2, "system\\maku_w.bmp");
      LoadSlot(3, "system\\noise.bmp");
      char name[32];
      std::snprintf(name, sizeof name, "system\\maku_t_%02d.bmp", curtainCard);
      LoadSlot(4, name);
      // The old channel has to go before the entry is overwritten below. The reference makes the
      // new channel land in g_se itself, where the later steps find it.
      DeleteSe(g_se[kCurtainSeChannel]);
      CSeChannel*& se = g_se[kCurtainSeChannel];
      se = new CSeChannel();
      const bool loaded = se->Load("se\\se054.ogg");
      se->Prepare();
      if (loaded) {
        se->SetVolume(g_config.seVolume);
        se->Play(true);
      }
      ClearCurtainStatics();
      cardFrameTime = Now();
      subStep = 0;
      NextPhase(*this, 1);
      return;
    }
    case 1: {
      const uint32_t t = PhaseElapsed(*this);
      const bool cut = CutShort(*this, true);
      CDib* base = cdib[1];
      int noiseLevel = 254;
      bool done = false;
      switch (subStep) {
        case 0:
          // Also decided on time alone, so the last frame of a sub-step draws the finished picture
          // instead of a partial level.
          done = t >= 800 || cut;
          if (!done) {
            effectLevel = PhaseLevel(t, 800);
            Crossfade(cdib[CDIB_SCREEN], base, effectLevel);
          } else {
            Show(base);
          }
          break;
        case 1:
          done = t >= 800 || cut;
          if (!done) {
            effectLevel = PhaseLevel(t, 800);
            Show(base);
            BltRectAlphaLevel(Back(), 520, 80, cdib[4], 0, 0, 230, 440, effectLevel);
          } else {
            // Draws the title into the base, so the hold and the fade-out carry it along without
            // blending it again.
            BltRectAlpha(base, 520, 80, cdib[4], 0, 0, 230, 440);
            Show(base);
          }
          break;
        case 2:
          done = t >= 2000 || cut;
          Show(base);
          // Runs once, on the frame that ends the hold: it prepares the black target and starts a
          // sound fade as long as the 800 ms picture fade that follows.
          if (done) {
            if (cdib[CDIB_SCREEN]) cdib[CDIB_SCREEN]->Fill(kBlack, nullptr);
            CSeChannel* se = g_se[kCurtainSeChannel];
            if (se && (g_config.seVolume != 0 || !g_config.seOff)) se->FadeOut(800);
          }
          break;
        default:
          done = t >= 800 || cut;
          if (!done) {
            effectLevel = PhaseLevel(t, 800);
            // The noise fades out against the picture: at effectLevel 127 it is drawn at 128.
            // Level 0 on the last frame makes DrawCurtainMotion leave it out.
            noiseLevel = 255 - effectLevel;
            Crossfade(base, cdib[CDIB_SCREEN], effectLevel);
          } else {
            noiseLevel = 0;
            Show(cdib[CDIB_SCREEN]);
          }
          break;
      }
      DrawCurtainMotion(*this, noiseLevel);
      if (done) {
        if (subStep >= 3) {
          NextPhase(*this, 2);
        } else {
          ++subStep;
          // The step stays 1; the call is there to restart the clock and the level for the next
          // sub-step.
          NextPhase(*this, 1);
        }
      }
      return;
    }
    default:
      ClearCurtainStatics();
      // The last frame of step 1 still had the bands drawn over the black, so the black screen is
      // shown once more without them.
      Show(cdib[CDIB_SCREEN]);
      ReleaseSlots(1, 4);
      DeleteSe(g_se[kCurtainSeChannel]);
      // A click that cut the card short is spent here, not on the next message.
      if (g_mouseState) g_mouseState->leftButton = 0;
      step = 0;
      subStep = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// Steps 1, 2, 3 and 7 share one crossfade, while 4 to 6 blend the third picture over the second,
// bring in the text on white and hold it. A click does not shorten this card.
void CScrEngine::StepAnnounceCard() {
  const uint32_t t = step == 0 ? 0 : PhaseElapsed(*this);
  const bool cut = step != 0 && CutShort(*this, false);
  CDib* white = cdib[CDIB_SCREEN];
  switch (step) {
    case 0:
      SetRepaintWhole();
      SetSlot(CDIB_SCREEN, NewSolid(kWhite));
      LoadSlot(1, "system\\ann_base.bmp");
      LoadSlot(2, "system\\ann_base02.bmp");
      LoadSlot(3, "system\\ann_base03.bmp");
      LoadSlot(4, "system\\ann_moji.bmp");
      NextPhase(*this, 1);
      return;
    case 1:
    case 2:
    case 3:
    case 7: {
      // Plain crossfades: white to the first picture and back, white to the
      // second, and at the end what is shown to white.
      CDib* from = step == 1 || step == 3 ? white : cdib[1];
      // Step 7 fades from slot 1 like step 2, but by then step 6 has replaced that picture with a
      // copy of the back buffer.
      CDib* to = step == 1 ? cdib[1] : step == 3 ? cdib[2] : white;
      if (t < 4500 && !cut) {
        effectLevel = PhaseLevel(t, 4500);
        Crossfade(from, to, effectLevel);
        return;
      }
      Show(to);
      if (step == 7) {
        NextPhase(*this, 8);
      } else {
        NextPhase(*this, static_cast<uint8_t>(step + 1));
      }
      return;
    }
    case 4:
      if (t < 2000 && !cut) {
        effectLevel = PhaseLevel(t, 2000, 254);
        Show(cdib[2]);
        BltRectAlphaLevel(Back(), 0, 0, cdib[3], 0, 0, kW, kH, effectLevel);
        return;
      }
      // The blend is made permanent in slot 2, because the next step fades from that slot to
      // white.
      BltRectAlphaLevel(cdib[2], 0, 0, cdib[3], 0, 0, kW, kH, 254);
      Show(cdib[2]);
      NextPhase(*this, 5);
      return;
    case 5:
      if (t < 3000 && !cut) {
        // Scale 512 makes the background reach white in about half the time: the level is 254 at
        // 1494 ms and 255 from 1495 ms. From then on plain white is shown while the text goes on
        // appearing.
        uint16_t fade = PhaseLevel(t, 3000, 512);
        if (fade >= 255) fade = 255;
        effectLevel = fade;
        if (fade > 254)
          Show(white);
        else
          Crossfade(cdib[2], white, fade);
        // The text level climbs in steps of two over the full 3000 ms, 126 at the halfway point
        // and 252 at the end, and the closing frame draws it at 254.
        BltRectAlphaLevel(Back(), 140, 56, cdib[4], 0, 0, 510, 484, 2 * PhaseLevel(t, 3000, 127));
        return;
      }
      Show(white);
      BltRectAlphaLevel(Back(), 140, 56, cdib[4], 0, 0, 510, 484, 254);
      NextPhase(*this, 6);
      return;
    case 6:
      if (t < 4500 && !cut) {
        effectLevel = PhaseLevel(t, 4500, 254);
        return;
      }
      // Captures white and text as one picture, so step 7 can fade both out with a single
      // crossfade.
      SetSlot(1, NewCopy(Back()));
      NextPhase(*this, 7);
      return;
    default:
      ReleaseSlots(1, 4);
      step = 0;
      g_config.persistByte = 2;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// The tinted picture is made once in the stage slot and then faded in over effectParam
// milliseconds, after which it replaces the screen. The slots change owner only after the fade,
// which needs both pictures.
void CScrEngine::StepTint() {
  switch (step) {
    case 0: {
      windowShown = 0;
      SetRepaintWhole();
      SetSlot(CDIB_STAGE, NewCopy(cdib[CDIB_SCREEN]));
      CDib tint;
      tint.Create(hwnd, kW, kH, 32);
      tint.SetFillColor(tintColour);
      tint.Fill(tintColour, nullptr);
      // The top byte of tintColour is the strength of the blend: 0x40102030 gives 64.
      BltStretchBlend(cdib[CDIB_STAGE], 0, 0, kW, kH, &tint, 0, 0, 0, kW, kH, static_cast<int>(tintColour >> 24));
      NextPhase(*this, 1);
      return;
    }
    case 1: {
      const uint32_t t = PhaseElapsed(*this);
      // A fade of no length (or a negative one) is complete at once.
      if (effectParam > 0 && t < static_cast<uint32_t>(effectParam) && !CtrlHeld() && !noTransitions) {
        effectLevel = PhaseLevel(t, effectParam);
        Crossfade(cdib[CDIB_SCREEN], cdib[CDIB_STAGE], effectLevel);
        return;
      }
      effectLevel = 255;
      Show(cdib[CDIB_STAGE]);
      // No NextPhase here, as the remaining steps are not timed.
      step = 2;
      return;
    }
    case 2:
      // Each slot gets a copy of its own, since a surface shared by two slots would be deleted
      // twice.
      SetSlot(CDIB_SCREEN, NewCopy(cdib[CDIB_STAGE]));
      // The screen backup is made when there is none yet.
      SetSlot(CDIB_BACKUP, NewCopy(cdib[CDIB_STAGE]));
      SetSlot(CDIB_STAGE, nullptr);
      step = 3;
      return;
    default:
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

// A fade-in, a hold and a fade to black, built like the day card but with a single picture.
void CScrEngine::StepGameOver() {
  const uint32_t t = step == 0 ? 0 : PhaseElapsed(*this);
  // Only Ctrl and the transitions switch cut this card short.
  const bool cut = step != 0 && (CtrlHeld() || noTransitions);
  CDib* card = cdib[1];
  switch (step) {
    case 0:
      windowShown = 0;
      SetRepaintWhole();
      SetSlot(CDIB_SCREEN, NewCopy(Back()));
      LoadSlot(1, "system\\g_o_base.bmp");
      LoadSlot(2, "system\\g_o_font.bmp");
      // The lettering is put on the card before the fade, so both appear together. It goes through
      // cdib[1] because card was read before LoadSlot replaced that surface.
      BltRectAlpha(cdib[1], 688, 538, cdib[2], 0, 0, 72, 26);
      NextPhase(*this, 1);
      return;
    case 1:
      if (t < 2500 && !cut) {
        effectLevel = PhaseLevel(t, 2500);
        Crossfade(cdib[CDIB_SCREEN], card, effectLevel);
        return;
      }
      Show(card);
      NextPhase(*this, 2);
      return;
    case 2:
      if (t < 3000 && !cut) return;
      // Turns the old screen into the black target of the fade-out; until here it was the source
      // of the fade-in.
      if (cdib[CDIB_SCREEN]) cdib[CDIB_SCREEN]->Fill(kBlack, nullptr);
      NextPhase(*this, 3);
      return;
    case 3:
      if (t < 3000 && !cut) {
        effectLevel = PhaseLevel(t, 3000);
        Crossfade(card, cdib[CDIB_SCREEN], effectLevel);
        return;
      }
      Show(cdib[CDIB_SCREEN]);
      NextPhase(*this, 4);
      return;
    default:
      ReleaseSlots(1, 2);
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}
