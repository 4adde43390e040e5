// The load screen of MODE_LOAD: the slot page of the save screen; a slot
// answered yes is read, put back on stage and the game resumes from it.
#pragma once
#include "platform/types.h"
#include "screens/slot_page.h"

class CLoadScreen : public CSlotPage {
 public:
  CLoadScreen();
  ~CLoadScreen();
  bool RunFrame(HWND window);
};
