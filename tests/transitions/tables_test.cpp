// The shared generator and the lookup block.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/crt_rand.h"
#include "gfx/transition.h"

TEST(CrtRand, MatchesTheWindowsRuntimeSequence) {
  // The generator starts in state 1, as if seeded with 1.
  CrtSrand(1);
  const int fromOne[] = {41, 18467, 6334, 26500, 19169};
  for (int v : fromOne) EXPECT_EQ(CrtRand(), v);
  CrtSrand(0);
  const int fromZero[] = {38, 7719, 21238, 2437, 8855};
  for (int v : fromZero) EXPECT_EQ(CrtRand(), v);
}

TEST(TransitionTables, ContentOfTheLookupBlock) {
  STransitionTables* t = EnsureTransitionTables();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(EnsureTransitionTables(), t);  // built once
  const uint8_t first[] = {38, 39, 246, 133, 151};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t->random[i], first[i]) << i;

  EXPECT_EQ(t->cosine[0], 65536);
  EXPECT_EQ(t->cosine[128], 0);
  EXPECT_EQ(t->cosine[256], -65536);
  EXPECT_EQ(t->cosine[384], 0);
  EXPECT_EQ(t->cosine[64], 46340);    // cos 45 degrees, truncated
  EXPECT_EQ(t->cosine[448], 46340);
  EXPECT_EQ(t->cosine[192], -46340);  // truncated toward zero

  EXPECT_EQ(t->distance[0][0], 0);
  EXPECT_EQ(t->distance[3][4], 5 * 65536);
  EXPECT_EQ(t->distance[0][599], 599 * 65536);
  EXPECT_EQ(t->distance[1][1], 92681);  // sqrt(2) * 65536 = 92681.9
  EXPECT_EQ(t->distance[449][599], 49060251);
}

TEST(TransitionTables, RebuildingGivesTheSameBlockAndReseeds) {
  static STransitionTables again;
  CrtSrand(12345);
  BuildTransitionTables(&again);
  const STransitionTables* t = EnsureTransitionTables();
  EXPECT_EQ(0, std::memcmp(&again, t, sizeof again));
  // The build leaves the generator 256 draws after a seed of 0.
  CrtSrand(0);
  for (int i = 0; i < 256; ++i) CrtRand();
  const int expected = CrtRand();
  BuildTransitionTables(&again);
  EXPECT_EQ(CrtRand(), expected);
}
