// The settings screen, run in the real program on the headless harness: its
// sliders and option boxes, the defaults, OK and cancel buttons, full
// screen, the voice page with its samples, and where it returns to.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/screens.h"
#include "assets/config.h"
#include "content/config_content.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "screens/config_screen.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

using harness::kParked;  // stands for the game

using Screen = CConfigScreen;

// Runs as the harness's setup step and writes the art and sounds the tests need into the game
// folder. Only rows 12 and 15 get a voice file, so a test that plays another row's sample must add
// its file here.
void WriteConfigArt(const std::string& dir) {
  using harness::WritePicture;
  WritePicture(dir, "system/config_base.bmp", "config_base");
  WritePicture(dir, "system/config_p.bmp", "config_sheet");
  WritePicture(dir, "system/chara_v_base01.bmp", "voice_base");
  WritePicture(dir, "system/chara_v_parts.bmp", "voice_sheet");
  // Two-second samples.
  for (int row : {12, 15}) harness::WriteTone(dir, std::string("voice/") + ConfigSampleVoice(row), 2000, 330);
  harness::WriteTone(dir, "se/loop.ogg", 2000, 330);
}

harness::Options ConfigFixture() {
  harness::Options o;
  o.setup = WriteConfigArt;
  return o;
}

using harness::CentreX;
using harness::CentreY;

// Takes the 1-based number the tests use for a control, so Control(1) is controlRect[0]. The
// rectangles come from a Screen built once for this lookup, so no settings screen has to be open.
RECT Control(int n) {
  static const Screen screen;
  return screen.controlRect[n - 1];
}
// Numbered from 1 like Control: the tests press 1 for the defaults, 2 for OK and 3 for cancel.
RECT Button(int n) {
  static const Screen screen;
  return screen.buttonRect[n - 1];
}

// A colour that depends on the position, so a shifted or partly restored picture is noticed. At
// (100, 50) red is 300 & 0xFF = 0x2C and green 350 & 0xFF = 0x5E, giving 0x2C5E40. Blue is 0x40
// everywhere, so no pixel of the pattern is black and ShowsTheGame and ShowsBlack cannot both
// hold.
uint32_t GamePixel(int x, int y) { return uint32_t((x * 3) & 0xFF) << 16 | uint32_t((y * 7) & 0xFF) << 8 | 0x40; }

// Reads the volume from the channel's stream, not from the settings, so it shows what is really
// playing. A result of 1 means there was no channel, no stream or no volume to read.
long StreamVolume(CSoundChannel* c) {
  long v = 1;
  if (!c || !c->Stream() || !c->Stream()->GetVolume(&v)) return 1;
  return v;
}

class ConfigRun : public harness::GameRun {
 public:
  ConfigRun() : harness::GameRun(ConfigFixture()) {
    harness::ParkForScreens();
    // The cursor waits in the bottom left corner until a test moves it.
    MoveTo(10, 590);
  }

  // Opens the screen over a patterned game picture, from the game or from
  // the title, and waits for its main page.
  void Open(bool fromGame) {
    harness::ShowGamePicture(GamePixel);
    // Where the screen leads back to is fixed here: to prevMode when opened from the game, to
    // MODE_TITLE otherwise. Both values are set before the mode changes, because the frames run by
    // At already belong to the screen.
    g_scrEngine->openedFromGame = fromGame ? 1 : 0;
    g_app->prevMode = kParked;
    g_app->mode = MODE_CONFIG;
    ASSERT_TRUE(At(Screen::STEP_MAIN));
  }

  // Runs frames until the screen reaches the step. The pointer is tested first because the screen
  // object need not exist yet in the first frames after the mode change.
  bool At(uint8_t state, uint32_t maxMs = 3000) {
    return RunUntil([state] { return g_configScreen && g_configScreen->state == state; }, maxMs);
  }
  // Stops at the first moment another mode is set. Tests then set the mode to kParked before
  // running on, so that the mode returned to does not act.
  bool Left(uint32_t maxMs = 3000) {
    return RunUntil([] { return g_app->mode != MODE_CONFIG; }, maxMs);
  }
  void ClickControl(int n) {
    const RECT r = Control(n);
    ClickAndRun(CentreX(r), CentreY(r));
  }
  // A press on a slider at x pixels from its left edge.
  void ClickSlider(int n, int dx) {
    // The value follows from dx / 7 * 5 in whole numbers, so dx 35 sets 25 and dx 146 sets 100.
    const RECT r = Control(n);
    ClickAndRun(r.left + dx, CentreY(r));
  }
  // Uses Click, not ClickAndRun: the press starts timed steps, and the callers follow these
  // themselves with At or Left.
  void PressButton(int n) {
    const RECT r = Button(n);
    Click(CentreX(r), CentreY(r));
  }
  void OpenVoicePage() {
    // Control 25 is the button that leads to the voice page.
    ClickControl(25);
    ASSERT_TRUE(At(Screen::STEP_VOICE));
  }
  void ClickVoiceSlider(int row, int dx) {
    // Voice rows count from 0, unlike the controls. The rectangle is read from the live screen, so
    // the screen must be open.
    const RECT r = g_configScreen->voiceSliderRect[row];
    ClickAndRun(r.left + dx, CentreY(r));
  }
  void ClickSample(int row) {
    const RECT r = g_configScreen->voiceButtonRect[row];
    ClickAndRun(CentreX(r), CentreY(r));
  }
  void PressVoiceButton(uint8_t b) {
    // The page's buttons share voiceButtonRect with the sample buttons, but their constants count
    // from 1 while ClickSample takes a row from 0.
    const RECT r = g_configScreen->voiceButtonRect[b - 1];
    Click(CentreX(r), CentreY(r));
  }

  bool ShowsTheGame() const {
    // Checks every third column of every seventh row, which covers the whole picture without
    // reading all 480000 pixels.
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 3)
        if (BackPixel(x, y) != GamePixel(x, y)) return false;
    return true;
  }
  bool ShowsBlack() const {
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 3)
        if (BackPixel(x, y) != 0) return false;
    return true;
  }
};

// The marker cell (180,114) lands at (left - 2, top - 2): this pixel of it
// is the middle of the box.
constexpr int kMarkerProbeX = 180 + 2 + 5, kMarkerProbeY = 114 + 2 + 5;

// The false asks for empty slots: a page that has closed must have given its pictures back.
void ExpectSlotsFree(int first, int last) { harness::ExpectSlots(first, last, false); }

// --- geometry -----------------------------------------------------------------

TEST(ConfigSlider, BarWidthAndPressValue) {
  // The bar grows by 7 pixels for each full 5 points and starts with one step: value / 5 * 7 + 7,
  // at most 147. So 4 still gives 7, 50 gives 77, and 255 is held at 147.
  struct Bar {
    int value, width;
  } bars[] = {{0, 7}, {4, 7}, {5, 14}, {50, 77}, {95, 140}, {100, 147}, {255, 147}};
  for (const Bar& b : bars) EXPECT_EQ(Screen::BarWidth(b.value), b.width) << b.value;
  // The inverse of the bar width: each 7 pixels are one step of 5. A press at 70 gives 50, whose
  // bar is 77 wide, so the pressed step is the last one lit. The step from 140 to 146 is the end
  // of the range, 100.
  struct Press {
    int dx, value;
  } presses[] = {{0, 0}, {6, 0}, {7, 5}, {13, 5}, {70, 50}, {139, 95}, {140, 100}, {146, 100}};
  for (const Press& p : presses) EXPECT_EQ(Screen::SliderValue(131 + p.dx, 131), p.value) << p.dx;
}

TEST(ConfigVoicePage, TwelveRowsAreActiveAndEachHasASample) {
  std::vector<int> active;
  for (int row = 0; row < 28; ++row) {
    if (Screen::VoiceRowActive(row)) active.push_back(row);
    // Checked both ways: an active row without a sample fails, and so does a sample for a row that
    // is not shown.
    EXPECT_EQ(ConfigSampleVoice(row) != nullptr, Screen::VoiceRowActive(row)) << row;
  }
  EXPECT_EQ(active, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 12, 15, 24, 27}));
  // Rows just outside 0 to 27 must give null and not read beyond the table.
  EXPECT_EQ(ConfigSampleVoice(-1), nullptr);
  EXPECT_EQ(ConfigSampleVoice(28), nullptr);
}

TEST(ConfigArt, SheetsCoverTheCellsTheScreenCuts) {
  // The sizes are minimums, so larger art passes.
  harness::ExpectSheets({{"config_base", 800, 600}, {"config_sheet", 366, 137}, {"voice_base", 800, 600},
                         {"voice_sheet", 331, 132}},
                        harness::SheetSize::kAtLeast);
}

// --- main page ----------------------------------------------------------------

TEST(ConfigScreen, SlidersFollowThePressAndDrawTheirBar) {
  ConfigRun run;
  run.Open(false);
  // While the screen is open, slot 24 holds the sheet with the bars and markers, and slot 19 the
  // page drawn under them.
  CDib* sheet = cdib[24];
  ASSERT_NE(sheet, nullptr);
  struct Case {
    int slider, dx;
    uint8_t* setting;
    int value;
  } cases[] = {{1, 146, &g_config.seVolume, 100}, {1, 0, &g_config.seVolume, 0},   {2, 7, &g_config.bgmVolume, 5},
               {3, 70, &g_config.textSpeed, 50},  {4, 139, &g_config.autoSpeed, 95}, {5, 3, &g_config.windowOpacity, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slider " << c.slider << " at " << c.dx);
    run.ClickSlider(c.slider, c.dx);
    EXPECT_EQ(*c.setting, c.value);
    // The hovered bar ends where the value puts it; the rest of the slider
    // shows the page under it.
    const RECT r = Control(c.slider);
    // Worked for value 50: the width is 77, so the pixel at left + 76 must come from the sheet at
    // x 147 + 76 = 223, and the pixel at left + 77 must be the page again. The mask drops the
    // alpha byte.
    const int w = Screen::BarWidth(c.value);
    const int y = r.top + 5;
    EXPECT_EQ(run.BackPixel(r.left + w - 1, y), sheet->GetPixel(147 + w - 1, 131) & 0xFFFFFF);
    // A full bar of 147 covers the slider, so there is no page pixel left to compare.
    if (w < 147) {
      EXPECT_EQ(run.BackPixel(r.left + w, y), cdib[19]->GetPixel(r.left + w, y) & 0xFFFFFF);
    }
  }
  // Dragging goes on while the button stays held.
  const RECT r = Control(2);
  run.ButtonDown(SDL_BUTTON_LEFT, r.left + 10, CentreY(r));
  run.RunFor(50);
  // 10 / 7 is step 1, so 5; after the move, 100 / 7 is step 14, so 70. No second press comes
  // between them.
  EXPECT_EQ(g_config.bgmVolume, 5);
  run.MoveTo(r.left + 100, CentreY(r));
  run.RunFor(50);
  EXPECT_EQ(g_config.bgmVolume, 70);
  run.ButtonUp(SDL_BUTTON_LEFT, r.left + 100, CentreY(r));
  run.RunFor(50);
}

TEST(ConfigScreen, BoxesMoveTheMarkerAndTheThirdRightClickBoxNeverReacts) {
  ConfigRun run;
  // Known choices are set before opening, because the markers are drawn from these values: skipAll
  // 0 marks box 6, and rightClickAction 1 marks box 11.
  g_config.skipAll = 0;
  g_config.rightClickAction = 1;
  g_config.noTransitions = 0;
  g_config.noScreenEffects = 0;
  run.Open(false);
  CDib* sheet = cdib[24];
  // Compares one pixel, 5 right and 5 down in the box. The marker cell starts 2 pixels outside the
  // box, so this is its pixel (7, 7), at (187, 121) on the sheet.
  auto markerAt = [&](int n) {
    const RECT r = Control(n);
    return run.BackPixel(r.left + 5, r.top + 5) == (sheet->GetPixel(kMarkerProbeX, kMarkerProbeY) & 0xFFFFFF);
  };
  EXPECT_TRUE(markerAt(6));
  EXPECT_FALSE(markerAt(7));
  run.ClickControl(7);
  EXPECT_EQ(g_config.skipAll, 1);
  EXPECT_TRUE(markerAt(7));
  EXPECT_FALSE(markerAt(6));
  ASSERT_NE(g_se[0], nullptr) << "the box's click sound";

  // Effects and transitions switch the engine's copies with them.
  run.ClickControl(14);
  run.ClickControl(16);
  EXPECT_EQ(g_config.noScreenEffects, 1);
  EXPECT_EQ(g_scrEngine->noScreenEffects, 1);
  EXPECT_EQ(g_config.noTransitions, 1);
  // The engine works from its own copies of these two switches, so a box must change both the
  // setting and the copy.
  EXPECT_EQ(g_scrEngine->noTransitions, 1);
  run.ClickControl(15);
  EXPECT_EQ(g_scrEngine->noTransitions, 0);

  // Box 12: no hover mark, no choice.
  const RECT r = Control(12);
  std::vector<uint32_t> before;
  // The area starts 2 pixels outside the box because a marker would be drawn from there; a mark on
  // the edge alone would show too.
  for (int y = r.top - 2; y < r.bottom; ++y)
    for (int x = r.left - 2; x < r.right + 2; ++x) before.push_back(run.BackPixel(x, y));
  run.MoveTo(CentreX(r), CentreY(r));
  run.RunFor(50);
  // Zero means that no control is under the cursor, although it stands in the middle of box 12.
  EXPECT_EQ(g_configScreen->control, 0);
  run.ClickControl(12);
  EXPECT_EQ(g_config.rightClickAction, 1);
  std::vector<uint32_t> after;
  for (int y = r.top - 2; y < r.bottom; ++y)
    for (int x = r.left - 2; x < r.right + 2; ++x) after.push_back(run.BackPixel(x, y));
  EXPECT_EQ(before, after);
  EXPECT_TRUE(markerAt(11));
}

TEST(ConfigScreen, FullScreenSwitchesOnlyWhenTheBoxDiffers) {
  ConfigRun run;
  ASSERT_EQ(g_config.fullScreen, 0);
  run.Open(false);
  HWND hwnd = g_app->hwnd;
  CDib* sheet = cdib[24];
  // Only the chosen box of the pair carries the marker.
  auto markers = [&] {
    // Gives the numbers of all marked boxes of the pair, so comparing with a list of one also
    // fails when both or neither are marked.
    std::vector<int> lit;
    for (int n : {17, 18}) {
      const RECT r = Control(n);
      if (run.BackPixel(r.left + 5, r.top + 5) == (sheet->GetPixel(kMarkerProbeX, kMarkerProbeY) & 0xFFFFFF))
        lit.push_back(n);
    }
    return lit;
  };
  EXPECT_EQ(markers(), std::vector<int>{17});
  run.ClickControl(17);  // window, as it is
  EXPECT_FALSE(plat::IsFullScreen(hwnd));
  EXPECT_EQ(g_config.fullScreen, 0);
  EXPECT_EQ(markers(), std::vector<int>{17});
  run.ClickControl(18);
  EXPECT_TRUE(plat::IsFullScreen(hwnd));
  EXPECT_EQ(g_config.fullScreen, 1);
  EXPECT_EQ(markers(), std::vector<int>{18});
  run.ClickControl(18);  // already full screen
  EXPECT_TRUE(plat::IsFullScreen(hwnd));
  EXPECT_EQ(g_config.fullScreen, 1);
  EXPECT_EQ(markers(), std::vector<int>{18});
  run.ClickControl(17);
  EXPECT_FALSE(plat::IsFullScreen(hwnd));
  EXPECT_EQ(g_config.fullScreen, 0);
  EXPECT_EQ(markers(), std::vector<int>{17});
}

TEST(ConfigScreen, DefaultsResetEverythingButFullScreenAndStayOnThePage) {
  ConfigRun run;
  // 0x5A is 90, which none of the defaults below equals, so a byte that the button leaves alone
  // stands out.
  std::memset(&g_config, 0x5A, sizeof g_config);
  g_config.fullScreen = 0;
  g_config.noTransitions = 0;
  g_scrEngine->noTransitions = 0;
  g_config.cursorToButtons = 0;
  run.Open(false);
  run.ClickControl(18);
  ASSERT_EQ(g_config.fullScreen, 1);
  // Only the engine's copy is set, not the setting, so the check for 0 further down proves that
  // the defaults button writes the copy as well.
  g_scrEngine->noScreenEffects = 1;
  // Taken after the switch to full screen, and so holds the bytes the button must leave alone.
  const SConfigData before = g_config;

  run.PressButton(1);
  // The press step has to be awaited first. Right after the click the state can still be
  // STEP_MAIN, and waiting for that alone would succeed before the button has done anything.
  ASSERT_TRUE(run.At(Screen::STEP_PRESS));
  ASSERT_TRUE(run.At(Screen::STEP_MAIN));
  EXPECT_EQ(g_app->mode, MODE_CONFIG);
  EXPECT_EQ(g_config.fullScreen, 1);
  EXPECT_TRUE(plat::IsFullScreen(g_app->hwnd));
  struct Field {
    const uint8_t* field;
    int value;
  } fields[] = {{&g_config.textSpeed, 50},        {&g_config.skipAll, 0},         {&g_config.spareOption1, 0},
                {&g_config.cursorToButtons, 0},   {&g_config.rightClickAction, 1}, {&g_config.stopVoiceOnAdvance, 1},
                {&g_config.windowOpacity, 40},    {&g_config.bgmVolume, 50},       {&g_config.seVolume, 50},
                {&g_config.voiceGroup2Off, 0},    {&g_config.voiceGroup1Off, 0},   {&g_config.autoSpeed, 50},
                {&g_config.noTransitions, 0},     {&g_config.spareOption2, 0},     {&g_config.noScreenEffects, 0},
                {&g_config.bgmOff, 0},            {&g_config.seOff, 0},            {&g_config.voiceOff, 0},
                {&g_config.autoMode, 0}};
  for (const Field& f : fields)
    EXPECT_EQ(*f.field, f.value) << "offset " << (f.field - reinterpret_cast<const uint8_t*>(&g_config));
  // All 28 volumes are reset, also those of the rows the voice page does not show.
  for (int i = 0; i < 28; ++i) EXPECT_EQ(g_config.voiceVolume[i], 50) << i;
  EXPECT_EQ(g_scrEngine->noTransitions, 0);
  EXPECT_EQ(g_scrEngine->noScreenEffects, 0);
  // The byte between the volumes and the switches, the pages and the flags.
  const size_t from = offsetof(SConfigData, savePage);
  EXPECT_EQ(g_config.persistByte, before.persistByte);
  // Compares everything from savePage to the end of the block in one go, so data added there later
  // is covered too.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&g_config) + from,
                        reinterpret_cast<const uint8_t*>(&before) + from, sizeof g_config - from),
            0);
}

// Every control changed, on both pages, then cancel: the block is as it
// was, but for full screen.
TEST(ConfigScreen, CancelPutsBackEveryByteButFullScreen) {
  for (bool rightClick : {false, true}) {
    SCOPED_TRACE(rightClick ? "right click" : "cancel button");
    ConfigRun run;
    uint8_t* block = reinterpret_cast<uint8_t*>(&g_config);
    // Neighbouring bytes differ (11, 48, 85 and so on) and the pattern repeats only after 256
    // bytes, so a block put back at a wrong offset is found.
    for (size_t i = 0; i < sizeof g_config; ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
    // These start from 0 so that a box clicked below really changes its byte, such as box 7 for
    // skipAll or box 18 for fullScreen.
    g_config.fullScreen = 0;
    g_config.noTransitions = 0;
    g_config.noScreenEffects = 0;
    g_config.cursorToButtons = 0;
    g_config.skipAll = 0;
    g_config.rightClickAction = 0;
    g_config.voiceGroup1Off = 0;
    g_config.voiceGroup2Off = 0;
    g_config.stopVoiceOnAdvance = 0;
    // The state to return to; it must be copied before the screen opens and after the last preset.
    const SConfigData before = g_config;
    run.Open(false);

    for (int n = 1; n <= 5; ++n) run.ClickSlider(n, 146);
    for (int n : {7, 9, 11, 14, 16, 18, 20, 22, 24}) run.ClickControl(n);
    EXPECT_EQ(g_scrEngine->noTransitions, 1);
    ASSERT_EQ(g_config.fullScreen, 1);
    run.OpenVoicePage();
    for (int row : {0, 7, 12, 27}) run.ClickVoiceSlider(row, 0);
    run.PressVoiceButton(Screen::kVoiceOk);
    ASSERT_TRUE(run.At(Screen::STEP_MAIN));
    // OK on the voice page keeps its volumes for now; the cancel on the main page must still undo
    // them.
    EXPECT_EQ(g_config.voiceVolume[7], 0);
    // Shows that the block did change. Without this, the comparison after the cancel would also
    // pass if no click had worked.
    EXPECT_NE(std::memcmp(&g_config, &before, 0x31), 0);

    if (rightClick)
      run.RightClick(300, 560);
    else
      run.PressButton(3);
    ASSERT_TRUE(run.Left());
    EXPECT_EQ(g_app->mode, MODE_TITLE);
    g_app->mode = kParked;
    EXPECT_EQ(g_config.fullScreen, 1);
    EXPECT_TRUE(plat::IsFullScreen(g_app->hwnd));
    // Byte 0 is fullScreen, the one setting a cancel keeps, so the comparison starts at byte 1.
    for (size_t i = 1; i < sizeof g_config; ++i)
      ASSERT_EQ(block[i], reinterpret_cast<const uint8_t*>(&before)[i]) << "byte " << i;
    // The boxes had set the engine's copies to 1, so cancel has to restore these along with the
    // settings.
    EXPECT_EQ(g_scrEngine->noTransitions, 0);
    EXPECT_EQ(g_scrEngine->noScreenEffects, 0);
  }
}

TEST(ConfigScreen, FromTheTitleOkFadesToBlackAndReturnsToTheTitle) {
  ConfigRun run;
  run.Open(false);
  ASSERT_NE(g_se[3], nullptr) << "the channel the screen takes over";
  run.ClickSlider(3, 35);
  run.PressButton(2);
  const uint32_t pressed = run.Now();
  ASSERT_TRUE(run.At(Screen::STEP_FADE_OUT));
  ASSERT_TRUE(run.Left());
  // 250 ms glow, 100 ms release, 750 ms fade.
  EXPECT_GE(run.Now() - pressed, 1100u);
  EXPECT_LT(run.Now() - pressed, 1250u);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  g_app->mode = kParked;
  // A press 35 pixels in is step 5, so 25, and OK keeps it.
  EXPECT_EQ(g_config.textSpeed, 25);
  EXPECT_TRUE(run.ShowsBlack());
  ExpectSlotsFree(19, 47);
  EXPECT_EQ(g_se[3], nullptr);
}

TEST(ConfigScreen, FromTheGameItReturnsToTheSavedModeOverTheGameScreen) {
  ConfigRun run;
  run.Open(true);
  run.PressButton(2);
  ASSERT_TRUE(run.Left());
  EXPECT_EQ(g_app->mode, kParked);
  // Opened from the game, the screen ends on the game picture and not on black.
  EXPECT_TRUE(run.ShowsTheGame());
  ExpectSlotsFree(19, 47);
}

TEST(ConfigScreen, LeavingAppliesTheEffectAndMusicVolumesToWhatPlays) {
  ConfigRun run;
  g_config.seVolume = 40;
  g_config.bgmVolume = 60;
  g_scrEngine->sePlaying = 1;
  g_scrEngine->bgmPlaying = 1;
  // A looping effect on the scenario's loop channel and music.
  g_se[2] = new CSeChannel();
  ASSERT_TRUE(g_se[2]->Load("loop.ogg"));
  g_se[2]->SetVolume(40);
  g_se[2]->Play(true);
  run.Open(true);
  run.ClickSlider(1, 146);
  EXPECT_EQ(StreamVolume(g_se[2]), PercentToHundredthsDb(100)) << "the slider acts at once";
  run.PressButton(3);
  ASSERT_TRUE(run.Left());
  EXPECT_EQ(g_config.seVolume, 40);
  // The volume lives in three places: the setting, the playing stream and g_seVolume. Cancel must
  // bring all of them back to 40, since the slider had already changed the stream to 100.
  EXPECT_EQ(StreamVolume(g_se[2]), PercentToHundredthsDb(40)) << "cancel leaves no effect at the dropped volume";
  EXPECT_EQ(g_seVolume.load(), 40);
}

TEST(ConfigScreen, CtrlRunsEveryTimedStepInOneFrame) {
  ConfigRun run;
  run.KeyDown(SDL_SCANCODE_LCTRL);
  // The key must have reached the input state before the screen opens, or the first step would
  // still run at its normal pace.
  ASSERT_TRUE(run.RunUntil([] { return g_mouseState->ctrlKey != 0; }, 100));
  g_app->prevMode = kParked;
  // The mode is set by hand because Open waits for the main page itself, and the frames could not
  // be counted.
  g_app->mode = MODE_CONFIG;
  int frames = 0;
  // The limit of 20 ends the loop if the main page never comes.
  while (!(g_configScreen && g_configScreen->state == Screen::STEP_MAIN) && frames < 20) {
    ASSERT_TRUE(run.RunFrames(1));
    ++frames;
  }
  EXPECT_EQ(frames, 3) << "build, fade, title";
  run.KeyUp(SDL_SCANCODE_LCTRL);
}

// --- voice page -------------------------------------------------------------------

TEST(ConfigVoicePage, SamplesFollowTheGroupSwitchesAndInactiveRowsAreNotHit) {
  ConfigRun run;
  g_config.voiceGroup1Off = 1;
  g_config.voiceGroup2Off = 0;
  // Rows 15 and 8 get volumes of their own, so a sample played at another row's volume or a change
  // to the hidden row 8 is seen.
  g_config.voiceVolume[15] = 30;
  g_config.voiceVolume[8] = 60;
  run.Open(false);
  run.OpenVoicePage();

  run.ClickSample(12);  // group 1, switched off
  EXPECT_EQ(g_voice[0], nullptr);
  EXPECT_EQ(g_configScreen->sampleRow, 0);
  run.ClickVoiceSlider(12, 70);
  EXPECT_EQ(g_config.voiceVolume[12], 50) << "its slider still moves";

  run.ClickSample(8);  // not shown
  EXPECT_EQ(g_voice[0], nullptr);
  run.ClickVoiceSlider(8, 0);
  EXPECT_EQ(g_config.voiceVolume[8], 60);

  run.ClickSample(15);  // group 2
  ASSERT_NE(g_voice[0], nullptr);
  // sampleRow holds the row plus one, so row 15 reads 16 and 0 is left to mean that no sample was
  // chosen.
  EXPECT_EQ(g_configScreen->sampleRow, 16);
  EXPECT_FALSE(g_voice[0]->IsStopped());
  EXPECT_EQ(StreamVolume(g_voice[0]), PercentToHundredthsDb(30));
  // Its slider changes the playing sample.
  run.ClickVoiceSlider(15, 140);
  EXPECT_EQ(g_config.voiceVolume[15], 100);
  EXPECT_EQ(StreamVolume(g_voice[0]), PercentToHundredthsDb(100));
  // Another row's slider does not.
  run.ClickVoiceSlider(0, 35);
  EXPECT_EQ(StreamVolume(g_voice[0]), PercentToHundredthsDb(100));

  // OK stops the sample and fades back to the main page.
  run.PressVoiceButton(Screen::kVoiceOk);
  ASSERT_TRUE(run.At(Screen::STEP_VOICE_OUT));
  // The sample is already gone when the fade begins, not only when the main page is back.
  EXPECT_EQ(g_voice[0], nullptr);
  ASSERT_TRUE(run.At(Screen::STEP_MAIN));
  ExpectSlotsFree(30, 34);
  EXPECT_EQ(g_config.voiceVolume[15], 100);
}

TEST(ConfigVoicePage, CancelPutsBackTheVolumesAndDefaultsSetsThemToFifty) {
  ConfigRun run;
  // Each row gets its own volume, from 0 to 81. None is 50, so the defaults button changes every
  // row, and a cancel that mixes up rows is caught.
  for (int i = 0; i < 28; ++i) g_config.voiceVolume[i] = static_cast<uint8_t>(i * 3);
  run.Open(false);
  run.OpenVoicePage();
  run.PressVoiceButton(Screen::kVoiceDefaults);
  ASSERT_TRUE(run.At(Screen::STEP_VOICE_PRESS));
  ASSERT_TRUE(run.At(Screen::STEP_VOICE));
  for (int i = 0; i < 28; ++i) EXPECT_EQ(g_config.voiceVolume[i], 50) << i;
  // Every shown bar at 50; a hidden row draws nothing.
  const RECT r0 = g_configScreen->voiceSliderRect[0];
  CDib* parts = cdib[34];
  // Value 50 makes a bar of 77 pixels: the one at offset 76 is the last from the sheet, the one at
  // 77 is the page.
  EXPECT_EQ(run.BackPixel(r0.left + 76, r0.top + 5), parts->GetPixel(76, 63) & 0xFFFFFF);
  EXPECT_EQ(run.BackPixel(r0.left + 77, r0.top + 5), cdib[33]->GetPixel(r0.left + 77, r0.top + 5) & 0xFFFFFF);
  const RECT r8 = g_configScreen->voiceSliderRect[8];
  EXPECT_EQ(run.BackPixel(r8.left + 3, r8.top + 5), cdib[33]->GetPixel(r8.left + 3, r8.top + 5) & 0xFFFFFF);

  run.ClickVoiceSlider(1, 0);
  run.RightClick(300, 560);
  ASSERT_TRUE(run.At(Screen::STEP_MAIN));
  // The right click goes back to the volumes from before the page was opened, undoing the defaults
  // as well as the last slider press.
  for (int i = 0; i < 28; ++i) EXPECT_EQ(g_config.voiceVolume[i], i * 3) << i;
  EXPECT_EQ(g_app->mode, MODE_CONFIG) << "the right click left only the voice page";
}

// --- opened from a message in the full-screen text style ------------------------

TEST(ConfigScreen, FullScreenTextOkSetsTheMessageStepOnlyForAMessage) {
  struct Case {
    uint8_t prevMode;
    bool rebuilt;
  } cases[] = {{MODE_MESSAGE, true}, {MODE_PAGE_WAIT, true}, {MODE_CHOICE, false}, {MODE_MAP_MOVE, false}};
  ConfigRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from mode " << int(c.prevMode));
    g_scrEngine->windowStyle = 1;
    g_config.windowOpacity = 0;
    // The global owns its picture, so the one from the round before is freed before a new one
    // takes its place.
    delete g_dibTemp;
    g_dibTemp = new CDib();
    g_dibTemp->Create(nullptr, 800, 600, 32);
    g_dibTemp->Fill(0x00204060, nullptr);
    // A starting value other than 3, so that a step left alone can be told from one that was set.
    g_scrEngine->step = 1;
    run.Open(true);
    // Must follow Open, which sets prevMode to kParked; the screen reads it only on leaving.
    g_app->prevMode = c.prevMode;
    run.PressButton(2);
    ASSERT_TRUE(run.Left());
    EXPECT_EQ(g_app->mode, c.prevMode);
    EXPECT_EQ(g_scrEngine->step, c.rebuilt ? 3 : 1);
    // Parked before the next frame, so that the message, choice or map mode just restored does not
    // run.
    g_app->mode = kParked;
    g_app->prevMode = kParked;
    g_scrEngine->step = 0;
    ASSERT_TRUE(run.RunFrames(1));
  }
  g_scrEngine->windowStyle = 0;
}

}  // namespace
