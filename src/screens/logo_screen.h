// The logo screen of MODE_LOGO: four logo pictures cross-faded in turn, a
// fade through white to the title background, then the title.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CLogoScreen {
 public:
  CLogoScreen();
  ~CLogoScreen();
  bool RunFrame(HWND hwnd);

  uint8_t state = 0;
  uint8_t subStep = 0;
  int32_t stepStart = 0;
  int32_t elapsed = 0;

 private:
  void Build(HWND hwnd);
  void RunPhases();
  void FadeToTitleBackground();
  void Leave();
};
