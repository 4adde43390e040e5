// The deduction question's sheets for the demo title.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 with alpha: the question sheet, a paper panel on the left with the
// list area, the name-plate and photo frames and the question line.
Picture InferSheet(const Options& o);
// 800x600 with alpha: the dimming under the sheet.
Picture InferBlack(const Options& o);
// 408x270 with alpha: the tick at (308, 190) 20x20, the decide button at
// (208, 190) and its lit look at (208, 230), 100x40 each.
Picture InferParts(const Options& o);

}  // namespace demo
