// The program's one pseudo-random generator: the linear congruential
// generator of the Windows C runtime, so that every sequence of draws (and the
// order in which the transitions, the stage effects and the screens share it)
// gives the same numbers as the original program.
#pragma once
#include <cstdint>

constexpr int CRT_RAND_MAX = 0x7FFF;

// Reseeds the generator (the state starts at 1 when the program starts).
void CrtSrand(uint32_t seed);
// Next value, 0 to CRT_RAND_MAX.
int CrtRand();
