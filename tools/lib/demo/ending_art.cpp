/*
 * Draws the ending's column of credit lines and its round light particle, both on clear 32-bit
 * surfaces.
 */
#include "demo/ending_art.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {

Picture EndingCredits(const Options& o) {
  Picture p{std::unique_ptr<CDib>(NewSurface(320, 3950, 0, 0)), 32};
  CDib* d = p.dib.get();
  const uint32_t ink = static_cast<uint32_t>(o.Int("colour", 0x605070)) & 0xFFFFFF;
  const int spacing = static_cast<int>(std::max<int64_t>(20, o.Int("spacing", 60)));
  int y = 600;
  for (const std::string& line : o.List("lines")) {
    // The last usable row is 3910: at the default spacing 56 entries fit, the last at 3900, and
    // further ones are dropped.
    if (y > 3950 - 40) break;
    if (!line.empty()) DrawTextCentred(d, 160, y, line, ink, 22, false);
    y += spacing;
  }
  return p;
}

Picture EndingParticle(const Options& o) {
  const int size = static_cast<int>(std::clamp<int64_t>(o.Int("size", 16), 2, 64));
  Picture p{std::unique_ptr<CDib>(NewSurface(size, size, 0, 0)), 32};
  CDib* d = p.dib.get();
  const uint32_t rgb = static_cast<uint32_t>(o.Int("colour", 0xFFF0C0)) & 0xFFFFFF;
  const double c = size / 2.0;
  // Rings from the rim inwards, each brighter, for a soft edge.
  for (int k = 0; k < 6; ++k) {
    // At size 16 the radius shrinks from 8 to about 1.3 while the alpha climbs from 40 to 240.
    const double r = c * (1.0 - k / 6.0);
    FillCircle(d, c, c, r, rgb, 40 + k * 40);
  }
  return p;
}

}  // namespace demo
