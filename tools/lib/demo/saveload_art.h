// The save and load screens' sheets for the demo title, cut to the
// geometry those screens read them by.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 with alpha: the veil over the game screen, the header with the
// screen's name, the six page tabs and the back button, all plain.
Picture SlotBase(const Options& o);
// 376x498 with alpha: slot frames lit (0,0) and plain (0,93), lit tabs
// (34p,186), lit back (204,186), the yes/no panel (0,220), lit buttons
// (0|106,410) and their glow (0|106,454).
Picture SlotParts(const Options& o);
// 1080x74: the slot numbers 01..60, 18x74 cells in file order.
Picture SlotNumbers(const Options& o);
// 132x15: digits 0..9, "/" and ":" in 11x15 cells.
Picture SlotDigits(const Options& o);
// 600x900: 100x75 cells of small event pictures, six a row, one per label.
Picture SlotEventCells(const Options& o);
// 82 wide, one 15-pixel row per label.
Picture SlotLabelRows(const Options& o);

}  // namespace demo
