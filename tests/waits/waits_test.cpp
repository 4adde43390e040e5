// The scroll, the waits, the vertical-style window fades, the quake and the
// overlay, run through the App's tick on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx/blt.h"
#include "harness/harness.h"
#include "harness/engine_fixture.h"

namespace {

// Any start time other than zero would do for the elapsed times, but the quake test also needs it
// to differ from 0, because 0 there means that no start time was stored.
constexpr uint32_t kT0 = 200000;

// Makes a 32-bit surface filled with one value, top byte included, so a plain RGB colour leaves
// that byte 0. The caller owns the result and normally hands it to a cdib slot or a layer pointer.
CDib* NewSurface(int w, int h, uint32_t colour) {
  CDib* d = new CDib();
  d->Create(nullptr, w, h, 32);
  d->Fill(colour, nullptr);
  return d;
}

// Drops the top byte, so colour checks do not depend on what a drawing step leaves there.
uint32_t Rgb(CDib* d, int x, int y) { return d->GetPixel(x, y) & 0xFFFFFFu; }

class WaitsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The modes draw into the back buffer and leave their final picture in the screen copy as
    // well, so both must exist before the first tick.
    cdib[CDIB_SCREEN] = NewSurface(800, 600, 0);
    cdib[CDIB_BACK_BUFFER] = NewSurface(800, 600, 0);
  }

  // One App tick at a given time.
  void TickAt(uint32_t ms) {
    // The clock has to be set first, since the tick measures its elapsed time from it.
    plat::SetVirtualTime(ms);
    g_app->Tick();
  }
  // Ticks at one time until the mode is `mode` again; the ticks taken.
  int TicksUntil(uint8_t mode, uint32_t ms, int max = 10) {
    // Gives 0 when the mode is already reached. The cap stops a mode that never ends from hanging
    // the test; the count is then `max`, which fails the exact counts the callers expect.
    int n = 0;
    while (g_app->mode != mode && n < max) {
      TickAt(ms);
      ++n;
    }
    return n;
  }
  // Runs the script up to its first timed step.
  void StartAt(const std::string& src, uint32_t ms) {
    // Returns with the App in the mode of the timed command but before any App tick, so the
    // caller's first TickAt is the one that sets the mode up and fixes its start time.
    Start(src);
    plat::SetVirtualTime(ms);
    RunScript();
  }
  uint32_t Back(int x, int y) { return Rgb(cdib[CDIB_BACK_BUFFER], x, y); }
  uint32_t Screen(int x, int y) { return Rgb(cdib[CDIB_SCREEN], x, y); }
};

// ---------------------------------------------------------------- scroll

// A 1600x1200 picture whose every pixel names its own place: y in the high
// bits, x in the low 11, so the pixel at the screen's corner is the offset.
CDib* PlacePicture() {
  CDib* d = new CDib();
  d->Create(nullptr, 1600, 1200, 32);
  // Both parts fit below the top byte: the last pixel is 1199 * 2048 + 1599 = 2457151, so Rgb()
  // loses nothing. The 11 bits for x reach 2047, enough for 1600 columns.
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) d->SetPixel(x, y, static_cast<uint32_t>(y) << 11 | static_cast<uint32_t>(x));
  return d;
}
struct Offset {
  int x, y;
};
// Undoes the packing of PlacePicture: 614800 gives x = 614800 & 0x7FF = 400 and y = 614800 >> 11 =
// 300.
Offset Decode(uint32_t rgb) { return {static_cast<int>(rgb & 0x7FF), static_cast<int>(rgb >> 11)}; }

// The operands are slot, easing, fade, start offset, end offset and duration. The halt behind the
// scroll gives the script a next command, which turns the mode to idle when it runs.
std::string ScrollCmd(int slot, int easing, int fade, int fx, int fy, int tx, int ty, int ms) {
  return "OP_SCROLL " + std::to_string(slot) + ", " + std::to_string(easing) + ", " + std::to_string(fade) + ", " +
         std::to_string(fx) + ", " + std::to_string(fy) + ", " + std::to_string(tx) + ", " + std::to_string(ty) +
         ", " + std::to_string(ms) + "\nOP_HALT 0, 0, 0\n";
}

TEST_F(WaitsTest, ScrollOffsetsFollowEachEasing) {
  // An offset is start + (end - start) * d, with the product truncated. Easing 0 takes d = t /
  // 2000. Easing 1 takes the sine of an angle going from 0 to 90 in whole degrees: at 500 ms 22.5
  // becomes 22, and 800 * 0.3746 gives 299. Easing 2 adds 90 to that angle, so it begins at d = 1.
  // Easings 3 and 4 put the same two sines through log10(9 * sine + 1).
  struct Case {
    int easing, fx, fy, tx, ty;
    uint32_t t;  // of 2000 ms
    int x, y;    // offset drawn; -1: nothing drawn
  } cases[] = {
      {0, 0, 0, 800, 0, 1000, 400, 0},      // linear, half way
      {0, 800, 600, 0, 0, 500, 600, 450},   // linear, backwards
      {0, 0, 0, 3, 3, 1000, 1, 1},          // 1.5 truncated
      {0, 3, 3, 0, 0, 1000, 2, 2},          // -1.5 truncated toward zero
      {1, 0, 0, 800, 600, 1000, 565, 424},  // sin 45
      {1, 0, 0, 800, 600, 500, 299, 224},   // sin 22
      {2, 0, 0, 800, 600, 0, 800, 600},     // starts at the end offset
      {2, 0, 0, 800, 600, 500, 741, 556},   // sin 112
      {3, 0, 0, 800, 600, 1000, 693, 520},  // log10(9 sin 45 + 1)
      {3, 0, 0, 800, 600, 500, 512, 384},
      {3, 0, 0, 800, 600, 0, -1, -1},       // nothing while d is 0
      {4, 0, 0, 800, 600, 500, 776, 582},   // log10(9 sin 112 + 1)
      {4, 0, 0, 800, 600, 0, -1, -1},
      {5, 0, 0, 800, 600, 1000, -1, -1},    // no such easing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("easing " + std::to_string(k.easing) + " t " + std::to_string(k.t));
    delete cdib[2];
    cdib[2] = PlacePicture();
    // Read as a place, 0xABCDEF would be row 5497, far below the 1200 rows, so an untouched back
    // buffer cannot pass for a drawn one.
    cdib[CDIB_BACK_BUFFER]->Fill(0xABCDEF, nullptr);  // not a place of the picture
    StartAt(ScrollCmd(2, k.easing, 0, k.fx, k.fy, k.tx, k.ty, 2000), kT0);
    ASSERT_EQ(g_app->mode, MODE_SCROLL);
    // The elapsed time counts from this tick, so the next one is exactly k.t into the scroll. With
    // t = 0 both ticks fall on the same time.
    TickAt(kT0);  // set-up and the first frame
    TickAt(kT0 + k.t);
    ASSERT_EQ(g_app->mode, MODE_SCROLL);
    if (k.x < 0) {
      EXPECT_EQ(Back(0, 0), 0xABCDEFu);
    } else {
      const Offset o = Decode(Back(0, 0));
      EXPECT_EQ(o.x, k.x);
      EXPECT_EQ(o.y, k.y);
      // At the largest offset, 800,600, this corner shows pixel 1599,1199, the last one of the
      // picture.
      const Offset far = Decode(Back(799, 599));  // the whole screen is drawn
      EXPECT_EQ(far.x, k.x + 799);
      EXPECT_EQ(far.y, k.y + 599);
    }
    // Every easing ends on the end offset, on screen and in the screen copy,
    // and releases the picture.
    EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0 + 2000), 3);
    // This holds for easing 5 too, which drew nothing on the way, and for easing 2, whose curve
    // does not finish at the end offset: the closing steps draw the end offset themselves.
    EXPECT_EQ(Decode(Back(0, 0)).x, k.tx);
    EXPECT_EQ(Decode(Back(0, 0)).y, k.ty);
    EXPECT_EQ(Back(0, 0), Screen(0, 0));
    EXPECT_EQ(cdib[2], nullptr);
    // The level and the step are shared by the modes, so a finished mode has to leave them at
    // their resting values for the next one.
    EXPECT_EQ(e().effectLevel, 255);
    EXPECT_EQ(e().step, 0);
  }
}

TEST_F(WaitsTest, ScrollOfAWidePictureEndsWithItsRightHalf) {
  cdib[3] = NewSurface(1600, 600, 0x000000);
  cdib[3]->FillRect(800, 0, 800, 600, 0x00FF00);
  StartAt(ScrollCmd(3, 0, 0, 0, 0, 800, 0, 2000), kT0);
  TickAt(kT0);
  // Half way the offset is 400, which puts picture column 800, the first green one, at screen
  // column 400.
  TickAt(kT0 + 1000);
  EXPECT_EQ(Back(399, 300), 0x000000u);
  EXPECT_EQ(Back(400, 300), 0x00FF00u);
  TickAt(kT0 + 1999);
  EXPECT_EQ(g_app->mode, MODE_SCROLL);
  // Reaching the end time does not leave the mode at once: it takes three ticks from there,
  // whether or not the clock moves between them.
  TickAt(kT0 + 2000);
  TickAt(kT0 + 2001);
  TickAt(kT0 + 2002);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  TickAt(kT0 + 2003);
  EXPECT_EQ(g_app->mode, MODE_IDLE);  // went on to the next command
  EXPECT_EQ(Back(0, 0), 0x00FF00u);
  EXPECT_EQ(Screen(0, 0), 0x00FF00u);
  EXPECT_EQ(cdib[3], nullptr);
  EXPECT_EQ(e().windowShown, 0);
}

TEST_F(WaitsTest, ScrollFadeModes) {
  struct Case {
    int easing, fade;
    // White over black at 500 of 2000 ms is about 64 when fading in and 191 when fading out,
    // inside the bounds of 80 and 170. The fade follows plain time, not the easing: with easing 1
    // the sine is already 0.37, which would give about 95 and fail the low bound.
    bool quarterLow, quarterHigh, quarterUntouched;  // the frame at a quarter of the time
    uint32_t endBack, endScreen;
  } cases[] = {
      {0, 1, true, false, false, 0xFFFFFF, 0xFFFFFF},  // fades the picture in over the screen
      {1, 1, true, false, false, 0xFFFFFF, 0xFFFFFF},
      {0, 2, false, true, false, 0x000000, 0x000000},  // fades it out: the screen stays
      {2, 2, false, true, false, 0x000000, 0x000000},
      {0, 3, false, false, false, 0, 0},               // over the back buffer itself
      {1, 3, false, false, true, 0x123456, 0x123456},  // draws nothing with easings 1 and 2
      {2, 3, false, false, true, 0x123456, 0x123456},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("easing " + std::to_string(k.easing) + " fade " + std::to_string(k.fade));
    delete cdib[2];
    // One colour all over, so the moving offset has no effect on the pixel and only the fade
    // shows.
    cdib[2] = NewSurface(1600, 600, 0xFFFFFF);
    cdib[CDIB_SCREEN]->Fill(0, nullptr);
    // Differs from the screen copy so that the test can tell which of the two lies under the
    // picture. Blended over this colour, a quarter of white would give a blue of about 128, not
    // below 80.
    cdib[CDIB_BACK_BUFFER]->Fill(0x123456, nullptr);
    StartAt(ScrollCmd(2, k.easing, k.fade, 0, 0, 800, 0, 2000), kT0);
    TickAt(kT0);
    TickAt(kT0 + 500);
    const uint32_t quarter = Back(100, 100);
    if (k.quarterLow) {
      EXPECT_LT(quarter & 0xFF, 80u);
    }
    if (k.quarterHigh) {
      EXPECT_GT(quarter & 0xFF, 170u);
    }
    if (k.quarterUntouched) {
      EXPECT_EQ(quarter, 0x123456u);
    }
    TicksUntil(MODE_SCRIPT, kT0 + 2000);
    // Fade 3 with easing 0 blends onto its own earlier frames, so the end colour depends on the
    // ticks taken. Only the match of the two surfaces is checked, and endBack counts just for the
    // rows that draw nothing.
    if (k.fade == 3) {
      EXPECT_EQ(Screen(100, 100), Back(100, 100));  // the screen takes what was drawn
    } else {
      EXPECT_EQ(Back(100, 100), k.endBack);
      EXPECT_EQ(Screen(100, 100), k.endScreen);
    }
    if (k.quarterUntouched) {
      EXPECT_EQ(Back(100, 100), k.endBack);
    }
    EXPECT_EQ(cdib[2], nullptr);
  }
}

TEST_F(WaitsTest, ScrollEndsAtOnceOnCtrlNoTransitionsOrNoDuration) {
  struct Case {
    const char* name;
    bool ctrl, noTransitions;
    int ms;
  } cases[] = {{"ctrl", true, false, 5000}, {"transitions off", false, true, 5000}, {"zero", false, false, 0},
               {"negative", false, false, -10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    delete cdib[2];
    cdib[2] = PlacePicture();
    g_mouseState->ctrlKey = k.ctrl;
    e().noTransitions = k.noTransitions;
    // The clock stays at kT0, so the 5000 ms cannot run out, and landing on 700,500 shows that the
    // scroll jumps to its end offset instead of stopping where it began. A negative duration
    // behaves like zero.
    StartAt(ScrollCmd(2, 1, 0, 0, 0, 700, 500, k.ms), kT0);
    EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0), 3);
    EXPECT_EQ(Decode(Back(0, 0)).x, 700);
    EXPECT_EQ(Decode(Back(0, 0)).y, 500);
    EXPECT_EQ(cdib[2], nullptr);
  }
}

TEST_F(WaitsTest, ScrollOfAnEmptySlotDrawsNothingAndEnds) {
  // Both surfaces get the same colour, so the checks at the end hold whichever of them is copied
  // to the other.
  cdib[CDIB_BACK_BUFFER]->Fill(0x445566, nullptr);
  cdib[CDIB_SCREEN]->Fill(0x445566, nullptr);
  StartAt(ScrollCmd(5, 0, 1, 0, 0, 800, 0, 1000), kT0);
  TickAt(kT0);
  TickAt(kT0 + 500);
  // The missing picture does not shorten the scroll: the mode still lasts its full duration.
  EXPECT_EQ(g_app->mode, MODE_SCROLL);
  EXPECT_EQ(Back(10, 10), 0x445566u);
  EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0 + 1000), 3);
  EXPECT_EQ(Back(10, 10), 0x445566u);
  EXPECT_EQ(Screen(10, 10), 0x445566u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WaitsTest, ScrollOfTheScreenOrBackBufferOrNoSlotIsSkipped) {
  for (int slot : {0, 64, 67, 255}) {
    SCOPED_TRACE(slot);
    Boxes().clear();
    StartAt(ScrollCmd(slot, 0, 0, 0, 0, 0, 0, 100), kT0);
    // The script enters the mode without looking at the slot number. The first tick rejects it,
    // writes the message and returns to the script.
    ASSERT_EQ(g_app->mode, MODE_SCROLL);
    testing::internal::CaptureStderr();
    TickAt(kT0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);  // on after the scroll
    EXPECT_EQ(e().step, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(err.find("offset 0: OP_SCROLL: Bad Slot Number " + std::to_string(slot)), std::string::npos) << err;
    // A scroll releases its picture when it ends, so accepting one of these slots could destroy a
    // surface that every mode draws with.
    EXPECT_NE(cdib[CDIB_BACK_BUFFER], nullptr);
    EXPECT_NE(cdib[CDIB_SCREEN], nullptr);
    // The script now stands behind the scroll command, which began at offset 0, so the bad command
    // is not run again.
    EXPECT_EQ(PcOffset(), 20);
  }
}

// ---------------------------------------------------------------- waits

TEST_F(WaitsTest, WaitLastsItsTimeAndClearsTheTextLayer) {
  delete g_dibWindowW;
  delete g_dibWindowText;
  g_dibWindowW = NewSurface(800, 120, 0);
  // Starts white and with the window shown, so that the clearing done by the first tick can be
  // seen.
  g_dibWindowText = NewSurface(800, 120, 0xFFFFFF);
  e().windowShown = 1;
  StartAt("OP_WAIT 1000\nOP_HALT 0, 0, 0\n", kT0);
  ASSERT_EQ(g_app->mode, MODE_WAIT);
  TickAt(kT0);
  EXPECT_EQ(e().windowShown, 0);
  EXPECT_EQ(Rgb(g_dibWindowText, 10, 10), 0u);
  TickAt(kT0 + 500);
  // Half way through the wait this field holds 127, the whole part of 255 * 500 / 1000, and it
  // must be back at 0 once the time is up.
  EXPECT_EQ(e().waveAmplitudeY, 127);
  TickAt(kT0 + 999);
  EXPECT_EQ(g_app->mode, MODE_WAIT);
  TickAt(kT0 + 1000);
  EXPECT_EQ(e().waveAmplitudeY, 0);
  // The tick that finds the time over only cleans up; the mode changes on the following one, even
  // at the same clock time.
  TickAt(kT0 + 1000);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
  TickAt(kT0 + 1000);
  EXPECT_EQ(g_app->mode, MODE_IDLE);
}

TEST_F(WaitsTest, WaitEndsAtOnceOnCtrlSkipTransitionsOffOrNoTime) {
  struct Case {
    const char* name;
    bool ctrl, skip, noTransitions;
    int ms;
  } cases[] = {{"ctrl", true, false, false, 100000},
               {"skip", false, true, false, 100000},
               {"transitions off", false, false, true, 100000},
               {"zero", false, false, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_mouseState->ctrlKey = k.ctrl;
    e().skipMode = k.skip;
    e().noTransitions = k.noTransitions;
    // With the clock held at kT0 a wait of 100000 ms can end only through the flag under test. The
    // flags are all set anew in each round, so none carries over.
    StartAt("OP_WAIT " + std::to_string(k.ms) + "\n", kT0);
    ASSERT_EQ(g_app->mode, MODE_WAIT);
    EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0), 3);
  }
}

TEST_F(WaitsTest, ClickWaitTakesOnlyALeftClick) {
  StartAt("OP_WAIT_CLICK\nOP_HALT 0, 0, 0\n", kT0);
  ASSERT_EQ(g_app->mode, MODE_WAIT_CLICK);
  // Ctrl and skip mode end a timed wait at once, but here neither they nor the right button may do
  // so, however much time passes.
  g_mouseState->ctrlKey = 1;
  e().skipMode = 1;
  g_mouseState->rightButton = 1;
  for (int i = 0; i < 5; ++i) TickAt(kT0 + 1000 * i);
  EXPECT_EQ(g_app->mode, MODE_WAIT_CLICK);
  g_mouseState->leftButton = 1;
  TickAt(kT0 + 6000);
  // The click is cleared by the tick that sees it, so the next mode does not react to the same
  // press. The mode itself changes one tick later.
  EXPECT_EQ(g_mouseState->leftButton, 0);  // taken
  TickAt(kT0 + 6000);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

// ---------------------------------------------------------------- window fades

constexpr uint32_t kGrey = 0x404040, kBase = 0x0000C0, kText = 0xEEEEEE;

class WindowFadeTest : public WaitsTest {
 protected:
  void SetUp() override {
    WaitsTest::SetUp();
    // The base covers the left half opaquely; the text layer holds one
    // opaque block; the clean layer is empty.
    delete g_dibWindow;
    // A fill of 0 has a zero top byte and is fully transparent; the 0xFF000000 in the rectangles
    // below makes just those pixels opaque.
    g_dibWindow = NewSurface(800, 600, 0);
    g_dibWindow->FillRect(0, 0, 400, 600, 0xFF000000u | kBase);
    delete g_dibWindowText;
    g_dibWindowText = NewSurface(800, 600, 0);
    g_dibWindowText->FillRect(100, 100, 10, 10, 0xFF000000u | kText);
    delete g_dibWindowW;
    g_dibWindowW = NewSurface(800, 600, 0);
    cdib[CDIB_BACK_BUFFER]->Fill(kGrey, nullptr);
    // Green occurs in none of the expected colours, so old stage content that got into a frame
    // would fail the checks.
    cdib[CDIB_STAGE] = NewSurface(800, 600, 0x00FF00);
  }
  // Enters the mode directly, without a script command, so it must reset the step itself. It also
  // takes the set-up tick, which is why callers count one tick fewer than after StartAt.
  void FadeIn(uint32_t at) {
    g_app->mode = MODE_WINDOW_FADE_IN;
    e().step = 0;
    TickAt(at);
  }
};

TEST_F(WindowFadeTest, FadeInBringsTheWindowOverTheScreenOnDisplay) {
  struct Case {
    // 0 draws the base in full and 100 leaves nothing of it. The text layer is not affected: it is
    // expected in full in both rounds.
    int opacity;
    uint32_t base;  // what the base leaves on the grey screen
  } cases[] = {{0, kBase}, {100, kGrey}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.opacity);
    g_config.windowOpacity = static_cast<uint8_t>(k.opacity);
    // The fade saves its background from the back buffer, which still shows the window after the
    // first round.
    cdib[CDIB_BACK_BUFFER]->Fill(kGrey, nullptr);
    e().weatherOn = 1;
    FadeIn(kT0);
    EXPECT_EQ(e().weatherOn, 0);
    ASSERT_NE(g_dibTemp, nullptr);
    EXPECT_EQ(Rgb(g_dibTemp, 50, 50), kGrey);
    TickAt(kT0 + 200);
    if (k.opacity == 0) {
      // Blue goes from 0x40 to 0xC0, so half way it is near 0x80. With opacity 100 both ends are
      // the same grey and there is nothing to measure.
      const uint32_t mid = Back(50, 50) & 0xFF;  // blue half way between grey and the base
      EXPECT_GT(mid, 0x40u);
      EXPECT_LT(mid, 0xC0u);
    }
    EXPECT_EQ(g_app->mode, MODE_WINDOW_FADE_IN);
    TickAt(kT0 + 400);
    TickAt(kT0 + 400);
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(e().windowShown, 1);
    EXPECT_EQ(cdib[CDIB_STAGE], nullptr);
    // This saved picture is what OP_CROSSFADE_SAVED later fades back to, so the window must never
    // get into it.
    EXPECT_EQ(Rgb(g_dibTemp, 50, 50), kGrey);  // the saved screen, without the window
    EXPECT_EQ(Screen(50, 50), k.base);          // the screen copy holds the base ...
    EXPECT_EQ(Screen(105, 105), k.base);        // ... but not the text
    EXPECT_EQ(Screen(600, 50), kGrey);
    EXPECT_EQ(Back(50, 50), k.base);
    EXPECT_EQ(Back(105, 105), kText);
    EXPECT_EQ(Back(600, 50), kGrey);
  }
}

TEST_F(WindowFadeTest, FadeInEndsAtOnceOnCtrlOrTransitionsOff) {
  for (bool ctrl : {true, false}) {
    SCOPED_TRACE(ctrl);
    g_mouseState->ctrlKey = ctrl;
    // Exactly one of the two conditions is set in each round, so each has to end the fade alone.
    e().noTransitions = !ctrl;
    FadeIn(kT0);
    EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0), 2);
    EXPECT_EQ(Back(105, 105), kText);
    EXPECT_EQ(e().windowShown, 1);
  }
}

TEST_F(WindowFadeTest, CrossfadeFromSavedFadesTheWindowBackToTheSavedScreen) {
  FadeIn(kT0);
  TicksUntil(MODE_SCRIPT, kT0 + 400);
  ASSERT_EQ(Back(50, 50), kBase);
  StartAt("OP_CROSSFADE_SAVED 500\nOP_HALT 0, 0, 0\n", kT0 + 1000);
  ASSERT_EQ(g_app->mode, MODE_CROSSFADE_FROM_SAVED);
  TickAt(kT0 + 1000);
  EXPECT_EQ(e().windowShown, 0);
  // The first tick already puts the saved screen into the screen copy, while the back buffer still
  // has to fade towards it.
  EXPECT_EQ(Screen(50, 50), kGrey);
  TickAt(kT0 + 1250);
  const uint32_t mid = Back(50, 50) & 0xFF;
  EXPECT_GT(mid, 0x40u);
  EXPECT_LT(mid, 0xC0u);
  // The text block lies within the base, so without its text it must match a plain base pixel at
  // the same moment.
  EXPECT_EQ(Back(105, 105) & 0xFF, mid);  // the text is gone already: only the empty window fades
  TicksUntil(MODE_SCRIPT, kT0 + 1500);
  EXPECT_EQ(Back(50, 50), kGrey);
  EXPECT_EQ(Back(105, 105), kGrey);
  EXPECT_EQ(Screen(50, 50), kGrey);
  EXPECT_EQ(cdib[CDIB_STAGE], nullptr);
  EXPECT_EQ(e().effectLevel, 255);
}

TEST_F(WindowFadeTest, CrossfadeFromSavedEndsAtOnceOnCtrlSkipOrTransitionsOff) {
  struct Case {
    const char* name;
    bool ctrl, skip, noTransitions;
  } cases[] = {{"ctrl", true, false, false}, {"skip", false, true, false}, {"transitions off", false, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The flags are cleared before the fade-in, because a flag left from the previous round could
    // cut it short. They are set only once the window is up, so that they act on the crossfade
    // alone.
    g_mouseState->ctrlKey = 0;
    e().skipMode = 0;
    e().noTransitions = 0;
    FadeIn(kT0);
    TicksUntil(MODE_SCRIPT, kT0 + 400);
    g_mouseState->ctrlKey = k.ctrl;
    e().skipMode = k.skip;
    e().noTransitions = k.noTransitions;
    StartAt("OP_CROSSFADE_SAVED 100000\n", kT0 + 1000);
    EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0 + 1000), 3);
    EXPECT_EQ(Back(50, 50), kGrey);
  }
}

TEST_F(WindowFadeTest, CrossfadeFromSavedWithoutASavedScreenKeepsTheScreen) {
  delete g_dibTemp;
  g_dibTemp = nullptr;
  // Unlike the grey back buffer, so the final colour shows that the fade went to the screen copy
  // when there was no saved picture.
  cdib[CDIB_SCREEN]->Fill(0x800000, nullptr);
  StartAt("OP_CROSSFADE_SAVED 200\n", kT0);
  ASSERT_EQ(g_app->mode, MODE_CROSSFADE_FROM_SAVED);
  TickAt(kT0);
  EXPECT_EQ(TicksUntil(MODE_SCRIPT, kT0 + 200), 2);
  EXPECT_EQ(Back(50, 50), 0x800000u);
  EXPECT_EQ(Screen(50, 50), 0x800000u);
  EXPECT_EQ(cdib[CDIB_STAGE], nullptr);
}

// ---------------------------------------------------------------- quake and overlay

TEST_F(WaitsTest, QuakeStartsWithItsKindsDirection) {
  struct Case {
    int kind;
    // With effects off, kinds 3 and 6 do not start and leave phase and start time alone, though
    // their parameters are still stored. Kind 10 starts regardless.
    bool reduced;  // screen effects off
    uint8_t active;
    int32_t phase;
  } cases[] = {
      {0, false, 1, 0}, {2, false, 1, 1}, {3, false, 1, 2}, {4, false, 1, 1}, {5, false, 1, 2},
      {6, false, 1, 0}, {10, false, 1, 7},  // kind 10 keeps the phase
      {3, true, 0, 7},  {6, true, 0, 7},    {10, true, 1, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("kind " + std::to_string(k.kind) + (k.reduced ? " reduced" : ""));
    g_config.noScreenEffects = k.reduced;
    e().quakeActive = 0;
    // 7 is none of the starting phases 0, 1 and 2, so it shows when the phase was left untouched.
    e().quakePhase = 7;
    e().quakeStartTime = 0;
    delete cdib[CDIB_STAGE];
    cdib[CDIB_STAGE] = nullptr;
    // Set before the command runs, since a quake that starts stores the current time. The mode
    // stays MODE_SCRIPT: the script does not wait for the quake.
    plat::SetVirtualTime(kT0);
    Start("OP_QUAKE " + std::to_string(k.kind) + ", 1, 12, 400\nOP_HALT 0, 0, 0\n");
    Tick();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(e().quakeKind, k.kind);
    EXPECT_EQ(e().quakeRepeat, 1);
    EXPECT_EQ(e().quakeAmplitude, 12);
    EXPECT_EQ(e().quakePeriod, 400u);
    EXPECT_EQ(e().quakeActive, k.active);
    EXPECT_EQ(e().quakePhase, k.phase);
    EXPECT_EQ(e().quakeStartTime, k.active ? kT0 : 0u);
    if (k.kind == 10) {
      // Kind 10 makes its own black stage surface of screen width; the other kinds must not create
      // one.
      ASSERT_NE(cdib[CDIB_STAGE], nullptr);
      EXPECT_EQ(cdib[CDIB_STAGE]->GetWidth(), 800);
      EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 400, 300), 0u);
    } else {
      EXPECT_EQ(cdib[CDIB_STAGE], nullptr);
    }
  }
}

TEST_F(WaitsTest, CtrlHeldStartsOnlyTheRotatedQuake) {
  g_mouseState->ctrlKey = 1;
  // Each Tick runs one command, so the first check sees the refused kind 2 and the last one sees
  // kind 10 after the stop.
  Start("OP_QUAKE 2, 0, 8, 300\nOP_QUAKE_STOP\nOP_QUAKE 10, 0, 8, 300\n");
  Tick();
  EXPECT_EQ(e().quakeActive, 0);
  Tick();
  Tick();
  EXPECT_EQ(e().quakeActive, 1);
  EXPECT_EQ(e().quakeKind, 10);
}

TEST_F(WaitsTest, OverlayLoadsItsPictureAndTheStopReleasesIt) {
  std::filesystem::create_directories(dir_ + "/bmp");
  std::vector<uint32_t> pixels(32 * 16, 0x336699);
  ASSERT_TRUE(harness::WriteBmp(dir_ + "/bmp/cloud.bmp", pixels.data(), 32, 16, 32));
  // Must follow the writing of the file, so that a listing taken earlier cannot hide the new
  // picture from the loader.
  plat::ForgetDirectoryListings();
  plat::SetVirtualTime(kT0);
  Start("OP_OVERLAY 2\nOP_OVERLAY 3\nOP_OVERLAY 1\nOP_OVERLAY_STOP\n");
  Tick();
  ASSERT_NE(g_dibOverlay, nullptr);
  EXPECT_EQ(g_dibOverlay->GetWidth(), 32);
  EXPECT_EQ(Rgb(g_dibOverlay, 5, 5), 0x336699u);
  EXPECT_EQ(e().overlayKind, 2);
  EXPECT_EQ(e().overlayTime, kT0);
  EXPECT_EQ(e().overlayScroll, 0);
  // Kept only to compare addresses: kinds 2 and 3 use the same picture, so the surface must not be
  // replaced. After the next command the pointer must not be used, as the overlay then has another
  // surface.
  CDib* cloud = g_dibOverlay;
  Tick();  // another kind keeps the picture
  EXPECT_EQ(g_dibOverlay, cloud);
  EXPECT_EQ(e().overlayKind, 3);
  Tick();  // noise.bmp is missing: an empty surface
  // A picture that fails to load leaves a surface of width 0, not a null pointer, and raises no
  // box. Code that draws the overlay has to cope with both, since the stop command sets the
  // pointer to null.
  ASSERT_NE(g_dibOverlay, nullptr);
  EXPECT_EQ(g_dibOverlay->GetWidth(), 0);
  Tick();
  EXPECT_EQ(g_dibOverlay, nullptr);
  EXPECT_EQ(e().overlayKind, 0);
  EXPECT_EQ(e().overlayTime, 0u);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
