/*
 * Runs the shared slot page with its flag set to true.
 */
#include "screens/load_screen.h"

CLoadScreen::CLoadScreen() : CSlotPage(true) {}
CLoadScreen::~CLoadScreen() {}

bool CLoadScreen::RunFrame(HWND window) { return CSlotPage::RunFrame(window); }
