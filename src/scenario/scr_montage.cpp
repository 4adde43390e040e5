// The event montage: a fixed sequence of full-screen pictures and comic-style
// panel pages with its own music, run one tick at a time in MODE_MONTAGE.
// Everything it shows is fixed here; it reads no script data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "assets/paths.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

// Plays a numbered sequence in which each tick either draws one moment of the current step or
// finishes it and starts the next. The three surfaces here carry the state between steps: base
// holds the finished picture, incoming holds what is being brought in, and the second holds a
// page's frame and later its lower caption. Moving steps draw on the back buffer over an unchanged
// base. When a step finishes, its end result goes into base, so the next step builds on it.
constexpr int kBase = 0;
constexpr int kIncoming = 1;
constexpr int kSecond = 2;
constexpr int kLastWorkSlot = 63;
constexpr uint8_t kStepLeadIn = 100;
constexpr uint8_t kStepEnd = 74;
constexpr uint8_t kStepMusicFade = 72;
constexpr int kLeadInMs = 2000;
constexpr int kPanMs = 6000;
constexpr int kPanFadeMs = 2000;
constexpr int kRuleFadeMs = 150;
constexpr int kRuleWipeMs = 300;
constexpr int kRuleHeight = 6;
constexpr int kCaptionFadeMs = 300;
constexpr int kCaptionGrowMs = 550;
constexpr int kCaptionRestoreRows = 100;
// As long as the last picture's fade-out, 3000 ms. The music fade starts when that picture's hold
// ends, so sound and image go down together.
constexpr uint32_t kMusicFadeMs = 3000;
constexpr char kMusic[] = "bgm046b.ogg";
constexpr char kMusicAfter[] = "bgm046.ogg";

// Positions are in 800 x 600 screen pixels. A page may borrow another page's rule picture: page c
// uses rule b.
struct SMontagePage {
  char letter;
  char ruleLetter;
  int x, y, w, h;                  // panel
  int fromX, fromY, toX, toY;      // source offsets of the pan
  int ruleX, ruleY, ruleW, ruleR;  // rule and the width restored under it
  int capX, capW, capH;
};

constexpr SMontagePage kPages[] = {
    {'a', 'a', 40, 50, 720, 250, 0, 615, 348, 50, 140, 430, 520, 560, 336, 128, 44},
    {'b', 'b', 90, 10, 300, 580, 340, 0, 0, 0, 380, 313, 420, 420, 530, 138, 45},
    {'c', 'b', 410, 10, 300, 580, 434, 0, 0, 0, 0, 313, 420, 420, 146, 110, 43},
    {'d', 'd', 90, 10, 300, 580, 0, 10, 394, 10, 380, 313, 420, 420, 534, 126, 45},
    {'e', 'e', 40, 260, 720, 250, 0, 280, 0, 0, 140, 159, 520, 560, 340, 120, 43},
    {'f', 'f', 420, 10, 300, 580, 314, 0, 0, 0, 0, 313, 420, 420, 146, 108, 43},
    {'g', 'g', 90, 10, 300, 580, 0, 0, 262, 0, 380, 313, 420, 420, 532, 128, 43},
    {'h', 'h', 420, 10, 300, 580, 0, 0, 264, 0, 0, 313, 420, 420, 140, 120, 43},
};
// A page takes six steps from here and a full picture four from its own start, so the two tables
// must interlock: page b fills 16 to 21 and the next full picture starts at 22.
constexpr int kPageFirstStep[] = {10, 16, 26, 32, 42, 48, 58, 64};

enum EKind : uint8_t { KIND_NONE, KIND_LOAD, KIND_FADE, KIND_HOLD, KIND_PAN, KIND_RULE, KIND_CAPTIONS };

struct SMontageStep {
  EKind kind = KIND_NONE;
  int duration = 0;             // fade and hold
  int page = -1;                // page steps
  const char* picture = nullptr;  // full-screen loads
};

struct SFullPicture {
  int step;
  const char* name;
  int fadeIn, hold, fadeOut;
};

constexpr SFullPicture kFull[] = {
    {1, "bmp\\e001a.bmp", 1000, 4200, 1000}, {5, "bmp\\f002n.bmp", 1500, 4500, 1500},
    {22, "bmp\\f002j.bmp", 1000, 5000, 1000}, {38, "bmp\\f002k.bmp", 1000, 5000, 1000},
    {54, "bmp\\f002l.bmp", 1000, 5000, 1000}, {70, "bmp\\f002m.bmp", 1000, 4500, 3000},
};

// Steps 0 and 9 stay KIND_NONE. The table is built at compile time, so a start that ran past the
// last index, 73, would not compile.
struct SMontageTable {
  SMontageStep steps[kStepEnd];
  constexpr SMontageTable() {
    for (const SFullPicture& f : kFull) {
      steps[f.step] = {KIND_LOAD, 0, -1, f.name};
      steps[f.step + 1] = {KIND_FADE, f.fadeIn, -1, nullptr};
      steps[f.step + 2] = {KIND_HOLD, f.hold, -1, nullptr};
      steps[f.step + 3] = {KIND_FADE, f.fadeOut, -1, nullptr};
    }
    for (int p = 0; p < 8; ++p) {
      const int s = kPageFirstStep[p];
      steps[s] = {KIND_LOAD, 0, p, nullptr};
      steps[s + 1] = {KIND_PAN, kPanMs, p, nullptr};
      steps[s + 2] = {KIND_RULE, 0, p, nullptr};
      steps[s + 3] = {KIND_CAPTIONS, 0, p, nullptr};
      steps[s + 4] = {KIND_HOLD, 4500, p, nullptr};
      steps[s + 5] = {KIND_FADE, 1000, p, nullptr};
    }
  }
};

constexpr SMontageTable kTable;

// The lead-in is numbered 100, outside the table, and leads back to step 1. Step 73 leads to 74,
// the end step.
uint8_t NextStep(uint8_t step) {
  if (step == kStepLeadIn) return 1;
  if (step == 8) return 10;  // there is no step 9
  return static_cast<uint8_t>(step + 1);
}

void FreeSlot(int slot) {
  delete cdib[slot];
  cdib[slot] = nullptr;
}

CDib* NewBlack(HWND hwnd) {
  CDib* d = new CDib();
  d->Create(hwnd, 800, 600, 32);
  d->FillRect(0, 0, 800, 600, 0);
  return d;
}

// The old surface is deleted, so a pointer taken from this slot earlier is dead afterwards.
void ReplaceBlack(int slot, HWND hwnd) {
  FreeSlot(slot);
  cdib[slot] = NewBlack(hwnd);
}

void LoadSlot(int slot, HWND hwnd, const char* name) {
  FreeSlot(slot);
  cdib[slot] = new CDib();
  cdib[slot]->LoadFile(hwnd, name);  // a missing picture leaves an empty surface
}

// Leaves g_bgm null, which later steps test before touching the music.
void DeleteBgm() {
  if (!g_bgm) return;
  g_bgm->StopFade();
  g_bgm->Stop();
  delete g_bgm;
  g_bgm = nullptr;
}

// The old name must be null or come from malloc, and value must not point into it, because it is
// freed before the copy is made.
void SetBgmName(char*& name, const char* value) {
  std::free(name);
  name = strdup(value);
}

// "bmp\f002a_2.bmp" and its kin; suffix 0 names the panel itself.
void PageName(char* out, size_t size, char letter, int suffix) {
  if (suffix == 0)
    std::snprintf(out, size, "bmp\\f002%c.bmp", letter);
  else
    std::snprintf(out, size, "bmp\\f002%c_%d.bmp", letter, suffix);
}

void LoadPage(int slot, HWND hwnd, char letter, int suffix) {
  char name[32];
  PageName(name, sizeof name, letter, suffix);
  LoadSlot(slot, hwnd, name);
}

void CopyWhole(CDib* dst, CDib* src) { BltRect(dst, 0, 0, src, 0, 0, 800, 600); }

// Keeps a level in range when its fade ends before its step does: 6000 ms into a pan the raw level
// is 765, and 255 is returned.
int Capped(int64_t level) { return level > 254 ? 255 : static_cast<int>(level); }

// One axis of the pan at e ms: the start moved toward the end by e / 6000
// of the distance.
int PanOffset(int from, int to, int64_t e) {
  // Page a after 3000 ms: x goes from 0 toward 348 and gives 174, y goes from 615 toward 50 and
  // gives 615 - 282 = 333.
  if (to >= from) return from + static_cast<int>(e * (to - from) / kPanMs);
  return from - static_cast<int>(e * (from - to) / kPanMs);
}

}  // namespace

void CScrEngine::StepMontage() {
  // Clearing both inputs keeps this press from being read again later. The end step then runs
  // within this same call.
  if (g_mouseState && (g_mouseState->ctrlKey || g_mouseState->rightButton)) {
    g_mouseState->ctrlKey = 0;
    g_mouseState->rightButton = 0;
    step = kStepEnd;
  }
  const uint32_t now = plat::TimeMs();
  // Unsigned subtraction stays right when the 32-bit clock wraps: from 0xffffff00 to 0x100 is 512
  // ms. The 64-bit result leaves room for the products below.
  const int64_t e = static_cast<uint32_t>(now - static_cast<uint32_t>(effectTime));
  // Reads the clock afresh instead of reusing now, so time spent loading pictures is not taken
  // from the next step.
  auto restart = [&](uint8_t next) {
    step = next;
    effectTime = static_cast<int32_t>(plat::TimeMs());
  };
  CDib* const back = cdib[CDIB_BACK_BUFFER];

  if (step == 0) {
    for (int slot = 0; slot <= kLastWorkSlot; ++slot) FreeSlot(slot);
    if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
    DeleteBgm();
    if (g_config.bgmOff != 1) {
      g_bgm = new CBgmChannel();
      SetBaseDir(CPathTable::GetPath(PATH_BGM));
      g_bgm->Load(hwnd, kMusic);
      g_bgm->Prepare();
      g_bgm->SetVolume(g_config.bgmVolume);
      g_bgm->Play(false);
    }
    // Set even with music off, when no channel exists.
    SetBgmName(bgmName, kMusic);
    restart(kStepLeadIn);
    return;
  }
  // Must be tested before the end step, since 100 is also at or above kStepEnd. Nothing is drawn
  // for these two seconds.
  if (step == kStepLeadIn) {
    const int64_t level = e * 255 / kLeadInMs;
    effectLevel = static_cast<uint16_t>(level);
    if (level >= 255) {
      effectLevel = 255;
      restart(NextStep(step));
    }
    return;
  }
  if (step >= kStepEnd) {
    for (int slot = 1; slot <= kLastWorkSlot; ++slot) FreeSlot(slot);
    // The gallery rows past the table that the sequence also names get no
    // mark: their bytes would land in the text-read flags.
    g_config.cgSeen[0][0] = 1;
    ReplaceBlack(kBase, hwnd);
    DeleteBgm();
    // No music plays afterwards, but this is the name the music commands
    // see as current.
    SetBgmName(bgmName, kMusicAfter);
    // Back to 0 so that another montage starts with the setup step.
    step = 0;
    if (g_app) g_app->mode = MODE_SCRIPT;
    return;
  }

  // Step is within 1 to 73 here; the other values have returned above.
  const SMontageStep& s = kTable.steps[step];
  CDib* const base = cdib[kBase];
  switch (s.kind) {
    case KIND_LOAD: {
      if (s.page < 0) {
        LoadSlot(kIncoming, hwnd, s.picture);
        if (step == 1) g_config.cgSeen[0][0] = 1;
      } else {
        LoadPage(kIncoming, hwnd, kPages[s.page].letter, 0);
        LoadPage(kSecond, hwnd, kPages[s.page].letter, 1);
      }
      // Later pages need no fresh black, because the fade before them has already copied black
      // into base.
      if (s.page < 0 || step == 10) {
        ReplaceBlack(kBase, hwnd);
        // Reads the slot again because the local base still points to the surface just deleted.
        CopyWhole(back, cdib[kBase]);
      }
      restart(NextStep(step));
      return;
    }
    case KIND_FADE: {
      // The duration is a divisor, so fade and hold entries must not have zero. Halfway through a
      // 1000 ms fade the level is 127.
      const int64_t level = e * 255 / s.duration;
      effectLevel = static_cast<uint16_t>(level);
      if (level < 255) {
        DrawTransition(0, back, cdib[kIncoming], base, 0, 0, 0, 0, 800, 600, static_cast<int>(level), 0);
        return;
      }
      // Incoming is the new picture after a load and black after a hold, so this one case serves
      // both fading in and fading out.
      CopyWhole(base, cdib[kIncoming]);
      CopyWhole(back, base);
      effectLevel = 255;
      restart(NextStep(step));
      return;
    }
    case KIND_HOLD: {
      const int64_t level = e * 255 / s.duration;
      effectLevel = static_cast<uint16_t>(level);
      if (level < 255) {
        CopyWhole(back, base);
        return;
      }
      effectLevel = 255;
      // Black becomes the target of the fade that follows.
      ReplaceBlack(kIncoming, hwnd);
      if (step == kStepMusicFade && g_bgm) {
        g_bgm->FadeOut(kMusicFadeMs);
        bgmPlaying = 0;
      }
      restart(NextStep(step));
      return;
    }
    case KIND_PAN: {
      const SMontagePage& p = kPages[s.page];
      effectLevel = static_cast<uint16_t>(Capped(e * 255 / kPanFadeMs));
      CDib* const panel = cdib[kIncoming];
      CDib* const frame = cdib[kSecond];
      if (e < kPanMs) {
        const int ox = PanOffset(p.fromX, p.toX, e), oy = PanOffset(p.fromY, p.toY, e);
        // Puts the untouched base back first; otherwise the partly blended panel would build up
        // from tick to tick.
        BltRect(back, p.x, p.y, base, p.x, p.y, p.w, p.h);
        BltStretchBlend(back, p.x, p.y, p.w, p.h, panel, 0, ox, oy, p.w, p.h, effectLevel);
        BltStretchAlphaLevel(back, p.x, p.y, p.w, p.h, frame, 0, 0, p.w, p.h, 255);
        return;
      }
      // Uses the exact end offsets, so a late tick still leaves the panel in its final place.
      BltStretchBlend(base, p.x, p.y, p.w, p.h, panel, 0, p.toX, p.toY, p.w, p.h, 255);
      BltStretchAlphaLevel(base, p.x, p.y, p.w, p.h, frame, 0, 0, p.w, p.h, 255);
      CopyWhole(back, base);
      // Reuses the panel's slot for the rule, so it has to come after the panel is drawn into
      // base.
      LoadPage(kIncoming, hwnd, p.ruleLetter, 2);
      restart(NextStep(step));
      return;
    }
    case KIND_RULE: {
      const SMontagePage& p = kPages[s.page];
      effectLevel = static_cast<uint16_t>(Capped(e * 255 / kRuleFadeMs));
      // The rule is uncovered from the left without stretching: for page a, 150 ms gives 150 * 520
      // / 300 = 260 pixels.
      const int64_t c = e * p.ruleW / kRuleWipeMs;
      CDib* const rule = cdib[kIncoming];
      if (c < p.ruleW) {
        const int cw = static_cast<int>(c);
        BltRect(back, p.ruleX, p.ruleY, base, p.ruleX, p.ruleY, p.ruleR, kRuleHeight);
        BltStretchAlphaLevel(back, p.ruleX, p.ruleY, cw, kRuleHeight, rule, 0, 0, cw, kRuleHeight, effectLevel);
        return;
      }
      // The wipe outlasts the fade, 300 ms against 150, so the level is already 255 here.
      BltStretchAlphaLevel(base, p.ruleX, p.ruleY, p.ruleW, kRuleHeight, rule, 0, 0, p.ruleW, kRuleHeight,
                           effectLevel);
      CopyWhole(back, base);
      LoadPage(kIncoming, hwnd, p.letter, 3);
      LoadPage(kSecond, hwnd, p.letter, 4);
      restart(NextStep(step));
      return;
    }
    case KIND_CAPTIONS: {
      const SMontagePage& p = kPages[s.page];
      effectLevel = static_cast<uint16_t>(Capped(e * 255 / kCaptionFadeMs));
      // Rows shown so far: with a height of 44, 275 ms gives 22.
      const int64_t d = e * p.capH / kCaptionGrowMs;
      CDib* const upper = cdib[kIncoming];
      CDib* const lower = cdib[kSecond];
      const int y = p.ruleY, h = p.capH, x = p.capX, w = p.capW;
      if (d < h) {
        const int dd = static_cast<int>(d);
        // The 100 rows must cover both captions and the rule between them. The tallest captions,
        // 45 rows, need 45 + 6 + 45 = 96.
        BltRect(back, x, y - h, base, x, y - h, w, kCaptionRestoreRows);
        // The upper caption shows its top rows first and rises out of the rule. The lower one
        // shows its bottom rows first and slides down from it.
        BltStretchAlphaLevel(back, x, y - dd, w, dd, upper, 0, 0, w, dd, effectLevel);
        BltStretchAlphaLevel(back, x, y + kRuleHeight, w, dd, lower, 0, h - dd, w, dd, effectLevel);
        return;
      }
      BltStretchAlphaLevel(base, x, y - h, w, h, upper, 0, 0, w, h, effectLevel);
      BltStretchAlphaLevel(base, x, y + kRuleHeight, w, h, lower, 0, 0, w, h, effectLevel);
      CopyWhole(back, base);
      restart(NextStep(step));
      return;
    }
    // Within the table only step 9 lands here; the cleanup then runs on the next call.
    case KIND_NONE:
      break;
  }
  // Not a step of the sequence (a stray value left by other code): end it.
  step = kStepEnd;
}
