// The application object: mode byte, stage records a save carries, the
// backlog, the repaint rectangle and the per-frame dispatcher. The records
// live here, below the engine and the screens that read them; the
// dispatcher (Tick, the screen set-up and teardown, EndFrame, the
// destructor that takes the screens with it) is the frame's, in
// app/dispatcher.cpp.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "state/modes.h"

class CApp {
 public:
  CApp(HWND window, HINSTANCE instance);
  ~CApp();

  bool Tick();
  bool CreateModeScreen();
  bool DestroyOtherScreens();
  bool DestroyAllScreens();
  bool EndFrame();

  // The backlog row a new entry goes to, cleared: when every row is in use,
  // the oldest is dropped first. The caller fills it and counts it.
  int TakeBacklogRow();

  uint8_t mode = MODE_LOGO;
  uint8_t prevMode = 0;
  char pictureName[10][128];
  char spriteName[15][128];
  char layerName[10][128];
  char bgmName[128];
  char scriptName[128];
  char loopSeName[128];
  int32_t backlogCount = 0;
  char backlogText[256][256];
  char backlogSpeaker[256][256];
  char backlogVoice[256][256];
  uint8_t spriteFace[15];
  int16_t spriteX[15];
  uint8_t spriteShown[15];
  int16_t layerX[10], layerY[10], layerWidth[10], layerHeight[10];
  int16_t layerSrcX[10], layerSrcY[10], layerSrcWidth[10], layerSrcHeight[10];
  int16_t layerAlpha[10];
  int32_t layerSpare1[10], layerSpare2[10];
  int32_t layerAlphaCopy[10];
  RECT repaintRect{0, 0, 800, 600};
  HWND hwnd = nullptr;
  HINSTANCE hinstance = nullptr;
};

extern CApp* g_app;

// Rows of the backlog in use at most.
constexpr int kBacklogMax = 250;

// The sleep at the end of a frame, in ms: none in the modes that animate or
// run script commands, 1 in the movies, 8 elsewhere; the message modes skip
// it while Ctrl is held or skip mode meets a text already read.
int FrameSleepMs(uint8_t mode, bool ctrlHeld, bool skipMode, bool textRead);
