// The glyph blender on synthetic coverage bitmaps: exact bytes and clipping.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "gfx/dib.h"
#include "gfx/glyph_font.h"

namespace {

void FillAll(CDib& d, uint32_t pixel) {
  for (int y = 0; y < d.GetHeight(); ++y)
    for (int x = 0; x < d.GetWidth(); ++x) d.SetPixel(x, y, pixel);
}

struct BlendCase {
  const char* name;
  GlyphBlendMode mode;
  uint8_t coverage;
  uint32_t colour;
  uint32_t before;  // 0xAARRGGBB
  uint32_t after;
};

TEST(GlyphBlend, ExactBytes) {
  // For coverage v out of 64, f = 256 - 4 * v weights the old pixel and g = 255 - f the colour.
  // Take half coverage over 0x64C8C8C8 with black: f = 128, so each colour byte is 200 * 128 >> 8
  // = 100 = 0x64, and alpha is (100 * 128 + 255 * 127) >> 8 = 176 = 0xB0. In the four-level mode
  // one step of v counts 16 instead of 4.
  const BlendCase cases[] = {
      // Full coverage lands one step below the colour; alpha 254.
      {"once full white", GLYPH_BLEND_ONCE, 64, 0xFFFFFF, 0x12345678, 0xFEFEFEFE},
      {"once full colour", GLYPH_BLEND_ONCE, 64, 0x102030, 0x00FFFFFF, 0xFE0F1F2F},
      // v = 32: f = 128, g = 127.
      {"once half white on black", GLYPH_BLEND_ONCE, 32, 0xFFFFFF, 0x00000000, 0x7E7E7E7E},
      {"once half alpha 100", GLYPH_BLEND_ONCE, 32, 0x000000, 0x64C8C8C8, 0xB0646464},
      // v = 1: f = 252, g = 3.
      {"once faint", GLYPH_BLEND_ONCE, 1, 0xFFFFFF, 0x00000000, 0x02020202},
      {"once v 63", GLYPH_BLEND_ONCE, 63, 0xFFFFFF, 0x00000000, 0xFAFAFAFA},
      // Twice: 126 after the first pass, 189 after the second.
      {"dense half white on black", GLYPH_BLEND_DENSE, 32, 0xFFFFFF, 0x00000000, 0xBDBDBDBD},
      {"dense full", GLYPH_BLEND_DENSE, 64, 0x102030, 0xFFFFFFFF, 0xFE0F1F2F},
      {"dense half black on white", GLYPH_BLEND_DENSE, 32, 0x000000, 0xFFFFFFFF, 0xFD3F3F3F},
      // Four-level coverage: v = 16 is full, v = 8 half; alpha kept.
      {"gray4 full", GLYPH_BLEND_GRAY4, 16, 0xFFFFFF, 0x4D0A141E, 0x4DFEFEFE},
      {"gray4 half", GLYPH_BLEND_GRAY4, 8, 0xFFFFFF, 0x00000000, 0x007E7E7E},
      {"gray4 faint", GLYPH_BLEND_GRAY4, 1, 0xFF0000, 0x80000000, 0x800E0000},
      // Uncovered pixels are left as they are.
      {"once empty", GLYPH_BLEND_ONCE, 0, 0xFFFFFF, 0x12345678, 0x12345678},
      {"dense empty", GLYPH_BLEND_DENSE, 0, 0xFFFFFF, 0x12345678, 0x12345678},
      {"gray4 empty", GLYPH_BLEND_GRAY4, 0, 0xFFFFFF, 0x12345678, 0x12345678},
  };
  for (const BlendCase& c : cases) {
    CDib d;
    // The glyph is a single pixel in the middle of a 3x3 surface, so a write that is off by one in
    // either direction lands on a neighbour.
    d.Create(nullptr, 3, 3, 32);
    FillAll(d, 0x11223344);
    d.SetPixel(1, 1, c.before);
    // One covered byte followed by padding: the bitmap is 1 pixel wide with a stride of 4.
    const uint8_t bits[4] = {c.coverage, 0, 0, 0};
    BlendGlyphBitmap(&d, 1, 1, bits, 4, 1, 1, c.colour, c.mode);
    EXPECT_EQ(d.GetPixel(1, 1), c.after) << c.name;
    // Neighbours untouched.
    EXPECT_EQ(d.GetPixel(0, 0), 0x11223344u) << c.name;
    EXPECT_EQ(d.GetPixel(2, 1), 0x11223344u) << c.name;
    EXPECT_EQ(d.GetPixel(1, 2), 0x11223344u) << c.name;
  }
}

// Every coverage level over varied pixels, in rows long enough for the
// wide path and its tail, against the formulas written out plainly.
TEST(GlyphBlend, EveryCoverageMatchesTheFormula) {
  struct Mode {
    GlyphBlendMode mode;
    // The coverage value that means full; 256 / levels is the step in f for one level.
    int levels;
  } modes[] = {{GLYPH_BLEND_ONCE, 64}, {GLYPH_BLEND_DENSE, 64}, {GLYPH_BLEND_GRAY4, 16}};
  const uint32_t colours[] = {0xFFFFFF, 0x000000, 0x12AB7F};
  uint32_t seed = 12345;
  auto next = [&seed] {
    // A fixed seed keeps the pixels the same in each run. The shift drops the low bits, which
    // repeat quickly in a generator of this kind.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const Mode& m : modes) {
    for (uint32_t colour : colours) {
      // Gives 133 pixels for 64 levels and 37 for 16. The second round of levels starts at an odd
      // offset, so a level falls on a different position within a group of pixels.
      const int w = 2 * (m.levels + 1) + 3;  // every level twice, odd tail
      CDib d;
      d.Create(nullptr, w, 1, 32);
      std::vector<uint8_t> bits(w);
      std::vector<uint32_t> before(w);
      for (int x = 0; x < w; ++x) {
        bits[x] = static_cast<uint8_t>(x % (m.levels + 1));
        // One draw has only 24 bits after its shift, so a second is mixed in higher up to vary the
        // alpha byte too.
        before[x] = next() ^ (next() << 16);
        d.SetPixel(x, 0, before[x]);
      }
      BlendGlyphBitmap(&d, 0, 0, bits.data(), w, w, 1, colour, m.mode);
      for (int x = 0; x < w; ++x) {
        const int v = bits[x];
        uint32_t want = before[x];
        // Zero coverage needs its own branch: the formula would give f = 256 % 256 = 0, the same
        // as full coverage, and paint the pixel solid.
        if (v > 0) {
          const int f = (256 - (m.levels == 64 ? 4 : 16) * v) % 256;
          const int g = 255 - f;
          uint8_t px[4];
          // Byte k of the pixel is matched with bits 8 * k of the colour, which relies on a
          // little-endian machine; px[3] is then alpha.
          std::memcpy(px, &before[x], 4);
          const int passes = m.mode == GLYPH_BLEND_DENSE ? 2 : 1;
          for (int pass = 0; pass < passes; ++pass) {
            for (int k = 0; k < 3; ++k) {
              const int c = (colour >> (8 * k)) & 0xFF;
              px[k] = static_cast<uint8_t>((px[k] * f + c * g) >> 8);
            }
            // 65025 is 255 * 255, so this equals px[3] * f + 255 * g, the same value as the dense
            // form below. The difference may be negative, but the sum is not: alpha 0 with f = 252
            // gives 765 >> 8 = 2.
            if (m.mode == GLYPH_BLEND_ONCE) px[3] = static_cast<uint8_t>(((px[3] - 255) * f + 65025) >> 8);
            if (m.mode == GLYPH_BLEND_DENSE) px[3] = static_cast<uint8_t>((255 * g + px[3] * f) >> 8);
          }
          std::memcpy(&want, px, 4);
        }
        ASSERT_EQ(d.GetPixel(x, 0), want) << "mode " << m.mode << " colour " << colour << " v " << v;
      }
    }
  }
}

// A 4x3 bitmap with padding bytes that must never be drawn.
TEST(GlyphBlend, UsesStrideAndWidth) {
  CDib d;
  d.Create(nullptr, 8, 8, 32);
  FillAll(d, 0);
  // The stride is 8 and the width 4. The rows differ, so a wrong stride would show up as a shifted
  // pattern as well as drawn padding.
  const uint8_t bits[] = {
      64, 0, 64, 0, 99, 99, 99, 99,  //
      0, 64, 0, 64, 99, 99, 99, 99,  //
      64, 64, 64, 64, 99, 99, 99, 99,
  };
  BlendGlyphBitmap(&d, 2, 3, bits, 8, 4, 3, 0xFFFFFF, GLYPH_BLEND_ONCE);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int bx = x - 2, by = y - 3;
      const bool inside = bx >= 0 && bx < 4 && by >= 0 && by < 3;
      const bool covered = inside && bits[by * 8 + bx] == 64;
      EXPECT_EQ(d.GetPixel(x, y), covered ? 0xFEFEFEFEu : 0u) << x << "," << y;
    }
  }
}

TEST(GlyphBlend, ClipsAtEveryEdge) {
  constexpr int kW = 7, kH = 5, kG = 4;
  std::vector<uint8_t> bits(kG * kG, 64);
  struct Pos {
    // The 4x4 glyph is placed partly outside, exactly touching an edge from outside, and far away.
    // At (-3, kH - 1) only its top right pixel remains, at (0, 4). Near INT_MAX, x + 4 does not
    // fit in an int, so clipping must not depend on that sum.
    int x, y;
  } positions[] = {
      {-2, 1},  {kW - 2, 1}, {1, -2},  {1, kH - 2},      {-2, -2}, {kW - 2, kH - 2}, {-3, kH - 1},
      {-4, 0},  {kW, 0},     {0, -4},  {0, kH},          {-100, -100},
      {INT_MAX - 2, 0},      {0, INT_MAX - 2},           {INT_MIN + 2, INT_MIN + 2},
  };
  for (const Pos& p : positions) {
    CDib d;
    d.Create(nullptr, kW, kH, 32);
    FillAll(d, 0);
    BlendGlyphBitmap(&d, p.x, p.y, bits.data(), kG, kG, kG, 0xFFFFFF, GLYPH_BLEND_DENSE);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // Widened to 64 bits so that the expected area is right even where p.x + kG would overflow
        // an int.
        const bool covered = int64_t(x) >= p.x && int64_t(x) < int64_t(p.x) + kG && int64_t(y) >= p.y &&
                             int64_t(y) < int64_t(p.y) + kG;
        EXPECT_EQ(d.GetPixel(x, y), covered ? 0xFEFEFEFEu : 0u) << "at " << p.x << "," << p.y << " pixel " << x
                                                                  << "," << y;
      }
    }
  }
}

TEST(GlyphBlend, SurfaceWithoutPixelsIsLeftAlone) {
  // There is no pixel to compare here: the test passes if both calls, one with an empty surface
  // and one with a null pointer, simply return.
  CDib d;  // never created
  const uint8_t bits[4] = {64, 64, 64, 64};
  BlendGlyphBitmap(&d, 0, 0, bits, 4, 4, 1, 0xFFFFFF, GLYPH_BLEND_ONCE);
  BlendGlyphBitmap(nullptr, 0, 0, bits, 4, 4, 1, 0xFFFFFF, GLYPH_BLEND_ONCE);
  SUCCEED();
}

}  // namespace
