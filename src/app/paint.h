// How a paint copies the back buffer to the window, shifted while a screen
// quake runs.
#pragma once
#include <functional>
#include <vector>

#include "platform/types.h"

struct SPaintBlit {
  int dx = 0, dy = 0;  // window position
  int sx = 0, sy = 0;  // back-buffer position
  int w = 0, h = 0;
};

// The copies for paint rectangle r. offset(row) is the engine's shake offset
// (read with 0 for kinds 0 to 5); phase() is read after it for kinds 2 to 5.
// Kinds 6 and 7 copy each of the 600 rows on its own whatever r is.
std::vector<SPaintBlit> PlanPaint(const RECT& r, bool quakeActive, int quakeKind,
                                  const std::function<int(int)>& offset, const std::function<int()>& phase);

// Cuts a copy to the window and to the back buffer (both 800x600) and to
// the paint rectangle; false when nothing is left.
bool ClipPaintBlit(SPaintBlit& b, const RECT& paint);
