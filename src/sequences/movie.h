#pragma once
#include <cstdint>

#include "platform/types.h"

class CMovie {
 public:
  CMovie(HWND window, HINSTANCE instance, const char* file, int flags);
  ~CMovie();
  bool RunFrame(HWND window);
  HWND hwnd = nullptr;
  HINSTANCE hinstance = nullptr;
  const char* fileName = nullptr;
  uint8_t state = 0;
  uint8_t subStep = 0;
  uint32_t stepStart = 0;
  uint32_t elapsed = 0;
  int32_t level = 0;
};
