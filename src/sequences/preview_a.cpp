/*
 * Plays a timed picture sequence, one step per RunFrame call, drawing from the shared cdib slots
 * into the back buffer. state picks the scene and subStep the step in it; Next and NextScene
 * restart the step clock, and Timed turns that clock into elapsed and level. Checkpoint holds a
 * scene back until the music clock stamped in Captions has caught up. The end of a step often
 * prepares the slots the following step reads, so the steps depend on their order. A skip press
 * jumps to state 10, where Finish frees the slots and hands over to the script mode.
 */
#include "sequences/preview_a.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/config.h"
#include "assets/paths.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

const char* const g_previewClosingVoice = "v_yokoku01.ogg";

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// The picture band covers rows 75 to 524 of the 600 row screen, with 75 rows above and 75 below.
// Steps that redraw just the band rely on those margins already being black.
constexpr int kBandY = 75;
constexpr int kBandW = 800;
constexpr int kBandH = 450;
constexpr const char* kMusic = "bgm11b.ogg";

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

// e * k / t with e inside the step, capped at k.
int Move(int32_t e, int k, int t) {
  // A zero or negative e gives 0, and the product is taken in 64 bits so a long stall cannot
  // overflow it. Move(750, 24, 1500) is 12; Move(4000, 24, 1500) would be 64 and is cut to 24, so
  // a late frame rests at the end point.
  if (e <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(int64_t(e) * k / t, k));
}

void ToScreen(CDib* s) {
  // An empty slot or back buffer draws nothing, as in the other copy helpers below. The steps
  // still go on, because they follow the clock and not the drawing.
  if (s && Back()) BltRect(Back(), 0, 0, s, 0, 0, 800, 600);
}

void RestoreBand(CDib* s) {
  if (s && Back()) BltRect(Back(), 0, kBandY, s, 0, kBandY, kBandW, kBandH);
}

void Restore(CDib* s, int x, int y, int w, int h) {
  if (s && Back()) BltRect(Back(), x, y, s, x, y, w, h);
}

void BandFrom(CDib* p, int ox, int oy) {
  // (ox, oy) is the top left corner of an 800 by 450 window into the picture. The panels' offsets
  // reach 200 and 300, so their pictures are read out to column 1000 and row 750.
  if (p && Back()) BltRect(Back(), 0, kBandY, p, ox, oy, kBandW, kBandH);
}

// A rectangle of the caption sheet onto the screen.
void Piece(int sx, int sy, int w, int h, int x, int y, int level) {
  if (cdib[2] && Back()) BltRectAlphaLevel(Back(), x, y, cdib[2], sx, sy, w, h, level);
}

void BandBlend(CDib* base, CDib* over, int ox, int oy, int level) {
  if (base && over && Back()) Back()->Crossfade(base, 0, kBandY, over, ox, oy, kBandW, kBandH, level, 0);
}

// FadeToBackBuffer takes the target first, so the two pictures swap places here. A rising level
// moves the screen towards the second argument.
void Crossfade(CDib* from, CDib* to, int level) { FadeToBackBuffer(to, from, level); }

void CrossfadeBand(CDib* from, CDib* to, int level) {
  if (from && to && Back()) DrawTransition(0, Back(), to, from, 0, kBandY, 0, kBandY, kBandW, kBandH, level, 0);
}

void Flash(CDib* w, CDib* p, int opacity, bool wholeScreen) {
  if (!Back()) return;
  CBlend blend;
  if (wholeScreen)
    blend.AddTwo(Back(), 0, 0, w, p, 0, 0, 800, 600, opacity);
  else
    blend.AddTwo(Back(), 0, kBandY, w, p, 0, kBandY, kBandW, kBandH, opacity);
}

void FillSlot(int slot, HWND hwnd, uint32_t colour) {
  // A slot that already holds a picture is repainted in place; one is allocated only when the slot
  // is empty. Call this after the last step that reads the old picture.
  if (cdib[slot])
    cdib[slot]->Fill(colour, nullptr);
  else
    NewFilledSlot(slot, hwnd, colour);
}

// Rows 75 to 524 become white between black margins. The card is the background of the captions
// and also the white side of the band flashes.
void LetterboxCard(int slot, HWND hwnd) {
  NewFilledSlot(slot, hwnd, kBlack)->FillRect(0, kBandY, kBandW, kBandH, kWhite);
}

// Black with the band taken from a panel picture.
void BlackWithBand(int slot, HWND hwnd, CDib* p, int ox, int oy) {
  CDib* d = NewFilledSlot(slot, hwnd, kBlack);
  if (p) BltRect(d, 0, kBandY, p, ox, oy, kBandW, kBandH);
}

void StartMusic(HWND hwnd) {
  DeleteChannel(g_bgm);
  // The engine is given the name even when the setting keeps the music silent, and the caller
  // stamps musicStart either way, so the checkpoints keep the same pace with music off.
  if (g_config.bgmOff != 1) {
    SetBaseDir(CPathTable::GetPath(PATH_BGM));
    PlayNewMusic(hwnd, kMusic, false);
  }
  SetEngineMusicName(kMusic);
}

// Scene 4's pieces on sheet 2.
struct SPiece {
  // Source rectangle on the sheet: left, top, width, height. The place on screen comes from the
  // Draw call, since the pieces move.
  int sx, sy, w, h;
};
constexpr SPiece kA{0, 0, 120, 244}, kB{120, 0, 246, 120}, kC{120, 120, 114, 112}, kD{234, 120, 114, 112},
    kE{0, 244, 304, 62};
// Scene 5's.
constexpr SPiece kF{0, 0, 496, 118}, kG{0, 118, 120, 244}, kH{120, 118, 121, 121}, kI{241, 118, 121, 121};
// Scene 6's.
constexpr SPiece kJ1{124, 0, 124, 121}, kJ2{248, 0, 124, 121}, kJ3{372, 0, 124, 121}, kK{0, 0, 121, 121},
    kM{0, 121, 121, 121};

void Draw(const SPiece& p, int x, int y, int level) { Piece(p.sx, p.sy, p.w, p.h, x, y, level); }

struct SPanel {
  const char* pic1;
  const char* pic2;
  // Top left corner of the picture window at the start and end of the pan. Each panel moves 200
  // across and 300 up or down, which is what the spans passed to PanOffset assume.
  int startX, startY, endX, endY;
  // row is the sheet row of the word, letters its number of 60 pixel cells and firstX the sheet
  // column of the first cell. Seven letters from column 3 end at 423, inside the 424 pixel strip
  // drawn once the word is complete.
  int row, letters, firstX;
  int32_t checkpoint;  // before the next panel (or scene 6)
};
// A panel's timed steps add up to 300 + 5000 + 800 + 180 + 150 + 300 + 300 = 7030 ms, while the
// checkpoints lie 7500 ms apart. The 470 ms left over take up loading and frame delay; lengthening
// a step eats into them.
constexpr SPanel kPanels[4] = {
    {"system\\base02_1.bmp", "system\\base02_2.bmp", 200, 300, 0, 0, 362, 6, 35, 48500},
    {"system\\base03_1.bmp", "system\\base03_2.bmp", 0, 300, 200, 0, 426, 6, 31, 56000},
    {"system\\base04_1.bmp", "system\\base04_2.bmp", 0, 0, 200, 300, 490, 5, 68, 63500},
    {"system\\base05_1.bmp", "system\\base05_2.bmp", 200, 300, 0, 0, 554, 7, 3, 71000},
};

int PanOffset(int from, int to, int32_t e, int span) {
  // span must be the distance between from and to, because Move caps at span and knows nothing of
  // to. For a pan from 300 to 0, d is 150 at 2500 ms and the window stands at 150.
  const int d = Move(e, span, 5000);
  return to > from ? from + d : to < from ? from - d : from;
}

}  // namespace

int PreviewLetterX(int firstX, int n, int i, int32_t e) {
  // The word's centre on screen, with its strip placed at x 186 and cells 60 wide. For firstX 35
  // and 6 letters it is 186 + 35 + 150 = 371.
  const int centre = 186 + firstX + 30 * (n - 1);
  const int twice = 120 * i - 60 * (n - 1);
  // Distance from the centre to the letter's resting place. Letter 0 of 6 has twice = -300, so it
  // rests 150 to the left at x 221, which is 186 + 35. That is its place in the whole strip too,
  // so swapping letters for strip at the end of the pan shows no jump.
  const int rest = std::abs(twice) / 2;
  const int theta = Move(e, 90, 2500);
  // The logarithm makes the letters start fast and settle slowly over 2500 ms, going from 0 at 0
  // degrees to 1 at 90. At 834 ms theta is 30 and s about 0.74, so the letter above is already 111
  // of its 150 pixels out, at x 260.
  const double s = std::log10(1.0 + 9.0 * std::sin(theta * 3.14159265358979323846 / 180.0));
  const int off = std::min(static_cast<int>(std::floor(s * rest)), rest);
  return twice < 0 ? centre - off : centre + off;
}

CPreviewA::CPreviewA() {}
CPreviewA::~CPreviewA() {}

// Runs while the level is below 255; the level is taken wide, so a stall
// ends the step instead of wrapping it back to its start.
bool CPreviewA::Timed(int32_t duration) {
  // Refreshes elapsed and level, so a step must call Timed before it reads either; Next does not
  // reset them. In a 1500 ms step, 750 ms gives level 127, and 255 is reached exactly at 1500.
  elapsed = ElapsedSince(stepStart);
  if (elapsed < 0) elapsed = 0;
  const int64_t l = int64_t(elapsed) * 255 / duration;
  level = static_cast<int32_t>(std::min<int64_t>(l, 255));
  return l < 255;
}

// True while the scene still has to wait, so callers move on when it is false. It can only hold a
// scene back: if the steps before it ran late, it is false at once.
bool CPreviewA::Checkpoint(int32_t musicMs) { return ElapsedSince(musicStart) < musicMs; }

void CPreviewA::Next(uint8_t sub) {
  // Timed counts from this stamp, taken when the previous step ends. Any time by which that step
  // overran is not made up here; the waits on the music clock absorb it.
  stepStart = ScreenNow();
  subStep = sub;
}

void CPreviewA::NextScene(uint8_t scene) {
  stepStart = ScreenNow();
  state = scene;
  subStep = 0;
}

bool CPreviewA::RunFrame(HWND window) {
  // Tested before the switch, so a press reaches Finish in the same frame from whichever step is
  // running, with slots and sound channels as that step left them.
  if (TakeSkipPress()) state = 10;
  switch (state) {
    case 0:
    case 1:
    case 2: Opening(window); break;
    case 3: Captions(window); break;
    case 4: FirstPanel(window); break;
    case 5: Panels(window); break;
    case 6: WordAndCuts(window); break;
    case 7: Closing(window); break;
    case 8: Hold(window); break;
    case 9: FadeOut(); break;
    default: Finish(); break;
  }
  return true;
}

void CPreviewA::Opening(HWND hwnd) {
  if (state == 0) {
    if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
    // Keeps the screen as it was found, as the starting picture of the crossfade in state 2. The
    // copy has to come before anything is drawn.
    NewSlotCopy(0, hwnd, Back());
    LetterboxCard(1, hwnd);
    LoadSlot(2, hwnd, "system\\yokoku_p01.bmp");
    NextScene(1);
    return;
  }
  if (state == 1) {
    if (!Timed(1500)) NextScene(2);
    return;
  }
  if (subStep == 0) {
    if (Timed(1000)) {
      Crossfade(cdib[0], cdib[1], level);
    } else {
      ToScreen(cdib[1]);
      Next(1);
    }
  } else if (!Timed(750)) {
    NextScene(3);
  }
}

void CPreviewA::Captions(HWND hwnd) {
  switch (subStep) {
    case 0:
    case 2:
    case 4: {
      // Steps 0, 2 and 4 bring in captions 0, 1 and 2. Step 4 gives n = 2, sheet row 124 and
      // screen row 343.
      const int n = subStep / 2;
      const int sy = 62 * n, y = 219 + 62 * n;
      if (Timed(750)) {
        ToScreen(cdib[1]);
        Piece(0, sy, 170, 62, 315, y, level);
      } else {
        // The finished caption is drawn into the background slot itself, so later steps show it
        // just by copying slot 1, and the next caption fades in below it.
        if (cdib[1] && cdib[2]) BltRectAlphaLevel(cdib[1], 315, y, cdib[2], 0, sy, 170, 62, 255);
        ToScreen(cdib[1]);
        Next(subStep + 1);
      }
      break;
    }
    case 1:
    case 3:
    case 7:
    case 11: {
      const int32_t t = subStep == 7 ? 1500 : subStep == 11 ? 1000 : 500;
      if (Timed(t))
        ToScreen(cdib[1]);
      else
        Next(subStep + 1);
      break;
    }
    case 5:
      if (Timed(2000)) {
        ToScreen(cdib[1]);
      } else {
        ToScreen(cdib[1]);
        // The copy catches all three captions before slot 1 becomes an empty card. Step 6 fades
        // from the one to the other, which removes the captions together.
        NewSlotCopy(0, hwnd, Back());
        LetterboxCard(1, hwnd);
        Next(6);
      }
      break;
    case 6:
      if (Timed(1000)) {
        Crossfade(cdib[0], cdib[1], level);
      } else {
        ToScreen(cdib[1]);
        StartMusic(hwnd);
        // Zero point of the music clock for the checkpoints. It is taken after StartMusic returns,
        // so time spent in that call does not count.
        musicStart = ScreenNow();
        Next(7);
      }
      break;
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14: {
      // Steps 8 to 10 show one line and 12 to 14 the next; the pause at step 11 is what makes both
      // runs line up modulo 4. Step 13 gives phase 1, so the line rests at full level for 2500 ms.
      const int phase = (subStep - 8) % 4;  // 0 in, 1 rest, 2 out
      const int sy = subStep < 12 ? 186 : 226;
      const int32_t t = phase == 1 ? 2500 : 2000;
      const bool run = Timed(t);
      ToScreen(cdib[1]);
      if (run) {
        Piece(0, sy, 270, 40, 266, 280, phase == 0 ? level : phase == 1 ? 255 : 255 - level);
        break;
      }
      if (phase != 2) Piece(0, sy, 270, 40, 266, 280, 255);
      if (subStep == 14) {
        NewSlotCopy(0, hwnd, Back());
        NewFilledSlot(1, hwnd, kBlack);
        Next(18);
      } else {
        Next(subStep + 1);
      }
      break;
    }
    case 18:
      if (Timed(1000)) {
        Crossfade(cdib[0], cdib[1], level);
      } else {
        ToScreen(cdib[1]);
        Next(19);
      }
      break;
    case 19:
      LoadSlot(2, hwnd, "system\\yokoku_p02.bmp");
      LoadSlot(3, hwnd, "system\\base01_1.bmp");
      LoadSlot(4, hwnd, "system\\base01_2.bmp");
      ToScreen(cdib[1]);
      // Set directly and not through Next, because the following step waits on the music clock and
      // reads no step time.
      subStep = 20;
      break;
    default:
      ToScreen(cdib[1]);
      if (!Checkpoint(18000)) NextScene(4);
      break;
  }
}

void CPreviewA::FirstPanel(HWND hwnd) {
  switch (subStep) {
    case 0:
      ToScreen(cdib[1]);
      if (Timed(1500)) {
        Draw(kA, 25, 86 + Move(elapsed, 24, 1500), level);
        Draw(kB, 177 - Move(elapsed, 32, 1500), 350, level);
      } else {
        Draw(kA, 25, 110, 255);
        Draw(kB, 145, 350, 255);
        Next(1);
      }
      break;
    case 1:
    case 2: {
      const bool run = Timed(1000);
      RestoreBand(cdib[1]);
      Draw(kA, 25, 110, 255);
      Draw(kB, 145, 350, 255);
      // kC slides from x -75 to 25 and comes to rest exactly under kD, which is the same size and
      // drawn later. The last frame of step 1 and the whole of step 2 use the resting place.
      Draw(kC, run && subStep == 1 ? Move(elapsed, 100, 1000) - 75 : 25, 356, 255);
      Draw(kD, 25, 356, 255);
      if (!run) Next(subStep + 1);
      break;
    }
    case 3:
      RestoreBand(cdib[1]);
      if (Timed(1500)) {
        const int m = Move(elapsed, 24, 1500), l = 255 - level;
        Draw(kA, 25, 110 - m, l);
        Draw(kB, 145 + m, 350, l);
        Draw(kC, 25, 356 + m, l);
        Draw(kD, 25, 356 + m, l);
      } else {
        Next(4);
      }
      break;
    case 4:
      RestoreBand(cdib[1]);
      if (Timed(3300)) {
        Draw(kE, 205 + Move(elapsed, 40, 3300), 274, level);
      } else {
        Draw(kE, 245, 274, 255);
        Next(5);
      }
      break;
    case 5:
      if (Timed(3300)) {
        RestoreBand(cdib[1]);
        // The window moves from x 100 to 200 while the picture fades in, and step 6 holds it at
        // 200, so the change of step does not show.
        BandBlend(cdib[1], cdib[3], 100 + Move(elapsed, 100, 3300), 0, level);
        Draw(kE, 245 + Move(elapsed, 40, 3300), 274, 255 - level);
      } else {
        BandFrom(cdib[3], 200, 0);
        Next(6);
      }
      break;
    case 6:
      BandFrom(cdib[3], 200, 0);
      if (!Checkpoint(30500)) {
        // The slots change roles here: slot 1 was the black background and now holds the second
        // picture, while slot 0 becomes the white card for the flash.
        LetterboxCard(0, hwnd);
        BlackWithBand(1, hwnd, cdib[4], 200, 0);
        Next(7);
      }
      break;
    case 7:
      if (Timed(1)) {
        BandFrom(cdib[4], 200, 0);
      } else {
        ToScreen(cdib[0]);
        Next(8);
      }
      break;
    case 8:
      ToScreen(cdib[0]);
      if (!Timed(50)) {
        BlackWithBand(1, hwnd, cdib[4], 200, 0);
        Next(9);
      }
      break;
    case 9:
      if (Timed(2000)) {
        BandFrom(cdib[4], 200, 0);
        Flash(cdib[0], cdib[1], 255 - level, false);
      } else {
        ToScreen(cdib[1]);
        Next(10);
      }
      break;
    case 10:
      ToScreen(cdib[1]);
      if (!Timed(500)) {
        // Turns the white card black, as the picture is faded down to it in step 11. Step 9 must
        // be done with the white before this.
        FillSlot(0, hwnd, kBlack);
        Next(11);
      }
      break;
    case 11:
      if (Timed(1000)) {
        RestoreBand(cdib[0]);
        Flash(cdib[0], cdib[1], 255 - level, true);
      } else {
        ToScreen(cdib[0]);
        FillSlot(0, hwnd, kBlack);
        FillSlot(1, hwnd, kBlack);
        Next(12);
      }
      break;
    case 12:
      LoadSlot(2, hwnd, "system\\yokoku_p03.bmp");
      LoadSlot(3, hwnd, "system\\base02_1.bmp");
      LoadSlot(4, hwnd, "system\\base02_2.bmp");
      ToScreen(cdib[1]);
      subStep = 13;
      break;
    default:
      ToScreen(cdib[1]);
      if (!Checkpoint(35500)) NextScene(5);
      break;
  }
}

void CPreviewA::Panels(HWND hwnd) {
  if (subStep < 5) {
    const bool rest = subStep == 1;
    const int32_t t = subStep == 1 ? 1000 : 2000;
    const bool run = Timed(t);
    if (rest)
      RestoreBand(cdib[1]);
    else
      ToScreen(cdib[1]);
    if (run && subStep == 0) {
      Draw(kF, 314 - Move(elapsed, 32, 2000), 106, level);
      Draw(kG, 664, 252 - Move(elapsed, 24, 2000), level);
      Draw(kH, 156, 222 - Move(elapsed, 112, 2000), 255);
      Draw(kI, 156, 108, 255);
    } else if (run && subStep == 2) {
      const int v = Move(elapsed, 24, 2000), a = Move(elapsed, 112, 2000), l = 255 - level;
      Draw(kF, 282, 106 - v, l);
      Draw(kG, 664, 228 + v, l);
      Draw(kH, 156 - a, 108, l);
      Draw(kI, 156 - a, 108, 255);
    } else if (subStep < 2) {
      // Reached by the last frame of step 0 and by the whole of step 1, so the pieces are at rest
      // before the hold begins. The last frame of step 2 draws none of them and leaves the
      // background.
      Draw(kF, 282, 106, 255);
      Draw(kG, 664, 228, 255);
      Draw(kH, 156, 108, 255);
      Draw(kI, 156, 108, 255);
    }
    if (!run) {
      if (subStep == 2) {
        FillSlot(0, hwnd, kBlack);
        Next(5);
      } else {
        Next(subStep + 1);
      }
    }
    return;
  }
  // (42 - 5) / 10 is 3 with phase 7, so without this branch step 42 would read kPanels[4], one
  // past the end of the table.
  if (subStep >= 42) {
    if (subStep == 42) {
      LoadSlot(2, hwnd, "system\\yokoku_p04.bmp");
      ToScreen(cdib[0]);
      subStep = 43;
    } else {
      ToScreen(cdib[0]);
      if (!Checkpoint(kPanels[3].checkpoint)) NextScene(6);
    }
    return;
  }
  // Each panel owns ten step numbers, counted from 5. Step 27 gives index 2 and phase 2: the third
  // panel, holding its finished word.
  const int index = (subStep - 5) / 10;
  const int phase = (subStep - 5) % 10;  // 0 blend in .. 7 load, 8 checkpoint
  const SPanel& p = kPanels[index];
  switch (phase) {
    case 0:
      if (Timed(300)) {
        RestoreBand(cdib[0]);
        BandBlend(cdib[0], cdib[3], p.startX, p.startY, level);
      } else {
        BandFrom(cdib[3], p.startX, p.startY);
        Next(subStep + 1);
      }
      break;
    case 1:
      if (Timed(5000)) {
        BandFrom(cdib[3], PanOffset(p.startX, p.endX, elapsed, 200), PanOffset(p.startY, p.endY, elapsed, 300));
        // The letters reach full level after 1 second and their places after 2.5, so the word
        // stands still while the picture goes on panning up to 5 seconds.
        const int l = Move(elapsed, 255, 1000);
        for (int i = 0; i < p.letters; ++i)
          Piece(p.firstX + 60 * i, p.row, 60, 64, PreviewLetterX(p.firstX, p.letters, i, elapsed), 274, l);
      } else {
        BandFrom(cdib[3], p.endX, p.endY);
        Piece(0, p.row, 424, 64, 186, 274, 255);
        Next(subStep + 1);
      }
      break;
    case 2: {
      const bool run = Timed(800);
      BandFrom(cdib[3], p.endX, p.endY);
      Piece(0, p.row, 424, 64, 186, 274, 255);
      if (!run) {
        // The two sides of the flash: the second picture, cut where the pan ended, and a white
        // band. Phase 3 goes towards the white with level, and phase 5 comes back with 255 -
        // level.
        BlackWithBand(0, hwnd, cdib[4], p.endX, p.endY);
        LetterboxCard(1, hwnd);
        Next(subStep + 1);
      }
      break;
    }
    case 3:
      if (Timed(180)) {
        BandFrom(cdib[4], p.endX, p.endY);
        Flash(cdib[0], cdib[1], level, false);
      } else {
        RestoreBand(cdib[1]);
        Next(subStep + 1);
      }
      break;
    case 4:
      RestoreBand(cdib[1]);
      if (!Timed(150)) Next(subStep + 1);
      break;
    case 5:
      if (Timed(300)) {
        BandFrom(cdib[4], p.endX, p.endY);
        Flash(cdib[0], cdib[1], 255 - level, false);
      } else {
        BandFrom(cdib[4], p.endX, p.endY);
        // The band was just redrawn without the flash, so phase 6 starts its fade from the plain
        // picture.
        NewSlotCopy(1, hwnd, Back());
        FillSlot(0, hwnd, kBlack);
        Next(subStep + 1);
      }
      break;
    case 6:
      if (Timed(300)) {
        Crossfade(cdib[1], cdib[0], level);
      } else {
        ToScreen(cdib[0]);
        Next(subStep + 1);
      }
      break;
    case 7:
      // Panel 4 never gets here: its sub-step 42 loads the next sheet.
      LoadSlot(3, hwnd, kPanels[index + 1].pic1);
      LoadSlot(4, hwnd, kPanels[index + 1].pic2);
      ToScreen(cdib[0]);
      subStep = static_cast<uint8_t>(subStep + 1);
      break;
    default:
      ToScreen(cdib[0]);
      // Adding 2 skips the unused phase 9 and lands on phase 0 of the next panel, as from step 13
      // to 15.
      if (!Checkpoint(p.checkpoint)) Next(static_cast<uint8_t>(subStep + 2));
      break;
  }
}

void CPreviewA::WordAndCuts(HWND hwnd) {
  switch (subStep) {
    case 0: Next(1); break;
    case 1:
    case 2: {
      const bool run = Timed(subStep == 1 ? 3000 : 1000);
      ToScreen(cdib[0]);
      if (run && subStep == 1) {
        // The outer pieces rise from 295 to 231 while the middle one drops from 167 to 231. kK
        // slides 120 pixels to x 156, where kM already stands.
        const int u = Move(elapsed, 64, 3000), w = Move(elapsed, 120, 3000);
        Draw(kJ1, 280, 295 - u, level);
        Draw(kJ2, 404, 167 + u, level);
        Draw(kJ3, 528, 295 - u, level);
        Draw(kK, 36 + w, 231, level);
        Draw(kM, 156, 231, 255);
        break;
      }
      Draw(kJ1, 280, 231, 255);
      Draw(kJ2, 404, 231, 255);
      Draw(kJ3, 528, 231, 255);
      Draw(kK, 156, 231, 255);
      Draw(kM, 156, 231, 255);
      if (!run) Next(subStep + 1);
      break;
    }
    case 3:
      ToScreen(cdib[0]);
      if (Timed(3000)) {
        const int u = Move(elapsed, 64, 3000), l = 255 - level;
        Draw(kJ1, 280, 231 - u, l);
        Draw(kJ2, 404, 231 + u, l);
        Draw(kJ3, 528, 231 - u, l);
        Draw(kK, 156, 231 + u, l);
        Draw(kM, 156, 231 + u, l);
      } else {
        Next(5);
      }
      break;
    case 5:
      ToScreen(cdib[0]);
      if (!Timed(500)) Next(6);
      break;
    case 6:
      LoadSlot(3, hwnd, "system\\base07_1.bmp");
      LoadSlot(4, hwnd, "system\\base07_2.bmp");
      ToScreen(cdib[0]);
      subStep = 7;
      break;
    case 7:
      ToScreen(cdib[0]);
      if (!Checkpoint(79000)) Next(10);
      break;
    case 10:
      if (Timed(300)) {
        RestoreBand(cdib[0]);
        BandBlend(cdib[0], cdib[3], 200, 200, level);
      } else {
        BandFrom(cdib[3], 200, 200);
        Next(11);
      }
      break;
    case 11: {
      const bool run = Timed(5000);
      // The window moves diagonally from (200, 200) to (0, 0), so one value serves both axes. The
      // last frame forces 0 and full level before the screen is copied for the next fade.
      const int k = run ? 200 - Move(elapsed, 200, 5000) : 0;
      const int l = run ? Move(elapsed, 255, 2500) : 255;
      BandFrom(cdib[3], k, k);
      for (int i = 0; i < 5; ++i) Piece(129 + 60 * i, 121, 60, 64, 248 + 60 * i, 276, l);
      if (!run) {
        NewSlotCopy(1, hwnd, Back());
        // Slot 0 is now white over its full height, so steps 12 to 14 touch the band alone;
        // copying the whole slot would turn the black margins white.
        FillSlot(0, hwnd, kWhite);
        Next(12);
      }
      break;
    }
    case 12:
      if (Timed(150)) {
        CrossfadeBand(cdib[1], cdib[0], level);
      } else {
        RestoreBand(cdib[0]);
        Next(13);
      }
      break;
    case 13:
      RestoreBand(cdib[0]);
      if (!Timed(100)) Next(14);
      break;
    case 14:
      if (Timed(150)) {
        RestoreBand(cdib[0]);
        BandBlend(cdib[0], cdib[4], 0, 0, level);
      } else {
        BandFrom(cdib[4], 0, 0);
        NewSlotCopy(1, hwnd, Back());
        FillSlot(0, hwnd, kBlack);
        Next(15);
      }
      break;
    case 15:
      if (Timed(150)) {
        Crossfade(cdib[1], cdib[0], level);
      } else {
        ToScreen(cdib[0]);
        Next(16);
      }
      break;
    case 16:
      // Closing loads nothing itself, so slots 2 to 5 must all be filled here. The checkpoint that
      // follows takes up the loading time.
      LoadSlot(2, hwnd, "system\\yokoku_p05.bmp");
      LoadSlot(3, hwnd, "system\\base08_1.bmp");
      LoadSlot(4, hwnd, "system\\base09_1.bmp");
      LoadSlot(5, hwnd, "system\\yokoku_p06.bmp");
      subStep = 17;
      break;
    default:
      ToScreen(cdib[0]);
      if (!Checkpoint(85500)) NextScene(7);
      break;
  }
}

void CPreviewA::Closing(HWND hwnd) {
  switch (subStep) {
    case 0:
      RestoreBand(cdib[0]);
      if (Timed(8000)) {
        // Half a sine wave brings the line in and out in one step: 2000 ms is 45 degrees and level
        // 180, 4000 ms is 255, and 6000 ms is 180 again. Meanwhile the line drifts left from x 170
        // towards 42.
        const int theta = Move(elapsed, 180, 8000);
        const double s = std::sin(theta * 3.14159265358979323846 / 180.0);
        const int l = std::clamp(static_cast<int>(std::floor(255.0 * s)), 0, 255);
        Piece(0, 0, 598, 64, 170 - static_cast<int>(int64_t(elapsed) * 128 / 8000), 276, l);
      } else {
        Next(3);
      }
      break;
    case 3:
    case 4: {
      const bool run = Timed(subStep == 3 ? 4000 : 1000);
      RestoreBand(cdib[0]);
      if (run && subStep == 3) {
        Piece(0, 64, 598, 64, 170 - Move(elapsed, 64, 4000), 276, level);
        break;
      }
      Piece(0, 64, 598, 64, 106, 276, 255);
      if (run) break;
      if (subStep == 4) {
        NewSlotCopy(0, hwnd, cdib[3]);
        FillSlot(1, hwnd, kWhite);
        DeleteChannel(g_bgm);
        SetEngineMusicName(nullptr);
        // Neither the effect nor the voice asks whether it is switched off.
        PlayClickSound("se\\SE209.ogg");
      }
      Next(subStep + 1);
      break;
    }
    case 5:
      if (Timed(2000)) {
        ToScreen(cdib[3]);
        Flash(cdib[3], cdib[1], 255 - level, true);
      } else {
        FillSlot(0, hwnd, kBlack);
        NewSlotCopy(1, hwnd, Back());
        Next(6);
      }
      break;
    case 6:
    case 7:
    case 9: {
      const int32_t t = subStep == 6 ? 800 : 2000;
      // Three fades share this code: step 6 goes from the copied picture to black, step 7 from
      // black to the picture in slot 4, and step 9 back to black. Step 8 holds that picture in
      // between.
      CDib* from = subStep == 6 ? cdib[1] : subStep == 7 ? cdib[0] : cdib[4];
      CDib* to = subStep == 7 ? cdib[4] : cdib[0];
      if (Timed(t)) {
        Crossfade(from, to, level);
      } else {
        ToScreen(to);
        Next(subStep + 1);
      }
      break;
    }
    case 8:
      ToScreen(cdib[4]);
      if (!Timed(3500)) Next(9);
      break;
    case 10:
    case 11:
    case 12: {
      const bool run = Timed(1000);
      RestoreBand(cdib[0]);
      const int l = !run ? 255 : subStep == 10 ? level : subStep == 11 ? 255 : 255 - level;
      if (run || subStep != 12) {
        Piece(0, 128, 148, 94, 326, 212, l);
        Piece(148, 128, 148, 28, 326, 314, l);
      }
      if (!run) Next(subStep + 1);
      break;
    }
    case 13:
    case 14: {
      const bool run = Timed(subStep == 13 ? 1000 : 2000);
      ToScreen(cdib[0]);
      if (cdib[5] && Back())
        BltRectAlphaLevel(Back(), 300, 40, cdib[5], 0, 0, 200, 520, run && subStep == 13 ? level : 255);
      if (!run) {
        // Runs on the single frame that ends step 13, so the voice starts once, when the caption
        // has reached full level.
        if (subStep == 13) PlayVoiceLine(g_previewClosingVoice, g_config.voiceVolume[0]);
        Next(subStep + 1);
      }
      break;
    }
    default:
      NextScene(8);
      break;
  }
}

void CPreviewA::Hold(HWND hwnd) {
  const bool held = g_mouseState && g_mouseState->leftButton;
  if (Timed(2000) && !held) {
    Restore(cdib[0], 300, 40, 200, 520);
    if (cdib[5] && Back()) BltRectAlphaLevel(Back(), 300, 40, cdib[5], 0, 0, 200, 520, 255);
    return;
  }
  // The caption is drawn into slot 0 because FadeOut blends slots 0 and 1 and ignores what is on
  // the screen. Without this it would vanish on the first frame of the fade.
  if (cdib[0] && cdib[5]) BltRectAlphaLevel(cdib[0], 300, 40, cdib[5], 0, 0, 200, 520, 255);
  Restore(cdib[0], 300, 40, 200, 520);
  NewFilledSlot(1, hwnd, kBlack);
  if (g_mouseState) g_mouseState->leftButton = 0;
  NextScene(9);
}

void CPreviewA::FadeOut() {
  if (Timed(1000)) {
    Crossfade(cdib[0], cdib[1], level);
    return;
  }
  ToScreen(cdib[1]);
  // Finish frees slots 1 to 5, so slot 0 outlives the sequence; here it is left black like the
  // screen.
  if (cdib[0]) cdib[0]->Fill(kBlack, nullptr);
  if (g_mouseState) g_mouseState->leftButton = 0;
  NextScene(10);
}

void CPreviewA::Finish() {
  FreeSlots(1, 5);
  if (Back()) Back()->Fill(kBlack, nullptr);
  DeleteChannel(g_bgm);
  // A skip can arrive while the closing line is still being spoken, so the voice is stopped along
  // with the music.
  DeleteChannel(g_voice[0]);
  if (g_app) g_app->mode = MODE_SCRIPT;
}
