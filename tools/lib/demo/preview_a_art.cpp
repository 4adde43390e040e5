/*
 * Paints a sheet of fitted captions and a wide banded backdrop, sized and coloured by options that
 * fall back to built-in values. The two makers share no state: a call allocates its own surface,
 * paints it back to front and hands it over inside the returned Picture.
 */
#include "demo/preview_a_art.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"
#include "platform/cp932.h"

namespace demo {

Picture PreviewSheet(const Options& o) {
  const int w = static_cast<int>(o.Int("w", 600));
  const int h = static_cast<int>(o.Int("h", 620));
  Picture p = Clear(w, h);
  const uint32_t ink = Colour(o, "ink", 0x202020);
  const int cap = static_cast<int>(o.Int("size", 40));
  for (const std::string& piece : o.List("pieces")) {
    // Only the first four commas split, so the text may hold commas itself: "10,20,200,48,Yes, go"
    // gives 10, 20, 200, 48 and "Yes, go". Fields not reached stay 0.
    int v[4] = {0, 0, 0, 0};
    size_t at = 0;
    for (int& n : v) {
      const size_t comma = piece.find(',', at);
      if (comma == std::string::npos) break;
      n = std::atoi(piece.substr(at, comma - at).c_str());
      at = comma + 1;
    }
    const std::string text = at < piece.size() ? piece.substr(at) : "";
    int size = std::max(8, std::min(cap, v[3] - 8));
    // A caption narrower than its text would be cut at its rectangle's sides.
    const std::string sjis = plat::Utf8ToCp932(text);
    while (size > 8 && TextWidth(sjis, size) > v[2] - 8) --size;
    DrawTextCentred(p.dib.get(), v[0] + v[2] / 2, v[1] + (v[3] - size) / 2, text, ink, size, false);
  }
  return p;
}

Picture PreviewPanel(const Options& o) {
  const int w = static_cast<int>(o.Int("w", 1000));
  const int h = static_cast<int>(o.Int("h", 750));
  Picture p{std::unique_ptr<CDib>(NewSurface(w, h, 0, 255)), o.Int("bits", 24) == 32 ? 32 : 24};
  CDib* d = p.dib.get();
  FillGradient(d, 0, 0, w, h, Colour(o, "top", 0x203050), Colour(o, "bottom", 0x506080));
  const uint32_t accent = Colour(o, "accent", 0xC0C8E0);
  // Starting at -h lets bands that enter from the left edge cover the lower left corner; k + y
  // moves a band one pixel right per row.
  for (int k = -h; k < w; k += 120)
    for (int y = 0; y < h; y += 2) FillRect(d, k + y, y, 24, 2, accent, 60);
  if (o.Has("text"))
    DrawTextCentred(d, w / 2, h / 2 - 20, o.Str("text"), Colour(o, "ink", 0xFFFFFF), 40, true);
  return p;
}

}  // namespace demo
