#include "demo/choice_art.h"

#include "demo/art.h"
#include "demo/paint.h"
#include "gfx/dib.h"

namespace demo {
namespace {

constexpr int kBoxW = 507;
constexpr int kBoxH = 72;

// A box body: a rounded fill with a lighter band across its middle. The
// screen blend only looks at whether alpha is zero, so the body stays opaque
// inside its rounded edge.
void BoxBody(CDib* d, int top, uint32_t body, uint32_t band) {
  FillRoundRect(d, 2, top + 2, kBoxW - 4, kBoxH - 4, 14, body, 255);
  FillGradient(d, 16, top + 8, kBoxW - 32, kBoxH / 2 - 8, Mix(body, band, 0.2), band, 255);
  FillGradient(d, 16, top + kBoxH / 2, kBoxW - 32, kBoxH / 2 - 8, band, Mix(body, band, 0.2), 255);
}

}  // namespace

Picture ChoiceVeil(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0x000010);
  const int alpha = static_cast<int>(o.Int("alpha", 120));
  // Darker toward the top and bottom, lighter where the boxes stand.
  for (int y = 0; y < 600; ++y) {
    const int dist = y < 300 ? 300 - y : y - 299;
    const int a = alpha + dist * 60 / 300;
    SetRect(d, 0, y, 800, 1, c, a > 255 ? 255 : a);
  }
  return p;
}

Picture ChoiceBoxes(const Options& o) {
  Picture p = Clear(kBoxW, kBoxH * 3);
  CDib* d = p.dib.get();
  const uint32_t rim = Colour(o, "rim", 0xD8D0FF);
  Frame(d, 2, 2, kBoxW - 4, kBoxH - 4, 2, rim, 230);
  Frame(d, 7, 7, kBoxW - 14, kBoxH - 14, 1, rim, 120);
  BoxBody(d, kBoxH, Colour(o, "lit", 0x2A3470), Colour(o, "lit_band", 0x404C90));
  BoxBody(d, kBoxH * 2, Colour(o, "plain", 0x141830), Colour(o, "plain_band", 0x283058));
  return p;
}

}  // namespace demo
