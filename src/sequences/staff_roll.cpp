#include "sequences/staff_roll.h"

CStaffRoll::CStaffRoll(int v) : variant(v) {}
CStaffRoll::~CStaffRoll() {}

bool CStaffRoll::RunFrame(HWND) { return true; }
