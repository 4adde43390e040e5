// The event-picture gallery's pictures for the demo title: the event
// pictures themselves, the pages' backgrounds, their thumbnail sheets and
// the sprite sheet, cut to the geometry the gallery reads them by.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// An event picture: row=N (1-based, as in cgNN), variant=a..d, w=, h=
// (800x600 unless given; larger ones are dragged in the viewer).
Picture EventPicture(const Options& o);
// 800x600 opaque: page=1|2; header, empty cell frames, page tabs and the
// bottom buttons, all plain.
Picture GalleryBase(const Options& o);
// 690x340 opaque: page=1|2; the 24 thumbnails (115x85) of the page's rows,
// six a line, made from each row's first picture.
Picture GalleryThumbnails(const Options& o);
// 373x143 with alpha: cell frame (0,0), page markers (33p,95), lit tabs
// (33k,119), the gallery's own button (121,0), lit scene replay (247,22),
// music room (243,44) and back (121,66).
Picture GallerySprites(const Options& o);

}  // namespace demo
