// The notebook screen's sheets for the demo title, cut at the geometry the
// notebook reads them by.
#pragma once
#include <string>

#include "demo/options.h"
#include "demo/pictures.h"

class CDib;

namespace demo {

// 800x600 with alpha: the open notebook (tabs at the left, close button at
// the top right); page=0 the people page, page=3 the map.
Picture NoteBase(const Options& o);
// 150x113 with alpha: lit tabs (30x85 from x 0) and the lit close button
// (0, 85, 72x28).
Picture NoteTabs(const Options& o);
// 70x400 with alpha: entry numbers, 35x20 cells, column = list column.
Picture NoteNumbers(const Options& o);
// Rows of texts with alpha: one row per entry of names=, cells w x h,
// unsure=0 keeps the first column from marking names as uncertain,
// columns=level count (each column a shade of the text); row 0 is the name
// not yet known; mark=1 puts the selection mark at (132, 0).
Picture NoteTextRows(const Options& o);
// 300xN*151 opaque: a picture cell per entry of labels=.
Picture NotePictures(const Options& o);
// Area labels of the map: 19 rows of 17 pixels, per area two states of a
// plain and a lit cell of the area's width; the marker icon at (180, 0) and
// the hovered one at (196, 0), 16x15 map pins.
Picture NoteMapLabels(const Options& o);
// 256x46 with alpha: the view buttons' hover light (0, 0), the marker view
// on (69, 0) and the area view on (138, 0), 69x24 each (the page base has
// both switched off); the name bar at (0, 24).
Picture NoteMapParts(const Options& o);

// The message window's notebook button in its sheet, three 64x62 cells
// from (x, 0): the button switched off (window style 10: dim, its label
// greyed), the button as it stands, and the light laid over it when hovered.
void NotebookButtonCells(CDib* d, int x, const std::string& label);

}  // namespace demo
