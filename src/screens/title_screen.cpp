/*
 * Shows the title and turns the clicked entry into the next mode, as a chain of states: 0 resets
 * the game and loads the art, 1 plays a six-phase intro, 2 is the menu, 6 animates the choice, 4
 * fades to black and 5 carries the choice out. The choice travels in hoverEntry, which stays
 * unchanged from the click to Execute. The timed states share stepStart as their clock. The
 * surface CDIB_SCREEN first holds the picture the intro fades from and, after a click, the black
 * the last fade ends on. Execute frees the title's surfaces, and state 0 rebuilds them on the next
 * visit.
 */
#include "screens/title_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "assets/config.h"
#include "assets/paths.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

// Sheets in the surface slots while the title lives.
constexpr int kBack = 1;
constexpr int kGlowLabels = 2;
constexpr int kLitLabels = 3;
constexpr int kPlainLabels = 4;
constexpr int kDecorSheet = 5;
constexpr int kIntroPieces = 6;
constexpr int kArt = 7;
constexpr int kOrnament = 8;
constexpr int kCleanBack = 10;

constexpr int kLabelHeight = 44;
// Plain labels are as large as the entry rectangles, 72 x 44. Lit ones share the left edge but are
// 124 wide, so they reach past the area that reacts to the pointer.
constexpr int kPlainLabelWidth = 72;
constexpr int kLitLabelWidth = 124;
constexpr int kGlowLabelWidth = 226;

// The length of each intro phase. The movements of phases 1 to 3 have 300, 800 and 500 ms written
// into their own formulas in PlayIntro, so a change here must be made there too.
constexpr int32_t kIntroMs[6] = {500, 300, 800, 500, 1300, 500};
// The five slides overlap, each starting about 126 ms after the one above, so the last ends near
// 754 ms, well inside the 1300 ms of intro phase 4.
constexpr int32_t kSlideMs = 250;
constexpr int32_t kDecorCycleMs = 12000;
constexpr int32_t kSelectMs = 800;
constexpr int32_t kFadeOutMs = 1000;

const char kTitleMusic[] = "bgm14a.ogg";

CDib* Slot(int i) { return cdib[i]; }
CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

// sin(degrees) * 255 for the glow and the decoration cycle.
uint16_t SineLevel(int64_t degrees) {
  // 30 degrees gives 127 and 90 gives 255. Results of zero or less return early, since converting
  // a negative double to an unsigned type is undefined.
  double s = std::sin(static_cast<double>(degrees) * 3.14159265358979323846 / 180.0);
  if (s <= 0) return 0;
  return static_cast<uint16_t>(s * 255.0);
}

// From one tick of the menu to the next only the decoration changes while
// the pointer stays on the same entry: its rectangle (and the last one's,
// when a new cycle picked another) is composed again and painted, the rest
// stays as the frame before left it; a tick on which its level stays the
// same composes nothing.
struct SMenuKeep {
  uint32_t frame = 0;  // the frame of the last compose; 0 for none
  const void* screen = nullptr;
  uint8_t hover = 0, decor = 0;
  uint16_t level = 0;
};
SMenuKeep g_menuKeep;

RECT Unite(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// A copy or blend of w x h pixels to (dx, dy), cut to the rectangle clip
// (the source moves with the cut).
template <class Blit>
void Clipped(const RECT& clip, int dx, int dy, int sx, int sy, int w, int h, Blit&& blit) {
  const int left = std::max(dx, int(clip.left)), top = std::max(dy, int(clip.top));
  const int right = std::min(dx + w, int(clip.right)), bottom = std::min(dy + h, int(clip.bottom));
  // An empty clip such as RECT{} ends here, so a tick with nothing to change draws nothing.
  // Otherwise the source follows the cut: a clip from x 500 turns the art at 463, source x 289,
  // width 289, into source x 326, width 252.
  if (right <= left || bottom <= top) return;
  blit(left, top, sx + left - dx, sy + top - dy, right - left, bottom - top);
}

// elapsed * num / den without overflow for any stall.
int64_t Scale(int32_t elapsed, int64_t num, int64_t den) {
  // In 32 bits, elapsed * 600 would overflow after about an hour. A negative elapsed counts as 0.
  return static_cast<int64_t>(elapsed < 0 ? 0 : elapsed) * num / den;
}

void RestoreRightHalf() { BltRect(Back(), 400, 0, Slot(kBack), 400, 0, 400, 600); }

// The story state a new game starts from: variables, notebook, icons and
// motions, window and button state.
void ResetEngineForTitle(CScrEngine* e) {
  // The clears take their size from the members, which must therefore stay arrays: for a pointer,
  // sizeof would cover only the pointer itself.
  std::memset(e->spareTable, 0, sizeof e->spareTable);
  std::free(e->speakerName);
  // Null after the free, or the next return to the title could free the same memory twice.
  e->speakerName = nullptr;
  std::memset(e->vars, 0, sizeof e->vars);

  e->platesOn = 1;
  std::memset(e->iconState, 0, sizeof e->iconState);
  std::memset(e->iconKind, 0, sizeof e->iconKind);
  std::memset(e->iconX, 0, sizeof e->iconX);
  std::memset(e->iconY, 0, sizeof e->iconY);
  std::memset(e->iconWidth, 0, sizeof e->iconWidth);
  std::memset(e->iconHeight, 0, sizeof e->iconHeight);
  std::memset(e->iconStartTime, 0, sizeof e->iconStartTime);
  std::memset(e->iconElapsed, 0, sizeof e->iconElapsed);
  std::memset(e->iconPhase, 0, sizeof e->iconPhase);
  std::memset(e->iconAlpha, 0, sizeof e->iconAlpha);
  std::memset(e->iconDuration, 0, sizeof e->iconDuration);
  // The layers, sprite motions, shake and overlay of the last game.
  e->ResetLiveStage();

  e->step = 0;
  e->day = 0;
  e->curtainCard = 0;
  e->personCount = 0;
  std::memset(e->personNameLevel, 0, sizeof e->personNameLevel);
  std::memset(e->personPhoto, 0, sizeof e->personPhoto);
  std::memset(e->personSpare1, 0, sizeof e->personSpare1);
  std::memset(e->personJobRow, 0, sizeof e->personJobRow);
  std::memset(e->personRelationRow, 0, sizeof e->personRelationRow);
  std::memset(e->personSpare2, 0, sizeof e->personSpare2);
  std::memset(e->personList, 0, sizeof e->personList);
  e->evidenceCount = 0;
  std::memset(e->evidenceState, 0, sizeof e->evidenceState);
  std::memset(e->evidenceList, 0, sizeof e->evidenceList);
  std::memset(e->areaState, 0, sizeof e->areaState);
  std::memset(e->mapMarker, 0, sizeof e->mapMarker);

  e->hoveredButton = 0;
  e->prevHoveredButton = 0;
  e->bgmPlaying = 1;
  e->sceneReplay = 0;
  e->windowStyle = 0;

  // The plain window style's art, where the engine has its surfaces.
  if (g_dibWindow) g_dibWindow->LoadFile(e->hwnd, "system\\window.bmp");
  if (g_dibWindowP) g_dibWindowP->LoadFile(e->hwnd, "system\\window_p.bmp");
  if (g_dibWindowW) g_dibWindowW->LoadFile(e->hwnd, "system\\window_w.bmp");
}

void ResetEngineButtons(CScrEngine* e) {
  e->autoMode = 0;
  e->skipMode = 0;
  e->spareFlag = 0;
  e->buttonActive = 0;
  e->pressedButton = 0;
  e->buttonStep = 0;
  e->hoveredButton = 0;
}

std::minstd_rand& DecorRandom() {
  // Seeded once, from the clock at first use, so the order of decorations can differ from run to
  // run; later calls continue the same sequence.
  static std::minstd_rand rng(static_cast<uint32_t>(ScreenNow()) ^ 0x5eedu);
  return rng;
}

}  // namespace

CTitleScreen::CTitleScreen() {
  static const RECT kEntryRects[kEntries] = {
      {80, 282, 152, 326}, {104, 338, 176, 382}, {128, 398, 200, 442}, {148, 458, 220, 502}, {168, 516, 240, 560}};
  static const int32_t kLabelRects[kEntries][4] = {
      {30, 282, 226, 44}, {55, 338, 226, 44}, {70, 398, 226, 44}, {95, 458, 226, 44}, {118, 516, 226, 44}};
  // The sheet stacks the decorations without gaps, so each source y is the sum of the heights
  // before it: 65, then 65 + 30 = 95, then 95 + 45 = 140. A height changed in kDecorRects moves
  // the source rows after it.
  static const int32_t kDecorSourceY[kDecorations] = {0, 65, 95, 140, 215, 285, 405, 475};
  static const int32_t kDecorRects[kDecorations][4] = {
      {250, 360, 420, 65}, {65, 28, 340, 30},  {10, 550, 385, 45},  {550, 70, 250, 75},
      {15, 85, 280, 70},   {305, 160, 489, 120}, {510, 450, 290, 70}, {15, 280, 315, 80}};
  std::memcpy(entryRect, kEntryRects, sizeof entryRect);
  std::memcpy(labelRect, kLabelRects, sizeof labelRect);
  std::memcpy(decorSourceY, kDecorSourceY, sizeof decorSourceY);
  std::memcpy(decorRect, kDecorRects, sizeof decorRect);
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
}

CTitleScreen::~CTitleScreen() {}

bool CTitleScreen::RunFrame(HWND hwnd) {
  switch (state) {
    case 0: ResetAndBuild(hwnd); break;
    case 1: PlayIntro(); break;
    case 2: HandleInput(hwnd); break;
    case 3:
    case 4: FadeOut(); break;
    case 5: Execute(hwnd); break;
    case 6: AnimateSelection(); break;
    default: break;
  }
  return true;
}

uint8_t CTitleScreen::StepEntry(uint8_t entry, int direction) {
  // From no entry, up gives the first and down the last. Otherwise the five entries form a ring:
  // up from 1 gives 5, down from 5 gives 1.
  if (direction < 0) return entry <= 1 ? (entry == 0 ? 1 : kEntries) : entry - 1;
  if (direction > 0) return entry == 0 ? kEntries : (entry >= kEntries ? 1 : entry + 1);
  return entry;
}

void CTitleScreen::ResetGameState() {
  // Every effect and voice channel stops here, not only the first four
  // effects: a looping effect or a voice of the last game must not play on
  // over the title.
  for (int i = 0; i < 10; ++i) DeleteChannel(g_se[i]);
  for (int i = 0; i < 20; ++i) DeleteChannel(g_voice[i]);

  if (g_app) {
    g_app->loopSeName[0] = 0;
    // The music name a save records: a new game saved before its first
    // music command must not carry the previous game's track.
    g_app->bgmName[0] = 0;
  }
  SetEngineMusicName(nullptr);
  SaveConfig();

  CScrEngine* e = g_scrEngine;

  if (g_app) {
    std::memset(g_app->backlogText, 0, sizeof g_app->backlogText);
    std::memset(g_app->backlogSpeaker, 0, sizeof g_app->backlogSpeaker);
    std::memset(g_app->backlogVoice, 0, sizeof g_app->backlogVoice);
    g_app->backlogCount = 0;
  }
  if (e) ResetEngineForTitle(e);
  ResetBaseDirToCwd();
  if (g_glyphFont) {
    g_glyphFont->SetFont(24, 0);
    if (e) e->fontSize = g_glyphFont->cellHeight;
  }
  if (e) ResetEngineButtons(e);
}

void CTitleScreen::StartTitleMusic() {
  DeleteChannel(g_bgm);
  if (!g_config.bgmOff) PlayNewMusic(g_app ? g_app->hwnd : nullptr, kTitleMusic, true);
  SetEngineMusicName(kTitleMusic);
}

void CTitleScreen::ResetAndBuild(HWND hwnd) {
  // Must come before StartTitleMusic, because it clears the engine's music name, which
  // StartTitleMusic then sets.
  ResetGameState();

  if (!cdib[CDIB_SCREEN]) RemakeSlot(CDIB_SCREEN, hwnd, 800, 600);
  if (Back()) BltRect(cdib[CDIB_SCREEN], 0, 0, Back(), 0, 0, 800, 600);
  LoadSlot(kBack, hwnd, "system\\title_bg.bmp");
  LoadSlot(kGlowLabels, hwnd, "system\\title_p00.bmp");
  LoadSlot(kLitLabels, hwnd, "system\\title_p01.bmp");
  LoadSlot(kPlainLabels, hwnd, "system\\title_p.bmp");
  LoadSlot(kDecorSheet, hwnd, "system\\title_p02.bmp");
  LoadSlot(kIntroPieces, hwnd, "system\\title_p03.bmp");
  LoadSlot(kArt, hwnd, "system\\title_p04.bmp");
  LoadSlot(kOrnament, hwnd, "system\\title_p05.bmp");
  // Keeps the picture that was showing when the title opened; intro phase 0 fades from it to the
  // background.
  CDib* screen = RemakeSlot(CDIB_SCREEN, hwnd, 800, 600);
  if (Back()) BltRect(screen, 0, 0, Back(), 0, 0, 800, 600);
  CDib* clean = RemakeSlot(kCleanBack, hwnd, 800, 600);
  clean->FillRect(0, 0, 800, 600, 0);
  BltRect(clean, 0, 0, Slot(kBack), 0, 0, 800, 600);

  StartTitleMusic();

  // Taken after the loading, so the time spent on files does not eat into the first phase.
  stepStart = ScreenNow();
  subStep = 0;
  level = 0;
  state = 1;
}

void CTitleScreen::DrawArt() {
  // The sheet holds two pictures of 289 x 600 side by side. The right one is the shadow, put 3
  // pixels right and 7 down, and must go first so the left one covers it.
  BltRectAlpha(Back(), 463, 7, Slot(kArt), 289, 0, 289, 600);
  BltRectAlpha(Back(), 460, 0, Slot(kArt), 0, 0, 289, 600);
}

void CTitleScreen::DrawPlainLabels(int lvl, int except) {
  for (int i = 0; i < kEntries; ++i) {
    if (i + 1 == except) continue;
    BltRectAlphaLevel(Back(), entryRect[i].left, entryRect[i].top, Slot(kPlainLabels), 0, kLabelHeight * i,
                      kPlainLabelWidth, kLabelHeight, lvl);
  }
}

void CTitleScreen::DrawDecoration() {
  const int32_t* r = decorRect[decorIndex];
  BltRectAlphaLevel(Back(), r[0], r[1], Slot(kDecorSheet), 0, decorSourceY[decorIndex], r[2], r[3], decorLevel);
}

uint8_t CTitleScreen::DrawNewDecoration(uint8_t avoid) {
  // One of the seven others, so a new cycle never repeats the last one.
  uint32_t step = 1 + DecorRandom()() % (kDecorations - 1);
  // The step is 1 to 7 and the sum wraps at 8: avoid 6 with step 3 gives 9 % 8 = 1. The method
  // only picks the number and paints nothing.
  return static_cast<uint8_t>((avoid + step) % kDecorations);
}

void CTitleScreen::UpdateEntrySlides(int32_t now) {
  for (int i = 0; i < kEntries; ++i) {
    if (!entryStarted[i]) continue;
    int32_t e = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(entryStartTime[i]));
    int64_t raw = Scale(e, 255, kSlideMs);
    entryLevel[i] = static_cast<uint16_t>(raw > 255 ? 255 : raw);
    int64_t off = raw * 32 / 256;
    entryOffset[i] = static_cast<int32_t>(off > 32 ? 32 : off);
    // The offset passes 15 at 126 ms, where raw is 128 and the offset 16; the label then stands 16
    // pixels left of its place and the next one starts. Because that one counts from now, at most
    // one more begins per frame, even after a stall.
    if (entryOffset[i] > 15 && i + 1 < kEntries && !entryStarted[i + 1]) {
      entryStarted[i + 1] = 1;
      entryStartTime[i + 1] = now;
    }
  }
  for (int i = 0; i < kEntries; ++i) {
    if (!entryStarted[i]) continue;
    BltRectAlphaLevel(Back(), entryRect[i].left + entryOffset[i] - 32, entryRect[i].top, Slot(kPlainLabels), 0,
                      kLabelHeight * i, kPlainLabelWidth, kLabelHeight, entryLevel[i]);
  }
}

void CTitleScreen::PlayIntro() {
  CDib* pieces = Slot(kIntroPieces);
  int32_t now = ScreenNow();
  elapsed = ElapsedSince(stepStart);
  int32_t duration = kIntroMs[subStep < 6 ? subStep : 5];
  if (subStep == 3) {
    level = StepLevel(elapsed, 300);
  } else {
    level = StepLevel(elapsed, duration);
  }
  // Phase 3 runs until its shadow has moved all the way, whatever its level.
  bool timeUp = subStep == 3 ? Scale(elapsed, 7, 500) >= 7 : level >= 255;
  // Ending early goes through the same final picture as running out of time, so a skipped phase
  // leaves nothing half drawn. A click ends one phase only, and it is not taken when the time is
  // up or a skip was asked for first.
  bool ended = timeUp || StepSkipRequested() || TakeLeftClick();

  if (!ended) {
    switch (subStep) {
      case 0:
        FadeToBackBuffer(Slot(kBack), cdib[CDIB_SCREEN], level);
        break;
      case 1: {
        // Two bars grow out of the centre: at 150 ms w is 144 and h 300, so they begin at x 532
        // and y 150. At 300 ms they begin at x 460 and y 0, the places the phase's final picture
        // gives them.
        int w = static_cast<int>(Scale(elapsed, 288, 300));
        int h = static_cast<int>(Scale(elapsed, 600, 300));
        RestoreRightHalf();
        BltStretchAlphaLevel(Back(), 604 - w / 2, 280, w + 1, 40, pieces, 0, 0, 289, 40, 255);
        BltStretchAlphaLevel(Back(), 586, 300 - h / 2, 37, h, pieces, 0, 40, 37, 600, 255);
        BltRectAlphaLevel(Back(), 490, 190, pieces, 37, 40, 210, 210, level);
        break;
      }
      case 2: {
        // The caption moves 28 pixels right while the two halves of the tall piece slide against
        // each other, the left one down, the right one up. At 400 ms u is 14, which puts them at y
        // -14 and 14; at 28 both meet at y 0.
        int u = static_cast<int>(Scale(elapsed, 28, 800));
        RestoreRightHalf();
        BltRectAlpha(Back(), 460, 280, pieces, 0, 0, 289, 40);
        BltRectAlpha(Back(), 586, 0, pieces, 0, 40, 37, 600);
        BltRectAlpha(Back(), 490, 190, pieces, 37, 40, 210, 210);
        BltRectAlphaLevel(Back(), 512 + u, 286, pieces, 37, 250, 130, 28, level);
        BltRectAlphaLevel(Back(), 540, u - 28, pieces, 247, 40, 65, 600, level);
        BltRectAlphaLevel(Back(), 605, 28 - u, pieces, 312, 40, 65, 600, level);
        break;
      }
      case 3: {
        RestoreRightHalf();
        int dx = static_cast<int>(Scale(elapsed, 3, 500));
        int dy = static_cast<int>(Scale(elapsed, 7, 500));
        BltRectAlphaLevel(Back(), 460 + dx, dy, Slot(kArt), 289, 0, 289, 600, level);
        BltRectAlpha(Back(), 460, 0, Slot(kArt), 0, 0, 289, 600);
        break;
      }
      case 4:
        BltRect(Back(), 0, 0, Slot(kBack), 0, 0, 800, 600);
        DrawArt();
        UpdateEntrySlides(now);
        break;
      case 5:
        BltRect(Back(), 0, 0, Slot(kBack), 0, 0, 800, 600);
        DrawArt();
        DrawPlainLabels(255, 0);
        BltRectAlphaLevel(Back(), 664, 410, Slot(kOrnament), 0, 0, 50, 164, level);
        break;
      default:
        break;
    }
    return;
  }

  // The phase's final picture, drawn in full.
  switch (subStep) {
    case 0:
      CopyToBackBuffer(Slot(kBack));
      break;
    case 1:
      RestoreRightHalf();
      BltRectAlpha(Back(), 460, 280, pieces, 0, 0, 289, 40);
      BltRectAlpha(Back(), 586, 0, pieces, 0, 40, 37, 600);
      BltRectAlpha(Back(), 490, 190, pieces, 37, 40, 210, 210);
      break;
    case 2:
      RestoreRightHalf();
      BltRectAlpha(Back(), 460, 280, pieces, 0, 0, 289, 40);
      BltRectAlpha(Back(), 586, 0, pieces, 0, 40, 37, 600);
      BltRectAlpha(Back(), 490, 190, pieces, 37, 40, 210, 210);
      BltRectAlpha(Back(), 540, 286, pieces, 37, 250, 130, 28);
      BltRectAlpha(Back(), 540, 0, pieces, 247, 40, 130, 600);
      break;
    case 3:
      RestoreRightHalf();
      DrawArt();
      for (int i = 0; i < kEntries; ++i) {
        entryOffset[i] = 0;
        entryStarted[i] = 0;
        entryLevel[i] = 0;
        entryStartTime[i] = 0;
      }
      // UpdateEntrySlides works only on started entries and starts each next one itself, so phase
      // 4 would show no labels without this first start.
      entryStarted[0] = 1;
      entryStartTime[0] = now;
      break;
    case 4:
      BltRect(Back(), 0, 0, Slot(kBack), 0, 0, 800, 600);
      DrawArt();
      DrawPlainLabels(255, 0);
      break;
    case 5:
      BltRectAlpha(Back(), 664, 410, Slot(kOrnament), 0, 0, 50, 164);
      decorIndex = prevDecorIndex = static_cast<uint8_t>(DecorRandom()() % kDecorations);
      decorAngle = 0;
      decorLevel = 0;
      state = 2;
      break;
    default:
      break;
  }
  stepStart = ScreenNow();
  if (subStep < 5) ++subStep;
}

void CTitleScreen::HandleInput(HWND hwnd) {
  prevHoverEntry = hoverEntry;
  hoverEntry = ENTRY_NONE;
  if (g_mouseState) {
    for (int i = 0; i < kEntries; ++i) {
      const RECT& r = entryRect[i];
      if (g_mouseState->x >= r.left && g_mouseState->x < r.right && g_mouseState->y >= r.top &&
          g_mouseState->y < r.bottom) {
        hoverEntry = static_cast<uint8_t>(i + 1);
        break;
      }
    }
  }

  // Up, then down, each from a key or a wheel step, each moving the cursor
  // onto the entry it chose.
  for (int direction : {-1, 1}) {
    uint8_t* key = g_keyState ? (direction < 0 ? &g_keyState->upKey : &g_keyState->downKey) : nullptr;
    bool byKey = key && *key;
    bool byWheel = g_mouseState && g_mouseState->wheel == direction;
    if (!byKey && !byWheel) continue;
    hoverEntry = StepEntry(hoverEntry, direction);
    if (byWheel) plat::SleepMs(200);
    if (key) *key = 0;
    if (g_mouseState) g_mouseState->wheel = 0;
    // StepEntry never returns 0 for a step of -1 or 1, so the index is valid. The cursor lands
    // inside the rectangle, and the next frame's hover test finds the same entry.
    const RECT& r = entryRect[hoverEntry - 1];
    MoveCursorTo(hwnd, (r.left + r.right) / 2, r.top + 30);
  }

  elapsed = ElapsedSince(stepStart);
  // One half sine wave takes 12 seconds: 2 s gives 30 degrees and level 127, 6 s gives 90 degrees
  // and 255.
  decorAngle = static_cast<int32_t>(Scale(elapsed, 180, kDecorCycleMs));
  decorLevel = decorAngle > 179 ? 0 : SineLevel(decorAngle);
  // The decoration is exchanged while its level is 0, so the change of place is not seen.
  if (decorAngle > 179) {
    decorIndex = DrawNewDecoration(prevDecorIndex);
    prevDecorIndex = decorIndex;
    stepStart = ScreenNow();
  }

  auto decorBox = [&](uint8_t i) {
    const int32_t* r = decorRect[i % kDecorations];
    return RECT{r[0], r[1], r[0] + r[2], r[1] + r[3]};
  };
  const uint32_t frame = plat::FrameNumber();
  SMenuKeep& keep = g_menuKeep;
  // The picture of the frame before can be kept only if this method composed it, for this object,
  // with the same entry hovered and no quake running. Otherwise the whole screen is drawn again.
  const bool decorOnly = keep.frame != 0 && keep.frame + 1 == frame && keep.screen == this &&
                         keep.hover == hoverEntry && !(g_scrEngine && g_scrEngine->quakeActive);
  const bool same = decorOnly && keep.decor == decorIndex && keep.level == decorLevel;
  const RECT clip = same ? RECT{} : decorOnly ? Unite(decorBox(keep.decor), decorBox(decorIndex)) : RECT{0, 0, 800, 600};
  auto alpha = [&](CDib* src) {
    return [src](int x, int y, int sx, int sy, int w, int h) { BltRectAlpha(Back(), x, y, src, sx, sy, w, h); };
  };
  // The layers inside the clip are rebuilt from the background up. Blending the decoration over
  // its own last picture would add up from tick to tick.
  Clipped(clip, 0, 0, 0, 0, 800, 600,
          [](int x, int y, int sx, int sy, int w, int h) { BltRect(Back(), x, y, Slot(kBack), sx, sy, w, h); });
  // Needs no clipping: whenever it is drawn, the clip contains its rectangle.
  if (!same) DrawDecoration();
  Clipped(clip, 463, 7, 289, 0, 289, 600, alpha(Slot(kArt)));
  Clipped(clip, 460, 0, 0, 0, 289, 600, alpha(Slot(kArt)));
  Clipped(clip, 664, 410, 0, 0, 50, 164, alpha(Slot(kOrnament)));
  if (hoverEntry) {
    Clipped(clip, entryRect[hoverEntry - 1].left, entryRect[hoverEntry - 1].top, 0, kLabelHeight * (hoverEntry - 1),
            kLitLabelWidth, kLabelHeight, alpha(Slot(kLitLabels)));
  }
  for (int i = 0; i < kEntries; ++i) {
    if (i + 1 == hoverEntry) continue;
    Clipped(clip, entryRect[i].left, entryRect[i].top, 0, kLabelHeight * i, kPlainLabelWidth, kLabelHeight,
            alpha(Slot(kPlainLabels)));
  }
  // Stored on unchanged ticks as well; a gap in the frame numbers would force a full compose next
  // time.
  keep = SMenuKeep{frame, this, hoverEntry, decorIndex, decorLevel};
  if (decorOnly) plat::LimitPaint(hwnd, clip);

  if (hoverEntry && g_mouseState && g_mouseState->leftButton) {
    PlayClickSound("se\\sys_010.ogg");
    // Black from here on, as the goal of FadeOut.
    RemakeSlot(CDIB_SCREEN, hwnd, 800, 600)->FillRect(0, 0, 800, 600, 0);
    const int32_t* r = decorRect[decorIndex];
    // AnimateSelection does not draw the decoration, so it is fixed into the background at its
    // present level; otherwise it would vanish at the click.
    BltRectAlphaLevel(Slot(kBack), r[0], r[1], Slot(kDecorSheet), 0, decorSourceY[decorIndex], r[2], r[3],
                      decorLevel);
    if (hoverEntry == ENTRY_START) {
      if (g_bgm) g_bgm->FadeOut(1000);
      if (g_scrEngine) g_scrEngine->bgmPlaying = 0;
    }
    state = 6;
    stepStart = ScreenNow();
    // FadeOut takes a left click as a skip, so this one must not reach it.
    g_mouseState->leftButton = 0;
  }
}

void CTitleScreen::AnimateSelection() {
  elapsed = ElapsedSince(stepStart);
  int64_t angle = Scale(elapsed, 180, kSelectMs);
  if (angle > 179 || StepSkipRequested()) {
    // FadeOut blends from one surface only, so the art and the ornament are fixed into the
    // background here. The labels are not, as their fade ends at level 0.
    BltRectAlpha(Slot(kBack), 463, 7, Slot(kArt), 289, 0, 289, 600);
    BltRectAlpha(Slot(kBack), 460, 0, Slot(kArt), 0, 0, 289, 600);
    BltRectAlpha(Slot(kBack), 664, 410, Slot(kOrnament), 0, 0, 50, 164);
    stepStart = ScreenNow();
    state = 4;
    return;
  }
  level = SineLevel(angle);
  BltRect(Back(), 0, 0, Slot(kBack), 0, 0, 800, 600);
  DrawArt();
  BltRectAlpha(Back(), 664, 410, Slot(kOrnament), 0, 0, 50, 164);
  if (hoverEntry >= 1 && hoverEntry <= kEntries) {
    const int32_t* r = labelRect[hoverEntry - 1];
    // The glow grows about its centre: at 400 ms u is 32 and v 9, so the first label's 226 x 44 at
    // (30, 282) becomes 290 x 62 at (-2, 273), at full level.
    int u = static_cast<int>(Scale(elapsed, 64, kSelectMs));
    int v = static_cast<int>(Scale(elapsed, 18, kSelectMs));
    if (g_blend && level > 0) {
      g_blend->StretchAddAlpha(Back(), r[0] - u, r[1] - v, r[2] + 2 * u, r[3] + 2 * v, Slot(kGlowLabels), 0,
                               kLabelHeight * (hoverEntry - 1), kGlowLabelWidth, kLabelHeight, level);
    }
  }
  int fade = 255 - static_cast<int>(Scale(elapsed, 255, kSelectMs));
  DrawPlainLabels(fade < 0 ? 0 : fade, hoverEntry);
}

void CTitleScreen::FadeOut() {
  elapsed = ElapsedSince(stepStart);
  uint16_t lvl = StepLevel(elapsed, kFadeOutMs);
  if (lvl < 255 && !StepSkipRequested() && !TakeLeftClick()) {
    FadeToBackBuffer(cdib[CDIB_SCREEN], Slot(kBack), lvl);
    return;
  }
  if (state == 3) {
    // Kept for completeness: ends in state 4 with the screen black again.
    if (cdib[CDIB_SCREEN]) cdib[CDIB_SCREEN]->FillRect(0, 0, 800, 600, 0);
    stepStart = ScreenNow();
    state = 4;
    return;
  }
  CopyToBackBuffer(cdib[CDIB_SCREEN]);
  if (g_mouseState) g_mouseState->leftButton = 0;
  state = 5;
}

void CTitleScreen::Execute(HWND hwnd) {
  FreeSlots(1, 10);
  CScrEngine* e = g_scrEngine;
  switch (hoverEntry) {
    case ENTRY_START:
      DeleteChannel(g_se[0]);
      DeleteChannel(g_bgm);
      SetEngineMusicName(nullptr);
      state = 0;
      if (e) {
        e->sceneReplay = 0;
        e->openedFromGame = 0;
        e->LoadScript("start.s");
        e->weatherOn = 0;
      }
      if (g_app) g_app->mode = MODE_SCRIPT;
      if (g_mouseState) g_mouseState->leftButton = 0;
      break;
    case ENTRY_LOAD:
      state = 0;
      if (e) {
        e->sceneReplay = 0;
        e->weatherOn = 0;
        e->openedFromGame = 0;
      }
      if (g_app) g_app->mode = MODE_LOAD;
      break;
    case ENTRY_CONFIG:
      state = 0;
      if (e) e->openedFromGame = 0;
      if (g_app) g_app->mode = MODE_CONFIG;
      break;
    case ENTRY_EXTRAS:
      state = 0;
      if (e) {
        // The gallery is opened with this flag at 1; starting or loading a game from the title
        // sets it back to 0.
        e->sceneReplay = 1;
        e->openedFromGame = 0;
      }
      if (g_app) g_app->mode = MODE_CG_GALLERY;
      break;
    case ENTRY_QUIT:
      // No case of RunFrame handles 10, so a frame still run while the window closes touches none
      // of the freed surfaces.
      state = 10;
      DeleteChannel(g_bgm);
      plat::DestroyWindow(hwnd);
      break;
    default:
      // No entry chosen: build the title again rather than stall.
      state = 0;
      break;
  }
}
