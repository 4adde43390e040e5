// The program for the targets that run the game: the headless backend on the
// virtual clock, a copy of the demo title as the game directory, an App with
// its engine, the glyph font, the input states and the screen surfaces, made
// once per process and reused for every input.
#pragma once
#include <string>

namespace fuzz {

// Makes it all on the first call; the host path of the game directory.
const std::string& SetUpGame();
// Between inputs: no screen open, the screen surfaces at their size, the
// input and the message boxes forgotten. The engine keeps what the last
// input's script left, as it does from one script of a game to the next:
// a finding may need the inputs run before it.
void ResetGame();
// One frame of the App with the input the tick number and seed pick: clicks,
// right clicks, the wheel, the arrows, space and page keys.
void TickWithInput(int tick, uint32_t seed);

}  // namespace fuzz
