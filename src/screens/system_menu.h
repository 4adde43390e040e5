// The in-game system menu of MODE_SYSTEM_MENU: slides in at the right edge
// of the game screen and offers settings, backlog, load, save, exit (the
// exit panel, run inside the menu) and back.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CSystemMenu {
 public:
  enum Entry : uint8_t {
    ENTRY_NONE = 0,
    ENTRY_CONFIG,
    ENTRY_BACKLOG,
    ENTRY_LOAD,
    ENTRY_SAVE,
    ENTRY_EXIT,
    ENTRY_BACK,
  };
  static constexpr int kEntries = 6;

  // Steps of the menu; 10 to 22 are the exit panel's, 30 the cursor glide.
  enum Step : uint8_t {
    STEP_BUILD = 0,
    STEP_FADE_IN = 1,
    STEP_STRIP = 2,
    STEP_ENTRIES = 3,
    STEP_INPUT = 4,
    STEP_FADE_OUT = 5,
    STEP_DISPATCH = 6,
    STEP_PANEL = 10,
    STEP_GLIDE = 30,
  };

  CSystemMenu();
  ~CSystemMenu();
  bool RunFrame(HWND hwnd);

  // The up (-1) and down (1) keys: from no entry up gives the first entry
  // and down the exit entry; both wrap within entries 1 to 5, so the keys
  // never select "back".
  static uint8_t StepEntry(uint8_t entry, int direction);

  uint8_t state = 0;
  uint8_t nextState = 0;
  uint8_t entry = 0;
  uint8_t prevEntry = 0;
  uint8_t confirm = 0;
  uint8_t prevConfirm = 0;
  uint8_t choice = 0;
  uint8_t prevChoice = 0;
  uint32_t stepStart = 0;
  int32_t lineOffset[kEntries] = {};
  int32_t captionX[kEntries];
  int32_t captionY[kEntries];
  uint32_t entryStart[kEntries] = {};
  uint16_t entryProgress[kEntries] = {};
  RECT entryRect[kEntries];
  RECT choiceRect[3];
  uint8_t entryStarted[kEntries] = {};
  int16_t captionW[kEntries];
  int16_t captionH[kEntries];
  int16_t captionSrcX[kEntries];
  int16_t captionSrcY[kEntries];
  RECT confirmRect[2];
  uint8_t highlightPhase = 0;  // 0 none, 1 sliding in, 2 shown
  uint32_t highlightStart = 0;
  int16_t glideGoalX = 0;
  int16_t glideGoalY = 0;
  int16_t glideFromX = 0;
  int16_t glideFromY = 0;
  uint8_t wheelStepped = 0;  // a wheel step was taken, at wheelStepAt
  uint32_t wheelStepAt = 0;

 private:
  void Build(HWND hwnd);
  void FadeIn();
  void SlideStrip();
  void SlideEntries();
  void HandleInput(HWND hwnd);
  void FadeOut();
  void Dispatch();
  void RunPanel(HWND hwnd);

  void DrawHighlight(int level, int barX);
};
