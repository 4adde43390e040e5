// The logo screen's second closing (states 8 to 11), driven frame by frame
// on flat pictures as a developer host would run it.
#include <gtest/gtest.h>

#include "harness/fx_fixture.h"
#include "screens/logo_screen.h"
#include "state/timed_step.h"

namespace {

using fx::Near;
using fx::Px;

// The colours differ in each channel, so a wrong source or ground in a blend shows up.
constexpr uint32_t kFirst = 0x203040;   // logo 1, the ground
constexpr uint32_t kSecond = 0xA06020;  // logo 2
constexpr uint32_t kFourth = 0x30C0E0;  // logo 4, 200x100, centred

// Expected colour of a fade, worked out per channel. Dividing by 256 rounds down: red 0x20 over
// 0xA0 at level 127 gives (32 * 127 + 160 * 128) / 256 = 95.
uint32_t Blend(uint32_t src, uint32_t dst, int level) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= static_cast<uint32_t>((s * level + d * (255 - level)) / 256) << shift;
  }
  return out;
}

class LogoClosingTest : public fx::FxTest {
 protected:
  void SetUp() override {
    fx::FxTest::SetUp();
    // The pictures must be on disk before the first frame, which loads them into their slots.
    WriteOpaque("system/logo01.bmp", 800, 600, kFirst);
    WriteOpaque("system/logo02.bmp", 800, 600, kSecond);
    WriteOpaque("system/logo04.bmp", 200, 100, kFourth);
    logo_.RunFrame(nullptr);  // the build loads the slots
    ASSERT_EQ(logo_.state, 1);
    logo_.state = 8;
    // The jump to state 8 skips the normal way in, so the step clock is set to now and the first
    // fade starts with no time elapsed.
    logo_.stepStart = static_cast<int32_t>(plat::TimeMs());
  }
  void WriteOpaque(const std::string& rel, int w, int h, uint32_t rgb, int bits = 32) {
    CDib* d = fx::Solid(w, h, 0xFF000000u | rgb);
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *d, bits));
    delete d;
    // A listing taken before the write must not decide whether the new file is found.
    plat::ForgetDirectoryListings();
  }
  // The clock moves before the frame, so that single frame sees the whole span as elapsed.
  void Run(uint32_t ms) {
    plat::AdvanceVirtualTime(ms);
    logo_.RunFrame(nullptr);
  }
  uint32_t B(int x, int y) { return Px(Back(), x, y); }
  CLogoScreen logo_;
};

TEST_F(LogoClosingTest, FadesTheSecondLogoOutThenTheFourthInAndOutCentred) {
  Run(500);  // logo 2 half gone over logo 1
  // 500 of 1000 ms gives level 500 * 255 / 1000 = 127.
  EXPECT_TRUE(Near(B(400, 300), Blend(kFirst, kSecond, 127)));
  EXPECT_EQ(g_scrEngine->screenFadeLevel, 127);
  Run(500);
  EXPECT_EQ(logo_.state, 9);
  EXPECT_EQ(g_scrEngine->screenFadeLevel, 255);
  EXPECT_EQ(B(400, 300), kFirst);
  Run(500);  // logo 4 half in, centred: 300..499 x 250..349
  const uint32_t half = Blend(kFourth, kFirst, 127);
  // Two opposite corners inside the logo, then one point just outside each of its four sides.
  const struct {
    int x, y;
    uint32_t rgb;
  } midway[] = {{300, 250, half}, {499, 349, half}, {299, 300, kFirst}, {500, 300, kFirst},
                {400, 249, kFirst}, {400, 350, kFirst}};
  for (const auto& p : midway) EXPECT_TRUE(Near(B(p.x, p.y), p.rgb)) << p.x << "," << p.y << " " << std::hex << B(p.x, p.y);
  Run(500);
  EXPECT_EQ(logo_.state, 10);
  EXPECT_TRUE(Near(B(400, 300), kFourth, 1));
  // One millisecond short of the 3000 ms hold: 2999 * 255 / 3000 rounds down to 254, and the state
  // must not change yet.
  Run(2999);  // the hold
  EXPECT_EQ(logo_.state, 10);
  EXPECT_EQ(g_scrEngine->screenFadeLevel, 254);
  Run(1);
  EXPECT_EQ(logo_.state, 11);
  Run(250);  // a quarter of the way out
  // 250 ms gives level 63, which counts against the logo here because it is fading out.
  EXPECT_TRUE(Near(B(400, 300), Blend(kFourth, kFirst, 255 - 63)));
  Run(750);
  EXPECT_EQ(logo_.state, 6);
  EXPECT_EQ(B(400, 300), kFirst);
  EXPECT_EQ(g_scrEngine->screenFadeLevel, 255);
  // The mode is set explicitly so that MODE_TITLE afterwards can come only from the leave frame.
  g_app->mode = MODE_LOGO;
  logo_.RunFrame(nullptr);  // the leave
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(cdib[s], nullptr) << s;
}

// A 24-bit picture loads with alpha 0: the fourth logo still fades in and
// stands whole.
TEST_F(LogoClosingTest, AFourthLogoWithoutAlphaFadesInWhole) {
  WriteOpaque("system/logo04.bmp", 200, 100, kFourth, 24);
  // The fixture's first frame has already loaded the 32-bit picture, so slot 4 is loaded again
  // from the rewritten file.
  ASSERT_NE(LoadSlot(4, nullptr, "system\\logo04.bmp"), nullptr);
  ASSERT_EQ(cdib[4]->GetSourceBitDepth(), 24);
  Run(1000);
  ASSERT_EQ(logo_.state, 9);
  Run(500);
  EXPECT_TRUE(Near(B(400, 300), Blend(kFourth, kFirst, 127))) << std::hex << B(400, 300);
  EXPECT_EQ(B(299, 300), kFirst);
  Run(500);
  EXPECT_EQ(logo_.state, 10);
  EXPECT_EQ(B(400, 300), kFourth);
  EXPECT_EQ(B(300, 250), kFourth);
}

TEST_F(LogoClosingTest, CtrlRunsEachStateInOneFrame) {
  g_mouseState->ctrlKey = 1;
  int frames = 0;
  // Virtual time is not advanced here, so Ctrl alone has to end states 8, 9, 10 and 11. The cap of
  // 10 stops the loop if a state never ends.
  while (logo_.state >= 8 && frames < 10) {
    logo_.RunFrame(nullptr);
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(logo_.state, 6);
  EXPECT_EQ(g_scrEngine->screenFadeLevel, 255);
  EXPECT_EQ(B(400, 300), kFirst);
  g_mouseState->ctrlKey = 0;
}

}  // namespace
