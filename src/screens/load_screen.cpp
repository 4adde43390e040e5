#include "screens/load_screen.h"

CLoadScreen::CLoadScreen() {}
CLoadScreen::~CLoadScreen() {}

bool CLoadScreen::RunFrame(HWND) { return true; }
