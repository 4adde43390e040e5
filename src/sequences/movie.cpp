#include "sequences/movie.h"

CMovie::CMovie(HWND w, HINSTANCE i, const char* f, int) : hwnd(w), hinstance(i), fileName(f) {}
CMovie::~CMovie() {}

bool CMovie::RunFrame(HWND) { return true; }
