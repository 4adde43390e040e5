#include "sequences/ending_screen.h"

CEndingScreen::CEndingScreen() {}
CEndingScreen::~CEndingScreen() {}

bool CEndingScreen::RunFrame(HWND) { return true; }
