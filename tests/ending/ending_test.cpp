// The ending on the headless sound device and virtual clock: the whole
// timeline with its voices and music, the bars, the line layout and the
// backlog, the skip, and the particles.
#include "sequences/ending_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/ending_content.h"
#include "gfx/crt_rand.h"
#include "harness/harness.h"
#include "harness/sndcmd_fixture.h"

namespace {

// Chosen so that the game screen differs from the black bars and from both event pictures; a
// single pixel is enough to tell which of them covers a spot.
constexpr uint32_t kGame = 0x3060A0;  // the game screen under the bars

class EndingTest : public SoundCmdTest {
 protected:
  // The files are written before the listings are dropped, so that a directory read earlier cannot
  // hide them. The screen buffer and the back buffer both start filled with kGame, which lets the
  // tests see exactly where the bars end and which rows were left alone.
  void SetUp() override {
    SoundCmdTest::SetUp();
    const oggenc::Pcm voice = oggenc::Tone(500, 22050 * 5 / 2, 22050, 1, 0.5);  // 2.5 s
    for (const SEndingLine& l : g_endingLines)
      if (l.voice) Encode(voice, std::string("voice/") + l.voice);
    const oggenc::Pcm track = oggenc::Tone(300, 22050 * 2, 22050, 1, 0.5);
    Encode(track, "se/bgm047.ogg");
    Encode(track, "bgm/bgm045.ogg");
    WritePicture(g_endingPictures[0], 0xC02020);
    WritePicture(g_endingPictures[1], 0x20C020);
    plat::ForgetDirectoryListings();
    g_app->mode = MODE_ENDING;
    for (int slot : {0, CDIB_BACK_BUFFER}) {
      cdib[slot] = new CDib();
      cdib[slot]->Create(nullptr, 800, 600, 32);
      cdib[slot]->Fill(kGame, nullptr);
    }
    g_config.voiceVolume[1] = 60;
    g_config.voiceVolume[2] = 40;
  }

  // Content names use backslashes, which are not separators on every platform, so they are turned
  // into slashes before the directories are made. An ASSERT in here returns from this helper
  // alone; SetUp carries on after it.
  void WritePicture(const char* name, uint32_t rgb) {
    std::string rel = name;
    for (char& c : rel)
      if (c == '\\') c = '/';
    std::filesystem::create_directories((std::filesystem::path(dir_) / rel).parent_path());
    std::vector<uint32_t> px(800 * 600, rgb);
    ASSERT_TRUE(harness::WriteBmp(dir_ + "/" + rel, px.data(), 800, 600, 800));
  }

  uint32_t Back(int x, int y) { return cdib[CDIB_BACK_BUFFER]->GetPixel(x, y) & 0xFFFFFFu; }

  // One App frame: the screen's frame, then the frame's sleep.
  void Frame(CEndingScreen& s, uint32_t ms = 8) {
    // The clock moves after the frame has run, so RunFrame sees the time left by the previous
    // call. Frame(s, 750) therefore draws at the old time, and the 750 ms first show in the next
    // Frame.
    s.RunFrame(nullptr);
    plat::AdvanceVirtualTime(ms);
  }

  // Runs the narration; for each line the virtual time it stayed fully drawn.
  std::vector<uint32_t> RunNarration(CEndingScreen& s) {
    // Both ends of a wait are read after a frame's sleep, so the 8 ms offset cancels out. A line's
    // time is stored on the first frame that is no longer waiting, so two lines need at least one
    // such frame between them. Lines not reached keep 0 and fail the caller's lower bounds.
    std::vector<uint32_t> shown(kEndingLineCount, 0);
    int line = -1;
    uint32_t since = 0;
    while (s.step != 13 && g_app->mode == MODE_ENDING) {
      Frame(s);
      const bool waiting = s.step == 12 && s.narrationStep == 1 && s.lineStep == 3;
      if (waiting && line != s.lineIndex) {
        line = s.lineIndex;
        since = plat::TimeMs();
      }
      if (!waiting && line >= 0) {
        shown[line] = plat::TimeMs() - since;
        line = -1;
      }
      // Ends a narration that is stuck: once the clock reads more than 500000 the loop gives up,
      // and the caller's checks on the missing times report it.
      if (plat::TimeMs() > 100000 + 400000) break;
    }
    return shown;
  }
};

TEST_F(EndingTest, RunsTheWholeSequenceAndHandsBackToTheScript) {
  CEndingScreen s;
  const int backlog0 = g_app->backlogCount;
  Frame(s);
  EXPECT_EQ(s.step, 11);
  const std::vector<uint32_t> shown = RunNarration(s);
  for (int n = 0; n < kEndingLineCount; ++n) {
    SCOPED_TRACE(n);
    if (g_endingLines[n].voice) {
      // Waits for the voice, 2.5 s, not for the silent lines' 5 s.
      EXPECT_GE(shown[n], 2400u);
      EXPECT_LT(shown[n], 3200u);
    } else {
      EXPECT_GE(shown[n], 5000u);
      EXPECT_LE(shown[n], 5016u);
    }
  }
  EXPECT_EQ(g_app->backlogCount, backlog0 + kEndingLineCount);
  EXPECT_STREQ(g_app->backlogText[backlog0 + 23], g_endingLines[23].text);
  EXPECT_STREQ(g_app->backlogVoice[backlog0 + 5], g_endingLines[5].voice);
  ASSERT_NE(g_bgm, nullptr);
  ASSERT_NE(e().bgmName, nullptr);
  EXPECT_STREQ(e().bgmName, "bgm045.ogg");
  ASSERT_NE(g_se[0], nullptr);  // the first track is left on its channel
  EXPECT_EQ(g_voice[0], nullptr);

  // Set by hand so that the check for 0 after the last step proves that the ending cleared it.
  e().bgmPlaying = 1;
  int frames = 0;
  uint8_t lastStep = s.step;
  std::vector<uint8_t> steps{lastStep};
  // Frames of 40 ms get through the long closing part quickly, and 20000 of them cap it at 800 s
  // of virtual time. The step is sampled once a frame, so a step entered and left within one
  // RunFrame would not show up in the list.
  while (g_app->mode == MODE_ENDING && frames < 20000) {
    Frame(s, 40);
    ++frames;
    if (s.step != lastStep) steps.push_back(lastStep = s.step);
  }
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(steps, (std::vector<uint8_t>{13, 10, 6, 7, 1, 2, 3, 4}));
  EXPECT_EQ(e().bgmPlaying, 0);
  EXPECT_EQ(e().bgmName, nullptr);
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(Back(400, 300), 0xFFFFFFu);
  EXPECT_EQ(cdib[0]->GetPixel(10, 10) & 0xFFFFFFu, 0xFFFFFFu);
}

// The bars grow linearly to 110 rows in 1500 ms. After 750 ms the height is 750 * 110 / 1500 = 55,
// so row 54 is black and row 55 still shows the game; below, black starts at row 544.
TEST_F(EndingTest, BarsCloseInOverTheGameScreenAndStartTheFirstTrack) {
  CEndingScreen s;
  Frame(s, 750);
  Frame(s);  // h = 750 * 110 / 1500
  EXPECT_EQ(Back(5, 54), 0u);
  EXPECT_EQ(Back(5, 55), kGame);
  EXPECT_EQ(Back(5, 544), 0u);
  EXPECT_EQ(Back(5, 543), kGame);
  EXPECT_EQ(g_se[0], nullptr);
  // 750 + 8 + 800 = 1558 ms have now passed, more than the 1500 the bars need, so the next frame
  // finishes them, moves to step 12 and starts the track.
  plat::AdvanceVirtualTime(800);
  Frame(s);
  EXPECT_EQ(s.step, 12);
  for (int y : {0, 109, 490, 599}) EXPECT_EQ(Back(5, y), 0u) << y;
  for (int y : {110, 489}) EXPECT_EQ(Back(5, y), kGame) << y;
  EXPECT_EQ(cdib[0]->GetPixel(5, 0) & 0xFFFFFFu, 0u);
  EXPECT_EQ(cdib[1]->GetPixel(5, 0) & 0xFFFFFFu, kGame);  // the clean copy
  ASSERT_NE(g_se[0], nullptr);
  EXPECT_TRUE(Playing(g_se[0]));
}

// The key is pressed after the first frame, so it meets a screen already in its bar step. With
// persistFlags[1] set, Ctrl goes to step 5 and skips the ending; without it, Ctrl merely shuts the
// bars and goes to step 12. The last row is the control: 8 ms in, the bars are still moving at
// step 11.
TEST_F(EndingTest, CtrlOrTransitionsOffCloseTheBarsAtOnceUnlessSkippingIsAllowed) {
  struct Case {
    bool ctrl, noTransitions, persist;
    uint8_t step;
  } cases[] = {{true, false, false, 12}, {false, true, false, 12}, {true, false, true, 5}, {false, false, false, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ctrl << c.noTransitions << c.persist);
    g_config.persistFlags[1] = c.persist;
    e().noTransitions = c.noTransitions;
    g_app->mode = MODE_ENDING;
    CEndingScreen s;
    Frame(s);
    SetCtrl(c.ctrl);
    Frame(s);
    EXPECT_EQ(s.step == 5 ? 5 : s.step, c.step);
    SetCtrl(false);
  }
}

TEST_F(EndingTest, ClicksDoNotAdvanceALineAndSwitchedOffVoicesStillHoldIt) {
  g_config.voiceGroup2Off = 1;
  CEndingScreen s;
  Frame(s);
  // Switched on for a single frame to shut the bars, then off again so that the narration runs
  // with its normal timing.
  e().noTransitions = 1;
  Frame(s);  // bars done
  e().noTransitions = 0;
  while (s.lineIndex < 6 || s.narrationStep != 1 || s.lineStep != 3) {
    // DrawLine uses up the click by clearing the flag, so it has to be set again before each frame
    // to act as constant clicking.
    g_mouseState->leftButton = 1;
    Frame(s);
    ASSERT_LT(plat::TimeMs(), 100000u + 60000u);
  }
  // Line 6 is a second-group line: silent, yet it plays and is waited for.
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_TRUE(Playing(g_voice[0]));
  // -10000 hundredths of a decibel is the bottom of the DirectSound scale. The voice is muted and
  // not left out, because its playing time is what holds the line.
  EXPECT_EQ(Volume(g_voice[0]), -10000);
  const uint32_t t0 = plat::TimeMs();
  while (s.lineIndex == 6) {
    g_mouseState->leftButton = 1;
    Frame(s);
  }
  EXPECT_GE(plat::TimeMs() - t0, 2400u);
  // Line 7 uses the first group's volume.
  Frame(s);
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_EQ(Volume(g_voice[0]), PercentToHundredthsDb(40));
}

TEST_F(EndingTest, AVoiceLeftPlayingFromTheGameDoesNotHoldAnUnvoicedLine) {
  // The game kept its last voice on advance: twelve seconds still to play.
  Encode(oggenc::Tone(400, 22050 * 12, 22050, 1, 0.5), "voice/left_over.ogg");
  plat::ForgetDirectoryListings();
  ASSERT_EQ(g_endingLines[0].voice, nullptr);
  g_voice[0] = new CVoiceChannel();
  g_voice[0]->Load("left_over.ogg");
  g_voice[0]->Prepare();
  g_voice[0]->Play(false);
  ASSERT_TRUE(Playing(g_voice[0]));
  CEndingScreen s;
  s.step = 12;
  while (s.lineStep != 3) Frame(s);
  const uint32_t t0 = plat::TimeMs();
  while (s.lineIndex == 0) {
    Frame(s);
    ASSERT_LT(plat::TimeMs() - t0, 20000u);
  }
  EXPECT_GE(plat::TimeMs() - t0, 5000u);
  EXPECT_LE(plat::TimeMs() - t0, 5016u);
}

TEST_F(EndingTest, AMissingVoiceMovesItsLineOnAtTheNextTick) {
  std::filesystem::remove(std::filesystem::path(dir_) / "voice" / g_endingLines[5].voice);
  plat::ForgetDirectoryListings();
  CEndingScreen s;
  s.step = 12;
  s.lineIndex = 5;
  for (int i = 0; i < 4; ++i) Frame(s);  // voice, clear, lay out, draw
  EXPECT_EQ(s.lineStep, 3);
  Frame(s);
  EXPECT_EQ(s.narrationStep, 2);
}

TEST_F(EndingTest, EventPicturesFadeInAndTheSecondPansInItsWindow) {
  CEndingScreen s;
  s.step = 12;
  // Puts the screen where it stands when a line's wait is over. The line index then decides what
  // follows: 5 leads to the fade at narrationStep 4, and 18 to the darkening and pan at 5 and 6.
  s.narrationStep = 2;
  s.lineIndex = 5;
  Frame(s);
  EXPECT_EQ(s.narrationStep, 4);
  plat::AdvanceVirtualTime(2600);
  Frame(s);
  EXPECT_EQ(s.narrationStep, 0);
  EXPECT_EQ(Back(400, 300), 0xC02020u);
  EXPECT_EQ(cdib[0]->GetPixel(400, 300) & 0xFFFFFFu, 0xC02020u);

  s.narrationStep = 2;
  s.lineIndex = 18;
  Frame(s);
  EXPECT_EQ(s.narrationStep, 5);
  plat::AdvanceVirtualTime(900);
  Frame(s);
  EXPECT_EQ(s.narrationStep, 6);
  const uint32_t dark = Back(400, 300);
  // The first picture has red 0xC0 = 192. Under black at 220 of 255 about 192 * 35 / 255 = 26
  // remains, which is below 0x30 = 48.
  EXPECT_LT(dark >> 16 & 0xFF, 0x30u);  // black at 220 over the picture
  plat::AdvanceVirtualTime(3000);
  Frame(s);
  // The second picture is one flat green, so this shows where the window lies and that it is at
  // full level, not how far the picture has moved. The three points that still equal the dark
  // value lie just outside the window to the left, right and top.
  const uint32_t pan = Back(200, 300);  // the picture at full level
  EXPECT_GE(pan >> 8 & 0xFF, 0xB8u) << std::hex << pan;
  EXPECT_LT(pan >> 16 & 0xFF, 0x30u) << std::hex << pan;
  EXPECT_EQ(Back(79, 300), dark);
  EXPECT_EQ(Back(330, 300), dark);
  EXPECT_EQ(Back(200, 109), dark);
  plat::AdvanceVirtualTime(5000);
  Frame(s);
  EXPECT_EQ(s.narrationStep, 0);
  EXPECT_EQ(s.lineIndex, 19);
}

// The start is 400 less 11 for each byte, with pairs counted whole: ABC has one pair and starts at
// 389, then three glyphs of 22 end at 455. With a mark, the longest part counts: 40 letters start
// at 400 - 220 = 180. Eighty letters without a mark are centred as 70, at 400 - 385 = 15, and
// their last ten glyphs end a lower row.
TEST_F(EndingTest, LinesAreCentredInTheLowerBarAndWrapAtTheirMarks) {
  // Without a font each glyph advances 22.
  const std::string dollar = "\x81\x90";
  const std::string long40(40, 'A');
  struct Case {
    std::string text;
    int layoutX, layoutY, endX, endY;
  } cases[] = {
      {"ABCD", 400 - 2 * 11, 530, 400 - 22 + 4 * 22, 530},
      {"ABC", 400 - 1 * 11, 530, 400 - 11 + 3 * 22, 530},
      {long40 + dollar + long40, 400 - 20 * 11, 518, 411 - 20 * 11 + 40 * 22, 542},
      {std::string(80, 'B'), 400 - 35 * 11, 518, 72 + 10 * 22, 553},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CEndingScreen s;
    cdib[CDIB_BACK_BUFFER]->Fill(kGame, nullptr);
    // The first two calls clear the lower bar and lay the text out, which leaves the pen at its
    // start. The third call, made with the button down, draws all the glyphs at once, so the pen
    // then stands at the end of the text.
    s.DrawLine(c.text.c_str());
    s.DrawLine(c.text.c_str());
    EXPECT_EQ(s.penX, c.layoutX);
    EXPECT_EQ(s.penY, c.layoutY);
    EXPECT_EQ(Back(5, 490), 0u);
    EXPECT_EQ(Back(5, 489), kGame);
    g_mouseState->leftButton = 1;
    s.DrawLine(c.text.c_str());
    EXPECT_EQ(s.penX, c.endX);
    EXPECT_EQ(s.penY, c.endY);
    EXPECT_EQ(s.lineStep, 3);
    EXPECT_EQ(g_mouseState->leftButton, 0);
  }
}

// Covers an empty backlog, one with a single free row and a full one. When it is full the count
// stays at kBacklogMax and the rows move up by one: "last" goes from the last row to the one
// before it, and the new line takes its place.
TEST_F(EndingTest, EachLineTakesABacklogRowWithinTheBacklogsSize) {
  for (int start : {0, kBacklogMax - 1, kBacklogMax}) {
    SCOPED_TRACE(start);
    g_app->backlogCount = start;
    std::snprintf(g_app->backlogText[kBacklogMax - 1], 256, "last");
    CEndingScreen s;
    s.lineIndex = 5;
    s.DrawLine("XY");
    s.DrawLine("XY");
    const int expect = start < kBacklogMax ? start + 1 : kBacklogMax;
    EXPECT_EQ(g_app->backlogCount, expect);
    EXPECT_STREQ(g_app->backlogText[expect - 1], "XY");
    EXPECT_STREQ(g_app->backlogVoice[expect - 1], g_endingLines[5].voice);
    EXPECT_STREQ(g_app->backlogSpeaker[expect - 1], "");
    if (start == kBacklogMax) {
      EXPECT_STREQ(g_app->backlogText[kBacklogMax - 2], "last");
    }
  }
}

// The skip needs persistFlags[1] as well as the button or key. The input is given after the bars
// have closed, so this is the skip during the narration, not the shortcut that shuts the bars.
TEST_F(EndingTest, SkipLeavesTheMusicRunningAndTheScreenBlack) {
  struct Case {
    bool right, ctrl, persist, skips;
  } cases[] = {{true, false, true, true}, {false, true, true, true}, {true, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << c.ctrl << c.persist);
    g_app->mode = MODE_ENDING;
    g_config.persistFlags[1] = c.persist;
    CEndingScreen s;
    Frame(s);
    plat::AdvanceVirtualTime(1600);
    Frame(s);  // the first track plays
    ASSERT_NE(g_se[0], nullptr);
    // The mark belongs to this very channel object. Finding it again after the skip proves that
    // the track ran on and was not stopped and started anew.
    Mark(g_se[0]);
    g_mouseState->rightButton = c.right;
    g_mouseState->ctrlKey = c.ctrl;
    Frame(s);
    EXPECT_EQ(g_app->mode, c.skips ? MODE_SCRIPT : MODE_ENDING);
    if (c.skips) {
      EXPECT_EQ(g_mouseState->rightButton, 0);
      EXPECT_EQ(g_mouseState->ctrlKey, 0);
      for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(cdib[slot], nullptr) << slot;
      EXPECT_EQ(Back(400, 300), 0u);
      EXPECT_EQ(Back(5, 5), 0u);
      ASSERT_NE(g_se[0], nullptr);
      EXPECT_TRUE(Marked(g_se[0]));
      EXPECT_TRUE(Playing(g_se[0]));
    }
    // The case that does not skip can leave the button set, which would skip the next case too
    // early.
    g_mouseState->rightButton = 0;
    g_mouseState->ctrlKey = 0;
  }
}

// The fixed seed makes each run the same, and the first frame adds no time, so the 34 ms are
// counted from the seeding: nothing moves at 33 and the first move comes at 34.
TEST_F(EndingTest, ParticlesAreSeededInTheScreenMoveEvery34MsAndComeBackBelow) {
  CrtSrand(7);
  CEndingScreen s;
  s.step = 10;
  Frame(s, 0);
  EXPECT_EQ(s.step, 6);
  for (int i = 0; i < s.particlesA.kCapacity; ++i) {
    EXPECT_GE(s.particlesA.x[i], 0);
    EXPECT_LT(s.particlesA.x[i], 800);
    EXPECT_GE(s.particlesA.y[i], 0);
    EXPECT_LT(s.particlesA.y[i], 600);
    EXPECT_EQ(s.particlesA.amplitude[i] % 8, 0);
    EXPECT_LE(s.particlesA.amplitude[i], 56);
    EXPECT_GE(s.particlesA.speedUp[i], 2);
    EXPECT_LE(s.particlesA.speedUp[i], 4);
  }
  for (int i = 0; i < s.particlesC.kCapacity; ++i) EXPECT_EQ(s.particlesC.amplitude[i] % 25, 0);
  const auto a = s.particlesA;
  plat::AdvanceVirtualTime(33);
  s.DrawParticles(cdib[CDIB_BACK_BUFFER]);
  EXPECT_EQ(s.particlesA.y[0], a.y[0]);  // not yet due
  plat::AdvanceVirtualTime(1);
  // One move takes speedUp off, so this particle lands on -9, just past the limit of -8, whatever
  // speed it was given. It must then come back below the screen with new values.
  s.particlesA.y[1] = -9 + a.speedUp[1];  // leaves past -8 now
  s.DrawParticles(cdib[CDIB_BACK_BUFFER]);
  // The stored x changes by speedLeft alone. The sway is added while drawing and is not kept, so
  // it cannot push a particle off its path over time.
  EXPECT_EQ(s.particlesA.x[0], a.x[0] - a.speedLeft[0]);
  EXPECT_EQ(s.particlesA.y[0], a.y[0] - a.speedUp[0]);
  EXPECT_EQ(s.particlesA.phase[0], 1);
  EXPECT_GE(s.particlesA.y[1], 600);
  EXPECT_LT(s.particlesA.y[1], 650);
  EXPECT_GE(s.particlesA.x[1], 200);
  EXPECT_LT(s.particlesA.x[1], 1000);
  EXPECT_LE(s.particlesA.amplitude[1], 3);
  EXPECT_EQ(s.particlesA.phase[1], 1);
  for (int i = CEndingScreen::kUsedA; i < s.particlesA.kCapacity; ++i) {
    EXPECT_EQ(s.particlesA.y[i], a.y[i]);  // beyond the used ones
    EXPECT_EQ(s.particlesA.phase[i], 0);
  }
}

TEST_F(EndingTest, SwayingParticlesSwingToBothSidesOfTheirPath) {
  constexpr uint32_t kSprite = 0x40E0A0;
  cdib[6] = harness::Solid(16, 16, 0xFF000000u | kSprite);
  CEndingScreen s;
  s.fadeLevel = 255;
  // With the time set to now no move is due, so the phase given in each case is the one drawn. All
  // used particles but the first are parked at -1000, off the screen, and fadeLevel 255 draws the
  // sprite in its full colour.
  s.particleTime = static_cast<int32_t>(plat::TimeMs());  // no move this call
  for (int i = 0; i < CEndingScreen::kUsedB; ++i) s.particlesB.x[i] = -1000;
  s.particlesB.y[0] = 300;
  s.particlesB.amplitude[0] = 50;
  struct Case {
    int phase, left;
  } cases[] = {{0, 400}, {90, 450}, {270, 350}, {210, 375}, {330, 375}, {180, 400}};
  for (const Case& c : cases) {
    cdib[CDIB_BACK_BUFFER]->Fill(0, nullptr);
    s.particlesB.x[0] = 400;
    s.particlesB.phase[0] = c.phase;
    s.DrawParticles(cdib[CDIB_BACK_BUFFER]);
    EXPECT_EQ(Back(c.left, 308), kSprite) << c.phase;
    EXPECT_EQ(Back(c.left - 1, 308), 0u) << c.phase;
    EXPECT_EQ(Back(c.left + 16, 308), 0u) << c.phase;
  }
}

}  // namespace

#include "demo/ending_art.h"

namespace {

// The centre of a particle must be clearly visible and its corner fully transparent, or the square
// outline of the sprite would show on the screen.
TEST(EndingArt, CreditsAndParticlesHaveTheSizesTheEndingDrawsThemAt) {
  demo::Options credits;
  credits.Set("lines", "A||B");
  const demo::Picture c = demo::EndingCredits(credits);
  ASSERT_NE(c.dib, nullptr);
  EXPECT_EQ(c.bits, 32);
  EXPECT_EQ(c.dib->GetWidth(), 320);
  EXPECT_EQ(c.dib->GetHeight(), 3950);
  EXPECT_EQ(c.dib->GetPixel(160, 10) >> 24, 0u);  // the first screen of the roll is clear
  for (int size : {8, 16, 24}) {
    demo::Options o;
    o.Set("size", std::to_string(size));
    const demo::Picture p = demo::EndingParticle(o);
    ASSERT_NE(p.dib, nullptr);
    EXPECT_EQ(p.dib->GetWidth(), size);
    EXPECT_GT(p.dib->GetPixel(size / 2, size / 2) >> 24, 150u) << size;
    EXPECT_EQ(p.dib->GetPixel(0, 0) >> 24, 0u) << size;
  }
}

}  // namespace
