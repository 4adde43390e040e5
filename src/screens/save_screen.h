// The save screen of MODE_SAVE: the slot page over the game screen; a slot
// answered yes is written with the game as it stands.
#pragma once
#include "platform/types.h"
#include "screens/slot_page.h"

class CSaveScreen : public CSlotPage {
 public:
  CSaveScreen();
  ~CSaveScreen();
  bool RunFrame(HWND window);
};
