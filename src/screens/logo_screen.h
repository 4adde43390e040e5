// The logo screen of MODE_LOGO: four logo pictures cross-faded in turn, a
// fade through white to the title background, then the title. States 8 to 11
// hold a second closing on slots 1 to 4 that the screen itself never enters;
// a host that sets state 8 after the build runs it.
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
  // The second closing: 8 logo 2 fades out over logo 1, 9 logo 4 fades in
  // centred over it, 10 holds, 11 logo 4 fades out; then the leave.
  void RunSecondClosing();
};
