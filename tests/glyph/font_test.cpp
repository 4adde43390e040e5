// CGlyphFont with the installed Japanese face: advances, placement, the
// vertical face, code mapping and the glyph cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/backend.h"
#include "platform/glyph_outline.h"

namespace {

// cp932 samples.
const char kA[] = "\x82\xA0";             // あ
// Each sample is one cp932 character, with the lead byte first where there are two. Code() packs
// the same bytes for GetGlyphOutline, so 82 A0 becomes 0x82A0 and the single byte B1 stays 0xB1.
const char kKanji[] = "\x8A\xBF";         // 漢
const char kComma[] = "\x81\x41";         // 、
const char kLongVowel[] = "\x81\x5B";     // ー
const char kFullSpace[] = "\x81\x40";     // full-width space
const char kHalfKana[] = "\xB1";          // ｱ
const char kFullKana[] = "\x83\x41";      // ア

// Starts inside out, so the first pixel added sets all four sides through min and max: a lone
// pixel at (5, 7) gives left 5, right 6 and a width of 1. Width and Height mean something only
// once a pixel has been added, so a box that may have none is asked with Empty().
struct Box {
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;  // right/bottom exclusive
  bool Empty() const { return left > right; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class GlyphFontTest : public ::testing::Test {
 protected:
  // Leaves a 24-pixel horizontal font behind. Tests that call no SetFont of their own rely on it,
  // which is where their advances of 24 and 12 come from. A failed ASSERT here keeps the test body
  // from running.
  void SetUp() override {
    plat::SetBackend(plat::Backend::kHeadless);
    font_ = std::make_unique<CGlyphFont>(nullptr);
    ASSERT_TRUE(font_->SetFont(24, 0)) << "no Japanese face: install fonts-ipafont-mincho";
  }

  // A black, transparent surface.
  static std::unique_ptr<CDib> Surface(int w, int h, uint32_t pixel = 0) {
    auto d = std::make_unique<CDib>();
    d->Create(nullptr, w, h, 32);
    // Every pixel is written, so Ink can compare against a known background whatever Create leaves
    // in the bits.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d->SetPixel(x, y, pixel);
    return d;
  }

  // Pixels that differ from `background`.
  static Box Ink(const CDib& d, uint32_t background = 0) {
    // All 32 bits are compared, so a pixel whose top byte alone changed counts as ink too.
    Box b;
    for (int y = 0; y < d.GetHeight(); ++y) {
      for (int x = 0; x < d.GetWidth(); ++x) {
        if (d.GetPixel(x, y) != background) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1);
          b.bottom = std::max(b.bottom, y + 1);
        }
      }
    }
    return b;
  }

  // The lead byte ranges decide between one byte and two: 82 A0 gives 0x82A0, while B1 lies
  // between the ranges and stays 0xB1. Both bytes go through uint8_t because a signed char of A0
  // would spread ones over the high byte. A lead byte followed by the terminator comes out as a
  // single byte.
  static uint32_t Code(const char* c) {
    const uint8_t b = static_cast<uint8_t>(c[0]);
    return c[1] && ((b >= 0x80 && b <= 0xA0) || b >= 0xE0) ? uint32_t(b) << 8 | static_cast<uint8_t>(c[1]) : b;
  }

  std::unique_ptr<CGlyphFont> font_;
};

TEST_F(GlyphFontTest, FullWidthAdvancesTheHeightAndHalfWidthHalf) {
  // The heights are all even, so h / 2 is exact: 22 gives 11.
  for (int h : {12, 14, 18, 22, 24}) {
    ASSERT_TRUE(font_->SetFont(h, 0));
    EXPECT_EQ(font_->metrics.ascent + font_->metrics.descent, h);
    auto d = Surface(64, 64);
    for (const char* c : {kA, kKanji, kFullKana, kComma})
      EXPECT_EQ(font_->DrawCharDense(d.get(), 4, 4, c, 0xFFFFFF), h) << h;
    // For these half-width characters DrawChar and DrawCharGray4 advance half the height, but
    // DrawCharFixed advances the full height: 11, 11 and 22 at size 22.
    for (const char* c : {"A", "i", kHalfKana, " "}) {
      EXPECT_EQ(font_->DrawChar(d.get(), 4, 4, c, 0xFFFFFF), h / 2) << h << " " << c;
      EXPECT_EQ(font_->DrawCharGray4(d.get(), 4, 4, c, 0xFFFFFF), h / 2) << h << " " << c;
      EXPECT_EQ(font_->DrawCharFixed(d.get(), 4, 4, c, 0xFFFFFF), h) << h << " " << c;
    }
  }
}

TEST_F(GlyphFontTest, SpacesDrawNothing) {
  // All four bytes of this background are nonzero and different, so clearing a pixel, or touching
  // its top byte alone, would show up. The three draws share the surface and one check at the end
  // covers them all.
  auto d = Surface(48, 48, 0x80402010);
  EXPECT_EQ(font_->DrawCharDense(d.get(), 4, 4, kFullSpace, 0xFFFFFF), 24);
  EXPECT_EQ(font_->DrawCharFixed(d.get(), 4, 4, kFullSpace, 0xFFFFFF), 24);
  EXPECT_EQ(font_->DrawChar(d.get(), 4, 4, " ", 0xFFFFFF), 12);
  EXPECT_TRUE(Ink(*d, 0x80402010).Empty());
}

TEST_F(GlyphFontTest, BlackBoxLandsBelowTheAscentAtTheGlyphOrigin) {
  for (const char* c : {kA, kKanji, kComma, "g", "A"}) {
    auto d = Surface(80, 80);
    const int x = 20, y = 17;
    font_->DrawChar(d.get(), x, y, c, 0xFFFFFF);
    // Where the outline's own covered pixels say the ink must be.
    plat::GlyphMetrics gm;
    std::vector<uint8_t> bits(kGlyphBufferSize);
    // font_->font is still the 24-pixel font DrawChar has just used, so the outline fetched here
    // is the bitmap that should be on the surface.
    ASSERT_NE(plat::GetGlyphOutline(font_->font, Code(c), plat::kGlyphGray8, &gm, kGlyphBufferSize, bits.data()),
              plat::kGlyphError);
    Box want;
    // Rows are stepped by GlyphStride and not by blackBoxX; TooSmallABufferIsAnError checks that
    // this stride times blackBoxY is the size of the bitmap.
    const uint32_t stride = plat::GlyphStride(gm.blackBoxX);
    for (uint32_t r = 0; r < gm.blackBoxY; ++r) {
      for (uint32_t k = 0; k < gm.blackBoxX; ++k) {
        // The black box may have uncovered pixels at its edges, and Ink cannot see those, so the
        // expected box is built from covered pixels alone.
        if (!bits[r * stride + k]) continue;
        // originY counts upwards from the baseline, which lies the ascent below y. With an ascent
        // of 20 and an originY of 18, row 0 lands on 17 + 20 - 18 = 19. The casts to int keep the
        // sums signed, so that an origin left of the pen works.
        const int px = x + gm.originX + int(k), py = y + font_->metrics.ascent - gm.originY + int(r);
        want.left = std::min(want.left, px);
        want.top = std::min(want.top, py);
        want.right = std::max(want.right, px + 1);
        want.bottom = std::max(want.bottom, py + 1);
      }
    }
    const Box got = Ink(*d);
    EXPECT_EQ(got.left, want.left) << c;
    EXPECT_EQ(got.top, want.top) << c;
    EXPECT_EQ(got.right, want.right) << c;
    EXPECT_EQ(got.bottom, want.bottom) << c;
  }
  // Full-width ink stays inside its cell, the comma in its lower left.
  auto d = Surface(80, 80);
  // The cell runs from 10 to 34 on both axes at size 24. Box's right and bottom are exclusive, so
  // 34 itself is still inside.
  font_->DrawChar(d.get(), 10, 10, kA, 0xFFFFFF);
  Box a = Ink(*d);
  EXPECT_GE(a.left, 10);
  EXPECT_GE(a.top, 10);
  EXPECT_LE(a.right, 34);
  EXPECT_LE(a.bottom, 34);
  d = Surface(80, 80);
  font_->DrawChar(d.get(), 10, 10, kComma, 0xFFFFFF);
  Box comma = Ink(*d);
  // 10 + 12 is the middle of the cell, so the comma has to lie wholly in the left half and wholly
  // in the lower half.
  EXPECT_LT(comma.right, 10 + 12);
  EXPECT_GT(comma.top, 10 + 12);
}

TEST_F(GlyphFontTest, DrawCharWhiteReachesTwoFiftyFour) {
  ASSERT_TRUE(font_->SetFont(24, 0));
  auto d = Surface(40, 40, 0x00336699);
  font_->DrawChar(d.get(), 8, 8, kKanji, 0xFFFFFF);
  // The maximum is taken over the packed pixel, so the top byte weighs most. The result holds only
  // if a fully covered pixel gets 0xFE in all four bytes, the top one included, although the
  // background's top byte is 0.
  uint32_t brightest = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) brightest = std::max(brightest, d->GetPixel(x, y));
  EXPECT_EQ(brightest, 0xFEFEFEFEu);
}

TEST_F(GlyphFontTest, Gray4KeepsAlphaAndOthersRaiseIt) {
  auto d = Surface(40, 40, 0x33000000);
  font_->DrawCharGray4(d.get(), 8, 8, kKanji, 0xFFFFFF);
  bool changed = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = d->GetPixel(x, y);
      // Checked on every pixel, inked or not: the 0x33 put there by Surface must survive. The
      // colour bits are tested apart, so that a draw that did nothing cannot pass.
      EXPECT_EQ(p >> 24, 0x33u);
      changed |= (p & 0xFFFFFF) != 0;
    }
  }
  EXPECT_TRUE(changed);
  // Four-level coverage: a v = 16 pixel is full, so the same white appears.
  auto e = Surface(40, 40, 0);
  font_->DrawCharDense(e.get(), 8, 8, kKanji, 0xFFFFFF);
  bool raised = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) raised |= (e->GetPixel(x, y) >> 24) != 0;
  EXPECT_TRUE(raised);
}

TEST_F(GlyphFontTest, VerticalFaceUsesVerticalForms) {
  // Across: the comma sits low left, the long vowel mark is wide.
  auto d = Surface(100, 100);
  // The horizontal form is measured first, for contrast: the same code must come out more than
  // three times as wide as high here and more than three times as high as wide with the vertical
  // face.
  font_->SetFont(22, 0);
  font_->DrawCharFixed(d.get(), 40, 40, kLongVowel, 0xFFFFFF);
  Box across = Ink(*d);
  EXPECT_GT(across.Width(), 3 * across.Height());

  ASSERT_TRUE(font_->SetFont(22, 1));
  // Read after SetFont(22, 1), since metrics follow the font currently set. With an ascent of 19
  // and a descent of 3, the em box for a pen at (40, 40) runs from 37 to 59 across and from 59 to
  // 81 down, well inside the 100-pixel surface, so clipping cannot hide a misplaced glyph.
  const int asc = font_->metrics.ascent, desc = font_->metrics.descent;
  EXPECT_EQ(asc + desc, 22);
  // The em box of an upright glyph: left of the pen by the descent, below it
  // by the ascent.
  const int emLeft = 40 - desc, emTop = 40 + asc;

  d = Surface(100, 100);
  EXPECT_EQ(font_->DrawCharFixed(d.get(), 40, 40, kLongVowel, 0xFFFFFF), 22);
  Box down = Ink(*d);
  EXPECT_GT(down.Height(), 3 * down.Width());
  EXPECT_GE(down.left, emLeft);
  EXPECT_LE(down.right, emLeft + 22);
  EXPECT_GE(down.top, emTop);
  EXPECT_LE(down.bottom, emTop + 22);

  d = Surface(100, 100);
  font_->DrawCharFixed(d.get(), 40, 40, kComma, 0xFFFFFF);
  Box comma = Ink(*d);
  // 11 is half of the 22-pixel em box, so the comma must keep to the right half and to the upper
  // half, opposite to where it sits in horizontal text.
  EXPECT_GE(comma.left, emLeft + 11);  // upper right of the em box
  EXPECT_LE(comma.bottom, emTop + 11);
  EXPECT_GE(comma.top, emTop);

  d = Surface(100, 100);
  font_->DrawCharFixed(d.get(), 40, 40, kA, 0xFFFFFF);
  Box a = Ink(*d);
  EXPECT_GE(a.left, emLeft);
  EXPECT_LE(a.right, emLeft + 22);
  EXPECT_GE(a.top, emTop);
  EXPECT_LE(a.bottom, emTop + 22);
  // A glyph squeezed to half width would be at most about 11 pixels wide, so more than 15 on both
  // axes shows a full-size form.
  EXPECT_GT(a.Width(), 15);  // upright, not squeezed
  EXPECT_GT(a.Height(), 15);
}

TEST_F(GlyphFontTest, VerticalFaceTurnsHalfWidthGlyphs) {
  font_->SetFont(22, 0);
  auto d = Surface(100, 100);
  font_->DrawCharFixed(d.get(), 40, 40, "A", 0xFFFFFF);
  Box across = Ink(*d);
  font_->SetFont(22, 1);
  d = Surface(100, 100);
  font_->DrawCharFixed(d.get(), 40, 40, "A", 0xFFFFFF);
  Box down = Ink(*d);
  // A quarter turn swaps the sides exactly: ink 10 wide and 15 high must become 15 wide and 10
  // high.
  EXPECT_EQ(down.Width(), across.Height());
  EXPECT_EQ(down.Height(), across.Width());
  // Turned clockwise about the pen: the letter stands on the pen line with
  // its top to the right, inside the column's ascent.
  EXPECT_GE(down.left, 40 - 1);
  // The baseline becomes the vertical line at x = 40, and the bounds allow a pixel or two around
  // it for antialiased edges.
  EXPECT_LE(down.left, 40 + 2);
  EXPECT_LE(down.right, 40 + font_->metrics.ascent + 1);
  EXPECT_GE(down.top, 40 + font_->metrics.ascent - 1);
}

TEST_F(GlyphFontTest, CodesOfTheExtensionRowsMapToTheirCharacters) {
  // Pairs of cp932 codes for one character: the renderer must reach the same
  // glyph through either.
  struct Pair {
    uint32_t a, b;
    const char* what;
  } pairs[] = {
      {0x81E0, 0x8790, "nearly equal, JIS row and NEC row 13"},
      {0x8754, 0xFA4A, "Roman numeral one, NEC row 13 and IBM extension"},
      {0xED40, 0xFA5C, "kanji of the NEC-selected IBM rows and the IBM rows"},
      {0x81CA, 0xEEF9, "not sign, JIS row and NEC-selected IBM row"},
  };
  std::vector<uint8_t> ba(kGlyphBufferSize), bb(kGlyphBufferSize);
  for (const Pair& p : pairs) {
    plat::GlyphMetrics ma, mb;
    const uint32_t na = plat::GetGlyphOutline(font_->font, p.a, plat::kGlyphGray8, &ma, kGlyphBufferSize, ba.data());
    const uint32_t nb = plat::GetGlyphOutline(font_->font, p.b, plat::kGlyphGray8, &mb, kGlyphBufferSize, bb.data());
    ASSERT_NE(na, plat::kGlyphError) << p.what;
    // An empty bitmap for both codes would compare equal and prove nothing. These checks are
    // ASSERTs because na is the length given to memcmp, and an error value there would read far
    // beyond the buffers.
    ASSERT_GT(na, 0u) << p.what;
    ASSERT_EQ(na, nb) << p.what;
    EXPECT_EQ(std::memcmp(ba.data(), bb.data(), na), 0) << p.what;
    EXPECT_EQ(ma.originX, mb.originX) << p.what;
  }
  // The trail byte counts: neighbouring codes are different characters.
  plat::GlyphMetrics m1, m2;
  const uint32_t n1 = plat::GetGlyphOutline(font_->font, 0x82A0, plat::kGlyphGray8, &m1, kGlyphBufferSize, ba.data());
  const uint32_t n2 = plat::GetGlyphOutline(font_->font, 0x82A2, plat::kGlyphGray8, &m2, kGlyphBufferSize, bb.data());
  ASSERT_NE(n1, plat::kGlyphError);
  ASSERT_NE(n2, plat::kGlyphError);
  // Different sizes already prove different glyphs; the bytes are compared only when the sizes
  // agree, so n1 is valid for both buffers.
  EXPECT_TRUE(n1 != n2 || std::memcmp(ba.data(), bb.data(), n1) != 0);
  // Half-width and full-width katakana are different glyphs.
  auto d = Surface(64, 64);
  EXPECT_EQ(font_->DrawCharDense(d.get(), 4, 4, kHalfKana, 0xFFFFFF), 12);
  Box half = Ink(*d);
  d = Surface(64, 64);
  EXPECT_EQ(font_->DrawCharDense(d.get(), 4, 4, kFullKana, 0xFFFFFF), 24);
  Box full = Ink(*d);
  EXPECT_LT(half.Width(), full.Width());
  // 0x8160 is the wave dash.
  d = Surface(64, 64);
  font_->DrawCharDense(d.get(), 4, 4, "\x81\x60", 0xFFFFFF);
  Box wave = Ink(*d);
  EXPECT_GT(wave.Width(), 2 * wave.Height());
}

TEST_F(GlyphFontTest, CodesWithoutGlyphDrawNothingAndStillAdvance) {
  auto d = Surface(64, 64, 0x11111111);
  struct Case {
    const char* c;
    uint16_t advance;
  } cases[] = {
      {"\xF0\x40", 24},  // user-defined area
      {"\xFD\x41", 24},  // lead byte with no characters
      {"\xA0\x41", 24},
      {"\x80\x41", 24},
      {"\x85\x40", 24},  // empty row
      {"\x81", 24},      // lead byte cut short
      {"\x7F", 12},
  };
  // One surface collects every draw and is checked after the loop. The lead byte is printed as a
  // number because a raw one would not be readable in a failure message. DrawCharFixed advances 24
  // even for 0x7F, where DrawCharDense advances 12.
  for (const Case& c : cases) {
    EXPECT_EQ(font_->DrawCharDense(d.get(), 4, 4, c.c, 0xFFFFFF), c.advance) << int(uint8_t(c.c[0]));
    EXPECT_EQ(font_->DrawCharFixed(d.get(), 4, 4, c.c, 0xFFFFFF), 24);
  }
  EXPECT_TRUE(Ink(*d, 0x11111111).Empty());
}

TEST_F(GlyphFontTest, DrawingIsClippedToTheSurface) {
  // Glyph corners off every edge, whole glyphs off the surface, a huge size.
  const int w = 30, h = 20;
  // An offset of 12 leaves half of a 24-pixel cell outside: x = 30 - 12 = 18 spans 18 to 42 on a
  // surface 30 wide. The INT_MAX and INT_MIN positions try the additions made to the pen position.
  // The loop has no check on pixels; it passes when every draw returns without a crash.
  struct Pos {
    int x, y;
  } positions[] = {{-12, -12}, {w - 12, -12}, {-12, h - 12}, {w - 12, h - 12}, {-500, 3}, {3, 5000},
                   {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
  for (int dir : {0, 1}) {
    ASSERT_TRUE(font_->SetFont(24, dir));
    for (const Pos& p : positions) {
      auto d = Surface(w, h);
      font_->DrawCharDense(d.get(), p.x, p.y, kKanji, 0xFFFFFF);
      font_->DrawChar(d.get(), p.x, p.y, kA, 0xFFFFFF);
      font_->DrawCharGray4(d.get(), p.x, p.y, kA, 0xFFFFFF);
      font_->DrawCharFixed(d.get(), p.x, p.y, "W", 0xFFFFFF);
    }
  }
  auto d = Surface(w, h);
  font_->SetFont(24, 0);
  // The cell covers -6 to 18, so most of the kanji is on the surface. Clipping has to cut the
  // glyph, not drop it whole.
  font_->DrawCharDense(d.get(), -6, -6, kKanji, 0xFFFFFF);
  EXPECT_FALSE(Ink(*d).Empty());
}

TEST_F(GlyphFontTest, ScriptSizesAreClampedForRasterisingOnly) {
  auto d = Surface(300, 300);
  // The values surround the limit of 255. cellHeight and the advance keep the size asked for, so
  // 1000 still advances 1000, while the metrics checked after the loop stay within 255.
  for (int size : {0, 1, 255, 256, 1000}) {
    font_->SetFont(size, 0);
    EXPECT_EQ(font_->cellHeight, size);
    EXPECT_EQ(font_->DrawCharFixed(d.get(), 10, 10, kKanji, 0xFFFFFF), static_cast<uint16_t>(size));
    font_->DrawCharDense(d.get(), 10, 10, kKanji, 0xFFFFFF);
  }
  font_->SetFont(1000, 0);
  EXPECT_LE(font_->metrics.ascent + font_->metrics.descent, 255);
}

TEST_F(GlyphFontTest, CachedGlyphsEqualFreshOnes) {
  // Interleaved sizes, directions and formats must never share an entry.
  struct Req {
    int size, dir;
    plat::GlyphFormat format;
  } reqs[] = {{24, 0, plat::kGlyphGray8}, {12, 0, plat::kGlyphGray8}, {24, 0, plat::kGlyphGray4},
              {22, 1, plat::kGlyphGray8}, {22, 0, plat::kGlyphGray8}, {12, 1, plat::kGlyphGray8}};
  const uint32_t codes[] = {0x82A0, 0x8141, 0x815B, 0x41, 0xB1, 0x8ABF};
  struct Result {
    uint32_t n;
    plat::GlyphMetrics m;
    std::vector<uint8_t> bits;
  };
  // Makes 2 passes over 6 requests of 6 codes, 72 results. The cache is emptied first, so with
  // caching on the first pass fills it and the second asks for the same glyphs again.
  auto run = [&](bool cache) {
    plat::SetGlyphCacheEnabled(cache);
    plat::ClearGlyphCache();
    std::vector<Result> out;
    for (int pass = 0; pass < 2; ++pass) {
      for (const Req& r : reqs) {
        font_->SetFont(r.size, r.dir);
        for (uint32_t c : codes) {
          Result res;
          // The buffer is zeroed and then cut to the returned size, so the comparison covers just
          // the bitmap and never leftovers. An error gives an empty vector.
          res.bits.assign(kGlyphBufferSize, 0);
          res.n = plat::GetGlyphOutline(font_->font, c, r.format, &res.m, kGlyphBufferSize, res.bits.data());
          res.bits.resize(res.n == plat::kGlyphError ? 0 : res.n);
          out.push_back(std::move(res));
        }
      }
    }
    return out;
  };
  // The uncached run goes first, so the cache is left switched on for tests that follow in this
  // process.
  const std::vector<Result> fresh = run(false);
  const std::vector<Result> cached = run(true);
  ASSERT_EQ(fresh.size(), cached.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(fresh[i].n, cached[i].n) << i;
    EXPECT_EQ(fresh[i].bits, cached[i].bits) << i;
    EXPECT_EQ(fresh[i].m.originX, cached[i].m.originX) << i;
    EXPECT_EQ(fresh[i].m.originY, cached[i].m.originY) << i;
    EXPECT_EQ(fresh[i].m.blackBoxX, cached[i].m.blackBoxX) << i;
    EXPECT_EQ(fresh[i].m.cellIncX, cached[i].m.cellIncX) << i;
  }
  // The four-level bitmap is the eight-level one on another scale.
  font_->SetFont(24, 0);
  std::vector<uint8_t> b8(kGlyphBufferSize), b4(kGlyphBufferSize);
  plat::GlyphMetrics m8, m4;
  const uint32_t n8 = plat::GetGlyphOutline(font_->font, 0x8ABF, plat::kGlyphGray8, &m8, kGlyphBufferSize, b8.data());
  const uint32_t n4 = plat::GetGlyphOutline(font_->font, 0x8ABF, plat::kGlyphGray4, &m4, kGlyphBufferSize, b4.data());
  ASSERT_EQ(n8, n4);
  for (uint32_t i = 0; i < n8; ++i) {
    EXPECT_LE(b8[i], 64);
    EXPECT_LE(b4[i], 16);
    // One step of the 16 scale is four steps of the 64 scale, so rounding may cost up to 3: a
    // coverage of 63 stored as 15 stands for 60.
    EXPECT_LE(std::abs(int(b8[i]) - 4 * int(b4[i])), 3) << i;
  }
}

TEST_F(GlyphFontTest, TooSmallABufferIsAnError) {
  plat::GlyphMetrics m;
  // A size of 0 with a null buffer asks for the size needed and fills in the metrics. The ASSERT
  // comes before the allocation, since need - 1 on an error value would not be a usable size.
  const uint32_t need = plat::GetGlyphOutline(font_->font, 0x8ABF, plat::kGlyphGray8, &m, 0, nullptr);
  ASSERT_NE(need, plat::kGlyphError);
  EXPECT_EQ(need, plat::GlyphStride(m.blackBoxX) * m.blackBoxY);
  std::vector<uint8_t> small(need - 1);
  EXPECT_EQ(plat::GetGlyphOutline(font_->font, 0x8ABF, plat::kGlyphGray8, &m, need - 1, small.data()),
            plat::kGlyphError);
}

}  // namespace
