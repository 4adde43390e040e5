// The message steps on the engine alone, frame by frame through the App's
// tick: the text's pace, line breaks, skip and auto, speakers, the window's
// buttons, hiding, the right button, the other styles and the click wait.
#include <cstring>
#include <string>

#include "content/content_tables.h"
#include "harness/engine_fixture.h"
#include "platform/cp932.h"

namespace {

using harness::Replace;
using harness::Solid;

class MessageStepTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeGlyphFont();
    g_glyphFont->SetFont(24, 0);
    MakeKeyState();
    for (int slot : {CDIB_SCREEN, CDIB_STAGE, CDIB_BACK_BUFFER, CDIB_STAGE_COPY})
      Replace(cdib[slot], Solid(800, 600, 0xFF000000));
    Replace(g_dibWindowW, Solid(800, 120, 0));
    Replace(g_dibWindowText, Solid(800, 120, 0));
    g_config.textSpeed = 100;
    g_mouseState->x = g_mouseState->y = 0;
  }
  void TearDown() override {
    DeleteChannels();
    EngineTest::TearDown();
  }

  // Runs a script up to its first message step 3 (text complete).
  void ShowMessage(const std::string& src) {
    Start(src);
    for (int n = 0; n < 4000 && !(g_app->mode == MODE_MESSAGE && e().step == 3); ++n) Frame();
  }
};

TEST_F(MessageStepTest, TextSpeedPacesTheGlyphs) {
  g_config.textSpeed = 0;
  Start("OP_MESSAGE \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\"\n");
  FramesUntilMode(MODE_MESSAGE);
  for (int n = 0; n < 100 && e().step != 2; ++n) Frame();
  uint32_t lastChange = 0;
  int lastPos = e().textPos;
  int glyphs = 0;
  for (int n = 0; n < 200 && e().step != 3; ++n) {
    Frame();
    if (e().textPos != lastPos) {
      if (glyphs > 0) {
        EXPECT_GT(plat::TimeMs() - lastChange, 100u);
      }
      lastChange = plat::TimeMs();
      lastPos = e().textPos;
      ++glyphs;
    }
  }
  EXPECT_EQ(glyphs, 3);
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(g_app->backlogCount, 1);
}

TEST_F(MessageStepTest, FullSpeedOrAClickDrawsTheRestAtOnce) {
  Start("OP_MESSAGE \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\"\n");
  FramesUntilMode(MODE_MESSAGE);
  for (int n = 0; n < 100 && e().step != 2; ++n) Frame();
  Frame();
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(e().textPos, 6);

  g_config.textSpeed = 0;
  Start("OP_MESSAGE \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\"\n");
  FramesUntilMode(MODE_MESSAGE);
  for (int n = 0; n < 100 && e().step != 2; ++n) Frame();
  Frame();
  EXPECT_EQ(e().textPos, 2);
  g_mouseState->leftButton = 1;
  for (int n = 0; n < 3 && e().step != 3; ++n) Frame();
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(e().textPos, 6);
  EXPECT_EQ(g_mouseState->leftButton, 0);  // the click that drew the rest does not advance
}

TEST_F(MessageStepTest, LinesBreakAt46BytesKeepingNoLineStartCharacters) {
  std::string a23;
  for (int i = 0; i < 23; ++i) a23 += "\xE3\x81\x82";
  // 23 glyphs, then "。" (may not begin a line), then "い".
  ShowMessage("OP_MESSAGE \"" + a23 + "\xE3\x80\x82\xE3\x81\x84\"\n");
  EXPECT_EQ(e().lineCount, 1);
  EXPECT_EQ(e().penY, 16 + 35);
  EXPECT_GT(e().penX, 52);  // "い" stands on the second line
  EXPECT_LT(e().penX, 52 + 30);
  // "＄" breaks a line too.
  ShowMessage("OP_MESSAGE \"\xE3\x81\x82\xEF\xBC\x84\xE3\x81\x84\"\n");
  EXPECT_EQ(e().lineCount, 1);
  EXPECT_EQ(e().textPos, 6);
}

TEST_F(MessageStepTest, SkipAndAutoAdvance) {
  // Skip mode on an unread text without skip-all ends.
  e().skipMode = 1;
  e().readIndex = 3;
  g_config.textSpeed = 50;
  ShowMessage("OP_SET_READ_INDEX 3\nOP_MESSAGE \"abc\"\nOP_END\n");
  EXPECT_EQ(e().skipMode, 0);

  // Ctrl on a read text: drawn at once and advanced, the flag stays set.
  g_config.readFlags[4] = 1;
  g_mouseState->ctrlKey = 1;
  Start("OP_SET_READ_INDEX 4\nOP_MESSAGE \"abc\"\nOP_SET_VAR 1, 1\nOP_MESSAGE_HIDDEN 0, 0, \"x\"\n");
  FramesUntilMode(MODE_MESSAGE_HIDDEN, 100);
  EXPECT_EQ(e().vars[1], 1);
  g_mouseState->ctrlKey = 0;

  // Auto mode without a voice: on once 3000 - 30 x speed ms have passed.
  g_config.autoSpeed = 50;
  ShowMessage("OP_SET_READ_INDEX 5\nOP_MESSAGE \"abc\"\nOP_SET_VAR 2, 1\nOP_HALT 0, 0, 0\n");
  e().autoMode = 1;
  const uint32_t done = e().textDoneTime;
  FramesUntilMode(MODE_IDLE, 1000);
  EXPECT_EQ(e().vars[2], 1);
  EXPECT_GT(plat::TimeMs() - done, 1500u);
  EXPECT_LT(plat::TimeMs() - done, 1600u);
  EXPECT_EQ(g_config.readFlags[5], 1);
}

TEST_F(MessageStepTest, SpeakerNamesPickTheirPlate) {
  ShowMessage("OP_MESSAGE \"\xEF\xBC\x83\xE3\x83\x9F\xE3\x83\x8A\"\nOP_MESSAGE \"hi\"\n");
  EXPECT_EQ(e().speakerIndex, 1);
  EXPECT_STREQ(g_app->backlogSpeaker[0], "\x83\x7E\x83\x69");
  EXPECT_EQ(g_app->backlogCount, 1);
  std::free(e().speakerName);
  e().speakerName = nullptr;
  ShowMessage("OP_MESSAGE \"\xEF\xBC\x83nobody\"\nOP_MESSAGE \"hi\"\n");
  EXPECT_EQ(e().speakerIndex, 0);
  EXPECT_STREQ(e().speakerName, "nobody");
}

TEST_F(MessageStepTest, HiddenMessagesTakeThreeTicks) {
  Start("OP_SET_READ_INDEX 9\nOP_MESSAGE_HIDDEN 0, 0, \"x\"\nOP_SET_VAR 1, 1\n");
  FramesUntilMode(MODE_MESSAGE_HIDDEN);
  Frame();
  Frame();
  EXPECT_EQ(g_app->mode, MODE_MESSAGE_HIDDEN);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(g_app->backlogCount, 1);
  EXPECT_EQ(g_config.readFlags[9], 1);
}

TEST_F(MessageStepTest, AHoverChangeCostsOneTick) {
  g_config.textSpeed = 0;
  Start("OP_MESSAGE \"abc\"\n");
  FramesUntilMode(MODE_MESSAGE);
  Frame();
  const int before = e().step;
  g_mouseState->x = 750;  // the auto button
  g_mouseState->y = 495;
  Frame();
  EXPECT_EQ(e().hoveredButton, 2);
  EXPECT_EQ(e().step, before);
}

TEST_F(MessageStepTest, ButtonHitTests) {
  ShowMessage("OP_MESSAGE \"abc\"\n");
  g_app->backlogCount = 1;
  std::strcpy(g_app->backlogVoice[0], "min0001.ogg");
  g_config.skipAll = 1;
  struct Case {
    int x, y;
    uint8_t button;
  } cases[] = {
      {740, 464, 1}, {778, 479, 1}, {779, 479, 0}, {750, 495, 2}, {750, 520, 3}, {750, 540, 4},
      {750, 560, 5}, {750, 590, 6}, {690, 495, 7}, {690, 510, 8}, {690, 520, 9}, {750, 430, 10},
      {400, 300, 0},
  };
  for (const Case& c : cases) {
    g_mouseState->x = c.x;
    g_mouseState->y = c.y;
    EXPECT_EQ(e().HitTestWindowButton(), c.button) << c.x << "," << c.y;
  }
  auto at = [&](int x, int y) {
    g_mouseState->x = x;
    g_mouseState->y = y;
    return e().HitTestWindowButton();
  };
  g_config.skipAll = 0;
  EXPECT_EQ(at(750, 470), 0);  // skip is off on an unread text
  e().step = 2;
  EXPECT_EQ(at(690, 495), 0);  // hide waits for the text to be complete
  e().step = 3;
  g_app->backlogVoice[0][0] = 0;
  EXPECT_EQ(at(690, 520), 0);  // voice replay needs a voice
  e().sceneReplay = 1;
  EXPECT_EQ(at(750, 520), 0);
  EXPECT_EQ(at(750, 540), 0);
  EXPECT_EQ(at(750, 470), 1);
  e().skipMode = 1;
  EXPECT_EQ(at(750, 560), 0);  // nothing reacts while skipping
  e().skipMode = 0;
  e().windowStyle = 10;
  EXPECT_EQ(at(750, 430), 0);
}

TEST_F(MessageStepTest, ButtonsOpenTheirScreens) {
  ShowMessage("OP_MESSAGE \"abc\"\n");
  g_mouseState->x = 750;
  g_mouseState->y = 520;  // save
  Frame();                // the hover change
  g_mouseState->leftButton = 1;
  const uint32_t pressed = plat::TimeMs();
  FramesUntilMode(MODE_SAVE, 200);
  EXPECT_EQ(g_app->mode, MODE_SAVE);
  EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
  EXPECT_EQ(e().openedFromGame, 1);
  EXPECT_NE(g_screenSnapshot, nullptr);
  EXPECT_GE(plat::TimeMs() - pressed, 400u);  // the light fades in and out first

  // The exit button is dropped while the text is still drawn.
  g_config.textSpeed = 0;
  Start("OP_MESSAGE \"abcdefghij\"\n");
  FramesUntilMode(MODE_MESSAGE);
  for (int n = 0; n < 100 && e().step != 2 && e().step != 4; ++n) Frame();
  g_mouseState->x = 750;
  g_mouseState->y = 590;
  Frame();
  g_mouseState->leftButton = 1;
  Frame();
  EXPECT_EQ(e().buttonActive, 0);
  EXPECT_EQ(g_mouseState->leftButton, 0);
}

TEST_F(MessageStepTest, HidingAndShowingTheWindow) {
  ShowMessage("OP_MESSAGE \"abc\"\n");
  g_keyState->spaceKey = 1;
  Frame();
  EXPECT_EQ(e().windowHidden, 1);
  EXPECT_EQ(e().windowShown, 0);
  EXPECT_NE(g_screenSnapshot, nullptr);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);  // a hidden window does not advance
  g_mouseState->leftButton = 1;
  Frame();
  EXPECT_EQ(e().windowHidden, 0);
  EXPECT_EQ(e().windowShown, 1);
  EXPECT_EQ(g_screenSnapshot, nullptr);
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);  // that click only showed the window

  // With the right button set to hide, its press hides and stays hidden.
  g_config.rightClickAction = 1;
  g_mouseState->rightButton = 1;
  Frame();
  EXPECT_EQ(e().windowHidden, 1);
  Frame();
  EXPECT_EQ(e().windowHidden, 1);
  g_mouseState->rightButton = 1;
  Frame();
  EXPECT_EQ(e().windowHidden, 0);
}

TEST_F(MessageStepTest, TheRightButton) {
  ShowMessage("OP_MESSAGE \"abc\"\n");
  g_mouseState->rightButton = 1;
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SYSTEM_MENU);
  EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);

  e().sceneReplay = 1;
  ShowMessage("OP_MESSAGE \"abc\"\n");
  plat::SetBoxAnswerer([](const plat::RecordedBox&) { return plat::kIdCancel; });
  g_mouseState->rightButton = 1;
  Frame();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "\x92\x86\x92\x66\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48");
  EXPECT_EQ(Boxes()[0].buttons, plat::kBoxOkCancel);
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  plat::SetBoxAnswerer([](const plat::RecordedBox&) { return plat::kIdOk; });
  g_mouseState->rightButton = 1;
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);
  plat::SetBoxAnswerer(nullptr);
}

TEST_F(MessageStepTest, CaptionStyleCentresItsLines) {
  e().windowStyle = 2;
  // 36 + 2 + 40 bytes: longer than 70, split at the mark.
  std::string first, second;
  for (int i = 0; i < 18; ++i) first += "\xE3\x81\x82";
  for (int i = 0; i < 20; ++i) second += "\xE3\x81\x84";
  Start("OP_MESSAGE \"" + first + "\xEF\xBC\x84" + second + "\"\n");
  FramesUntilMode(MODE_MESSAGE);
  for (int n = 0; n < 3; ++n) Frame();
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(e().penY, 518 + 24);
  // No mark in a long text: one line, wrapped, and no runaway scan.
  Start("OP_MESSAGE \"" + std::string(100, 'c') + "\"\n");
  FramesUntilMode(MODE_MESSAGE);
  for (int n = 0; n < 3; ++n) Frame();
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(e().penY, 530 + 35);
}

TEST_F(MessageStepTest, VerticalColumnsAndThePageBreak) {
  e().windowStyle = 1;
  e().penX = 700;
  // "＄" starts a new column 42 to the left; the message ends one further.
  ShowMessage("OP_MESSAGE \"\xE3\x81\x82\xEF\xBC\x84\xE3\x81\x84\"\n");
  EXPECT_EQ(e().penX, 700 - 84);

  // "↓" in a skipped text still stops at the page wait and drops Ctrl.
  e().penX = 700;
  g_config.readFlags[2] = 1;
  g_mouseState->ctrlKey = 1;
  Start("OP_SET_READ_INDEX 2\nOP_MESSAGE \"\xE3\x81\x82\xE2\x86\x93\xE3\x81\x84\"\n");
  FramesUntilMode(MODE_PAGE_WAIT, 50);
  EXPECT_EQ(g_app->mode, MODE_PAGE_WAIT);
  EXPECT_EQ(g_mouseState->ctrlKey, 0);
  EXPECT_EQ(e().step, 3);
  g_mouseState->leftButton = 1;
  Frame();
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_EQ(e().step, 2);
}

TEST_F(MessageStepTest, TheWindowComposesOverTheScreen) {
  Replace(g_dibWindow, Solid(800, 120, 0xFF0000FF));  // opaque blue base
  Replace(g_dibWinName, Solid(160, 40, 0xFF00FF00));
  Replace(g_dibWName, Solid(256, 260, 0xFFFF0000));
  cdib[CDIB_SCREEN]->Fill(0xFF101010, nullptr);
  g_config.windowOpacity = 0;
  ShowMessage("OP_MESSAGE \"\xEF\xBC\x83\xE3\x83\x9F\xE3\x83\x8A\"\nOP_MESSAGE \"hi\"\n");
  Frame();
  CDib* back = cdib[CDIB_BACK_BUFFER];
  EXPECT_EQ(back->GetPixel(300, 300) & 0xFFFFFF, 0x101010u);  // the screen
  EXPECT_EQ(back->GetPixel(300, 590) & 0xFFFFFF, 0x0000FFu);  // the window base
  EXPECT_EQ(back->GetPixel(10, 445) & 0xFFFFFF, 0x00FF00u);   // the name plate
  EXPECT_EQ(back->GetPixel(30, 455) & 0xFFFFFF, 0xFF0000u);   // its name cell
  // A fully transparent window shows the screen through the base.
  g_config.windowOpacity = 100;
  Frame();
  EXPECT_EQ(back->GetPixel(300, 590) & 0xFFFFFF, 0x101010u);
}

TEST(VoicePause, FallsWithTheAutoSpeed) {
  struct Case {
    int speed;
    uint32_t ms;
  } cases[] = {{0, 5000}, {1, 3000}, {2, 1000}, {3, 989}, {51, 500}, {99, 10}, {100, 0}};
  for (const Case& c : cases) EXPECT_EQ(VoicePauseMs(c.speed), c.ms) << c.speed;
}

}  // namespace

namespace {

TEST_F(MessageStepTest, EveryButtonActs) {
  struct Case {
    int x, y;        // inside the button
    uint8_t mode;    // the mode it opens, or MODE_MESSAGE
    bool fades;      // lit and faded before it acts
  } cases[] = {
      {750, 520, MODE_SAVE, true},   {750, 540, MODE_LOAD, true},        {750, 560, MODE_CONFIG, true},
      {750, 590, MODE_EXIT_DIALOG, true}, {690, 510, MODE_BACKLOG, false}, {750, 430, MODE_NOTEBOOK, true},
  };
  for (const Case& c : cases) {
    ShowMessage("OP_MESSAGE \"abc\"\n");
    g_mouseState->x = c.x;
    g_mouseState->y = c.y;
    Frame();
    g_mouseState->leftButton = 1;
    const uint32_t pressed = plat::TimeMs();
    FramesUntilMode(c.mode, 200);
    EXPECT_EQ(g_app->mode, c.mode) << c.x << "," << c.y;
    EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
    EXPECT_EQ(e().buttonActive, 0);
    EXPECT_EQ(plat::TimeMs() - pressed >= 400, c.fades) << c.x << "," << c.y;
    g_app->mode = MODE_MESSAGE;
  }
  // Skip and auto stay lit and switch their mode on; a click ends them.
  g_config.skipAll = 1;
  for (int y : {470, 495}) {
    ShowMessage("OP_MESSAGE \"abc\"\nOP_HALT 0, 0, 0\n");
    g_mouseState->x = 750;
    g_mouseState->y = y;
    Frame();
    g_mouseState->leftButton = 1;
    for (int n = 0; n < 100 && e().buttonStep != 3; ++n) Frame();
    EXPECT_EQ(e().buttonStep, 3);
    EXPECT_EQ(y == 470 ? e().skipMode : e().autoMode, 1);
    g_mouseState->leftButton = 1;
    Frame();
    EXPECT_EQ(e().skipMode + e().autoMode, 0);
    EXPECT_EQ(e().buttonActive, 0);
  }
  // Hide acts at once.
  ShowMessage("OP_MESSAGE \"abc\"\n");
  g_mouseState->x = 690;
  g_mouseState->y = 495;
  Frame();
  g_mouseState->leftButton = 1;
  Frame();
  Frame();
  EXPECT_EQ(e().windowHidden, 1);
}

TEST_F(MessageStepTest, TheClickWaitIconBuildsUpThenFades) {
  Replace(g_dibCWait, Solid(480, 60, 0xFFFFFFFE));  // (all ones means "the fill colour")
  ShowMessage("OP_MESSAGE \"abc\"\n");
  EXPECT_EQ(e().clickWaitFrame, 0);
  int frames = 0;
  while (!g_clickWaitFading && frames < 400) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(g_clickWaitFading, 1);
  EXPECT_EQ(e().clickWaitFrame, 8);
  EXPECT_EQ(g_clickWaitLevel[7], 254);
  EXPECT_GE(plat::TimeMs() - e().textDoneTime, 8u * 80u);
  EXPECT_NE(cdib[CDIB_BACK_BUFFER]->GetPixel(690, 570) & 0xFFFFFF, 0u);
  const uint32_t fadeStart = e().clickWaitTime;
  while (g_clickWaitFading && frames < 800) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(g_clickWaitFading, 0);
  EXPECT_GE(plat::TimeMs() - fadeStart, 1000u);
  EXPECT_EQ(e().clickWaitFrame, 0);
  // Not drawn in auto mode.
  e().autoMode = 1;
  g_config.autoSpeed = 0;
  cdib[CDIB_SCREEN]->Fill(0xFF000000, nullptr);
  Frame();
  EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(690, 570) & 0xFFFFFF, 0u);
}

}  // namespace

namespace {

TEST_F(MessageStepTest, VoiceReplayHonoursTheCharacterSwitches) {
  struct Case {
    const char* voice;
    int group1Off, group2Off;
    bool plays;
  } cases[] = {
      {"min0001.ogg", 0, 0, true},  {"min0001.ogg", 1, 0, false}, {"MIN0001.ogg", 0, 1, true},
      {"mob0001.ogg", 1, 0, false}, {"mob0001.ogg", 0, 1, true},  {"mi", 0, 0, false},
  };
  for (const Case& c : cases) {
    ShowMessage("OP_MESSAGE \"abc\"\n");
    delete g_voice[0];
    g_voice[0] = nullptr;
    std::strcpy(g_app->backlogVoice[g_app->backlogCount - 1], c.voice);
    g_config.voiceGroup1Off = static_cast<uint8_t>(c.group1Off);
    g_config.voiceGroup2Off = static_cast<uint8_t>(c.group2Off);
    e().buttonActive = 1;
    e().pressedButton = 9;
    e().UpdateWindowButton(9);
    EXPECT_EQ(g_voice[0] != nullptr, c.plays) << c.voice << " " << c.group1Off << c.group2Off;
    EXPECT_EQ(e().buttonActive, 0);
  }
}

}  // namespace

namespace {

// A message skipped with Ctrl while the cursor rests on a window button
// leaves that button hovered; what follows has no such button under the
// cursor (the caption bar has none, a wait shows none), so a click there
// must act as a click and press nothing.
TEST_F(MessageStepTest, NoButtonStaysHoveredPastTheMessage) {
  struct Case {
    const char* what;
    const char* next;
    uint8_t mode;
  } cases[] = {
      {"caption", "OP_SET_READ_INDEX 2\nOP_WINDOW_STYLE 2\nOP_MESSAGE \"b\"\nOP_HALT 0, 0, 0\n", MODE_MESSAGE},
      {"timed wait", "OP_WAIT 100000\nOP_HALT 0, 0, 0\n", MODE_WAIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_config.readFlags[1] = 1;
    g_config.readFlags[2] = 0;
    e().windowStyle = 0;
    e().buttonActive = e().pressedButton = 0;
    g_mouseState->x = 750;  // on the load button
    g_mouseState->y = 520;
    g_mouseState->ctrlKey = 1;
    Start(std::string("OP_SET_READ_INDEX 1\nOP_MESSAGE \"a\"\n") + c.next);
    bool passedFirst = false;
    for (int n = 0; n < 2000; ++n) {
      if (g_app->mode == MODE_MESSAGE && e().hoveredButton != 0) passedFirst = true;
      if (passedFirst && g_app->mode == c.mode && (c.mode != MODE_MESSAGE || e().windowStyle == 2)) break;
      Frame();
    }
    ASSERT_TRUE(passedFirst);
    ASSERT_EQ(g_app->mode, c.mode);
    g_mouseState->ctrlKey = 0;
    for (int n = 0; n < 20 && c.mode == MODE_MESSAGE && e().step != 3; ++n) Frame();
    EXPECT_EQ(e().hoveredButton, 0);
    g_mouseState->leftButton = 1;
    Frame();
    Frame();
    EXPECT_EQ(e().buttonActive, 0);
    EXPECT_EQ(e().pressedButton, 0);
    if (c.mode == MODE_MESSAGE) {
      EXPECT_EQ(g_app->mode, MODE_IDLE);  // the click advanced the caption
    }
    g_mouseState->leftButton = 0;
  }
}

}  // namespace

namespace {

// "＄" right after a character kept at the end of a full line is the break
// that line takes anyway: never drawn, and no second break.
TEST_F(MessageStepTest, ABreakMarkAfterAKeptCharacterBreaksOnce) {
  struct Case {
    const char* what;
    int style;
    int glyphs;  // two-byte glyphs that fill the line or column
  } cases[] = {{"window", 0, 23}, {"vertical", 1, 23}, {"caption", 2, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (int i = 0; i < c.glyphs; ++i) text += "\xE3\x81\x82";
    text += "\xE3\x80\x82\xEF\xBC\x84X";  // the kept full stop, the mark, one more byte
    ShowMessage("OP_WINDOW_STYLE " + std::to_string(c.style) + "\nOP_MESSAGE \"" + text + "\"\nOP_HALT 0, 0, 0\n");
    ASSERT_EQ(g_app->mode, MODE_MESSAGE);
    EXPECT_EQ(e().lineBytes, 1) << "only the X is on the new line";
    if (c.style != 2) {
      EXPECT_EQ(e().lineCount, c.style == 1 ? 2 : 1);
    }
  }
}

}  // namespace
