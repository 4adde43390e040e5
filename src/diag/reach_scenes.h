// Host scenes for the pieces of the game that no screen, command or script
// enters: the game-over card, the logo screen's second closing, the save
// screen's fade back from its darkened page and its straight return to the
// game, the overlay's panning band and the two comment-entry dialogs. Each
// is called once per tick by a developer host while the App stands in the
// host's mode (whatever mode it finds on its first call), keeps its state
// in statics and draws into the back buffer. The logo and save scenes hand
// the game on to the title when they end; the others start over.
#pragma once
#include "diag/test_scenes.h"
#include "platform/types.h"

bool RunGameOverScene(HWND window);
bool RunLogoClosingScene(HWND window);
bool RunSaveStatesScene(HWND window);
bool RunOverlayBandScene(HWND window);
bool RunCommentDialogScene(HWND window);

// "gameover", "logo-closing", "save-states", "band", "comments".
extern const STestScene g_reachScenes[5];
TestSceneFn FindReachScene(const char* name);

// Drops what the scenes hold (their screens, the overlay picture) and puts
// each back to its start.
void ResetReachScenes();
