// The demo title's two movies, drawn and scored by the generator and
// encoded as MPEG program streams with sound.
#pragma once
#include <string>

namespace demo {

// Writes "qv_op.mpg" (the opening) and "staffroll.mpg" (the closing credits)
// into the game directory. False with a message when one cannot be written.
bool WriteDemoMovies(const std::string& gameDir, std::string& error);

}  // namespace demo
