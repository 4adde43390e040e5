#include "screens/cg_gallery.h"

CCgGallery::CCgGallery() {}
CCgGallery::~CCgGallery() {}

bool CCgGallery::RunFrame(HWND) { return true; }
