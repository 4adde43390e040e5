/*
 * Paints two independent pictures on clear surfaces: a tall column of centred text lines and a
 * small round glow.
 */
#include "demo/ending_art.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {

Picture EndingCredits(const Options& o) {
  Picture p = Clear(320, 3950);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0x605070);
  const int spacing = static_cast<int>(std::max<int64_t>(20, o.Int("spacing", 60)));
  int y = 600;
  for (const std::string& line : o.List("lines")) {
    // Stops before a line would start within 40 rows of the bottom; at spacing 60 that allows 56
    // lines.
    if (y > 3950 - 40) break;
    if (!line.empty()) DrawTextCentred(d, 160, y, line, ink, 22, false);
    y += spacing;
  }
  return p;
}

Picture EndingParticle(const Options& o) {
  const int size = static_cast<int>(std::clamp<int64_t>(o.Int("size", 16), 2, 64));
  Picture p = Clear(size, size);
  CDib* d = p.dib.get();
  const uint32_t rgb = Colour(o, "colour", 0xFFF0C0);
  const double c = size / 2.0;
  // Rings from the rim inwards, each brighter, for a soft edge.
  for (int k = 0; k < 6; ++k) {
    // At size 16 the radii run from 8 down to 1.33 with alpha 40 to 240.
    const double r = c * (1.0 - k / 6.0);
    FillCircle(d, c, c, r, rgb, 40 + k * 40);
  }
  return p;
}

}  // namespace demo
