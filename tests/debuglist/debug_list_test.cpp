// The scene debug list, run on the headless harness with the program parked
// (no screen of its own) and the list driven frame by frame the way a
// developer host drives it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "assets/config.h"
#include "content/debug_content.h"
#include "demo/demo_title.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "screens/scene_debug_list.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

using harness::kParked;

// The expected texts are spelled as byte escapes, so they do not depend on the encoding of this
// source file. kAskOn is the question when a mark is set, kAskOff when it is removed.
const char kAskOn[] =
    "\x83\x60\x83\x46\x83\x62\x83\x4e\x82\xf0\x82\x6e\x82\x6d\x82\xc9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
const char kAskOff[] =
    "\x83\x60\x83\x46\x83\x62\x83\x4e\x82\xf0\x82\x6e\x82\x65\x82\x65\x82\xc9\x82\xb5\x82\xdc\x82\xb7\x82\xa9"
    "\x81\x48";
const char kCaption[] = "\x8a\x6d\x94\x46\x81\x49\x81\x48";

constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kRed = 0xFF0000;
constexpr int kUnnamed = 50;  // a row of the table without a script

// Entries 1 and 2 of the table must have names, since a null pointer cannot be added to a
// std::string. Both scripts hold nothing but OP_END, so a replay started from the list is over at
// once.
void WriteListGame(const std::string& dir) {
  harness::WritePicture(dir, "system/scene_Dug.bmp", "debug_list_base");
  harness::WritePicture(dir, "system/window.bmp", "window", harness::PictureOptions({{"w", "800"}, {"h", "120"}}));
  // Scripts 1 and 2 of the table load; script 3 is missing.
  harness::WriteScript(dir, std::string("script/") + g_debugScripts[1], "OP_END\n");
  harness::WriteScript(dir, std::string("script/") + g_debugScripts[2], "OP_END\n");
}

harness::Options ListFixture() {
  harness::Options o;
  o.setup = WriteListGame;
  return o;
}

int CentreX(int script) { return harness::CentreX(CSceneDebugList::CellOf(script)); }
int CentreY(int script) { return harness::CentreY(CSceneDebugList::CellOf(script)); }

class ListRun : public harness::GameRun {
 public:
  ListRun() : harness::GameRun(ListFixture()) {
    harness::ParkForScreens();
    g_scrEngine->noTransitions = 1;  // each fade ends on its first frame
    std::memset(g_config.debugReadFlags, 0, sizeof g_config.debugReadFlags);
    // The grid is six cells of 132 pixels, 792 in all, so x 795 lies outside it and the list opens
    // with no name hovered.
    MoveTo(795, 595);
    RunFor(20);
  }

  // One frame of the list, then one of the program unless the list has
  // just handed over to a mode of the game.
  void Frame(CSceneDebugList& list) {
    list.RunFrame(g_app->hwnd);
    if (g_app->mode == kParked) RunFrames(1);
  }
  // Frames until the list takes input.
  bool Open(CSceneDebugList& list) {
    // The limit of 20 frames turns a list that never gets ready into a failed check instead of an
    // endless loop. A list already in state 2 runs no frame.
    for (int i = 0; i < 20 && list.state != 2; ++i) Frame(list);
    return list.state == 2;
  }
  void Hover(CSceneDebugList& list, int x, int y) {
    MoveTo(x, y);
    // The program's own frames take in the new mouse position before the list's frame reads it.
    RunFor(20);
    Frame(list);
  }
  // A press of an SDL button held across one frame of the list.
  void Press(CSceneDebugList& list, int sdlButton) {
    // The press happens where the mouse already is, so the hovered script stays the same. The
    // list's frame runs between button down and button up and therefore sees the button held.
    const int x = g_mouseState->x, y = g_mouseState->y;
    ButtonDown(sdlButton, x, y);
    RunFor(20);
    Frame(list);
    ButtonUp(sdlButton, x, y);
    RunFor(20);
  }
  // The file's mere existence is the evidence, so ForgetConfig has to be called before the action
  // under test.
  bool ConfigWritten() const { return std::filesystem::exists(GameDir() + "/save/Config.dat"); }
  void ForgetConfig() const { std::filesystem::remove(GameDir() + "/save/Config.dat"); }
};

// Back-buffer pixels of a script's cell near the colour (the glyphs' solid
// strokes; the page itself is dark blue).
int CellPixels(const ListRun& run, int script, uint32_t colour) {
  const RECT r = CSceneDebugList::CellOf(script);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = run.BackPixel(x, y);
      bool near = true;
      for (int shift : {0, 8, 16}) {
        const int a = int(p >> shift & 0xFF), b = int(colour >> shift & 0xFF);
        near = near && (a > b ? a - b : b - a) <= 48;
      }
      n += near;
    }
  return n;
}

// --- geometry and tick marks -------------------------------------------------------

TEST(SceneDebugList, ScriptsLieInSixColumnsOfCellsAndUseTheFlagBeforeThem) {
  struct Case {
    int script;
    RECT cell;
    int flag;
  } cases[] = {
      {1, {0, 0, 132, 19}, 0},        {2, {132, 0, 264, 19}, 1},     {6, {660, 0, 792, 19}, 5},
      {7, {0, 19, 132, 38}, 6},       {50, {132, 152, 264, 171}, 49}, {173, {528, 532, 660, 551}, 172},
  };
  for (const Case& c : cases) {
    const RECT r = CSceneDebugList::CellOf(c.script);
    EXPECT_EQ(r.left, c.cell.left) << c.script;
    EXPECT_EQ(r.top, c.cell.top) << c.script;
    EXPECT_EQ(r.right, c.cell.right) << c.script;
    EXPECT_EQ(r.bottom, c.cell.bottom) << c.script;
    EXPECT_EQ(CSceneDebugList::FlagIndexOf(c.script), c.flag) << c.script;
  }
  // The tick marks fit the settings block's debug flags.
  EXPECT_LE(CSceneDebugList::FlagIndexOf(CSceneDebugList::kScripts) + 1, int(sizeof g_config.debugReadFlags));
  // Below the table, past its end and a gap inside it give the same null name, so callers need a
  // single check.
  EXPECT_EQ(CSceneDebugList::NameOf(0), nullptr);
  EXPECT_EQ(CSceneDebugList::NameOf(174), nullptr);
  EXPECT_EQ(CSceneDebugList::NameOf(kUnnamed), nullptr);
}

TEST(SceneDebugList, TheTableHoldsPlainAsciiScriptNames) {
  EXPECT_EQ(g_debugScripts[0], nullptr);
  int named = 0;
  for (int i = 1; i < kDebugScriptCount; ++i) {
    if (!g_debugScripts[i]) continue;
    ++named;
    // Accepts 0x21 to 0x7E, which rules out spaces and control characters. Bytes from 0x80 up fail
    // whether char is signed, making them negative, or unsigned, making them too large.
    for (const char* p = g_debugScripts[i]; *p; ++p) EXPECT_TRUE(*p > 0x20 && *p < 0x7F) << i;
    // Each names one of the demo's scenes, so the list can start it.
    std::string stem(g_debugScripts[i]);
    ASSERT_EQ(stem.substr(stem.size() - 2), ".s") << i;
    // Cutting the ending ".s" leaves the name the demo data uses with ".scr" instead.
    stem.resize(stem.size() - 2);
    EXPECT_TRUE(std::filesystem::exists(demo::DefaultDemoDataDir() + "/scripts/" + stem + ".scr")) << stem;
  }
  // Without this, a table holding nothing but gaps would pass, as the loop would check nothing.
  EXPECT_GT(named, 0);
}

TEST(SceneDebugList, HoverAndTickMarksPickEachNamesColour) {
  ListRun run;
  // Set before the list is opened, so the very first drawing must already show script 2 as ticked.
  g_config.debugReadFlags[CSceneDebugList::FlagIndexOf(2)] = 1;
  CSceneDebugList list;
  ASSERT_TRUE(run.Open(list));
  // Unticked white, ticked yellow; nothing red while nothing is hovered.
  EXPECT_GT(CellPixels(run, 1, kWhite), 0);
  EXPECT_EQ(CellPixels(run, 1, kYellow), 0);
  EXPECT_GT(CellPixels(run, 2, kYellow), 0);
  EXPECT_EQ(CellPixels(run, 2, kWhite), 0);
  EXPECT_EQ(CellPixels(run, 1, kRed) + CellPixels(run, 2, kRed), 0);

  // The steps run on one open list, so each also checks that the name lit before goes back to its
  // own colour. The edge cases follow RECT's rule that right is excluded: x 131 still belongs to
  // script 1, x 132 to script 2.
  struct Step {
    int x, y;
    int hovered;
  } steps[] = {
      {CentreX(1), CentreY(1), 1},
      {CentreX(2), CentreY(2), 2},
      {CentreX(kUnnamed), CentreY(kUnnamed), 0},  // a row without a script is nothing
      {131, 5, 1},                                // the cell's last column
      {132, 5, 2},                                // the next cell's first
      {795, 5, 0},                                // right of the grid
  };
  for (const Step& s : steps) {
    run.Hover(list, s.x, s.y);
    EXPECT_EQ(list.hovered, s.hovered) << s.x << "," << s.y;
    for (int script : {1, 2}) {
      const bool lit = script == s.hovered;
      EXPECT_EQ(CellPixels(run, script, kRed) > 0, lit) << script << " with " << s.hovered;
      // A hovered name must have no pixel of its normal colour left, so the red has to replace the
      // old text and not merely mix with it.
      EXPECT_EQ(CellPixels(run, script, script == 1 ? kWhite : kYellow) > 0, !lit) << script;
    }
  }
}

TEST(SceneDebugList, LeavingANameRestoresItsWholeCell) {
  ListRun run;
  CSceneDebugList list;
  ASSERT_TRUE(run.Open(list));
  const RECT r = CSceneDebugList::CellOf(1);
  // Taken before the red marks are painted, so the comparison at the end fails if either mark
  // survives anywhere in the 132x19 cell.
  const uint64_t clean = run.BackChecksum(r.left, r.top, 132, 19);
  // Marks in the cell beyond a name's first 100x17 pixels, as a long name
  // drawn red would leave them.
  CDib* back = cdib[CDIB_BACK_BUFFER];
  back->FillRect(r.left + 110, r.top + 2, 20, 10, 0xFF0000);
  back->FillRect(r.left + 2, r.top + 17, 100, 2, 0xFF0000);
  run.Hover(list, CentreX(1), CentreY(1));
  run.Hover(list, 795, 595);
  EXPECT_EQ(run.BackChecksum(r.left, r.top, 132, 19), clean);
}

// --- ticking ---------------------------------------------------------------------------

TEST(SceneDebugList, TickMarksChangeOnOkAndOnlyUntickingWritesTheSettings) {
  ListRun run;
  struct Case {
    const char* what;
    int sdlButton;
    uint8_t before;
    int answer;
    uint8_t after;
    const char* question;
    bool written;
  } cases[] = {
      {"tick, OK", SDL_BUTTON_RIGHT, 0, plat::kIdOk, 1, kAskOn, false},
      {"tick, Cancel", SDL_BUTTON_RIGHT, 0, plat::kIdCancel, 0, kAskOn, false},
      {"untick, OK", SDL_BUTTON_MIDDLE, 1, plat::kIdOk, 0, kAskOff, true},
      {"untick, Cancel", SDL_BUTTON_MIDDLE, 1, plat::kIdCancel, 1, kAskOff, false},
  };
  const int script = 2;
  const int flag = CSceneDebugList::FlagIndexOf(script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One run serves all four cases, so the mark is set afresh, the old settings file removed and
    // the answer chosen each time. A new list then draws the mark from its starting value.
    g_config.debugReadFlags[flag] = c.before;
    CSceneDebugList list;
    ASSERT_TRUE(run.Open(list));
    run.Hover(list, CentreX(script), CentreY(script));
    run.ForgetConfig();
    run.AnswerAll(c.answer);
    // The record of message boxes grows over the whole run, so the test compares counts and looks
    // at the last entry.
    const size_t boxes = run.Boxes().size();
    run.Press(list, c.sdlButton);
    const auto shown = run.Boxes();
    ASSERT_EQ(shown.size(), boxes + 1);
    const plat::RecordedBox& box = shown.back();
    EXPECT_EQ(box.text, c.question);
    EXPECT_EQ(box.caption, kCaption);
    EXPECT_EQ(box.buttons, plat::kBoxOkCancel);
    EXPECT_EQ(box.icon, plat::kIconQuestion);
    EXPECT_EQ(g_config.debugReadFlags[flag], c.after);
    EXPECT_EQ(run.ConfigWritten(), c.written);
    if (c.written) {
      std::string bytes;
      ASSERT_TRUE(run.ReadFile("save/Config.dat", &bytes));
      // Guards the index on the next line. The flag is found in the file at the same offset as in
      // SConfigData.
      ASSERT_GT(bytes.size(), offsetof(SConfigData, debugReadFlags) + size_t(flag));
      EXPECT_EQ(bytes[offsetof(SConfigData, debugReadFlags) + size_t(flag)], 0);
    }
    // The list shows the mark as it now stands, the name still lit.
    run.Hover(list, 795, 595);
    // Yellow shows only on a ticked name that is not hovered, which is why the mouse was moved off
    // the cell first.
    EXPECT_EQ(CellPixels(run, script, kYellow) > 0, c.after == 1);
    EXPECT_EQ(list.state, 2);
    EXPECT_EQ(g_app->mode, kParked);
  }
}

// Only the middle button is harmless here; a right click in the same two places leaves for the
// title.
TEST(SceneDebugList, AMiddleClickOnNothingAsksNothing) {
  ListRun run;
  CSceneDebugList list;
  ASSERT_TRUE(run.Open(list));
  for (const auto& [x, y] : {std::pair{795, 595}, std::pair{CentreX(kUnnamed), CentreY(kUnnamed)}}) {
    run.Hover(list, x, y);
    const size_t boxes = run.Boxes().size();
    run.Press(list, SDL_BUTTON_MIDDLE);
    EXPECT_EQ(run.Boxes().size(), boxes);
    EXPECT_EQ(list.state, 2);
  }
}

// --- leaving -----------------------------------------------------------------------------

TEST(SceneDebugList, ARightClickOnNoScriptFadesToTheTitle) {
  struct Case {
    const char* what;
    int x, y;
  } cases[] = {
      {"below the grid", 700, 580},
      {"a row without a script", CentreX(kUnnamed), CentreY(kUnnamed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own run, because the one before it ends in the title mode and no longer
    // parked.
    ListRun run;
    CSceneDebugList list;
    ASSERT_TRUE(run.Open(list));
    run.Hover(list, c.x, c.y);
    const size_t boxes = run.Boxes().size();
    run.Press(list, SDL_BUTTON_RIGHT);
    EXPECT_EQ(run.Boxes().size(), boxes);
    // Already set by the frame of the press itself: the marker takes the place of a script number
    // and says where the fade leads.
    EXPECT_EQ(list.hovered, CSceneDebugList::kToTitle);
    // With noTransitions set the fade needs few frames, so ten are plenty. The loop ends as soon
    // as the list changes the mode.
    for (int i = 0; i < 10 && g_app->mode == kParked; ++i) run.Frame(list);
    EXPECT_EQ(g_app->mode, MODE_TITLE);
    EXPECT_EQ(g_scrEngine->sceneReplay, 0);
    harness::ExpectSlots(1, 3, false);
  }
}

TEST(SceneDebugList, ALeftClickPlaysTheScriptAsAReplayFromBlack) {
  ListRun run;
  CSceneDebugList list;
  ASSERT_TRUE(run.Open(list));
  run.Hover(list, CentreX(2), CentreY(2));
  run.Press(list, SDL_BUTTON_LEFT);
  for (int i = 0; i < 10 && g_app->mode == kParked; ++i) run.Frame(list);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(g_scrEngine->sceneReplay, 1);
  ASSERT_NE(cdib[0], nullptr);
  // Slots 0 and 1 must hold the same picture over the full 800x600; the centre pixel then shows
  // that this picture is black, so the script starts without a trace of the list.
  EXPECT_EQ(harness::DibChecksum(cdib[0], 0, 0, 800, 600), harness::DibChecksum(cdib[1], 0, 0, 800, 600));
  EXPECT_EQ(cdib[1]->GetPixel(400, 300) & 0xFFFFFF, 0u);
  EXPECT_EQ(cdib[2], nullptr);
  EXPECT_EQ(cdib[3], nullptr);
  // The script's end leads to the scene replay list.
  EXPECT_TRUE(run.RunUntilMode(MODE_SCENE_REPLAY, 2000));
}

TEST(SceneDebugList, AScriptThatDoesNotLoadBringsTheListBack) {
  ListRun run;
  CSceneDebugList list;
  ASSERT_TRUE(run.Open(list));
  // Script 3 has a cell and a name and can be hovered like the others, so the failure only shows
  // when the list tries to load it.
  run.Hover(list, CentreX(3), CentreY(3));  // its file is missing
  run.Press(list, SDL_BUTTON_LEFT);
  ASSERT_TRUE(run.Open(list));
  EXPECT_EQ(g_app->mode, kParked);
}

TEST(SceneDebugList, BuildingStopsTheMusicAndPlainsTheMessageWindow) {
  ListRun run;
  // The music and the engine fields below all get values other than the expected ones, so each
  // check proves that building the list reset that field.
  g_bgm = new CBgmChannel();
  SetEngineMusicName("bgm01.ogg");
  std::strcpy(g_app->bgmName, "bgm01.ogg");
  g_scrEngine->windowStyle = 2;
  g_scrEngine->weatherOn = 1;
  g_scrEngine->step = 3;
  g_scrEngine->penX = 40;
  CSceneDebugList list;
  // A single frame has to do all of the resetting; the list is not yet asked to take input.
  run.Frame(list);
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(g_scrEngine->bgmName, nullptr);
  EXPECT_EQ(g_app->bgmName[0], 0);
  EXPECT_EQ(g_scrEngine->windowStyle, 0);
  EXPECT_EQ(g_scrEngine->weatherOn, 0);
  EXPECT_EQ(g_scrEngine->step, 0);
  EXPECT_EQ(g_scrEngine->penX, 0);
  ASSERT_NE(g_dibWindowText, nullptr);
  EXPECT_EQ(g_dibWindowText->GetWidth(), 800);
  // The text surface must equal the bare window picture over the whole 800x120 strip, so no text
  // or styling is left on it.
  EXPECT_EQ(harness::DibChecksum(g_dibWindowText, 0, 0, 800, 120), harness::DibChecksum(g_dibWindow, 0, 0, 800, 120));
}

}  // namespace
