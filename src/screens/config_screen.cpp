#include "screens/config_screen.h"

CConfigScreen::CConfigScreen() {}
CConfigScreen::~CConfigScreen() {}

bool CConfigScreen::RunFrame(HWND) { return true; }
