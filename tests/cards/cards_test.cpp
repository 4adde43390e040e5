// The title cards (day card, eye-catch, curtain card, announcement card) and
// the tint fade, run through the App's tick on the virtual clock over small
// generated pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "assets/paths.h"
#include "harness/fx_fixture.h"
#include "oggenc/oggenc.h"
#include "sound/sound.h"

namespace {

using fx::Near;
using fx::Px;

constexpr uint32_t kBase = 0x304050;   // every card's base picture
constexpr uint32_t kLine = 0xF0F0F0;   // the day card's line
constexpr uint32_t kLabel = 0xE08020;  // the day card's label

uint32_t Blend(uint32_t src, uint32_t dst, int level) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= static_cast<uint32_t>((s * level + d * (255 - level)) / 256) << shift;
  }
  return out;
}

class CardsTest : public fx::FxTest {
 protected:
  void SetUp() override {
    fx::FxTest::SetUp();
    plat::SetVirtualTime(kT0);
  }
  // One App frame, ms after the last one. The clock is set outright because
  // the frame's own sleep moves the virtual clock too.
  void Frame(uint32_t ms = 0) {
    clock_ += ms;
    plat::SetVirtualTime(kT0 + clock_);
    g_app->Tick();
  }
  static constexpr uint32_t kT0 = 200000;
  uint32_t clock_ = 0;

  // A 32-bit picture (opaque alpha) whose pixels come from a function.
  void WriteSheet(const std::string& rel, int w, int h, const std::function<uint32_t(int, int)>& rgb) {
    CDib* d = fx::Solid(w, h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d->SetPixel(x, y, 0xFF000000u | (rgb(x, y) & 0xFFFFFF));
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *d, 32));
    delete d;
    plat::ForgetDirectoryListings();
  }
  void WriteFlat(const std::string& rel, int w, int h, uint32_t rgb) {
    WriteSheet(rel, w, h, [rgb](int, int) { return rgb; });
  }

  // Enters a card's mode as its command does.
  void Enter(uint8_t mode) {
    g_app->mode = mode;
    e().step = 0;
    e().subStep = 0;
  }
  void SetCtrl(bool held) { g_mouseState->ctrlKey = held ? 1 : 0; }
  void SetLeft(bool held) { g_mouseState->leftButton = held ? 1 : 0; }
  uint32_t B(int x, int y) { return Px(Back(), x, y); }

  void ExpectSlotsFree(int first, int last) {
    for (int s = first; s <= last; ++s) EXPECT_EQ(cdib[s], nullptr) << "slot " << s;
  }
  void ExpectWholeScreen(uint32_t rgb) {
    for (CDib* d : {Screen(), Back()}) {
      ASSERT_NE(d, nullptr);
      for (int y : {0, 299, 599})
        for (int x : {0, 400, 799}) EXPECT_EQ(Px(d, x, y), rgb) << x << "," << y;
    }
  }
};

// ---------------------------------------------------------------- day card

TEST_F(CardsTest, DayCardRunsThroughOnCtrlInSevenTicksAndEndsBlack) {
  // No pictures at all: the card keeps its steps and leaves black.
  Start("OP_DAY_DISPLAY\nOP_HALT 0, 0, 0\n");
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_DAY_DISPLAY);
  e().windowShown = 1;
  SetCtrl(true);
  EXPECT_EQ(FramesWhile(MODE_DAY_DISPLAY, 0), 7);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().windowShown, 0);
  EXPECT_EQ(e().step, 0);
  ExpectWholeScreen(0);
  ExpectSlotsFree(1, 3);
  Frame();  // the script goes on after the card
  EXPECT_EQ(g_app->mode, MODE_IDLE);
}

TEST_F(CardsTest, DayCardShowsThePictureOfTheDay) {
  WriteFlat("system/daydisp_base.bmp", 800, 600, kBase);
  WriteSheet("system/day_p.bmp", 760, 46, [](int, int y) { return y < 6 ? kLine : kLabel; });
  const struct {
    int day;
    const char* file;
    uint32_t rgb;
  } cases[] = {{0, "daydisp_00.bmp", 0x20C020}, {3, "daydisp_03.bmp", 0x2020C0}, {12, "daydisp_12.bmp", 0xC02020}};
  for (const auto& c : cases) WriteFlat(std::string("system/") + c.file, 760, 124, c.rgb);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    e().day = static_cast<uint8_t>(c.day);
    Enter(MODE_DAY_DISPLAY);
    Frame();
    Frame(500);   // base in
    Frame(300);   // line drawn
    Frame(800);   // label and picture open: now held
    ASSERT_EQ(e().step, 4);
    EXPECT_EQ(B(10, 10), kBase);
    EXPECT_TRUE(Near(B(400, 312), kLine));
    EXPECT_EQ(B(320, 200), kLabel);
    EXPECT_EQ(B(600, 230), c.rgb);  // top part, rows 0..79 at 230..309
    EXPECT_EQ(B(400, 309), c.rgb);
    EXPECT_EQ(B(400, 316), c.rgb);  // bottom part, rows 80..123 at 316..359
    EXPECT_EQ(B(400, 359), c.rgb);
    EXPECT_EQ(B(600, 229), kBase);  // beside the label
    EXPECT_EQ(B(400, 360), kBase);
    Frame(1700);
    Frame(800);
    Frame();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    ExpectWholeScreen(0);
    ExpectSlotsFree(1, 3);
  }
}

TEST_F(CardsTest, DayCardFadesInGrowsTheLineAndOpensThePicture) {
  WriteFlat("system/daydisp_base.bmp", 800, 600, kBase);
  WriteSheet("system/day_p.bmp", 760, 46, [](int, int y) { return y < 6 ? kLine : kLabel; });
  // Each row of the day picture names itself in green.
  WriteSheet("system/daydisp_00.bmp", 760, 124, [](int, int y) { return static_cast<uint32_t>(y + 1) << 8; });
  e().day = 0;
  Enter(MODE_DAY_DISPLAY);
  Frame();
  Frame(250);  // half way into the base
  EXPECT_TRUE(Near(B(100, 100), Blend(kBase, fx::kOld, 250 * 255 / 500)));
  Frame(250);
  Frame(150);  // the line is 380 wide about x 400
  EXPECT_EQ(B(209, 312), kBase);
  EXPECT_TRUE(Near(B(210, 312), kLine));
  EXPECT_TRUE(Near(B(589, 312), kLine));
  EXPECT_EQ(B(590, 312), kBase);
  Frame(150);
  Frame(400);  // t 40 rows above the line, v 22 rows below it
  EXPECT_EQ(B(400, 269), kBase);
  EXPECT_EQ(B(400, 270), 1u << 8);    // row 0
  EXPECT_EQ(B(400, 309), 40u << 8);   // row 39
  EXPECT_EQ(B(400, 316), 103u << 8);  // row 102 = 124 - 22
  EXPECT_EQ(B(400, 337), 124u << 8);  // row 123
  EXPECT_EQ(B(400, 338), kBase);
  EXPECT_TRUE(Near(B(400, 312), kLine));  // the line is part of the base now
  Frame(400);
  EXPECT_EQ(B(400, 230), 1u << 8);
  EXPECT_EQ(B(400, 309), 80u << 8);
  EXPECT_EQ(B(400, 316), 81u << 8);
  EXPECT_EQ(B(400, 359), 124u << 8);
  Frame(1700);
  Frame(400);  // half way to black
  EXPECT_TRUE(Near(B(10, 10), Blend(0, kBase, 400 * 255 / 800)));
}

// ---------------------------------------------------------------- eye-catch

// Title strips in colours that name them; the subtitle below them.
uint32_t StripColour(int i) { return 0x101010u * static_cast<uint32_t>(i + 2) | 0x800000; }
constexpr uint32_t kSubtitle = 0x00F0F0;

class EyeCatchTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    WriteFlat("system/eye_base.bmp", 800, 600, kBase);
    WriteFlat("system/eye_base02.bmp", 800, 600, 0x503020);
    WriteSheet("system/eye_t.bmp", 360, 134,
               [](int x, int y) { return y < 110 ? StripColour(x / 90) : kSubtitle; });
    WriteSheet("system/eye_t02.bmp", 360, 132,
               [](int, int y) { return y < 110 ? StripColour(y / 22) : kSubtitle; });
  }
};

TEST_F(EyeCatchTest, TitleStripsSlideTogetherInBothVariants) {
  // Variant 0 half way: strips 90 wide from x 430, even ones from y 282 - 16,
  // odd ones from 218 + 16; the final title stands at 430,250.
  e().effectNumber = 0;
  Enter(MODE_EYE_CATCH);
  Frame();
  Frame(1000);
  Frame(500);
  ASSERT_EQ(e().step, 2);
  EXPECT_EQ(B(435, 265), kBase);
  EXPECT_NE(B(435, 266), kBase);
  EXPECT_EQ(B(525, 233), kBase);
  EXPECT_NE(B(525, 234), kBase);
  EXPECT_EQ(B(429, 300), kBase);
  EXPECT_EQ(B(590, 230), kSubtitle);  // the subtitle at x 600 - 10
  EXPECT_EQ(B(589, 230), kBase);
  Frame(500);
  ASSERT_EQ(e().step, 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(B(430 + i * 90 + 5, 255), StripColour(i)) << i;
  EXPECT_EQ(B(580, 226), kSubtitle);
  EXPECT_EQ(B(579, 226), kBase);
  Frame(1000);
  Frame(1000);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);

  // Variant 1 half way: horizontal strips from x 4 (even) and 36 (odd).
  e().effectNumber = 1;
  Enter(MODE_EYE_CATCH);
  Frame();
  Frame(1000);
  EXPECT_EQ(B(600, 10), 0x503020u);  // its own base
  Frame(500);
  EXPECT_EQ(B(3, 246), 0x503020u);
  EXPECT_NE(B(4, 246), 0x503020u);
  EXPECT_EQ(B(35, 268), 0x503020u);
  EXPECT_NE(B(36, 268), 0x503020u);
  EXPECT_EQ(B(40, 366), kSubtitle);  // y 376 - 10
  Frame(500);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(B(25, 245 + i * 22 + 2), StripColour(i)) << i;
  EXPECT_EQ(B(40, 356), kSubtitle);
}

TEST_F(EyeCatchTest, AnyOtherVariantShowsTheFirst) {
  e().effectNumber = 7;
  Enter(MODE_EYE_CATCH);
  Frame();
  Frame(1000);
  EXPECT_EQ(B(600, 10), kBase);
  Frame(1000);
  EXPECT_EQ(B(435, 255), StripColour(0));
}

TEST_F(EyeCatchTest, AClickEndsThePhasesUpToTheFadeAndIsSpent) {
  e().effectNumber = 0;
  Enter(MODE_EYE_CATCH);
  Frame();
  SetLeft(true);
  SetCtrl(true);
  Frame();  // fade in
  Frame();  // title
  EXPECT_EQ(B(435, 255), StripColour(0));
  Frame();  // hold: ends, and the click and Ctrl are taken
  EXPECT_EQ(e().step, 4);
  EXPECT_EQ(g_mouseState->leftButton, 0);
  EXPECT_EQ(g_mouseState->ctrlKey, 0);
  Frame(500);  // the fade to black runs its time
  EXPECT_EQ(e().step, 4);
  EXPECT_TRUE(Near(B(10, 10), Blend(0, kBase, 127)));
  Frame(500);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  ExpectWholeScreen(0);
  ExpectSlotsFree(1, 2);
}

// ---------------------------------------------------------------- curtain card

class CurtainTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    g_soundDevice.Release();
    ASSERT_TRUE(InitDirectSound(reinterpret_cast<HWND>(0x1000)));
    CPathTable::SetPath(PATH_SE, "C:\\GAME");
    std::filesystem::create_directories(dir_ + "/se");
    ASSERT_TRUE(oggenc::EncodeFile(oggenc::Tone(440, 11025, 22050, 1, 0.5), dir_ + "/se/se054.ogg"));
    plat::ForgetDirectoryListings();
    g_config.seVolume = 70;
    WriteFlat("system/maku_base.bmp", 800, 600, kBase);
    // Band pixels name their source x; band 1 is marked in red.
    WriteSheet("system/maku_w.bmp", 800, 160,
               [](int x, int y) { return static_cast<uint32_t>(x) | (y >= 80 ? 0x400000u : 0u); });
    // Noise frame f is red (f + 1) * 12.
    WriteSheet("system/noise.bmp", 1200, 1720, [](int x, int y) {
      const int f = (y / 300) * 3 + x / 400;
      return static_cast<uint32_t>((f + 1) * 12) << 16;
    });
    WriteFlat("system/maku_t_05.bmp", 230, 440, 0x00FF00);
    e().curtainCard = 5;
  }
  void TearDown() override {
    for (CSeChannel*& s : g_se) {
      if (s) s->StopFade();
      delete s;
      s = nullptr;
    }
    g_soundDevice.Release();
    CardsTest::TearDown();
  }
  static bool Playing(CSoundChannel* c) { return c && c->Stream() && c->Stream()->IsPlaying(); }
};

TEST_F(CurtainTest, BandsScrollAndNoiseFramesCycle) {
  Enter(MODE_CURTAIN_CARD);
  Frame();
  // After n frames 16 ms apart: offset 4n (back to 0 past 799), frame n mod 18.
  const struct {
    int n, offset, frame;
  } cases[] = {{1, 4, 1}, {17, 68, 17}, {18, 72, 0}, {19, 76, 1}, {199, 796, 1}, {200, 0, 2}, {201, 4, 3}};
  int done = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.n));
    while (done < c.n) {
      Frame(16);
      ++done;
    }
    ASSERT_EQ(g_app->mode, MODE_CURTAIN_CARD);
    EXPECT_EQ(B(0, 0), static_cast<uint32_t>(c.offset));
    EXPECT_EQ(B(0, 520), 0x400000u | static_cast<uint32_t>(c.offset));
    if (c.offset > 0) {
      EXPECT_EQ(B(800 - c.offset, 0), 0u);  // the band's start, wrapped round
    }
    EXPECT_EQ(B(799, 599), 0x400000u | static_cast<uint32_t>((799 + c.offset) % 800));
    EXPECT_TRUE(Near(B(400, 300), static_cast<uint32_t>((c.frame + 1) * 12) << 16)) << std::hex << B(400, 300);
  }
  // Less than 16 ms: nothing moves.
  Frame(10);
  EXPECT_EQ(B(0, 0), 4u);
}

TEST_F(CurtainTest, SoundLoopsUntilTheLastFadeAndGoesWithTheCard) {
  Enter(MODE_CURTAIN_CARD);
  Frame();
  CSeChannel* se = g_se[2];
  ASSERT_NE(se, nullptr);
  EXPECT_TRUE(Playing(se));
  EXPECT_EQ(se->Decoder()->GetLoopCount(), -1);
  Frame(800);
  Frame(800);
  EXPECT_EQ(e().subStep, 2);
  EXPECT_FALSE(se->FadeRunning());
  Frame(2000);
  EXPECT_EQ(e().subStep, 3);
  EXPECT_TRUE(se->FadeRunning());
  EXPECT_EQ(g_se[2], se);
  Frame(800);
  EXPECT_EQ(e().step, 2);
  SetLeft(true);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(g_se[2], nullptr);
  ExpectWholeScreen(0);
  ExpectSlotsFree(1, 4);
  EXPECT_EQ(e().subStep, 0);
  EXPECT_EQ(g_mouseState->leftButton, 0);
}

TEST_F(CurtainTest, TitleFadesInAndAClickEndsEachPhase) {
  Enter(MODE_CURTAIN_CARD);
  Frame();
  Frame(800);
  // The opaque test noise would hide the title: an empty sheet draws nothing.
  delete cdib[3];
  cdib[3] = new CDib();
  Frame(400);
  EXPECT_TRUE(Near(B(600, 300), Blend(0x00FF00, kBase, 400 * 255 / 800), 4));
  EXPECT_EQ(B(519, 300), kBase);
  Frame(400);
  EXPECT_EQ(B(600, 300), 0x00FF00u);
  EXPECT_EQ(B(749, 519), 0x00FF00u);
  EXPECT_EQ(B(750, 300), kBase);
  SetLeft(true);
  Frame();  // hold ends
  EXPECT_EQ(e().subStep, 3);
  SetLeft(false);
  Frame(400);
  EXPECT_TRUE(Near(B(600, 300), Blend(0, 0x00FF00, 127)));
  SetLeft(true);
  Frame();  // fade ends
  EXPECT_EQ(e().step, 2);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

TEST_F(CurtainTest, NoiseFadesOutWithTheLastCrossfade) {
  constexpr uint32_t kNoise = 0xC00000;  // every frame alike
  WriteFlat("system/noise.bmp", 1200, 1720, kNoise);
  Enter(MODE_CURTAIN_CARD);
  Frame();
  Frame(800);
  Frame(800);
  Frame(2000);
  ASSERT_EQ(e().subStep, 3);
  // At phase level p the stage is the crossfade to black at p, the noise
  // over it at 255 - p.
  for (uint32_t t : {200u, 400u, 790u}) {
    SCOPED_TRACE(t);
    Frame(t == 200 ? 200 : t == 400 ? 200 : 390);
    const int p = static_cast<int>(t * 255 / 800);
    const uint32_t want = Blend(kNoise, Blend(0, kBase, p), 255 - p);
    EXPECT_TRUE(Near(B(400, 300), want, 4)) << std::hex << B(400, 300) << " want " << want;
  }
  Frame(10);  // the phase is over: no noise over the black
  EXPECT_EQ(e().step, 2);
  EXPECT_EQ(B(400, 300), 0u);
}

TEST_F(CurtainTest, CtrlRunsThroughAndAnEarlierEffectIsReplaced) {
  g_se[2] = new CSeChannel();
  SetCtrl(true);
  Start("OP_CURTAIN_CARD 5\nOP_HALT 0, 0, 0\n");
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_CURTAIN_CARD);
  EXPECT_EQ(FramesWhile(MODE_CURTAIN_CARD, 0), 6);
  EXPECT_EQ(g_se[2], nullptr);
  ExpectWholeScreen(0);
}

// ---------------------------------------------------------------- announcement card

class AnnounceTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    WriteFlat("system/ann_base.bmp", 800, 600, kBase);
    WriteFlat("system/ann_base02.bmp", 800, 600, 0x102030);
    WriteFlat("system/ann_base03.bmp", 800, 600, 0x806040);
    WriteFlat("system/ann_moji.bmp", 510, 484, 0x202020);
  }
};

TEST_F(AnnounceTest, ClicksDoNotShortenItAndItLeavesWhite) {
  Start("OP_SET_MODE 46\nOP_HALT 0, 0, 0\n");
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_ANNOUNCE_CARD);
  SetLeft(true);
  Frame();
  const struct {
    uint32_t at;  // ms since the card started
    int step;
    uint32_t rgb;
  } checks[] = {
      {4500, 2, kBase},        // white to the first picture
      {9000, 3, 0xFFFFFF},     // and back to white
      {13500, 4, 0x102030},    // white to the second
      {15500, 5, 0x806040},    // the third stamped over it
      {18500, 6, 0x202020},    // white with the text
      {23000, 7, 0x202020},    // held
      {27500, 8, 0xFFFFFF},    // to white
  };
  uint32_t now = 0;
  for (const auto& c : checks) {
    SCOPED_TRACE(c.at);
    while (now < c.at) {
      Frame(100);
      now += 100;
      if (now < c.at) {
        ASSERT_NE(e().step, c.step);
      }
    }
    EXPECT_EQ(e().step, c.step);
    EXPECT_TRUE(Near(B(400, 300), c.rgb)) << std::hex << B(400, 300);
  }
  EXPECT_EQ(B(20, 20), 0xFFFFFFu);
  Frame();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(g_config.persistByte, 2);
  ExpectWholeScreen(0xFFFFFF);
  ExpectSlotsFree(1, 4);
}

TEST_F(AnnounceTest, TextAndFadeToWhiteRunAtTheirOwnRates) {
  Enter(MODE_ANNOUNCE_CARD);
  Frame();
  SetCtrl(true);
  for (int i = 0; i < 4; ++i) Frame();
  SetCtrl(false);
  ASSERT_EQ(e().step, 5);
  Frame(750);  // e = 128 of the fade to white, text at 2 * 31
  EXPECT_TRUE(Near(B(20, 20), Blend(0xFFFFFF, 0x806040, 128)));
  EXPECT_NE(B(300, 300), B(20, 20));
  Frame(750);  // e has passed 254: plain white under the text
  EXPECT_EQ(B(20, 20), 0xFFFFFFu);
  EXPECT_NE(B(300, 300), 0xFFFFFFu);
  SetCtrl(true);
  EXPECT_EQ(FramesWhile(MODE_ANNOUNCE_CARD, 0), 4);
  ExpectWholeScreen(0xFFFFFF);
}

// ---------------------------------------------------------------- game over

// No mode serves the game-over card: it is driven here as a host would, one
// call a tick.
class GameOverTest : public CardsTest {
 protected:
  void Step(uint32_t ms = 0) {
    clock_ += ms;
    plat::SetVirtualTime(kT0 + clock_);
    e().StepGameOver();
  }
  void Begin() {
    g_app->mode = MODE_IDLE;
    e().step = 0;
    e().windowShown = 1;
    Step();
  }
};

constexpr uint32_t kCaption = 0xD02040;

TEST_F(GameOverTest, CaptionStampedCrossfadesHoldsAndFadesToBlack) {
  WriteFlat("system/g_o_base.bmp", 800, 600, kBase);
  // Only the 72x26 cell at the sheet's origin is the caption.
  WriteSheet("system/g_o_font.bmp", 144, 52, [](int x, int y) { return x < 72 && y < 26 ? kCaption : 0x00FF00; });
  Begin();
  EXPECT_EQ(e().windowShown, 0);
  EXPECT_EQ(B(400, 300), fx::kOld);  // the screen as it was
  Step(1250);
  EXPECT_TRUE(Near(B(400, 300), Blend(kBase, fx::kOld, 1250 * 255 / 2500)));
  EXPECT_TRUE(Near(B(700, 550), Blend(kCaption, fx::kOld, 1250 * 255 / 2500)));
  Step(1250);
  ASSERT_EQ(e().step, 2);
  const struct {
    int x, y;
    uint32_t rgb;
  } card[] = {{688, 538, kCaption}, {759, 563, kCaption}, {687, 538, kBase},
              {760, 563, kBase},    {688, 564, kBase},    {10, 10, kBase}};
  for (const auto& p : card) EXPECT_EQ(B(p.x, p.y), p.rgb) << p.x << "," << p.y;
  // Neither skip mode nor a click shortens the hold.
  e().skipMode = 1;
  SetLeft(true);
  Step(2999);
  EXPECT_EQ(e().step, 2);
  Step(1);
  EXPECT_EQ(e().step, 3);
  Step(1500);
  EXPECT_TRUE(Near(B(10, 10), Blend(0, kBase, 1500 * 255 / 3000)));
  EXPECT_EQ(g_app->mode, MODE_IDLE);
  Step(1500);
  Step();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
  ExpectWholeScreen(0);
  ExpectSlotsFree(1, 2);
}

TEST_F(GameOverTest, CtrlOrNoTransitionsRunItThroughEvenWithoutPictures) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "ctrl" : "no transitions");
    SetCtrl(way == 0);
    e().noTransitions = way == 1 ? 1 : 0;
    Begin();
    int calls = 1;
    while (g_app->mode != MODE_SCRIPT && calls < 20) {
      Step();
      ++calls;
    }
    EXPECT_EQ(calls, 5);  // build, fade in, hold, fade out, release
    ExpectWholeScreen(0);
    ExpectSlotsFree(1, 2);
  }
}

// ---------------------------------------------------------------- tint fade

TEST_F(CardsTest, TintBlendsTheColourAtItsTopByteAndLeavesItOnScreen) {
  const struct {
    uint32_t screen, word;
  } cases[] = {
      {0x808080, 0x80FF0000},  // half red over grey
      {0x404040, 0xFF0000FF},  // all but 1/256 blue
      {0x123456, 0x00FFFFFF},  // level 0: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.word));
    fx::Replace(cdib[CDIB_SCREEN], fx::Solid(800, 600, c.screen));
    fx::Replace(cdib[CDIB_BACKUP], nullptr);  // made when there is none
    e().windowShown = 1;
    e().tintColour = c.word;
    e().effectParam = 1000;
    Enter(MODE_TINT);
    Frame();
    EXPECT_EQ(e().windowShown, 0);
    const uint32_t tinted = Blend(c.word & 0xFFFFFF, c.screen, static_cast<int>(c.word >> 24));
    EXPECT_TRUE(Near(Px(Stage(), 5, 5), tinted, 2)) << std::hex << Px(Stage(), 5, 5);
    Frame(500);
    EXPECT_TRUE(Near(B(5, 5), Blend(tinted, c.screen, 127)));
    Frame(500);
    EXPECT_EQ(B(5, 5), Px(Stage(), 5, 5));
    Frame();
    Frame();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(Stage(), nullptr);
    EXPECT_TRUE(Near(Px(Screen(), 799, 599), tinted, 2));
    EXPECT_EQ(Px(Screen(), 0, 0), Px(cdib[CDIB_BACKUP], 0, 0));
    EXPECT_EQ(Px(Screen(), 0, 0), B(0, 0));
  }
}

TEST_F(CardsTest, TintWithoutDurationEndsAtOnceAndSkipDoesNotCutIt) {
  Start("OP_TINT 0, 0, 0x80FF0000\nOP_HALT 0, 0, 0\n");
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_TINT);
  EXPECT_EQ(FramesWhile(MODE_TINT, 0), 4);
  EXPECT_EQ(Stage(), nullptr);
  ASSERT_NE(cdib[CDIB_BACKUP], nullptr);

  e().skipMode = 1;
  e().effectParam = 1000;
  Enter(MODE_TINT);
  Frame();
  Frame(100);
  EXPECT_EQ(e().step, 1);
  e().noTransitions = 1;
  Frame();
  EXPECT_EQ(e().step, 2);
}

}  // namespace
