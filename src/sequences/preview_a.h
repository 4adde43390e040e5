// The first preview trailer: captions on a letterbox, panning panels under
// assembling words, white cuts, a closing panel with its voice. Fixed data;
// most steps wait on checkpoints measured from the music's start.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Voice-folder file of the closing line.
extern const char* const g_previewClosingVoice;

// Horizontal place of one letter of a panel's word while it spreads from the
// word's centre: letter i of n, first letter's sheet x firstX, e ms into the
// pan.
int PreviewLetterX(int firstX, int n, int i, int32_t e);

class CPreviewA {
 public:
  CPreviewA();
  ~CPreviewA();
  bool RunFrame(HWND window);

  uint8_t state = 0;
  uint8_t subStep = 0;
  int32_t stepStart = 0;
  int32_t musicStart = 0;
  int32_t elapsed = 0;
  int32_t level = 0;

 private:
  bool Timed(int32_t duration);
  bool Checkpoint(int32_t musicMs);
  void Next(uint8_t sub);
  void NextScene(uint8_t scene);

  void Opening(HWND window);
  void Captions(HWND window);
  void FirstPanel(HWND window);
  void Panels(HWND window);
  void WordAndCuts(HWND window);
  void Closing(HWND window);
  void Hold(HWND window);
  void FadeOut();
  void Finish();
};
