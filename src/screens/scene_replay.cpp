/*
 * Lets the player pick an unlocked scene from a grid of thumbnails, or leave for the title, the
 * gallery or the music room. RunFrame does one step per call, chosen by state: build, fade in,
 * take input, then fade to black and load the script, or go back to the title. Build fills the
 * cdib slots the later steps draw from, and a click on a scene reuses two of them for the
 * fade-out. Every way out sets state to 0, so the next visit builds the page afresh.
 */
#include "screens/scene_replay.h"

#include <cstdlib>

#include "assets/config.h"
#include "content/extras_content.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "scenario/scr_engine.h"
#include "screens/music_room.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

constexpr int kBlack = 0;  // the old picture of the fade-in, then the black a scene starts from
constexpr int kPage = 1;
constexpr int kSprite = 2;
constexpr int kClean = 3;  // the background with thumbnails and captions
constexpr int kThumbs = 4;

constexpr int32_t kFadeMs = 500;
constexpr int kThumbW = 152, kThumbH = 114;
constexpr int kFrameW = 160, kFrameH = 122;

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

struct SPart {
  int sx, sy, w, h, x, y;
};
// Drawn on kPage but not on kClean. This is why RestoreBottom skips button 2: a copy from kClean
// would wipe it.
constexpr SPart kOwnButton = {0, 22, 126, 22, 133, 535};
constexpr SPart kBottomHover[4] = {
    {98, 0, 98, 22, 17, 535}, {0, 0, 0, 0, 0, 0}, {122, 44, 122, 22, 274, 535}, {0, 66, 62, 29, 726, 564}};

void DrawPart(CDib* dst, const SPart& p) { BltRectAlpha(dst, p.x, p.y, cdib[kSprite], p.sx, p.sy, p.w, p.h); }

}  // namespace

// The scene counts from 0 like the unlock flags, while its script sits one entry further on: scene
// 0 uses g_replayScripts[1], the entry StartScene reaches with cell 1.
bool CSceneReplay::ScenePlayable(int scene) {
  if (scene < 0 || scene >= kScenes || scene + 1 >= kReplayScriptCount) return false;
  const char* script = g_replayScripts[scene + 1];
  return g_config.sceneUnlocked[scene] != 0 && script && *script;
}

CSceneReplay::CSceneReplay() {
  for (int i = 0; i < kScenes; ++i) {
    // Cells are 180 apart across and 151 down. For i = 5 both column and line are 1, giving {234,
    // 231, 386, 345}, exactly one thumbnail of 152 by 114.
    const int column = i % 4, line = i / 4;
    cellRect[i] = RECT{54 + 180 * column, 80 + 151 * line, 206 + 180 * column, 194 + 151 * line};
  }
  bottomRect[0] = RECT{17, 535, 115, 557};
  bottomRect[1] = RECT{133, 535, 259, 557};
  bottomRect[2] = RECT{274, 535, 396, 557};
  bottomRect[3] = RECT{726, 564, 788, 593};
}

CSceneReplay::~CSceneReplay() {}

bool CSceneReplay::RunFrame(HWND hwnd) {
  switch (state) {
    case 0: Build(hwnd); break;
    case 1: FadeIn(); break;
    case 2: Input(hwnd); break;
    case 3: StartScene(); break;
    case 4: Leave(); break;
    case 5: BackPulse(); break;
    default: break;
  }
  return true;
}

void CSceneReplay::Build(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  NewSlotCopy(kBlack, hwnd, Back());
  LoadSlot(kPage, hwnd, "system\\scene_base.bmp");
  LoadSlot(kSprite, hwnd, "system\\scene_p.bmp");
  CDib* clean = NewSlotCopy(kClean, hwnd, cdib[kPage]);
  LoadSlot(kThumbs, hwnd, "system\\sam_scene01.bmp");
  for (int i = 0; i < kScenes; ++i) {
    if (!ScenePlayable(i)) continue;
    const int column = i % 4, line = i / 4;
    // kClean was copied while the page was still bare, so each thumbnail and caption has to go on
    // both pictures.
    for (CDib* d : {cdib[kPage], clean}) {
      BltRect(d, cellRect[i].left, cellRect[i].top, cdib[kThumbs], kThumbW * column, kThumbH * line, kThumbW,
              kThumbH);
      // Captions lie two to a row in the sprite picture, unlike the grid's four: scene 5 reads
      // from x 415 + 160 = 575, y 24 * 2 = 48 and lands at 230, 349.
      BltRectAlpha(d, 50 + 180 * column, 198 + 151 * line, cdib[kSprite], 415 + 160 * (i % 2), 24 * (i / 2), 160,
                   24);
    }
  }
  DrawPart(cdib[kPage], kOwnButton);
  PrepareEngine();
  StartExtrasMusic(hwnd);
  // Starting from no cell makes the first Input frame draw the highlight when the cursor already
  // rests on a playable scene.
  cell = prevCell = bottomButton = prevBottomButton = 0;
  stepStart = static_cast<uint32_t>(ScreenNow());
  state = 1;
}

void CSceneReplay::PrepareEngine() {
  // A replayed scene's effects (a looping one among them) must not play on
  // over the list it returned to.
  for (int i = 1; i < 10; ++i) DeleteChannel(g_se[i]);
  if (g_app) g_app->loopSeName[0] = 0;

  CScrEngine* e = g_scrEngine;
  if (!e) return;
  e->windowStyle = 0;
  if (g_dibWindow) {
    delete g_dibWindow;
    g_dibWindow = new CDib();
    g_dibWindow->LoadFile(e->hwnd, "system\\window.bmp");
  }
  if (g_dibWindowP) {
    delete g_dibWindowP;
    g_dibWindowP = new CDib();
    g_dibWindowP->LoadFile(e->hwnd, "system\\window_p.bmp");
  }
  if (g_dibWindowW) {
    delete g_dibWindowW;
    g_dibWindowW = new CDib();
    g_dibWindowW->LoadFile(e->hwnd, "system\\window_w.bmp");
  }
  if (g_glyphFont) {
    g_glyphFont->SetFont(24, 0);
    e->fontSize = g_glyphFont->cellHeight;
  }
  // Released with free, so the name must come from the malloc family; the null keeps a later pass
  // from freeing it twice.
  std::free(e->speakerName);
  e->speakerName = nullptr;
  e->step = 0;
  e->autoMode = 0;
  e->skipMode = 0;
  e->hoveredButton = 0;
  e->prevHoveredButton = 0;
}

void CSceneReplay::FadeIn() {
  elapsed = ElapsedSince(static_cast<int32_t>(stepStart));
  level = StepLevel(elapsed, kFadeMs);
  if (!FadeFrameDone(cdib[kPage], cdib[kBlack], level)) return;
  stepStart = static_cast<uint32_t>(ScreenNow());
  state = 2;
}

// c counts from 1. The highlight reaches 4 pixels past the thumbnail on each side; for cell 1 it
// covers y 76 to 197, and the caption starts at 198, so captions stay untouched.
void CSceneReplay::RestoreFrame(int c) {
  const RECT& r = cellRect[c - 1];
  BltRect(Back(), r.left - 4, r.top - 4, cdib[kClean], r.left - 4, r.top - 4, kFrameW, kFrameH);
}

void CSceneReplay::RestoreBottom(int button) {
  if (button < 1 || button > 4 || button == 2) return;
  const RECT& r = bottomRect[button - 1];
  BltRect(Back(), r.left, r.top, cdib[kClean], r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CSceneReplay::Input(HWND hwnd) {
  // Without a mouse state the point -1, -1 lies outside every rectangle, so nothing is hit.
  const int x = g_mouseState ? g_mouseState->x : -1;
  const int y = g_mouseState ? g_mouseState->y : -1;

  prevCell = cell;
  cell = RoomHitTest(cellRect, kScenes, x, y);
  // A locked scene counts as no cell and gets neither highlight nor click.
  if (cell && !ScenePlayable(cell - 1)) cell = 0;
  if (cell != prevCell) {
    if (prevCell) RestoreFrame(prevCell);
    if (cell) {
      RestoreFrame(cell);
      const RECT& r = cellRect[cell - 1];
      BltRectAlpha(Back(), r.left - 4, r.top - 4, cdib[kSprite], 255, 0, kFrameW, kFrameH);
    }
  }

  prevBottomButton = bottomButton;
  bottomButton = RoomHitTest(bottomRect, 4, x, y);
  if (bottomButton == 2) bottomButton = 0;  // the list's own button
  if (bottomButton != prevBottomButton) {
    if (bottomButton) DrawPart(Back(), kBottomHover[bottomButton - 1]);
    RestoreBottom(prevBottomButton);
  }

  if (g_mouseState && g_mouseState->leftButton) {
    if (cell) {
      g_mouseState->leftButton = 0;
      PlayClickSound("sys_g004.ogg");
      // The two slots become the fade-out pair: black as the target, the screen as shown as the
      // start. cell keeps the choice, since Input does not run in state 3.
      RemakeSlot(kBlack, hwnd, 800, 600)->FillRect(0, 0, 800, 600, 0);
      BltRect(RemakeSlot(kPage, hwnd, 800, 600), 0, 0, Back(), 0, 0, 800, 600);
      stepStart = static_cast<uint32_t>(ScreenNow());
      state = 3;
      return;
    }
    if (bottomButton) {
      g_mouseState->leftButton = 0;
      if (bottomButton == 4) {
        PlayClickSound("sys_010.ogg");
        stepStart = static_cast<uint32_t>(ScreenNow());
        state = 5;
        return;
      }
      PlayClickSound("sys_a002.ogg");
      state = 0;
      if (g_app) g_app->mode = bottomButton == 1 ? MODE_CG_GALLERY : MODE_MUSIC_ROOM;
      return;
    }
  }

  if (g_mouseState && g_mouseState->rightButton) {
    g_mouseState->rightButton = 0;
    // Leaves at once, without the button animation of state 5.
    Leave();
  }
}

void CSceneReplay::StartScene() {
  elapsed = ElapsedSince(static_cast<int32_t>(stepStart));
  level = StepLevel(elapsed, kFadeMs);
  if (!FadeFrameDone(cdib[kBlack], cdib[kPage], level)) return;
  RoomStopMusic();
  // Reset before the load, whatever its result. If the load fails the mode is unchanged, so the
  // next call runs Build, which also asks for the extras music again.
  state = 0;
  const char* script = cell >= 1 && cell <= kScenes ? g_replayScripts[cell] : nullptr;
  // A script that does not load (already reported) brings the list back
  // instead of a black screen that waits for nothing.
  if (g_scrEngine && script && g_scrEngine->LoadScript(script)) {
    if (g_app) g_app->mode = MODE_SCRIPT;
  }
}

void CSceneReplay::Leave() {
  FreeSlots(1, 6);
  state = 0;
  if (g_app) g_app->mode = MODE_TITLE;
}

// Repeats on each call until RoomBackPulse returns true; Leave then runs on the following call
// through state 4.
void CSceneReplay::BackPulse() {
  elapsed = ElapsedSince(static_cast<int32_t>(stepStart));
  if (RoomBackPulse(elapsed, cdib[kSprite], kBottomHover[3].sx, kBottomHover[3].sy, cdib[kClean])) state = 4;
}
