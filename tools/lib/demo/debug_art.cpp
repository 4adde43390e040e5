/*
 * Paints the debug list's background and the bench scenes' pictures. Shapes are laid back to front
 * on a fresh surface, while BenchRain and BenchRule work out their pixels one by one. Irregular
 * rings, rain columns and noise blocks come from Hash over a seed or position, not from a running
 * generator, so they repeat exactly and don't depend on drawing order.
 */
#include "demo/debug_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes one opaque grey pixel; v is clamped, so a formula may overshoot 0..255 without wrapping
// in the byte.
void SetGrey(CDib* d, int x, int y, int v) {
  uint8_t* p = d->GetPixelPtr(x, y);
  p[0] = p[1] = p[2] = uint8_t(std::clamp(v, 0, 255));
  p[3] = 255;
}

// Scrambles x so that neighbouring inputs give unrelated values. Each step can be undone, so
// different inputs never collide; 0 stays 0.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

Picture DebugListBase(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x101420), Colour(o, "bottom", 0x202838));
  const uint32_t rule = Colour(o, "rule", 0x3A4660);
  // 30 rules bound 29 lines. The last is at 19 * 29 = 551, above the title and help texts.
  for (int line = 0; line <= 29; ++line) FillRect(d, 0, 19 * line, 792, 1, rule, 160);
  for (int column = 0; column <= 6; ++column) FillRect(d, 132 * column, 0, 1, 19 * 29, rule, 160);
  // Shades every other line, starting one row down and 18 high so that the rules stay untinted.
  for (int line = 0; line < 29; line += 2) FillRect(d, 0, 19 * line + 1, 792, 18, 0xFFFFFF, 10);
  DrawText(d, 560, 566, o.Str("title", "SCENE DEBUG"), 0xC0C8E0, 20, true);
  DrawText(d, 12, 570, o.Str("help", "L: play  R: tick  M: untick"), 0x8090B0, 14);
  return p;
}

Picture BenchScene(const Options& o) {
  const int w = int(o.Int("w", 800)), h = int(o.Int("h", 600));
  Picture p = Opaque(w, h);
  CDib* d = p.dib.get();
  const uint32_t top = Colour(o, "top", 0x304070), bottom = Colour(o, "bottom", 0xC09060);
  const uint32_t ink = Colour(o, "ink", 0xF0E8D0);
  FillGradient(d, 0, 0, w, h, top, bottom);
  const std::string kind = o.Str("kind", "rings");
  const uint32_t seed = uint32_t(o.Int("seed", 1));
  if (kind == "stripes") {
    // Stripes lean right by h, so they must start at -h to reach the top left corner: with h 600
    // the first ends at (0, 0).
    for (int x = -h; x < w; x += 60) Line(d, x, h, x + h, 0, 14, ink, 70);
  } else if (kind == "grid") {
    for (int x = 0; x < w; x += 50) FillRect(d, x, 0, 2, h, ink, 90);
    for (int y = 0; y < h; y += 50) FillRect(d, 0, y, w, 2, ink, 90);
  } else if (kind == "hills") {
    for (int k = 0; k < 3; ++k)
      for (int x = 0; x < w; ++x) {
        // Each hill is lower, wider in its waves and darker than the one before, and covers it.
        // With h 600 the mean heights are rows 330, 402 and 474, and the wave swings 40 either
        // way.
        const double y = h * (0.55 + 0.12 * k) + 40 * std::sin(x / (90.0 + 40 * k) + seed + k);
        FillRect(d, x, int(y), 1, h - int(y), Mix(bottom, 0x000000, 0.25 + 0.2 * k), 255);
      }
  } else {
    for (int k = 0; k < 14; ++k) {
      const uint32_t r = Hash(seed * 977 + uint32_t(k));
      // One hash gives all three values: the centre's x and y and a radius of 20 to 139.
      Ring(d, double(r % uint32_t(w)), double((r >> 12) % uint32_t(h)), 20 + double((r >> 4) % 120), 3, ink, 120);
    }
  }
  // The count follows the area, 80 for 800x600, to keep the density even.
  Sparkles(d, 0, 0, w, h, w * h / 6000, ink, 180, seed);
  // Marks every 100 pixels show how far a pan has moved.
  for (int x = 100; x < w; x += 100) FillRect(d, x, h - 14, 2, 14, 0xFFFFFF, 200);
  if (o.Has("label")) DrawText(d, 16, 12, o.Str("label"), 0xFFFFFF, 28, true);
  return p;
}

Picture BenchRain(const Options& o) {
  const int w = int(o.Int("w", 800)), h = int(o.Int("h", 128));
  Picture p = Opaque(w, h);
  CDib* d = p.dib.get();
  for (int x = 0; x < w; ++x) {
    const uint32_t r = Hash(uint32_t(x) + 17);
    // Each column has its own brightness from 0.55 to just under 1; a remainder of 500 gives
    // 0.775.
    const double bright = 0.55 + 0.45 * double(r % 1000) / 1000;
    for (int y = 0; y < h; ++y) {
      const double t = double(y) / h;  // brighter toward the drop's head
      uint8_t* px = d->GetPixelPtr(x, y);
      px[0] = uint8_t(255 * bright * t);
      px[1] = uint8_t(235 * bright * t);
      px[2] = uint8_t(210 * bright * t);
    }
  }
  return p;
}

Picture BenchSplash(const Options& o) {
  Picture p = Clear(60, 16);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0xD8E8FF);
  for (int f = 0; f < 3; ++f) {
    const double cx = 20 * f + 10, spread = 3 + 3 * f;
    FillCircle(d, cx, 14, 2.5 - 0.6 * f, c, 230 - 60 * f);
    // Five droplets form an arch with its middle highest. From frame to frame it widens, 3, 6,
    // then 9 to either side, and fades.
    for (int k = -2; k <= 2; ++k) FillCircle(d, cx + k * spread / 2, 13 - spread + std::abs(k) * 2, 1.2, c, 200 - 50 * f);
    Ring(d, cx, 14, 2 + 2.5 * f, 1, c, 170 - 50 * f);
  }
  return p;
}

Picture BenchRule(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  const std::string kind = o.Str("kind", "linear");
  const double angle = o.Num("angle", 0) * kPi / 180;
  const int count = std::max(1, int(o.Int("count", 10)));
  const int cell = std::max(4, int(o.Int("cell", 50)));
  const uint32_t seed = uint32_t(o.Int("seed", 1));
  const double ca = std::cos(angle), sa = std::sin(angle);
  // The picture's extent along the gradient's direction, which makes the linear rule span the full
  // range. At angle 0 it is 800, so x 0 gives 0 and x 799 gives 254.
  const double span = std::fabs(ca) * 800 + std::fabs(sa) * 600;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double dx = x - 400.0, dy = y - 300.0;
      double v = 0;
      if (kind == "radial") {
        // 500 is the distance from the centre to a corner (400, 300 away), so the corner reaches
        // 255.
        v = std::sqrt(dx * dx + dy * dy) / 500 * 255;
      } else if (kind == "diamond") {
        v = (std::fabs(dx) / 400 + std::fabs(dy) / 300) / 2 * 255;
      } else if (kind == "blinds") {
        v = std::fmod(y * count / 600.0, 1.0) * 255;
      } else if (kind == "checker") {
        const int parity = ((x / cell) + (y / cell)) & 1;
        // Dark tiles stay below 127 and light ones start at 128, so all dark tiles come before the
        // light ones in value.
        v = (parity ? 128 : 0) + std::fmod(double(x % cell + y % cell) / (2 * cell), 1.0) * 127;
      } else if (kind == "spiral") {
        // The angle as 0..1 of a turn; adding the radius winds it, and the remainder hides the
        // seam where 1 meets 0.
        const double a = std::atan2(dy, dx) / (2 * kPi) + 0.5;
        v = std::fmod(a + std::sqrt(dx * dx + dy * dy) / 250, 1.0) * 255;
      } else if (kind == "noise") {
        // Blocks of 8x8 share a value. x / 8 is at most 99, below 131, so no two blocks hash the
        // same input.
        v = Hash(seed * 100003u + uint32_t(y / 8) * 131u + uint32_t(x / 8)) % 256;
      } else {
        v = ((dx * ca + dy * sa) / span + 0.5) * 255;
      }
      SetGrey(d, x, y, int(v));
    }
  return p;
}

Picture BenchGlint(const Options& o) {
  Picture p = Clear(64, 64);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0xFF3020);
  // Smaller discs go on top and nearer white: radius 30 has the plain colour, radius 2 is 93%
  // white.
  for (int r = 30; r > 0; r -= 2) FillCircle(d, 32, 32, r, Mix(c, 0xFFFFFF, 1.0 - r / 30.0), 40);
  Line(d, 4, 32, 60, 32, 2, 0xFFE0D0, 220);
  Line(d, 32, 4, 32, 60, 2, 0xFFE0D0, 220);
  return p;
}

Picture BenchDot(const Options& o) {
  Picture p = Clear(16, 16);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0xFFFFFF);
  for (int r = 8; r > 0; --r) FillCircle(d, 8, 8, r, c, 36);
  return p;
}

Picture BenchFaces(const Options& o) {
  const int cw = int(o.Int("cw", 120)), ch = int(o.Int("ch", 84)), cells = int(o.Int("cells", 11));
  // Rounds up to whole rows of five: 11 cells need 3.
  const int rows = (cells + 4) / 5;
  Picture p = Clear(cw * 5, ch * rows);
  CDib* d = p.dib.get();
  const uint32_t skin = Colour(o, "skin", 0xF4D8C0), hair = Colour(o, "hair", 0x302020);
  for (int k = 0; k < cells; ++k) {
    const int x0 = cw * (k % 5), y0 = ch * (k / 5);
    const double cx = x0 + cw / 2.0, cy = y0 + ch / 2.0, r = std::min(cw, ch) * 0.42;
    FillCircle(d, cx, cy, r, skin, 255);
    FillRoundRect(d, int(cx - r), int(cy - r), int(2 * r), int(r * 0.6), int(r * 0.3), hair, 255);
    const double eye = r * 0.35, open = 1 + (k % 3);
    FillRoundRect(d, int(cx - eye - 3), int(cy - 2), 6, int(open * 2), 2, 0x202028, 255);
    FillRoundRect(d, int(cx + eye - 3), int(cy - 2), 6, int(open * 2), 2, 0x202028, 255);
    // The mouth bends from a frown to a smile across the sheet.
    const double bend = (k - cells / 2.0) / cells * r * 0.5;
    // y grows downward, so a negative bend lifts the mouth's middle into a frown. With 11 cells it
    // runs from -0.25 r at cell 0 to about 0.2 r at cell 10.
    Line(d, cx - r * 0.3, cy + r * 0.45, cx, cy + r * 0.45 + bend, 2, 0x803040, 255);
    Line(d, cx, cy + r * 0.45 + bend, cx + r * 0.3, cy + r * 0.45, 2, 0x803040, 255);
    DrawText(d, x0 + 3, y0 + 2, std::to_string(k), 0x000000, 11);
  }
  return p;
}

}  // namespace demo
