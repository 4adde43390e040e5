/*
 * Plays a timed sequence of captions and blended pictures, one step per RunFrame call, over a base
 * picture kept in cdib[0]. Text and panel steps first restore their rectangle from that slot and
 * then blend at a level taken from the clock, so nothing builds up from frame to frame. Single
 * effects use the step clock through Timed; overlapping ones use tracks with start times of their
 * own, where an earlier track starts the next. Checkpoints tie the larger parts to the music clock
 * stamped in Opening. A skip press goes directly to Finish, which hands over to the script mode.
 */
#include "sequences/preview_b.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

// The third line closes the first preview too.
const char* const g_previewBVoices[3] = {"v_yokoku02_01.ogg", "v_yokoku02_02.ogg", "v_yokoku01.ogg"};

// Half a sine wave used as a fade: 0 degrees gives 0, 30 gives 127, 90 gives 255 and 180 gives 0
// again. The clamp keeps a negative value from wrapping in the unsigned result.
uint16_t PreviewSineLevel(int degrees) {
  const double s = std::sin(degrees * 3.14159265358979323846 / 180.0);
  const double v = std::floor(255.0 * s);
  return static_cast<uint16_t>(std::clamp(v, 0.0, 255.0));
}

namespace {

constexpr char kMusic[] = "bgm16.ogg";
constexpr int kBandY = 75;
constexpr int kBandH = 450;
constexpr uint32_t kBlack = 0x000000;

CDib* Screen() { return cdib[CDIB_BACK_BUFFER]; }

// Copies a rectangle of the base picture cdib[0] to the same place on screen.
void Restore(int x, int y, int w, int h) {
  if (Screen() && cdib[0]) BltRect(Screen(), x, y, cdib[0], x, y, w, h);
}

void RestoreBand() { Restore(0, kBandY, 800, kBandH); }

void Piece(int slot, int sx, int sy, int w, int h, int x, int y, int level) {
  // Level 0 leaves the screen alone, so a track that has faded out can go on being drawn without
  // effect.
  if (level <= 0 || !Screen() || !cdib[slot]) return;
  BltRectAlphaLevel(Screen(), x, y, cdib[slot], sx, sy, w, h, level);
}

// The picture's rectangle (ox, oy, 800, 450) blended over the band as it
// stands.
void BandBlend(int slot, int ox, int oy, int level) {
  if (level <= 0 || !Screen() || !cdib[slot]) return;
  BltCrossfade(Screen(), 0, kBandY, cdib[slot], nullptr, ox, oy, 800, kBandH, std::min(level, 255));
}

void BlackSlot(int slot, HWND hwnd) { NewFilledSlot(slot, hwnd, kBlack); }

void StartMusic(HWND hwnd) {
  DeleteChannel(g_bgm);
  if (g_config.bgmOff != 1) PlayNewMusic(hwnd, kMusic, false);
  SetEngineMusicName(kMusic);
}

void CutMusic() {
  // With no channel there is nothing to stop, and the engine keeps its music name. Cards calls
  // this before each of its two voice lines.
  if (!g_bgm) return;
  DeleteChannel(g_bgm);
  SetEngineMusicName(nullptr);
}

// The lines play whatever the voice switches say.
void StartVoice(int clip) { PlayVoiceLine(g_previewBVoices[clip], g_config.voiceVolume[0]); }

uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }

}  // namespace

CPreviewB::CPreviewB() {}
CPreviewB::~CPreviewB() {}

bool CPreviewB::Timed(int32_t duration, uint16_t* level) {
  // Compared wide: a stall longer than the step ends it instead of wrapping
  // the level back to the start.
  *level = StepLevel(ElapsedSince(stepStart), duration);
  // True means the step is over. The level is written in both cases, but callers draw the finished
  // look themselves on the last frame.
  return *level >= 255;
}

bool CPreviewB::Checkpoint(int32_t musicMs) const {
  // True once the music time is reached. The unsigned difference stays right when the millisecond
  // counter wraps: from 0xFFFFFF00 to 0x00000100 is 512 ms.
  return Now() - static_cast<uint32_t>(musicStart) >= static_cast<uint32_t>(musicMs);
}

void CPreviewB::Next(uint8_t sub) {
  // state is left alone, so code that changes scene sets it and also calls Next(0); otherwise the
  // new scene would inherit the old step number and clock.
  stepStart = ScreenNow();
  subStep = sub;
}

void CPreviewB::ClearTracks() {
  // Call this before StartTrack and before filling trackRect, since it wipes both. Tracks stay
  // active after their effect ends, so without it the next group would go on from the old start
  // times.
  std::memset(trackActive, 0, sizeof trackActive);
  std::memset(trackShiftX, 0, sizeof trackShiftX);
  std::memset(trackShiftY, 0, sizeof trackShiftY);
  std::memset(trackStart, 0, sizeof trackStart);
  std::memset(trackRect, 0, sizeof trackRect);
  std::memset(trackLevel, 0, sizeof trackLevel);
  std::memset(trackAngle, 0, sizeof trackAngle);
}

void CPreviewB::StartTrack(int k) {
  trackActive[k] = 1;
  trackStart[k] = ScreenNow();
}

// Only asked of started tracks: a track that has not started has no time.
uint32_t CPreviewB::TrackElapsed(int k) const { return Now() - static_cast<uint32_t>(trackStart[k]); }

bool CPreviewB::RunFrame(HWND window) {
  if (TakeSkipPress()) state = 5;
  switch (state) {
    case 0:
      if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
      // The first caption appears over the screen as it was found. Opening restores from this copy
      // until step 9 replaces it with black.
      NewSlotCopy(0, window, Screen());
      BlackSlot(1, window);
      LoadSlot(2, window, "system\\yokoku02_p01.bmp");
      ClearTracks();
      state = 1;
      Next(0);
      break;
    case 1:
      Opening(window);
      break;
    case 2:
      Cards(window);
      break;
    case 3:
      Hold(window);
      break;
    case 4:
      FadeOut();
      break;
    case 5:
      Finish(window);
      break;
    default:
      break;
  }
  return true;
}

void CPreviewB::Opening(HWND window) {
  uint16_t l = 0;
  switch (subStep) {
    case 0:
      CopyToBackBuffer(cdib[0]);
      if (Timed(1000, &l)) Next(1);
      break;
    case 1:
    case 2:
    case 3: {
      // Fade in, hold and fade out share one body. The last frame draws the full caption in steps
      // 1 and 2 but nothing in step 3, which therefore ends on the restored background.
      const int durations[3] = {2000, 3000, 2000};
      const bool done = Timed(durations[subStep - 1], &l);
      Restore(258, 260, 284, 64);
      if (done) {
        if (subStep != 3) Piece(2, 0, 0, 284, 64, 258, 260, 255);
        Next(subStep + 1);
        break;
      }
      const int level = subStep == 1 ? l : subStep == 2 ? 255 : 255 - l;
      Piece(2, 0, 0, 284, 64, 258, 260, level);
      break;
    }
    case 4:
      StartMusic(window);
      Restore(258, 260, 284, 64);
      // Zero of the music clock: the checkpoints at 15500, 27500, 45500, 62000 and 90000 ms count
      // from here, even when the music is switched off.
      musicStart = ScreenNow();
      Next(5);
      break;
    case 5:
      Restore(258, 260, 284, 64);
      if (Timed(500, &l)) {
        // Place and size of each line. DriftingLines takes x as the middle of the path, which a
        // line crosses at shift 64.
        trackRect[0] = STrackRect{116, 264, 544, 26};
        trackRect[1] = STrackRect{90, 298, 620, 26};
        StartTrack(0);
        Next(6);
      }
      break;
    case 6:
      DriftingLines();
      break;
    case 9:
      BlackSlot(0, window);
      LoadSlot(1, window, "system\\yokoku02_b01.bmp");
      LoadSlot(2, window, "system\\yokoku02_p02.bmp");
      Restore(0, 264, 800, 60);
      Next(10);
      break;
    case 10:
      Restore(0, 264, 800, 60);
      if (Checkpoint(15500)) {
        ClearTracks();
        state = 2;
        Next(0);
      }
      break;
    default:
      break;
  }
}

void CPreviewB::DriftingLines() {
  Restore(0, 264, 800, 60);
  for (int k = 0; k < 2; ++k) {
    if (!trackActive[k]) continue;
    const uint64_t e = TrackElapsed(k);
    // The angle runs to 180 and the shift to 128 over the same 8500 ms, so a line is brightest
    // halfway along. The caps keep a finished line at level 0 while the other still moves.
    trackAngle[k] = static_cast<int32_t>(std::min<uint64_t>(e * 180 / 8500, 180));
    trackLevel[k] = PreviewSineLevel(trackAngle[k]);
    trackShiftX[k] = static_cast<int32_t>(std::min<uint64_t>(e * 128 / 8500, 128));
    // A shift of 52 comes after 3454 ms, so the two lines overlap. The loop reaches the second
    // line in the same frame that starts it.
    if (k == 0 && trackShiftX[0] >= 52 && !trackActive[1]) StartTrack(1);
    if (k == 1 && trackShiftX[1] >= 128 && subStep == 6) {
      StartVoice(0);
      Next(9);
    }
    const STrackRect& r = trackRect[k];
    // The lines pass each other: the first starts at x 180 and moves left to 52, the second starts
    // at 26 and moves right to 154.
    const int x = k == 0 ? r.x + 64 - trackShiftX[k] : r.x - 64 + trackShiftX[k];
    Piece(2, 0, 64 + 26 * k, r.w, r.h, x, r.y, trackLevel[k]);
  }
}

bool CPreviewB::Panels(const int slots[3], const int offsets[3][4]) {
  // The band must be rebuilt on each call, because the active panels are blended on top of one
  // another, later ones over earlier ones.
  RestoreBand();
  for (int j = 0; j < 3; ++j) {
    if (!trackActive[j]) continue;
    const uint64_t e = TrackElapsed(j);
    trackAngle[j] = static_cast<int32_t>(std::min<uint64_t>(e * 180 / 5000, 180));
    trackLevel[j] = PreviewSineLevel(trackAngle[j]);
    const int p = static_cast<int>(std::min<uint64_t>(e * 200 / 5000, 200));
    trackShiftX[j] = trackShiftY[j] = p;
    // p is 100 at 2500 ms, just when this panel's level peaks at 90 degrees, so the next one fades
    // in while this one fades out. Three panels take 2500 + 2500 + 5000 = 10000 ms plus frame
    // delay.
    if (j == 0 && p >= 100 && !trackActive[1]) StartTrack(1);
    if (j == 1 && p >= 100 && !trackActive[2]) StartTrack(2);
    if (j == 2 && p >= 200) return true;
    const int* o = offsets[j];
    // A row of offsets holds a direction and a base for x, then the same for y. {1, 0, -1, 300} at
    // p = 50 puts the window corner at (50, 250).
    if (trackLevel[j] != 0) BandBlend(slots[j], o[0] * p + o[1], o[2] * p + o[3], trackLevel[j]);
  }
  return false;
}

bool CPreviewB::CaptionRows() {
  Restore(116, 258, 570, 88);
  for (int k = 0; k < 2; ++k) {
    if (!trackActive[k]) continue;
    const uint64_t e = TrackElapsed(k);
    trackLevel[k] = static_cast<uint16_t>(std::min<uint64_t>(e * 255 / 2000, 255));
    // Level 198 comes after 1553 ms, so the second row starts when the first is about three
    // quarters in.
    if (k == 0 && trackLevel[0] >= 198 && !trackActive[1]) StartTrack(1);
    // The end is reported before the second row is drawn in this frame, so the caller has to draw
    // both rows at full level, as step 8 does.
    if (k == 1 && trackLevel[1] >= 255) return true;
    Piece(1, 0, 44 * k, 570, 44, 116, 258 + 44 * k, trackLevel[k]);
  }
  return false;
}

bool CPreviewB::CaptionPieces() {
  Restore(326, 212, 148, 130);
  for (int k = 0; k < 2; ++k) {
    if (!trackActive[k]) continue;
    const uint64_t e = TrackElapsed(k);
    trackLevel[k] = static_cast<uint16_t>(std::min<uint64_t>(e * 255 / 2500, 255));
    // Level 164 comes after 1608 ms, which gives the second piece a later start than the first.
    if (k == 0 && trackLevel[0] >= 164 && !trackActive[1]) StartTrack(1);
    if (k == 1 && trackLevel[1] >= 255) return true;
    if (k == 0)
      Piece(1, 0, 0, 148, 94, 326, 212, trackLevel[k]);
    else
      Piece(1, 148, 0, 148, 28, 326, 314, trackLevel[k]);
  }
  return false;
}

void CPreviewB::Cards(HWND window) {
  static const int kFirstSlots[3] = {2, 3, 4};
  static const int kFirstOffsets[3][4] = {{1, 0, 1, 0}, {1, 0, -1, 300}, {-1, 200, -1, 200}};
  // The order of the slots is the order of appearance: the second run shows slot 4 before slot 3.
  static const int kSecondSlots[3] = {2, 4, 3};
  static const int kSecondOffsets[3][4] = {{1, 0, -1, 200}, {-1, 200, -1, 200}, {1, 0, -1, 250}};
  uint16_t l = 0;
  switch (subStep) {
    case 0: {
      const bool done = Timed(5000, &l);
      RestoreBand();
      if (done) {
        Next(1);
        break;
      }
      const uint32_t e = static_cast<uint32_t>(ElapsedSince(stepStart));
      // The window travels from (0, 300) towards (200, 100). At 2500 ms it stands at (100, 200)
      // with the level at its peak of 255.
      const int p = static_cast<int>(e * 200 / 5000);
      BandBlend(1, p, 300 - p, PreviewSineLevel(static_cast<int>(e * 180 / 5000)));
      break;
    }
    case 1:
      if (Timed(2000, &l)) {
        Restore(0, 258, 800, 66);
        Piece(2, 0, 0, 700, 66, 50, 258, 255);
        Next(2);
        break;
      }
      Restore(0, 248, 800, 86);
      Piece(2, 0, 0, 700, 66, 50, 258, l);
      break;
    case 2:
    case 3: {
      const bool done = Timed(subStep == 2 ? 2500 : 2000, &l);
      Restore(0, 258, 800, 66);
      if (done) {
        if (subStep == 2) Piece(2, 0, 0, 700, 66, 50, 258, 255);
        Next(subStep + 1);
        break;
      }
      Piece(2, 0, 0, 700, 66, 50, 258, subStep == 2 ? 255 : 255 - l);
      break;
    }
    case 4:
      // Replaces the picture and caption that steps 0 to 3 used, so it has to wait until they have
      // faded out. The checkpoint in step 5 takes up the loading time.
      BlackSlot(0, window);
      LoadSlot(1, window, "system\\yokoku02_p03.bmp");
      LoadSlot(2, window, "system\\yokoku02_b02.bmp");
      LoadSlot(3, window, "system\\yokoku02_b03.bmp");
      LoadSlot(4, window, "system\\yokoku02_b10.bmp");
      Restore(0, 258, 800, 66);
      Next(5);
      break;
    case 5:
      Restore(0, 264, 800, 60);
      if (Checkpoint(27500)) {
        ClearTracks();
        // Panels starts only tracks 1 and 2. With track 0 not running it would restore the band
        // and return false on every frame, and the sequence would stay in this step.
        StartTrack(0);
        Next(6);
      }
      break;
    case 6:
    case 13:
      if (subStep == 6 ? Panels(kFirstSlots, kFirstOffsets) : Panels(kSecondSlots, kSecondOffsets)) {
        RestoreBand();
        Next(subStep + 1);
      }
      break;
    case 7:
    case 14:
      RestoreBand();
      if (Timed(500, &l)) {
        ClearTracks();
        StartTrack(0);
        Next(subStep + 1);
      }
      break;
    case 8:
      if (CaptionRows()) {
        Restore(116, 258, 570, 88);
        Piece(1, 0, 0, 570, 88, 116, 258, 255);
        Next(9);
      }
      break;
    case 9:
    case 10: {
      const bool done = Timed(subStep == 9 ? 2500 : 2000, &l);
      Restore(116, 258, 570, 88);
      if (done) {
        if (subStep == 9) {
          Piece(1, 0, 0, 570, 88, 116, 258, 255);
          ClearTracks();
        }
        Next(subStep + 1);
        break;
      }
      Piece(1, 0, 0, 570, 88, 116, 258, subStep == 9 ? 255 : 255 - l);
      break;
    }
    case 11:
      BlackSlot(0, window);
      LoadSlot(1, window, "system\\yokoku02_p04.bmp");
      LoadSlot(2, window, "system\\yokoku02_b04.bmp");
      LoadSlot(3, window, "system\\yokoku02_b05.bmp");
      LoadSlot(4, window, "system\\yokoku02_b11.bmp");
      Restore(116, 258, 570, 88);
      Next(12);
      break;
    case 12:
      Restore(116, 258, 570, 88);
      if (Checkpoint(45500)) {
        ClearTracks();
        StartTrack(0);
        Next(13);
      }
      break;
    case 15:
    case 16:
    case 17: {
      const int durations[3] = {2000, 2500, 2000};
      const bool done = Timed(durations[subStep - 15], &l);
      Restore(140, 282, 524, 42);
      if (done) {
        if (subStep != 17) Piece(1, 0, 0, 524, 42, 140, 282, 255);
        Next(subStep + 1);
        break;
      }
      const int level = subStep == 15 ? l : subStep == 16 ? 255 : 255 - l;
      Piece(1, 0, 0, 524, 42, 140, 282, level);
      break;
    }
    case 18:
      BlackSlot(0, window);
      LoadSlot(1, window, "system\\yokoku_p06.bmp");
      LoadSlot(2, window, "system\\yokoku02_b06.bmp");
      LoadSlot(3, window, "system\\base09_1.bmp");
      Restore(140, 282, 524, 42);
      Next(19);
      break;
    case 19:
      Restore(140, 282, 524, 42);
      if (Checkpoint(62000)) Next(20);
      break;
    case 20: {
      const bool done = Timed(12500, &l);
      RestoreBand();
      if (done) {
        CutMusic();
        StartVoice(1);
        Next(21);
        break;
      }
      const uint32_t e = static_cast<uint32_t>(ElapsedSince(stepStart));
      // The window climbs 400 rows, from 550 to 150. At the start it reads the picture down to row
      // 550 + 450 = 1000.
      const int v = static_cast<int>(e * 400 / 12500);
      trackShiftY[0] = v;
      BandBlend(2, 0, 550 - v, PreviewSineLevel(static_cast<int>(std::min<uint32_t>(e * 180 / 12500, 180))));
      break;
    }
    case 21:
      RestoreBand();
      if (Timed(5000, &l)) Next(23);
      break;
    case 23:
    case 24:
    case 25: {
      const int durations[3] = {3000, 3100, 3000};
      const bool done = Timed(durations[subStep - 23], &l);
      Restore(300, 40, 200, 520);
      if (done) {
        if (subStep == 23) {
          Piece(1, 0, 0, 200, 520, 300, 40, 255);
          CutMusic();
          // The last line starts when the tall caption is fully in, and step 24 then holds the
          // caption for another 3100 ms.
          StartVoice(2);
        } else if (subStep == 24) {
          Piece(1, 0, 0, 200, 520, 300, 40, 255);
        }
        Next(subStep + 1);
        break;
      }
      const int level = subStep == 23 ? l : subStep == 24 ? 255 : 255 - l;
      Piece(1, 0, 0, 200, 520, 300, 40, level);
      break;
    }
    case 26:
      Restore(0, 40, 200, 520);
      if (Timed(1000, &l)) Next(27);
      break;
    case 27:
      if (Timed(2000, &l)) {
        CopyToBackBuffer(cdib[3]);
        Next(28);
        break;
      }
      // Slot 0 is black here, so steps 27 to 29 fade the picture in slot 3 in, hold it and fade it
      // out. The target is the first argument, which is why step 29 swaps the two.
      FadeToBackBuffer(cdib[3], cdib[0], l);
      break;
    case 28:
      CopyToBackBuffer(cdib[3]);
      if (Timed(4000, &l)) Next(29);
      break;
    case 29:
      if (Timed(2000, &l)) {
        CopyToBackBuffer(cdib[0]);
        Next(30);
        break;
      }
      FadeToBackBuffer(cdib[0], cdib[3], l);
      break;
    case 30:
      BlackSlot(0, window);
      LoadSlot(1, window, "system\\yokoku02_p05.bmp");
      CopyToBackBuffer(cdib[0]);
      Next(31);
      break;
    case 31:
      CopyToBackBuffer(cdib[0]);
      if (Checkpoint(90000)) {
        ClearTracks();
        StartTrack(0);
        Next(32);
      }
      break;
    case 32:
      if (CaptionPieces()) {
        if (cdib[0] && cdib[1]) {
          // The finished pieces go into the base picture, because Hold restores from slot 0 and
          // FadeOut fades from it. Left on the screen alone, they would be wiped by the first
          // frame of Hold.
          BltRectAlphaLevel(cdib[0], 326, 212, cdib[1], 0, 0, 148, 94, 255);
          BltRectAlphaLevel(cdib[0], 326, 314, cdib[1], 148, 0, 148, 28, 255);
        }
        Restore(326, 212, 148, 130);
        state = 3;
        Next(0);
      }
      break;
    default:
      break;
  }
}

void CPreviewB::Hold(HWND window) {
  uint16_t l = 0;
  Restore(326, 212, 148, 130);
  const bool held = g_mouseState && g_mouseState->leftButton;
  if (Timed(5000, &l) || held) {
    // Slot 1 gives up the caption sheet and becomes the black target of FadeOut. That is possible
    // because the caption is already part of slot 0.
    BlackSlot(1, window);
    // The press that ended the hold is used up here, so later readers of this flag do not see the
    // same click.
    if (g_mouseState) g_mouseState->leftButton = 0;
    state = 4;
    Next(0);
  }
}

void CPreviewB::FadeOut() {
  uint16_t l = 0;
  if (Timed(2000, &l)) {
    CopyToBackBuffer(cdib[1]);
    state = 5;
    Next(0);
    return;
  }
  FadeToBackBuffer(cdib[1], cdib[0], l);
}

void CPreviewB::Finish(HWND window) {
  // Copied before the fill, so slot 0 keeps the last frame shown, also after a skip, while the
  // screen itself goes black. FreeSlots below leaves slot 0 alone.
  NewSlotCopy(0, window, Screen());
  FreeSlots(1, 4);
  if (Screen()) Screen()->Fill(kBlack, nullptr);
  DeleteChannel(g_bgm);
  DeleteChannel(g_voice[0]);
  if (g_app) g_app->mode = MODE_SCRIPT;
}
