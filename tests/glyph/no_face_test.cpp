// Without any Japanese face the program says so once and goes on: glyphs
// draw nothing and still advance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/backend.h"
#include "platform/msgbox.h"

namespace {

// Runs in a child process with a font configuration that lists no fonts.
int RunWithoutFonts() {
  const std::string dir = testing::TempDir();
  const std::string conf = dir + "/korv-no-fonts.conf";
  FILE* f = std::fopen(conf.c_str(), "w");
  if (!f) return 10;
  std::fprintf(f, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>%s/korv-no-fonts-cache</cachedir></fontconfig>\n",
               dir.c_str());
  std::fclose(f);
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  plat::SetBackend(plat::Backend::kHeadless);

  CGlyphFont font(nullptr);
  if (font.SetFont(24, 0)) return 11;
  if (font.SetFont(22, 1)) return 12;
  const auto& boxes = plat::RecordedBoxes();
  if (boxes.size() != 1) return 13;  // told once, not at every size change
  if (boxes[0].caption != "CreateFont" || boxes[0].text != "[1]") return 14;
  font.SetFont(24, 0);
  CDib d;
  d.Create(nullptr, 40, 40, 32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) d.SetPixel(x, y, 0);
  if (font.DrawCharDense(&d, 4, 4, "\x8A\xBF", 0xFFFFFF) != 24) return 15;
  if (font.DrawChar(&d, 4, 4, "A", 0xFFFFFF) != 12) return 16;
  if (font.DrawCharFixed(&d, 4, 4, "A", 0xFFFFFF) != 24) return 17;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (d.GetPixel(x, y) != 0) return 18;
  return 0;
}

TEST(GlyphNoFaceDeathTest, SaysSoOnceAndGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunWithoutFonts()), testing::ExitedWithCode(0), "no Japanese font found");
}

}  // namespace
