// The investigation screen on the engine alone: places with a banded mask
// (region k covers x 30k..30k+29), the click rules of each place, the
// zoomed view, the cursors and the guarded region codes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "harness/engine_fixture.h"
#include "platform/cursor.h"

extern const char* const g_investigateScripts[100];

namespace {

constexpr int kRegionY = 300;
int RegionX(int code) { return code * 30 + 15; }

class InvestigateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::SetArrowCursor();
    cdib[CDIB_BACK_BUFFER] = Solid(800, 600, 0x000000);
    e().noTransitions = 1;
    g_mouseState->x = g_mouseState->y = 0;
    g_mouseState->leftButton = g_mouseState->rightButton = g_mouseState->ctrlKey = 0;
    Write("system/search_p.bmp", Solid(220, 51, 0x808080), 32);
    for (int place = 0; place < 10; ++place) {
      for (const char kind : {'s', 'u'}) {
        const std::string base = "bmp/bg" + std::to_string(30 + place) + kind;
        Write(base + ".bmp", Solid(800, 600, kind == 's' ? 0x102030 + place : 0x405060 + place), 24);
        Write(base + "_m.bmp", BandedMask(), 24);
      }
      for (int code = 1; code < 10; ++code)
        WriteScript("INV" + std::to_string(place) + "_" + std::to_string(code) + ".s",
                    Assemble("  OP_SET_VAR 9, " + std::to_string(place * 10 + code) + "\n  OP_HALT 0, 0, 0\n"));
    }
  }
  void TearDown() override {
    plat::SetArrowCursor();
    EngineTest::TearDown();
  }

  static CDib* Solid(int w, int h, uint32_t colour) {
    CDib* d = new CDib();
    d->Create(nullptr, w, h, 32);
    d->FillRect(0, 0, w, h, colour);
    return d;
  }
  // Region code k (blue byte) in the band x 30k..30k+29, all rows; 0 elsewhere.
  static CDib* BandedMask() {
    CDib* d = Solid(800, 600, 0);
    for (int code = 1; code < 26; ++code) d->FillRect(code * 30, 0, 30, 600, static_cast<uint32_t>(code));
    return d;
  }
  void Write(const std::string& rel, CDib* d, int bits) {
    const std::string path = dir_ + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(demo::WriteBmp(path, *d, bits));
    delete d;
    plat::ForgetDirectoryListings();
  }

  // Enters the screen at the place and runs it up to the search step.
  void Enter(int place) {
    e().investigatePlace = static_cast<uint8_t>(place);
    g_app->mode = MODE_INVESTIGATE;
    e().step = 0;
    ToSearch();
  }
  void ToSearch() {
    for (int i = 0; i < 5 && e().step != 2; ++i) e().StepInvestigate();
    ASSERT_EQ(e().step, 2);
  }
  // Moves to (x, y), ticks once to find the region, then clicks.
  void ClickAt(int x, int y, bool right = false) {
    g_mouseState->x = x;
    g_mouseState->y = y;
    e().StepInvestigate();
    (right ? g_mouseState->rightButton : g_mouseState->leftButton) = 1;
    e().StepInvestigate();
  }
  // Runs step 3 and the loaded script's first command; the value it set.
  int RunRegionScript() {
    EXPECT_EQ(e().step, 3);
    e().StepInvestigate();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    e().vars[9] = -1;
    for (int i = 0; i < 3 && g_app->mode == MODE_SCRIPT; ++i) e().StepScript();
    return e().vars[9];
  }
};

enum Outcome { SCRIPT, ZOOM, IGNORED };

TEST_F(InvestigateTest, ClickRulesOfThePlainView) {
  struct Case {
    int place, code, clicks;
    Outcome outcome;
  } cases[] = {
      {1, 4, 0, SCRIPT}, {2, 1, 5, SCRIPT}, {5, 9, 0, SCRIPT}, {6, 1, 1, SCRIPT}, {7, 2, 0, SCRIPT},
      {9, 3, 2, SCRIPT}, {0, 2, 3, SCRIPT}, {0, 1, 0, SCRIPT}, {0, 1, 1, ZOOM},   {3, 1, 0, SCRIPT},
      {3, 1, 1, ZOOM},   {8, 1, 4, ZOOM},   {3, 2, 7, SCRIPT}, {8, 3, 0, SCRIPT}, {3, 4, 0, IGNORED},
      {8, 9, 0, IGNORED}, {4, 1, 0, SCRIPT}, {4, 1, 1, SCRIPT}, {4, 1, 2, ZOOM},  {4, 2, 3, SCRIPT},
      {4, 3, 0, IGNORED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << c.place << " code " << c.code << " clicks " << c.clicks);
    std::memset(e().hotspotClicks, 0, sizeof e().hotspotClicks);
    e().investigateZoomed = 0;
    e().hotspotClicks[c.code - 1] = static_cast<uint8_t>(c.clicks);
    Enter(c.place);
    ClickAt(RegionX(c.code), kRegionY);
    switch (c.outcome) {
      case SCRIPT:
        EXPECT_EQ(g_mouseState->leftButton, 0);
        EXPECT_EQ(RunRegionScript(), c.place * 10 + c.code);
        EXPECT_EQ(e().hotspotClicks[c.code - 1], c.clicks + 1);
        break;
      case ZOOM:
        EXPECT_EQ(e().investigateZoomed, 1);
        EXPECT_EQ(e().step, 0);
        EXPECT_EQ(e().hotspotClicks[c.code - 1], c.clicks);
        ToSearch();
        EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(5, 5) & 0xFFFFFF, 0x405060u + c.place);
        EXPECT_STREQ(g_app->pictureName[1], ("bg" + std::to_string(30 + c.place) + "u.bmp").c_str());
        break;
      case IGNORED:
        EXPECT_EQ(e().step, 2);
        EXPECT_EQ(g_mouseState->leftButton, 1);  // the click stays set
        EXPECT_EQ(e().hotspotClicks[c.code - 1], c.clicks);
        break;
    }
    g_mouseState->leftButton = 0;
  }
}

TEST_F(InvestigateTest, PlaceFourZoomsFromTheThirdClickOn) {
  Enter(4);
  EXPECT_STREQ(g_app->pictureName[1], "bg34s.bmp");
  for (int n = 1; n <= 2; ++n) {
    ClickAt(RegionX(1), kRegionY);
    EXPECT_EQ(RunRegionScript(), 41);
    EXPECT_EQ(e().hotspotClicks[0], n);
    g_app->mode = MODE_INVESTIGATE;
    ToSearch();
  }
  ClickAt(RegionX(1), kRegionY);
  EXPECT_EQ(e().investigateZoomed, 1);
  EXPECT_EQ(e().hotspotClicks[0], 2);
  ToSearch();
  // A region of the zoomed view runs its script whatever the place's rules.
  ClickAt(RegionX(5), kRegionY);
  EXPECT_EQ(RunRegionScript(), 45);
  EXPECT_EQ(e().investigateZoomed, 1);  // kept for the return
}

TEST_F(InvestigateTest, EdgesOfTheViews) {
  Enter(1);
  // The top 60 rows of the plain view find nothing, the mask has regions there.
  ClickAt(RegionX(2), 60);
  EXPECT_EQ(e().hotspotUnderMouse, 0);
  EXPECT_EQ(e().step, 2);
  g_mouseState->leftButton = 0;
  ClickAt(RegionX(2), 61);
  EXPECT_EQ(e().step, 3);

  // The zoomed view: inside a region, then the edges and the right button.
  struct Case {
    int x, y;
    bool right, leaves;
  } cases[] = {
      {RegionX(3), 87, false, false}, {RegionX(3), 86, false, true}, {80, 300, false, true},
      {720, 300, false, true},        {RegionX(3), 568, false, true}, {RegionX(3), 300, true, true},
      {30, 30, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.right ? " right" : " left"));
    e().investigateZoomed = 1;
    std::memset(e().hotspotClicks, 0, sizeof e().hotspotClicks);
    Enter(3);
    ClickAt(c.x, c.y, c.right);
    if (c.leaves) {
      EXPECT_EQ(e().investigateZoomed, 0);
      EXPECT_EQ(e().step, 0);
      EXPECT_EQ(g_mouseState->leftButton | g_mouseState->rightButton, 0);
      EXPECT_EQ(e().hotspotClicks[2], 0);
    } else {
      EXPECT_EQ(RunRegionScript(), 33);
    }
    g_mouseState->leftButton = g_mouseState->rightButton = 0;
  }
}

TEST_F(InvestigateTest, BadRegionCodesAndPlacesFindNothing) {
  // Codes past the counters or the script table, and places past the table.
  struct Case {
    int place, code;
  } cases[] = {{1, 21}, {1, 25}, {9, 12}, {0, 10}, {0, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << c.place << " code " << c.code);
    Enter(c.place);
    ClickAt(RegionX(c.code), kRegionY);
    EXPECT_EQ(e().hotspotUnderMouse, 0);
    EXPECT_EQ(e().step, 2);
    g_mouseState->leftButton = 0;
  }
  // A code of the next place's row is kept: place 0, code 11 runs INV1_1.
  Enter(0);
  ClickAt(RegionX(11), kRegionY);
  EXPECT_EQ(RunRegionScript(), 11);
  EXPECT_EQ(e().hotspotClicks[10], 1);

  // A place without a picture keeps nothing of the last one: a black stage.
  g_app->mode = MODE_INVESTIGATE;
  Enter(12);
  ASSERT_NE(cdib[1], nullptr);
  EXPECT_EQ(cdib[1]->GetPixel(400, 300) & 0xFFFFFF, 0u);
  EXPECT_EQ(cdib[2], nullptr);
  ClickAt(RegionX(2), kRegionY);
  EXPECT_EQ(e().hotspotUnderMouse, 0);
  EXPECT_EQ(e().step, 2);
  // Nor does a zoomed view at a place that has none.
  g_mouseState->leftButton = 0;
  e().investigateZoomed = 1;
  Enter(5);
  EXPECT_EQ(cdib[2], nullptr);
}

TEST_F(InvestigateTest, MagnifierCellFollowsTheRegionLeft) {
  CDib* sheet = Solid(220, 51, 0);
  const uint32_t cells[4] = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD};
  for (int k = 0; k < 4; ++k) sheet->FillRect(k * 55, 0, 55, 51, cells[k]);
  Write("system/search_p.bmp", sheet, 32);
  auto shown = [](int x, int y) { return cdib[CDIB_BACK_BUFFER]->GetPixel(x, y) & 0xFFFFFF; };

  Enter(0);
  g_mouseState->x = RegionX(1);
  g_mouseState->y = kRegionY;
  e().StepInvestigate();  // no region before: the plain cell
  EXPECT_EQ(shown(RegionX(1) + 2, kRegionY - 40), 0xAAu);
  e().StepInvestigate();  // over region 1 now
  EXPECT_EQ(shown(RegionX(1) + 2, kRegionY - 40), 0xBBu);
  e().hotspotClicks[0] = 1;  // region 1 of place 0 examined: its own cell, lower
  e().StepInvestigate();
  EXPECT_EQ(shown(RegionX(1) + 2, kRegionY - 10), 0xDDu);
  EXPECT_EQ(shown(RegionX(1) + 2, kRegionY - 40), 0x102030u);
  g_mouseState->y = 40;  // above the search area: the picture alone
  e().StepInvestigate();
  EXPECT_EQ(shown(RegionX(1) + 2, 10), 0x102030u);

  e().investigateZoomed = 1;
  Enter(0);
  g_mouseState->x = 40;
  g_mouseState->y = 300;
  e().StepInvestigate();  // outside the zoomed area: the leave cell
  EXPECT_EQ(shown(42, 260), 0xCCu);
}

// A 32x32 1-bit cursor: the left half black, the right half see-through, the
// hotspot at (3, 4); one row inverting.
std::string MonoCursor() {
  std::string f;
  auto u16 = [&f](uint32_t v) { f += char(v & 0xFF), f += char(v >> 8 & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(2), u16(1);
  f += char(32), f += char(32), f += char(0), f += char(0);
  u16(3), u16(4), u32(40 + 8 + 128 + 128), u32(22);
  u32(40), u32(32), u32(64), u16(1), u16(1), u32(0), u32(0), u32(0), u32(0), u32(2), u32(0);
  u32(0x000000), u32(0xFFFFFF);
  for (int row = 0; row < 32; ++row) u32(row == 31 ? 0xFFFFFFFF : 0);  // bottom-up: file row 31 is the top
  for (int row = 0; row < 32; ++row) u32(0xFFFF0000);                 // bytes 00 00 ff ff: right half masked
  return f;
}

TEST(CursorFile, DecodesAMonochromeCursor) {
  const std::string f = MonoCursor();
  plat::CursorImage img;
  ASSERT_TRUE(plat::DecodeCursorFile(reinterpret_cast<const uint8_t*>(f.data()), f.size(), &img));
  EXPECT_EQ(img.width, 32);
  EXPECT_EQ(img.height, 32);
  EXPECT_EQ(img.hotX, 3);
  EXPECT_EQ(img.hotY, 4);
  EXPECT_EQ(img.argb[5 * 32 + 2], 0xFF000000u);   // opaque black, left half
  EXPECT_EQ(img.argb[5 * 32 + 20], 0x00000000u);  // masked, right half
  EXPECT_EQ(img.argb[0 * 32 + 2], 0xFFFFFFFFu);   // white on the top row
  EXPECT_EQ(img.argb[0 * 32 + 20], 0xFF000000u);  // inverting: drawn black
}

TEST(CursorFile, RefusesMalformedFiles) {
  const std::string good = MonoCursor();
  struct Case {
    const char* what;
    size_t at;
    char value;
    size_t size;
  } cases[] = {
      {"an icon, not a cursor", 2, 1, 0},
      {"no entries", 4, 0, 0},
      {"offset past the end", 19, 0x7F, 0},
      {"compressed", 22 + 16, 1, 0},
      {"odd height", 22 + 8, 63, 0},
      {"bit depth 2", 22 + 14, 2, 0},
      {"truncated image", 0, 0, 22 + 200},
      {"truncated directory", 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string f = good;
    if (c.size) f.resize(c.size);
    else f[c.at] = c.value;
    plat::CursorImage img;
    EXPECT_FALSE(plat::DecodeCursorFile(reinterpret_cast<const uint8_t*>(f.data()), f.size(), &img));
  }
}

TEST_F(InvestigateTest, SearchCursorWhileSearchingArrowOnceAScriptStarts) {
  // No cursor file: the built-in cursor.
  Enter(1);
  e().StepInvestigate();
  EXPECT_EQ(plat::CurrentCursorKind(), plat::CURSOR_BUILT_IN);
  ClickAt(RegionX(2), kRegionY);
  e().StepInvestigate();
  EXPECT_EQ(plat::CurrentCursorKind(), plat::CURSOR_ARROW);

  // With the file in the working directory: read once for the whole visit.
  std::ofstream(dir_ + "/cursor1.cur", std::ios::binary) << MonoCursor();
  plat::ForgetDirectoryListings();
  g_app->mode = MODE_INVESTIGATE;
  Enter(1);
  e().StepInvestigate();
  EXPECT_EQ(plat::CurrentCursorKind(), plat::CURSOR_FILE);
  const int reads = plat::CursorFileReads();
  for (int i = 0; i < 5; ++i) e().StepInvestigate();
  EXPECT_EQ(plat::CursorFileReads(), reads);
  ClickAt(RegionX(2), kRegionY);
  e().StepInvestigate();
  EXPECT_EQ(plat::CurrentCursorKind(), plat::CURSOR_ARROW);
}

// Where a place has no picture (none in the table, or its file missing)
// the search runs on a black stage, so the magnifier leaves no trail.
TEST_F(InvestigateTest, APlaceWithoutAPictureIsSearchedOnBlack) {
  std::filesystem::remove(dir_ + "/bmp/bg31s.bmp");
  Write("system/search_p.bmp", Solid(220, 51, 0xFF808080), 32);
  CDib* back = cdib[CDIB_BACK_BUFFER];
  for (int place : {12, 1}) {
    SCOPED_TRACE(place);
    back->FillRect(0, 0, 800, 600, 0x777777);
    g_app->mode = MODE_INVESTIGATE;
    Enter(place);
    g_mouseState->x = 200;
    g_mouseState->y = 300;
    e().StepInvestigate();
    ASSERT_NE(back->GetPixel(210, 270) & 0xFFFFFF, 0u);  // the magnifier is drawn
    g_mouseState->x = 600;
    e().StepInvestigate();
    EXPECT_EQ(back->GetPixel(210, 270) & 0xFFFFFF, 0u) << "the magnifier left a trail";
    EXPECT_EQ(back->GetPixel(100, 100) & 0xFFFFFF, 0u);
  }
}

// The click count of a region stops at its top instead of wrapping to 0,
// which would make an examined region new again.
TEST_F(InvestigateTest, ClickCountsSaturate) {
  e().hotspotClicks[3] = 254;
  for (int want : {255, 255}) {
    Enter(1);
    ClickAt(RegionX(4), kRegionY);
    EXPECT_EQ(RunRegionScript(), 14);
    EXPECT_EQ(e().hotspotClicks[3], want);
  }
}

}  // namespace
