#include "screens/logo_screen.h"

CLogoScreen::CLogoScreen() {}
CLogoScreen::~CLogoScreen() {}

bool CLogoScreen::RunFrame(HWND) { return true; }
