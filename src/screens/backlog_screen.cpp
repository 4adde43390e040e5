#include "screens/backlog_screen.h"

CBacklogScreen::CBacklogScreen() {}
CBacklogScreen::~CBacklogScreen() {}

bool CBacklogScreen::RunFrame(HWND) { return true; }
void CBacklogScreen::RestoreBackground() {}
void CBacklogScreen::DrawPage() {}
void CBacklogScreen::AfterScroll() {}
