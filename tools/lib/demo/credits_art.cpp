/*
 * Paints the credit roll and the gradient picture that goes with it. The roll's centre, last line
 * and tail default from its size, so a changed height moves them too.
 */
#include "demo/credits_art.h"

#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {

Picture CreditsRoll(const Options& o) {
  const int w = static_cast<int>(o.Int("w", 400));
  const int h = static_cast<int>(o.Int("h", 3951));
  Picture p = Clear(w, h);
  CDib* d = p.dib.get();
  const int cx = static_cast<int>(o.Int("cx", w / 2));
  const int top = static_cast<int>(o.Int("top", 80));
  const int bottom = static_cast<int>(o.Int("bottom", h - 200));
  const uint32_t accent = Colour(o, "accent", 0xF0D8A0);
  const uint32_t ink = Colour(o, "ink", 0xFFFFFF);
  std::vector<std::string> lines = o.List("lines");
  const int n = static_cast<int>(lines.size());
  for (int i = 0; i < n; ++i) {
    // n lines have n - 1 gaps; a single line has none to divide by and stands at top. Three lines
    // between 80 and 3751 land on 80, 1915 and 3751.
    const int y = n > 1 ? top + (bottom - top) * i / (n - 1) : top;
    const std::string& line = lines[i];
    // An empty line keeps its place in the spacing; line[0] below needs a character.
    if (line.empty()) continue;
    if (line[0] == '*')
      DrawTextCentred(d, cx, y, line.substr(1), accent, 18, true);
    else
      DrawTextCentred(d, cx, y, line, ink, 26, true);
  }
  if (o.Has("tail")) {
    // With h 3951 the tail's rows start at 3870 and its text at 3894.
    const int tailY = static_cast<int>(o.Int("tail_y", h - 81));
    DrawTextCentred(d, cx, tailY + 24, o.Str("tail"), accent, 30, true);
  }
  return p;
}

Picture CreditsBase(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x101828), Colour(o, "bottom", 0x303848));
  if (o.Has("text"))
    DrawTextCentred(d, static_cast<int>(o.Int("cx", 400)), static_cast<int>(o.Int("y", 280)), o.Str("text"),
                    Colour(o, "accent", 0xFFF0D0), 36, true);
  return p;
}

}  // namespace demo
