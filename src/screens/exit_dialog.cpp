#include "screens/exit_dialog.h"

CExitDialog::CExitDialog() {}
CExitDialog::~CExitDialog() {}

bool CExitDialog::RunFrame(HWND) { return true; }
