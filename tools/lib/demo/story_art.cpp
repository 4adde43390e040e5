/*
 * Draws the story scenes' icon sheet, greyscale wipe masks and text grids. Local helpers build the
 * star, exclamation and question marks from lines and dots around a centre, so the same shapes
 * serve at several sizes. The icon sheet uses fixed cells, and its animation strips stack their
 * frames downward with only an offset or radius changing by frame number. The mask maker computes
 * a value per pixel, and the grid maker derives its size from the cell count before drawing.
 */
#include "demo/story_art.h"

#include <algorithm>
#include <cmath>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Each stroke joins a tip to the one two places on, 144 degrees away, so five strokes close the
// star. The first tip is at -90 degrees, which is up because y grows downward.
void Star(CDib* d, double cx, double cy, double r, uint32_t c, int alpha) {
  for (int k = 0; k < 5; ++k) {
    const double a0 = -kPi / 2 + k * 2 * kPi / 5, a1 = a0 + 2 * kPi * 2 / 5;
    Line(d, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), 4, c, alpha);
  }
}

// With h = 40 the stroke runs from 20 above the centre to 10 below it, and the dot sits 16 below.
void Exclaim(CDib* d, double cx, double cy, double h, uint32_t c) {
  Line(d, cx, cy - h / 2, cx, cy + h / 4, 7, c, 255);
  FillCircle(d, cx, cy + h / 2 - 4, 4.5, c, 255);
}

void Question(CDib* d, double cx, double cy, double r, uint32_t c) {
  for (int k = 0; k <= 24; ++k) {
    const double a = kPi + k * (1.5 * kPi) / 24;
    FillCircle(d, cx + r * std::cos(a), cy - r / 2 + r * std::sin(a), 3, c, 255);
  }
  Line(d, cx, cy - r / 2 + r, cx, cy + r * 0.9, 6, c, 255);
  FillCircle(d, cx, cy + r * 1.4, 4, c, 255);
}

}  // namespace

Picture IconSheet(const Options& o) {
  Picture p = Clear(348, 472);
  p.bits = 32;
  CDib* d = p.dib.get();
  // Marks glow on their own; the symbols sit on light plates, so they are
  // drawn dark.
  const uint32_t ink = Colour(o, "ink", 0xFFF0C0), plate = Colour(o, "plate", 0xF4ECD8), glow = 0xFF9040;
  const uint32_t dark = Colour(o, "symbol", 0x7A1E28);
  // Marks A and B.
  FillCircle(d, 29, 29, 26, glow, 200);
  Exclaim(d, 29, 29, 36, ink);
  FillCircle(d, 87, 29, 26, 0x4080E0, 200);
  Question(d, 87, 24, 11, ink);
  // Symbols: exclamation, question, star, a drop, a magnifier.
  Exclaim(d, 145, 29, 40, dark);
  Question(d, 203, 24, 12, dark);
  Star(d, 261, 29, 22, dark, 255);
  FillCircle(d, 319, 34, 14, 0xD03050, 255);
  Line(d, 319, 8, 319, 30, 10, 0xD03050, 255);
  Ring(d, 145, 87, 20, 4, dark, 255);
  Line(d, 131, 73, 159, 101, 4, dark, 255);
  // Plates P and Q, the rocking symbol R.
  FillRoundRect(d, 6, 122, 104, 104, 20, plate, 235);
  Frame(d, 10, 126, 96, 96, 3, 0x304070, 230);
  FillRoundRect(d, 122, 122, 104, 104, 52, 0xFFD8E0, 235);
  Ring(d, 174, 174, 46, 3, 0x603040, 230);
  FillCircle(d, 290, 174, 44, 0xFFF0B0, 200);
  Star(d, 290, 174, 36, dark, 255);
  // Loop L1: three frames of a 224x80 speech ripple.
  for (int f = 0; f < 3; ++f) {
    // Frame f enlarges dot f, so the ripple runs left to right; three frames of 80 from 232 end at
    // the sheet's height of 472.
    const int y = 232 + 80 * f;
    FillRoundRect(d, 8, y + 10, 208, 60, 28, 0xFFFFFF, 200);
    for (int k = 0; k < 3; ++k) FillCircle(d, 70 + 40 * k, y + 40, k == f ? 10 : 6, 0x304070, 255);
  }
  // Loop L2: three 50x56 frames of a sweat drop falling.
  for (int f = 0; f < 3; ++f) {
    const int y = 232 + 56 * f;
    FillCircle(d, 309, y + 22 + 8 * f, 10, 0x80C0FF, 230);
    Line(d, 309, y + 6 + 8 * f, 309, y + 20 + 8 * f, 8, 0x80C0FF, 230);
  }
  // Loop L3: three 60x66 frames of an angry mark pulsing.
  for (int f = 0; f < 3; ++f) {
    // The radius grows 14, 18, 22. The four diagonal strokes start at 0.4 of it, which keeps the
    // middle open.
    const int y = 232 + 66 * f, r = 14 + 4 * f;
    for (int k = 0; k < 4; ++k) {
      const double a = kPi / 4 + k * kPi / 2;
      Line(d, 254 + r * 0.4 * std::cos(a), y + 33 + r * 0.4 * std::sin(a), 254 + r * std::cos(a), y + 33 + r * std::sin(a),
           5, 0xE03030, 255);
    }
  }
  return p;
}

Picture RuleMask(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  const std::string shape = o.Str("shape", "left");
  uint32_t seed = static_cast<uint32_t>(o.Int("seed", 7));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // In each shape t runs from 0 to 1. The divisors are the largest values reached: 500 is the
      // distance from centre to corner, and 1398 is 799 + 599.
      double t = 0;
      if (shape == "down") {
        t = y / 599.0;
      } else if (shape == "radial") {
        t = std::hypot(x - 400.0, y - 300.0) / 500.0;
      } else if (shape == "diagonal") {
        t = (x + y) / 1398.0;
      } else if (shape == "blinds") {
        t = (y % 40) / 39.0;
      } else if (shape == "diamond") {
        t = (std::abs(x - 400.0) / 400.0 + std::abs(y - 300.0) / 300.0) / 2.0;
      } else if (shape == "noise") {
        // Blocks of 20 px in a scattered order.
        uint32_t s = seed ^ (uint32_t(x / 20) * 73856093u) ^ (uint32_t(y / 20) * 19349663u);
        // All pixels of a block share s, so a block has one value, and the same seed gives the
        // same pattern again. Unsigned overflow wraps, as the mixing needs.
        s = s * 1103515245u + 12345u;
        t = ((s >> 8) & 0xFF) / 255.0;
      } else {
        // Any unrecognised shape name also ends up here as a left-to-right wipe.
        t = x / 799.0;
      }
      // Adding 0.5 rounds to nearest, so t = 0.5 gives 128; the multiplication below then copies
      // the value into all three colour bytes.
      const uint32_t k = static_cast<uint32_t>(std::clamp(t, 0.0, 1.0) * 255.0 + 0.5);
      SetRect(d, x, y, 1, 1, k * 0x010101u, 255);
    }
  return p;
}

Picture GridCells(const Options& o) {
  const std::vector<std::string> names = o.List("names");
  const int w = static_cast<int>(o.Int("w", 190)), h = static_cast<int>(o.Int("h", 16));
  const int first = static_cast<int>(o.Int("first", 0));
  // Counts from cell 0, not from first: first = 5 with 8 names gives 13 cells, which round up to
  // two columns.
  const int count = static_cast<int>(o.Int("count", first + static_cast<int64_t>(names.size())));
  const int columns = std::max(1, (count + 9) / 10);
  Picture p = Clear(w * columns, h * 10);
  p.bits = 32;
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0xF0E8D0);
  const int size = static_cast<int>(o.Int("size", h - 2));
  // Drawn before the names so that those in the top row stay readable over it.
  if (o.Has("line")) FillRect(d, 0, 0, w * columns, h, Colour(o, "line", 0xFFFFFF), 200);
  for (size_t k = 0; k < names.size(); ++k) {
    const int i = first + static_cast<int>(k);
    // An empty name still uses up its index, leaving a blank cell; names at or beyond count would
    // fall outside the grid asked for.
    if (names[k].empty() || i >= count) continue;
    DrawText(d, (i / 10) * w + 4, (i % 10) * h + (h - size) / 2, names[k], ink, size, true);
  }
  return p;
}

}  // namespace demo
