// The credit rolls' pictures for the demo title.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// w x h with alpha: the credit lines spread evenly from row top to row
// bottom, centred on cx; a line "*text" is a heading, an empty one a gap;
// tail is drawn in the rows from tail_y on (where the last rows come to rest).
Picture CreditsRoll(const Options& o);
// 800x600 opaque: a vertical gradient with an optional centred text (the
// roll's background and its end picture).
Picture CreditsBase(const Options& o);

}  // namespace demo
