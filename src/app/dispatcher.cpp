// The frame on top of every screen: CApp builds, runs and destroys the
// screen of each mode.
#include "state/app.h"

#include "app/screens.h"
#include "assets/config.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "state/input.h"

// These pointers own their screens. CreateModeScreen fills one when its mode first runs, and
// DeleteScreen frees and clears it once the mode has moved on.
CLogoScreen* g_logoScreen = nullptr;
CTitleScreen* g_titleScreen = nullptr;
CConfigScreen* g_configScreen = nullptr;
CExitDialog* g_exitDialog = nullptr;
CSystemMenu* g_systemMenu = nullptr;
CSaveScreen* g_saveScreen = nullptr;
CLoadScreen* g_loadScreen = nullptr;
CBacklogScreen* g_backlogScreen = nullptr;
CSceneReplay* g_sceneReplay = nullptr;
CCgGallery* g_cgGallery = nullptr;
CMusicRoom* g_musicRoom = nullptr;
CStaffRoll* g_staffRoll = nullptr;
CEndingScreen* g_endingScreen = nullptr;
CStaffRoll* g_staffRollA = nullptr;
CStaffRoll* g_staffRollB = nullptr;
CStaffRoll* g_staffRollC = nullptr;
CPreviewA* g_previewA = nullptr;
CPreviewB* g_previewB = nullptr;
CMovie* g_openingMovie = nullptr;
CMovie* g_creditsMovie = nullptr;
CNoteScreen* g_noteScreen = nullptr;

namespace {

// Takes the pointer by reference so that the global itself is cleared; a copy would leave it
// dangling and CreateModeScreen would never build the screen again.
template <class T>
void DeleteScreen(T*& p) {
  delete p;
  p = nullptr;
}

// Calls f on every screen pointer with the mode it belongs to.
template <class F>
void ForEachScreen(F&& f) {
  // The pointers have different types, so f must be generic. A screen missing from this list is
  // never destroyed; a new one needs a line here, a case in CreateModeScreen and a case in Tick.
  f(MODE_LOGO, g_logoScreen);
  f(MODE_TITLE, g_titleScreen);
  f(MODE_CONFIG, g_configScreen);
  f(MODE_EXIT_DIALOG, g_exitDialog);
  f(MODE_SYSTEM_MENU, g_systemMenu);
  f(MODE_SAVE, g_saveScreen);
  f(MODE_LOAD, g_loadScreen);
  f(MODE_BACKLOG, g_backlogScreen);
  f(MODE_SCENE_REPLAY, g_sceneReplay);
  f(MODE_CG_GALLERY, g_cgGallery);
  f(MODE_MUSIC_ROOM, g_musicRoom);
  f(MODE_STAFF_ROLL, g_staffRoll);
  f(MODE_ENDING, g_endingScreen);
  f(MODE_STAFF_ROLL_A, g_staffRollA);
  f(MODE_STAFF_ROLL_B, g_staffRollB);
  f(MODE_STAFF_ROLL_C, g_staffRollC);
  f(MODE_PREVIEW_A, g_previewA);
  f(MODE_PREVIEW_B, g_previewB);
  f(MODE_OPENING_MOVIE, g_openingMovie);
  f(MODE_CREDITS_MOVIE, g_creditsMovie);
  f(MODE_NOTEBOOK, g_noteScreen);
}

// A template because the screens are called through their own types; a null screen is skipped.
template <class T>
void RunScreen(T* screen, HWND hwnd) {
  if (screen) screen->RunFrame(hwnd);
}

// A quit from inside the frame leaves the App to the teardown that follows
// the tick.
bool WindowGoing(CApp* app) { return !g_app || g_app != app || plat::IsDestroyPending(app->hwnd); }

}  // namespace

// The App owns the engine as well as the screens, so deleting it in OnDestroy ends both. The
// engine goes first and its pointer is cleared before any screen's destructor runs.
CApp::~CApp() {
  if (g_scrEngine) {
    delete g_scrEngine;
    g_scrEngine = nullptr;
  }
  DestroyAllScreens();
}

// Builds the current mode's screen unless it already exists, so calling it on every tick is
// harmless and a screen keeps its state between frames. Modes that the engine steps itself have no
// case and build nothing.
bool CApp::CreateModeScreen() {
  switch (mode) {
    case MODE_LOGO: if (!g_logoScreen) g_logoScreen = new CLogoScreen(); break;
    case MODE_TITLE: if (!g_titleScreen) g_titleScreen = new CTitleScreen(); break;
    case MODE_CONFIG: if (!g_configScreen) g_configScreen = new CConfigScreen(); break;
    case MODE_EXIT_DIALOG: if (!g_exitDialog) g_exitDialog = new CExitDialog(); break;
    case MODE_SYSTEM_MENU: if (!g_systemMenu) g_systemMenu = new CSystemMenu(); break;
    case MODE_SAVE: if (!g_saveScreen) g_saveScreen = new CSaveScreen(); break;
    case MODE_LOAD: if (!g_loadScreen) g_loadScreen = new CLoadScreen(); break;
    case MODE_BACKLOG: if (!g_backlogScreen) g_backlogScreen = new CBacklogScreen(); break;
    case MODE_SCENE_REPLAY: if (!g_sceneReplay) g_sceneReplay = new CSceneReplay(); break;
    case MODE_CG_GALLERY: if (!g_cgGallery) g_cgGallery = new CCgGallery(); break;
    case MODE_MUSIC_ROOM: if (!g_musicRoom) g_musicRoom = new CMusicRoom(); break;
    // One class serves four modes; the number tells the rolls apart, 0 here and 1 to 3 for A to C.
    case MODE_STAFF_ROLL: if (!g_staffRoll) g_staffRoll = new CStaffRoll(0); break;
    case MODE_ENDING: if (!g_endingScreen) g_endingScreen = new CEndingScreen(); break;
    case MODE_STAFF_ROLL_A: if (!g_staffRollA) g_staffRollA = new CStaffRoll(1); break;
    case MODE_STAFF_ROLL_B: if (!g_staffRollB) g_staffRollB = new CStaffRoll(2); break;
    case MODE_STAFF_ROLL_C: if (!g_staffRollC) g_staffRollC = new CStaffRoll(3); break;
    case MODE_PREVIEW_A: if (!g_previewA) g_previewA = new CPreviewA(); break;
    case MODE_PREVIEW_B: if (!g_previewB) g_previewB = new CPreviewB(); break;
    case MODE_OPENING_MOVIE:
      if (!g_openingMovie) g_openingMovie = new CMovie(hwnd, hinstance, "qv_op.mpg", 0);
      break;
    case MODE_CREDITS_MOVIE:
      if (!g_creditsMovie) g_creditsMovie = new CMovie(hwnd, hinstance, "staffroll.mpg", 0);
      break;
    case MODE_NOTEBOOK: if (!g_noteScreen) g_noteScreen = new CNoteScreen(); break;
    default: break;
  }
  return true;
}

// Keeps only the screen of the mode as it now stands. A screen that changed the mode in its
// RunFrame is deleted here, after that call has returned, not while it is still running. In a mode
// without a screen, such as MODE_SCRIPT, all of them go.
bool CApp::DestroyOtherScreens() {
  const uint8_t current = mode;
  ForEachScreen([current](uint8_t m, auto*& p) {
    if (m != current && p) DeleteScreen(p);
  });
  return true;
}

// Unlike DestroyOtherScreens it spares no mode, so the current screen goes too.
bool CApp::DestroyAllScreens() {
  ForEachScreen([](uint8_t, auto*& p) {
    if (p) DeleteScreen(p);
  });
  return true;
}

// One frame: build the screen, run one step of the mode, drop the screens no longer current, then
// draw, pause and ask for a repaint. The mode is read once for the step, so a handler that sets
// MODE_TITLE from the system menu loses its menu in this tick, and the title is built and first
// run in the next.
bool CApp::Tick() {
  CreateModeScreen();
  CScrEngine* e = g_scrEngine;
  switch (mode) {
    case MODE_LOGO: RunScreen(g_logoScreen, hwnd); break;
    case MODE_TITLE: RunScreen(g_titleScreen, hwnd); break;
    case MODE_SCRIPT: if (e) e->StepScript(); break;
    case MODE_MESSAGE:
      if (e) {
        // Style 2 is the caption and style 1 the vertical text; any other value falls to the
        // ordinary window.
        if (e->windowStyle == 2)
          e->StepMessageCaption(e->messageText);
        else if (e->windowStyle == 1)
          e->StepMessageVertical(e->messageText);
        else
          e->StepMessage(e->messageText);
      }
      break;
    case MODE_TRANSITION: if (e) e->StepTransition(e->effectNumber, e->effectParam); break;
    case MODE_SCREEN_EFFECT: if (e) e->StepScreenEffect(e->effectNumber, e->effectParam); break;
    case MODE_BACKLOG: RunScreen(g_backlogScreen, hwnd); break;
    case MODE_EXIT_DIALOG: RunScreen(g_exitDialog, hwnd); break;
    case MODE_CONFIG: RunScreen(g_configScreen, hwnd); break;
    case MODE_SAVE: RunScreen(g_saveScreen, hwnd); break;
    case MODE_LOAD: RunScreen(g_loadScreen, hwnd); break;
    case MODE_SCENE_REPLAY: RunScreen(g_sceneReplay, hwnd); break;
    case MODE_CG_GALLERY: RunScreen(g_cgGallery, hwnd); break;
    case MODE_MUSIC_ROOM: RunScreen(g_musicRoom, hwnd); break;
    case MODE_CHOICE: if (e) e->StepChoice(); break;
    case MODE_WAIT: if (e) e->StepWait(); break;
    case MODE_EYE_CATCH: if (e) e->StepEyeCatch(); break;
    case MODE_VOICE: if (e) e->StepVoice(); break;
    case MODE_OPENING_MOVIE: RunScreen(g_openingMovie, hwnd); break;
    case MODE_SCROLL: if (e) e->StepScroll(); break;
    case MODE_MONTAGE: if (e) e->StepMontage(); break;
    case MODE_STAFF_ROLL: RunScreen(g_staffRoll, hwnd); break;
    case MODE_ENDING: RunScreen(g_endingScreen, hwnd); break;
    case MODE_STAFF_ROLL_A: RunScreen(g_staffRollA, hwnd); break;
    case MODE_STAFF_ROLL_B: RunScreen(g_staffRollB, hwnd); break;
    case MODE_STAFF_ROLL_C: RunScreen(g_staffRollC, hwnd); break;
    case MODE_PREVIEW_A: RunScreen(g_previewA, hwnd); break;
    case MODE_PREVIEW_B: RunScreen(g_previewB, hwnd); break;
    case MODE_TINT: if (e) e->StepTint(); break;
    case MODE_MESSAGE_HIDDEN: if (e) e->StepMessageHidden(e->messageText); break;
    case MODE_WINDOW_FADE_IN: if (e) e->StepWindowFadeIn(); break;
    case MODE_WAIT_MOTION: if (e) e->StepWaitMotion(); break;
    case MODE_CROSSFADE_KEEP_WINDOW: if (e) e->StepCrossfadeKeepWindow(); break;
    case MODE_IDLE: if (e) e->StepIdle(); break;
    case MODE_CROSSFADE_FROM_SAVED: if (e) e->StepCrossfadeFromSaved(); break;
    case MODE_DAY_DISPLAY: if (e) e->StepDayDisplay(); break;
    case MODE_CURTAIN_CARD: if (e) e->StepCurtainCard(); break;
    case MODE_ANNOUNCE_CARD: if (e) e->StepAnnounceCard(); break;
    case MODE_CREDITS_MOVIE: RunScreen(g_creditsMovie, hwnd); break;
    case MODE_WAIT_CLICK: if (e) e->StepWaitClick(); break;
    case MODE_WAIT_SOUND: if (e) e->StepWaitSound(); break;
    case MODE_STOP_SOUND: if (e) e->StepStopSound(); break;
    case MODE_SYSTEM_MENU: RunScreen(g_systemMenu, hwnd); break;
    case MODE_PAGE_WAIT: if (e) e->StepPageWait(); break;
    case MODE_MAP_MOVE: if (e) e->StepMapMove(); break;
    case MODE_NOTEBOOK: RunScreen(g_noteScreen, hwnd); break;
    case MODE_INVESTIGATE: if (e) e->StepInvestigate(); break;
    case MODE_INFERENCE: if (e) e->StepInferenceSelect(); break;
    case MODE_INFERENCE_INTRO: if (e) e->StepInferenceIntro(); break;
    default: break;  // no handler: the picture stays, the loop keeps ticking
  }
  // The step may have closed the window, and OnDestroy deletes the App. WindowGoing compares
  // pointers before it reads hwnd, so a deleted App is not touched; from here on this may be used
  // only after that test.
  if (WindowGoing(this)) return true;
  DestroyOtherScreens();
  // Asked again because the screens' destructors have run in between, and EndFrame uses the App's
  // members.
  if (WindowGoing(this)) return true;
  EndFrame();
  // Key taps of this tick have been seen: their releases count from now.
  if (g_keyState) g_keyState->EndTick();
  return true;
}

// Finishes the frame for the mode the step left behind, which may differ from the one that ran.
// Without an engine it returns early, with neither pause nor repaint request.
bool CApp::EndFrame() {
  CScrEngine* e = g_scrEngine;
  if (!g_app || !e) return true;
  // Read once, so both button calls of a transition get the same button even if the first changes
  // the engine's field.
  const int b = e->hoveredButton;
  switch (mode) {
    case MODE_SCRIPT:
    case MODE_SCROLL:
    case MODE_CROSSFADE_KEEP_WINDOW:
    case MODE_IDLE:
      e->OnWindowButton(b);
      break;
    case MODE_MESSAGE:
    case MODE_PAGE_WAIT:
      e->OnWindowButton(b);
      // The layers come first: the message window is drawn over them and would otherwise be
      // covered.
      e->DrawLayers();
      e->DrawMessageWindow();
      break;
    case MODE_TRANSITION:
      e->OnWindowButton(b);
      if (e->keepWindowInTransition == 1) e->UpdateWindowButton(b);
      break;
    case MODE_WAIT:
      e->OnWindowButton(b);
      e->DrawMessageWindow();
      break;
    case MODE_WAIT_MOTION:
      e->OnWindowButton(b);
      e->DrawLayers();
      break;
    default:
      break;
  }
  const bool ctrl = g_mouseState && g_mouseState->ctrlKey;
  const int32_t ri = e->readIndex;
  // An index outside the flags, negative ones included, counts as unread instead of reading beyond
  // the array.
  const bool read = ri >= 0 && ri < int32_t(sizeof g_config.readFlags) && g_config.readFlags[ri] != 0;
  // The pause depends on the mode, Ctrl, skipping and whether the text was read; a result of 0 or
  // less means no sleep at all.
  const int ms = FrameSleepMs(mode, ctrl, e->skipMode != 0, read);
  if (ms > 0) plat::SleepMs(uint32_t(ms));
  // Only marks the area. The paint itself comes through the message loop, which empties its queue
  // before the next tick.
  plat::InvalidateRect(hwnd, &repaintRect);
  return true;
}
