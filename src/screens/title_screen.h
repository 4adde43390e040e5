// The title screen of MODE_TITLE: resets the game, plays the intro that
// assembles the title art, offers the five entries and carries out the one
// chosen.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CTitleScreen {
 public:
  // Entries, in screen order; hoverEntry holds one of them or 0.
  enum Entry : uint8_t { ENTRY_NONE = 0, ENTRY_START, ENTRY_LOAD, ENTRY_CONFIG, ENTRY_EXTRAS, ENTRY_QUIT };
  static constexpr int kEntries = 5;
  static constexpr int kDecorations = 8;

  CTitleScreen();
  ~CTitleScreen();
  bool RunFrame(HWND hwnd);

  uint8_t state = 0;
  uint8_t subStep = 0;
  int32_t stepStart = 0;
  int32_t elapsed = 0;
  uint16_t level = 0;
  uint8_t hoverEntry = 0;
  uint8_t prevHoverEntry = 0;
  int32_t entryOffset[kEntries] = {};
  uint8_t entryStarted[kEntries] = {};
  uint16_t entryLevel[kEntries] = {};
  int32_t entryStartTime[kEntries] = {};
  RECT entryRect[kEntries];
  int32_t labelRect[kEntries][4];
  int32_t decorSourceY[kDecorations];
  int32_t decorRect[kDecorations][4];
  uint16_t decorLevel = 0;
  uint8_t decorIndex = 0;
  uint8_t prevDecorIndex = 0;
  int32_t decorAngle = 0;

  // The keyboard and wheel step of the input state, exposed for tests:
  // up from none goes to the first entry, down from none to the last, and
  // both wrap.
  static uint8_t StepEntry(uint8_t entry, int direction);

 private:
  void ResetAndBuild(HWND hwnd);
  void PlayIntro();
  void HandleInput(HWND hwnd);
  void AnimateSelection();
  void FadeOut();
  void Execute(HWND hwnd);

  void ResetGameState();
  void StartTitleMusic();
  void UpdateEntrySlides(int32_t now);
  void DrawArt();
  void DrawPlainLabels(int level, int except);
  void DrawDecoration();
  uint8_t DrawNewDecoration(uint8_t avoid);
};
