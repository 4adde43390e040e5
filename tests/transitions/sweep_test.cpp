// Every effect over awkward geometry and progress values: nothing may read or
// write outside a surface (the sanitizers watch), whatever the sizes.
#include <gtest/gtest.h>

#include "gfx/transition.h"
#include "pictures.h"

using namespace transition_test;

namespace {

// One set of arguments for DrawTransition: the sizes of the four surfaces, which need not agree,
// then the destination corner, the source corner and the extent of the rectangle.
struct Geometry {
  const char* name;
  int dstW, dstH, newW, newH, oldW, oldH, maskW, maskH;
  int x, y, sx, sy, w, h;
};

// Each row breaks a different assumption, such as a rectangle inside the surface, equal picture
// sizes, even dimensions or a positive height.
const Geometry kGeometries[] = {
    {"screen", 800, 600, 800, 600, 800, 600, 800, 600, 0, 0, 0, 0, 800, 600},
    {"small pictures", 800, 600, 640, 480, 320, 240, 100, 50, 0, 0, 0, 0, 800, 600},
    {"small destination", 64, 48, 800, 600, 800, 600, 800, 600, 0, 0, 0, 0, 800, 600},
    {"rectangle off the corner", 800, 600, 800, 600, 800, 600, 800, 600, -37, -21, 13, -5, 900, 700},
    {"rectangle off the far edge", 800, 600, 800, 600, 800, 600, 800, 600, 790, 595, 790, 595, 800, 600},
    {"odd band", 801, 603, 797, 599, 803, 601, 799, 597, 3, 75, 5, 1, 797, 451},
    {"larger than the tables", 1300, 1000, 1300, 1000, 1300, 1000, 1300, 1000, 0, 0, 0, 0, 1300, 1000},
    {"empty rectangle", 800, 600, 800, 600, 800, 600, 800, 600, 400, 300, 0, 0, 0, -5},
};

}  // namespace

// Only the result is checked, not the pixels. dst is not rebuilt between effects, so each one
// draws over what the last one left.
TEST(TransitionSweep, AwkwardGeometry) {
  for (const Geometry& g : kGeometries) {
    auto dst = MakeNoise(g.dstW, g.dstH, 1);
    auto newPic = MakeNoise(g.newW, g.newH, 2, 0xFF);
    auto oldPic = MakeNoise(g.oldW, g.oldH, 3);
    // g_dibMask is a plain pointer, so the test owns the surface from here and deletes it after
    // the last effect.
    g_dibMask = MakeNoise(g.maskW, g.maskH, 4).release();
    for (int e = 0; e < TRANSITION_COUNT; ++e)
      for (int p : {-7, 1, 97, 255, 256}) {
        SCOPED_TRACE(testing::Message() << g.name << ", effect " << e << ", progress " << p);
        for (int param : {0, 1}) {
          // A param of 1 is tried only with effects 16 to 18; the others run once, with 0.
          if (param && (e < 16 || e > 18)) continue;
          const int r = DrawTransition(e, dst.get(), newPic.get(), oldPic.get(), g.x, g.y, g.sx, g.sy, g.w, g.h, p,
                                       param);
          EXPECT_TRUE(r == 0 || r == 1);
        }
      }
    delete g_dibMask;
    // Cleared so that no later test finds a pointer to the deleted mask.
    g_dibMask = nullptr;
  }
}

// Progress far below 0 and far above 256 has to be survived as well. Nothing is expected of the
// picture, only that each call returns.
TEST(TransitionSweep, OddProgressOnTheScreen) {
  auto dst = MakeNoise(800, 600, 1);
  auto newPic = MakeNoise(800, 600, 2);
  auto oldPic = MakeNoise(800, 600, 3);
  g_dibMask = MakeNoise(800, 600, 4).release();
  for (int e = 0; e < TRANSITION_COUNT; ++e)
    for (int p : {-300, 0, 3, 63, 129, 191, 254, 257, 511, 100000}) {
      SCOPED_TRACE(testing::Message() << "effect " << e << ", progress " << p);
      DrawTransition(e, dst.get(), newPic.get(), oldPic.get(), 0, 0, 0, 0, 800, 600, p, 0);
    }
  delete g_dibMask;
  g_dibMask = nullptr;
}

// A CDib on which Create was never called takes the place of the new picture, the old picture and
// the destination in turn, with an equally empty mask throughout.
TEST(TransitionSweep, SurfacesWithoutPixels) {
  CDib empty;  // a picture that failed to load
  auto pic = MakeNoise(800, 600, 2);
  auto dst = MakeNoise(800, 600, 1);
  g_dibMask = new CDib;
  for (int e = 0; e < TRANSITION_COUNT; ++e)
    for (int p : {1, 128, 256}) {
      SCOPED_TRACE(testing::Message() << "effect " << e << ", progress " << p);
      DrawTransition(e, dst.get(), &empty, pic.get(), 0, 0, 0, 0, 800, 600, p, 0);
      DrawTransition(e, dst.get(), pic.get(), &empty, 0, 0, 0, 0, 800, 600, p, 0);
      DrawTransition(e, &empty, pic.get(), pic.get(), 0, 0, 0, 0, 800, 600, p, 0);
      // A null destination or a null new picture ends the effect at once: the result is 1 for
      // every effect and progress, even for those that return 0 at 256.
      EXPECT_EQ(DrawTransition(e, nullptr, pic.get(), pic.get(), 0, 0, 0, 0, 800, 600, p, 0), 1);
      EXPECT_EQ(DrawTransition(e, dst.get(), nullptr, pic.get(), 0, 0, 0, 0, 800, 600, p, 0), 1);
    }
  delete g_dibMask;
  g_dibMask = nullptr;
}
