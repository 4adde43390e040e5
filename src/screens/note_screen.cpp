#include "screens/note_screen.h"

CNoteScreen::CNoteScreen() {}
CNoteScreen::~CNoteScreen() {}

bool CNoteScreen::RunFrame(HWND) { return true; }
