#include "screens/title_screen.h"

CTitleScreen::CTitleScreen() {}
CTitleScreen::~CTitleScreen() {}

bool CTitleScreen::RunFrame(HWND) { return true; }
