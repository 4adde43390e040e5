#include "screens/music_room.h"

CMusicRoom::CMusicRoom() {}
CMusicRoom::~CMusicRoom() {}

bool CMusicRoom::RunFrame(HWND) { return true; }
