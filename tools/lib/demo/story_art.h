// Pictures the demo's story scenes use beyond the system screens: the icon
// sheet, rule masks for wipes and reveals, the day and area plates' name
// grids and the plain overlay pictures.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// The icon sheet at the cells the icon effects cut it by (348x472 with
// alpha): two marks, five symbols, two plates, the rocking symbol and the
// three looping strips of three frames.
Picture IconSheet(const Options& o);
// 800x600, 24-bit: a rule in the blue byte (0 wipes first, 255 last);
// shape=left|down|radial|diagonal|blinds|diamond|noise.
Picture RuleMask(const Options& o);
// Cells of w x h holding texts, ten to a column and columns left to right
// (cell i at ((i / 10) * w, (i % 10) * h)); names="a|b|..." from cell
// first (default 0); count= cells (default the names); line= a colour fills
// the first row (a rule line).
Picture GridCells(const Options& o);

}  // namespace demo
