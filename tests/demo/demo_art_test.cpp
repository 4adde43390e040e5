// The demo title's system-screen art against the places the screens put it:
// what a marker, a glow or a plate covers once it lands where its screen
// draws it, and what shows through a veil.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_title.h"
#include "demo/notebook_art.h"
#include "demo/options.h"
#include "demo/paint.h"
#include "demo/pictures.h"
#include "demo_window/window_art.h"
#include "gfx/dib.h"
#include "screens/config_screen.h"

namespace {

// The demo's own picture for a path of its list, made with its options.
demo::Picture DemoPicture(const std::string& path) {
  std::ifstream in(demo::DefaultDemoDataDir() + "/pictures.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<demo::AssetLine> lines;
  std::string error;
  EXPECT_TRUE(demo::ParseAssetList(text.str(), lines, error)) << error;
  for (const demo::AssetLine& a : lines)
    if (a.path == path) return demo::MakePicture(a.maker, a.options);
  ADD_FAILURE() << path << " is not in the demo's list";
  return demo::Picture{};
}

int Alpha(uint32_t pixel) { return static_cast<int>(pixel >> 24); }

// Bounds of the pixels in a rectangle of d that differ from pixel `plain`.
struct SBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < 0; }
  int Width() const { return Empty() ? 0 : right - left + 1; }
  int Height() const { return Empty() ? 0 : bottom - top + 1; }
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
};
SBox InkBox(const CDib* d, int x, int y, int w, int h, uint32_t plain) {
  SBox b;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (d->GetPixel(xx, yy) != plain) {
        b.left = std::min(b.left, xx);
        b.right = std::max(b.right, xx);
        b.top = std::min(b.top, yy);
        b.bottom = std::max(b.bottom, yy);
      }
  return b;
}
// The same for the pixels with any alpha.
SBox AlphaBox(const CDib* d, int x, int y, int w, int h) {
  SBox b;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (Alpha(d->GetPixel(xx, yy)) > 0) {
        b.left = std::min(b.left, xx - x);
        b.right = std::max(b.right, xx - x);
        b.top = std::min(b.top, yy - y);
        b.bottom = std::max(b.bottom, yy - y);
      }
  return b;
}

// Every pixel of a rectangle has at least this alpha; the first that has
// less is named.
::testing::AssertionResult AlphaAtLeast(const CDib* d, int x, int y, int w, int h, int alpha) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (Alpha(d->GetPixel(xx, yy)) < alpha)
        return ::testing::AssertionFailure() << "alpha " << Alpha(d->GetPixel(xx, yy)) << " at " << xx << "," << yy;
  return ::testing::AssertionSuccess();
}

// --- settings screen ------------------------------------------------------------

constexpr int kFirstBox = 6, kLastBox = 24, kSliders = 5;

RECT Control(int n) {
  static const CConfigScreen screen;
  return screen.controlRect[n - 1];
}

TEST(DemoConfigArt, TheChosenMarkerAndTheHoverMarkFallOnTheirBoxAndNoLabelLiesUnderThem) {
  demo::Picture base = DemoPicture("system/config_base.bmp");
  demo::Picture sheet = DemoPicture("system/config_p.bmp");
  ASSERT_TRUE(base.dib && sheet.dib);
  const uint32_t panel = base.dib->GetPixel(5, 590);
  for (int n = kFirstBox; n <= kLastBox; ++n) {
    SCOPED_TRACE(testing::Message() << "box " << n);
    const RECT r = Control(n);
    // The area the screen restores when the marker moves away, the box
    // itself excepted, is bare panel: no label reaches into it.
    for (int y = r.top - 2; y < r.top + 10; ++y)
      for (int x = r.left - 2; x < r.left + 20; ++x) {
        if (x >= r.left && x < r.left + 10 && y >= r.top && y < r.top + 10) continue;
        ASSERT_EQ(base.dib->GetPixel(x, y), panel) << x << "," << y;
      }
  }
  // The marker, drawn at (left - 2, top - 2), fills the box's middle; the
  // hover mark, drawn at (left, top), too, and stays inside the frame.
  const SBox marker = AlphaBox(sheet.dib.get(), 180, 114, 22, 10);
  EXPECT_EQ(Alpha(sheet.dib->GetPixel(180 + 2 + 5, 114 + 2 + 5)), 255);
  EXPECT_EQ(Alpha(sheet.dib->GetPixel(180 + 2 + 4, 114 + 2 + 4)), 255);
  EXPECT_LE(marker.left, 2 + 2) << "the marker starts inside the box";
  const SBox hover = AlphaBox(sheet.dib.get(), 304, 16, 10, 10);
  ASSERT_FALSE(hover.Empty());
  EXPECT_GE(hover.left, 1);
  EXPECT_GE(hover.top, 1);
  EXPECT_LE(hover.right, 8);
  EXPECT_LE(hover.bottom, 8);
  EXPECT_GT(Alpha(sheet.dib->GetPixel(304 + 5, 16 + 5)), 128);
}

TEST(DemoConfigArt, SliderGroovesAndRowsKeepOffTheirNeighbours) {
  demo::Picture base = DemoPicture("system/config_base.bmp");
  ASSERT_TRUE(base.dib);
  const uint32_t panel = base.dib->GetPixel(5, 590);
  // Two rows above and below each slider, over its width, are bare: the
  // auto-speed slider ends 5 rows above the skip boxes.
  for (int n = 1; n <= kSliders; ++n) {
    SCOPED_TRACE(testing::Message() << "slider " << n);
    const RECT r = Control(n);
    for (int y : {static_cast<int>(r.top) - 2, static_cast<int>(r.top) - 1, static_cast<int>(r.bottom),
                  static_cast<int>(r.bottom) + 1})
      for (int x = r.left; x < r.right; ++x) ASSERT_EQ(base.dib->GetPixel(x, y), panel) << x << "," << y;
  }
  // The auto-speed and skip labels at the left stand apart, each on its
  // own control's line.
  const SBox autoSpeed = InkBox(base.dib.get(), 40, 320, 85, 22, panel);
  const SBox skip = InkBox(base.dib.get(), 40, 342, 85, 20, panel);
  ASSERT_FALSE(autoSpeed.Empty() || skip.Empty());
  EXPECT_GE(skip.top - autoSpeed.bottom, 3);
  EXPECT_NEAR(autoSpeed.CentreY(), (Control(4).top + Control(4).bottom - 1) / 2.0, 2.0);
  EXPECT_NEAR(skip.CentreY(), (Control(6).top + Control(6).bottom - 1) / 2.0, 2.0);
}

TEST(DemoConfigArt, EachGlowLightsTheFaceItStandsOver) {
  demo::Picture base = DemoPicture("system/config_base.bmp");
  demo::Picture sheet = DemoPicture("system/config_p.bmp");
  demo::Picture voiceBase = DemoPicture("system/chara_v_base01.bmp");
  demo::Picture voiceSheet = DemoPicture("system/chara_v_parts.bmp");
  ASSERT_TRUE(base.dib && sheet.dib && voiceBase.dib && voiceSheet.dib);
  struct Case {
    const char* what;
    const CDib* page;
    RECT hit;  // the button's hit rectangle, where its face is looked for
    const CDib* cells;
    int cellX, cellY, w, h, atX, atY;
  } cases[] = {
      {"defaults", base.dib.get(), {673, 123, 783, 161}, sheet.dib.get(), 180, 16, 124, 32, 666, 116},
      {"OK", base.dib.get(), {690, 414, 766, 439}, sheet.dib.get(), 88, 50, 88, 38, 684, 408},
      {"cancel", base.dib.get(), {690, 448, 766, 473}, sheet.dib.get(), 88, 88, 88, 38, 684, 442},
      {"voice page", base.dib.get(), {442, 458, 572, 476}, sheet.dib.get(), 180, 82, 142, 32, 436, 451},
      {"voice OK", voiceBase.dib.get(), {476, 17, 552, 42}, voiceSheet.dib.get(), 239, 38, 92, 40, 468, 10},
      {"voice cancel", voiceBase.dib.get(), {564, 17, 640, 42}, voiceSheet.dib.get(), 239, 78, 92, 40, 556, 10},
      {"voice defaults", voiceBase.dib.get(), {672, 15, 782, 49}, voiceSheet.dib.get(), 0, 80, 122, 32, 666, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t panel = c.page->GetPixel(c.hit.left - 4, c.hit.top + 2);
    const SBox face = InkBox(c.page, c.hit.left, c.hit.top, c.hit.right - c.hit.left, c.hit.bottom - c.hit.top, panel);
    ASSERT_FALSE(face.Empty());
    // The glow's light, weighted by its alpha, centres on the face.
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int a = Alpha(c.cells->GetPixel(c.cellX + x, c.cellY + y));
        sum += a;
        sx += a * (c.atX + x);
        sy += a * (c.atY + y);
      }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum, face.CentreX(), 1.5);
    EXPECT_NEAR(sy / sum, face.CentreY(), 1.5);
    // And the face lies within the glow cell's place.
    EXPECT_GE(face.top, c.atY);
    EXPECT_LT(face.bottom, c.atY + c.h);
  }
}

TEST(DemoSystemScreenArt, TheGamesDayAndAreaPlatesDoNotShowUnderAHeading) {
  // The plates stand at (0,0) 215x62 in the game; the settings page's
  // heading and the system menu's strip are drawn over them.
  struct SCover {
    const char* path;
    int x, y, w, h;
  };
  static const SCover kCovers[] = {
      {"system/config_base.bmp", 0, 0, 800, 70},
      {"system/sys_m_moji.bmp", 0, 0, 134, 600},
  };
  for (const SCover& c : kCovers) {
    SCOPED_TRACE(c.path);
    demo::Picture base = DemoPicture(c.path);
    ASSERT_TRUE(base.dib);
    // (Glyphs painted on the band leave it a shade under opaque.)
    EXPECT_TRUE(AlphaAtLeast(base.dib.get(), c.x, c.y, c.w, c.h, 250));
  }
}

TEST(DemoConfigArt, TheVoicePageCoversTheMainPage) {
  demo::Picture voiceBase = DemoPicture("system/chara_v_base01.bmp");
  ASSERT_TRUE(voiceBase.dib);
  EXPECT_TRUE(AlphaAtLeast(voiceBase.dib.get(), 0, 0, 800, 600, 255));
}

// --- backlog, save and load, system menu ---------------------------------------

TEST(DemoBacklogArt, EachRowsSpeakerNameStandsOnAPlateOfItsOwn) {
  demo::Picture base = DemoPicture("system/backlog_base.bmp");
  ASSERT_TRUE(base.dib);
  // Names are centred on x 68 at y 10 of the row in 24-pixel characters:
  // four of them take 30..126. Nothing of the game screen shows under them.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(AlphaAtLeast(base.dib.get(), 30, 150 * k + 8, 96, 28, 255));
  }
  // The text beside them keeps the veil.
  EXPECT_LT(Alpha(base.dib->GetPixel(400, 60)), 255);
}

TEST(DemoSaveArt, SlotNumbersStandOnOneLine) {
  demo::Picture numbers = DemoPicture("system/FilleNo.bmp");
  ASSERT_TRUE(numbers.dib);
  ASSERT_GE(numbers.dib->GetWidth(), 18 * 60);
  for (int n = 0; n < 60; ++n) {
    SCOPED_TRACE(n);
    // The digits: both side by side in the cell's top rows.
    const SBox digits = AlphaBox(numbers.dib.get(), 18 * n, 0, 18, 22);
    ASSERT_FALSE(digits.Empty());
    EXPECT_GE(digits.Width(), 11);
    EXPECT_LE(digits.Height(), 16);
  }
}

TEST(DemoSysMenuArt, TheWindowsButtonsDoNotShowBehindTheEntries) {
  demo::Picture base = DemoPicture("system/sys_m_base.bmp");
  ASSERT_TRUE(base.dib);
  // From the hide, backlog and replay buttons (x 687) to the right edge,
  // the notebook button (y 400) down: the window's buttons; above them the
  // entries with their captions (x 674 on).
  EXPECT_TRUE(AlphaAtLeast(base.dib.get(), 687, 400, 113, 200, 255));
  EXPECT_TRUE(AlphaAtLeast(base.dib.get(), 674, 180, 126, 250, 255));
  // The game stays in sight at the left.
  EXPECT_LT(Alpha(base.dib->GetPixel(300, 300)), 128);
}

// --- notebook -------------------------------------------------------------------

TEST(DemoNotebookArt, EveryPanelOfAPageStandsOnThePaper) {
  // The panels the notebook draws over its base: the people page's photo
  // and text, the map page's area picture and area name.
  struct SPanel {
    const char* base;
    int x, y, w, h;
  };
  static const SPanel kPanels[] = {
      {"system/note_base00.bmp", 439, 105, 135, 168},
      {"system/note_base00.bmp", 432, 295, 355, 230},
      {"system/note_base03.bmp", 41, 442, 300, 151},
      {"system/note_base03.bmp", 343, 518, 256, 48},
  };
  for (const SPanel& panel : kPanels) {
    SCOPED_TRACE(std::string(panel.base) + " " + std::to_string(panel.x) + "," + std::to_string(panel.y));
    demo::Picture base = DemoPicture(panel.base);
    ASSERT_TRUE(base.dib);
    // Inside its frame line, light paper only: no dark cover, no border.
    int dark = 0;
    for (int y = panel.y + 1; y < panel.y + panel.h - 1; ++y)
      for (int x = panel.x + 1; x < panel.x + panel.w - 1; ++x) {
        const uint32_t p = base.dib->GetPixel(x, y);
        if (Alpha(p) < 255 || ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 150) ++dark;
      }
    EXPECT_EQ(dark, 0);
  }
}

// Mean brightness of a cell's pixels weighted by their alpha, and its
// brightest pixel, 0..255.
struct SLight {
  double mean = 0;
  int peak = 0;
};
SLight LightOf(const CDib* d, int x0, int y0, int w, int h) {
  SLight l;
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t p = d->GetPixel(x, y);
      const int a = Alpha(p);
      const int v = static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
      sum += v * a / 255.0;
      if (a > 128) l.peak = std::max(l.peak, v);
    }
  l.mean = sum / (w * h);
  return l;
}

TEST(DemoNotebookArt, AnAreasNameReadsOnItsBar) {
  // The map page writes the hovered area's name (row 0 of its sheet) over
  // the name bar (0,24) 256x22 of the parts sheet, both at (343,518).
  demo::Picture parts = DemoPicture("system/note_p03.bmp");
  ASSERT_TRUE(parts.dib);
  const SLight bar = LightOf(parts.dib.get(), 0, 24, 256, 22);
  for (const char* sheet : {"system/note_map_m05.bmp", "system/note_map_m07.bmp", "system/note_map_m10.bmp"}) {
    SCOPED_TRACE(sheet);
    demo::Picture names = DemoPicture(sheet);
    ASSERT_TRUE(names.dib);
    const SBox ink = AlphaBox(names.dib.get(), 0, 0, 256, 22);
    ASSERT_FALSE(ink.Empty());
    // Dark ink on a light bar: the bar (alpha-weighted) well above the ink.
    const SLight glyphs = LightOf(names.dib.get(), ink.left, ink.top, ink.Width(), ink.Height());
    EXPECT_GT(bar.mean, 150);
    EXPECT_LT(glyphs.peak, 110);
  }
}

// --- message window -------------------------------------------------------------

TEST(DemoWindowArt, TheNotebookButtonSwitchedOffLooksOff) {
  std::vector<std::unique_ptr<CDib>> sheets;
  sheets.emplace_back(demo::NewSurface(600, 62, 0, 0));
  demo::NotebookButtonCells(sheets.back().get(), 408, "手帳");
  for (demo_window::Piece& p : demo_window::MakeWindowArt(demo_window::Look::kDemo))
    if (p.path == "system/window_p.bmp" || p.path == "system/window_p3.bmp") sheets.push_back(std::move(p.dib));
  ASSERT_EQ(sheets.size(), 3u);
  for (const auto& sheet : sheets) {
    // 408,0: off (style 10); 472,0: the button as it stands.
    const SLight off = LightOf(sheet.get(), 408, 0, 64, 62);
    const SLight on = LightOf(sheet.get(), 472, 0, 64, 62);
    EXPECT_LT(off.mean, on.mean * 0.6);
    EXPECT_LT(off.peak, 160) << "the label is greyed";
    EXPECT_GT(on.peak, 230) << "the label is lit";
  }
}

// --- notebook map page ------------------------------------------------------------

// Per-pixel alpha over an opaque picture, as BltRectAlpha draws a cell.
uint32_t Over(uint32_t under, uint32_t cell) {
  const int a = Alpha(cell);
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int u = int(under >> shift & 0xFF), c = int(cell >> shift & 0xFF);
    out |= uint32_t(u + (c - u) * a / 255) << shift;
  }
  return out;
}

TEST(DemoNotebookArt, ViewButtonsLookOffOnThePageOnInTheirCellsAndTheHoverShowsThrough) {
  demo::Picture base = DemoPicture("system/note_base03.bmp");
  demo::Picture parts = DemoPicture("system/note_p03.bmp");
  ASSERT_TRUE(base.dib && parts.dib);
  const CDib* b = base.dib.get();
  const CDib* p = parts.dib.get();
  // The page: each button's place (marker view 154,83; area view 226,83;
  // 69x24) holds its switched-off look, set apart from the page around it.
  for (int x : {154, 226}) {
    SCOPED_TRACE(testing::Message() << "button at " << x);
    const SBox look = InkBox(b, x - 2, 81, 73, 28, b->GetPixel(x - 2, 81));
    EXPECT_LE(look.left, x);
    EXPECT_GE(look.right, x + 66);
    EXPECT_LE(look.top, 84);
    EXPECT_GE(look.bottom, 104);
  }
  // The two on cells (69,0) and (138,0) cover the off look whole where the
  // page draws them: opaque over their middle, a label of their own.
  for (int cell : {69, 138}) {
    SCOPED_TRACE(testing::Message() << "on cell " << cell);
    EXPECT_TRUE(AlphaAtLeast(p, cell + 4, 3, 61, 18, 250));
    const SBox box = AlphaBox(p, cell, 0, 69, 24);
    EXPECT_EQ(box.Width(), 69);
    EXPECT_EQ(box.Height(), 24);
    const SBox label = InkBox(p, cell + 8, 4, 53, 16, p->GetPixel(cell + 8, 12));
    EXPECT_GT(label.Width(), 12) << "a label";
    EXPECT_LT(label.Width(), 45);
  }
  // The hover light (0,0) goes over either look: bright at its rim, thin
  // enough in the middle that the button's label still shows.
  EXPECT_GE(Alpha(p->GetPixel(1, 12)), 200);
  EXPECT_GE(Alpha(p->GetPixel(34, 1)), 200);
  EXPECT_LE(Alpha(p->GetPixel(34, 12)), 100);
  const uint32_t offLabelGround = b->GetPixel(154 + 4, 83 + 12);
  int differs = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 10; x < 60; ++x)
      differs += Over(b->GetPixel(154 + x, 83 + y), p->GetPixel(x, y)) != Over(offLabelGround, p->GetPixel(x, y));
  EXPECT_GT(differs, 10) << "the off label is lost under the hover light";
}

TEST(DemoNotebookArt, MarkerIconsLieInTheirCellsClearOfTheAreaLabels) {
  demo::Picture labels = DemoPicture("system/note_map_p.bmp");
  ASSERT_TRUE(labels.dib);
  const CDib* d = labels.dib.get();
  // The plain icon at (180,0) and the hovered one at (196,0), 16x15: each
  // is drawn in its own cell and nothing else of the sheet is there.
  const SBox both = AlphaBox(d, 180, 0, d->GetWidth() - 180, 17);
  EXPECT_LE(both.right, 31);
  EXPECT_LE(both.bottom, 14);
  EXPECT_GT(both.left, 0) << "the first area's label cells end where the icons begin";
  for (int cell : {180, 196}) {
    SCOPED_TRACE(testing::Message() << "icon at " << cell);
    const SBox icon = AlphaBox(d, cell, 0, 16, 15);
    ASSERT_FALSE(icon.Empty());
    EXPECT_NEAR(icon.CentreX(), 7.5, 1.0);
    EXPECT_GE(icon.Height(), 12);
    EXPECT_EQ(Alpha(d->GetPixel(cell + 8, 6)), 255);
  }
  EXPECT_NE(d->GetPixel(180 + 8, 6), d->GetPixel(196 + 8, 6)) << "the hovered icon looks lit";
}

TEST(DemoNotebookArt, EachMarkerHasItsPictureAndItsNameInTwoHalves) {
  for (int m = 1; m <= 9; ++m) {
    SCOPED_TRACE(testing::Message() << "marker " << m);
    char name[64];
    std::snprintf(name, sizeof name, "system/note_mur%02d.bmp", m);
    demo::Picture picture = DemoPicture(name);
    std::snprintf(name, sizeof name, "system/note_mur_m%02d.bmp", m);
    demo::Picture label = DemoPicture(name);
    ASSERT_TRUE(picture.dib && label.dib);
    EXPECT_EQ(picture.dib->GetWidth(), 300);
    EXPECT_EQ(picture.dib->GetHeight(), 151);
    EXPECT_EQ(picture.bits, 24);  // copied whole into the picture area
    EXPECT_EQ(label.dib->GetWidth(), 256);
    EXPECT_EQ(label.dib->GetHeight(), 48);
    EXPECT_EQ(label.bits, 32);
    // The name unfolds from the middle: rows 0..23 upwards, 24..47 down.
    EXPECT_FALSE(AlphaBox(label.dib.get(), 0, 0, 256, 24).Empty());
    EXPECT_FALSE(AlphaBox(label.dib.get(), 0, 24, 256, 24).Empty());
  }
}

// --- game-over card and overlay band ---------------------------------------------------

TEST(DemoCardArt, TheGameOverCaptionFillsItsCellAndLandsOnBareCard) {
  demo::Picture base = DemoPicture("system/g_o_base.bmp");
  demo::Picture font = DemoPicture("system/g_o_font.bmp");
  ASSERT_TRUE(base.dib && font.dib);
  EXPECT_EQ(base.dib->GetWidth(), 800);
  EXPECT_EQ(base.dib->GetHeight(), 600);
  EXPECT_EQ(base.bits, 24);
  EXPECT_EQ(font.bits, 32);
  // The caption cell: 72x26 at the sheet's origin, its ink inside it.
  ASSERT_GE(font.dib->GetWidth(), 72);
  ASSERT_GE(font.dib->GetHeight(), 26);
  const SBox ink = AlphaBox(font.dib.get(), 0, 0, 72, 26);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.Width(), 24);
  EXPECT_NEAR(ink.CentreX(), 36, 3);
  EXPECT_NEAR(ink.CentreY(), 13, 3);
  // Where it is stamped (688,538) and a margin round it, the card is bare:
  // every row one colour (the card's gradient runs down), no frame or text.
  for (int y = 534; y < 568; ++y)
    for (int x = 684; x < 764; ++x) ASSERT_EQ(base.dib->GetPixel(x, y), base.dib->GetPixel(684, y)) << x << "," << y;
}

TEST(DemoCardArt, TheBandsPicturesFillTheBandAndMeetAtTheirSeam) {
  for (const char* path : {"bmp/cloud.bmp", "bmp/noise.bmp"}) {
    SCOPED_TRACE(path);
    demo::Picture p = DemoPicture(path);
    ASSERT_TRUE(p.dib);
    const CDib* d = p.dib.get();
    // Rows 75..454 fill the band's 380 rows.
    EXPECT_GE(d->GetHeight(), 75 + 380);
    // Wrapped sideways: the last column runs on into the first as any two
    // neighbouring columns do.
    const int w = d->GetWidth();
    auto columnStep = [&](int a, int b) {
      int n = 0;
      for (int y = 75; y < 455; ++y) n += d->GetPixel(a, y) != d->GetPixel(b, y);
      return n;
    };
    int most = 0;
    for (int x = 0; x + 1 < w; ++x) most = std::max(most, columnStep(x, x + 1));
    EXPECT_LE(columnStep(w - 1, 0), most);
  }
}

// --- deduction screen ------------------------------------------------------------

// The screen lays the name sheet's cell (132, 20) over the first entry and
// every entry it will not take: a wash with a rule, never another name.
TEST(DemoDeductionArt, TheVeilOverEntriesItWillNotTakeHoldsNoName) {
  const demo::Picture names = DemoPicture("system/note_name01.bmp");
  ASSERT_TRUE(names.dib);
  const CDib* d = names.dib.get();
  auto darkBox = [d](int x, int y) {
    SBox b;
    for (int yy = y; yy < y + 20; ++yy)
      for (int xx = x; xx < x + 132; ++xx) {
        const uint32_t p = d->GetPixel(xx, yy);
        const int luma = (int((p >> 16) & 255) * 3 + int((p >> 8) & 255) * 6 + int(p & 255)) / 10;
        if (Alpha(p) > 60 && luma < 160) {
          b.left = std::min(b.left, xx);
          b.right = std::max(b.right, xx);
          b.top = std::min(b.top, yy);
          b.bottom = std::max(b.bottom, yy);
        }
      }
    return b;
  };
  const SBox veil = darkBox(132, 20);
  EXPECT_LE(veil.Height(), 2) << "letters in the veil";
  EXPECT_GT(AlphaBox(d, 132, 20, 132, 20).Width(), 120) << "the veil spans the entry";
  // Mina's first name (level 1) is still written in every name sheet.
  for (const char* sheet : {"system/note_name01.bmp", "system/note_name03.bmp", "system/note_name04.bmp"}) {
    const demo::Picture p = DemoPicture(sheet);
    ASSERT_TRUE(p.dib) << sheet;
    EXPECT_GT(AlphaBox(p.dib.get(), 0, 20, 132, 20).Height(), 8) << sheet;
  }
}

// --- previews ------------------------------------------------------------------

// The previews cut each caption at its rectangle: every caption of every
// preview sheet, drawn alone, keeps its letters inside it, clear of its sides.
TEST(DemoPreviewArt, EachCaptionFitsTheRectangleItIsCutBy) {
  std::ifstream in(demo::DefaultDemoDataDir() + "/pictures.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<demo::AssetLine> lines;
  std::string error;
  ASSERT_TRUE(demo::ParseAssetList(text.str(), lines, error)) << error;
  int captions = 0;
  for (const demo::AssetLine& a : lines) {
    if (a.maker != "preview_sheet") continue;
    for (const std::string& piece : a.options.List("pieces")) {
      demo::Options one = a.options;
      one.Set("pieces", piece);
      const demo::Picture p = demo::MakePicture(a.maker, one);
      ASSERT_TRUE(p.dib) << a.path;
      int v[4] = {0, 0, 0, 0};
      ASSERT_EQ(std::sscanf(piece.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]), 4) << piece;
      const CDib* d = p.dib.get();
      const SBox all = AlphaBox(d, 0, 0, d->GetWidth(), d->GetHeight());
      ASSERT_FALSE(all.Empty()) << a.path << " " << piece;
      ++captions;
      EXPECT_GT(all.left, v[0]) << a.path << " " << piece;
      EXPECT_LT(all.right, v[0] + v[2] - 1) << a.path << " " << piece;
      EXPECT_GE(all.top, v[1]) << a.path << " " << piece;
      EXPECT_LT(all.bottom, v[1] + v[3]) << a.path << " " << piece;
    }
  }
  EXPECT_GT(captions, 0) << "no preview sheet in the list";
}

}  // namespace
