#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

// The plain stop of the extras screens' music.
void RoomStopMusic();
// Replaces the music with a file of the music folder, looping; nothing when
// the music is switched off or the name is empty.
void RoomPlayMusic(const char* name);

// Pulse of the extras screens' back button at (726,564): the glow of the
// sprite region (sx,sy) 62x29 rises over the previous frame, then over the
// area restored from the clean page. True once the pulse is over.
bool RoomBackPulse(int32_t elapsed, CDib* sprite, int sx, int sy, CDib* clean);

// Index (1-based) of the first rectangle holding the point, 0 for none.
uint8_t RoomHitTest(const RECT* rects, int count, int x, int y);

class CMusicRoom {
 public:
  CMusicRoom();
  ~CMusicRoom();
  bool RunFrame(HWND window);

  static constexpr int kTracks = 5;

  uint8_t state = 0;
  uint8_t row = 0, prevRow = 0;                    // 1..5, 0 none
  uint8_t bottomButton = 0, prevBottomButton = 0;  // 1 gallery, 2 scene replay, 4 back
  uint8_t playerButton = 0, prevPlayerButton = 0;  // 1 previous, 2 play/stop, 3 next
  uint8_t playing = 0;
  uint32_t stepStart = 0;
  RECT rowRect[kTracks];
  RECT bottomRect[4];
  RECT playerRect[3];
  int8_t track = 0;
  int32_t elapsed = 0;
  uint16_t level = 0;

 private:
  void Build(HWND hwnd);
  void FadeIn();
  void Input();
  void ExitWait();
  void Leave();
  void BackPulse();

  void PlayTrack(int t);
  void RedrawList();
  void DrawRowHover(int k);
  void RestoreRow(int k);
  void DrawPlayerHover(int button);
  void RestorePlayer(int button);
  void DrawBottomHover(int button);
  void RestoreBottom(int button);
};
