// The choice menu's sheets for the demo title: the veil over the screen and
// the three box cells (frame, lit background, plain background).
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 with alpha: the game screen dimmed under the menu.
Picture ChoiceVeil(const Options& o);
// 507x216 with alpha: cells at y 0 (frame, drawn with alpha), 72 (lit box)
// and 144 (plain box); the boxes are screened over the dimmed screen.
Picture ChoiceBoxes(const Options& o);

}  // namespace demo
