/*
 * Thin wrapper: construction passes false to CSlotPage, and RunFrame forwards to it.
 */
#include "screens/save_screen.h"

CSaveScreen::CSaveScreen() : CSlotPage(false) {}
CSaveScreen::~CSaveScreen() {}

bool CSaveScreen::RunFrame(HWND window) { return CSlotPage::RunFrame(window); }
