// The 80 numbered screen-transition effects. Each call draws one frame of the
// change from an old picture to a new one into a destination surface, at a
// progress from 0 (start) to 256 (end). Callers step the progress with the
// elapsed time and copy the final picture themselves when the time is up.
#pragma once
#include <cstdint>

class CDib;

constexpr int TRANSITION_COUNT = 80;

// (dst, newPic, oldPic, x, y, sx, sy, w, h, progress, param): (x, y, w, h) is
// the destination rectangle, (sx, sy) its top-left in newPic. 0 while drawing,
// 1 from the end branches.
using TransitionFn = int (*)(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                             int progress, int param);

// Indexed by the effect number; a null entry follows the last.
extern const TransitionFn g_transitionEffects[TRANSITION_COUNT + 1];

// Draws one frame of an effect. An effect number outside 0..79 (it comes from
// a script byte) draws the finished picture, as effect 0 does at 256. A null
// oldPic means that dst already holds the old picture.
int DrawTransition(int effect, CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                   int progress, int param);

// Lookup block shared by the effects that need square roots, cosines or
// random offsets.
constexpr int TRANSITION_DIST_ROWS = 450;
constexpr int TRANSITION_DIST_COLS = 600;
struct STransitionTables {
  uint8_t random[256];    // low bytes of the generator's first values after seeding with 0
  int32_t cosine[512];    // cos(i * pi / 256) * 65536, one turn in 512 steps
  int32_t distance[TRANSITION_DIST_ROWS][TRANSITION_DIST_COLS];  // sqrt(i^2 + j^2) * 65536
};
static_assert(sizeof(STransitionTables) == 1082304, "the block's layout");

// Null until the first effect that needs it; freed when the program ends.
extern STransitionTables* g_transitionTables;
STransitionTables* EnsureTransitionTables();
// Fills the block (and reseeds the shared generator with 0) and returns it.
STransitionTables* BuildTransitionTables(STransitionTables* block);

// The rule picture of the mask wipes (only the blue byte is read). Loaded by
// its users, deleted by the scenario engine.
extern CDib* g_dibMask;

// The effects, by number.
int TransitionCrossfade(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 0
int TransitionIris(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);                 // 1
int TransitionRowJitterIn(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);          // 2
int TransitionRowJitterOut(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 3
int TransitionInterlaceFade(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);        // 4
int TransitionStripesRight(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 5
int TransitionStripesLeft(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);          // 6
int TransitionBlindsDown(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);           // 7
int TransitionBlindsUp(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 8
int TransitionOpenFromCenterH(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);      // 9
int TransitionCloseFromEdgesH(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);      // 10
int TransitionOpenFromCenterV(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);      // 11
int TransitionCloseFromEdgesV(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);      // 12
int TransitionBoxFromCenter(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);        // 13
int TransitionBoxFromCorner(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);        // 14
int TransitionMosaicCoarsen(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);        // 15
int TransitionSwirl(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);                // 16
int TransitionSwirlFade(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 17
int TransitionSwirlBlend(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);           // 18
int TransitionBlockGather(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);          // 19
int TransitionBlockScatter(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 20
int TransitionBlockSpin(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 21
int TransitionWave(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);                 // 22
int TransitionWaveOpposite(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 23
int TransitionWaveFade(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 24
int TransitionWaveWipe(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 25
int TransitionRandomRowsLeft(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);       // 26
int TransitionRandomColsTop(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);        // 27
int TransitionPullDown(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 28
int TransitionPullRight(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 29
int TransitionStripesFromCenter(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);    // 30
int TransitionStripesFromEdges(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);     // 31
int TransitionRule(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);                 // 32
int TransitionZoomIn(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);               // 33
int TransitionZoomInFade(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);           // 34
int TransitionZoomOut(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);              // 35
int TransitionRipple(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);               // 36
int TransitionInterlaceNegative(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);    // 37
int TransitionMosaicRefine(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 38
int TransitionDither(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);               // 39
int TransitionRuleSoft(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 40-59, 69, 70
int TransitionRandomRowsRight(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);      // 60
int TransitionRandomColsBottom(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);     // 61
int TransitionSoftWipeRight(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);        // 62
int TransitionSoftWipeLeft(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 63
int TransitionSoftWipeDown(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 64
int TransitionSoftWipeUp(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);           // 65
int TransitionSoftWipeFromCenterH(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);  // 66
int TransitionSoftWipeFromCenterV(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);  // 67
int TransitionCrossfadeTable(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);       // 68
int TransitionTriangleDown(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);         // 71
int TransitionTriangleUp(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);           // 72
int TransitionGreyFade(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 73
int TransitionDiagonal(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);             // 74
int TransitionDiagonal2(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 75
int TransitionQuadrants(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 76
int TransitionQuadrants2(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);           // 77
int TransitionBarSweepV(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 78
int TransitionBarSweepH(CDib*, CDib*, CDib*, int, int, int, int, int, int, int, int);            // 79
