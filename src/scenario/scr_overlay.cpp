// The overlay picture drawn as a moving band across the screen.
#include <algorithm>
#include <cstdint>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"

namespace {

constexpr int kBandTop = 110;
constexpr int kBandRows = 380;  // to y 489
constexpr int kSourceTop = 75;
constexpr uint32_t kStepMs = 166;

}  // namespace

void CScrEngine::DrawOverlayBand() {
  CDib* back = scr_util::Back();
  CDib* pic = g_dibOverlay;
  if (!back || !pic) return;
  const int w = pic->GetWidth();
  const int rows = std::min(kBandRows, pic->GetHeight() - kSourceTop);
  if (w <= 0 || rows <= 0) return;
  // Whole steps since the last move; a long frame moves several at once.
  const uint32_t steps = (scr_util::Now() - overlayTime) / kStepMs;
  overlayTime += steps * kStepMs;
  overlayScroll = static_cast<int32_t>((static_cast<int64_t>(overlayScroll) % w + steps % w + w) % w);
  int sx = overlayScroll;
  for (int x = 0; x < 800;) {
    const int n = std::min(800 - x, w - sx);
    BltRect(back, x, kBandTop, pic, sx, kSourceTop, n, rows);
    x += n;
    sx = 0;
  }
}
