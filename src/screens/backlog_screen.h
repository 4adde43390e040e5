// The backlog of MODE_BACKLOG: the last messages four to a page over the
// game screen, scrolled by buttons, keys and the wheel; a click on an entry
// replays its voice. Opened from the game only; returns to CApp::prevMode.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

class CBacklogScreen {
 public:
  CBacklogScreen();
  ~CBacklogScreen();
  bool RunFrame(HWND window);

  // The window procedure scrolls the page between ticks with these three.
  void RestoreBackground(CDib* dst, int top);
  void DrawPage(CDib* dst, int top);
  bool AfterScroll(HWND window, CDib* dst, int top);

  // Passes over the in-text command at `at` (= text + pos) and returns the
  // position after it; a closed size command sets the glyph size for the
  // rest of the entry.
  int SkipCommand(const char* at, int pos);
  // `at` is the second '<' of a ruby group; draws the reading over the base
  // text and returns the position after its '>'.
  int DrawRubyText(CDib* dst, const char* at, int pos);

  int32_t topEntry = 0;
  int32_t maxTopEntry = 0;
  // backlogCount - 1 at opening, twice: the window procedure reads
  // lastEntry, the keys and buttons lastEntryKeys.
  int32_t lastEntry = 0;
  int32_t lastEntryKeys = 0;
  uint8_t state = 0;
  uint8_t cursorRow = 0;  // 1..4 entry rows, 5..9 buttons, 0 none
  uint8_t prevCursorRow = 0;
  int32_t fadeStart = 0;
  int32_t elapsed = 0;
  uint16_t level = 0;
  uint8_t rubyOpen = 0;
  int16_t rubyStartX = 0;
  int16_t rubyEndX = 0;
  int16_t rubyY = 0;
  RECT rowRect[4];
  RECT buttonRect[5];
  int32_t buttonCell[5][4];  // highlight cell in the parts sheet: x, y, w, h
  int32_t buttonPos[5][2];   // where the highlight is drawn

 private:
  void Build(HWND window);
  void FadeIn();
  void HandleInput(HWND window);
  void FadeOut();
  void Close();

  void HandleKeys(HWND window);
  void UpdateHover();
  void HandleLeftClick();
  void HandleRightClick();
  void BeginFadeOut();
  // Background, optional row highlight and entries, on the back buffer.
  void RedrawPage(int highlightRow);
  bool EntryHasVoice(int entry) const;
  void ReplayVoice(int entry);
  void DrawEntry(CDib* dst, int row, int entry);
  void DrawEntryText(CDib* dst, int row, const char* text, int len);
  int entryCount = 0;  // entries that exist (backlogCount at opening)
};
