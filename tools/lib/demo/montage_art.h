// The event montage's pictures for the demo title: full-screen scenes, the
// panels that pan inside their frames, the rules and the captions.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 opaque: a scene of sky and ground with a title.
Picture MontageScene(const Options& o);
// w x h opaque: a wide scene larger than its panel, so that a pan shows it.
Picture MontagePanel(const Options& o);
// w x h with alpha: a border, clear inside.
Picture MontageFrame(const Options& o);
// w x 6 with alpha: a thin rule brighter at its middle.
Picture MontageRule(const Options& o);
// w x h with alpha: one line of caption text.
Picture MontageCaption(const Options& o);

}  // namespace demo
