// Per-pixel compositing the raster operations do not offer: additive light,
// multiply, screen and the text/layer compose. Stateless.
#pragma once
#include <cstdint>

#include "gfx/dib.h"

// Coordinates and sizes are taken as signed 16-bit, opacity as unsigned
// 16-bit (0 disables an operation). Everything is cut to the surfaces.
class CBlend {
 public:
  CBlend() {}
  ~CBlend() {}

  bool AddTwo(CDib* dst, int x, int y, CDib* src1, CDib* src2, int sx, int sy, int w, int h, int opacity);
  bool Multiply(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity);
  bool AddAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity);
  bool StretchAdd(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                  int opacity);
  bool StretchAddAlpha(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                       int opacity);
  bool ScreenAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity);
  bool ComposeLayer(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int ignored);
  bool Add(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity);
  // Each pixel the mean of its own row and `pairs` rows above and below it
  // in the source (rows past the source's edge repeat the edge row); only
  // the bench scenes use it.
  bool BlurVerticalPairs(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int pairs);
};

// Made and deleted by the scenario engine.
extern CBlend* g_blend;
