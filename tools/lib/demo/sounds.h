// Demo sounds made from tones, noise and chirps (nothing recorded).
#pragma once
#include <cstdint>
#include <string>

#include "oggenc/oggenc.h"

namespace demo {

// A looping piece: an arpeggio over a chord progression with a soft pad,
// `bars` bars of four beats at `bpm`, in a key given as the root in Hz. The
// last note dies away before the loop point, so the loop is seamless.
oggenc::Pcm MakeMusic(double rootHz, int bpm, int bars, uint32_t seed);
// A short click: a falling chirp with a fast decay.
oggenc::Pcm MakeClick(double fromHz, double toHz, int ms);
// A soft bell: a few inharmonic partials decaying.
oggenc::Pcm MakeChime(double hz, int ms);
// A noise burst through a simple low-pass, like a door or a step.
oggenc::Pcm MakeThud(int ms, double brightness, uint32_t seed);
// A voice-like phrase: `syllables` gliding tones with vibrato and a few
// harmonics around `pitchHz` (mono).
oggenc::Pcm MakeVoice(double pitchHz, int syllables, uint32_t seed);

}  // namespace demo
