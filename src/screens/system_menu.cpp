#include "screens/system_menu.h"

CSystemMenu::CSystemMenu() {}
CSystemMenu::~CSystemMenu() {}

bool CSystemMenu::RunFrame(HWND) { return true; }
