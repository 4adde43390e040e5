// A save made on each kind of screen of the demo game (the map, the search's
// text, the choice menu, a text in each window style) loads back onto the
// same screen: the same mode and step, the same picture, after the game has
// moved on elsewhere. Saves and loads go through the system menu, as the
// player makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "app/screens.h"
#include "assets/config.h"
#include "e2e/play.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

struct Region {
  int x, y, w, h;
};

struct Case {
  const char* name;
  const char* lead;                  // script that leads there (empty: New game)
  std::function<bool()> there;       // the screen to save on
  std::function<bool()> onward;      // a later text, where the load is made
  std::vector<Region> compare;       // what must look the same after the load
  uint8_t mode;
};

// Test names show the case's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool TextAt(int readIndex) { return harness::TextComplete() && g_scrEngine->readIndex == readIndex; }

// Clicks slot 1 of the open save or load page and answers yes.
void ChooseSlotOne(harness::GameRun& run, const std::function<CSlotPage*()>& page) {
  ASSERT_TRUE(run.RunUntil([&] { return page() && page()->state == 3; }, 4000));
  run.Click(16 + 150, 83 + 40);
  ASSERT_TRUE(run.RunUntil([&] { return page() && page()->state == 7; }, 3000));
  run.Click(349, 342);
}

void OpenMenuEntry(harness::GameRun& run, int entry) {
  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunUntil([] { return g_systemMenu && g_systemMenu->state == CSystemMenu::STEP_INPUT; }, 4000))
      << int(g_app->mode);
  const RECT r = g_systemMenu->entryRect[entry - 1];
  run.MoveTo(harness::CentreX(r), harness::CentreY(r));
  run.RunFor(300);
  harness::ClickCentre(run, r);
}

void SaveInSlotOne(harness::GameRun& run) {
  const uint8_t back = g_app->mode;
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(run, CSystemMenu::ENTRY_SAVE));
  ASSERT_NO_FATAL_FAILURE(ChooseSlotOne(run, [] { return g_saveScreen; }));
  ASSERT_TRUE(run.RunUntil([] { return g_saveScreen && g_saveScreen->state == 3; }, 4000));
  run.RightClick(100, 40);
  ASSERT_TRUE(run.RunUntilMode(back, 4000)) << int(g_app->mode);
}

std::vector<uint64_t> Looks(const harness::GameRun& run, const std::vector<Region>& regions) {
  std::vector<uint64_t> out;
  for (const Region& r : regions) out.push_back(run.WindowChecksum(r.x, r.y, r.w, r.h));
  return out;
}

class SaveLoad : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(SaveLoad, LoadsBackOntoTheSameScreen) {
  const Case& c = std::get<0>(GetParam());
  demo::DemoOptions d;
  d.packed = std::get<1>(GetParam());
  const std::string lead = c.lead;
  harness::GameRun run(harness::DemoGame(120000, d, [lead](const std::string& dir) {
    if (!lead.empty()) harness::WriteScript(dir, "script/lead.s", lead);
  }));
  if (!lead.empty()) {
    g_app->mode = MODE_IDLE;
    ASSERT_NO_FATAL_FAILURE(harness::StartScript("lead.s"));
  } else {
    ASSERT_NO_FATAL_FAILURE(harness::StartNewGame(run));
  }
  g_config.textSpeed = 100;
  g_config.cursorToButtons = 0;
  g_config.rightClickAction = 0;  // a right click in a text opens the menu
  play::Player p(run);
  ASSERT_TRUE(p.PlayUntil(c.there, 90000)) << p.Stuck();
  run.MoveTo(5, 5);
  run.RunFor(400);
  const uint8_t step = g_scrEngine->step, style = g_scrEngine->windowStyle;
  // The vertical style draws its click-wait icon at the pen.
  const int penX = g_scrEngine->penX, penY = g_scrEngine->penY;
  const std::string script = g_app->scriptName;
  const std::vector<uint64_t> before = Looks(run, c.compare);
  run.SaveFrames(std::string("saveload-") + c.name + "-saved");
  ASSERT_NO_FATAL_FAILURE(SaveInSlotOne(run));

  // The game moves on to another screen, then the save is loaded.
  ASSERT_TRUE(p.PlayUntil(c.onward, 60000)) << p.Stuck();
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(run, CSystemMenu::ENTRY_LOAD));
  ASSERT_NO_FATAL_FAILURE(ChooseSlotOne(run, [] { return g_loadScreen; }));
  ASSERT_TRUE(run.RunUntil(
      [&] { return !g_loadScreen && g_app->mode == c.mode && g_scrEngine->step == step; }, 8000))
      << int(g_app->mode) << " step " << int(g_scrEngine->step);
  run.MoveTo(5, 5);
  run.RunFor(600);
  EXPECT_EQ(g_scrEngine->windowStyle, style);
  if (style == 1) {
    EXPECT_EQ(g_scrEngine->penX, penX);
    EXPECT_EQ(g_scrEngine->penY, penY);
  }
  EXPECT_STRCASEEQ(g_app->scriptName, script.c_str());
  const std::vector<uint64_t> after = Looks(run, c.compare);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(after[i], before[i]) << "region " << i << " (" << c.compare[i].x << "," << c.compare[i].y << ")";
  if (::testing::Test::HasFailure()) run.SaveFrames(std::string("saveload-") + c.name + "-loaded");
}

// The stage above the message window, left of the window's buttons; the
// text layer left of the click-wait icon.
const std::vector<Region> kWindowed = {{0, 0, 700, 440}, {40, 490, 600, 100}};

// (The caption style has no menu and no buttons: nothing can be saved in it.)
const Case kCases[] = {
    {"Style0", "", [] { return TextAt(3); }, [] { return TextAt(5); }, kWindowed, MODE_MESSAGE},
    {"Style10", "", [] { return TextAt(5); }, [] { return TextAt(6); }, kWindowed, MODE_MESSAGE},
    {"Style1", "", [] { return TextAt(7); }, [] { return TextAt(11); }, {{0, 0, 400, 600}}, MODE_MESSAGE},
    // Waiting at the page mark that closes a vertical text: the icon stays
    // under the last column (the veil comes back at its own alpha, not at
    // the window level, so the picture is not compared).
    {"Style1PageWait", "",
     [] { return g_app->mode == MODE_PAGE_WAIT && g_scrEngine->windowStyle == 1 && g_scrEngine->readIndex == 6; },
     [] { return TextAt(11); }, {}, MODE_PAGE_WAIT},
    {"Map", "  OP_SET_PERSON 2, 2\n  OP_MAP_MOVE 0, 0\n",
     [] { return g_app->mode == MODE_MAP_MOVE && g_scrEngine->step == 2; }, [] { return TextAt(52); },
     {{0, 0, 700, 600}}, MODE_MAP_MOVE},
    {"Search", "  OP_LOAD_SCRIPT \"MAP00_1.s\"\n", [] { return TextAt(63); }, [] { return TextAt(65); },
     kWindowed, MODE_MESSAGE},
    {"Choice", "  OP_LOAD_SCRIPT \"choice.s\"\n",
     [] { return g_app->mode == MODE_CHOICE && g_scrEngine->step == 1; }, [] { return TextAt(82); },
     {{0, 0, 150, 430}, {0, 0, 800, 130}}, MODE_CHOICE},
};

INSTANTIATE_TEST_SUITE_P(Demo, SaveLoad, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Case, bool>>& i) {
                           return std::string(std::get<0>(i.param).name) +
                                  (std::get<1>(i.param) ? "Packed" : "Folders");
                         });

}  // namespace
