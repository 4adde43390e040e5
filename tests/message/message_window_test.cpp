// Messages on screen, played through the whole program: the text drawn at the
// settings' speed, skipping and auto mode, the window composed in each style,
// the ten buttons, hiding the window, the click-wait icon and the wheel.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content/content_tables.h"
#include "gfx/glyph_font.h"
#include "harness/message_run.h"
#include "platform/clock.h"
#include "sound/sound_channel.h"

namespace {

using demo_window::LitCellColour;
using msgtest::Is;
using msgtest::MessageRun;

constexpr uint32_t kGrey = 0x303030;
// Five glyphs: あいうえお
const std::string kFive = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A";
// The text layer's first line as it stands on the back buffer.
constexpr int kLineX = 52, kLineY = 480 + 16, kLineW = 400, kLineH = 30;

void GreyScreen() {
  cdib[CDIB_SCREEN]->Fill(0xFF000000 | kGrey, nullptr);
  cdib[CDIB_BACK_BUFFER]->Fill(0xFF000000 | kGrey, nullptr);
}

std::string Message(const std::string& text) { return "OP_MESSAGE \"" + text + "\"\nOP_SET_VAR 1, 1\nOP_HALT 0, 0, 0\n"; }

TEST(MessageText, AppearsAGlyphAtATimeAndAllAtOnceOnAClick) {
  MessageRun run;
  GreyScreen();
  g_config.textSpeed = 50;
  run.Play(Message(kFive));
  // Each glyph comes more than 100 - 50 ms after the one before, within a few
  // ticks of that, and the text on screen grows with it.
  std::vector<std::pair<uint32_t, int>> steps;
  std::vector<int> ink;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        const int pos = g_scrEngine->textPos;
        if (g_app->mode == MODE_MESSAGE && pos > 0 && (steps.empty() || steps.back().second != pos)) {
          steps.push_back({plat::TimeMs(), pos});
          ink.push_back(run.InkPixels(kLineX, kLineY, kLineW, kLineH));
        }
        return g_scrEngine->step == 3;
      },
      3000));
  ASSERT_EQ(steps.size(), 5u);
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].second, 2 * int(i + 1));
    EXPECT_GT(steps[i].first - steps[i - 1].first, 50u);
    EXPECT_LE(steps[i].first - steps[i - 1].first, 50u + 20u);
    EXPECT_GT(ink[i], ink[i - 1]) << "glyph " << i;
  }
  EXPECT_EQ(g_app->backlogCount, 1);

  // At speed 0 a click draws the rest in one tick; it does not advance.
  g_config.textSpeed = 0;
  run.Play(Message(kFive + kFive));
  ASSERT_TRUE(run.RunUntil([] { return g_scrEngine->textPos == 4; }, 3000));
  run.Click(400, 300);
  std::vector<int> seen;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        seen.push_back(g_scrEngine->textPos);
        return g_scrEngine->step == 3;
      },
      100));
  EXPECT_EQ(seen.back(), 20);
  for (int pos : seen) EXPECT_TRUE(pos == 4 || pos == 20) << pos;
  ASSERT_TRUE(run.RunFor(200));
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_EQ(g_scrEngine->vars[1], 0);
  run.Click(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_IDLE, 500));
  EXPECT_EQ(g_scrEngine->vars[1], 1);
}

TEST(MessageText, ReadTextsSkipWithCtrlOrSkipModeUnreadOnlyWithSkipAll) {
  struct Case {
    bool read, ctrl, skipMode, skipAll;
    bool skipped;
  } cases[] = {
      {true, true, false, false, true},   {true, false, true, false, true},  {false, true, false, false, false},
      {false, false, true, false, false}, {false, true, false, true, true},  {false, false, true, true, true},
      {true, false, false, false, false},
  };
  MessageRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "read " << c.read << " ctrl " << c.ctrl << " skip mode " << c.skipMode
                                      << " skip-all " << c.skipAll);
    g_config.textSpeed = 0;
    g_config.readFlags[7] = c.read;
    g_config.skipAll = c.skipAll;
    g_scrEngine->skipMode = c.skipMode;
    if (c.ctrl) run.KeyDown(SDL_SCANCODE_LCTRL);
    run.Play("OP_SET_READ_INDEX 7\n" + Message(kFive));
    ASSERT_TRUE(run.RunFor(200));
    EXPECT_EQ(g_app->mode, c.skipped ? MODE_IDLE : MODE_MESSAGE);
    EXPECT_EQ(g_config.readFlags[7] != 0, c.read || c.skipped);
    // Skip mode on a text it may not skip ends at once.
    if (c.skipMode) {
      EXPECT_EQ(g_scrEngine->skipMode, c.skipped ? 1 : 0);
    }
    if (c.ctrl) run.KeyUp(SDL_SCANCODE_LCTRL);
    ASSERT_TRUE(run.RunFrames(1));
    g_scrEngine->skipMode = 0;
  }
}

TEST(MessageText, AutoModeWaitsForTheVoiceAndAClickEndsIt) {
  MessageRun run;
  g_scrEngine->autoMode = 1;
  run.Play(Message("#v(0)min0001#" + kFive));
  uint32_t voiceFrom = 0;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        if (!voiceFrom && g_voice[0]) voiceFrom = plat::TimeMs();
        return g_app->mode == MODE_IDLE;
      },
      3000));
  ASSERT_NE(voiceFrom, 0u) << "the in-text voice played";
  const uint32_t waited = plat::TimeMs() - voiceFrom;
  EXPECT_GE(waited, uint32_t(msgtest::kShortVoiceMs) - 30);
  EXPECT_LT(waited, uint32_t(msgtest::kShortVoiceMs) + 300);
  EXPECT_EQ(g_voice[0], nullptr) << "the stopped voice is deleted";

  // Without a voice: 3000 - 30 x auto speed ms after the text is complete.
  g_config.autoSpeed = 90;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  const uint32_t done = g_scrEngine->textDoneTime;
  ASSERT_TRUE(run.UntilMode(MODE_IDLE, 1000));
  EXPECT_GT(plat::TimeMs() - done, 300u);
  EXPECT_LT(plat::TimeMs() - done, 320u);

  // A click ends auto mode and does not advance the text.
  g_config.autoSpeed = 0;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  run.Click(400, 300);
  ASSERT_TRUE(run.RunFor(200));
  EXPECT_EQ(g_scrEngine->autoMode, 0);
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  g_scrEngine->autoMode = 0;
}

TEST(MessageText, AnInTextVoiceLetsThePreviousOneFinishUnlessClicked) {
  MessageRun run;
  g_config.stopVoiceOnAdvance = 0;  // the voice outlives its text
  const std::string voiced = "#v(0)min0001#" + kFive;
  run.Play("OP_MESSAGE \"" + voiced + "\"\nOP_MESSAGE \"" + voiced + "\"\nOP_HALT 0, 0, 0\n");
  ASSERT_TRUE(run.UntilTextComplete());
  ASSERT_NE(g_voice[0], nullptr);
  CVoiceChannel* first = g_voice[0];
  run.Click(400, 300);
  // The second text waits in the voice step while the first voice plays.
  ASSERT_TRUE(run.UntilMode(MODE_VOICE, 200));
  const uint32_t from = plat::TimeMs();
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_app->mode, MODE_VOICE);
  EXPECT_EQ(g_voice[0], first);
  // A click cuts it short: the new voice starts and the drawing goes on.
  run.Click(400, 300);
  ASSERT_TRUE(run.UntilTextComplete(200));
  EXPECT_LT(plat::TimeMs() - from, uint32_t(msgtest::kShortVoiceMs) - 100);
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_FALSE(g_voice[0]->IsStopped());
  EXPECT_EQ(g_scrEngine->textPos, int(voiced.size()) - 3 * 5 + 2 * 5);  // the whole cp932 text
}

TEST(MessageText, TheWheelTowardThePlayerAdvances) {
  MessageRun run;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  run.Wheel(-1);
  ASSERT_TRUE(run.UntilMode(MODE_IDLE, 200));
  EXPECT_EQ(g_scrEngine->vars[1], 1);
}

TEST(MessageText, MarksAndLeadBytesAtTheEndNeverRunPastTheText) {
  MessageRun run;
  // A lone lead byte, a custom-glyph mark without its digits, a mark at the
  // very end, an in-text command and a ruby group left open.
  const char* texts[] = {"ab\\x82", "\xE3\x81\x82\\x81\\xE8" "0", "\xE3\x81\x82\\x81\\xE8", "\xE3\x81\x82#s", "<\xE3\x81\x82<"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    run.Play(Message(t));
    ASSERT_TRUE(run.UntilTextComplete(500));
    EXPECT_LE(g_scrEngine->textPos, int(std::strlen(g_scrEngine->messageText)));
    run.Click(400, 300);
    ASSERT_TRUE(run.UntilMode(MODE_IDLE, 500));
  }
}

TEST(MessageText, CustomGlyphsFollowTheirCharacter) {
  using demo_window::GaijiColour;
  MessageRun run;
  // "あ∬03い": cell 3 two pixels after あ, い 26 further on.
  run.Play(Message("\xE3\x81\x82\\x81\\xE8" "03\xE3\x81\x84"));
  ASSERT_TRUE(run.UntilTextComplete());
  EXPECT_TRUE(Is(run.Back(52 + 24 + 2 + 12, kLineY + 12), GaijiColour(3)));
  EXPECT_EQ(g_scrEngine->lineBytes, 8);
  run.Click(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_IDLE, 500));

  // Vertical: under the character's 22-pixel cell, the next one below it.
  for (CDib** d : {&g_dibWindowText, &g_dibWindowW}) {
    delete *d;
    *d = new CDib();
    (*d)->Create(nullptr, 800, 600, 32);
  }
  g_glyphFont->SetFont(22, 1);
  g_scrEngine->windowStyle = 1;
  g_scrEngine->penX = 700;
  run.Play(Message("\xE3\x81\x82\\x81\\xE8" "03\xE3\x81\x84"));
  ASSERT_TRUE(run.UntilTextComplete());
  EXPECT_TRUE(Is(run.Back(700 - 2 + 12, 12 + 22 + 12), GaijiColour(3)));
  EXPECT_EQ(g_scrEngine->penY, 12 + 22 + 24 + 22);
}

// --- the window ----------------------------------------------------------

// Hit rectangles (right and bottom outside) and where the lit cells go.
struct ButtonPlace {
  int button;
  RECT hit;
  int litX, litY;
};
const ButtonPlace kWindowButtons[10] = {
    {1, {740, 464, 779, 480}, 730, 458},  {2, {737, 489, 783, 504}, 730, 482},  {3, {737, 512, 782, 526}, 730, 504},
    {4, {737, 534, 782, 549}, 730, 528},  {5, {740, 556, 792, 572}, 730, 550},  {6, {740, 578, 778, 595}, 730, 570},
    {7, {687, 492, 703, 503}, 687, 492},  {8, {687, 505, 703, 516}, 687, 505},  {9, {687, 518, 703, 529}, 687, 518},
    {10, {737, 405, 780, 453}, 728, 400},
};
const ButtonPlace kVerticalButtons[9] = {
    {1, {757, 402, 775, 426}, 742, 394}, {2, {753, 440, 780, 458}, 742, 432}, {3, {755, 471, 779, 490}, 742, 462},
    {4, {755, 504, 778, 522}, 742, 496}, {5, {751, 532, 782, 555}, 742, 526}, {6, {757, 562, 774, 586}, 742, 554},
    {7, {757, 329, 773, 340}, 742, 320}, {8, {757, 353, 773, 364}, 742, 344}, {9, {757, 377, 773, 388}, 742, 368},
};

// The button under each inner corner of its rectangle, none just outside.
void ExpectRectangle(const ButtonPlace& b) {
  auto at = [](int x, int y) {
    g_mouseState->x = x;
    g_mouseState->y = y;
    return int(g_scrEngine->HitTestWindowButton());
  };
  const RECT& r = b.hit;
  EXPECT_EQ(at(r.left, r.top), b.button);
  EXPECT_EQ(at(r.right - 1, r.bottom - 1), b.button);
  EXPECT_NE(at(r.right, r.top), b.button);
  EXPECT_NE(at(r.left - 1, r.top), b.button);
  EXPECT_NE(at(r.left, r.bottom), b.button);
  EXPECT_NE(at(r.left, r.top - 1), b.button);
}

struct Probe {
  int x, y;
  uint32_t colour;
  const char* what;
};

void ExpectProbes(const MessageRun& run, const std::vector<Probe>& probes) {
  for (const Probe& p : probes)
    EXPECT_TRUE(Is(run.Back(p.x, p.y), p.colour))
        << p.what << " at " << p.x << "," << p.y << ": " << std::hex << run.Back(p.x, p.y) << " not " << p.colour;
}

// A named message with the day and area plates on.
void ShowNamedMessage(MessageRun& run, int style) {
  GreyScreen();
  CScrEngine& e = *g_scrEngine;
  e.windowStyle = uint8_t(style);
  e.day = 3;
  e.backgroundShown = 1;
  e.backgroundIndex = 12;
  e.platesOn = 1;
  run.Play("OP_MESSAGE \"\xEF\xBC\x83\xE3\x83\x9F\xE3\x83\x8A\"\n" + Message(kFive));  // ＃ミナ
  ASSERT_TRUE(run.UntilTextComplete());
  ASSERT_TRUE(run.RunFrames(1));
}

TEST(MessageWindow, ComposesInTheOrderOfEachStyle) {
  using namespace demo_window;
  MessageRun run;
  ShowNamedMessage(run, 0);
  ASSERT_EQ(g_scrEngine->speakerIndex, 1);
  ExpectProbes(run, {
                        {400, 300, kGrey, "the screen"},
                        {300, 590, kBaseColour, "the window base"},
                        {300, 482, kLinesColour, "the lines over the base"},
                        {100, 485, kNamePlateColour, "the name plate over the base"},
                        {3, 470, kNameFrameColour, "the plate's frame"},
                        {60, 460, NameCellColour(1), "the speaker's name cell"},
                        {230, 60, kAreaPlateColour, "the area plate"},
                        {60, 42, kAreaLineColour, "the area line"},
                        {100, 50, AreaCellColour(12), "the area cell"},
                        {100, 20, DayCellColour(3), "the day cell"},
                        {760, 420, NotebookNormalColour(false), "the notebook"},
                        {760, 450, kMenuColour, "the menu over the notebook"},
                        {760, 590, kMenuColour, "the menu over the base"},
                        {724, 590, kBaseColour, "the base beside the menu"},
                    });
  EXPECT_GT(run.InkPixels(kLineX, kLineY, kLineW, kLineH), 50) << "the text";
  // The same composition each tick: the window does not build up.
  const uint64_t sum = run.BackChecksum(0, 400, 658, 200);
  ASSERT_TRUE(run.RunFrames(3));
  EXPECT_EQ(run.BackChecksum(0, 400, 658, 200), sum);
  // The click-wait icon's first cell joins after 80 ms, added to the base.
  const long base = run.BackBrightness(668, 550, 40, 40);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_GT(run.BackBrightness(668, 550, 40, 40), base + 40L * 40 * 3 * 50);
  // Half opacity: the base blends with the screen.
  g_config.windowOpacity = 50;
  ASSERT_TRUE(run.RunFrames(1));
  EXPECT_FALSE(Is(run.Back(300, 590), kBaseColour));
  EXPECT_FALSE(Is(run.Back(300, 590), kGrey));
  g_config.windowOpacity = 0;

  // Style 10: the other notebook cell; plates switched off: none.
  ShowNamedMessage(run, 10);
  g_scrEngine->platesOn = 0;
  ASSERT_TRUE(run.RunFrames(1));
  ExpectProbes(run, {{760, 420, NotebookNormalColour(true), "the style-10 notebook"},
                     {100, 20, kGrey, "no day plate"},
                     {100, 485, kNamePlateColour, "the name plate"}});
  // Style 5 (the investigation presentation) shows no plates either.
  ShowNamedMessage(run, 5);
  ExpectProbes(run, {{100, 20, kGrey, "no day plate"}, {230, 60, kGrey, "no area plate"}});
}

TEST(MessageWindow, VerticalAndCaptionStyles) {
  using namespace demo_window;
  MessageRun run;
  // Style 1 as its style command leaves it: the full-screen text layer, its
  // sheet and the vertical font.
  CScrEngine& e = *g_scrEngine;
  for (CDib** d : {&g_dibWindowText, &g_dibWindowW}) {
    delete *d;
    *d = new CDib();
    (*d)->Create(nullptr, 800, 600, 32);
    (*d)->Fill(0, nullptr);  // new surfaces are not cleared
  }
  g_dibWindowP->LoadFile(nullptr, "system\\window2_p.bmp");
  g_glyphFont->SetFont(22, 1);
  GreyScreen();
  e.windowStyle = 1;
  e.penX = 700;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  // The nine buttons of this style and their lit cells.
  g_config.skipAll = 1;
  std::strcpy(g_app->backlogVoice[g_app->backlogCount - 1], "min0001.ogg");
  for (const ButtonPlace& b : kVerticalButtons) {
    SCOPED_TRACE(::testing::Message() << "vertical button " << b.button);
    ExpectRectangle(b);
    run.MoveTo((b.hit.left + b.hit.right) / 2, (b.hit.top + b.hit.bottom) / 2);
    ASSERT_TRUE(run.RunFrames(2));
    EXPECT_EQ(e.hoveredButton, b.button);
    EXPECT_TRUE(Is(run.Back(b.litX + 2, b.litY + 2), VerticalLitCellColour(b.button)));
  }
  g_config.skipAll = 0;
  run.MoveTo(766, 480);  // button 3
  ASSERT_TRUE(run.RunFrames(2));
  ExpectProbes(run, {{300, 590, kGrey, "no window base in the composition"},
                     {745, 470, VerticalLitCellColour(3), "the lit cell of the hovered button"}});
  EXPECT_GT(run.InkPixels(700, 12, 24, 5 * 22), 30) << "the column at the pen";
  EXPECT_EQ(run.InkPixels(0, 0, 600, 600), 0) << "nothing else";
  // The small click-wait icon follows the pen (one column on).
  const int iconX = e.penX + 20 + 16, iconY = e.penY + 8 + 18;
  bool icon = false;
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 28; ++i) icon |= Is(run.Back(iconX + i, iconY + j), kSmallWaitColour);
  EXPECT_TRUE(icon);
  run.MoveTo(400, 300);
  run.Click(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_IDLE, 500));

  // "↓" waits for a click with the small icon where the wait restores the
  // screen when it ends; then the column goes on.
  e.penX = 700;
  run.Play(Message("\xE3\x81\x82\xE2\x86\x93\xE3\x81\x84"));
  ASSERT_TRUE(run.UntilMode(MODE_PAGE_WAIT, 500));
  ASSERT_TRUE(run.RunFrames(2));
  bool pageIcon = false;
  for (int j = 0; j < 28; ++j)
    for (int i = 0; i < 28; ++i) pageIcon |= Is(run.Back(e.penX - 5 + i, e.penY + 20 + j), kSmallWaitColour);
  EXPECT_TRUE(pageIcon);
  ASSERT_TRUE(run.RunFor(300));
  EXPECT_EQ(g_app->mode, MODE_PAGE_WAIT);
  run.Click(400, 300);
  ASSERT_TRUE(run.UntilTextComplete(500));
  EXPECT_EQ(e.penY, 12 + 22 + 22);
  run.Click(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_IDLE, 500));

  // Style 2: the bar and the corner are black, the rest stays as it was, and
  // the icon cycles its five frames inside the corner cleared each tick.
  g_glyphFont->SetFont(24, 0);
  g_dibClickWait->LoadFile(nullptr, "system\\click_wait03.bmp");
  GreyScreen();
  e.windowStyle = 2;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  ExpectProbes(run, {{400, 300, kGrey, "above the bar"}, {10, 595, 0, "the bar"}, {745, 548, 0, "the corner"}});
  EXPECT_GT(run.InkPixels(300, 520, 200, 40), 50) << "the caption";
  std::vector<int> frames;
  for (int n = 0; n < 60; ++n) {
    int h = 0;  // frame k is 4 + 2k rows high
    while (h < 16 && Is(run.Back(766, 572 + h), kSmallWaitColour)) ++h;
    const int f = (h - 4) / 2;
    if (frames.empty() || frames.back() != f) frames.push_back(f);
    ASSERT_TRUE(run.RunFrames(1));
  }
  ASSERT_GE(frames.size(), 6u);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], (frames[i - 1] + 1) % 5);
  EXPECT_EQ(run.BackBrightness(740, 544, 16, 56), 0) << "nothing builds up in the corner";
}

TEST(MessageWindow, EveryButtonHitsLightsAndActs) {
  struct Case {
    int button;
    uint8_t mode;  // the mode it opens, or 0
    bool fades;    // acts only after the light fades in and out
  } cases[] = {
      {1, 0, true},           {2, 0, true},           {3, MODE_SAVE, true},     {4, MODE_LOAD, true},
      {5, MODE_CONFIG, true}, {6, MODE_EXIT_DIALOG, true}, {7, 0, false},        {8, MODE_BACKLOG, false},
      {9, 0, false},          {10, MODE_NOTEBOOK, true},
  };
  MessageRun run;
  g_config.skipAll = 1;  // the skip button is on for any text
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "button " << c.button);
    const ButtonPlace& place = kWindowButtons[c.button - 1];
    CScrEngine& e = *g_scrEngine;
    e.skipMode = e.autoMode = e.buttonActive = e.pressedButton = e.buttonStep = 0;
    e.windowHidden = 0;
    run.MoveTo(400, 300);
    run.Play("OP_MESSAGE \"" + kFive + "\"\nOP_HALT 0, 0, 0\n");
    ASSERT_TRUE(run.UntilTextComplete());
    std::strcpy(g_app->backlogVoice[g_app->backlogCount - 1], "min0001.ogg");
    const int mx = g_mouseState->x, my = g_mouseState->y;
    ExpectRectangle(place);
    g_mouseState->x = mx;
    g_mouseState->y = my;
    const int x = (place.hit.left + place.hit.right) / 2, y = (place.hit.top + place.hit.bottom) / 2;
    run.MoveTo(x, y);
    ASSERT_TRUE(run.RunFrames(2));
    ASSERT_EQ(e.hoveredButton, c.button);
    const uint32_t lit = c.button == 10 ? demo_window::NotebookTopColour() : LitCellColour(c.button);
    EXPECT_TRUE(Is(run.Back(place.litX + 2, place.litY + 2), lit));

    run.Click(x, y);
    const uint32_t pressed = run.Now();
    auto acted = [&] {
      switch (c.button) {
        case 1: return e.skipMode == 1;
        case 2: return e.autoMode == 1;
        case 7: return e.windowHidden == 1;
        case 9: return g_voice[0] != nullptr;
        default: return g_app->mode == c.mode;
      }
    };
    ASSERT_TRUE(run.RunUntil(acted, 1500));
    const uint32_t took = run.Now() - pressed;
    if (c.fades) {
      EXPECT_GE(took, 400u);
      EXPECT_LT(took, 460u);
    } else {
      EXPECT_LT(took, 40u);
    }
    if (c.mode) {
      EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
      EXPECT_EQ(e.openedFromGame, 1);
      ASSERT_NE(g_screenSnapshot, nullptr);
      EXPECT_EQ(e.buttonActive, 0);
    }
    if (c.button <= 2) {
      // Held lit with its sparkle until a click.
      ASSERT_TRUE(run.RunFrames(2));
      EXPECT_EQ(e.buttonStep, 3);
      EXPECT_EQ(e.HitTestWindowButton(), 0) << "no button reacts while skipping or in auto mode";
    }
  }
}

TEST(MessageWindow, VoiceReplayHonoursTheVoiceSwitches) {
  MessageRun run;
  run.Play("OP_MESSAGE \"" + kFive + "\"\nOP_HALT 0, 0, 0\n");
  ASSERT_TRUE(run.UntilTextComplete());
  // A name too short to name its speaker plays nothing.
  std::strcpy(g_app->backlogVoice[g_app->backlogCount - 1], "mi");
  run.Click(695, 523);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_voice[0], nullptr);
  std::strcpy(g_app->backlogVoice[g_app->backlogCount - 1], "min0001.ogg");
  g_config.voiceGroup1Off = 1;  // Mina's group
  run.Click(695, 523);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_voice[0], nullptr);
  g_config.voiceGroup1Off = 0;
  g_config.voiceVolume[0] = 40;
  run.Click(695, 523);
  ASSERT_TRUE(run.RunFor(100));
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_EQ(g_voiceVolume.load(), 40);
  EXPECT_FALSE(g_voice[0]->IsStopped());
}

TEST(MessageWindow, HidingAndShowingTheWindow) {
  using demo_window::kBaseColour;
  MessageRun run;
  GreyScreen();
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  ASSERT_TRUE(Is(run.Back(300, 590), kBaseColour));
  const uint64_t shown = run.BackChecksum(0, 400, 658, 200);

  // Space: the screen without the window, until a click, which only shows it.
  run.KeyPress(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_scrEngine->windowHidden, 1);
  EXPECT_TRUE(Is(run.Back(300, 590), kGrey));
  EXPECT_EQ(run.InkPixels(kLineX, kLineY, kLineW, kLineH), 0);
  ASSERT_TRUE(run.RunFor(300));
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  run.Click(400, 300);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_scrEngine->windowHidden, 0);
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_EQ(run.BackChecksum(0, 400, 658, 200), shown);

  // The right button hides it when the settings say so, and shows it again.
  g_config.rightClickAction = 1;
  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_scrEngine->windowHidden, 1);
  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_scrEngine->windowHidden, 0);
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  // Otherwise it opens the system menu over a copy of the screen.
  g_config.rightClickAction = 0;
  run.RightClick(400, 300);
  ASSERT_TRUE(run.UntilMode(MODE_SYSTEM_MENU, 200));
  EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
  ASSERT_NE(g_screenSnapshot, nullptr);
}

TEST(MessageWindow, PageUpOrTheCaptionsLeftArrowOpensTheBacklog) {
  MessageRun run;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  run.KeyPress(SDL_SCANCODE_PAGEUP);
  ASSERT_TRUE(run.UntilMode(MODE_BACKLOG, 200));
  EXPECT_EQ(g_app->prevMode, MODE_MESSAGE);
  EXPECT_EQ(g_scrEngine->step, 3) << "the wait resumes when the backlog returns";
  ASSERT_NE(g_screenSnapshot, nullptr);

  g_scrEngine->windowStyle = 2;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  run.KeyPress(SDL_SCANCODE_PAGEUP);
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_app->mode, MODE_MESSAGE) << "not in the caption style";
  run.KeyPress(SDL_SCANCODE_LEFT);
  ASSERT_TRUE(run.UntilMode(MODE_BACKLOG, 200));
}

TEST(MessageWindow, TheClickWaitIconBuildsUpFadesAndStartsAgain) {
  MessageRun run;
  GreyScreen();
  g_config.autoSpeed = 0;
  run.Play(Message(kFive));
  ASSERT_TRUE(run.UntilTextComplete());
  const uint32_t done = plat::TimeMs();
  const long base = run.BackBrightness(658, 540, 60, 60);
  // Eight cells join 80 ms apart; then all fade out over a second.
  uint32_t fadeFrom = 0, fadeTo = 0;
  std::vector<std::pair<uint32_t, long>> fade;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        const uint32_t now = plat::TimeMs();
        if (!fadeFrom && g_clickWaitFading) fadeFrom = now;
        if (fadeFrom && !fadeTo && !g_clickWaitFading) fadeTo = now;
        if (fadeFrom && !fadeTo) fade.push_back({now - fadeFrom, run.BackBrightness(658, 540, 60, 60)});
        return fadeTo != 0;
      },
      3000));
  EXPECT_GE(fadeFrom - done, 8u * 80);
  EXPECT_LT(fadeFrom - done, 8u * 80 + 80);
  EXPECT_GE(fadeTo - fadeFrom, 1000u);
  EXPECT_LT(fadeTo - fadeFrom, 1020u);
  ASSERT_GT(fade.size(), 10u);
  for (size_t i = 1; i < fade.size(); ++i) EXPECT_LE(fade[i].second, fade[i - 1].second) << fade[i].first << " ms";
  EXPECT_GT(fade.front().second, base);
  // It builds up again.
  ASSERT_TRUE(run.RunFor(300));
  EXPECT_GT(run.BackBrightness(658, 540, 60, 60), fade.back().second);
  // In auto mode there is no icon.
  g_scrEngine->autoMode = 1;
  ASSERT_TRUE(run.RunFrames(2));
  EXPECT_EQ(run.BackBrightness(658, 540, 60, 60), base);
  g_scrEngine->autoMode = 0;
}

}  // namespace
