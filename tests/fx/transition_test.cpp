// The transition step: progress, the ways it ends, the finishing copies,
// the rule pictures, the kept window and the caption bands.
#include <cstdio>
#include <vector>

#include "harness/fx_fixture.h"
#include "state/input.h"

namespace fx {
namespace {

class TransitionTest : public FxTest {};

TEST_F(TransitionTest, CrossfadeRisesAndLeavesTheStageOnScreen) {
  Start("OP_TRANSITION 0, 1000\nOP_SET_VAR 1, 7\nOP_HALT 0, 0, 0\n");
  Frame();
  ASSERT_EQ(g_app->mode, MODE_TRANSITION);
  Frame();  // set-up: the first frame at progress 0
  EXPECT_EQ(e().effectLevel, 0);
  EXPECT_EQ(Px(Back(), 400, 300), kOld);
  std::vector<int> levels;
  std::vector<uint32_t> greens;
  while (g_app->mode == MODE_TRANSITION && e().step == 1) {
    Frame(50);
    if (e().step == 1) {
      levels.push_back(e().effectLevel);
      greens.push_back((Px(Back(), 400, 300) >> 8) & 0xFF);
    }
  }
  ASSERT_GE(levels.size(), 15u);
  EXPECT_LE(levels.front(), 13);
  for (size_t i = 1; i < levels.size(); ++i) {
    EXPECT_GT(levels[i], levels[i - 1]);
    EXPECT_GE(greens[i], greens[i - 1]) << "the picture moves toward the stage";
  }
  EXPECT_GT(greens[levels.size() / 2], 0x40u);
  EXPECT_LT(greens[levels.size() / 2], 0xA0u);
  EXPECT_EQ(e().effectLevel, 255);
  FramesWhile(MODE_TRANSITION, 8);
  EXPECT_EQ(Px(Screen(), 400, 300), kNew);
  EXPECT_EQ(Px(Back(), 10, 590), kNew);
  EXPECT_EQ(Stage(), nullptr);
  EXPECT_EQ(cdib[CDIB_TRANSITION_WORK], nullptr);
  EXPECT_EQ(e().vars[1], 0) << "the next command runs on the next tick";
  Frame();
  EXPECT_EQ(e().vars[1], 7);
}

// Ctrl, the transitions-off setting, skip mode and a zero duration all end at
// the set-up tick without an intermediate frame.
TEST_F(TransitionTest, EndsAtOnceWithoutAnIntermediateFrame) {
  struct Case {
    const char* name;
    bool ctrl, off, skip;
    int ms;
  };
  const Case cases[] = {{"ctrl", true, false, false, 1000},
                        {"transitions off", false, true, false, 1000},
                        {"skip mode", false, false, true, 1000},
                        {"zero duration", false, false, false, 0},
                        {"negative duration", false, false, false, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, kOld));
    Replace(cdib[CDIB_STAGE], Solid(800, 600, kNew));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, 0));
    g_mouseState->ctrlKey = c.ctrl;
    e().noTransitions = c.off;
    e().skipMode = c.skip;
    e().vars[1] = 0;
    char src[128];
    std::snprintf(src, sizeof src, "OP_TRANSITION 0, %d\nOP_SET_VAR 1, 7\nOP_HALT 0, 0, 0\n", c.ms);
    Start(src);
    Frame();  // runs the command
    ASSERT_EQ(g_app->mode, MODE_TRANSITION);
    Frame();  // 1: set-up, ended
    EXPECT_EQ(e().step, 2);
    EXPECT_EQ(e().effectLevel, 255);
    EXPECT_EQ(Px(Back(), 400, 300), kOld) << "no frame of the effect was drawn";
    EXPECT_EQ(Px(Screen(), 400, 300), kOld);
    Frame();  // 2: the stage is copied
    EXPECT_EQ(Px(Screen(), 400, 300), kNew);
    EXPECT_EQ(Px(Back(), 400, 300), kNew);
    EXPECT_EQ(Stage(), nullptr);
    EXPECT_EQ(g_app->mode, MODE_TRANSITION);
    Frame();  // 3: back to the script
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(e().vars[1], 0);
    Frame();  // 4: the next command
    EXPECT_EQ(e().vars[1], 7);
  }
  g_mouseState->ctrlKey = 0;
  e().noTransitions = e().skipMode = 0;
}

// A frame held up for longer than the progress's 16 bits can count still ends
// the transition.
TEST_F(TransitionTest, LongStallEnds) {
  Start("OP_TRANSITION 0, 255\nOP_HALT 0, 0, 0\n");
  Frame();
  Frame();
  ASSERT_EQ(e().step, 1);
  Frame(65600);  // 65600 * 255 / 255 = 65600, which 16 bits would read as 64
  EXPECT_EQ(e().step, 2);
  EXPECT_EQ(e().effectLevel, 255);
}

// Which effects keep their last frame, which copy nothing, which show the stage.
TEST_F(TransitionTest, FinishingCopyByEffect) {
  for (int effect : {2, 3, 34, 5, 79, 200}) {
    SCOPED_TRACE(effect);
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, kOld));
    Replace(cdib[CDIB_STAGE], Solid(800, 600, kNew));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, kOld));
    e().effectNumber = static_cast<uint8_t>(effect);
    e().effectParam = 1000;
    e().step = 0;
    g_app->mode = MODE_TRANSITION;
    Frame();
    Frame(500);  // a frame half way
    ASSERT_EQ(e().step, 1);
    std::vector<uint32_t> last(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) last[size_t(y * 800 + x)] = Px(Back(), x, y);
    g_mouseState->ctrlKey = 1;
    FramesWhile(MODE_TRANSITION, 8);
    g_mouseState->ctrlKey = 0;
    EXPECT_EQ(Stage(), nullptr);
    int sameAsLast = 0, stage = 0, old = 0;
    for (int y = 0; y < 600; y += 5)
      for (int x = 0; x < 800; x += 5) {
        const uint32_t p = Px(Screen(), x, y);
        sameAsLast += p == last[size_t(y * 800 + x)];
        stage += p == kNew;
        old += p == kOld;
      }
    const int all = 160 * 120;
    if (effect == 3) {
      EXPECT_EQ(old, all) << "nothing is copied";
    } else if (effect == 2 || effect == 34) {
      EXPECT_EQ(sameAsLast, all) << "the last frame stays";
      EXPECT_LT(stage, all);
    } else {
      EXPECT_EQ(stage, all);
    }
  }
}

// The rule wipes load their picture into the mask; the others leave it.
TEST_F(TransitionTest, MaskPictureByEffect) {
  struct Case {
    int effect;
    int mask;  // number in the file name, 0 none
  };
  const Case cases[] = {{40, 1}, {45, 6}, {59, 20}, {69, 30}, {70, 31}, {60, 0}, {32, 0}, {39, 0}};
  for (const Case& c : cases)
    if (c.mask) {
      char name[32];
      std::snprintf(name, sizeof name, "bmp/mask%02d.bmp", c.mask);
      WritePicture(name, 16, 16, uint32_t(c.mask));  // the blue byte tells the file
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Replace(cdib[CDIB_STAGE], Solid(800, 600, kNew));
    CDib* before = Solid(4, 4, 0xEE);
    Replace(g_dibMask, before);
    e().effectNumber = static_cast<uint8_t>(c.effect);
    e().effectParam = 1000;
    e().step = 0;
    g_app->mode = MODE_TRANSITION;
    Frame();
    ASSERT_NE(g_dibMask, nullptr);
    // Told apart by content: a new surface may reuse the old one's address.
    if (c.mask) {
      EXPECT_EQ(g_dibMask->GetWidth(), 16);
      EXPECT_EQ(g_dibMask->GetPixel(3, 3) & 0xFF, uint32_t(c.mask));
    } else {
      EXPECT_EQ(g_dibMask->GetWidth(), 4);
      EXPECT_EQ(g_dibMask->GetPixel(3, 3) & 0xFF, 0xEEu);
    }
    g_mouseState->ctrlKey = 1;
    FramesWhile(MODE_TRANSITION, 8);
    g_mouseState->ctrlKey = 0;
    EXPECT_EQ(g_dibMask, nullptr) << "released at the end";
  }
}

// The loaded rule picture steers the wipe: where it is light the new picture
// arrives first.
TEST_F(TransitionTest, MaskWipeFollowsThePicture) {
  CDib* mask = Solid(800, 600, 0);
  mask->FillRect(400, 0, 400, 600, 0xFF);
  ASSERT_TRUE(demo::WriteBmp(dir_ + "/bmp/mask06.bmp", *mask, 24));
  delete mask;
  plat::ForgetDirectoryListings();
  Start("OP_TRANSITION 45, 1000\nOP_HALT 0, 0, 0\n");
  Frame();
  Frame();
  Frame(400);
  ASSERT_EQ(e().step, 1);
  EXPECT_EQ(Px(Back(), 100, 300), kOld);
  EXPECT_TRUE(Near(Px(Back(), 700, 300), kNew));
}

TEST_F(TransitionTest, MissingMaskStillEnds) {
  Start("OP_TRANSITION 50, 300\nOP_HALT 0, 0, 0\n");
  Frame();
  FramesWhile(MODE_TRANSITION, 20);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(Px(Screen(), 400, 300), kNew);
}

// A second transition without a new picture changes the screen into itself.
TEST_F(TransitionTest, WithoutAStage) {
  Start("OP_TRANSITION 0, 200\nOP_TRANSITION 45, 200\nOP_TRANSITION 3, 200\nOP_SET_VAR 1, 7\nOP_HALT 0, 0, 0\n");
  for (int i = 0; i < 300 && e().vars[1] == 0; ++i) Frame(20);
  EXPECT_EQ(e().vars[1], 7);
  EXPECT_EQ(Px(Screen(), 400, 300), kNew);
  EXPECT_EQ(Px(Back(), 400, 300), kNew);
  EXPECT_EQ(Stage(), nullptr);
}

// After the stage was restored the window stays drawn on both pictures; the
// screen gets the stage without it.
TEST_F(TransitionTest, KeptWindow) {
  struct Case {
    uint8_t shown, day, speaker;
    bool plate, name;
  };
  const Case cases[] = {{1, 1, 3, true, true}, {1, 0, 0, false, false}, {0, 2, 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.day) * 100 + c.shown * 10 + c.speaker);
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, kOld));
    Replace(cdib[CDIB_STAGE], nullptr);
    Replace(cdib[CDIB_BACKUP], Solid(800, 600, kNew));
    Replace(g_dibWindow, Solid(800, 120, kWindow));
    Replace(g_dibWindowW, Solid(800, 120, 0));  // clear: nothing of it shows
    Replace(g_dibWindowText, Solid(800, 120, 0xFF00FF00));
    Replace(g_dibWinMenu, Solid(80, 158, 0xFF0000FF));
    Replace(g_dibWinArea, Solid(300, 80, 0xFF00FFFF));
    Replace(g_dibWinName, Solid(160, 40, 0xFFFFFF00));
    e().windowStyle = 0;
    e().backgroundShown = c.shown;
    e().day = c.day;
    e().speakerIndex = c.speaker;
    Start("OP_RESTORE_STAGE 0\nOP_TRANSITION 0, 1000\nOP_HALT 0, 0, 0\n");
    Frame();
    ASSERT_EQ(e().keepWindowInTransition, 1);
    Frame();
    ASSERT_EQ(g_app->mode, MODE_TRANSITION);
    Frame();
    Frame(500);
    ASSERT_EQ(e().step, 1);
    for (CDib* d : {Screen(), Stage(), Back()}) {
      EXPECT_TRUE(Near(Px(d, 300, 560), kWindow)) << "the window base, not the text";
      EXPECT_TRUE(Near(Px(d, 750, 500), 0x0000FF)) << "the menu";
      EXPECT_TRUE(Near(Px(d, 250, 20), c.plate ? 0x00FFFFu : Px(d, 400, 300))) << "the area plate";
      EXPECT_TRUE(Near(Px(d, 100, 450), c.name ? 0xFFFF00u : Px(d, 400, 300))) << "the name plate";
    }
    EXPECT_EQ(Px(cdib[CDIB_TRANSITION_WORK], 300, 560), kNew) << "the stage without the window";
    const uint32_t mid = Px(Back(), 400, 300);
    EXPECT_NE(mid, kOld);
    EXPECT_NE(mid, kNew);
    FramesWhile(MODE_TRANSITION, 100);
    EXPECT_EQ(Px(Screen(), 300, 560), kNew);
    EXPECT_EQ(Px(Screen(), 750, 500), kNew);
    EXPECT_TRUE(Near(Px(Back(), 300, 560), kWindow)) << "the last frame keeps the window";
    EXPECT_EQ(Stage(), nullptr);
    EXPECT_EQ(cdib[CDIB_TRANSITION_WORK], nullptr);
  }
}

TEST_F(TransitionTest, CaptionStyleBands) {
  e().windowStyle = 2;
  Start("OP_TRANSITION 0, 100\nOP_HALT 0, 0, 0\n");
  Frame();
  Frame();
  for (int y : {0, 109, 490, 599}) EXPECT_EQ(Px(Stage(), 400, y), 0u) << y;
  for (int y : {110, 300, 489}) EXPECT_EQ(Px(Stage(), 400, y), kNew) << y;
  FramesWhile(MODE_TRANSITION, 20);
  EXPECT_EQ(Px(Screen(), 400, 50), 0u);
  EXPECT_EQ(Px(Screen(), 400, 550), 0u);
  EXPECT_EQ(Px(Screen(), 400, 300), kNew);
}

// The vertical style with the window stamped ends on the stamped copy with the
// window base over it.
TEST_F(TransitionTest, StampedVerticalWindow) {
  e().windowStyle = 1;
  e().windowStamped = 1;
  Replace(g_dibTemp, Solid(800, 600, 0x00123456));
  Replace(g_dibWindow, Solid(100, 100, kWindow));
  Start("OP_TRANSITION 0, 100\nOP_HALT 0, 0, 0\n");
  Frame();
  FramesWhile(MODE_TRANSITION, 20);
  EXPECT_TRUE(Near(Px(Screen(), 50, 50), kWindow));
  EXPECT_EQ(Px(Screen(), 400, 300), 0x123456u);
  EXPECT_EQ(e().windowStamped, 0);
  EXPECT_EQ(Stage(), nullptr);
}

}  // namespace
}  // namespace fx
