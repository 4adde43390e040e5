#include "diag/reach_scenes.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "diag/scene_util.h"
#include "gfx/dib.h"
#include "platform/window.h"
#include "scenario/scr_command.h"
#include "scenario/scr_comment_dialog.h"
#include "scenario/scr_engine.h"
#include "screens/comment_dialog.h"
#include "screens/logo_screen.h"
#include "screens/save_screen.h"
#include "state/app.h"
#include "state/input.h"
#include "state/timed_step.h"

namespace {

// How long each scene lets a state stand before it moves on by itself.
constexpr int32_t kPauseMs = 1000;
// The band shows one overlay picture this long, then the other.
constexpr int32_t kBandKindMs = 8000;

void SetTitle(HWND window, const std::string& text) { plat::SetWindowText(window, text.c_str()); }

void RepaintWhole() {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
}

// The stage the scenes stand on: the demo's first background in the screen
// slot and the back buffer (black where it is missing).
void SetStage(HWND window) {
  CDib* screen = RemakeSlot(CDIB_SCREEN, window, 800, 600);
  if (!screen) return;
  screen->FillRect(0, 0, 800, 600, 0);
  screen->LoadFile(window, "bmp\\bg01.bmp");
  CopyToBackBuffer(screen);
  RepaintWhole();
}

// --- the game-over card

struct SGameOverScene {
  int state = 0;
  uint8_t hostMode = 0;
  int32_t start = 0;
};
SGameOverScene g_gameOver;

// --- the logo screen's second closing

struct SLogoScene {
  std::unique_ptr<CLogoScreen> logo;
  uint8_t shownState = 0;
};
SLogoScene g_logo;

// --- the save screen's states 9, 12 and 13

struct SSaveScene {
  std::unique_ptr<CSaveScreen> save;
  int phase = 0;
  int32_t mark = 0;
  uint8_t shownState = 0;
};
SSaveScene g_save;

// --- the overlay's panning band

struct SBandScene {
  int state = 0;
  uint8_t hostMode = 0;
  uint8_t kind = 2;
  int32_t start = 0;
};
SBandScene g_band;

// --- the two comment dialogs

struct SCommentScene {
  int state = 0;
  int32_t start = 0;
  intptr_t slotResult = 0;
};
SCommentScene g_comments;

}  // namespace

bool RunGameOverScene(HWND window) {
  SGameOverScene& s = g_gameOver;
  if (!g_app || !g_scrEngine) return false;
  switch (s.state) {
    case 0:
      s.hostMode = g_app->mode;
      SetStage(window);
      SetTitle(window, "gameover: the stage");
      g_scrEngine->step = 0;
      s.start = ScreenNow();
      s.state = 1;
      return true;
    case 1:
      if (ElapsedSince(s.start) < kPauseMs) return true;
      SetTitle(window, "gameover: the card");
      s.state = 2;
      [[fallthrough]];
    case 2:
      g_scrEngine->StepGameOver();
      // At its end the card hands the App to the script; the host keeps it.
      if (g_app->mode != s.hostMode) {
        g_app->mode = s.hostMode;
        SetTitle(window, "gameover: over (again in a moment)");
        s.start = ScreenNow();
        s.state = 3;
      }
      return true;
    default:
      if (ElapsedSince(s.start) >= kPauseMs) s.state = 0;
      return true;
  }
}

bool RunLogoClosingScene(HWND window) {
  SLogoScene& s = g_logo;
  if (!g_app) return false;
  if (!s.logo) {
    s.logo = std::make_unique<CLogoScreen>();
    s.logo->RunFrame(window);  // the build: the four logos, white, the title's background
    CopyToBackBuffer(cdib[2]);  // the closing fades the second logo out
    s.logo->state = 8;
    s.logo->stepStart = ScreenNow();
    s.shownState = 0;
  }
  if (s.logo->state != s.shownState) {
    s.shownState = s.logo->state;
    SetTitle(window, "logo-closing: state " + std::to_string(s.shownState));
  }
  const uint8_t mode = g_app->mode;
  s.logo->RunFrame(window);
  // The closing ends as the logo screen does: on to the title.
  if (g_app->mode != mode) {
    s.logo.reset();
    return false;
  }
  return true;
}

bool RunSaveStatesScene(HWND window) {
  SSaveScene& s = g_save;
  if (!g_app || !g_mouseState) return false;
  if (!s.save) {
    SetStage(window);
    // Not opened from the game: the return goes to the title.
    if (g_scrEngine) g_scrEngine->openedFromGame = 0;
    s.save = std::make_unique<CSaveScreen>();
    s.phase = 0;
    s.shownState = 0xFF;
  }
  CSaveScreen& page = *s.save;
  switch (s.phase) {
    case 0:  // the page builds and fades in
      if (page.state != 3) break;
      s.mark = ScreenNow();
      s.phase = 1;
      break;
    case 1: {  // the cursor on the first slot, then a click opens the panel
      const RECT& r = page.slotRect[0];
      g_mouseState->x = (r.left + r.right) / 2;
      g_mouseState->y = (r.top + r.bottom) / 2;
      if (ElapsedSince(s.mark) < kPauseMs / 2 || page.state != 3) break;
      g_mouseState->leftButton = 1;
      s.phase = 2;
      break;
    }
    case 2:  // the panel stands, then fades back from the darkened page
      if (page.state == 3) {  // answered by hand meanwhile
        s.mark = ScreenNow();
        s.phase = 3;
        break;
      }
      if (page.state != 7) {
        s.mark = ScreenNow();
        break;
      }
      if (ElapsedSince(s.mark) < kPauseMs) break;
      page.state = 9;
      page.stepStart = ScreenNow();
      s.phase = 3;
      break;
    case 3:  // the page again, then straight back to the game
      if (page.state != 3) {
        s.mark = ScreenNow();
        break;
      }
      if (ElapsedSince(s.mark) < kPauseMs) break;
      page.EnterFadeToGame(window);
      s.phase = 4;
      break;
    default: break;
  }
  if (page.state != s.shownState) {
    s.shownState = page.state;
    SetTitle(window, "save-states: state " + std::to_string(s.shownState));
  }
  const uint8_t mode = g_app->mode;
  page.RunFrame(window);
  if (g_app->mode != mode) {
    s.save.reset();
    return false;
  }
  return true;
}

namespace {

void StartOverlay(uint8_t kind) {
  SScrCommand command{OP_OVERLAY, 3, kind, 0};
  const uint8_t mode = g_app->mode;
  g_scrEngine->CmdOverlay(&command);
  g_app->mode = mode;  // the command hands on to the script; the host keeps the App
}

}  // namespace

bool RunOverlayBandScene(HWND window) {
  SBandScene& s = g_band;
  if (!g_app || !g_scrEngine) return false;
  if (s.state == 0 || ElapsedSince(s.start) >= kBandKindMs) {
    if (s.state == 0) {
      s.hostMode = g_app->mode;
      SetStage(window);
    } else {
      CopyToBackBuffer(cdib[CDIB_SCREEN]);
      RepaintWhole();
      s.kind = s.kind == 2 ? 1 : 2;
    }
    StartOverlay(s.kind);
    SetTitle(window, s.kind == 2 ? "band: bmp\\cloud.bmp" : "band: bmp\\noise.bmp");
    s.start = ScreenNow();
    s.state = 1;
  }
  g_scrEngine->DrawOverlayBand();
  return true;
}

bool RunCommentDialogScene(HWND window) {
  SCommentScene& s = g_comments;
  if (!g_app) return false;
  switch (s.state) {
    case 0:
      SetStage(window);
      SetTitle(window, "comments: the slot page's dialog next");
      s.start = ScreenNow();
      s.state = 1;
      break;
    case 1:
      if (ElapsedSince(s.start) < kPauseMs / 2) break;
      s.slotResult = ShowCommentDialog(window);
      SetTitle(window, "comments: the message window's dialog next");
      s.start = ScreenNow();
      s.state = 2;
      break;
    case 2: {
      if (ElapsedSince(s.start) < kPauseMs / 2) break;
      const intptr_t r = ShowScrCommentDialog(window);
      // Both answers and texts in the title (the texts are cp932 as typed).
      char head[64];
      std::snprintf(head, sizeof head, "comments: %d [", static_cast<int>(s.slotResult));
      std::string title = head;
      title += g_slotComment[0];
      std::snprintf(head, sizeof head, "] %d [", static_cast<int>(r));
      title += head;
      title += g_scrComment;
      title += "] click for both again";
      SetTitle(window, title);
      s.state = 3;
      break;
    }
    default:
      if (TakeLeftClick()) {
        s.start = ScreenNow();
        s.state = 1;
      }
      break;
  }
  return true;
}

const STestScene g_reachScenes[5] = {
    {"gameover", RunGameOverScene}, {"logo-closing", RunLogoClosingScene}, {"save-states", RunSaveStatesScene},
    {"band", RunOverlayBandScene},  {"comments", RunCommentDialogScene},
};

TestSceneFn FindReachScene(const char* name) {
  if (!name) return nullptr;
  for (const STestScene& s : g_reachScenes)
    if (std::strcmp(s.name, name) == 0) return s.run;
  return nullptr;
}

void ResetReachScenes() {
  g_gameOver = SGameOverScene{};
  g_logo.logo.reset();
  g_logo = SLogoScene{};
  g_save.save.reset();
  g_save = SSaveScene{};
  if (g_band.state != 0) {
    // As OP_OVERLAY_STOP: the band's picture goes with the scene.
    delete g_dibOverlay;
    g_dibOverlay = nullptr;
    if (g_scrEngine) {
      g_scrEngine->overlayKind = 0;
      g_scrEngine->overlayScroll = 0;
      g_scrEngine->overlayTime = 0;
    }
  }
  g_band = SBandScene{};
  g_comments = SCommentScene{};
}
