/*
 * Checks the degree-based sine and tangent after InitTrigTables has run, and the 3D projection of
 * points seen from an eye on the z axis.
 */
#include "state/sysinfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SinDeg, WrapsModulo180IncludingNegativeDegrees) {
  InitTrigTables();
  // Folding by 180 drops the sine's sign: 270 becomes 90 and gives 1, not -1, while -361 + 3 * 180
  // = 179.
  struct Case {
    int degrees;
    double want;
  } cases[] = {
      {0, 0.0}, {90, 1.0}, {180, 0.0}, {270, 1.0}, {359, std::sin(179 * M_PI / 180)}, {30, 0.5},
      {-90, 1.0}, {-1, std::sin(179 * M_PI / 180)}, {-180, 0.0}, {-361, std::sin(179 * M_PI / 180)},
  };
  for (const Case& c : cases) EXPECT_NEAR(SinDeg(c.degrees), c.want, 1e-12) << c.degrees;
  EXPECT_NEAR(TanDeg(45), 1.0, 1e-12);
  // pi/2 has no exact double, so a tangent taken there can be huge yet finite.
  EXPECT_GT(TanDeg(90), 1e15);
}

TEST(View3D, ProjectsAndRefusesThePointInTheEyePlane) {
  int x, y, z;
  CView3D::SphericalToCartesian(100, 0, 0, &x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 100);
  SView3D view{100, 0, 0};
  SPoint3D p;
  p.x = 10;
  p.y = 0;
  p.z = 50;  // halfway from the eye to the origin
  ASSERT_TRUE(CView3D::ProjectPoint(view, p));
  EXPECT_NEAR(p.depth, 0.5, 1e-9);
  SPoint3D flat;
  flat.z = 100;  // the eye's own plane: no projection
  EXPECT_FALSE(CView3D::ProjectPoint(view, flat));
}

}  // namespace
