// The map screen's sheets for the demo title: the town map, the place names
// with their underline bar, the place labels, the place photos and the side
// menu with its closed tab.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600: streets, a river and blocks, with the frames the name and the
// photo of the hovered place appear in.
Picture MapBase(const Options& o);
// 256x502 with alpha: ten 48-row name cells, the 256x22 bar at y 480.
Picture MapNames(const Options& o);
// 354x280 with alpha: a 28-row per place, plain, visited and lit labels side
// by side, each as wide as the place's label.
Picture MapLabels(const Options& o);
// 600x755: ten 300x151 photos, two to a row.
Picture MapPhotos(const Options& o);
// 91x110 with alpha: the side menu; its left 15 columns are the closed tab.
Picture MapMenu(const Options& o);

}  // namespace demo
