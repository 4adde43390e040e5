// Simple shapes for the demo pictures, painted straight into a surface's
// pixels. Colours are 0x00RRGGBB; alpha is 0..255 and painting composites
// "over" what is there (straight alpha), so 32-bit sheets keep soft edges.
#pragma once
#include <cstdint>

class CDib;

namespace demo {

// A new surface of the size, every pixel the colour with the given alpha.
CDib* NewSurface(int w, int h, uint32_t rgb = 0, int alpha = 255);

uint32_t Mix(uint32_t a, uint32_t b, double t);  // colour between a and b

// One pixel composited over the surface; coverage 0..1 scales the alpha.
void Plot(CDib* d, int x, int y, uint32_t rgb, int alpha, double coverage = 1.0);

void FillRect(CDib* d, int x, int y, int w, int h, uint32_t rgb, int alpha = 255);
// Replaces pixels (colour and alpha) instead of compositing.
void SetRect(CDib* d, int x, int y, int w, int h, uint32_t rgb, int alpha);
// Vertical (top to bottom) or horizontal (left to right) gradient.
void FillGradient(CDib* d, int x, int y, int w, int h, uint32_t from, uint32_t to, int alpha = 255,
                  bool horizontal = false);
// Alpha falls from alpha at the centre line to 0 at the edges (a soft bar).
void FillSoftBar(CDib* d, int x, int y, int w, int h, uint32_t rgb, int alpha);
void FillCircle(CDib* d, double cx, double cy, double r, uint32_t rgb, int alpha = 255);
void Ring(CDib* d, double cx, double cy, double r, double width, uint32_t rgb, int alpha = 255);
void FillRoundRect(CDib* d, int x, int y, int w, int h, int radius, uint32_t rgb, int alpha = 255);
void Frame(CDib* d, int x, int y, int w, int h, int thickness, uint32_t rgb, int alpha = 255);
void Line(CDib* d, double x0, double y0, double x1, double y1, double width, uint32_t rgb, int alpha = 255);
// Scattered small dots from a fixed seed.
void Sparkles(CDib* d, int x, int y, int w, int h, int count, uint32_t rgb, int alpha, uint32_t seed);

}  // namespace demo
