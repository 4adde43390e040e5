// The backlog's sheets for the demo title: the veil with its scroll strip,
// the lit button cells and the highlight of a voiced entry.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 with alpha: the game screen dimmed behind four rows of 150 px, an
// opaque plate under each row's speaker name ((4, 6) 136x32 from the row's
// top), and the strip at the right with the four scroll arrows and the
// close label.
Picture BacklogBase(const Options& o);
// 120x280 with alpha: the lit cells of the buttons, four back at (0,0) 52x60,
// one back (0,60) 52x50, one forward (0,110) 52x54, four forward (0,164)
// 52x60 and close (52,26) 58x26.
Picture BacklogParts(const Options& o);
// 718x146 with alpha: laid over a row whose entry has a voice.
Picture BacklogRow(const Options& o);

}  // namespace demo
