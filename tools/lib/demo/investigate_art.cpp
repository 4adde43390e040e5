/*
 * Paints a place to search, the mask that tells its regions apart, and the cursor sprites.
 * SearchPlace and SearchMask both go through Regions, so the same regions option gives objects and
 * mask areas that coincide; change one picture's list and the other must follow.
 */
#include "demo/investigate_art.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "gfx/dib.h"

namespace demo {
namespace {

struct SRegion {
  int x, y, w, h;
};

// An item that lacks four numbers, or has a width or height below 1, is dropped and the later ones
// move up: of three items with a bad second, the third gets code 2.
std::vector<SRegion> Regions(const Options& o) {
  std::vector<SRegion> out;
  for (const std::string& item : o.List("regions")) {
    SRegion r{};
    if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4 && r.w > 0 && r.h > 0)
      out.push_back(r);
  }
  return out;
}

void Magnifier(CDib* d, int cx, uint32_t rgb) {
  Ring(d, cx + 22, 20, 14, 4, rgb, 255);
  FillCircle(d, cx + 22, 20, 12, 0xFFFFFF, 50);
  Line(d, cx + 12, 31, cx + 3, 47, 5, rgb, 255);
}

}  // namespace

Picture SearchPlace(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  const uint32_t wall = Colour(o, "wall", 0x4A3C30), floor = Colour(o, "floor", 0x2A2018);
  const uint32_t accent = Colour(o, "accent", 0xD8C090);
  FillGradient(d, 0, 0, 800, 380, Mix(wall, 0x000000, 0.3), wall);
  FillGradient(d, 0, 380, 800, 220, floor, Mix(floor, 0x000000, 0.5));
  Line(d, 0, 380, 800, 380, 3, Mix(wall, accent, 0.3));
  int k = 0;
  for (const SRegion& r : Regions(o)) {
    // The shade cycles through 0, 0.25 and 0.5 towards the wall colour, so neighbours in the list
    // differ and the fourth object looks like the first.
    const uint32_t body = Mix(accent, wall, 0.25 * (k++ % 3));
    FillRoundRect(d, r.x, r.y, r.w, r.h, 8, body, 255);
    Frame(d, r.x, r.y, r.w, r.h, 2, Mix(body, 0x000000, 0.5), 255);
  }
  return p;
}

Picture SearchMask(const Options& o) {
  Picture p = Opaque(800, 600);
  int code = 1;
  // The code is the colour's low byte, so region 3 is 0x000003. Where regions overlap the later
  // one wins, as it does in SearchPlace.
  for (const SRegion& r : Regions(o)) FillRect(p.dib.get(), r.x, r.y, r.w, r.h, static_cast<uint32_t>(code++), 255);
  return p;
}

Picture SearchSprites(const Options& o) {
  Picture p = Clear(220, 51);
  CDib* d = p.dib.get();
  const uint32_t plain = Colour(o, "plain", 0xE0E0E0), lit = Colour(o, "lit", 0xFFD060);
  Magnifier(d, 0, plain);
  Magnifier(d, 55, lit);
  // The fixed seed keeps the sparkles the same on each run.
  Sparkles(d, 55, 0, 55, 51, 6, 0xFFFFFF, 220, 7);
  // Leave the zoomed view: an arrow pointing back.
  Line(d, 120, 25, 155, 25, 5, plain, 255);
  Line(d, 120, 25, 134, 12, 5, plain, 255);
  Line(d, 120, 25, 134, 38, 5, plain, 255);
  // Examined: a tick.
  Line(d, 175, 26, 187, 40, 5, lit, 255);
  Line(d, 187, 40, 208, 10, 5, lit, 255);
  return p;
}

}  // namespace demo
