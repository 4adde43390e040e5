#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

class CBacklogScreen {
 public:
  CBacklogScreen();
  ~CBacklogScreen();
  bool RunFrame(HWND window);
  void RestoreBackground(CDib* dst, int top);
  void DrawPage(CDib* dst, int top);
  void AfterScroll(HWND window, CDib* dst, int top);
  int32_t lastEntry = 0;
  int32_t topEntry = 0;
  int32_t maxTopEntry = 0;
  int32_t cursorRow = 0;
  int32_t prevCursorRow = 0;
  uint8_t state = 0;
  uint8_t subStep = 0;
  uint32_t stepStart = 0;
  uint32_t elapsed = 0;
  int32_t level = 0;
};
