// The settings screen's pictures for the demo title, laid out at the
// geometry the screen reads them by.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 with alpha: the main page's panel with the labels of its controls.
Picture ConfigBase(const Options& o);
// 366x137 with alpha: title, subtitle, button hovers and glows, slider bars,
// the chosen-box marker and the hover mark.
Picture ConfigSheet(const Options& o);
// 800x600 with alpha: the voice page's panel with the characters' names.
Picture VoiceBase(const Options& o);
// 331x132 with alpha: slider bars, sample buttons, button hovers and glows.
Picture VoiceSheet(const Options& o);

}  // namespace demo
