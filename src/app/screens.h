// The screen objects: one global pointer per mode that a screen class serves,
// null while that mode is not current.
#pragma once
#include "screens/backlog_screen.h"
#include "screens/cg_gallery.h"
#include "screens/config_screen.h"
#include "screens/exit_dialog.h"
#include "screens/load_screen.h"
#include "screens/logo_screen.h"
#include "screens/music_room.h"
#include "screens/note_screen.h"
#include "screens/save_screen.h"
#include "screens/scene_replay.h"
#include "screens/system_menu.h"
#include "screens/title_screen.h"
#include "sequences/ending_screen.h"
#include "sequences/movie.h"
#include "sequences/preview_a.h"
#include "sequences/preview_b.h"
#include "sequences/staff_roll.h"

// CApp alone creates and deletes these. Test for null before use: when a mode has just been set,
// its pointer stays null until the next Tick builds the screen. Do not keep a copy across ticks,
// since the object goes when the mode changes.
extern CLogoScreen* g_logoScreen;
extern CTitleScreen* g_titleScreen;
extern CConfigScreen* g_configScreen;
extern CExitDialog* g_exitDialog;
extern CSystemMenu* g_systemMenu;
extern CSaveScreen* g_saveScreen;
extern CLoadScreen* g_loadScreen;
extern CBacklogScreen* g_backlogScreen;
extern CSceneReplay* g_sceneReplay;
extern CCgGallery* g_cgGallery;
extern CMusicRoom* g_musicRoom;
extern CStaffRoll* g_staffRoll;
extern CEndingScreen* g_endingScreen;
// Same class as g_staffRoll, but separate objects for separate modes, each built with its own
// number.
extern CStaffRoll* g_staffRollA;
extern CStaffRoll* g_staffRollB;
extern CStaffRoll* g_staffRollC;
extern CPreviewA* g_previewA;
extern CPreviewB* g_previewB;
// Built with the App's window and instance, unlike the other screens.
extern CMovie* g_openingMovie;
extern CMovie* g_creditsMovie;
extern CNoteScreen* g_noteScreen;
