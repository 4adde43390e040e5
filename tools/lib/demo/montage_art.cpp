/*
 * Draws the montage's pictures at sizes and colours given by the options. The full-screen scene
 * and the panning panel share one painter, Scene, which scales its horizon and lights to the
 * surface; the frame, rule and caption start from a clear surface instead, so that what lies under
 * them shows through.
 */
#include "demo/montage_art.h"

#include <cstdint>
#include <string>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// Holds a size option within 1 to most: 0 gives 1, and 5000 with a limit of 2000 gives 2000. The
// comparison is made in 64 bits before the cast, so a huge value cannot wrap.
int Size(const Options& o, const char* key, int fallback, int most) {
  const int64_t v = o.Int(key, fallback);
  return v < 1 ? 1 : v > most ? most : static_cast<int>(v);
}

// Sky over ground with scattered lights: enough detail that a pan or a fade
// is plain to see.
void Scene(CDib* d, int w, int h, const Options& o) {
  const uint32_t sky = Colour(o, "sky", 0x203060), ground = Colour(o, "ground", 0x604830);
  const int horizon = h * 3 / 5;
  FillGradient(d, 0, 0, w, horizon, Mix(sky, 0x000000, 0.5), sky);
  FillGradient(d, 0, horizon, w, h - horizon, ground, Mix(ground, 0x000000, 0.6));
  // The count grows with the area: 800x600 gives 130 lights, 1068x865 gives 240.
  Sparkles(d, 0, 0, w, horizon, w * h / 4000 + 10, 0xFFF0C0, 200, static_cast<uint32_t>(o.Int("seed", 7)));
  // Blocks stand on the horizon every 160 columns, their heights cycling through 60, 90 and 120.
  for (int x = 0; x < w; x += 160) FillRect(d, x + 40, horizon - 60 - (x / 160 % 3) * 30, 60, 60 + (x / 160 % 3) * 30,
                                              Mix(ground, 0x101010, 0.5), 255);
}

}  // namespace

Picture MontageScene(const Options& o) {
  Picture p = Opaque(800, 600);
  Scene(p.dib.get(), 800, 600, o);
  if (o.Has("text")) DrawTextCentred(p.dib.get(), 400, 500, o.Str("text"), Colour(o, "ink", 0xF0E8D8), 28, true);
  return p;
}

Picture MontagePanel(const Options& o) {
  const int w = Size(o, "w", 1068, 2000), h = Size(o, "h", 865, 2000);
  Picture p = Opaque(w, h);
  Scene(p.dib.get(), w, h, o);
  return p;
}

Picture MontageFrame(const Options& o) {
  const int w = Size(o, "w", 720, 800), h = Size(o, "h", 250, 600);
  Picture p = Clear(w, h);
  const uint32_t ink = Colour(o, "colour", 0xF8F4E8);
  Frame(p.dib.get(), 0, 0, w, h, 4, ink, 255);
  Frame(p.dib.get(), 4, 4, w - 8, h - 8, 2, 0x000000, 160);
  return p;
}

Picture MontageRule(const Options& o) {
  const int w = Size(o, "w", 520, 800);
  Picture p = Clear(w, 6);
  FillSoftBar(p.dib.get(), 0, 0, w, 6, Colour(o, "colour", 0xF0E0B0), 255);
  return p;
}

Picture MontageCaption(const Options& o) {
  const int w = Size(o, "w", 128, 800), h = Size(o, "h", 44, 600);
  Picture p = Clear(w, h);
  // The text takes three fifths of the height: h 44 gives size 26 with 9 rows above it. The width
  // plays no part in the size.
  const int size = h * 3 / 5;
  DrawTextCentred(p.dib.get(), w / 2, (h - size) / 2, o.Str("text", ""), Colour(o, "colour", 0xFFFFFF), size, true);
  return p;
}

}  // namespace demo
