/*
 * Picks the function for a numbered screen transition and supplies the lookup tables that several
 * effects share. A frame enters through DrawTransition, which handles null pictures and unknown
 * effect numbers, bounds the progress and then calls through g_transitionEffects. The table-based
 * effects fetch their block through EnsureTransitionTables, which builds it on first use and hands
 * back the same block afterwards.
 */
#include "gfx/transition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "gfx/blt.h"
#include "gfx/crt_rand.h"
#include "gfx/dib.h"

// While this is null, or smaller than the clipped rectangle, the rule wipes fall back to
// TransitionCrossfade.
CDib* g_dibMask = nullptr;

// Plain view of the block held by g_transitionTablesHolder; non-null means that the block is
// already filled.
STransitionTables* g_transitionTables = nullptr;

namespace {
// Owns the lookup block for the life of the program.
std::unique_ptr<STransitionTables> g_transitionTablesHolder;
}  // namespace

STransitionTables* BuildTransitionTables(STransitionTables* block) {
  // The fixed seed gives the same random bytes on every run. As the build happens on first use,
  // the shared generator restarts in the middle of the program, and later draws continue after the
  // 256 taken here.
  CrtSrand(0);
  for (int i = 0; i < 256; ++i) block->random[i] = static_cast<uint8_t>(CrtRand() & 0xFF);
  // 16.16 fixed point, cut toward zero: entry 0 is 65536, entry 128 is 0 and entry 256 is -65536.
  // A sine is read from the same table 384 steps further on.
  for (int i = 0; i < 512; ++i)
    block->cosine[i] = static_cast<int32_t>(std::cos(i * std::numbers::pi / 256.0) * 65536.0);
  // Holds one quadrant only, so lookups use absolute offsets. Row 3, column 4 gives 5 * 65536 =
  // 327680, and >> 16 returns the 5 whole pixels. The largest entry is about 748.6 * 65536, well
  // inside int32_t.
  for (int i = 0; i < TRANSITION_DIST_ROWS; ++i)
    for (int j = 0; j < TRANSITION_DIST_COLS; ++j)
      block->distance[i][j] = static_cast<int32_t>(std::sqrt(static_cast<double>(i * i + j * j)) * 65536.0);
  return block;
}

STransitionTables* EnsureTransitionTables() {
  if (!g_transitionTables) {
    g_transitionTablesHolder = std::make_unique<STransitionTables>();
    // Set only after the build returns, so the null test above never lets a half-filled block
    // through.
    g_transitionTables = BuildTransitionTables(g_transitionTablesHolder.get());
  }
  return g_transitionTables;
}

// The position is the effect number, so inserting or removing an entry renumbers all those after
// it. The repeated TransitionRuleSoft entries run identical code and are not told their number;
// only the picture in g_dibMask makes them look different.
const TransitionFn g_transitionEffects[TRANSITION_COUNT + 1] = {
    TransitionCrossfade,            // 0
    TransitionIris,                 // 1
    TransitionRowJitterIn,          // 2
    TransitionRowJitterOut,         // 3
    TransitionInterlaceFade,        // 4
    TransitionStripesRight,         // 5
    TransitionStripesLeft,          // 6
    TransitionBlindsDown,           // 7
    TransitionBlindsUp,             // 8
    TransitionOpenFromCenterH,      // 9
    TransitionCloseFromEdgesH,      // 10
    TransitionOpenFromCenterV,      // 11
    TransitionCloseFromEdgesV,      // 12
    TransitionBoxFromCenter,        // 13
    TransitionBoxFromCorner,        // 14
    TransitionMosaicCoarsen,        // 15
    TransitionSwirl,                // 16
    TransitionSwirlFade,            // 17
    TransitionSwirlBlend,           // 18
    TransitionBlockGather,          // 19
    TransitionBlockScatter,         // 20
    TransitionBlockSpin,            // 21
    TransitionWave,                 // 22
    TransitionWaveOpposite,         // 23
    TransitionWaveFade,             // 24
    TransitionWaveWipe,             // 25
    TransitionRandomRowsLeft,       // 26
    TransitionRandomColsTop,        // 27
    TransitionPullDown,             // 28
    TransitionPullRight,            // 29
    TransitionStripesFromCenter,    // 30
    TransitionStripesFromEdges,     // 31
    TransitionRule,                 // 32
    TransitionZoomIn,               // 33
    TransitionZoomInFade,           // 34
    TransitionZoomOut,              // 35
    TransitionRipple,               // 36
    TransitionInterlaceNegative,    // 37
    TransitionMosaicRefine,         // 38
    TransitionDither,               // 39
    TransitionRuleSoft,             // 40
    TransitionRuleSoft,             // 41
    TransitionRuleSoft,             // 42
    TransitionRuleSoft,             // 43
    TransitionRuleSoft,             // 44
    TransitionRuleSoft,             // 45
    TransitionRuleSoft,             // 46
    TransitionRuleSoft,             // 47
    TransitionRuleSoft,             // 48
    TransitionRuleSoft,             // 49
    TransitionRuleSoft,             // 50
    TransitionRuleSoft,             // 51
    TransitionRuleSoft,             // 52
    TransitionRuleSoft,             // 53
    TransitionRuleSoft,             // 54
    TransitionRuleSoft,             // 55
    TransitionRuleSoft,             // 56
    TransitionRuleSoft,             // 57
    TransitionRuleSoft,             // 58
    TransitionRuleSoft,             // 59
    TransitionRandomRowsRight,      // 60
    TransitionRandomColsBottom,     // 61
    TransitionSoftWipeRight,        // 62
    TransitionSoftWipeLeft,         // 63
    TransitionSoftWipeDown,         // 64
    TransitionSoftWipeUp,           // 65
    TransitionSoftWipeFromCenterH,  // 66
    TransitionSoftWipeFromCenterV,  // 67
    TransitionCrossfadeTable,       // 68
    TransitionRuleSoft,             // 69
    TransitionRuleSoft,             // 70
    TransitionTriangleDown,         // 71
    TransitionTriangleUp,           // 72
    TransitionGreyFade,             // 73
    TransitionDiagonal,             // 74
    TransitionDiagonal2,            // 75
    TransitionQuadrants,            // 76
    TransitionQuadrants2,           // 77
    TransitionBarSweepV,            // 78
    TransitionBarSweepH,            // 79
    nullptr,
};

// Passes on the effect's own result. Some effects, such as TransitionWave, return 0 at any
// progress, so a caller cannot rely on a 1 to end the change.
int DrawTransition(int effect, CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                   int progress, int param) {
  // Must come first, because the fallback below already draws newPic into dst. A null oldPic is
  // allowed and replaced later.
  if (!dst || !newPic) return 1;
  // Number 80 has to be refused too: it would index the closing null entry and call through it.
  if (effect < 0 || effect >= TRANSITION_COUNT) {
    // The number comes from a script byte; show the finished picture.
    BltRect(dst, x, y, newPic, sx, sy, w, h);
    return 1;
  }
  // Without an old picture the destination is the old picture (what the
  // table crossfade does by design, and the safe reading for the others).
  if (!oldPic) oldPic = dst;
  // Every effect is past its end long before 1024 (and before its start below
  // -1024); the bound keeps the effects' arithmetic in range.
  progress = std::clamp(progress, -1024, 1024);
  return g_transitionEffects[effect](dst, newPic, oldPic, x, y, sx, sy, w, h, progress, param);
}
