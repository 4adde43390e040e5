// The ending: narration lines in the lower of two black bars with two event
// pictures between them, then a credits picture rolling up over light
// particles on white, and a fade to white. Always leaves to the script.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

// One group of light particles: `used` of them move, all are seeded.
template <int Capacity>
struct SEndingParticles {
  static constexpr int kCapacity = Capacity;
  int32_t x[Capacity] = {};
  int32_t y[Capacity] = {};
  int32_t speedLeft[Capacity] = {};
  int32_t speedUp[Capacity] = {};
  int32_t amplitude[Capacity] = {};
  int32_t phase[Capacity] = {};  // degrees
};

class CEndingScreen {
 public:
  CEndingScreen();
  ~CEndingScreen();
  bool RunFrame(HWND hwnd);

  // One call per tick while a narration line is shown.
  void DrawLine(const char* text);
  // Moves the particles when due and draws them at fadeLevel.
  void DrawParticles(CDib* destination);

  static constexpr int kUsedA = 64;
  static constexpr int kUsedB = 32;
  static constexpr int kUsedC = 32;

  uint8_t step = 0;
  uint8_t lineStep = 0;       // 0 clear, 1 lay out, 2 draw, 3 wait
  uint8_t narrationStep = 0;  // 0 voice, 1 display, 2 next, 3 end, 4-5 picture fades, 6 pan
  int32_t unused = 0;
  int32_t stepStart = 0;
  int32_t stepStamp = 0;
  int32_t particleTime = 0;
  int32_t elapsed = 0;
  uint8_t lineIndex = 0;
  uint16_t fadeLevel = 0;
  char* lineText = nullptr;
  uint8_t textPos = 0;
  uint8_t rowBytes = 0;
  int16_t penX = 0, penY = 0;
  int16_t rubyX = 0, rubyY = 0;
  uint8_t rubyOpen = 0;
  int16_t rubyEndX = 0;
  int32_t lineShownTime = 0;
  SEndingParticles<84> particlesA;  // 8x8
  SEndingParticles<64> particlesB;  // 16x16
  SEndingParticles<34> particlesC;  // 24x24
  int32_t frameCounter = 0;

 private:
  void StepSetup(HWND hwnd);
  void StepBars();
  void StepNarration(HWND hwnd);
  void NextLine(HWND hwnd);
  void StepToWhite();
  void StepRollSetup(HWND hwnd);
  void StepParticlesIn();
  void StepRoll();
  void StepHold();
  void StepFadeOut();
  void StepSkip();
  void SeedParticles();
  void Stamp();
};
