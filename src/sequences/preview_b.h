#pragma once
#include <cstdint>

#include "platform/types.h"

class CPreviewB {
 public:
  CPreviewB();
  ~CPreviewB();
  bool RunFrame(HWND window);

  uint8_t state = 0;
  uint8_t subStep = 0;
  uint32_t stepStart = 0;
  uint32_t elapsed = 0;
  int32_t level = 0;
};
