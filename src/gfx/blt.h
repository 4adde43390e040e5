// Drawing helpers: rectangles given as x, y, width, height and a level, turned
// into raster calls on the destination; plus the raw-pixel drawers' clipping.
#pragma once
#include <cstdint>

#include "gfx/dib.h"

// Levels are taken as unsigned 16-bit; 0 draws nothing. A blend at level l
// weights the source by l/256 and the destination by (255 - l)/256.

// (destination, x, y, source, sx, sy, w, h[, level])
bool BltRect(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h);
bool BltRectAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h);
// 1..254 alpha scaled by the level, 255 and above the plain alpha copy.
bool BltRectAlphaLevel(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int level);
// Colour bytes 255 - source, alpha 0.
bool BltNegative(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h);
// All four bytes source * level >> 8 (level at most 256).
bool BltBrightness(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int level);
bool BltNothing(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h);

// (destination, x, y, dw, dh, source, sx, sy, sw, sh[, level]); nearest neighbour.
bool BltStretch(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh);
// 1..255 blended, 256 and above opaque.
bool BltStretchBlend(CDib* dst, int x, int y, int dw, int dh, CDib* src, int ignored, int sx, int sy, int sw,
                     int sh, int level);
// 1..254 alpha scaled by the level, 255 and above the plain alpha copy.
bool BltStretchAlphaLevel(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                          int level);

// base (when given) copied first, then over blended at level (1..255) or
// copied (256 and above).
bool BltCrossfade(CDib* dst, int x, int y, CDib* over, CDib* base, int sx, int sy, int w, int h, int level);

// n pixels of the factor blend the packed variant's BltBlend draws:
// (s * srcFactor >> 8) + (d * dstFactor >> 8) per byte, cut to 255.
void BlendPixels(uint32_t* d, const uint32_t* s, int n, uint32_t dstFactor, uint32_t srcFactor);

// The same for the three colour bytes only; alpha 0 (the integer variant's blend).
void BlendColours(uint32_t* d, const uint32_t* s, int n, uint32_t dstFactor, uint32_t srcFactor);

// A destination rectangle and the source origin(s) drawn into it.
struct SBlitArea {
  int x = 0, y = 0;    // destination
  int sx = 0, sy = 0;  // source (every source is read at the same place)
  int w = 0, h = 0;
};

// Cuts the area so that it lies inside dst and inside each given source
// (null sources are not looked at). False when nothing is left to draw,
// including when a surface has no pixels.
bool ClipBlitArea(SBlitArea& a, const CDib* dst, const CDib* src, const CDib* src2 = nullptr);
