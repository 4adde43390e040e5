#include "sequences/preview_b.h"

CPreviewB::CPreviewB() {}
CPreviewB::~CPreviewB() {}

bool CPreviewB::RunFrame(HWND) { return true; }
