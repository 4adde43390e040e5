// The host scenes of the pieces nothing in the game enters, each called once
// per tick on the headless harness (the program parked, as a host parks it)
// with the demo's pictures for it and with none: the states each passes
// through (the scenes name them in the window title), where each hands the
// game on, and what the pictures show once they are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "demo/demo_title.h"
#include "demo/options.h"
#include "demo/pictures.h"
#include "diag/reach_scenes.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "scenario/scr_comment_dialog.h"
#include "scenario/scr_engine.h"
#include "screens/comment_dialog.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

// The demo's own pictures for the paths given, written into dir.
void WriteDemoPictures(const std::string& dir, const std::vector<std::string>& paths) {
  std::ifstream in(demo::DefaultDemoDataDir() + "/pictures.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<demo::AssetLine> lines;
  std::string error;
  ASSERT_TRUE(demo::ParseAssetList(text.str(), lines, error)) << error;
  for (const std::string& path : paths) {
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const demo::AssetLine& a) { return a.path == path; });
    ASSERT_NE(it, lines.end()) << path << " is not in the demo's list";
    harness::WritePicture(dir, path, it->maker.c_str(), it->options);
  }
}

// The demo's picture for a path, made as the generator makes it.
std::unique_ptr<CDib> DemoPicture(const std::string& path) {
  std::ifstream in(demo::DefaultDemoDataDir() + "/pictures.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<demo::AssetLine> lines;
  std::string error;
  if (!demo::ParseAssetList(text.str(), lines, error)) return nullptr;
  for (const demo::AssetLine& a : lines)
    if (a.path == path) return std::move(demo::MakePicture(a.maker, a.options).dib);
  return nullptr;
}

struct ReachCase {
  const char* name;
  TestSceneFn run;
  std::vector<std::string> pictures;
  // Pieces of the window title the scene shows, in this order.
  std::vector<std::string> milestones;
  uint8_t endMode;  // the App's mode once the ticks are over
  int ticks;
};

const std::vector<std::string> kSavePictures = {
    "bmp/bg01.bmp",      "system/save_base.bmp", "system/save_parts.bmp", "system/FilleNo.bmp",
    "system/number.bmp", "system/s_sam.bmp",     "system/curtain.bmp",    "system/s_day.bmp"};

std::vector<ReachCase> Cases() {
  return {
      // Stage, card, black and the stage again: the card starts over.
      {"gameover", RunGameOverScene, {"bmp/bg01.bmp", "system/g_o_base.bmp", "system/g_o_font.bmp"},
       {"gameover: the stage", "gameover: the card", "gameover: over", "gameover: the stage"}, harness::kParked, 300},
      {"logo-closing", RunLogoClosingScene,
       {"system/logo01.bmp", "system/logo02.bmp", "system/logo03.bmp", "system/logo04.bmp", "system/title_bg.bmp"},
       {"state 8", "state 9", "state 10", "state 11"}, MODE_TITLE, 300},
      {"save-states", RunSaveStatesScene, kSavePictures,
       {"state 1", "state 3", "state 6", "state 7", "state 9", "state 3", "state 12", "state 13"}, MODE_TITLE, 300},
      {"band", RunOverlayBandScene, {"bmp/bg01.bmp", "bmp/cloud.bmp", "bmp/noise.bmp"},
       {"band: bmp\\cloud.bmp", "band: bmp\\noise.bmp"}, harness::kParked, 300},
      {"comments", RunCommentDialogScene, {"bmp/bg01.bmp"},
       {"the slot page's dialog next", "the message window's dialog next", "comments: 1 [memo] 1 [note two]"},
       harness::kParked, 300},
  };
}

harness::Options ReachGame(const std::vector<std::string>* pictures) {
  harness::Options o;
  if (pictures) o.setup = [pictures](const std::string& dir) { WriteDemoPictures(dir, *pictures); };
  return o;
}

// A run whose program stands parked while the test calls a scene per tick,
// as the developer host does: until the App leaves the host's mode.
class ReachRun : public harness::GameRun {
 public:
  explicit ReachRun(const std::vector<std::string>* pictures) : harness::GameRun(ReachGame(pictures)) {
    ResetReachScenes();
    plat::RecordedDialogs().clear();
    // The user types into each dialog and answers OK.
    std::memset(g_slotComment, 0, sizeof g_slotComment);
    std::memset(g_scrComment, 0, sizeof g_scrComment);
    plat::SetDialogUser([](plat::HDLG d) {
      plat::EraseInDialog(d, 256);
      plat::TypeIntoDialog(d, plat::ViewDialog(d).resource == kCommentDialogResource &&
                                      plat::RecordedDialogs().size() % 2 == 0
                                  ? "memo"
                                  : "note two");
      plat::PressDialogButton(d, plat::IDOK);
    });
    harness::ParkForScreens();
    MoveTo(795, 595);
    RunFor(20);
  }
  ~ReachRun() {
    plat::SetDialogUser(nullptr);
    ResetReachScenes();
  }
  // One tick: the scene while the host would still call it, then the frame.
  void Tick(TestSceneFn scene, uint32_t ms) {
    if (hosting_ && g_app->mode == harness::kParked) hosting_ = scene(g_app->hwnd);
    RunFor(ms);
    const std::string title = Title();
    if (titles_.empty() || titles_.back() != title) titles_.push_back(title);
  }
  void Ticks(TestSceneFn scene, int n, uint32_t ms) {
    for (int i = 0; i < n; ++i) Tick(scene, ms);
  }
  // Ticks until pred holds (true) or n ticks pass.
  bool TickUntil(TestSceneFn scene, const std::function<bool()>& pred, int n, uint32_t ms) {
    for (int i = 0; i < n; ++i) {
      if (pred()) return true;
      Tick(scene, ms);
    }
    return pred();
  }
  std::string Title() const { return plat::WindowTitleUtf8(g_app->hwnd); }
  // The titles shown hold the milestones in order.
  ::testing::AssertionResult Passed(const std::vector<std::string>& milestones) const {
    size_t at = 0;
    for (const std::string& t : titles_)
      if (at < milestones.size() && t.find(milestones[at]) != std::string::npos) ++at;
    if (at == milestones.size()) return ::testing::AssertionSuccess();
    std::string seen;
    for (const std::string& t : titles_) seen += "\n  " + t;
    return ::testing::AssertionFailure() << "missing \"" << milestones[at] << "\"; titles:" << seen;
  }

 private:
  bool hosting_ = true;
  std::vector<std::string> titles_;
};

class EachReachScene : public ::testing::TestWithParam<ReachCase> {};

TEST_P(EachReachScene, PassesThroughItsStatesWithItsPictures) {
  const ReachCase& c = GetParam();
  ReachRun run(&c.pictures);
  run.Ticks(c.run, c.ticks, 40);
  EXPECT_TRUE(run.Passed(c.milestones)) << c.name;
  EXPECT_EQ(g_app->mode, c.endMode) << c.name;
  EXPECT_FALSE(run.Ended());
  // The save screen's panel is left through its fade back: no slot written.
  std::string bytes;
  EXPECT_FALSE(run.ReadFile("save/savefile00.sav", &bytes)) << c.name;
}

TEST_P(EachReachScene, PassesThroughItsStatesWithoutPictures) {
  const ReachCase& c = GetParam();
  ReachRun run(nullptr);
  run.Ticks(c.run, c.ticks, 40);
  EXPECT_TRUE(run.Passed(c.milestones)) << c.name;
  EXPECT_EQ(g_app->mode, c.endMode) << c.name;
  EXPECT_FALSE(run.Ended());
}

INSTANTIATE_TEST_SUITE_P(Scenes, EachReachScene, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReachCase>& i) {
                           std::string n = i.param.name;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

const ReachCase& Find(const char* name) {
  static const std::vector<ReachCase> all = Cases();
  for (const ReachCase& c : all)
    if (std::strcmp(c.name, name) == 0) return c;
  return all.front();
}

TEST(ReachScenes, TheHostFindsEachByItsName) {
  for (const STestScene& s : g_reachScenes) EXPECT_EQ(FindReachScene(s.name), s.run) << s.name;
  EXPECT_EQ(FindReachScene("rain"), nullptr);  // a bench scene is found by the other table
  EXPECT_EQ(FindReachScene(nullptr), nullptr);
}

// The card as the demo draws it: the caption cell stamped at 688,538 over
// the base, held, then black; its slots go when it ends.
TEST(ReachScenes, TheGameOverCardShowsItsCaptionAtItsPlaceThenGoesBlack) {
  const ReachCase& c = Find("gameover");
  ReachRun run(&c.pictures);
  std::unique_ptr<CDib> base = DemoPicture("system/g_o_base.bmp");
  ASSERT_TRUE(base);
  ASSERT_TRUE(run.TickUntil(c.run, [] { return g_scrEngine->step == 2; }, 200, 20));
  // The hold: the base everywhere but in the caption's cell, where ink lies.
  int inCell = 0;
  for (int y = 538; y < 564; ++y)
    for (int x = 688; x < 760; ++x) inCell += run.BackPixel(x, y) != (base->GetPixel(x, y) & 0xFFFFFF);
  EXPECT_GT(inCell, 20);
  for (const auto& p : {std::pair{400, 300}, {687, 550}, {761, 550}, {720, 537}, {720, 564}, {10, 10}})
    EXPECT_EQ(run.BackPixel(p.first, p.second), base->GetPixel(p.first, p.second) & 0xFFFFFF)
        << p.first << "," << p.second;
  ASSERT_TRUE(run.TickUntil(c.run, [&] { return run.Title().find("over (again") != std::string::npos; }, 400, 20));
  for (const auto& p : {std::pair{400, 300}, {720, 550}, {10, 10}}) EXPECT_EQ(run.BackPixel(p.first, p.second), 0u);
  EXPECT_EQ(cdib[1], nullptr);
  EXPECT_EQ(cdib[2], nullptr);
  EXPECT_EQ(g_app->mode, harness::kParked);
}

// The demo's fourth logo has no alpha: it still fades in over the first,
// stands whole through the hold and fades out again.
TEST(ReachScenes, TheLogoClosingShowsTheDemosFourthLogo) {
  const ReachCase& c = Find("logo-closing");
  ReachRun run(&c.pictures);
  std::unique_ptr<CDib> first = DemoPicture("system/logo01.bmp"), fourth = DemoPicture("system/logo04.bmp");
  ASSERT_TRUE(first && fourth);
  ASSERT_TRUE(run.TickUntil(c.run, [&] { return run.Title().find("state 10") != std::string::npos; }, 200, 20));
  run.Tick(c.run, 20);
  int fourths = 0, firsts = 0;
  for (int y = 5; y < 600; y += 40)
    for (int x = 5; x < 800; x += 40) {
      fourths += run.BackPixel(x, y) == (fourth->GetPixel(x, y) & 0xFFFFFF);
      firsts += run.BackPixel(x, y) == (first->GetPixel(x, y) & 0xFFFFFF);
    }
  EXPECT_EQ(fourths, 20 * 15);
  EXPECT_LT(firsts, 20 * 15);
}

// The band: the overlay's rows from 75 put opaque into y 110..489, one
// pixel further left every 166 ms; above and below the stage stays.
TEST(ReachScenes, TheBandMovesOnePixelLeftEvery166Ms) {
  const ReachCase& c = Find("band");
  ReachRun run(&c.pictures);
  std::unique_ptr<CDib> stage = DemoPicture("bmp/bg01.bmp"), cloud = DemoPicture("bmp/cloud.bmp");
  ASSERT_TRUE(stage && cloud);
  run.Tick(c.run, 1);
  const int s0 = g_scrEngine->overlayScroll;
  auto row = [&](int y) {
    std::vector<uint32_t> v;
    for (int x = 0; x < 800; ++x) v.push_back(run.BackPixel(x, y));
    return v;
  };
  for (int x : {0, 399, 799}) {
    EXPECT_EQ(run.BackPixel(x, 200), cloud->GetPixel((x + s0) % 960, 165) & 0xFFFFFF) << x;
    EXPECT_EQ(run.BackPixel(x, 109), stage->GetPixel(x, 109) & 0xFFFFFF) << x;
    EXPECT_EQ(run.BackPixel(x, 490), stage->GetPixel(x, 490) & 0xFFFFFF) << x;
  }
  const std::vector<uint32_t> before = row(300);
  run.Tick(c.run, 170);
  run.Tick(c.run, 1);
  EXPECT_EQ(g_scrEngine->overlayScroll, (s0 + 1) % 960);
  const std::vector<uint32_t> after = row(300);
  for (int x = 0; x < 799; ++x) ASSERT_EQ(after[size_t(x)], before[size_t(x) + 1]) << x;
}

// What the user types into each dialog lands in its own buffer, and a
// click opens both again.
TEST(ReachScenes, EachCommentDialogFillsItsOwnBuffer) {
  const ReachCase& c = Find("comments");
  ReachRun run(nullptr);
  run.Ticks(c.run, 60, 40);
  ASSERT_EQ(plat::RecordedDialogs().size(), 2u);
  EXPECT_STREQ(g_slotComment[0], "memo");
  EXPECT_STREQ(g_scrComment, "note two");
  run.Click(400, 300);
  run.Ticks(c.run, 60, 40);
  EXPECT_EQ(plat::RecordedDialogs().size(), 4u);
}

}  // namespace
