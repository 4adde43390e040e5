// The scene debug list's background and the pictures the drawing library's
// bench scenes load, for the demo title.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 opaque: a dark page with the list's 6-column grid of 132x19 cells.
Picture DebugListBase(const Options& o);
// w x h opaque (800x600 unless given): a gradient scene with shapes and a
// label; kind = rings, stripes, grid or hills.
Picture BenchScene(const Options& o);
// w x h opaque: pale rain streaks on black, to be cut into columns.
Picture BenchRain(const Options& o);
// 60x16 with alpha: three splash frames of 20x16 side by side.
Picture BenchSplash(const Options& o);
// 800x600 grey rule picture for the mask wipes; kind = linear (angle),
// radial, diamond, blinds (count), checker (cell), spiral or noise (seed).
Picture BenchRule(const Options& o);
// 64x64 with alpha: a red glint.
Picture BenchGlint(const Options& o);
// 16x16 with alpha: a soft white dot.
Picture BenchDot(const Options& o);
// Face cells of cw x ch with alpha, five to a row, `cells` of them.
Picture BenchFaces(const Options& o);

}  // namespace demo
