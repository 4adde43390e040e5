// The credit rolls: a tall credits picture scrolls up through a column of
// the screen while a track plays once, then the roll holds, fades to its
// final colour and hands back to the script. One class serves the four roll
// modes; the variant picks the mode's constants.
#pragma once
#include <cstdint>

#include "platform/types.h"

// The constants of one roll.
struct SStaffRollSpec {
  const char* background;  // null: an 800x600 black surface
  const char* credits;
  int columnX;
  int columnWidth;
  uint32_t distance;  // scroll distance in rows
  uint32_t height;    // rows of the credits picture that scroll fully
  uint32_t scrollMs;
  const char* music;
  uint32_t fadeOutMs;
  const char* endPicture;  // null: no end picture
  uint32_t finalColour;
  uint8_t skipFlagMask;  // bit n: persistent flag n allows the skip
  bool holdTail;         // the last rows come to rest mid-screen
};

class CStaffRoll {
 public:
  // variant 0: MODE_STAFF_ROLL, 1..3: MODE_STAFF_ROLL_A..C.
  explicit CStaffRoll(int variant = 0);
  ~CStaffRoll();
  bool RunFrame(HWND window);

  static const SStaffRollSpec& Spec(int variant);
  // The scroll position after elapsed ms (stops at the distance).
  static uint32_t ScrollRows(const SStaffRollSpec& spec, int32_t elapsed);
  bool SkipAllowed() const;

  int variant = 0;
  uint8_t step = 0;
  uint8_t spare[2] = {0, 0};
  int32_t stepStart = 0;
  int32_t stepStamp = 0;
  int32_t elapsed = 0;

 private:
  void NextStep(uint8_t next);
  void Setup(HWND window);
  void Scroll();
  void EndHold(HWND window);
  void Skip();
  void Leave();
  const SStaffRollSpec& spec_;
};
