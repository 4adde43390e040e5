// What the platform layer's own small windows (the message box and the
// edit dialog) share: whether one can be shown here, their font, a pixel
// canvas with plain rectangles, text drawn through the program's glyph
// path, push buttons, and the copy of the canvas into the window.
#pragma once
#include <SDL.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/glyph_outline.h"

namespace plat::own_window {

// Starts SDL's video for a window shown outside the program's own loop,
// and stops it again if it was started here.
class VideoRef {
 public:
  VideoRef();
  ~VideoRef();
  VideoRef(const VideoRef&) = delete;
  VideoRef& operator=(const VideoRef&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool own_ = false;
};

// False where nobody could answer a window: no video driver, the dummy
// one, or the off-screen one without a test's hook.
bool Showable(bool hooked);

constexpr int kTextHeight = 16;
// The font the windows write in, its metrics in tm; null when there is none.
HFONT CreateWindowFont(TextMetric* tm);

struct Canvas {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0x00RRGGBB
  void Reset(int width, int height, uint32_t rgb);
  void Fill(int x, int y, int fw, int fh, uint32_t rgb);
  void Frame(int x, int y, int fw, int fh, uint32_t rgb);
  // Coverage 0..64 of a colour over what is there.
  void Blend(int x, int y, uint32_t rgb, int cover);
};

// Width of cp932 character codes (a 2-byte character as lead << 8 | trail).
int CodesWidth(HFONT font, const std::vector<uint32_t>& codes);
// Draws the characters from x on the baseline, each pixel left of right;
// the pen's end.
int DrawCodes(Canvas& c, HFONT font, const std::vector<uint32_t>& codes, int x, int baseline, uint32_t rgb,
              int right = INT_MAX);

// The label of button 0 ("OK") or 1 ("Cancel").
const std::vector<uint32_t>& ButtonLabel(int i);
// A push button: its face, its edge (twice for the focused one) and its
// label centred in it, in a text line labelH high.
void DrawButton(Canvas& c, HFONT font, const SDL_Rect& r, const std::vector<uint32_t>& label, int labelH, int ascent,
                uint32_t edgeRgb, bool doubleEdge);

// Copies the canvas into the window and shows it.
void Present(const Canvas& c, SDL_Window* window);

}  // namespace plat::own_window
