#include "screens/save_screen.h"

CSaveScreen::CSaveScreen() {}
CSaveScreen::~CSaveScreen() {}

bool CSaveScreen::RunFrame(HWND) { return true; }
