#pragma once
#include <cstdint>

#include "platform/types.h"

class CSceneReplay {
 public:
  CSceneReplay();
  ~CSceneReplay();
  bool RunFrame(HWND window);

  static constexpr int kScenes = 11;

  // A scene can be played while it is unlocked and has a script.
  static bool ScenePlayable(int scene);

  uint8_t state = 0;
  uint8_t cell = 0, prevCell = 0;                  // 1..11, 0 none or locked
  uint8_t bottomButton = 0, prevBottomButton = 0;  // 1 gallery, 3 music room, 4 back
  uint32_t stepStart = 0;
  RECT cellRect[kScenes];
  RECT bottomRect[4];
  int32_t elapsed = 0;
  uint16_t level = 0;

 private:
  void Build(HWND hwnd);
  void PrepareEngine();
  void FadeIn();
  void Input(HWND hwnd);
  void StartScene();
  void Leave();
  void BackPulse();

  void RestoreFrame(int c);
  void RestoreBottom(int button);
};
