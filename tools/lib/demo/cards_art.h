// The title cards' pictures for the demo title: the full-screen bases, the
// day card's line, label and day pictures, the eye-catch titles, the curtain
// bands, noise sheet and card titles, and the announcement's overlay and text.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 opaque: a gradient with a faint pattern and an optional text.
Picture CardBase(const Options& o);
// 760x46 with alpha: the line (0,0) 760x6 and the label (0,6) 210x40.
Picture DayParts(const Options& o);
// 760x124 with alpha: the day's name; rows 0..79 open upwards, 80..123 down.
Picture DayNumber(const Options& o);
// With alpha: the 360x110 title and below it the subtitle; variant 0 is cut
// into 90-wide columns (360x134), variant 1 into 22-high rows (360x132).
Picture EyeTitle(const Options& o);
// 800x160 with alpha: the top and the bottom curtain band, 80 high each.
Picture CurtainBands(const Options& o);
// 1200x1720 with alpha: 18 grain frames of 400x220, three to a row, rows
// 300 apart.
Picture NoiseSheet(const Options& o);
// 230x440 with alpha: a card title written down the middle.
Picture CurtainTitle(const Options& o);
// 800x600 with alpha: a soft glow laid over the second announcement picture.
Picture AnnounceOverlay(const Options& o);
// 510x484 with alpha: the announcement's lines of text.
Picture AnnounceText(const Options& o);

}  // namespace demo
