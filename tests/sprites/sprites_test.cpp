// Character sprites: loading, standing them on the stage, placing a picture
// slot, rebuilding from the App's records, and the five motion slots frame
// by frame on the virtual clock.
#include <string>

#include "sprites/sprite_fixture.h"

namespace {

using namespace sprites_test;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

bool HasBox(const char* text, const char* caption) {
  for (const plat::RecordedBox& b : plat::RecordedBoxes())
    if (b.text == text && b.caption == caption) return true;
  return false;
}

class CharTest : public SpriteTest {};

TEST_F(CharTest, LoadCharRecordsTheNameAndClearsOnlyItsOwnSlot) {
  WriteSprite("sub/b.bmp", 120, 80, kGreen);
  for (int i = 0; i < 2; ++i) {
    g_app->spriteX[i] = 300;
    g_app->spriteShown[i] = 1;
    g_app->spriteFace[i] = 4;
  }
  Run("OP_LOAD_CHAR 1, \"sub\\\\b.bmp\"");
  EXPECT_STREQ(g_app->spriteName[1], "sub\\b.bmp") << "the folder part is kept";
  EXPECT_EQ(g_app->spriteX[1], 0);
  EXPECT_EQ(g_app->spriteShown[1], 0);
  EXPECT_EQ(g_app->spriteFace[1], 0);
  EXPECT_EQ(g_app->spriteX[0], 300);
  EXPECT_EQ(g_app->spriteShown[0], 1);
  EXPECT_EQ(g_app->spriteFace[0], 4);
  ASSERT_NE(g_spriteDib[1], nullptr);
  EXPECT_EQ(g_spriteDib[1]->GetWidth(), 120);

  // A picture that is not there loads as an empty surface: no box, and
  // standing it records the place but draws nothing.
  Run("OP_LOAD_CHAR 2, \"none.bmp\"\nOP_PUT_CHAR 2, 1, 400, 0");
  ASSERT_NE(g_spriteDib[2], nullptr);
  EXPECT_EQ(g_spriteDib[2]->GetWidth(), 0);
  EXPECT_EQ(g_app->spriteShown[2], 1);
  EXPECT_TRUE(SameRect(BoundsOf(Stage(), kStage), RECT{0, 0, 800, 600}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CharTest, PutCharStandsTheSpriteCentredWithItsAlpha) {
  // 300 wide, the right 100 columns clear.
  WriteSpriteWith("a.bmp", 300, 200, [](int x, int) { return x < 200 ? 0xFF000000u | kRed : 0u; });
  Run("OP_LOAD_CHAR 0, \"a.bmp\"\nOP_PUT_CHAR 0, 3, 400, 20");
  const RECT r = BoundsOf(Stage(), kRed);
  EXPECT_TRUE(SameRect(r, RECT{250, 20, 450, 220})) << Show(r);
  EXPECT_EQ(Stage()->GetPixel(500, 100) & 0xFFFFFFu, kStage) << "clear pixels leave the stage";
  EXPECT_EQ(g_app->spriteX[0], 400);
  EXPECT_EQ(g_app->spriteShown[0], 1);
  EXPECT_EQ(g_app->spriteFace[0], 3);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CharTest, PutCharWithoutASpriteOrAStage) {
  WriteSprite("a.bmp", 100, 100, kRed);
  // A slot never loaded: the box, nothing recorded, the script goes on.
  Run("OP_PUT_CHAR 4, 1, 400, 0");
  EXPECT_TRUE(HasBox("Not Base", "Error"));
  EXPECT_EQ(g_app->spriteShown[4], 0);

  // No stage: the box, and the place is recorded all the same.
  Boxes().clear();
  delete cdib[CDIB_STAGE];
  cdib[CDIB_STAGE] = nullptr;
  Run("OP_LOAD_CHAR 0, \"a.bmp\"\nOP_PUT_CHAR 0, 2, 333, 0");
  EXPECT_TRUE(HasBox("Not cdib[1]", "Error:SetScrCharSet"));
  EXPECT_EQ(g_app->spriteX[0], 333);
  EXPECT_EQ(g_app->spriteShown[0], 1);
  EXPECT_EQ(g_app->spriteFace[0], 2);
}

TEST_F(CharTest, SlotNumbersAndNamesBeyondTheRecordsAreSkipped) {
  const std::string longName(128, 'n');
  const std::pair<std::string, std::string> cases[] = {
      {"OP_LOAD_CHAR 15, \"a.bmp\"", "OP_LOAD_CHAR: Bad Slot Number 15"},
      {"OP_PUT_CHAR 15, 0, 400, 0", "OP_PUT_CHAR: Bad Slot Number 15"},
      {"OP_PLACE_CHAR 15, 0, 100", "OP_PLACE_CHAR: Bad Slot Number 15"},
      {"OP_CHAR_MOTION 5, 0, 0, 0, 100, 0, 0, 255, 100", "OP_CHAR_MOTION: Bad Motion Number 5"},
      {"OP_CHAR_MOTION_END 5", "OP_CHAR_MOTION_END: Bad Motion Number 5"},
      {"OP_LOAD_CHAR 0, \"" + longName + "\"", "OP_LOAD_CHAR: Bad Picture Name 128"},
  };
  for (const auto& [cmd, line] : cases) {
    SCOPED_TRACE(cmd);
    Start(cmd + "\nOP_END\n");
    RunSkipped(0, line);
    RunScript();
    EXPECT_EQ(g_app->mode, MODE_TITLE);
  }
  EXPECT_EQ(g_app->spriteName[0][0], 0);
  for (uint8_t a : e().charMotionActive) EXPECT_EQ(a, 0);
}

TEST_F(CharTest, PlaceCharDrawsThePictureSlotAtTheLastPutPosition) {
  WriteSprite("a.bmp", 60, 60, kRed);
  cdib[3] = Solid(100, 50, 0xFF000000u | kGreen);
  Start("OP_LOAD_CHAR 0, \"a.bmp\"\nOP_PUT_CHAR 0, 0, 400, 20\nOP_PLACE_CHAR 3, 5, 700\nOP_END\n");
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_CROSSFADE_KEEP_WINDOW);
  const RECT r = BoundsOf(Stage(), kGreen);
  EXPECT_TRUE(SameRect(r, RECT{350, 20, 450, 70})) << Show(r);
  EXPECT_EQ(g_app->spriteX[3], 400);
  EXPECT_EQ(g_app->spriteShown[3], 1);
  EXPECT_EQ(g_app->spriteFace[3], 5);
  EXPECT_EQ(e().currentLayer, 3);
  EXPECT_EQ(e().effectNumber, 5);
  EXPECT_EQ(e().effectParam, 700);
  EXPECT_TRUE(Boxes().empty());

  // Without the picture: the box, no record, the crossfade all the same.
  Start("OP_PLACE_CHAR 4, 1, 100\nOP_END\n");
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_CROSSFADE_KEEP_WINDOW);
  EXPECT_TRUE(HasBox("Not Frame", "Error:SetScrCharSet"));
  EXPECT_EQ(g_app->spriteShown[4], 0);
}

TEST_F(CharTest, PlaceCharWithoutAStageStillCrossfadesSafely) {
  cdib[3] = Solid(100, 50, 0xFF000000u | kGreen);
  delete cdib[CDIB_STAGE];
  cdib[CDIB_STAGE] = nullptr;
  Start("OP_PLACE_CHAR 3, 0, 100\nOP_END\n");
  RunScript();
  EXPECT_TRUE(HasBox("Not cdib[1]", "Error:SetScrCharSet"));
  EXPECT_EQ(g_app->spriteShown[3], 1);
  for (int i = 0; i < 10 && g_app->mode == MODE_CROSSFADE_KEEP_WINDOW; ++i) {
    plat::AdvanceVirtualTime(50);
    e().StepCrossfadeKeepWindow();
  }
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

TEST_F(CharTest, SetScrCharSetReloadsByFileNameAndDrawsTheStandingOnes) {
  WriteSprite("a.bmp", 100, 200, kRed);
  WriteSprite("b.bmp", 80, 80, kGreen);
  std::strcpy(g_app->spriteName[0], "sub\\a.bmp");  // loaded from chara\a.bmp
  g_app->spriteX[0] = 200;
  g_app->spriteShown[0] = 1;
  std::strcpy(g_app->spriteName[1], "b.bmp");  // loaded, not standing
  g_app->spriteX[1] = 600;
  std::memset(g_app->spriteName[2], 'x', sizeof g_app->spriteName[2]);  // no closing zero
  g_app->spriteShown[2] = 1;
  CDib* target = Solid(800, 600, 0xFF000000u);
  EXPECT_TRUE(e().SetScrCharSet(target));
  const RECT r = BoundsOf(target, kRed);
  EXPECT_TRUE(SameRect(r, RECT{150, 0, 250, 200})) << Show(r);
  EXPECT_EQ(BoundsOf(target, kGreen).right, 0) << "a sprite not standing is not drawn";
  ASSERT_NE(g_spriteDib[1], nullptr);
  EXPECT_EQ(g_spriteDib[1]->GetWidth(), 80);
  ASSERT_NE(g_spriteDib[2], nullptr);
  EXPECT_EQ(g_spriteDib[2]->GetWidth(), 0);
  EXPECT_EQ(g_spriteDib[3], nullptr) << "empty records stay unloaded";
  EXPECT_TRUE(Boxes().empty());
  delete target;
}

// ---- motions

class MotionTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    WriteSprite("a.bmp", 100, 200, kRed);
    Run("OP_LOAD_CHAR 0, \"a.bmp\"");
  }
  // Starts a motion of slot 0: kind, from x, to x, levels, ms.
  void Motion(int kind, int fromX, int toX, int fromLevel, int toLevel, int ms, int slot = 0) {
    Run("OP_CHAR_MOTION " + std::to_string(slot) + ", " + std::to_string(kind) + ", " + std::to_string(fromX) +
        ", 0, " + std::to_string(toX) + ", 0, " + std::to_string(fromLevel) + ", " + std::to_string(toLevel) +
        ", " + std::to_string(ms));
  }
  // Where the sprite stands in the back buffer: what is not the backup.
  static RECT Drawn() {
    return Bounds(Back(), [](uint32_t p) { return p != kBackup; });
  }
};

TEST_F(MotionTest, LinearFadeInEndsOnTheComposedScreenAtFullLevel) {
  Motion(0, 100, 500, 0, 255, 1000);
  Frame(0);
  // The first frame: the screen becomes the stage without sprites, the
  // snapshot shows where the motion ends, the back buffer is not drawn.
  EXPECT_TRUE(SameRect(BoundsOf(Screen(), kBackup), RECT{0, 0, 800, 600}));
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kScreen), RECT{0, 0, 800, 600}));
  ASSERT_NE(g_dibCharBack, nullptr);
  EXPECT_TRUE(SameRect(BoundsOf(g_dibCharBack, kRed), RECT{450, 0, 550, 200}));
  EXPECT_EQ(g_app->spriteX[0], 500);
  EXPECT_EQ(g_app->spriteShown[0], 1);

  Frame(500);  // halfway: centre 300, half level
  RECT r = Drawn();
  EXPECT_TRUE(SameRect(r, RECT{250, 0, 350, 200})) << Show(r);
  const uint32_t half = Back()->GetPixel(300, 100) & 0xFFFFFFu;
  EXPECT_NE(half, kRed);
  EXPECT_GT(half >> 16, 0x60u);

  Frame(500);  // the move is over: at the end, at the end level
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kRed), RECT{450, 0, 550, 200}));
  EXPECT_EQ(BoundsOf(Screen(), kRed).right, 0) << "not yet kept";
  EXPECT_EQ(e().charMotionActive[0], 1);

  Frame(16);  // the finishing frame keeps it on the screen
  EXPECT_TRUE(SameRect(BoundsOf(Screen(), kRed), RECT{450, 0, 550, 200}));
  EXPECT_EQ(e().charMotionActive[0], 0);
  EXPECT_EQ(e().charMotionPhase[0], 0);
  EXPECT_EQ(g_app->spriteShown[0], 1);
  Frame(16);
  EXPECT_TRUE(SameRect(BoundsOf(Back(), kRed), RECT{450, 0, 550, 200}));
}

TEST_F(MotionTest, FadingOutToLevelZeroTakesTheSpriteOffTheStage) {
  g_app->spriteFace[0] = 3;
  Motion(0, 400, 400, 255, 0, 1000);
  Frame(0);
  Frame(1000);
  Frame(16);
  EXPECT_EQ(e().charMotionActive[0], 0);
  EXPECT_EQ(g_app->spriteShown[0], 0);
  EXPECT_EQ(g_app->spriteX[0], 0);
  EXPECT_EQ(g_app->spriteFace[0], 0);
  EXPECT_EQ(Drawn().right, 0);
  EXPECT_TRUE(SameRect(BoundsOf(Screen(), kBackup), RECT{0, 0, 800, 600}));
}

TEST_F(MotionTest, EasedMoveRunsAheadOfTheLinearOne) {
  struct Case {
    int ms, linearLeft, easedLeft;
  } cases[] = {{250, 150, 306}, {500, 250, 396}};
  for (const Case& c : cases) {
    for (int kind : {0, 1}) {
      SCOPED_TRACE(std::to_string(kind) + " at " + std::to_string(c.ms));
      Motion(kind, 100, 500, 255, 255, 1000);
      Frame(0);
      Frame(uint32_t(c.ms));
      EXPECT_EQ(Drawn().left, kind == 0 ? c.linearLeft : c.easedLeft);
    }
  }
}

TEST_F(MotionTest, BobAndShakeLiftTheSprite) {
  struct Case {
    int kind, ms, top;
  } cases[] = {
      {2, 250, 8},  {2, 500, 12}, {2, 1000, 0},  // one half sine over the move
      {3, 125, 11}, {3, 250, 16}, {3, 500, 0}, {3, 750, 16},  // two bumps, never below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.ms));
    Motion(c.kind, 400, 400, 255, 255, 1000);
    Frame(0);
    Frame(uint32_t(c.ms));
    const RECT r = Drawn();
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.left, 350);
  }
}

TEST_F(MotionTest, BobRunsOnUntilEndedAndThenStopsAtOnce) {
  Motion(2, 300, 400, 255, 255, 1000);
  Frame(0);
  Frame(1000);  // the move ends: steady bobbing from here
  EXPECT_EQ(e().charMotionPhase[0], 3);
  Frame(500);  // the period starts again where the move ended
  EXPECT_TRUE(SameRect(Drawn(), RECT{350, 12, 450, 212})) << Show(Drawn());
  for (int i = 0; i < 3; ++i) {
    Frame(1000);
    EXPECT_EQ(e().charMotionActive[0], 1);
  }
  Run("OP_CHAR_MOTION_END 0");
  EXPECT_EQ(e().charMotionActive[0], 0);
  Frame(16);
  EXPECT_EQ(Drawn().right, 0) << "no finishing frame";
  EXPECT_EQ(BoundsOf(Screen(), kRed).right, 0);
}

TEST_F(MotionTest, MotionEndDependsOnTheKindAndPhase) {
  struct Case {
    int kind, phase, active, phaseAfter, activeAfter;
  } cases[] = {
      {2, 3, 1, 2, 0},  // a bob stops at once
      {2, 1, 1, 2, 0},
      {0, 1, 1, 2, 1},  // a move finishes in its next frame
      {0, 0, 1, 2, 1},
      {4, 1, 1, 2, 1},
      {3, 2, 1, 2, 1},  // already finishing
      {0, 0, 0, 0, 0},  // finished: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.phase) + "/" + std::to_string(c.active));
    e().charMotionKind[0] = uint8_t(c.kind);
    e().charMotionPhase[0] = uint8_t(c.phase);
    e().charMotionActive[0] = uint8_t(c.active);
    Run("OP_CHAR_MOTION_END 0");
    EXPECT_EQ(e().charMotionPhase[0], c.phaseAfter);
    EXPECT_EQ(e().charMotionActive[0], c.activeAfter);
  }
}

TEST_F(MotionTest, EndingAMoveEarlyLeavesTheSpriteAtItsEnd) {
  Motion(0, 100, 500, 0, 255, 10000);
  Frame(0);
  Frame(1000);
  Run("OP_CHAR_MOTION_END 0");
  Frame(16);
  EXPECT_TRUE(SameRect(BoundsOf(Screen(), kRed), RECT{450, 0, 550, 200}));
  EXPECT_EQ(e().charMotionActive[0], 0);
}

TEST_F(MotionTest, UnknownKindDrawsNothingAndNeverEnds) {
  Motion(7, 100, 500, 0, 255, 100);
  for (int i = 0; i < 5; ++i) Frame(1000);
  EXPECT_EQ(Drawn().right, 0);
  EXPECT_EQ(e().charMotionActive[0], 1);
  EXPECT_EQ(e().charMotionPhase[0], 1);
}

TEST_F(MotionTest, TurnWalksPastComesBackAndSwapsSlotZerosPicture) {
  WriteSprite("a_r.bmp", 100, 200, kBlue);
  WriteSprite("b.bmp", 50, 50, kGreen);
  Run("OP_LOAD_CHAR 1, \"b.bmp\"");
  Motion(0, 700, 700, 255, 255, 1000000, 1);  // a long move of slot 1 beside it
  Motion(4, 500, 300, 255, 255, 1000);
  Frame(0);
  Frame(500);  // out past the start: 500 - 400 x eased
  EXPECT_EQ(e().charMotionX[0], 153);
  EXPECT_EQ(BoundsOf(Back(), kRed).left, 103);
  Frame(500);  // the first leg ends twice the distance out, turned
  EXPECT_EQ(e().charMotionTurnStep[0], 1);
  EXPECT_EQ(e().charMotionX[0], 100);
  EXPECT_EQ(BoundsOf(Back(), kBlue).left, 50);
  Frame(1000);  // back at the start, facing as before
  EXPECT_EQ(e().charMotionTurnStep[0], 2);
  EXPECT_EQ(e().charMotionX[0], 500);
  EXPECT_EQ(BoundsOf(Back(), kRed).left, 450);
  EXPECT_EQ(BoundsOf(Back(), kBlue).right, 0);
  Frame(250);  // the last leg takes half the time
  EXPECT_EQ(e().charMotionX[0], 326);
  EXPECT_EQ(BoundsOf(Back(), kGreen).left, 675);
  Frame(250);  // at the target; slot 1 waits this frame
  EXPECT_EQ(BoundsOf(Back(), kRed).left, 250);
  EXPECT_EQ(BoundsOf(Back(), kGreen).right, 0);
  EXPECT_EQ(e().charMotionTurnStep[0], 0);
  EXPECT_EQ(e().charMotionPhase[0], 2);
  Frame(16);
  EXPECT_TRUE(SameRect(BoundsOf(Screen(), kRed), RECT{250, 0, 350, 200}));
  EXPECT_EQ(e().charMotionActive[0], 0);
  EXPECT_EQ(BoundsOf(Back(), kGreen).left, 675);
}

TEST_F(MotionTest, ZeroAndOneMillisecondMotionsEndWithoutDividingByZero) {
  for (int kind : {0, 1, 3, 4}) {
    for (int ms : {0, 1}) {
      SCOPED_TRACE(std::to_string(kind) + " over " + std::to_string(ms));
      Motion(kind, 100, 500, 0, 255, ms);
      int frames = 0;
      while (e().charMotionActive[0] && frames < 10) {
        Frame(1);
        ++frames;
      }
      EXPECT_EQ(e().charMotionActive[0], 0);
      EXPECT_TRUE(SameRect(BoundsOf(Screen(), kRed), RECT{450, 0, 550, 200}));
    }
  }
  Motion(2, 100, 500, 0, 255, 0);  // a bob with no period stands still
  for (int i = 0; i < 4; ++i) Frame(1);
  EXPECT_EQ(e().charMotionPhase[0], 3);
  EXPECT_TRUE(SameRect(Drawn(), RECT{450, 0, 550, 200})) << Show(Drawn());
}

TEST_F(MotionTest, TheMessageWindowAnimatesMotionsInATimedWait) {
  e().windowShown = 0;
  Motion(0, 100, 500, 255, 255, 1000);
  g_app->mode = MODE_WAIT;
  e().DrawMessageWindow();
  plat::AdvanceVirtualTime(500);
  e().DrawMessageWindow();
  EXPECT_EQ(BoundsOf(Back(), kRed).left, 250);
}

}  // namespace
