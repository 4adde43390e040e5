// The first preview on the headless backend: the object driven frame by
// frame on the virtual clock, its timeline checked against the music's
// checkpoints, the skip from every scene, and a few pixels of its pictures.
#include <map>
#include <memory>
#include <string>

#include "demo/bmp_file.h"
#include "demo/paint.h"
#include "harness/engine_fixture.h"
#include "platform/clock.h"
#include "sequences/preview_a.h"
#include "state/modes.h"

namespace {

constexpr uint32_t kScreenColour = 0x406080;
constexpr uint32_t kCaptionColour = 0xC02010;

uint32_t BackPixel(int x, int y) {
  return *reinterpret_cast<const uint32_t*>(cdib[CDIB_BACK_BUFFER]->GetPixelPtr(x, y)) & 0xFFFFFF;
}

// Panel picture whose pixel tells where it was read: red x / 4, green y / 4.
std::unique_ptr<CDib> CodedPanel() {
  std::unique_ptr<CDib> d(demo::NewSurface(1000, 750, 0));
  for (int y = 0; y < 750; ++y)
    for (int x = 0; x < 1000; ++x)
      *reinterpret_cast<uint32_t*>(d->GetPixelPtr(x, y)) = 0xFF000000u | (x / 4) << 16 | (y / 4) << 8 | 0x40;
  return d;
}

class PreviewATest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteArt();
    plat::ForgetDirectoryListings();
    g_config.bgmOff = 1;
    *g_mouseState = CMouseState();
    cdib[CDIB_BACK_BUFFER] = demo::NewSurface(800, 600, kScreenColour);
    preview_ = std::make_unique<CPreviewA>();
    g_app->mode = MODE_PREVIEW_A;
  }
  void TearDown() override {
    preview_.reset();
    delete g_bgm;
    g_bgm = nullptr;
    delete g_se[0];
    g_se[0] = nullptr;
    delete g_voice[0];
    g_voice[0] = nullptr;
    EngineTest::TearDown();
  }

  void WriteArt() {
    std::unique_ptr<CDib> sheet(demo::NewSurface(600, 620, kCaptionColour, 255));
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/system/yokoku_p01.bmp", *sheet, 32));
    std::unique_ptr<CDib> panel = CodedPanel();
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/system/base02_1.bmp", *panel, 24));
  }

  bool Left() const { return g_app->mode == MODE_SCRIPT; }
  void Frame(uint32_t ms) {
    plat::AdvanceVirtualTime(ms);
    if (!Left()) preview_->RunFrame(nullptr);
  }
  // Frames until the preview stands in (scene, sub-step); false when it left.
  bool RunTo(int scene, int sub, uint32_t tick = 8) {
    if (preview_->state == 0 && !Left()) Frame(0);
    while (!Left() && !(preview_->state == scene && preview_->subStep == sub)) Frame(tick);
    return !Left();
  }
  int32_t MusicTime() const { return static_cast<int32_t>(plat::TimeMs()) - preview_->musicStart; }

  std::unique_ptr<CPreviewA> preview_;
};

struct SMark {
  int scene, sub;
  int32_t musicMs;  // music time at which it is entered
  bool checkpoint;  // entered exactly on its checkpoint (within one tick)
};

// Checkpoints hold to the tick; untimed stretches may run late by a few
// ticks per step, the tolerance below allows that.
const SMark kTimeline[] = {
    {4, 0, 18000, true},   {4, 7, 30500, true},   {5, 0, 35500, true},  {5, 5, 37500 + 1000 + 2000, false},
    {5, 15, 48500, true},  {5, 25, 56000, true},  {5, 35, 63500, true}, {6, 0, 71000, true},
    {6, 10, 79000, true},  {7, 0, 85500, true},   {7, 5, 98500, false}, {7, 14, 112800, false},
    {8, 0, 114800, false}, {10, 0, 117800, false},
};

TEST_F(PreviewATest, TimelineKeepsTheCheckpointsAtAnyTick) {
  for (uint32_t tick : {8u, 50u}) {
    SCOPED_TRACE(tick);
    TearDown();
    SetUp();
    const uint32_t entry = plat::TimeMs();
    ASSERT_TRUE(RunTo(3, 7, tick));
    EXPECT_NEAR(static_cast<int32_t>(preview_->musicStart - entry), 9500, 12 * tick);
    EXPECT_STREQ(g_scrEngine->bgmName, "bgm11b.ogg");
    EXPECT_EQ(g_bgm, nullptr);  // the music is off, the checkpoints still count
    for (const SMark& m : kTimeline) {
      SCOPED_TRACE(testing::Message() << m.scene << "." << m.sub);
      if (m.scene == 10) {
        while (!Left()) Frame(tick);
      } else {
        ASSERT_TRUE(RunTo(m.scene, m.sub, tick));
      }
      if (m.checkpoint) {
        EXPECT_GE(MusicTime(), m.musicMs);
        EXPECT_LE(MusicTime(), m.musicMs + static_cast<int32_t>(tick));
      } else {
        EXPECT_NEAR(MusicTime(), m.musicMs, 30 * tick);
      }
    }
    EXPECT_EQ(g_scrEngine->bgmName, nullptr);  // the music was cut in scene 7
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(cdib[i], nullptr) << i;
    EXPECT_EQ(g_voice[0], nullptr);
  }
}

TEST_F(PreviewATest, StallPastACheckpointEndsItsWaitAtOnce) {
  ASSERT_TRUE(RunTo(4, 6));
  plat::AdvanceVirtualTime(40000);  // far past 30.5 s
  preview_->RunFrame(nullptr);
  EXPECT_EQ(preview_->subStep, 7);
  // A stall of 258 ms in the 1 ms step ends it; its level is not wrapped
  // back into the step at 16 bits.
  plat::AdvanceVirtualTime(258);
  preview_->RunFrame(nullptr);
  EXPECT_EQ(preview_->subStep, 8);
}

struct SSkip {
  int scene, sub;
  bool byCtrl;
  const char* bgmName;
};

TEST_F(PreviewATest, SkipEndsThePreviewInTheSameTickFromEveryScene) {
  const SSkip kCases[] = {
      {0, 0, false, nullptr},      {1, 0, true, nullptr},        {2, 0, false, nullptr},
      {3, 2, true, nullptr},       {3, 8, false, "bgm11b.ogg"},  {4, 9, true, "bgm11b.ogg"},
      {5, 16, false, "bgm11b.ogg"}, {6, 11, true, "bgm11b.ogg"}, {7, 3, false, "bgm11b.ogg"},
      {7, 8, true, nullptr},       {8, 0, false, nullptr},       {9, 0, true, nullptr},
  };
  for (const SSkip& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.scene << "." << c.sub);
    TearDown();
    SetUp();
    if (c.scene > 0) {
      ASSERT_TRUE(RunTo(c.scene, c.sub, 100));
    }
    (c.byCtrl ? g_mouseState->ctrlKey : g_mouseState->rightButton) = 1;
    Frame(8);
    EXPECT_TRUE(Left());
    EXPECT_EQ(g_mouseState->rightButton, 0);
    EXPECT_EQ(g_mouseState->ctrlKey, 0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(cdib[i], nullptr) << i;
    EXPECT_EQ(BackPixel(400, 300), 0u);
    EXPECT_EQ(BackPixel(0, 0), 0u);
    EXPECT_EQ(g_bgm, nullptr);
    EXPECT_EQ(g_voice[0], nullptr);
    if (c.bgmName)
      EXPECT_STREQ(g_scrEngine->bgmName, c.bgmName);
    else
      EXPECT_EQ(g_scrEngine->bgmName, nullptr);
  }
}

TEST_F(PreviewATest, LeftButtonEndsOnlyTheClosingHold) {
  ASSERT_TRUE(RunTo(3, 0));
  g_mouseState->leftButton = 1;
  Frame(8);
  EXPECT_EQ(preview_->state, 3);  // ignored in the captions
  EXPECT_EQ(preview_->subStep, 0);
  g_mouseState->leftButton = 0;
  ASSERT_TRUE(RunTo(8, 0, 100));
  Frame(8);
  EXPECT_EQ(preview_->state, 8);
  g_mouseState->leftButton = 1;
  Frame(8);
  EXPECT_EQ(preview_->state, 9);
  EXPECT_EQ(g_mouseState->leftButton, 0);
}

TEST_F(PreviewATest, CaptionsAndTheWhiteFlashShowOnTheLetterbox) {
  ASSERT_TRUE(RunTo(3, 0));
  EXPECT_EQ(BackPixel(400, 10), 0u);  // the bars
  EXPECT_EQ(BackPixel(400, 590), 0u);
  EXPECT_EQ(BackPixel(100, 300), 0xFFFFFFu);  // the band
  ASSERT_TRUE(RunTo(3, 1));
  EXPECT_EQ(BackPixel(320, 225), kCaptionColour);  // first caption, kept in cdib[1]
  EXPECT_EQ(BackPixel(320, 290), 0xFFFFFFu);      // the second is not up yet
  ASSERT_TRUE(RunTo(3, 3));
  EXPECT_EQ(BackPixel(320, 290), kCaptionColour);
  // The flash at 30.5 s: the white band shows at once.
  ASSERT_TRUE(RunTo(4, 8));
  EXPECT_EQ(BackPixel(400, 300), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(400, 30), 0u);
}

TEST_F(PreviewATest, PanelPansFromItsStartOffsetToItsEnd) {
  ASSERT_TRUE(RunTo(5, 6, 8));
  // Panel 1 starts at (200, 300) of its picture.
  EXPECT_EQ(BackPixel(0, 75), (200u / 4) << 16 | (300u / 4) << 8 | 0x40);
  EXPECT_EQ(BackPixel(0, 30), 0u);
  ASSERT_TRUE(RunTo(5, 7, 8));
  EXPECT_EQ(BackPixel(0, 75), 0x000040u);  // and ends at (0, 0)
  EXPECT_EQ(BackPixel(799, 524), (799u / 4) << 16 | (449u / 4) << 8 | 0x40);
}

struct SLetter {
  int firstX, n, i;
  int32_t e;
  int x;
};

TEST(PreviewLetterXTest, LettersSpreadFromTheWordCentreToTheirPlaces) {
  const SLetter kCases[] = {
      {35, 6, 0, 0, 371},    {35, 6, 5, 0, 371},    {68, 5, 2, 0, 374},    {3, 7, 6, 0, 369},
      {35, 6, 0, 2500, 221}, {35, 6, 5, 2500, 521}, {68, 5, 0, 2500, 254}, {68, 5, 2, 2500, 374},
      {3, 7, 0, 2500, 189},  {3, 7, 6, 4000, 549},  {31, 6, 2, 2500, 337}, {31, 6, 3, 2500, 397},
  };
  for (const SLetter& c : kCases)
    EXPECT_EQ(PreviewLetterX(c.firstX, c.n, c.i, c.e), c.x) << c.firstX << " " << c.i << " " << c.e;
  // Half way the outer letters are well past half of their way: the ease is
  // fast at first, and on the side of their resting offset.
  const int left = PreviewLetterX(35, 6, 0, 1250), right = PreviewLetterX(35, 6, 5, 1250);
  EXPECT_LT(left, 371 - 75);
  EXPECT_GT(left, 221);
  EXPECT_GT(right, 371 + 75);
  EXPECT_LT(right, 521);
}

}  // namespace
