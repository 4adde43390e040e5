// The investigation screen's pictures for the demo title: a place to
// search, its region mask and the magnifier sprites.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600: a room in two colours with an object drawn over each region;
// regions="x,y,w,h|..." (the first is region 1).
Picture SearchPlace(const Options& o);
// 800x600, 24-bit: black, each region filled with its code in blue.
Picture SearchMask(const Options& o);
// 220x51 with alpha: the magnifier plain, over a region, the leave arrow and
// the examined mark, 55 columns each.
Picture SearchSprites(const Options& o);

}  // namespace demo
