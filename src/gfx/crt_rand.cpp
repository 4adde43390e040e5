#include "gfx/crt_rand.h"

namespace {
// Window thread only, like every caller.
uint32_t g_crtRandState = 1;
}  // namespace

void CrtSrand(uint32_t seed) { g_crtRandState = seed; }

int CrtRand() {
  g_crtRandState = g_crtRandState * 214013u + 2531011u;
  return static_cast<int>((g_crtRandState >> 16) & CRT_RAND_MAX);
}
