/*
 * Runs the music room, a list of five tracks with player buttons and links to the other extras
 * pages, as a state machine stepped once per RunFrame call. Build fills the shared cdib slots,
 * FadeIn brings the page up, and Input then repaints just the areas whose hover or playing state
 * changed. Those repaints go straight to the back buffer and are undone from a copy of the bare
 * page. A right click goes through ExitWait and the back button through BackPulse, and both end in
 * Leave; the gallery and replay buttons switch the mode directly.
 */
#include "screens/music_room.h"

#include "assets/config.h"
#include "content/extras_content.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"

namespace {

// Slots of the shared cdib array. kPage is the picture that is faded in, with the own button and
// the current row drawn on it; kClean is copied before those go on, so a restore from it removes a
// highlight.
constexpr int kFadeSrc = 0;
constexpr int kPage = 1;
constexpr int kSprite = 2;
constexpr int kClean = 3;
constexpr int kHoverRows = 4;    // a row under the cursor; the current track while stopped
constexpr int kPlayingRows = 5;  // the current track while playing

constexpr int32_t kFadeMs = 500;
constexpr int32_t kExitWaitMs = 500;
constexpr int32_t kPulseMs = 500;

// Rows are 68 high on a step of 76, which leaves 8 pixels between them. The row sheets use the
// same step: row 2 is read at y 152 and drawn at y 229.
constexpr int kRowX = 143, kRowY = 77, kRowStep = 76, kRowW = 515, kRowH = 68;
constexpr int kPlayerY = 469, kPlayerW = 106, kPlayerH = 39;

const char kClick[] = "se\\sys_a002.ogg";
const char kBackClick[] = "se\\sys_010.ogg";

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

void NewBgm(const char* name) { PlayNewMusic(g_app ? g_app->hwnd : nullptr, name, true); }

// Sprite regions, each with where it is drawn.
struct SPart {
  int sx, sy, w, h, x, y;
};
constexpr SPart kOwnButton = {0, 44, 122, 22, 274, 535};
// Indexed by button number less one. The third entry is empty because that place is the room's own
// button, which gets no hover.
constexpr SPart kBottomHover[4] = {
    {98, 0, 98, 22, 17, 535}, {126, 22, 126, 22, 133, 535}, {0, 0, 0, 0, 0, 0}, {0, 66, 62, 29, 726, 564}};
constexpr SPart kPrevHover = {255, 0, kPlayerW, kPlayerH, 224, kPlayerY};
// The hover face of play/stop depends on playing. The plain playing face needs no region here, as
// the clean page already carries it.
constexpr SPart kPlayStopHoverPlaying = {378, 0, kPlayerW, kPlayerH, 347, kPlayerY};
constexpr SPart kPlayStopHoverStopped = {624, 0, kPlayerW, kPlayerH, 347, kPlayerY};
constexpr SPart kNextHover = {501, 0, kPlayerW, kPlayerH, 470, kPlayerY};
constexpr SPart kPlayPlainStopped = {624, 39, kPlayerW, kPlayerH, 347, kPlayerY};

void DrawPart(CDib* dst, const SPart& p) { BltRectAlpha(dst, p.x, p.y, cdib[kSprite], p.sx, p.sy, p.w, p.h); }
void RestoreArea(int x, int y, int w, int h) { BltRect(Back(), x, y, cdib[kClean], x, y, w, h); }

}  // namespace

// With no channel there is nothing to delete, and the engine's music name is left as it was.
void RoomStopMusic() {
  if (!g_bgm) return;
  DeleteChannel(g_bgm);
  SetEngineMusicName(nullptr);
}

// The checks come before the old channel is deleted, so a refused call leaves the current music
// alone.
void RoomPlayMusic(const char* name) {
  if (g_config.bgmOff || !name || !*name) return;
  DeleteChannel(g_bgm);
  NewBgm(name);
  SetEngineMusicName(name);
}

// Maps 500 ms onto 180 degrees and uses 180 times the sine as the glow: at 125 ms d is 45 and the
// glow 127, at 250 ms it peaks at 180. Negative time counts as 0, and the 64-bit product keeps a
// long wait from overflowing.
bool RoomBackPulse(int32_t elapsed, CDib* sprite, int sx, int sy, CDib* clean) {
  const int64_t d = static_cast<int64_t>(elapsed < 0 ? 0 : elapsed) * 180 / kPulseMs;
  if (d >= 180 || StepSkipRequested()) return true;
  const int glow = static_cast<int>(180 * SinDeg(static_cast<int>(d)));
  // While the glow rises it builds up on the last frame. From 90 degrees on the area must be
  // restored first, or the falling glow would still make it brighter.
  if (d >= 90) BltRect(Back(), 726, 564, clean, 726, 564, 62, 29);
  if (g_blend && glow > 0) g_blend->AddAlpha(Back(), 726, 564, sprite, sx, sy, 62, 29, glow);
  return false;
}

// Right and bottom edges are outside, so rectangles that touch share no point. The result is a
// byte, which limits count to 255.
uint8_t RoomHitTest(const RECT* rects, int count, int x, int y) {
  for (int i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<uint8_t>(i + 1);
  }
  return 0;
}

// Hit areas match the places where the hover art is drawn. Row 1, for example, covers y 153 to
// 220, and the middle player button covers x 347 to 452.
CMusicRoom::CMusicRoom() {
  for (int k = 0; k < kTracks; ++k)
    rowRect[k] = RECT{kRowX, kRowY + kRowStep * k, kRowX + kRowW, kRowY + kRowH + kRowStep * k};
  bottomRect[0] = RECT{17, 535, 115, 557};
  bottomRect[1] = RECT{133, 535, 259, 557};
  bottomRect[2] = RECT{274, 535, 396, 557};
  bottomRect[3] = RECT{726, 564, 788, 593};
  for (int k = 0; k < 3; ++k)
    playerRect[k] = RECT{224 + 123 * k, kPlayerY, 330 + 123 * k, kPlayerY + kPlayerH};
}

CMusicRoom::~CMusicRoom() {}

bool CMusicRoom::RunFrame(HWND hwnd) {
  switch (state) {
    case 0: Build(hwnd); break;
    case 1: FadeIn(); break;
    case 2: Input(); break;
    case 3: ExitWait(); break;
    case 4: Leave(); break;
    case 5: BackPulse(); break;
    default: break;
  }
  return true;
}

void CMusicRoom::Build(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  NewSlotCopy(kFadeSrc, hwnd, Back());
  LoadSlot(kPage, hwnd, "system\\music_base.bmp");
  LoadSlot(kSprite, hwnd, "system\\music_p.bmp");
  // Must be copied before the own button and the current row go onto kPage. Taken later, it would
  // hold that row's highlight, and RedrawList could not remove it when the track changes.
  NewSlotCopy(kClean, hwnd, cdib[kPage]);
  LoadSlot(kHoverRows, hwnd, "system\\music_p2.bmp");
  LoadSlot(kPlayingRows, hwnd, "system\\music_p3.bmp");
  DrawPart(cdib[kPage], kOwnButton);
  StartExtrasMusic(hwnd);
  BltRectAlpha(cdib[kPage], kRowX, kRowY + kRowStep * track, cdib[kPlayingRows], 0, kRowStep * track, kRowW, kRowH);
  playing = 1;
  row = prevRow = bottomButton = prevBottomButton = playerButton = prevPlayerButton = 0;
  stepStart = static_cast<uint32_t>(ScreenNow());
  state = 1;
}

void CMusicRoom::FadeIn() {
  elapsed = ElapsedSince(static_cast<int32_t>(stepStart));
  level = StepLevel(elapsed, kFadeMs);
  // Input does not start until the fade is over, so no later fade step can paint over a hover.
  if (!FadeFrameDone(cdib[kPage], cdib[kFadeSrc], level)) return;
  stepStart = static_cast<uint32_t>(ScreenNow());
  state = 2;
}

// Track t plays table entry t + 1, so track 4 plays entry 5. A track outside the table leaves the
// music as it is.
void CMusicRoom::PlayTrack(int t) {
  if (t < 0 || t + 1 >= kMusicTrackCount) return;
  RoomPlayMusic(g_musicTracks[t + 1]);
}

// Clears 380 pixels, five steps of 76, then highlights the current track from the sheet that fits
// playing. Callers must set track and playing first.
void CMusicRoom::RedrawList() {
  BltRect(Back(), kRowX, kRowY, cdib[kClean], kRowX, kRowY, kRowW, 380);
  CDib* sheet = playing ? cdib[kPlayingRows] : cdib[kHoverRows];
  BltRectAlpha(Back(), kRowX, kRowY + kRowStep * track, sheet, 0, kRowStep * track, kRowW, kRowH);
}

void CMusicRoom::DrawRowHover(int k) {
  BltRectAlpha(Back(), kRowX, kRowY + kRowStep * k, cdib[kHoverRows], 0, kRowStep * k, kRowW, kRowH);
}

void CMusicRoom::RestoreRow(int k) { RestoreArea(kRowX, kRowY + kRowStep * k, kRowW, kRowH); }

void CMusicRoom::DrawPlayerHover(int button) {
  RestorePlayer(button);
  switch (button) {
    case 1: DrawPart(Back(), kPrevHover); break;
    case 2: DrawPart(Back(), playing ? kPlayStopHoverPlaying : kPlayStopHoverStopped); break;
    case 3: DrawPart(Back(), kNextHover); break;
    default: break;
  }
}

void CMusicRoom::RestorePlayer(int button) {
  if (button < 1 || button > 3) return;
  RestoreArea(playerRect[button - 1].left, kPlayerY, kPlayerW, kPlayerH);
}

void CMusicRoom::DrawBottomHover(int button) {
  if (button == 1 || button == 2 || button == 4) DrawPart(Back(), kBottomHover[button - 1]);
}

void CMusicRoom::RestoreBottom(int button) {
  if (button < 1 || button > 4 || button == 3) return;
  const RECT& r = bottomRect[button - 1];
  RestoreArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Updates the three hover groups first, then acts on a click with the buttons just found. Without
// mouse state the point is (-1,-1), which lies in no rectangle. A handled click clears leftButton,
// so the next frame does not act on it again.
void CMusicRoom::Input() {
  const int x = g_mouseState ? g_mouseState->x : -1;
  const int y = g_mouseState ? g_mouseState->y : -1;

  prevRow = row;
  row = RoomHitTest(rowRect, kTracks, x, y);
  if (row != prevRow) {
    // The current track's row keeps its highlight, so hover neither draws nor restores it.
    if (prevRow && prevRow - 1 != track) RestoreRow(prevRow - 1);
    if (row && row - 1 != track) DrawRowHover(row - 1);
  }

  prevBottomButton = bottomButton;
  bottomButton = RoomHitTest(bottomRect, 4, x, y);
  if (bottomButton == 3) bottomButton = 0;  // the room's own button
  if (bottomButton != prevBottomButton) {
    DrawBottomHover(bottomButton);
    RestoreBottom(prevBottomButton);
  }

  prevPlayerButton = playerButton;
  playerButton = RoomHitTest(playerRect, 3, x, y);
  if (playerButton != prevPlayerButton) {
    if (playerButton) DrawPlayerHover(playerButton);
    if (prevPlayerButton) {
      RestorePlayer(prevPlayerButton);
      // The restore brought back the playing face, so while stopped the stopped face has to go
      // over it.
      if (prevPlayerButton == 2 && !playing) DrawPart(Back(), kPlayPlainStopped);
    }
  }

  if (g_mouseState && g_mouseState->leftButton) {
    if (bottomButton) {
      g_mouseState->leftButton = 0;
      if (bottomButton == 4) {
        PlayClickSound(kBackClick);
        stepStart = static_cast<uint32_t>(ScreenNow());
        state = 5;
        return;
      }
      PlayClickSound(kClick);
      // State 0 makes a later RunFrame on this object build the page again.
      state = 0;
      if (g_app) g_app->mode = bottomButton == 1 ? MODE_CG_GALLERY : MODE_SCENE_REPLAY;
      return;
    }
    if (playerButton == 1 || playerButton == 3) {
      g_mouseState->leftButton = 0;
      // Wraps at both ends: previous from track 0 gives 4, next from 4 gives 0. While stopped, the
      // choice moves without starting music.
      track = static_cast<int8_t>(playerButton == 1 ? (track == 0 ? kTracks - 1 : track - 1)
                                                    : (track == kTracks - 1 ? 0 : track + 1));
      if (playing)
        PlayTrack(track);
      else
        PlayClickSound(kClick);
      RedrawList();
    } else if (playerButton == 2) {
      g_mouseState->leftButton = 0;
      PlayClickSound(kClick);
      if (playing) {
        RoomStopMusic();
        playing = 0;
      } else {
        playing = 1;
        PlayTrack(track);
      }
      RedrawList();
      // The cursor is still on the button, so its hover face is drawn again to match the new value
      // of playing.
      DrawPlayerHover(2);
    } else if (row) {
      g_mouseState->leftButton = 0;
      // The play/stop button shows the playing look again.
      if (!playing) RestorePlayer(2);
      PlayTrack(row - 1);
      playing = 1;
      track = static_cast<int8_t>(row - 1);
      RedrawList();
    }
  }

  if (g_mouseState && g_mouseState->rightButton) {
    g_mouseState->rightButton = 0;
    // The exit wait holds the page as it is now.
    BltRect(cdib[kPage], 0, 0, Back(), 0, 0, 800, 600);
    stepStart = static_cast<uint32_t>(ScreenNow());
    state = 3;
  }
}

void CMusicRoom::ExitWait() {
  elapsed = ElapsedSince(static_cast<int32_t>(stepStart));
  level = StepLevel(elapsed, kExitWaitMs);
  CopyToBackBuffer(cdib[kPage]);
  if (level < 255 && !StepSkipRequested()) return;
  state = 4;
}

void CMusicRoom::Leave() {
  FreeSlots(1, 6);
  state = 0;
  if (g_app) g_app->mode = MODE_TITLE;
}

void CMusicRoom::BackPulse() {
  elapsed = ElapsedSince(static_cast<int32_t>(stepStart));
  if (RoomBackPulse(elapsed, cdib[kSprite], kBottomHover[3].sx, kBottomHover[3].sy, cdib[kClean])) state = 4;
}
