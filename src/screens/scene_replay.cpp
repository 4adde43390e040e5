#include "screens/scene_replay.h"

CSceneReplay::CSceneReplay() {}
CSceneReplay::~CSceneReplay() {}

bool CSceneReplay::RunFrame(HWND) { return true; }
