// The second preview on the headless sound device and virtual clock: the
// timeline against the music, the track rules, the skip from every part,
// the music and voice rules, and the band drawing over the frozen picture.
#include "sequences/preview_b.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/sndcmd_fixture.h"

namespace {

// Differs from both black and the white of the band picture, so a pixel that still has this colour
// shows that nothing was drawn over it.
constexpr uint32_t kGame = 0x3060A0;  // the game screen the preview starts over

// Packs a position into one number for the time map: (2, 21) becomes 221. Keys stay distinct as
// long as sub-steps remain below 100.
int Key(int state, int sub) { return state * 100 + sub; }

class PreviewBTest : public SoundCmdTest {
 protected:
  // Builds a small game folder with the clips, the music and the picture the preview loads, then
  // drops the cached folder listings so that lookups see the new files. The back buffer starts in
  // kGame, and the music name starts null so that a test can tell a name set by the preview from
  // an older one.
  void SetUp() override {
    SoundCmdTest::SetUp();
    const oggenc::Pcm voice = oggenc::Tone(500, 22050 * 3, 22050, 1, 0.5);  // 3 s
    for (const char* v : g_previewBVoices) Encode(voice, std::string("voice/") + v);
    Encode(oggenc::Tone(300, 22050 * 2, 22050, 1, 0.5), "bgm/bgm16.ogg");
    WritePicture("system/yokoku02_b01.bmp", 1000, 750, 0xFFFFFF);
    plat::ForgetDirectoryListings();
    g_app->mode = MODE_PREVIEW_B;
    cdib[CDIB_BACK_BUFFER] = new CDib();
    cdib[CDIB_BACK_BUFFER]->Create(nullptr, 800, 600, 32);
    cdib[CDIB_BACK_BUFFER]->Fill(kGame, nullptr);
    std::free(e().bgmName);
    e().bgmName = nullptr;
  }

  // ASSERT_TRUE returns from this helper alone, so a failed write marks the test as failed but
  // does not stop SetUp.
  void WritePicture(const std::string& rel, int w, int h, uint32_t rgb) {
    std::filesystem::create_directories((std::filesystem::path(dir_) / rel).parent_path());
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, rgb);
    ASSERT_TRUE(harness::WriteBmp(dir_ + "/" + rel, px.data(), w, h, w));
  }

  // The top byte is masked off, so comparisons are against plain 0xRRGGBB values whatever alpha
  // the surface holds.
  static uint32_t Back(int x, int y) { return cdib[CDIB_BACK_BUFFER]->GetPixel(x, y) & 0xFFFFFFu; }
  // The end is recognised by the mode alone. A test that starts a second preview must set
  // MODE_PREVIEW_B again first, or RunTo gives up at once.
  static bool Ended() { return g_app->mode == MODE_SCRIPT; }

  // One App frame: the preview's frame, then the frame's sleep.
  static void Frame(CPreviewB& s, uint32_t ms = 8) {
    // The frame runs before the clock moves, so its work sees time t while the caller afterwards
    // reads t + ms.
    s.RunFrame(nullptr);
    plat::AdvanceVirtualTime(ms);
  }

  // Runs until the preview stands at (state, sub-step) or has ended.
  static bool RunTo(CPreviewB& s, int state, int sub, uint32_t maxMs = 130000) {
    // The default limit of 130 s lies beyond the whole timeline, which takes about 8 s before the
    // music and 110 s after it.
    const uint32_t until = plat::TimeMs() + maxMs;
    // The position is tested before a frame is run, so on success the frame that entered the step
    // has run but the step's own first frame has not. A step entered and left within one frame is
    // not seen here.
    while (!(s.state == state && s.subStep == sub)) {
      if (Ended() || plat::TimeMs() > until) return false;
      Frame(s);
    }
    return true;
  }

  // Building a std::string from a null pointer is undefined, so null is turned into a text that
  // the case tables can name.
  static std::string BgmName() { return g_scrEngine->bgmName ? g_scrEngine->bgmName : "(null)"; }
};

TEST(PreviewBSine, LevelIsTheFlooredSineOfWholeDegrees) {
  const struct {
    int degrees;
    uint16_t level;
  } cases[] = {{0, 0}, {1, 4}, {30, 127}, {90, 255}, {150, 127}, {179, 4}, {180, 0}};
  // The level is 255 times the sine, rounded down: 30 degrees gives 127.5 and so 127, and 1 degree
  // gives 4.45 and so 4.
  for (const auto& c : cases) EXPECT_EQ(PreviewSineLevel(c.degrees), c.level) << c.degrees;
}

TEST_F(PreviewBTest, RunsTheTimelineAgainstTheMusicAndHandsBackToTheScript) {
  CPreviewB s;
  const uint32_t entry = plat::TimeMs();
  std::map<int, uint32_t> enteredAt;  // sub-step -> time of the tick that entered it
  int last = Key(s.state, s.subStep);
  bool voice1Heard = false, musicCutWithVoice2 = false, voice3Heard = false;
  // Stays -1 if track 1 never starts, which makes the range check after the run fail.
  int track1StartedAtShift = -1;
  while (!Ended() && plat::TimeMs() < entry + 130000) {
    // Read before the frame, so a step is recorded with the time of the tick that entered it and
    // not with the time after the sleep.
    const uint32_t t = plat::TimeMs();
    const bool track1Before = s.trackActive[1];
    s.RunFrame(nullptr);
    // Catches the one tick in which track 1 turns active and notes how far track 0 had shifted by
    // then. The check below expects 52 or 53.
    if (s.state == 1 && s.subStep == 6 && !track1Before && s.trackActive[1]) track1StartedAtShift = s.trackShiftX[0];
    const int now = Key(s.state, s.subStep);
    // Records the first entry into each step. The starting position equals last and so gets no
    // entry of its own.
    if (now != last && !enteredAt.count(now)) {
      enteredAt[now] = t;
      if (now == Key(1, 9)) voice1Heard = Playing(g_voice[0]);
      // The music channel and its name must both be gone in the tick that starts the second line.
      // The three lines are all looked for on voice channel 0.
      if (now == Key(2, 21)) musicCutWithVoice2 = !g_bgm && !e().bgmName && Playing(g_voice[0]);
      if (now == Key(2, 24)) voice3Heard = Playing(g_voice[0]);
    }
    last = now;
    plat::AdvanceVirtualTime(8);
  }
  ASSERT_TRUE(Ended());

  ASSERT_TRUE(enteredAt.count(Key(1, 5)));
  const uint32_t music = enteredAt[Key(1, 5)];
  EXPECT_NEAR(static_cast<int>(music - entry), 8000, 60);
  EXPECT_EQ(static_cast<uint32_t>(s.musicStart), music);

  // Music-relative entry times (ms); later entries carry a tick of slack per
  // step before them.
  const struct {
    int state, sub, at, slack;
  } points[] = {
      {1, 9, 12450, 60},    {2, 0, 15500, 10},    {2, 6, 27500, 10},    {2, 7, 37500, 40},
      {2, 9, 41555, 60},    {2, 13, 46055, 80},   {2, 14, 56055, 100},  {2, 18, 63055, 120},
      {2, 20, 63055, 120},  {2, 21, 75555, 130},  {2, 23, 80555, 140},  {2, 24, 83555, 150},
      {2, 27, 90655, 170},  {2, 30, 98655, 200},  {2, 32, 98655, 200},  {3, 0, 102765, 220},
      {4, 0, 107765, 230},  {5, 0, 109765, 240},
  };
  // A slack of 10 ms allows one 8 ms tick, so 2.0 and 2.6 must follow the music clock directly.
  // Steps 2.18 and 2.20 share the time 63055, so whatever lies between them may use up no more
  // than the slack.
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p.state << "." << p.sub);
    ASSERT_TRUE(enteredAt.count(Key(p.state, p.sub)));
    EXPECT_NEAR(static_cast<int>(enteredAt[Key(p.state, p.sub)] - music), p.at, p.slack);
  }
  // Step 2.22 must not be the position at the end of any tick in an unskipped run.
  EXPECT_FALSE(enteredAt.count(Key(2, 22)));

  EXPECT_GE(track1StartedAtShift, 52);
  EXPECT_LE(track1StartedAtShift, 53);
  EXPECT_TRUE(voice1Heard);
  EXPECT_TRUE(musicCutWithVoice2);
  EXPECT_TRUE(voice3Heard);

  // The end: everything freed, black, channels gone, the music name cleared.
  for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(cdib[slot], nullptr) << slot;
  ASSERT_NE(cdib[0], nullptr);
  EXPECT_EQ(Back(400, 300), 0u);
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(g_voice[0], nullptr);
  EXPECT_EQ(e().bgmName, nullptr);
}

TEST_F(PreviewBTest, SkipEndsThePreviewInTheSameTickFromAnyPart) {
  const struct {
    int state, sub;
    bool ctrl;
    const char* bgmName;  // what the skip leaves
  } cases[] = {
      {0, 0, false, "(null)"},    {1, 2, true, "(null)"},    {1, 6, false, "bgm16.ogg"},
      {2, 6, true, "bgm16.ogg"},  {2, 21, false, "(null)"},  {3, 0, true, "(null)"},
  };
  // The cases share one fixture, so each puts back the mode and the game colour that the previous
  // skip changed. The name column follows the timeline: null before the music starts, set at 1.6
  // and 2.6, and null again from 2.21 on.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << "." << c.sub);
    g_app->mode = MODE_PREVIEW_B;
    cdib[CDIB_BACK_BUFFER]->Fill(kGame, nullptr);
    CPreviewB s;
    ASSERT_TRUE(RunTo(s, c.state, c.sub));
    if (c.ctrl)
      g_mouseState->ctrlKey = 1;
    else
      g_mouseState->rightButton = 1;
    // Sampled before the skip, because the skip blackens the back buffer and the old colours are
    // needed to check cdib[0].
    const uint32_t bar = Back(10, 10), centre = Back(400, 300);
    // One frame with no clock step: the ending, the freeing and the black picture must all happen
    // in this call.
    s.RunFrame(nullptr);
    EXPECT_TRUE(Ended());
    // The skip clears the input it acted on, so the script that runs next does not see the same
    // press.
    EXPECT_EQ(g_mouseState->ctrlKey, 0);
    EXPECT_EQ(g_mouseState->rightButton, 0);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(cdib[slot], nullptr) << slot;
    EXPECT_EQ(Back(400, 300), 0u);
    EXPECT_EQ(Back(10, 10), 0u);
    ASSERT_NE(cdib[0], nullptr);
    // cdib[0] keeps the last frame shown.
    EXPECT_EQ(cdib[0]->GetPixel(10, 10) & 0xFFFFFFu, bar);
    EXPECT_EQ(cdib[0]->GetPixel(400, 300) & 0xFFFFFFu, centre);
    EXPECT_EQ(g_bgm, nullptr);
    EXPECT_EQ(g_voice[0], nullptr);
    EXPECT_EQ(BgmName(), c.bgmName);
    // The name can outlive the preview, so it is freed by hand to give the next case a null start.
    std::free(e().bgmName);
    e().bgmName = nullptr;
  }
}

TEST_F(PreviewBTest, MusicSwitchedOffKeepsTheCheckpointsAndTheName) {
  g_config.bgmOff = 1;
  CPreviewB s;
  ASSERT_TRUE(RunTo(s, 1, 5));
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(BgmName(), "bgm16.ogg");
  const uint32_t music = static_cast<uint32_t>(s.musicStart);
  ASSERT_TRUE(RunTo(s, 2, 0));
  // RunTo returns one clock step after the entering tick, hence 20 ms here where the timeline test
  // allows 10.
  EXPECT_NEAR(static_cast<int>(plat::TimeMs() - music), 15500, 20);
  ASSERT_TRUE(RunTo(s, 2, 21));
  EXPECT_EQ(BgmName(), "bgm16.ogg");  // nothing to cut
}

TEST_F(PreviewBTest, VoiceLinesIgnoreTheVoiceSwitchAndSkipAMissingClip) {
  const struct {
    bool fileThere;
    uint8_t voiceOff;
    bool plays;
  } cases[] = {{true, 0, true}, {true, 1, true}, {false, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileThere << " " << int(c.voiceOff));
    // The missing clip is the last case because the removed file is not put back.
    if (!c.fileThere) {
      std::filesystem::remove(std::filesystem::path(dir_) / "voice" / g_previewBVoices[0]);
      plat::ForgetDirectoryListings();
    }
    g_config.voiceOff = c.voiceOff;
    g_config.voiceVolume[0] = 30;
    g_app->mode = MODE_PREVIEW_B;
    CPreviewB s;
    ASSERT_TRUE(RunTo(s, 1, 9));
    // The channel exists even when the clip is missing; it just has nothing playing.
    ASSERT_NE(g_voice[0], nullptr);
    EXPECT_EQ(Playing(g_voice[0]), c.plays);
    if (c.plays) {
      // Volume is in hundredths of a decibel: 2000 * log10(0.30) is -1045.8, cut to -1045.
      EXPECT_EQ(Volume(g_voice[0]), -1045);  // 30 %
    }
    g_mouseState->rightButton = 1;
    s.RunFrame(nullptr);
  }
}

TEST_F(PreviewBTest, BandPanSwellsOverTheFrozenBars) {
  CPreviewB s;
  ASSERT_TRUE(RunTo(s, 2, 0));
  plat::AdvanceVirtualTime(2500);  // the peak of the sine
  Frame(s);
  EXPECT_EQ(Back(10, 10), kGame);   // above the band
  EXPECT_EQ(Back(10, 590), kGame);  // below it
  // Looks at the lowest byte, which is 0xA0 in the game colour, so 0xF0 or more needs the white
  // picture near full strength. The sample falls a few milliseconds off the exact peak, so 0xFF is
  // not demanded.
  EXPECT_GE(Back(400, 300) & 0xFF, 0xF0u);
  ASSERT_TRUE(RunTo(s, 2, 1));
  EXPECT_EQ(Back(400, 300), 0u);  // the band restored from black
  EXPECT_EQ(Back(10, 10), kGame);
}

TEST_F(PreviewBTest, HeldLeftButtonEndsTheClosingHold) {
  CPreviewB s;
  ASSERT_TRUE(RunTo(s, 3, 0));
  // A frame without the button comes first and must stay in state 3. The hold lasts about 5 s in
  // the timeline, so a change in the next frame is the button's doing.
  Frame(s);
  EXPECT_EQ(s.state, 3);
  g_mouseState->leftButton = 1;
  Frame(s);
  EXPECT_EQ(s.state, 4);
  EXPECT_EQ(g_mouseState->leftButton, 0);
}

}  // namespace
