/*
 * Paints the credit roll and the page behind it from a list line's options. Both functions make a
 * surface, draw on it and hand it over in a Picture with its bit depth: 32 for the roll, which
 * starts fully clear, 24 for the opaque page.
 */
#include "demo/credits_art.h"

#include <string>
#include <vector>

#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {

Picture CreditsRoll(const Options& o) {
  const int w = static_cast<int>(o.Int("w", 400));
  const int h = static_cast<int>(o.Int("h", 3951));
  Picture p{std::unique_ptr<CDib>(NewSurface(w, h, 0, 0)), 32};
  CDib* d = p.dib.get();
  const int cx = static_cast<int>(o.Int("cx", w / 2));
  const int top = static_cast<int>(o.Int("top", 80));
  const int bottom = static_cast<int>(o.Int("bottom", h - 200));
  const uint32_t accent = static_cast<uint32_t>(o.Int("accent", 0xF0D8A0)) & 0xFFFFFF;
  const uint32_t ink = static_cast<uint32_t>(o.Int("ink", 0xFFFFFF)) & 0xFFFFFF;
  std::vector<std::string> lines = o.List("lines");
  const int n = static_cast<int>(lines.size());
  for (int i = 0; i < n; ++i) {
    // Spreads the lines so that the first falls on top and the last exactly on bottom: with the
    // default rows, three lines land on 80, 1915 and 3751. A single line takes top, since n - 1
    // would then divide by zero. Empty lines count in n, which is what makes them gaps.
    const int y = n > 1 ? top + (bottom - top) * i / (n - 1) : top;
    const std::string& line = lines[i];
    if (line.empty()) continue;
    if (line[0] == '*')
      DrawTextCentred(d, cx, y, line.substr(1), accent, 18, true);
    else
      DrawTextCentred(d, cx, y, line, ink, 26, true);
  }
  if (o.Has("tail")) {
    const int tailY = static_cast<int>(o.Int("tail_y", h - 81));
    DrawTextCentred(d, cx, tailY + 24, o.Str("tail"), accent, 30, true);
  }
  return p;
}

Picture CreditsBase(const Options& o) {
  Picture p{std::unique_ptr<CDib>(NewSurface(800, 600, 0, 255)), 24};
  CDib* d = p.dib.get();
  FillGradient(d, 0, 0, 800, 600, static_cast<uint32_t>(o.Int("top", 0x101828)) & 0xFFFFFF,
               static_cast<uint32_t>(o.Int("bottom", 0x303848)) & 0xFFFFFF);
  if (o.Has("text"))
    DrawTextCentred(d, static_cast<int>(o.Int("cx", 400)), static_cast<int>(o.Int("y", 280)), o.Str("text"),
                    static_cast<uint32_t>(o.Int("accent", 0xFFF0D0)) & 0xFFFFFF, 36, true);
  return p;
}

}  // namespace demo
