// The backlog played through the whole program: opening over the game,
// scrolling by buttons, wheel and keys, hover highlights, voice replay,
// closing, and the fades and the font it leaves behind.
#include <SDL.h>

#include <string>

#include "backlog_run.h"
#include "demo/pictures.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "scenario/voice_groups.h"

namespace {

using bltest::BacklogRun;
using bltest::Is;

enum Action { kButton5, kButton6, kButton7, kButton8, kWheelAway, kWheelToward };

TEST(BacklogArt, TheDemoSheetsCoverTheCellsTheScreenCuts) {
  ASSERT_NO_FATAL_FAILURE(harness::ExpectSheets(
      {{"backlog_base", 800, 600}, {"backlog_parts", 110, 224}, {"backlog_row", 718, 146}},
      harness::SheetSize::kAtLeast));
  // Every lit cell of the parts sheet holds something to draw.
  demo::Picture parts = demo::MakePicture("backlog_parts", {});
  for (const auto& cell : bltest::kCells) {
    int opaque = 0;
    for (int y = cell[1]; y < cell[1] + cell[3]; ++y)
      for (int x = cell[0]; x < cell[0] + cell[2]; ++x) opaque += (parts.dib->GetPixel(x, y) >> 24) != 0;
    EXPECT_GT(opaque, cell[2] * cell[3] / 4) << cell[0] << "," << cell[1];
  }
}

TEST(BacklogScroll, ButtonsAndWheelStayWithinThePagesAndOnlyAMoveSounds) {
  BacklogRun run;
  struct Case {
    int count;
    int startTop;  // -1: as opened
    Action action;
    int wantTop;
    bool sound;
  } cases[] = {
      // Nothing to scroll with five entries or fewer.
      {0, -1, kButton6, 0, false},
      {0, -1, kWheelToward, 0, false},
      {3, -1, kButton5, 0, false},
      {5, -1, kButton6, 0, false},
      {5, -1, kButton8, 0, false},
      {5, -1, kWheelAway, 0, false},
      // Six: one page back from the first.
      {6, -1, kButton5, 0, true},
      {6, -1, kButton6, 1, false},
      {6, 0, kButton6, 1, true},
      {6, -1, kWheelAway, 0, false},
      {6, -1, kWheelToward, 1, false},
      // Four at a time stops at either end.
      {12, 2, kButton7, 0, true},
      {12, 0, kButton7, 0, false},
      {12, 5, kButton8, 7, true},
      {12, 1, kButton8, 5, true},
      {12, 7, kButton6, 7, false},
      {12, 3, kWheelToward, 4, false},
      {12, 0, kWheelAway, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " top " << c.startTop << " action " << c.action);
    BacklogRun::ClearBacklog();
    BacklogRun::FillEntries(c.count);
    ASSERT_TRUE(run.Open());
    CBacklogScreen* s = BacklogRun::Screen();
    EXPECT_EQ(s->maxTopEntry, c.count - 5);
    EXPECT_EQ(s->topEntry, c.count > 5 ? c.count - 5 : 0);
    if (c.startTop >= 0) s->topEntry = c.startTop;
    BacklogRun::DropSe0();
    switch (c.action) {
      case kButton5: run.ClickButton(5); break;
      case kButton6: run.ClickButton(6); break;
      case kButton7: run.ClickButton(7); break;
      case kButton8: run.ClickButton(8); break;
      case kWheelAway: run.Wheel(1); run.RunFor(40); break;
      case kWheelToward: run.Wheel(-1); run.RunFor(40); break;
    }
    EXPECT_EQ(s->topEntry, c.wantTop);
    EXPECT_EQ(g_se[0] != nullptr, c.sound);
    ASSERT_TRUE(run.CloseByRightClick());
  }
}

TEST(BacklogScroll, TheFirstPageEndsBeforeTheNewestEntry) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  // Entries 245..248 hold 1..4 characters; the one before and the newest
  // are long, so a page showing either would show it.
  const std::string a = plat::Utf8ToCp932("あ");
  std::string longText;
  for (int i = 0; i < 20; ++i) longText += a;
  BacklogRun::SetEntry(244, longText.c_str());
  BacklogRun::SetEntry(249, longText.c_str());
  std::string t;
  for (int k = 0; k < 4; ++k) {
    t += a;
    BacklogRun::SetEntry(245 + k, t.c_str());
  }
  g_app->backlogCount = 250;
  ASSERT_TRUE(run.Open());
  EXPECT_EQ(BacklogRun::Screen()->topEntry, 245);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const bltest::SInk ink = bltest::FindInk(run.BackBuffer(), 0, 150 * k + 40, 736, 40);
    EXPECT_GT(ink.Width(), 24 * (k + 1) - 8);
    EXPECT_LE(ink.Width(), 24 * (k + 1));
  }
}

TEST(BacklogScroll, KeysMoveTheRowThenScrollWhileHeldButNotWithAShortBacklog) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  BacklogRun::FillEntries(40);
  ASSERT_TRUE(run.Open());
  CBacklogScreen* s = BacklogRun::Screen();
  ASSERT_EQ(s->topEntry, 35);

  // From no row, Down takes the first row and puts the cursor on it.
  run.KeyPress(SDL_SCANCODE_DOWN, 20);
  run.RunFor(60);
  EXPECT_EQ(s->cursorRow, 1);
  EXPECT_EQ(g_mouseState->x, 2 + 677);
  EXPECT_EQ(g_mouseState->y, 2 + 118);
  EXPECT_EQ(s->topEntry, 35);

  // Held on the first row, Up scrolls on every frame to the top and stays.
  run.KeyDown(SDL_SCANCODE_UP);
  run.RunFor(100);
  EXPECT_GT(35 - s->topEntry, 3) << "more than one entry while held";
  run.RunFor(600);
  EXPECT_EQ(s->topEntry, 0);
  run.KeyUp(SDL_SCANCODE_UP);
  run.RunFor(40);

  // Up from no row goes to the last row; Down on the last row scrolls.
  run.MoveTo(730, 300);
  run.RunFor(40);
  run.KeyPress(SDL_SCANCODE_UP, 20);
  run.RunFor(60);
  EXPECT_EQ(s->cursorRow, 4);
  EXPECT_EQ(s->topEntry, 0);
  run.KeyDown(SDL_SCANCODE_DOWN);
  run.RunFor(30);
  run.KeyUp(SDL_SCANCODE_DOWN);
  run.RunFor(40);
  EXPECT_GT(s->topEntry, 0);
  EXPECT_LE(s->topEntry, s->maxTopEntry);
  ASSERT_TRUE(run.CloseByRightClick());

  // Five entries: the keys neither move the row nor the cursor.
  BacklogRun::ClearBacklog();
  BacklogRun::FillEntries(5);
  run.MoveTo(730, 300);
  ASSERT_TRUE(run.Open());
  run.KeyPress(SDL_SCANCODE_DOWN, 20);
  run.RunFor(60);
  EXPECT_EQ(BacklogRun::Screen()->cursorRow, 0);
  EXPECT_EQ(g_mouseState->x, 730);
  ASSERT_TRUE(run.CloseByRightClick());
}

TEST(BacklogHover, AVoicedRowAndTheButtonsLightAndTheOldLightGoes) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  BacklogRun::FillEntries(8);  // page 3..6
  std::strcpy(g_app->backlogVoice[4], "min0001.ogg");
  std::strcpy(g_app->backlogVoice[5], "min0001.ogg");
  ASSERT_TRUE(run.Open());
  auto rowLit = [&](int row) { return Is(run.BackPixel(6, 150 * row + 140), bltest::kRowLitColour); };
  auto cellLit = [&](int b) {
    return Is(run.BackPixel(bltest::kCellPos[b - 5][0] + 4, bltest::kCellPos[b - 5][1] + 4), bltest::kCellColour[b - 5]);
  };
  auto hover = [&](int x, int y) {
    run.MoveTo(x, y);
    run.RunFor(30);
  };

  hover(400, 75);  // row 1: no voice
  EXPECT_EQ(BacklogRun::Screen()->cursorRow, 1);
  EXPECT_FALSE(rowLit(0));
  hover(400, 225);  // row 2: voiced
  EXPECT_TRUE(rowLit(1));
  hover(400, 375);  // straight on to row 3
  EXPECT_FALSE(rowLit(1));
  EXPECT_TRUE(rowLit(2));
  hover(772, 451);  // straight on to button 5
  EXPECT_FALSE(rowLit(2));
  EXPECT_TRUE(cellLit(5));
  hover(772, 494);  // straight on to button 6
  EXPECT_FALSE(cellLit(5));
  EXPECT_TRUE(Is(run.BackPixel(750, 430), bltest::kStripColour));
  EXPECT_TRUE(cellLit(6));
  hover(730, 300);  // nothing
  EXPECT_EQ(BacklogRun::Screen()->cursorRow, 0);
  EXPECT_FALSE(cellLit(6));
  ASSERT_TRUE(run.CloseByRightClick());

  // Without entries to scroll only the close button lights.
  BacklogRun::ClearBacklog();
  BacklogRun::FillEntries(3);
  ASSERT_TRUE(run.Open());
  hover(772, 451);
  EXPECT_EQ(BacklogRun::Screen()->cursorRow, 5);
  EXPECT_FALSE(cellLit(5));
  hover(770, 585);
  EXPECT_TRUE(cellLit(9));
  ASSERT_TRUE(run.CloseByRightClick());
}

TEST(BacklogVoice, TheVolumeAndTheGroupSwitchesFollowTheCodeTables) {
  const char* mainCodes[27] = {};
  const char* extraCodes[24] = {};
  mainCodes[3] = "aaa";
  mainCodes[14] = "bbb";
  mainCodes[15] = "ccc";
  extraCodes[6] = "ddd";
  extraCodes[7] = "eee";
  for (int i = 0; i < 28; ++i) g_config.voiceVolume[i] = static_cast<uint8_t>(i + 1);
  struct Case {
    const char* voice;
    uint8_t group1Off, group2Off;
    int want;
  } cases[] = {
      {"aaa0001.ogg", 0, 0, 4},   {"AAA0001.ogg", 0, 0, 4}, {"aaa0001.ogg", 1, 0, -1}, {"aaa0001.ogg", 0, 1, 4},
      {"bbb0001.ogg", 1, 0, -1},  {"bbb0001.ogg", 0, 1, 15}, {"ccc0001.ogg", 1, 0, 16}, {"ccc0001.ogg", 0, 1, -1},
      {"ddd0001.ogg", 1, 0, -1},  {"ddd0001.ogg", 0, 1, 28}, {"eee0001.ogg", 1, 0, 28}, {"eee0001.ogg", 0, 1, -1},
      {"zzz0001.ogg", 1, 1, 28},  {"aa", 1, 1, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.voice << " " << int(c.group1Off) << int(c.group2Off));
    g_config.voiceGroup1Off = c.group1Off;
    g_config.voiceGroup2Off = c.group2Off;
    EXPECT_EQ(VoiceGroupVolume(c.voice, mainCodes, extraCodes), c.want);
  }
  g_config.voiceGroup1Off = g_config.voiceGroup2Off = 0;
}

TEST(BacklogVoice, AClickOnAVoicedRowReplaysItUnlessSwitchedOff) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  // The demo's tables: "min" is main entry 0, "mob" extra entry 0 (both in
  // the first group); "zzz" is in neither.
  BacklogRun::SetEntry(0, "a", "", "min0001.ogg");
  BacklogRun::SetEntry(1, "b", "", "mob0001.ogg");
  BacklogRun::SetEntry(2, "c", "", "zzz0001.ogg");
  BacklogRun::SetEntry(3, "d");
  g_app->backlogCount = 4;
  ASSERT_TRUE(run.Open());
  struct Case {
    int row;
    uint8_t voiceOff, group1Off, group2Off;
    int volume;  // -1: nothing plays
  } cases[] = {
      {1, 0, 0, 0, 50}, {1, 1, 0, 0, -1}, {1, 0, 1, 0, -1}, {1, 0, 0, 1, 50}, {2, 0, 0, 1, 77},
      {2, 0, 1, 0, -1}, {3, 0, 1, 1, 77}, {3, 1, 0, 0, -1}, {4, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " off " << int(c.voiceOff) << int(c.group1Off)
                                    << int(c.group2Off));
    g_config.voiceOff = c.voiceOff;
    g_config.voiceGroup1Off = c.group1Off;
    g_config.voiceGroup2Off = c.group2Off;
    BacklogRun::DropVoice0();
    run.Click(400, 150 * (c.row - 1) + 75);
    run.RunFor(80);
    if (c.volume < 0) {
      EXPECT_EQ(g_voice[0], nullptr);
    } else {
      ASSERT_NE(g_voice[0], nullptr);
      EXPECT_FALSE(g_voice[0]->IsStopped());
      EXPECT_EQ(g_voiceVolume.load(), c.volume);
    }
    EXPECT_EQ(g_app->mode, MODE_BACKLOG);
  }
  g_config.voiceOff = g_config.voiceGroup1Off = g_config.voiceGroup2Off = 0;
  ASSERT_TRUE(run.CloseByRightClick());
}

TEST(BacklogVoice, ARightClickStopsTheReplayTheCloseButtonLetsItPlayOn) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  BacklogRun::SetEntry(0, "a", "", "min0001.ogg");
  g_app->backlogCount = 1;

  ASSERT_TRUE(run.Open());
  run.Click(400, 75);
  run.RunFor(80);
  ASSERT_NE(g_voice[0], nullptr);
  run.RightClick(400, 75);
  ASSERT_TRUE(run.RunUntil([] { return g_voice[0] == nullptr; }, 100));
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_IDLE; }, 1000));
  run.RunFor(60);  // the button up again

  ASSERT_TRUE(run.Open());
  run.Click(400, 75);
  run.RunFor(80);
  ASSERT_NE(g_voice[0], nullptr);
  BacklogRun::DropSe0();
  run.ClickButton(9);
  EXPECT_NE(g_se[0], nullptr) << "the close button sounds";
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_IDLE; }, 1000));
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_FALSE(g_voice[0]->IsStopped());
}

TEST(BacklogFades, TheyTakeTheirTimeEndOnTheFullPictureAndFreeTheSlots) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  BacklogRun::FillEntries(7);
  g_scrEngine->noTransitions = 0;

  const uint32_t opened = run.Now();
  ASSERT_TRUE(run.Open());
  const uint32_t shown = run.Now();
  EXPECT_GE(shown - opened, 1000u);
  EXPECT_LT(shown - opened, 1040u);
  ASSERT_NE(cdib[10], nullptr);
  EXPECT_TRUE(bltest::SamePixels(run.BackBuffer(), cdib[10])) << "the fade in ends on the page itself";

  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunUntil([] { return BacklogRun::Screen()->state == 3; }, 200));
  const uint32_t closing = run.Now();
  ASSERT_TRUE(run.RunUntil([] { return BacklogRun::Screen()->state == 4; }, 2000));
  EXPECT_GE(run.Now() - closing, 490u);
  EXPECT_LT(run.Now() - closing, 540u);
  EXPECT_TRUE(bltest::SamePixels(run.BackBuffer(), g_screenSnapshot));
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_IDLE; }, 100));
  for (int i = 10; i <= 47; ++i) EXPECT_EQ(cdib[i], nullptr) << i;
  EXPECT_EQ(g_backlogScreen, nullptr);

  // A stall that ends the fade in halfway still leaves the page whole (the
  // interlace reaches it only over many frames).
  g_app->prevMode = MODE_IDLE;
  g_app->mode = MODE_BACKLOG;
  ASSERT_TRUE(run.RunFor(200));
  ASSERT_EQ(BacklogRun::Screen()->state, 1);
  BacklogRun::Screen()->fadeStart -= 5000;
  ASSERT_TRUE(run.RunFrames(1));
  ASSERT_EQ(BacklogRun::Screen()->state, 2);
  EXPECT_TRUE(bltest::SamePixels(run.BackBuffer(), cdib[10]));
  ASSERT_TRUE(run.CloseByRightClick());

  // Ctrl runs each fade in one frame and is taken.
  run.KeyDown(SDL_SCANCODE_LCTRL);
  run.RunFor(20);
  cdib[CDIB_SCREEN]->FillRect(0, 0, 800, 600, bltest::kScreenColour);
  g_app->prevMode = MODE_IDLE;
  g_app->mode = MODE_BACKLOG;
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(BacklogRun::Screen()->state, 2);
  EXPECT_EQ(g_mouseState->ctrlKey, 0);
  run.KeyUp(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.CloseByRightClick());
}

TEST(BacklogClose, TheMessageFontOfTheWindowStyleComesBack) {
  BacklogRun run;
  BacklogRun::ClearBacklog();
  BacklogRun::SetEntry(0, (std::string("#s30#") + plat::Utf8ToCp932("大きい")).c_str());
  g_app->backlogCount = 1;
  struct Case {
    uint8_t style;
    int fontSize;
    int want;
  } cases[] = {{0, 20, 20}, {10, 28, 28}, {1, 20, 22}, {2, 20, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    g_scrEngine->windowStyle = c.style;
    g_scrEngine->fontSize = c.fontSize;
    ASSERT_TRUE(run.Open());
    ASSERT_TRUE(run.CloseByRightClick());
    EXPECT_EQ(g_glyphFont->cellHeight, c.want);
  }
  g_scrEngine->windowStyle = 0;
}

// The road from a message: Page Up opens the backlog with the messages read
// so far, a click replays the voice the message command recorded, and a
// right click goes back to the message that was waiting.
TEST(BacklogRoad, OpenedFromAMessageItShowsTheHistoryAndReturns) {
  BacklogRun run;
  g_config.textSpeed = 100;
  g_config.autoSpeed = 50;
  g_config.rightClickAction = 0;
  g_config.windowOpacity = 0;
  // A voice command names the voice of the next message once there is a
  // backlog, so the second message carries it.
  std::string src = "OP_MESSAGE \"＃ミナ\"\n";
  for (int i = 0; i < 7; ++i) {
    if (i == 1) src += "OP_VOICE 0, \"min0001\"\n";
    src += "OP_MESSAGE \"第" + std::to_string(i) + "の文\"\n";
  }
  src += "OP_HALT 0, 0, 0\n";
  BacklogRun::ClearBacklog();
  ASSERT_NO_FATAL_FAILURE(harness::PlayScript(src));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(run.RunUntil(harness::TextComplete, 3000)) << i;
    BacklogRun::DropVoice0();
    if (i < 5) {
      run.Click(400, 300);
      ASSERT_TRUE(run.RunUntil([] { return !harness::TextComplete(); }, 1000));
    }
  }
  ASSERT_EQ(g_app->backlogCount, 6);

  run.MoveTo(0, 0);
  run.KeyPress(SDL_SCANCODE_PAGEUP);
  ASSERT_TRUE(run.RunUntil([] { return g_backlogScreen && g_backlogScreen->state == 2; }, 3000));
  EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
  CBacklogScreen* s = BacklogRun::Screen();
  EXPECT_EQ(s->topEntry, 1);
  EXPECT_STREQ(g_app->backlogVoice[1], "min0001.ogg");
  BacklogRun::DropVoice0();
  run.Click(400, 75);
  run.RunFor(80);
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_FALSE(g_voice[0]->IsStopped());
  run.ClickButton(5);
  EXPECT_EQ(s->topEntry, 0);

  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_MESSAGE; }, 3000));
  EXPECT_EQ(g_voice[0], nullptr);
  run.RunFor(100);
  EXPECT_EQ(g_app->mode, MODE_MESSAGE) << "the right click that closed it opens nothing else";
  EXPECT_EQ(g_scrEngine->step, 3);
}

}  // namespace
