// The music room's and the scene replay list's pictures for the demo title,
// cut at the geometry those screens read them by.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 opaque: the room's page with the five track titles, the player
// buttons (the stop look) and the bottom bar.
Picture ExtrasMusicBase(const Options& o);
// 730x95 with alpha: bottom-bar hovers, the room's own button, the player
// buttons' hover and plain looks.
Picture ExtrasMusicSheet(const Options& o);
// 515x372 with alpha: five row highlights 68 high, 76 apart; variant=playing
// marks them as the track playing.
Picture ExtrasMusicRows(const Options& o);
// 800x600 opaque: the scene list's page with empty cells and the bottom bar.
Picture ExtrasSceneBase(const Options& o);
// 735x144 with alpha: the frame, bottom-bar hovers, the own button and the
// eleven captions.
Picture ExtrasSceneSheet(const Options& o);
// 608x342 opaque: eleven thumbnails 152x114, four to a line.
Picture ExtrasSceneThumbs(const Options& o);

}  // namespace demo
