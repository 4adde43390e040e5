// The window art builder: every sheet holds every cell the window cuts from
// it, in both looks.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "demo_window/window_art.h"
#include "gfx/dib.h"

namespace {

// Both looks go through the same checks: the pieces are indexed by path, then each needed sheet
// must exist and be at least as large as listed. Sheets the list does not name are ignored.
TEST(WindowArt, SheetsHoldEveryCellTheWindowCuts) {
  struct Need {
    const char* path;
    // Lower bounds, so a larger sheet passes. Where a size is written as a sum it is a far edge
    // less an origin: 20 + 128 - 3 is 145 wide and 448 + 26 - 442 is 32 high.
    int w, h;  // at least
  } needs[] = {
      {"system/window.bmp", 800, 120},    {"system/window_w.bmp", 800, 120},   {"system/window_l.bmp", 800, 120},
      {"system/window_p.bmp", 600, 62},   {"system/window_p3.bmp", 600, 62},   {"system/window2_p.bmp", 78, 314},
      {"system/win_menu.bmp", 80, 158},   {"system/c_wait.bmp", 480, 60},      {"system/click_wait00.bmp", 140, 18},
      {"system/click_wait01.bmp", 140, 18}, {"system/click_wait02.bmp", 140, 18}, {"system/click_wait03.bmp", 140, 18},
      {"system/w_name.bmp", 640, 260},    {"system/w_area.bmp", 1900, 160},    {"system/w_day.bmp", 432, 280},
      {"system/win_area_l.bmp", 190, 1},  {"system/gaiji.bmp", 240, 24},       {"system/window2.bmp", 800, 600},
      {"system/window2_w.bmp", 800, 600}, {"system/win_name.bmp", 20 + 128 - 3, 448 + 26 - 442},
  };
  for (demo_window::Look look : {demo_window::Look::kFlat, demo_window::Look::kDemo}) {
    std::map<std::string, const CDib*> made;
    const std::vector<demo_window::Piece> pieces = demo_window::MakeWindowArt(look);
    // The map only borrows the pictures; `pieces` owns them and has to outlive it.
    for (const demo_window::Piece& p : pieces) made[p.path] = p.dib.get();
    for (const Need& n : needs) {
      SCOPED_TRACE(n.path);
      // This has to stop the test: operator[] on a missing path would insert a null pointer, and
      // the size checks below would dereference it.
      ASSERT_TRUE(made.count(n.path));
      EXPECT_GE(made[n.path]->GetWidth(), n.w);
      EXPECT_GE(made[n.path]->GetHeight(), n.h);
    }
    // The clean text layers are clear: the window shows through them.
    for (const char* clean : {"system/window_w.bmp", "system/window2_w.bmp"})
      EXPECT_EQ(made[clean]->GetPixel(400, 60) >> 24, 0u) << clean;
  }
}

}  // namespace
