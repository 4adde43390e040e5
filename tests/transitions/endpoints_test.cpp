// What every effect shows at the start and at the end of its progress.
#include <gtest/gtest.h>

#include "gfx/transition.h"
#include "pictures.h"

using namespace transition_test;

namespace {

enum Shows { OLD, NEW, OTHER };

struct Endpoint {
  Shows atStart;  // dst after a frame at progress 0, dst starting as the old picture
  Shows atEnd;    // dst after a frame at progress 256
  int endResult;  // DrawTransition's result at 256
};

// From the effects' definitions: which ones leave the old picture at 0 and
// which ones have reached the new one at 256 (the others are finished by
// their callers' final copy).
Endpoint Expected(int e) {
  switch (e) {
    case 0: case 1: case 2: case 3: case 4: case 16: case 17: case 18: case 19: case 20: case 21: case 36:
    case 37: case 62: case 63: case 64: case 65: case 66: case 67:
      return {OLD, NEW, 1};
    case 15: return {NEW, OTHER, 0};        // blocks of one pixel, then 33
    case 38: return {OTHER, NEW, 0};        // 33-pixel blocks shrink to one
    case 22: case 23: case 24: case 25:     // waves never come to rest by themselves
    case 26: case 60:                       // random row lengths fall short of 800
      return {OTHER, OTHER, 0};
    case 35:                                // old already shrunk a little at 0
    case 39:                                // 2 of 16 dither cells at 0
      return {OTHER, NEW, 0};
    case 27: case 61: return {OTHER, NEW, 0};  // column lengths reach 600
    case 28: case 29: return {NEW, OTHER, 0};  // the pull repeats the last line at the end
    case 73: return {OLD, OTHER, 0};           // ends on the grey of new
    default: break;
  }
  if ((e >= 40 && e <= 59) || e == 69 || e == 70) return {OLD, OTHER, 0};  // one step short of new
  return {OLD, NEW, 0};
}

class TransitionEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    oldPic = MakeNoise(800, 600, 1);
    newPic = MakeNoise(800, 600, 2);
    g_dibMask = MakeDib(800, 600, [](int x, int y) { return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF); }).release();
  }
  void TearDown() override {
    delete g_dibMask;
    g_dibMask = nullptr;
  }
  std::unique_ptr<CDib> oldPic, newPic;
};

const char* Name(Shows s) { return s == OLD ? "old" : s == NEW ? "new" : "neither"; }

Shows Classify(const CDib* dst, const CDib* oldPic, const CDib* newPic) {
  if (SamePixels(dst, oldPic)) return OLD;
  if (SamePixels(dst, newPic)) return NEW;
  return OTHER;
}

}  // namespace

TEST_F(TransitionEndpoints, EveryEffectAtProgressZeroAnd256) {
  for (int e = 0; e < TRANSITION_COUNT; ++e) {
    SCOPED_TRACE(testing::Message() << "effect " << e);
    const Endpoint want = Expected(e);
    auto newBefore = Copy(newPic.get());
    auto oldBefore = Copy(oldPic.get());

    auto dst = Copy(oldPic.get());
    DrawTransition(e, dst.get(), newPic.get(), oldPic.get(), 0, 0, 0, 0, 800, 600, 0, 0);
    Shows got = Classify(dst.get(), oldPic.get(), newPic.get());
    if (want.atStart != OTHER) EXPECT_STREQ(Name(got), Name(want.atStart)) << "at 0";
    else EXPECT_EQ(got, OTHER) << "at 0 shows " << Name(got);

    dst = Copy(oldPic.get());
    const int result = DrawTransition(e, dst.get(), newPic.get(), oldPic.get(), 0, 0, 0, 0, 800, 600, 256, 0);
    got = Classify(dst.get(), oldPic.get(), newPic.get());
    if (want.atEnd == NEW) EXPECT_STREQ(Name(got), "new") << "at 256";
    else EXPECT_NE(got, NEW) << "at 256";
    EXPECT_EQ(result, want.endResult);

    // The pictures are only read (the interlace phase aside).
    EXPECT_TRUE(SamePixels(newPic.get(), newBefore.get()));
    EXPECT_TRUE(SamePixels(oldPic.get(), oldBefore.get()));
  }
}

TEST_F(TransitionEndpoints, EffectNumbersOutsideTheTableShowTheNewPicture) {
  for (int e : {80, 81, 128, 255, -1}) {
    auto dst = Copy(oldPic.get());
    EXPECT_EQ(DrawTransition(e, dst.get(), newPic.get(), oldPic.get(), 0, 0, 0, 0, 800, 600, 10, 0), 1) << e;
    EXPECT_EQ(CountDiff(dst.get(), newPic.get()), 0) << e;
  }
  EXPECT_EQ(g_transitionEffects[TRANSITION_COUNT], nullptr);
}
