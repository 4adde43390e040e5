#include "sequences/preview_a.h"

CPreviewA::CPreviewA() {}
CPreviewA::~CPreviewA() {}

bool CPreviewA::RunFrame(HWND) { return true; }
