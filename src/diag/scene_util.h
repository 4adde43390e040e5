// What the bench scenes share: the surfaces and clock of the screens, the
// rain that two scenes draw, and the reset each scene registers.
#pragma once
#include <cstdint>

#include "gfx/dib.h"
#include "platform/types.h"

namespace diag {

inline CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }
// A slot that may be empty or without pixels: width and height 0 then.
inline int WidthOf(const CDib* d) { return d && d->GetBits() ? d->GetWidth() : 0; }
inline int HeightOf(const CDib* d) { return d && d->GetBits() ? d->GetHeight() : 0; }
// Random in 0..n-1 from the program's generator (0 for n <= 0).
int Random(int n);
// Factor with the same byte on every channel.
inline uint32_t Factor(int v) { return uint32_t(v & 0xFF) * 0x01010101u; }
// A 1..255 level from a value that may stray outside.
int Level(double v);

// Streak and fine drops over whatever the screen shows; stretched splashes
// from the splash sheet where a streak lands. Set up with Seed, then Draw
// each call.
struct SRain {
  struct SDrop {
    int x = 0, y = 0, size = 1, length = 0, level = 0;
    bool splashing = false;
    int splashX = 0;
    uint32_t splashStart = 0;
  };
  SDrop streak[32];
  SDrop fine[32];
  void Seed();
  void Draw(CDib* rain, CDib* splash, uint32_t now);
};

void ResetReel();

}  // namespace diag
