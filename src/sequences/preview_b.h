// The second preview trailer: a caption and two drifting lines over the
// frozen game picture, then caption cards and overlapping panels that swell
// in and out on a sine curve, three voice lines, a full-screen picture and
// a closing caption. Fixed data; parts wait on checkpoints measured from the
// music's start.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Voice-folder files of the three lines, in the order they are spoken.
extern const char* const g_previewBVoices[3];

// floor(255 * sin(degrees)), 0 at 0 and 180, 255 at 90.
uint16_t PreviewSineLevel(int degrees);

class CPreviewB {
 public:
  CPreviewB();
  ~CPreviewB();
  bool RunFrame(HWND window);

  struct STrackRect {
    int32_t x, y, w, h;
  };

  uint8_t state = 0;
  uint8_t subStep = 0;
  uint8_t trackActive[5] = {};
  int32_t trackShiftX[5] = {};
  int32_t trackShiftY[5] = {};
  int32_t trackStart[5] = {};
  STrackRect trackRect[5] = {};
  uint16_t trackLevel[5] = {};
  int32_t trackAngle[5] = {};
  int32_t stepStart = 0;
  int32_t musicStart = 0;

 private:
  // Level of the running timed sub-step; true once it has run its course.
  bool Timed(int32_t duration, uint16_t* level);
  bool Checkpoint(int32_t musicMs) const;
  void Next(uint8_t sub);
  void ClearTracks();
  void StartTrack(int k);
  uint32_t TrackElapsed(int k) const;

  void Opening(HWND window);
  void DriftingLines();
  void Cards(HWND window);
  // Panel j is slot slots[j] band-blended at x = a*p + b, y = c*p + d with
  // {a, b, c, d} = offsets[j]; true in the tick that ends the group.
  bool Panels(const int slots[3], const int offsets[3][4]);
  bool CaptionRows();
  bool CaptionPieces();
  void Hold(HWND window);
  void FadeOut();
  void Finish(HWND window);
};
