// The message window composed each tick, its ten buttons, the right button,
// hiding the window, the click-wait icon and the vertical page wait.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "assets/paths.h"
#include "content/content_tables.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "scenario/voice_groups.h"

// How far each of the eight cells of the click-wait icon has come in: DrawClickWait raises it by
// 64 per draw, so 0, 64, 128, 192, then 254 where it stops. FinishText clears it so that the next
// wait starts from nothing.
int16_t g_clickWaitLevel[8] = {};
// 0 while the cells join one by one, 1 during the one-second fade of the whole icon that follows.
uint8_t g_clickWaitFading = 0;

namespace {

using scr_util::DeleteSe;
using scr_util::DeleteVoice0;
using scr_util::Now;

// A button is known by its table index plus 1, because 0 means no button; the order of the rows is
// therefore part of the logic.
struct SButton {
  RECT hit;      // right and bottom outside
  int litX, litY;
  // Here right and bottom hold a width and a height, unlike in hit, and go to the blits as such.
  RECT cell;     // x, y, width, height on the button sheet
};

// Styles other than 1.
const SButton kButtons[10] = {
    {{740, 464, 779, 480}, 730, 458, {0, 0, 68, 30}},
    {{737, 489, 783, 504}, 730, 482, {68, 0, 68, 30}},
    {{737, 512, 782, 526}, 730, 504, {136, 0, 68, 30}},
    {{737, 534, 782, 549}, 730, 528, {204, 0, 68, 30}},
    {{740, 556, 792, 572}, 730, 550, {272, 0, 68, 30}},
    {{740, 578, 778, 595}, 730, 570, {340, 0, 68, 30}},
    {{687, 492, 703, 503}, 687, 492, {76, 30, 16, 11}},
    {{687, 505, 703, 516}, 687, 505, {92, 30, 16, 11}},
    {{687, 518, 703, 529}, 687, 518, {108, 30, 16, 11}},
    {{737, 405, 780, 453}, 728, 400, {472, 0, 64, 62}},
};

// The vertical style has no notebook button.
const SButton kVerticalButtons[9] = {
    {{757, 402, 775, 426}, 742, 394, {0, 0, 46, 40}},
    {{753, 440, 780, 458}, 742, 432, {0, 40, 46, 36}},
    {{755, 471, 779, 490}, 742, 462, {0, 76, 46, 36}},
    {{755, 504, 778, 522}, 742, 496, {0, 112, 46, 34}},
    {{751, 532, 782, 555}, 742, 526, {0, 146, 46, 36}},
    {{757, 562, 774, 586}, 742, 554, {0, 182, 46, 42}},
    {{757, 329, 773, 340}, 742, 320, {0, 224, 46, 30}},
    {{757, 353, 773, 364}, 742, 344, {0, 254, 46, 30}},
    {{757, 377, 773, 388}, 742, 368, {0, 284, 46, 30}},
};

// Sparkle path of the skip button, shifted to the button when drawn: frame 0 lands at 513 + 221 =
// 734, 445 + 13 = 458, or at 750, 394 in the vertical style. The jump to 445, 478 in the last
// frame is not seen, since that frame's level is 0.
const int16_t kSkipSparkleX[kSkipSparkleFrames] = {
    513, 513, 514, 514, 515, 516, 517, 517, 518, 519, 519, 519, 519, 519, 518, 518, 517, 516, 515, 514,
    513, 512, 511, 510, 509, 508, 507, 507, 507, 507, 507, 507, 507, 508, 509, 510, 511, 512, 513, 445};
const int16_t kSkipSparkleY[kSkipSparkleFrames] = {
    445, 444, 443, 442, 441, 441, 441, 441, 442, 443, 444, 445, 446, 447, 448, 448, 449, 449, 449, 449,
    449, 449, 449, 448, 447, 447, 446, 445, 444, 443, 442, 441, 440, 439, 438, 437, 436, 436, 435, 478};
// The auto path needs no x table: x grows by one pixel a frame.
const int16_t kAutoSparkleY[kAutoSparkleFrames] = {478, 478, 478, 478, 478, 478, 478, 478, 477, 476, 475, 475,
                                                   476, 477, 478, 479, 480, 481, 482, 482, 481, 480, 479, 478,
                                                   478, 478, 478, 478, 478, 478, 478, 478, 478, 478};

// The setting works as a transparency: 0 gives level 255, 40 gives 153 and 100 gives 0.
int WindowLevel() { return 255 - g_config.windowOpacity * 255 / 100; }

// The left and top edges count and the right and bottom do not, so a rectangle from 740 to 779
// takes x 740 to 778.
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The caller owns the returned surface.
CDib* NewScreenCopy(CDib* src) {
  CDib* d = new CDib();
  d->Create(nullptr, 800, 600, 32);
  BltRect(d, 0, 0, src, 0, 0, 800, 600);
  return d;
}

// A whole piece of art, with its alpha or at a level; nothing when the piece
// is missing.
void BltWhole(CDib* dst, int x, int y, CDib* src) {
  if (src) BltRectAlpha(dst, x, y, src, 0, 0, src->GetWidth(), src->GetHeight());
}
// For the pieces that follow the player's window opacity; the others go through BltWhole.
void BltWholeLevel(CDib* dst, int x, int y, CDib* src, int level) {
  if (src) BltRectAlphaLevel(dst, x, y, src, 0, 0, src->GetWidth(), src->GetHeight(), level);
}

// A click wait repaints only the icon's cell while nothing else of the
// frame changes: the last compose keeps the cell as it was before the icon
// went on, and the next frame puts it back and draws the icon again. What
// the compose is made of besides the icon must be what it was on the frame
// before (the frames in between may have drawn anything).
constexpr RECT kClickWaitCell{658, 540, 718, 600};

// Everything the composed frame depends on besides the icon. Surfaces are compared by address, so
// the key notices a replaced surface but not new pixels in the same one. A new input to
// DrawMessageWindow belongs here too, or the short repaint would keep showing the old value.
struct SComposeKey {
  const CDib* surfaces[16];
  int style, level, hovered, speaker, plates, backgroundShown, backgroundIndex, day;
  int repaint[4];
  bool operator==(const SComposeKey&) const = default;
};

struct SCellKeep {
  uint32_t frame = 0;  // the frame of the compose it came from; 0 for none
  SComposeKey key{};
  CDib cell;
};

// Made on first use and not deleted, so the surface inside is not destroyed during program exit.
SCellKeep& CellKeep() {
  static SCellKeep* keep = new SCellKeep;
  return *keep;
}

// Consumes both presses, so that a later step does not act on the same click again.
void ClearButtons() {
  if (g_mouseState) g_mouseState->leftButton = g_mouseState->rightButton = 0;
}

// The channel stays in g_se[0] even if the load fails; the next click deletes it. The base
// directory has to be set before Load, which gets a bare file name.
void PlayClickSound() {
  DeleteSe(g_se[0]);
  g_se[0] = new CSeChannel();
  SetBaseDir(CPathTable::GetPath(PATH_SE));
  if (g_se[0]->Load("sys_010.ogg")) {
    g_se[0]->Prepare();
    g_se[0]->SetVolume(g_config.seVolume);
    g_se[0]->Play(false);
  }
}

}  // namespace

// Fills the tables that UpdateWindowButton reads by sparkleFrame. Each copy takes the size of the
// member, so a member must not be longer than its constant table.
void CScrEngine::InitWindowButtonTables() {
  std::memcpy(skipSparkleX, kSkipSparkleX, sizeof skipSparkleX);
  std::memcpy(skipSparkleY, kSkipSparkleY, sizeof skipSparkleY);
  std::memcpy(autoSparkleY, kAutoSparkleY, sizeof autoSparkleY);
  static const uint8_t kSkipRamp[] = {0, 32, 64, 128, 196};
  static const uint8_t kSkipFade[] = {224, 196, 160, 98, 64, 32, 0};
  // Frames 0 to 4 rise, 5 to 32 stay at 255 and 33 to 39 fall; frame 34 takes kSkipFade[1] = 196.
  // The seven fade entries end at frame 39, so more frames need a longer table.
  for (int f = 0; f < kSkipSparkleFrames; ++f)
    skipSparkleLevel[f] = f < 5 ? kSkipRamp[f] : f <= 32 ? 255 : kSkipFade[f - 33];
  static const uint8_t kAutoRamp[] = {0, 0, 32, 64, 96, 128, 196, 224};
  static const uint8_t kAutoFade[] = {224, 198, 128, 96, 64, 32, 0, 0, 0, 0};
  // The same shape: 0 to 7 rise, 8 to 23 are full, 24 to 33 fall through the ten fade entries.
  for (int f = 0; f < kAutoSparkleFrames; ++f)
    autoSparkleLevel[f] = f < 8 ? kAutoRamp[f] : f <= 23 ? 255 : kAutoFade[f - 24];
}

// Returns the button number or 0. During skip or auto nothing can be hovered, which leaves the
// click to EndSkipAutoOnClick.
uint8_t CScrEngine::HitTestWindowButton() {
  if (skipMode || autoMode || windowHidden || !g_mouseState) return 0;
  const int x = g_mouseState->x, y = g_mouseState->y;
  const bool vertical = windowStyle == 1;
  const int count = vertical ? 9 : 10;
  int b = 0;
  for (int i = 0; i < count && b == 0; ++i)
    if (Contains((vertical ? kVerticalButtons : kButtons)[i].hit, x, y)) b = i + 1;
  if (b == 10 && windowStyle == 10) return 0;
  // Hiding waits for step 3, because WaitForAdvance, which shows the window again, runs in that
  // step.
  if (b == 7 && step != 3) return 0;
  // Repeating the voice needs a newest backlog row with a voice name; the count is checked first
  // because n - 1 indexes the table.
  if (b == 9) {
    const int n = g_app ? g_app->backlogCount : 0;
    if (n <= 0 || n > kBacklogMax || g_app->backlogVoice[n - 1][0] == 0) return 0;
  }
  if (sceneReplay && (b == 3 || b == 4)) return 0;
  // Outside a replay, skip is offered only where TextIsSkipped could let it act: on a read text or
  // with skipAll.
  if (!sceneReplay && b == 1 && !TextIsRead() && !g_config.skipAll) return 0;
  return static_cast<uint8_t>(b);
}

// Draws only while buttonStep is 0; after that UpdateWindowButton draws the pressed button at its
// own level, and a full highlight here would cover the fade.
void CScrEngine::DrawWindowButtonHighlight(uint8_t hover, uint8_t previous) {
  if (buttonStep != 0) return;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (windowStyle == 1) {
    if (hover >= 1 && hover <= 9) {
      const SButton& b = kVerticalButtons[hover - 1];
      BltRectAlpha(back, b.litX, b.litY, g_dibWindowP, b.cell.left, b.cell.top, b.cell.right, b.cell.bottom);
    }
    return;
  }
  // Only the notebook needs its normal look put back by hand; callers that have just repainted the
  // whole frame pass 0 as previous.
  if (previous == 10) BltRectAlpha(back, 728, 400, g_dibWindowP, windowStyle == 10 ? 408 : 472, 0, 64, 62);
  if (hover >= 1 && hover <= 10) {
    const SButton& b = kButtons[hover - 1];
    BltRectAlpha(back, b.litX, b.litY, g_dibWindowP, b.cell.left, b.cell.top, b.cell.right, b.cell.bottom);
    // The table cell of button 10 is its normal look, so the lit one is drawn over it.
    if (hover == 10) BltRectAlpha(back, 728, 400, g_dibWindowP, 536, 0, 64, 62);
  }
}

// Takes the click and sets the state; the fade and the action follow in UpdateWindowButton.
void CScrEngine::OnWindowButton(int hover) {
  CMouseState* m = g_mouseState;
  if (!m) return;
  // A right click cancels a pressed button at any stage, a left click only in stage 3, where skip
  // or auto is running. The press is consumed here, so the block below cannot start a new button
  // with it.
  if (buttonActive && (m->rightButton || (m->leftButton && buttonStep == 3))) {
    if (pressedButton == 1) skipMode = 0;
    if (pressedButton == 2) autoMode = 0;
    buttonActive = pressedButton = buttonStep = 0;
    m->leftButton = m->rightButton = 0;
    hoveredButton = 0;
  }
  if (hover != 0 && m->leftButton && !buttonActive) {
    if (hover == 6 && step != 3) {
      m->leftButton = 0;  // no quitting while the text is still drawn
      return;
    }
    pressedButton = static_cast<uint8_t>(hover);
    buttonActive = 1;
    m->leftButton = 0;
    buttonStep = 0;
    const bool quiet = (sceneReplay && (hover == 3 || hover == 4 || hover == 5 || hover == 8)) ||
                       (!sceneReplay && hover == 9);
    if (!quiet) PlayClickSound();
  }
}

// Runs the pressed button from the compose, a stage per buttonStep: 0 starts the clock, 1 fades in
// over 200 ms, 2 fades out over 200 ms, 3 is the sparkle loop of skip and auto. Buttons 7, 8 and 9
// act without a fade.
void CScrEngine::UpdateWindowButton(int) {
  if (!buttonActive || pressedButton < 1 || pressedButton > 10) return;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const bool vertical = windowStyle == 1;
  // The vertical table has nine rows, so 10 must not reach the lookup below.
  if (vertical && pressedButton == 10) {
    buttonActive = pressedButton = buttonStep = 0;
    return;
  }
  const SButton& b = (vertical ? kVerticalButtons : kButtons)[pressedButton - 1];
  auto endButton = [&]() {
    buttonActive = pressedButton = buttonStep = 0;
    ClearButtons();
  };
  auto drawLit = [&](int level) {
    BltRectAlphaLevel(back, b.litX, b.litY, g_dibWindowP, b.cell.left, b.cell.top, b.cell.right, b.cell.bottom,
                      level);
  };
  // Kept in a local because endButton zeroes pressedButton before the action is chosen.
  const int pressed = pressedButton;
  if (pressed == 7) {
    endButton();
    HideWindow(HIDE_BY_KEY);
    return;
  }
  if (pressed == 9) {
    endButton();
    const int n = g_app ? g_app->backlogCount : 0;
    // Checked again here because the index n - 1 is only valid from 1 to kBacklogMax.
    if (n <= 0 || n > kBacklogMax) return;
    const char* voice = g_app->backlogVoice[n - 1];
    if (std::strlen(voice) < 3) return;
    const int volume = VoiceGroupVolume(voice);
    // A negative volume leaves before the delete, so a voice already playing goes on.
    if (volume < 0) return;
    DeleteVoice0();
    g_voice[0] = new CVoiceChannel();
    SetBaseDir(CPathTable::GetPath(PATH_VOICE));
    if (g_voice[0]->Load(voice)) {
      g_voice[0]->SetVolume(volume);
      g_voice[0]->Play(false);
    }
    return;
  }
  // Buttons with a fade in and out before they act (the backlog acts at once).
  if (pressed != 8 && buttonStep < 3) {
    // Has no meaning in stage 0, which only sets the start time.
    const uint32_t elapsed = Now() - buttonStepTime;
    switch (buttonStep) {
      case 0:
        buttonStepTime = Now();
        buttonStep = 1;
        return;
      case 1: {
        // After 100 ms this is 127; from 200 ms on it is 255 or more and the stage ends, however
        // late the tick comes.
        const uint32_t level = elapsed * 255 / 200;
        if (level < 255) {
          drawLit(static_cast<int>(level));
          return;
        }
        drawLit(255);
        buttonStepTime = Now();
        buttonStep = 2;
        return;
      }
      case 2: {
        const uint32_t fall = elapsed * 255 / 200;
        if (fall < 255) {
          drawLit(static_cast<int>(255 - fall));
          return;
        }
        // Nothing lit is drawn on this tick, so a snapshot taken by the action shows the button
        // unlit.
        break;  // faded out: the action
      }
    }
  }
  if (pressed == 1 || pressed == 2) {
    // First tick after the fade: the mode goes on, and stage 3 then repeats until a click or the
    // end of skipping clears buttonActive.
    if (buttonStep != 3) {
      if (pressed == 1) skipMode = 1;
      else autoMode = 1;
      buttonStep = 3;
      sparkleFrame = 0;
      buttonStepTime = Now();
    }
    drawLit(255);
    const int frames = pressed == 1 ? kSkipSparkleFrames : kAutoSparkleFrames;
    if (sparkleFrame >= frames) sparkleFrame = 0;
    const int f = sparkleFrame;
    CDib* sheet = g_dibWindowP;
    // Place of the 32 by 32 sparkle on the button sheet, which is laid out differently for the
    // vertical style.
    const int cellX = vertical ? 46 : 0, cellY = vertical ? 0 : 30;
    if (g_blend) {
      if (pressed == 1) {
        const int x = skipSparkleX[f] + (vertical ? 237 : 221);
        const int y = skipSparkleY[f] + (vertical ? -51 : 13);
        g_blend->AddAlpha(back, x, y, sheet, cellX, cellY, 32, 32, skipSparkleLevel[f]);
      } else {
        // Moves from 717 to 750 over the 34 frames, or from 733 to 766 in the vertical style.
        const int x = f + (vertical ? 733 : 717);
        const int y = autoSparkleY[f] - (vertical ? 48 : 0);
        g_blend->AddAlpha(back, x, y, sheet, cellX, cellY, 32, 32, autoSparkleLevel[f]);
      }
    }
    if (Now() - buttonStepTime > 33) {
      sparkleFrame = static_cast<uint8_t>((f + 1) % frames);
      buttonStepTime = Now();
    }
    return;
  }
  // 3 save, 4 load, 5 settings, 6 exit, 8 backlog, 10 notebook.
  static const uint8_t kTarget[11] = {0, 0, 0, MODE_SAVE, MODE_LOAD, MODE_CONFIG, MODE_EXIT_DIALOG, 0,
                                      MODE_BACKLOG, 0, MODE_NOTEBOOK};
  // The button state is cleared before the mode changes, so that no button is still active on
  // return to the game.
  endButton();
  OpenScreenOverGame(kTarget[pressed]);
  openedFromGame = 1;
  if (g_mouseState) g_mouseState->rightButton = 0;
  hoveredButton = prevHoveredButton = 0;
}

// A system screen over the game: the message's sounds stop and the screen
// is kept for it to draw over and hand back.
void CScrEngine::OpenScreenOverGame(uint8_t mode) {
  // prevMode must be taken before mode is overwritten, as it is the only record here of where the
  // screen was opened from. The old snapshot is deleted first because g_screenSnapshot owns its
  // surface.
  DeleteVoice0();
  DeleteSe(g_se[1]);
  delete g_screenSnapshot;
  g_screenSnapshot = NewScreenCopy(cdib[CDIB_BACK_BUFFER]);
  if (g_app) {
    g_app->prevMode = g_app->mode;
    g_app->mode = mode;
  }
}

// Keeps the picture with the window in g_screenSnapshot and leaves the one without it on the back
// buffer; WaitForAdvance copies the snapshot back and deletes it.
void CScrEngine::HideWindow(int how) {
  delete g_screenSnapshot;
  g_screenSnapshot = new CDib();
  g_screenSnapshot->Create(hwnd, 800, 600, 32);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  if (windowStyle != 1) {
    if (how != HIDE_IN_REPLAY) {
      // Repaints the hide button's cell without its highlight before the snapshot, or the window
      // would return with the button lit. The window art starts at screen y 480, so y 492 reads
      // row 12 of it.
      const SButton& b = kButtons[6];
      const int x = b.hit.left, y = b.hit.top, w = b.hit.right - b.hit.left, h = b.hit.bottom - b.hit.top;
      BltRect(back, x, y, cdib[CDIB_SCREEN], x, y, w, h);
      BltRectAlphaLevel(back, x, y, g_dibWindow, x, y - 480, w, h, WindowLevel());
      BltRectAlpha(back, x, y, g_dibWindowW, x, y - 480, w, h);
    }
    BltRect(g_screenSnapshot, 0, 0, back, 0, 0, 800, 600);
    BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
  } else {
    // In the vertical style the snapshot comes from CDIB_SCREEN, and WaitForAdvance restores it to
    // that surface as well as to the back buffer.
    BltRect(g_screenSnapshot, 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
    BltRect(back, 0, 0, cdib[CDIB_STAGE_COPY], 0, 0, 800, 600);
  }
  if (g_app) {
    g_app->repaintRect = RECT{0, 0, 800, 600};
    if (windowStyle == 1) plat::InvalidateRect(hwnd, &g_app->repaintRect);
  }
  // With windowShown at 0 DrawMessageWindow leaves early in message mode and does not paint the
  // window back.
  windowHidden = 1;
  windowShown = 0;
  // Otherwise WaitForAdvance would take the same key press as the order to show the window again.
  if (g_keyState) g_keyState->spaceKey = 0;
  hoveredButton = prevHoveredButton = 0;
}

// Either mouse button ends the mode and is consumed, so this click does not also advance the text
// or open a menu.
void CScrEngine::EndSkipAutoOnClick() {
  CMouseState* m = g_mouseState;
  if (!m) return;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  // The lit button and its sparkles, restored from the screen and the clean
  // text layer.
  auto erase = [&](int x, int y, int w, int h) {
    BltRect(back, x, y, cdib[CDIB_SCREEN], x, y, w, h);
    // Only the part below 480 has window art over it: for y 440 and height 60, top is 480 and the
    // last 20 rows are redrawn.
    if (windowStyle != 1 && y + h > 480) {
      const int top = std::max(y, 480);
      BltRectAlphaLevel(back, x, top, g_dibWindow, x, top - 480, w, y + h - top, WindowLevel());
      BltRectAlpha(back, x, top, g_dibWindowW, x, top - 480, w, y + h - top);
    }
  };
  const bool vertical = windowStyle == 1;
  if (skipMode && (m->leftButton || m->rightButton)) {
    m->leftButton = m->rightButton = 0;
    skipMode = 0;
    buttonActive = pressedButton = buttonStep = 0;
    if (vertical)
      erase(720, 330, 80, 110);
    else
      erase(720, 440, 80, 60);
  }
  // With both modes on, the block above has already consumed the press, so one click ends skip and
  // the next one auto.
  if (autoMode && (m->leftButton || m->rightButton)) {
    m->leftButton = m->rightButton = 0;
    autoMode = 0;
    buttonActive = pressedButton = buttonStep = 0;
    if (vertical)
      erase(720, 420, 80, 50);
    else
      erase(710, 470, 90, 50);
  }
}

// Ending skip or auto comes first, so a right click that does so is gone before the test below.
// Before step 2 the press is left alone.
void CScrEngine::HandleRightClick() {
  EndSkipAutoOnClick();
  CMouseState* m = g_mouseState;
  if (!m || buttonActive || windowHidden || step < 2 || !m->rightButton) return;
  if (sceneReplay) {
    if (g_config.rightClickAction) {
      buttonActive = pressedButton = buttonStep = 0;
      m->leftButton = m->rightButton = 0;
      HideWindow(HIDE_IN_REPLAY);
      return;
    }
    // "Quit the scene?"
    const int answer = plat::MessageBox("\x92\x86\x92\x66\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48", "Korvanse",
                                        plat::kBoxOkCancel);
    if (answer == plat::kIdOk) {
      DeleteVoice0();
      DeleteSe(g_se[1]);
      if (g_app) {
        g_app->repaintRect = RECT{0, 0, 800, 600};
        g_app->mode = MODE_SCENE_REPLAY;
        std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
      }
      std::free(speakerName);
      speakerName = nullptr;
      DeleteSe(g_se[0]);
      step = 0;
    }
    // Consumed after either answer, or the question would come up again on the next tick.
    m->rightButton = 0;
    return;
  }
  // With any other setting the press stays, and WaitForAdvance hides the window with it in step 3.
  if (g_config.rightClickAction == 0) {
    OpenScreenOverGame(MODE_SYSTEM_MENU);
    m->rightButton = 0;
  }
}

// The position matters only to styles 1 and 2; the others draw at 658, 540. Since clickWaitFrame
// counts 0 to 4 for the small sheet and 0 to 8 for the large icon, FinishText resets it before
// each wait.
void CScrEngine::DrawClickWait(int x, int y) {
  if (step != 3 || autoMode) return;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const uint8_t mode = g_app ? g_app->mode : 0;
  // The small animated sheet: the vertical style, its page wait, and the
  // caption bar (kept inside the corner the caption style clears each tick).
  auto smallIcon = [&](int dx, int dy) {
    if (Now() - clickWaitTime >= 80) {
      clickWaitFrame = (clickWaitFrame + 1) % 5;
      clickWaitTime = Now();
    }
    BltRectAlpha(back, dx, dy, g_dibClickWait, clickWaitFrame * 28, 0, 28, 18);
  };
  if (windowStyle == 1) {
    if (mode == MODE_MESSAGE)
      smallIcon(x + 16, y + 18);
    else if (mode == MODE_PAGE_WAIT)
      smallIcon(x + 17, y + 12);
    return;
  }
  if (windowStyle == 2) {
    // From 740, 552 the icon covers 756 to 784 and 570 to 588, within the cleared corner.
    smallIcon(x + 16, y + 18);
    return;
  }
  if (windowHidden || !g_blend) return;
  if (!g_clickWaitFading) {
    // Every 80 ms one more cell joins, while the levels below rise per draw; the cells already in
    // keep being drawn.
    if (clickWaitFrame < 8 && Now() - clickWaitTime >= 80) {
      ++clickWaitFrame;
      clickWaitTime = Now();
    }
    const int joined = std::clamp(clickWaitFrame, 0, 8);
    for (int i = 0; i < joined; ++i) {
      // Falls from 508 for a new cell to 254 for a settled one.
      const int level = 508 - g_clickWaitLevel[i];
      if (g_clickWaitLevel[i] <= 127)
        g_blend->StretchAddAlpha(back, 658, 540, 60, 60, g_dibCWait, i * 60, 0, 60, 60, level);
      else
        g_blend->AddAlpha(back, 658, 540, g_dibCWait, i * 60, 0, 60, 60, level);
      g_clickWaitLevel[i] = static_cast<int16_t>(std::min(g_clickWaitLevel[i] + 64, 254));
    }
    // The last cell joins last, so once it has settled all eight have, and the fade can start its
    // own clock.
    if (g_clickWaitLevel[7] >= 254) {
      g_clickWaitFading = 1;
      clickWaitTime = Now();
    }
    return;
  }
  const uint32_t elapsed = Now() - clickWaitTime;
  if (elapsed < 1000) {
    // Halfway, at 500 ms, this gives 255 - 127 = 128.
    const int level = 255 - static_cast<int>(elapsed * 255 / 1000);
    for (int i = 0; i < 8; ++i) g_blend->AddAlpha(back, 658, 540, g_dibCWait, i * 60, 0, 60, 60, level);
    return;
  }
  // The cycle starts over with no cells joined.
  std::memset(g_clickWaitLevel, 0, sizeof g_clickWaitLevel);
  g_clickWaitFading = 0;
  clickWaitFrame = 0;
  clickWaitTime = Now();
}

// True only when the icon is the one thing moving in the frame. Anything new that animates within
// the message window must be tested here, or the short repaint would freeze it.
bool CScrEngine::ClickWaitOnlyChanges() const {
  if (!g_app || g_app->mode != MODE_MESSAGE || step != 3 || !windowShown || windowHidden) return false;
  if (buttonActive || buttonStep || skipMode || autoMode || quakeActive || layerMask || !g_blend) return false;
  for (uint8_t a : charMotionActive)
    if (a) return false;
  for (uint8_t s : iconState)
    if (s) return false;
  for (int l = 0; l < kPictureLayers; ++l)
    if (g_layerDib[l]) return false;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  return back && back->GetBits() && back->GetWidth() == 800 && back->GetHeight() == 600;
}

namespace {
// Reads g_app without a test, so call it only after ClickWaitOnlyChanges has returned true. The
// values are listed in the order of the members of SComposeKey and must stay so.
SComposeKey ComposeKey(const CScrEngine& e) {
  const RECT& r = g_app->repaintRect;
  return SComposeKey{{cdib[CDIB_BACK_BUFFER], cdib[CDIB_SCREEN], g_dibWindow, g_dibWindowL, g_dibWindowText,
                      g_dibWindowP, g_dibWinArea, g_dibWinAreaW, g_dibWinAreaL, g_dibWArea, g_dibWDay, g_dibWinName,
                      g_dibWinNameW, g_dibWName, g_dibWinMenu, g_dibCWait},
                     e.windowStyle,
                     WindowLevel(),
                     e.hoveredButton,
                     e.speakerIndex,
                     e.platesOn,
                     e.backgroundShown,
                     e.backgroundIndex,
                     e.day,
                     {r.left, r.top, r.right, r.bottom}};
}
}  // namespace

void CScrEngine::DrawMessageWindow() {
  const uint8_t mode = g_app ? g_app->mode : 0;
  if (mode != MODE_MESSAGE && mode != MODE_WAIT && mode != MODE_PAGE_WAIT) return;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const int level = WindowLevel();
  bool motion = false;
  for (uint8_t a : charMotionActive) motion |= a != 0;
  const bool full = windowShown != 0;
  // A closed window is still composed during a wait with a character motion, because
  // AnimateCharSprites is called from here.
  if (!full && !(mode == MODE_WAIT && motion)) return;
  // The caption text was drawn straight onto the back buffer, so only the icon's corner is
  // cleared, not the frame.
  if (full && windowStyle == 2) {
    RECT corner{740, 544, 800, 600};
    if (back) back->Fill(0, &corner);
    DrawClickWait(740, 552);
    return;
  }
  if (full && windowStyle == 1) {
    if (windowHidden) return;
    BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
    BltWhole(back, 0, 0, g_dibWindowText);
    DrawWindowButtonHighlight(hoveredButton, 0);
    // The end of the text has already moved penX 42 to the left and a page break has not, so + 20
    // here and - 22 below mean the same distance from the last column.
    if (mode == MODE_MESSAGE) DrawClickWait(penX + 20, penY + 8);
    if (mode == MODE_PAGE_WAIT) DrawClickWait(penX - 22, penY + 8);
    if (buttonActive) UpdateWindowButton(hoveredButton);
    return;
  }
  const RECT& cell = kClickWaitCell;
  const int cellW = cell.right - cell.left, cellH = cell.bottom - cell.top;
  SCellKeep& keep = CellKeep();
  const uint32_t frame = plat::FrameNumber();
  const bool quiet = ClickWaitOnlyChanges();
  // The kept cell counts only if it was current on the frame directly before; a single frame in
  // between forces a full compose.
  if (quiet && keep.frame != 0 && keep.frame + 1 == frame && keep.key == ComposeKey(*this)) {
    // Without this the icon would be drawn over its own previous state.
    BltRect(back, cell.left, cell.top, &keep.cell, 0, 0, cellW, cellH);
    DrawClickWait(667, 560);
    keep.frame = frame;
    plat::LimitPaint(hwnd, cell);
    return;
  }
  // Invalid until this compose has stored a new cell, so a frame that is not quiet cannot leave an
  // old one in use.
  keep.frame = 0;
  BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
  // Drawn before the window art, which therefore lies over the characters.
  AnimateCharSprites();
  BltWholeLevel(back, 0, 480, g_dibWindow, level);
  BltWhole(back, 0, 480, g_dibWindowL);
  BltWhole(back, 0, 480, g_dibWindowText);
  BltRectAlpha(back, 728, 400, g_dibWindowP, windowStyle == 10 ? 408 : 472, 0, 64, 62);
  DrawIconEffects();
  if (backgroundShown > 0 && (platesOn > 0 || !full) && windowStyle != 5 && day != 0) {
    BltWholeLevel(back, 0, 0, g_dibWinArea, level);
    BltWhole(back, 0, 0, g_dibWinAreaW);
    BltWhole(back, 10, 42, g_dibWinAreaL);
    const int b = backgroundIndex;
    // The sheet runs down ten rows, then to the next column: index 23 is at x 380, y 48.
    BltRectAlpha(back, 10, 44, g_dibWArea, (b / 10) * 190, (b % 10) * 16, 190, 16);
    // Days count from 1, so day 12 is cell 11, at x 144, y 28. A negative day shows the place
    // without a day.
    if (day > 0) BltRectAlpha(back, 36, 10, g_dibWDay, ((day - 1) / 10) * 144, ((day - 1) % 10) * 28, 144, 28);
  }
  if (speakerIndex != 0) {
    const int i = speakerIndex;
    BltWholeLevel(back, 3, 442, g_dibWinName, level);
    BltWhole(back, 3, 442, g_dibWinNameW);
    // Speaker 0 means no name plate, so the sheet starts with speaker 1; speaker 11 is at x 128, y
    // 0.
    BltRectAlpha(back, 20, 448, g_dibWName, ((i - 1) / 10) * 128, ((i - 1) % 10) * 26, 128, 26);
  }
  BltWhole(back, 720, 442, g_dibWinMenu);
  if (!full) return;  // a motion under a closed window: no buttons, no icon
  DrawWindowButtonHighlight(hoveredButton, 0);
  if (buttonActive) UpdateWindowButton(hoveredButton);
  // Has to come after all the other layers and before the icon, as the cell must hold everything
  // but the icon.
  if (quiet) {
    if (!keep.cell.GetBits()) keep.cell.Create(nullptr, cellW, cellH, 32);
    BltRect(&keep.cell, 0, 0, back, cell.left, cell.top, cellW, cellH);
    keep.key = ComposeKey(*this);
    keep.frame = frame;
  }
  if (mode != MODE_WAIT) DrawClickWait(667, 560);
}

// DrawVerticalText enters this mode at a page break with step 3 and textPos already past the mark,
// so returning to step 2 continues with the next page.
void CScrEngine::StepPageWait() {
  HandleRightClick();
  prevHoveredButton = hoveredButton;
  hoveredButton = HitTestWindowButton();
  if (hoveredButton != prevHoveredButton) {
    DrawWindowButtonHighlight(hoveredButton, prevHoveredButton);
    return;
  }
  CMouseState* m = g_mouseState;
  const bool go = (m && (m->leftButton || m->ctrlKey)) || skipMode || autoMode;
  // A click on a hovered button belongs to that button and does not turn the page.
  if (step != 3 || hoveredButton != 0 || !go) return;
  // Takes the icon away: DrawMessageWindow passes penX - 22, penY + 8 and DrawClickWait adds 17
  // and 12, which gives this corner.
  BltRect(cdib[CDIB_BACK_BUFFER], penX - 5, penY + 20, cdib[CDIB_SCREEN], penX - 5, penY + 20, 28, 28);
  // Ctrl is cleared too, so that the same press does not also run through the next page break.
  if (m) m->leftButton = m->ctrlKey = 0;
  step = 2;
  if (g_app) g_app->mode = MODE_MESSAGE;
  if (g_dibClickWait) g_dibClickWait->LoadFile(hwnd, "system\\click_wait00.bmp");
}
