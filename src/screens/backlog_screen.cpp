#include "screens/backlog_screen.h"

CBacklogScreen::CBacklogScreen() {}
CBacklogScreen::~CBacklogScreen() {}

bool CBacklogScreen::RunFrame(HWND) { return true; }
void CBacklogScreen::RestoreBackground(CDib*, int) {}
void CBacklogScreen::DrawPage(CDib*, int) {}
void CBacklogScreen::AfterScroll(HWND, CDib*, int) {}
