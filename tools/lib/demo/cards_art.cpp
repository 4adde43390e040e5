/*
 * Paints the pictures of the title cards, one function for each. A function takes a blank Picture
 * from Clear or Opaque, paints through a raw pointer to the surface the Picture owns, and returns
 * the Picture. Later calls land on earlier ones, so gradients, plates and glows come before the
 * text. No state is kept between calls.
 */
#include "demo/cards_art.h"

#include <cstdint>
#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// Steps a linear congruential generator modulo 2^32. The low bits of such a generator repeat after
// short cycles, so the lowest eight are dropped.
uint32_t Next(uint32_t& s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

}  // namespace

Picture CardBase(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  const uint32_t accent = Colour(o, "accent", 0xE0D8C0);
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x101018), Colour(o, "bottom", 0x303040));
  const std::string pattern = o.Str("pattern", "none");
  if (pattern == "frame") {
    Frame(d, 20, 20, 760, 560, 2, accent, 120);
    Frame(d, 28, 28, 744, 544, 1, accent, 70);
  } else if (pattern == "stars") {
    Sparkles(d, 0, 0, 800, 600, 120, accent, 150, static_cast<uint32_t>(o.Int("seed", 3)));
  } else if (pattern == "rays") {
    // The rays alternate between the bottom and the top edge: k 0 ends at (0, 600), k 23 at (800,
    // 0).
    for (int k = 0; k < 24; ++k) Line(d, 400, 300, k * 800 / 23.0, k % 2 ? 0 : 600, 1.0, accent, 40);
  }
  if (o.Has("text"))
    DrawTextCentred(d, static_cast<int>(o.Int("x", 400)), static_cast<int>(o.Int("y", 520)), o.Str("text"), accent,
                    static_cast<int>(o.Int("size", 20)), true);
  return p;
}

Picture DayParts(const Options& o) {
  Picture p = Clear(760, 46);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0xF0E8C8);
  FillSoftBar(d, 0, 0, 760, 6, ink, 255);
  FillRect(d, 40, 2, 680, 2, ink, 255);
  FillRoundRect(d, 2, 8, 206, 36, 8, Colour(o, "plate", 0x302850), 190);
  DrawTextCentred(d, 105, 14, o.Str("label", "DAY"), ink, 22, true);
  return p;
}

Picture DayNumber(const Options& o) {
  Picture p = Clear(760, 124);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0xFFFFFF);
  // The name stands above the line, the date below it.
  DrawTextCentred(d, 380, 14, o.Str("text", "一日目"), ink, 56, true);
  DrawTextCentred(d, 380, 90, o.Str("sub", ""), Mix(ink, 0x000000, 0.2), 22, true);
  return p;
}

Picture EyeTitle(const Options& o) {
  const bool rows = o.Int("variant", 0) == 1;
  // Variant 1 needs whole 22-high rows, 6 * 22 = 132. The subtitle at row 111, size 18, fits
  // either height.
  Picture p = Clear(360, rows ? 132 : 134);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0xFFF0D0);
  FillSoftBar(d, 0, 20, 360, 70, Colour(o, "glow", 0x6050A0), 140);
  DrawTextCentred(d, 180, 32, o.Str("text", "EYE CATCH"), ink, 44, true);
  DrawText(d, 4, 111, o.Str("sub", "intermission"), Mix(ink, 0x8080FF, 0.4), 18, true);
  return p;
}

Picture CurtainBands(const Options& o) {
  Picture p = Clear(800, 160);
  CDib* d = p.dib.get();
  const uint32_t cloth = Colour(o, "colour", 0x701020);
  const uint32_t fold = Mix(cloth, 0x000000, 0.5);
  for (int band = 0; band < 2; ++band) {
    const int top = band * 80;
    // Folds every 40 px, the same at both ends so that the scroll wraps.
    for (int x = 0; x < 800; ++x) {
      const int f = x % 40;
      // t rises from 0 to 1 at column 20 and falls to 0.05 at column 39, next to the following
      // fold's 0.
      const double t = f < 20 ? f / 20.0 : (40 - f) / 20.0;
      FillRect(d, x, top, 1, 80, Mix(fold, cloth, t), 255);
    }
    // A gold hem on the edge that faces the picture.
    FillRect(d, 0, band == 0 ? top + 72 : top, 800, 8, Colour(o, "hem", 0xD8B060), 255);
  }
  return p;
}

Picture NoiseSheet(const Options& o) {
  Picture p = Clear(1200, 1720);
  CDib* d = p.dib.get();
  const int alpha = static_cast<int>(o.Int("alpha", 60));
  uint32_t s = static_cast<uint32_t>(o.Int("seed", 17));
  for (int f = 0; f < 18; ++f) {
    // Frames are 220 high but 300 apart, so 80 clear rows part them; frame 17 starts at (800,
    // 1500) and ends at row 1719.
    const int x0 = (f % 3) * 400, y0 = (f / 3) * 300;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 400; ++x) {
        const uint32_t r = Next(s);
        if (r % 5 != 0) continue;
        const uint32_t grey = 0x010101u * (r >> 4 & 0xFF);
        // A grain gets 0 to 99 hundredths of alpha: 60 gives at most 59.
        SetRect(d, x0 + x, y0 + y, 1, 1, grey, static_cast<int>(alpha * ((r >> 12) % 100) / 100));
      }
    // A scratch that wanders from frame to frame.
    const int sx = x0 + 40 + static_cast<int>(Next(s) % 320);
    FillRect(d, sx, y0, 1, 220, 0xFFFFFF, alpha);
  }
  return p;
}

Picture CurtainTitle(const Options& o) {
  Picture p = Clear(230, 440);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0xFFF4E0);
  FillRoundRect(d, 10, 10, 210, 420, 12, Colour(o, "plate", 0x000000), 150);
  Frame(d, 18, 18, 194, 404, 1, ink, 160);
  // Left edge 91 plus half the size, 24, is 115, the sheet's middle.
  DrawTextVertical(d, 91, 40, o.Str("text", "第一幕"), ink, 48);
  return p;
}

Picture AnnounceOverlay(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t glow = Colour(o, "colour", 0xFFF0C0);
  // 65 faint discs share a centre; the middle lies under all of them and the rim under one, so the
  // glow fades outward.
  for (int r = 260; r > 0; r -= 4) FillCircle(d, 400, 300, r, glow, 10);
  Ring(d, 400, 300, 200, 3, glow, 160);
  return p;
}

Picture AnnounceText(const Options& o) {
  Picture p = Clear(510, 484);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", 0x202030);
  const std::vector<std::string> lines = o.List("lines");
  int y = 40;
  for (const std::string& line : lines) {
    DrawTextCentred(d, 255, y, line, ink, 26);
    // Nine lines fit: the ninth starts at 424, while a tenth would start at 472 of 484 rows.
    y += 48;
  }
  return p;
}

}  // namespace demo
