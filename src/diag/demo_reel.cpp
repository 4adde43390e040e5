// The effect reel: 44 states of hits, zooms, rule wipes, pans, a glint that
// bursts and crossfades, played to four effect sounds.
#include <cmath>
#include <memory>

#include "assets/config.h"
#include "diag/scene_util.h"
#include "diag/test_scenes.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/transition.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/input.h"
#include "state/sysinfo.h"
#include "state/timed_step.h"

using namespace diag;

namespace {

// Centre of the glint in back buffer pixels, and the point its burst flies out from.
constexpr int kGlintX = 464, kGlintY = 122;
constexpr int kParticles = 64;

// Holds a velocity only: state 23 works out the position from the elapsed time, so the burst does
// not depend on how often it is drawn.
struct SParticle {
  double vx = 0, vy = 0;  // pixels a second
};

// start is the clock at which the current state was entered. blend is empty until Setup makes it,
// so state 0 must run before any other state.
struct SReel {
  uint8_t state = 0;
  uint32_t start = 0;
  std::unique_ptr<CBlend> blend;
  SParticle particles[kParticles];
} g_reel;

uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }
// The fraction of the angle is dropped, so eased values move in whole-degree steps: 44.9 gives the
// sine of 44.
double Sin(double degrees) { return SinDeg(int(degrees)); }

// Restarts the clock for the new state. The states call it after their loading, so slow file reads
// do not eat into the next state's time.
void Next(int state) {
  g_reel.state = uint8_t(state);
  g_reel.start = Now();
}

void Load(HWND hwnd, int slot, const char* name) { LoadSlot(slot, hwnd, name); }

// The wipe calls take no rule picture as an argument, so the rule has to be in g_dibMask
// beforehand; a state loads the one a later state needs as it ends.
void LoadRule(HWND hwnd, const char* name) {
  delete g_dibMask;
  g_dibMask = new CDib();
  g_dibMask->LoadFile(hwnd, name);
}

// The old channel in entry k is deleted before its pointer is overwritten, which lets Setup run
// again after a finished reel.
void LoadSound(int k, const char* name) {
  DeleteChannel(g_se[k]);
  g_se[k] = new CSeChannel();
  g_se[k]->Load(name);
  g_se[k]->Prepare();
  g_se[k]->SetVolume(g_config.seVolume);
}

// Stopping and rewinding first makes a sound that is still playing start over. An empty entry is
// passed over.
void PlaySound(int k) {
  CSeChannel* c = g_se[k];
  if (!c) return;
  c->Stop();
  c->SetTimePosition(0);
  c->Play(false);
}

void Show(CDib* pic, int sx = 0) { BltRect(Back(), 0, 0, pic, sx, 0, 800, 600); }
// What is on the screen becomes the picture the next step starts from.
void Keep() { BltRect(cdib[0], 0, 0, Back(), 0, 0, 800, 600); }

// Elapsed time as wipe progress, capped at 256. With over = 150, e = 100 gives 170, e = 150 gives
// 255 and e = 151 gives 256, which then holds while the state's flash runs on.
int Progress(int32_t e, int32_t over) {
  const int64_t p = int64_t{e} * 255 / over;
  return p > 256 ? 256 : int(p);
}

// The starting picture is cdib[0], so the step before must have called Keep, or the wipe begins
// from an older screen.
void Wipe(int effect, CDib* pic, int progress) {
  DrawTransition(effect, Back(), pic, cdib[0], 0, 0, 0, 0, 800, 600, progress, 0);
}

// Scales the 64 by 64 picture in slot 5 to a square centred on the glint point: size 128 covers x
// 400 to 528 and y 58 to 186.
void Glint(int size, int level) {
  if (size <= 0) return;
  g_reel.blend->StretchAddAlpha(Back(), kGlintX - size / 2, kGlintY - size / 2, size, size, cdib[5], 0, 0, 64, 64,
                                level);
}

void Setup(HWND hwnd) {
  NewFilledSlot(0, hwnd, 0);
  Show(NewFilledSlot(1, hwnd, 0));
  Load(hwnd, 2, "bmp\\f036bk3.bmp");
  Load(hwnd, 3, "bmp\\01f.bmp");
  Load(hwnd, 4, "bmp\\f036bk3-1.bmp");
  static const char* const kTests[5] = {"bmp\\test001.bmp", "bmp\\test002.bmp", "bmp\\test003.bmp",
                                        "bmp\\test004.bmp", "bmp\\test005.bmp"};
  for (int i = 0; i < 5; ++i) Load(hwnd, 11 + i, kTests[i]);
  LoadRule(hwnd, "bmp\\mask32.bmp");
  LoadSound(0, "se056.ogg");
  LoadSound(1, "se057.ogg");
  LoadSound(2, "se058.ogg");
  LoadSound(3, "se005.ogg");
  PlaySound(1);
  g_reel.blend = std::make_unique<CBlend>();
}

// A timed state: true (and the state's end is due) once e passes its time.
bool Over(int32_t e, int32_t duration) { return e >= duration; }

}  // namespace

namespace diag {
// Back in state 0, the next call goes through Setup before it touches the blend freed here. The
// picture slots and the rule stay as they are.
void ResetReel() {
  g_reel.state = 0;
  g_reel.blend.reset();
  for (int k = 0; k < 4; ++k) DeleteChannel(g_se[k]);
}
}  // namespace diag

int DemoSequenceState() { return g_reel.state; }

// Each call draws one moment of the current state. A state whose time is up leaves its final
// picture on the back buffer, in most cases keeps it as the next start, loads what comes next and
// moves on; the new state first draws in the following call.
bool RunDemoSequence(HWND hwnd) {
  SReel& r = g_reel;
  const int s = r.state;
  const int32_t e = ElapsedSince(static_cast<int32_t>(r.start));
  if (s == 0) {
    Setup(hwnd);
    Next(1);
    return true;
  }
  // Setup has run by now, since state 0 returned above, so the pointer is set.
  CBlend& blend = *r.blend;
  switch (s) {
    // The wipe is complete after about 150 ms, while the added flash follows half a sine over 350
    // ms and peaks at 175.
    case 1: case 2: case 3: {
      CDib* pic = cdib[s == 1 ? 2 : s == 2 ? 4 : 3];
      if (!Over(e, 350)) {
        Wipe(40, pic, Progress(e, 150));
        blend.Add(Back(), 0, 0, pic, 0, 0, 800, 600, Level(255 * Sin(e * 180.0 / 350)));
        break;
      }
      Show(pic);
      Keep();
      // Indexed by the state that is ending, but the rule is for the following one: state 1 loads
      // mask34 for the wipe of state 2.
      static const char* const kRules[3] = {"bmp\\mask34.bmp", "bmp\\mask33.bmp", "bmp\\Mask35.bmp"};
      static const int kSounds[3] = {2, 3, 0};
      LoadRule(hwnd, kRules[s - 1]);
      PlaySound(kSounds[s - 1]);
      Next(s + 1);
      break;
    }
    case 4:
      if (!Over(e, 250)) {
        Wipe(40, cdib[2], Progress(e, 100));
        blend.Multiply(Back(), 0, 0, cdib[2], 0, 0, 800, 600, Level(255 * Sin(e * 180.0 / 250)));
        break;
      }
      Show(cdib[2]);
      Keep();
      // Slots 2 and 3 can be replaced now because Keep has copied the screen to slot 0.
      Load(hwnd, 2, "bmp\\f036bk2-1.bmp");
      Load(hwnd, 3, "bmp\\sample003.bmp");
      Next(5);
      break;
    // Six beats of 80 ms, each enlarging another part of slot 3. The 454 by 340 window moves by
    // (60, 40) a beat and ends at (300, 200), so it stays within 800 by 600.
    case 5: case 6: case 7: case 8: case 9: case 10: {
      const int k = s - 5;
      Show(cdib[2]);
      // Time is clamped because the frame is drawn before the end is tested; the last frame then
      // has exactly the final levels.
      const int32_t t = e < 80 ? e : 80;
      blend.Multiply(Back(), 0, 0, cdib[2], 0, 0, 800, 600, Level(255 - t * 255.0 / 80));
      blend.StretchAddAlpha(Back(), 0, 0, 800, 600, cdib[3], 60 * k, 40 * k, 454, 340, Level(t * 255.0 / 80));
      if (!Over(e, 80)) break;
      Keep();
      if (s == 10) {
        LoadRule(hwnd, "bmp\\Mask02.bmp");
        Load(hwnd, 3, "bmp\\sample004.bmp");
      }
      Next(s + 1);
      break;
    }
    // The middle 400 columns of slot 3 open out from the centre: halfway dw is 600 and the strip
    // starts at x = 100.
    case 11: case 12: {
      const int32_t duration = s == 11 ? 100 : 150;
      const int32_t t = e < duration ? e : duration;
      const int dw = 400 + 400 * t / duration;
      Show(cdib[2]);
      blend.StretchAdd(Back(), 400 - dw / 2, 0, dw, 600, cdib[3], 200, 0, 400, 600, 255);
      if (!Over(e, duration)) break;
      Keep();
      // Needed by state 15, the one among the next five states that uses effect 40.
      if (s == 12) LoadRule(hwnd, "bmp\\Mask03.bmp");
      Next(s + 1);
      break;
    }
    // State 13 + k brings in slot 11 + k. State 15, for example, takes slot 13 with effect 40 over
    // 3000 ms, and reaches progress 128 at 1500 ms.
    case 13: case 14: case 15: case 16: case 17: {
      static const int kEffect[5] = {0, 0, 40, 0, 0};
      static const int32_t kMs[5] = {150, 300, 3000, 1000, 1000};
      const int k = s - 13;
      CDib* pic = cdib[11 + k];
      if (!Over(e, kMs[k])) {
        Wipe(kEffect[k], pic, int(int64_t{e} * 256 / kMs[k]));
        break;
      }
      Show(pic);
      Keep();
      if (s == 17) LoadRule(hwnd, "bmp\\Mask17.bmp");
      Next(s + 1);
      break;
    }
    // The sine makes the wipe start fast and settle: half the time, 45 degrees, already gives
    // progress 181 of 256.
    case 18:
      if (!Over(e, 1000)) {
        Wipe(40, cdib[2], int(256 * Sin(e * 90.0 / 1000)));
        break;
      }
      Show(cdib[2]);
      Keep();
      Load(hwnd, 11, "bmp\\test006.bmp");
      Load(hwnd, 12, "bmp\\test007.bmp");
      Load(hwnd, 13, "bmp\\test008.bmp");
      Next(19);
      break;
    // The view moves 206 pixels in nine seconds, 103 of them by the middle. All three pictures use
    // the same offset, so they stay aligned as they fade.
    case 19: {
      const int32_t t = e < 9000 ? e : 9000;
      const int sx = int(int64_t{t} * 206 / 9000);
      // The second picture rises and falls across the pan; the third comes
      // up over its second half.
      BltCrossfade(Back(), 0, 0, cdib[12], cdib[11], sx, 0, 800, 600, Level(255 * Sin(t * 180.0 / 9000)));
      if (t > 4500) BltCrossfade(Back(), 0, 0, cdib[13], nullptr, sx, 0, 800, 600, Level(255 * Sin((t - 4500) * 90.0 / 4500)));
      if (!Over(e, 9000)) break;
      Keep();
      Load(hwnd, 5, "bmp\\red_eye.bmp");
      Next(20);
      break;
    }
    // Draws nothing: the last frame of the pan stands for a second.
    case 20:
      if (Over(e, 1000)) Next(21);
      break;
    // The glint grows to 128 pixels in 300 ms, then shrinks to nothing in 500. The kept picture is
    // drawn first each time to wipe out the previous, differently sized glint.
    case 21: case 22: {
      const int32_t duration = s == 21 ? 300 : 500;
      const int32_t t = e < duration ? e : duration;
      const int size = s == 21 ? 128 * t / duration : 128 - 128 * t / duration;
      Show(cdib[0]);
      Glint(size, 255);
      if (!Over(e, duration)) break;
      // Directions are drawn in tenths of a degree, hence the division by 1800, and speeds run
      // from 100 to 399 pixels a second.
      if (s == 22) {
        for (SParticle& p : r.particles) {
          const double a = Random(3600) * 3.14159265358979323846 / 1800, v = 100 + Random(300);
          p = SParticle{std::cos(a) * v, std::sin(a) * v};
        }
      }
      Next(s + 1);
      break;
    }
    case 23: {
      const int32_t t = e < 1000 ? e : 1000;
      Show(cdib[0]);
      for (const SParticle& p : r.particles) {
        const int x = kGlintX + int(p.vx * t / 1000), y = kGlintY + int(p.vy * t / 1000);
        blend.StretchAddAlpha(Back(), x - 8, y - 8, 16, 16, cdib[5], 0, 0, 64, 64, Level(255 - t * 255.0 / 1000));
      }
      if (!Over(e, 1000)) break;
      // Level does not go below 1, so the last burst frame may still show faint particles; this
      // repaint removes them.
      Show(cdib[0]);
      Next(24);
      break;
    }
    // A state for loading alone, so the wipe of state 25 starts its clock once all six pictures
    // and the rule are in.
    case 24:
      Load(hwnd, 2, "bmp\\f003b.bmp");
      Load(hwnd, 3, "bmp\\f003b01-1.bmp");
      Load(hwnd, 11, "bmp\\f003b02.bmp");
      Load(hwnd, 12, "bmp\\f003b03.bmp");
      Load(hwnd, 13, "bmp\\f003b04.bmp");
      Load(hwnd, 14, "bmp\\f003b05.bmp");
      LoadRule(hwnd, "bmp\\Mask36.bmp");
      Next(25);
      break;
    case 25: case 26: {
      const int32_t duration = s == 25 ? 2000 : 1000;
      CDib* pic = cdib[s == 25 ? 2 : 3];
      if (!Over(e, duration)) {
        Wipe(40, pic, int(int64_t{e} * 256 / duration));
        break;
      }
      Show(pic);
      Keep();
      if (s == 26) Load(hwnd, 4, "bmp\\f003b01.bmp");
      Next(s + 1);
      break;
    }
    // Quick 100 ms changes through slots 4, 11, 12, 13 and 14; state 31 then goes to 33, which
    // brings slot 2 back.
    case 27: case 28: case 29: case 30: case 31: case 32: case 33: {
      static const int kSlot[7] = {4, 11, 12, 13, 14, 3, 2};
      CDib* pic = cdib[kSlot[s - 27]];
      if (!Over(e, 100)) {
        Wipe(0, pic, int(int64_t{e} * 256 / 100));
        break;
      }
      Show(pic);
      Keep();
      Next(s == 31 ? 33 : s + 1);
      break;
    }
    case 34:
      Load(hwnd, 2, "bmp\\f003c01-01.bmp");
      Load(hwnd, 3, "bmp\\f003c01-02.bmp");
      Load(hwnd, 4, "bmp\\f003c01.bmp");
      Next(35);
      break;
    // Each picture slides in while it fades up. The source offset eases from 200 to 0: halfway in
    // time it is already down to 58.
    case 35: case 36: case 37: {
      const int32_t duration = s == 37 ? 500 : 300;
      const int32_t t = e < duration ? e : duration;
      CDib* pic = cdib[2 + (s - 35)];
      const int off = int(200 * (1 - Sin(t * 90.0 / duration)));
      Show(cdib[0]);
      BltCrossfade(Back(), 0, 0, pic, nullptr, off, 0, 800, 600, Level(t * 256.0 / duration));
      if (!Over(e, duration)) break;
      Keep();
      // Slot 5 held the glint until here; from now on slots 5 and 6 are the flashes of states 38
      // and 39.
      if (s == 37) {
        Load(hwnd, 5, "bmp\\sample0007.bmp");
        Load(hwnd, 6, "bmp\\sample0006.bmp");
        Load(hwnd, 11, "bmp\\f003c02.bmp");
        Load(hwnd, 12, "bmp\\f003c03.bmp");
        Load(hwnd, 13, "bmp\\f003c04.bmp");
        PlaySound(1);
      }
      Next(s + 1);
      break;
    }
    // The flash is stretched from its own size to the full screen over the wipe, brightest at 175
    // ms.
    case 38: case 39: {
      CDib* pic = cdib[s == 38 ? 11 : 12];
      CDib* flash = cdib[s == 38 ? 5 : 6];
      if (!Over(e, 350)) {
        Wipe(40, pic, int(int64_t{e} * 256 / 350));
        blend.StretchAddAlpha(Back(), 0, 0, 800, 600, flash, 0, 0, WidthOf(flash), HeightOf(flash),
                              Level(255 * Sin(e * 180.0 / 350)));
        break;
      }
      Show(pic);
      Keep();
      PlaySound(s == 38 ? 2 : 3);
      Next(s + 1);
      break;
    }
    case 40:
      if (!Over(e, 100)) {
        Wipe(0, cdib[13], int(int64_t{e} * 256 / 100));
        break;
      }
      Show(cdib[13]);
      Keep();
      PlaySound(0);
      Next(41);
      break;
    // The view moves 200 pixels sideways as slot 2 replaces slot 13, both eased by the same sine
    // so they finish together.
    case 41: {
      const int32_t t = e < 300 ? e : 300;
      const double k = Sin(t * 90.0 / 300);
      BltCrossfade(Back(), 0, 0, cdib[2], cdib[13], int(200 * k), 0, 800, 600, Level(255 * k));
      if (!Over(e, 300)) break;
      Keep();
      Next(42);
      break;
    }
    // Zooms to double size about the centre: at k = 0.5 the source is 600 by 450 at (100, 75), at
    // k = 1 it is 400 by 300 at (200, 150). Slot 4 comes in on a logarithmic curve, reaching level
    // 178 at k = 0.5 and 255 at k = 1.
    case 42: {
      const int32_t t = e < 300 ? e : 300;
      const double k = Sin(t * 90.0 / 300);
      const int sw = int(800 * (1 - 0.5 * k)), sh = int(600 * (1 - 0.5 * k));
      const int sx = (800 - sw) / 2, sy = (600 - sh) / 2;
      BltStretchBlend(Back(), 0, 0, 800, 600, cdib[0], 0, sx, sy, sw, sh, 256);
      BltStretchBlend(Back(), 0, 0, 800, 600, cdib[2], 0, sx, sy, sw, sh, Level(255 * k));
      // log10(10 sin) is below 0 under a tenth: nothing of the third yet.
      if (k > 0.1) BltCrossfade(Back(), 0, 0, cdib[4], nullptr, 0, 0, 800, 600, Level(255 * std::log10(10 * k)));
      if (!Over(e, 300)) break;
      Show(cdib[4]);
      Next(43);
      break;
    }
    // Waits for a click, taken by clearing the flag. State 0 then makes the next call run Setup,
    // which builds the deleted sounds again.
    case 43:
      if (g_mouseState && g_mouseState->leftButton) {
        g_mouseState->leftButton = 0;
        for (int k = 0; k < 4; ++k) DeleteChannel(g_se[k]);
        NewFilledSlot(1, hwnd, 0);
        Show(cdib[1]);
        r.state = 0;
      }
      break;
    default:
      r.state = 0;
      break;
  }
  return true;
}
