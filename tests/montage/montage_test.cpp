// The event montage driven tick by tick on the virtual clock: its timeline,
// the skip, the music and what the panel pages draw.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "demo/bmp_file.h"
#include "gfx/blt.h"
#include "harness/sndcmd_fixture.h"
#include "platform/clock.h"

namespace {

CDib* Solid(int w, int h, uint32_t argb) {
  CDib* d = new CDib();
  d->Create(nullptr, w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel(x, y, argb);
  return d;
}

// Panel pixels name their own place: red and green the low six bits of x
// and y (four steps apart), blue the higher bits.
uint32_t PlaceColour(int x, int y) {
  const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  return 0xFF000000u | ((ux & 63u) << 18) | ((uy & 63u) << 10) | ((ux >> 6) & 15u) | (((uy >> 6) & 15u) << 4);
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255u); }

bool Near(uint32_t got, uint32_t want, int tolerance) {
  for (int s : {0, 8, 16})
    if (std::abs(Channel(got, s) - Channel(want, s)) > tolerance) return false;
  return true;
}

}  // namespace

class MontageTest : public SoundCmdTest {
 protected:
  void SetUp() override {
    SoundCmdTest::SetUp();
    Encode(oggenc::Tone(330, 22050, 22050, 1, 0.5), "bgm/bgm046b.ogg");
    plat::ForgetDirectoryListings();
    g_app->mode = MODE_MONTAGE;
    e().step = 0;
  }

  void MakeBackBuffer(uint32_t colour) { cdib[CDIB_BACK_BUFFER] = Solid(800, 600, colour); }

  void Picture(const std::string& rel, CDib* dib, int bits) {
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *dib, bits)) << rel;
    delete dib;
    plat::ForgetDirectoryListings();
  }

  // Advances the clock, then runs one tick of the montage.
  void Tick(uint32_t ms = 1) {
    plat::AdvanceVirtualTime(ms);
    e().StepMontage();
  }
  // Ticks until the montage reaches `step` (true) or leaves its mode.
  bool RunToStep(uint8_t target, uint32_t ms = 1) {
    for (int i = 0; i < 400000 && g_app->mode == MODE_MONTAGE; ++i) {
      if (e().step == target) return true;
      Tick(ms);
    }
    return e().step == target && g_app->mode == MODE_MONTAGE;
  }

  // Music from before the montage, playing in a loop.
  static void NewMusicPlaying() {
    g_bgm = new CBgmChannel();
    ASSERT_TRUE(g_bgm->Load(nullptr, "bgm01.ogg"));
    g_bgm->Prepare();
    g_bgm->Play(true);
  }

  static void ExpectEnded() {
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(e().step, 0);
    for (int slot = 1; slot <= 63; ++slot) EXPECT_EQ(cdib[slot], nullptr) << "slot " << slot;
    ASSERT_NE(cdib[0], nullptr);
    EXPECT_EQ(cdib[0]->GetWidth(), 800);
    EXPECT_EQ(cdib[0]->GetHeight(), 600);
    EXPECT_EQ(cdib[0]->GetPixel(400, 300) & 0xFFFFFFu, 0u);
    EXPECT_EQ(g_bgm, nullptr);
    ASSERT_NE(e().bgmName, nullptr);
    EXPECT_STREQ(e().bgmName, "bgm046.ogg");
    EXPECT_EQ(g_config.cgSeen[0][0], 1);
  }
};

// With short ticks and no pictures, each part starts when the sequence says,
// measured from entry; nothing but the gallery byte of row 0 is marked.
TEST_F(MontageTest, TimelineFromEntry) {
  std::memset(g_config.readFlags, 0x5A, sizeof g_config.readFlags);
  g_config.bgmOff = 1;
  const uint32_t entry = plat::TimeMs();
  std::map<int, uint32_t> started;
  uint8_t last = 0xFF;
  e().StepMontage();
  while (g_app->mode == MODE_MONTAGE && plat::TimeMs() - entry < 200000) {
    if (e().step != last) {
      last = e().step;
      if (!started.count(last)) started[last] = plat::TimeMs() - entry;
    }
    Tick();
  }
  ASSERT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(started.count(9), 0u);
  const struct {
    int step;
    uint32_t ms;
  } kStarts[] = {{100, 0},      {2, 2000},      {6, 8200},      {11, 15700},   {17, 28050},  {23, 40400},
                 {27, 47400},   {33, 59750},    {39, 72100},    {43, 79100},   {49, 91450},  {55, 103800},
                 {59, 110800},  {65, 123150},   {71, 135500},   {73, 141000},  {74, 144000}};
  for (const auto& s : kStarts) {
    ASSERT_TRUE(started.count(s.step)) << "step " << s.step;
    EXPECT_NEAR(static_cast<double>(started[s.step]), s.ms, 80.0) << "step " << s.step;
  }
  ExpectEnded();
  for (int i = 0; i < 60000; ++i) ASSERT_EQ(g_config.readFlags[i], 0x5A) << i;
  int marked = 0;
  for (auto& row : g_config.cgSeen)
    for (uint8_t b : row) marked += b;
  EXPECT_EQ(marked, 1);
}

// A right click or Ctrl ends the montage in the tick it is seen, from any
// step; the music stops at once, the shown frame stays, and the music flag
// is left alone unless its fade has begun.
TEST_F(MontageTest, SkipEndsInThatTick) {
  const struct {
    uint8_t step;
    bool ctrl;
    uint8_t playingAfter;
  } kCases[] = {{100, false, 1}, {100, true, 1}, {11, false, 1}, {12, true, 1}, {73, false, 0}, {73, true, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "step " << int(c.step) << (c.ctrl ? " ctrl" : " right"));
    delete cdib[CDIB_BACK_BUFFER];
    MakeBackBuffer(0xFF102030u);
    g_app->mode = MODE_MONTAGE;
    e().step = 0;
    e().bgmPlaying = 1;
    g_config.cgSeen[0][0] = 0;
    ASSERT_TRUE(RunToStep(c.step, 200));
    ASSERT_NE(g_bgm, nullptr);
    Tick();
    cdib[CDIB_BACK_BUFFER]->SetPixel(5, 5, 0xFF445566u);
    (c.ctrl ? g_mouseState->ctrlKey : g_mouseState->rightButton) = 1;
    Tick();
    ExpectEnded();
    EXPECT_EQ(e().bgmPlaying, c.playingAfter);
    EXPECT_EQ(g_mouseState->ctrlKey, 0);
    EXPECT_EQ(g_mouseState->rightButton, 0);
    EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(5, 5) & 0xFFFFFFu, 0x445566u);
  }
}

// Set-up replaces any music, plays the montage's own track once, and fades
// it out at the end of the last hold.
TEST_F(MontageTest, MusicPlaysOnceAndFadesAtTheLastHold) {
  // The old channel tells of its own deletion: a new channel may well get
  // the address the old one had.
  struct TrackedBgm : CBgmChannel {
    bool* gone = nullptr;
    ~TrackedBgm() override { *gone = true; }
  };
  bool oldGone = false;
  auto* old = new TrackedBgm();
  old->gone = &oldGone;
  g_bgm = old;
  ASSERT_TRUE(g_bgm->Load(nullptr, "bgm01.ogg"));
  g_bgm->Prepare();
  g_bgm->Play(true);
  e().StepMontage();
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_TRUE(oldGone);
  EXPECT_TRUE(g_bgm->Stream() && g_bgm->Stream()->IsPlaying());
  EXPECT_EQ(g_bgmVolume.load(), g_config.bgmVolume);
  EXPECT_STREQ(e().bgmName, "bgm046b.ogg");
  e().bgmPlaying = 1;
  ASSERT_TRUE(RunToStep(72, 20));
  EXPECT_FALSE(g_bgm->FadeRunning());
  EXPECT_EQ(e().bgmPlaying, 1);
  ASSERT_TRUE(RunToStep(73, 20));
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_TRUE(g_bgm->FadeRunning());
  EXPECT_EQ(e().bgmPlaying, 0);
  ASSERT_TRUE(RunToStep(74, 20) || g_app->mode == MODE_SCRIPT);
  while (g_app->mode == MODE_MONTAGE) Tick(20);
  ExpectEnded();
}

// With the music off no channel is made, yet the old music is still stopped
// and the names change as with the music on.
TEST_F(MontageTest, MusicOffStillStopsTheOldMusic) {
  g_config.bgmOff = 1;
  NewMusicPlaying();
  e().StepMontage();
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_STREQ(e().bgmName, "bgm046b.ogg");
  g_mouseState->rightButton = 1;
  Tick();
  ExpectEnded();
}

// The full-screen picture fades in from black, is held, and fades to black.
TEST_F(MontageTest, FullScreenPictureFadesInAndOut) {
  std::filesystem::create_directories(dir_ + "/bmp");
  Picture("bmp/e001a.bmp", Solid(800, 600, 0xFFC08040u), 24);
  MakeBackBuffer(0xFF0000FFu);
  g_config.bgmOff = 1;
  ASSERT_TRUE(RunToStep(2, 50));
  EXPECT_EQ(g_config.cgSeen[0][0], 1);
  EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(10, 10) & 0xFFFFFFu, 0u);  // the black base shown
  Tick(500);
  EXPECT_TRUE(Near(cdib[CDIB_BACK_BUFFER]->GetPixel(10, 10), 0x604020u, 2));
  ASSERT_TRUE(RunToStep(3, 10));
  Tick(100);
  EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(700, 500) & 0xFFFFFFu, 0xC08040u);
  ASSERT_TRUE(RunToStep(4, 50));
  Tick(500);
  EXPECT_TRUE(Near(cdib[CDIB_BACK_BUFFER]->GetPixel(10, 10), 0x604020u, 2));
  ASSERT_TRUE(RunToStep(5, 10));
  EXPECT_EQ(cdib[0]->GetPixel(10, 10) & 0xFFFFFFu, 0u);
}

// Page a: the panel fades in over 2 s while it pans from (0, 615) to
// (348, 50) in 6 s under its frame; then the rule wipes in and the two
// captions grow out of it.
TEST_F(MontageTest, PageDrawsPanRuleAndCaptions) {
  std::filesystem::create_directories(dir_ + "/bmp");
  CDib* panel = Solid(720 + 348, 250 + 615, 0);
  for (int y = 0; y < panel->GetHeight(); ++y)
    for (int x = 0; x < panel->GetWidth(); ++x) panel->SetPixel(x, y, PlaceColour(x, y));
  Picture("bmp/f002a.bmp", panel, 24);
  CDib* frame = Solid(720, 250, 0x00000000u);
  for (int x = 0; x < 720; ++x) frame->SetPixel(x, 0, 0xFFFFFFFFu);  // opaque top edge
  Picture("bmp/f002a_1.bmp", frame, 32);
  Picture("bmp/f002a_2.bmp", Solid(520, 6, 0xFF00FF00u), 32);
  Picture("bmp/f002a_3.bmp", Solid(128, 44, 0xFFFF0000u), 32);
  Picture("bmp/f002a_4.bmp", Solid(128, 44, 0xFF0000FFu), 32);
  MakeBackBuffer(0xFF000000u);
  g_config.bgmOff = 1;
  CDib*& back = cdib[CDIB_BACK_BUFFER];

  ASSERT_TRUE(RunToStep(11, 50));
  Tick(0);  // e = 0: level 0 draws no panel
  EXPECT_EQ(back->GetPixel(100, 100) & 0xFFFFFFu, 0u);
  EXPECT_EQ(back->GetPixel(100, 50) & 0xFFFFFFu, 0xFFFFFFu);  // the frame at level 255
  const struct {
    uint32_t e;
    int ox, oy;
  } kPan[] = {{3000, 174, 333}, {5999, 347, 51}};
  uint32_t at = 0;
  for (const auto& p : kPan) {
    Tick(p.e - at);
    at = p.e;
    ASSERT_EQ(e().step, 11);
    EXPECT_EQ(e().effectLevel, 255);
    for (const int dx : {0, 300, 719})
      EXPECT_TRUE(Near(back->GetPixel(40 + dx, 100), PlaceColour(p.ox + dx, p.oy + 50), 1))
          << "e " << p.e << " dx " << dx;
  }
  EXPECT_EQ(back->GetPixel(20, 100) & 0xFFFFFFu, 0u);  // outside the panel
  Tick(1);
  ASSERT_EQ(e().step, 12);
  EXPECT_TRUE(Near(cdib[0]->GetPixel(40, 51), PlaceColour(348, 51), 1));

  Tick(150);  // the rule half wiped in at full level
  EXPECT_EQ(back->GetPixel(140 + 250, 432) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(back->GetPixel(140 + 270, 432) & 0xFFFFFFu, 0u);
  Tick(150);
  ASSERT_EQ(e().step, 13);
  EXPECT_EQ(cdib[0]->GetPixel(659, 435) & 0xFFFFFFu, 0x00FF00u);

  Tick(275);  // captions half grown, at level 233: 22 rows each side of the rule
  EXPECT_TRUE(Near(back->GetPixel(400, 430 - 22), 0xE90000u, 2));
  EXPECT_EQ(back->GetPixel(400, 430 - 23) & 0xFFFFFFu, 0u);
  EXPECT_TRUE(Near(back->GetPixel(400, 436 + 21), 0x0000E9u, 2));
  EXPECT_EQ(back->GetPixel(400, 436 + 22) & 0xFFFFFFu, 0u);
  Tick(275);
  ASSERT_EQ(e().step, 14);
  EXPECT_EQ(cdib[0]->GetPixel(336, 386) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(cdib[0]->GetPixel(463, 479) & 0xFFFFFFu, 0x0000FFu);
}

// A step number outside the sequence cannot leave the montage running for
// ever: it ends as on a skip.
TEST_F(MontageTest, StrayStepEnds) {
  g_config.bgmOff = 1;
  e().StepMontage();
  e().step = 9;
  Tick();
  Tick();
  ExpectEnded();
}
