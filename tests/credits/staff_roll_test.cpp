// The credit rolls on the headless backend: a roll object driven frame by
// frame on the virtual clock, over a row-coded credits picture whose pixel
// colour tells which picture row it came from.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "demo/paint.h"
#include "harness/demo_run.h"
#include "harness/engine_fixture.h"
#include "platform/clock.h"
#include "sequences/staff_roll.h"
#include "state/modes.h"

namespace {

constexpr uint32_t kBaseColour = 0x020202;  // s_r_base.bmp: reads as "no row"
constexpr uint32_t kEndColour = 0x3050F0;   // s_r_base01.bmp
constexpr uint32_t kScreenColour = 0x406080;  // what the script left on screen
constexpr int kPictureRows = 3951;

// A row number below 4096 is split into three 4-bit digits, one per colour channel, each stored as
// digit * 16 + 8. Row 3741 is 0xE9D, so its digits 14, 9 and 13 give the colour 0xE898D8. The 8
// puts each value in the middle of its band of 16, so a small rounding of the colour can still
// read back as the same digit.
uint32_t RowColour(int row) {
  return static_cast<uint32_t>(((row >> 8 & 15) * 16 + 8) << 16 | ((row >> 4 & 15) * 16 + 8) << 8 |
                               ((row & 15) * 16 + 8));
}

// The picture row a back-buffer pixel shows, or -1 for a pixel no row drew.
int RowAt(int x, int y) {
  const uint32_t p = *reinterpret_cast<const uint32_t*>(cdib[CDIB_BACK_BUFFER]->GetPixelPtr(x, y));
  const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
  // Row 0 is the darkest row at 0x080808, so a pixel with all three channels under 8 is no row's
  // colour. Black and kBaseColour both end up here, so the same probes serve rolls with a base
  // picture and rolls on black.
  if (r < 8 && g < 8 && b < 8) return -1;
  return (r / 16) << 8 | (g / 16) << 4 | (b / 16);
}

uint32_t BackPixel(int x, int y) {
  // The top byte is masked off so that the result compares directly with the 24-bit colour
  // constants.
  return *reinterpret_cast<const uint32_t*>(cdib[CDIB_BACK_BUFFER]->GetPixelPtr(x, y)) & 0xFFFFFF;
}

class StaffRollTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteArt();
    // Comes after the pictures are written, because the files on disk have just changed.
    plat::ForgetDirectoryListings();
    g_config.bgmOff = 1;
    g_config.bgmVolume = 80;
    *g_mouseState = CMouseState();
    // A colour that none of the pictures uses lets a test tell a roll that has drawn nothing yet
    // from one that has drawn black.
    cdib[CDIB_BACK_BUFFER] = demo::NewSurface(800, 600, kScreenColour);
  }
  // The roll goes first, while the music channel and the engine state it worked with still exist.
  // Clearing g_bgm after the delete matters because some tests call TearDown and SetUp themselves
  // for each case, and the framework calls TearDown once more at the end.
  void TearDown() override {
    roll_.reset();
    delete g_bgm;
    g_bgm = nullptr;
    EngineTest::TearDown();
  }

  // The pictures are encoded once and written into every game directory.
  void WriteArt() {
    // A local static is initialised on the first call only, so the repeated SetUp calls inside the
    // tests reuse the encoded bytes instead of drawing 3951 strips again.
    static const std::vector<uint8_t> credits = [] {
      std::unique_ptr<CDib> d(demo::NewSurface(400, kPictureRows, 0, 0));
      for (int row = 0; row < kPictureRows; ++row) demo::SetRect(d.get(), 0, row, 400, 1, RowColour(row), 255);
      return demo::EncodeBmp(*d, 32);
    }();
    static const std::vector<uint8_t> base = [] {
      std::unique_ptr<CDib> d(demo::NewSurface(800, 600, kBaseColour));
      return demo::EncodeBmp(*d, 24);
    }();
    static const std::vector<uint8_t> end = [] {
      std::unique_ptr<CDib> d(demo::NewSurface(800, 600, kEndColour));
      return demo::EncodeBmp(*d, 24);
    }();
    // The three font pictures hold identical rows, so an expected row number means the same
    // whichever of them a roll loads.
    for (const char* name : {"s_r_font01.bmp", "s_r_font02.bmp", "s_r_font04.bmp"})
      ASSERT_TRUE(demo::WriteHostFile(dir_ + "/system/" + name, credits));
    ASSERT_TRUE(demo::WriteHostFile(dir_ + "/system/s_r_base.bmp", base));
    ASSERT_TRUE(demo::WriteHostFile(dir_ + "/system/s_r_base01.bmp", end));
  }

  static const uint8_t kModes[4];

  // The variant indexes kModes and must be 0 to 3. The mode has to be something other than
  // MODE_SCRIPT before the first frame, because Left() reads that mode as the sign that the roll
  // has handed over.
  void Start(int variant) {
    roll_ = std::make_unique<CStaffRoll>(variant);
    g_app->mode = kModes[variant];
  }
  bool Left() const { return g_app->mode == MODE_SCRIPT; }
  // One frame after the clock has moved by ms.
  void Frame(uint32_t ms = 8) {
    // The clock moves even after the roll has left, but the roll is then no longer run, so the
    // screen and engine state it left behind stay untouched for the checks.
    plat::AdvanceVirtualTime(ms);
    if (!Left()) roll_->RunFrame(nullptr);
  }
  // Frames are 8 ms apart, 100 ms while the picture scrolls (a slow machine).
  uint32_t FrameGap() const { return roll_->step == 2 ? 100 : 8; }
  void RunUntilTime(uint32_t t) {
    // The signed difference keeps the comparison right when the unsigned clock wraps. The last gap
    // is shortened to land exactly on t: 250 ms of scrolling run as frames of 100, 100 and 50 ms.
    // A time already past runs no frame.
    while (!Left() && static_cast<int32_t>(t - plat::TimeMs()) > 0) {
      uint32_t gap = t - plat::TimeMs();
      Frame(gap < FrameGap() ? gap : FrameGap());
    }
  }
  // Frames until the roll is in the step (or has left); false on a time out.
  bool RunToStep(uint8_t step, uint32_t maxMs = 400000) {
    const uint32_t end = plat::TimeMs() + maxMs;
    // A new roll is in step 0, and a frame of 0 ms takes it out of there without using up any
    // time.
    if (roll_->step == 0 && !Left()) Frame(0);
    while (!Left() && roll_->step != step && static_cast<int32_t>(end - plat::TimeMs()) > 0) Frame(FrameGap());
    return !Left() && roll_->step == step;
  }
  // Frames to the given time into the scroll.
  void ScrollTo(int32_t ms) {
    ASSERT_TRUE(RunToStep(2));
    // The target counts from stepStart, the time the scroll began, so the rows on screen can be
    // worked out from ms alone.
    RunUntilTime(static_cast<uint32_t>(roll_->stepStart + ms));
    ASSERT_EQ(roll_->step, 2);
  }
  bool RunToEnd(uint32_t maxMs = 400000) {
    const uint32_t end = plat::TimeMs() + maxMs;
    while (!Left() && static_cast<int32_t>(end - plat::TimeMs()) > 0) Frame(FrameGap());
    return Left();
  }

  std::unique_ptr<CStaffRoll> roll_;
};

const uint8_t StaffRollTest::kModes[4] = {MODE_STAFF_ROLL, MODE_STAFF_ROLL_A, MODE_STAFF_ROLL_B, MODE_STAFF_ROLL_C};

TEST(StaffRollScroll, PositionFollowsTimeAndStopsAtTheDistance) {
  struct Case {
    int variant;
    int32_t ms;
    uint32_t rows;
  } cases[] = {
      {0, 0, 0},         {0, 1000, 47},       {0, 60000, 2860},      {0, 86000, 4100},
      {0, 1 << 30, 4100},  // a stall past the 16-bit wrap ends the scroll
      {1, 10000, 347},   {1, 130999, 4549},   {1, 131000, 4550},     {2, 176000, 4550},
      {3, 152000, 4550}, {3, -20, 0},         {2, INT32_MAX, 4550},
  };
  // The position is ms * distance / duration, rounded down and held between 0 and the distance.
  // Variant 0 covers 4100 rows in 86000 ms, so 1000 ms gives 47.67, hence 47. Variant 1 covers
  // 4550 rows in 131000 ms and is still one row short at 130999. For INT32_MAX the plain product
  // would not fit in 32 bits.
  for (const Case& c : cases)
    EXPECT_EQ(CStaffRoll::ScrollRows(CStaffRoll::Spec(c.variant), c.ms), c.rows) << c.variant << " " << c.ms;
}

// Where each column pixel comes from at chosen times of the scroll.
TEST_F(StaffRollTest, ColumnShowsThePictureRowsTheTimeGives) {
  // With u rows scrolled in, screen line y shows row u - 600 + y. For variant 0 at 10000 ms u is
  // 476, so row 0 is at y 124 and row 475 at y 599. The scroll distance is the rows shown plus one
  // screen: 4100 - 600 makes row 3499 the last one for variant 0, and 4550 - 600 makes it row 3949
  // for the others.
  struct Probe {
    int y, row;  // row -1: background
  };
  struct Case {
    int variant;
    int32_t ms;
    Probe probes[4];
  } cases[] = {
      // mode 27, column 400..799: u 476 rises from the bottom
      {0, 10000, {{124, 0}, {599, 475}, {123, -1}, {0, -1}}},
      {0, 60000, {{0, 2260}, {599, 2859}, {300, 2560}, {1, 2261}}},
      // past the picture height the bottom comes up: u 3813, 287 rows
      {0, 80000, {{0, 3213}, {286, 3499}, {287, -1}, {599, -1}}},
      // modes 29-31, column 240..559
      {1, 10000, {{253, 0}, {599, 346}, {252, -1}, {0, -1}}},
      {1, 30000, {{0, 441}, {599, 1040}, {300, 741}, {598, 1039}}},
      {1, 120000, {{0, 3567}, {382, 3949}, {383, -1}, {599, -1}}},
      {2, 40000, {{0, 434}, {599, 1033}, {10, 444}, {300, 734}}},
      {3, 50000, {{0, 896}, {599, 1495}, {100, 996}, {500, 1396}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " at " << c.ms);
    // Each case gets a fresh engine and clean globals. The first pass discards the set-up the
    // framework made, and the framework's own TearDown matches the last SetUp.
    TearDown();
    SetUp();
    Start(c.variant);
    ScrollTo(c.ms);
    const SStaffRollSpec& spec = CStaffRoll::Spec(c.variant);
    for (const Probe& p : c.probes) {
      // The first and last pixel of the column must show the same row, which pins both its
      // position and its width.
      EXPECT_EQ(RowAt(spec.columnX, p.y), p.row) << "y " << p.y;
      EXPECT_EQ(RowAt(spec.columnX + spec.columnWidth - 1, p.y), p.row) << "y " << p.y;
    }
    // Beside the column the background stays.
    for (int y : {0, 300, 599}) {
      EXPECT_EQ(RowAt(spec.columnX - 1, y), -1);
      // Variant 0's column runs up to x 799, so there is no pixel to its right to look at.
      if (spec.columnX + spec.columnWidth < 800) {
        EXPECT_EQ(RowAt(spec.columnX + spec.columnWidth, y), -1);
      }
    }
  }
}

TEST_F(StaffRollTest, LastRowsComeToRestMidScreenWhileTheRestScrollsAway) {
  Start(1);
  // Rows up to 3869 keep moving and the ones after them come to rest. The top line shows row 4341
  // - 600 = 3741, so 3870 - 3741 = 129 rows are still on the move.
  ScrollTo(125000);  // u 4341: 129 rows move
  EXPECT_EQ(RowAt(240, 0), 3741);
  EXPECT_EQ(RowAt(240, 128), 3869);
  const int restRow = RowAt(240, 300);
  // The line at which the rows stop depends on which frame reaches it, so the test takes a range
  // here and afterwards checks that the row found does not change.
  EXPECT_GE(restRow, 3860);
  EXPECT_LE(restRow, 3950);
  EXPECT_EQ(RowAt(240, 400), -1);
  RunUntilTime(roll_->stepStart + 128000);  // u 4445: 25 rows move
  EXPECT_EQ(RowAt(240, 0), 3845);
  EXPECT_EQ(RowAt(240, 24), 3869);
  EXPECT_EQ(RowAt(240, 300), restRow);
  RunUntilTime(roll_->stepStart + 130900);  // nothing moves any more
  // A frame of 100 ms moves the picture by three or four rows. The last frame that still had rows
  // to move therefore showed a top row between 3870 - 4 = 3866 and 3869, and later frames leave it
  // standing.
  EXPECT_GE(RowAt(240, 0), 3866) << "the last moving rows stay";
  EXPECT_LE(RowAt(240, 0), 3869);
  EXPECT_EQ(RowAt(240, 300), restRow);
}

// The step numbers do not rise in order: 0, 6 (nothing drawn), 1 (fade in), 2 (scroll), 3 (hold),
// 4 (fade out). Variant 0 also passes through step 10 between the scroll and the hold.
TEST_F(StaffRollTest, RunsThroughItsStepsToTheScript) {
  struct Case {
    int variant;
    bool music;
    uint32_t holdColour, finalColour;
  } cases[] = {
      {0, false, kEndColour, 0xFFFFFF},
      {0, true, kEndColour, 0xFFFFFF},
      {1, false, 0x000000, 0x000000},
      {3, true, 0x000000, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << (c.music ? " with music" : ""));
    TearDown();
    SetUp();
    g_config.bgmOff = c.music ? 0 : 1;
    // Set beforehand so that the check in the hold can see the roll clear it.
    g_scrEngine->bgmPlaying = 1;
    Start(c.variant);
    Frame(0);
    EXPECT_STREQ(g_scrEngine->bgmName, CStaffRoll::Spec(c.variant).music) << "named with the music off too";
    EXPECT_EQ(g_bgm != nullptr, c.music);
    // The first two seconds draw nothing.
    ASSERT_EQ(roll_->step, 6);
    RunUntilTime(roll_->stepStart + 1900);
    EXPECT_EQ(BackPixel(10, 10), kScreenColour);
    ASSERT_TRUE(RunToStep(1));
    RunUntilTime(roll_->stepStart + 500);
    EXPECT_NE(BackPixel(10, 10), kScreenColour) << "fading in";
    ASSERT_TRUE(RunToStep(2));
    EXPECT_EQ(BackPixel(10, 10), c.variant == 0 ? kBaseColour : 0u);
    ASSERT_TRUE(RunToStep(3));
    EXPECT_EQ(BackPixel(10, 10), c.holdColour);
    EXPECT_EQ(g_scrEngine->bgmPlaying, 0);
    // The channel outlives the bgmPlaying flag: it still exists when the hold begins and is gone,
    // together with the name, by the start of step 4.
    EXPECT_EQ(g_bgm != nullptr, c.music) << "fading out";
    const int32_t holdStart = roll_->stepStart;
    ASSERT_TRUE(RunToStep(4));
    EXPECT_GE(roll_->stepStart - holdStart, 3500);
    EXPECT_EQ(g_scrEngine->bgmName, nullptr);
    EXPECT_EQ(g_bgm, nullptr);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(BackPixel(10, 10), c.finalColour);
    EXPECT_EQ(BackPixel(799, 599), c.finalColour);
    ASSERT_NE(cdib[1], nullptr);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cdib[1]->GetPixelPtr(5, 5)) & 0xFFFFFF, c.finalColour)
        << "the final colour stays as the stage";
  }
}

TEST_F(StaffRollTest, ClicksAndCtrlDoNothingBeforeTheStoryAllowsTheSkip) {
  Start(2);
  // Flag 2 lets variants 0 and 1 be skipped, while variant 2 needs flag 3, so this roll must still
  // refuse.
  g_config.persistFlags[2] = 1;  // another roll's flag
  Frame(0);
  ASSERT_TRUE(RunToStep(1));
  g_mouseState->rightButton = 1;
  g_mouseState->ctrlKey = 1;
  RunUntilTime(roll_->stepStart + 500);
  EXPECT_FALSE(Left());
  EXPECT_EQ(roll_->step, 1) << "Ctrl does not shorten the fade in";
  ASSERT_TRUE(RunToStep(2));
  g_mouseState->ctrlKey = 0;
  g_mouseState->leftButton = 1;
  RunUntilTime(roll_->stepStart + 20000);
  EXPECT_EQ(roll_->step, 2) << "a left click does not end the scroll";
  // The button is released before the hold begins, so that the click which ends the hold is a new
  // press made during it.
  g_mouseState->leftButton = 0;
  ASSERT_TRUE(RunToStep(3));
  Frame();
  g_mouseState->leftButton = 1;
  const int32_t holdStart = roll_->stepStart;
  Frame();
  EXPECT_EQ(roll_->step, 4) << "a left click ends the hold";
  EXPECT_LT(roll_->stepStart - holdStart, 100);
  // The click is used up by the roll, so it cannot act a second time on a later frame.
  EXPECT_EQ(g_mouseState->leftButton, 0);
  g_mouseState->ctrlKey = 1;
  Frame();
  EXPECT_TRUE(Left()) << "Ctrl shortens the fade out";
  EXPECT_EQ(BackPixel(400, 300), 0u);
}

TEST_F(StaffRollTest, SkipLeavesAtOnceWithTheMusicPlaying) {
  struct Case {
    // Variant 0 accepts any one of flags 0, 1 and 2; variants 1, 2 and 3 are tested with flags 2,
    // 3 and 4. The cases also spread the skip over steps 6, 1, 2 and 3.
    int variant, flag;
    bool ctrl;
    uint8_t atStep;
    uint32_t finalColour;
  } cases[] = {
      {0, 0, false, 2, 0xFFFFFF}, {0, 1, true, 6, 0xFFFFFF}, {0, 2, false, 3, 0xFFFFFF},
      {1, 2, true, 2, 0x000000},  {2, 3, false, 1, 0x000000}, {3, 4, true, 2, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " flag " << c.flag);
    TearDown();
    SetUp();
    g_config.bgmOff = 0;  // the track is missing: a channel that plays nothing
    g_config.persistFlags[c.flag] = 1;
    // Gives slot 4 a picture to lose, so that the check for empty slots below proves something
    // about it.
    cdib[4] = demo::NewSurface(8, 8);
    Start(c.variant);
    ASSERT_TRUE(RunToStep(c.atStep));
    CBgmChannel* music = g_bgm;
    ASSERT_NE(music, nullptr);
    (c.ctrl ? g_mouseState->ctrlKey : g_mouseState->rightButton) = 1;
    Frame();
    EXPECT_TRUE(Left());
    EXPECT_EQ(g_mouseState->ctrlKey, 0);
    EXPECT_EQ(g_mouseState->rightButton, 0);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(cdib[slot], nullptr) << slot;
    EXPECT_EQ(BackPixel(0, 0), c.finalColour);
    EXPECT_EQ(BackPixel(799, 599), c.finalColour);
    // The same channel object must survive, not merely some channel, which is why the pointer was
    // kept before the skip.
    EXPECT_EQ(g_bgm, music) << "the music goes on";
    EXPECT_STREQ(g_scrEngine->bgmName, CStaffRoll::Spec(c.variant).music);
  }
}

TEST_F(StaffRollTest, MissingPicturesDrawNothingAndKeepTheTiming) {
  std::filesystem::remove_all(dir_ + "/system");
  plat::ForgetDirectoryListings();
  Start(0);
  ASSERT_TRUE(RunToStep(2));
  const int32_t scrollStart = roll_->stepStart;
  ASSERT_TRUE(RunToStep(10));
  EXPECT_GE(roll_->stepStart - scrollStart, 86000);
  // The upper bound is the scroll's 86000 ms plus one frame gap of 100 ms.
  EXPECT_LT(roll_->stepStart - scrollStart, 86100);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(BackPixel(10, 10), 0xFFFFFFu);
}

}  // namespace

// The real program: the keys that count as the right button reach the roll
// through the key poll.
TEST(StaffRollKeys, EscapeAndNumpadZeroSkipOnceTheStoryAllowsIt) {
  struct Case {
    const char* what;
    bool flagSet;
    SDL_Scancode key;
    bool skips;
  } cases[] = {
      {"Escape", true, SDL_SCANCODE_ESCAPE, true},
      {"Numpad 0", true, SDL_SCANCODE_KP_0, true},
      {"Escape before the flag", false, SDL_SCANCODE_ESCAPE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::GameRun run;
    harness::ParkForScreens();
    g_config.bgmOff = 1;
    g_config.persistFlags[0] = c.flagSet ? 1 : 0;
    harness::PlayScript("OP_SET_MODE 27\nOP_WAIT 100000\nOP_END\n");
    // 300 ms here and 200 ms after the key stay well inside the roll's two-second blank opening,
    // so a change of mode can only come from the key.
    ASSERT_TRUE(run.RunFor(300));
    ASSERT_EQ(g_app->mode, MODE_STAFF_ROLL);
    run.KeyPress(c.key);
    ASSERT_TRUE(run.RunFor(200));
    EXPECT_EQ(g_app->mode != MODE_STAFF_ROLL, c.skips) << int(g_app->mode);
  }
}
