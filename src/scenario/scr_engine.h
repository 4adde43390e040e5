// The scenario engine: loads scripts and runs them command by command.
// Placeholder declaration holding what the frame reads; the engine's own
// work fills it in.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CScrEngine {
 public:
  explicit CScrEngine(HWND window);
  ~CScrEngine();

  // Steps run by CApp::Tick per mode.
  void StepScript();
  void StepMessage(const char* text);
  void StepMessageVertical(const char* text);
  void StepMessageCaption(const char* text);
  void StepMessageHidden(const char* text);
  void StepTransition(int effect, int param);
  void StepScreenEffect(int effect, int param);
  void StepChoice();
  void StepWait();
  void StepEyeCatch();
  void StepVoice();
  void StepScroll();
  void StepMontage();
  void StepTint();
  void StepWindowFadeIn();
  void StepWaitMotion();
  void StepCrossfadeKeepWindow();
  void StepIdle();
  void StepCrossfadeFromSaved();
  void StepDayDisplay();
  void StepCurtainCard();
  void StepAnnounceCard();
  void StepWaitClick();
  void StepWaitSound();
  void StepStopSound();
  void StepPageWait();
  void StepMapMove();
  void StepInvestigate();
  void StepInferenceSelect();
  void StepInferenceIntro();

  // Per-frame upkeep run by CApp::EndFrame.
  void OnWindowButton(int button);
  void UpdateWindowButton(int button);
  void DrawMessageWindow();
  void DrawLayers();

  // Screen shake read by the paint.
  int GetShakeOffset(int y);

  HWND hwnd = nullptr;
  uint8_t step = 0;
  int32_t hoveredButton = -1;
  uint8_t skipMode = 0;
  int32_t readIndex = 0;
  uint8_t windowStyle = 0;
  uint8_t windowHidden = 0;
  char messageText[1024] = {};
  int32_t effectNumber = 0;
  int32_t effectParam = 0;
  uint8_t keepWindowInTransition = 0;
  uint8_t quakeActive = 0;
  uint8_t quakeKind = 0;
  uint8_t quakePhase = 0;
  uint8_t noTransitions = 0;
  uint8_t autoMode = 0;
  uint8_t sceneReplay = 0;
  uint8_t openedFromGame = 0;
};

extern CScrEngine* g_scrEngine;
