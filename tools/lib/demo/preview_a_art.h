// The first preview's pictures for the demo title.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// w x h with alpha: clear, with each piece "sx,sy,w,h,text" a text centred
// in its rectangle (size from the rectangle's height, capped at size).
Picture PreviewSheet(const Options& o);
// w x h opaque (bits=32 writes it with its alpha): a gradient from top to bottom crossed by diagonal bands, so
// that a pan over it shows.
Picture PreviewPanel(const Options& o);

}  // namespace demo
