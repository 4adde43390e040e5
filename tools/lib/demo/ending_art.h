// The ending's pictures for the demo title: the credits column that rolls up
// and the soft light particles that rise behind it.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 320x3950 with alpha: the credit lines ('|'-separated, an empty entry a
// gap) one every `spacing` rows after 600 clear rows.
Picture EndingCredits(const Options& o);
// size x size with alpha: a round glow.
Picture EndingParticle(const Options& o);

}  // namespace demo
