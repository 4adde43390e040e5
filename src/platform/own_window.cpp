/*
 * Paints a small window's contents in software: text and buttons go into a Canvas of 32-bit
 * pixels, and Present copies that to the SDL window's surface. CodesWidth adds up the same glyph
 * advances that DrawCodes moves by, so text can be measured before it is placed. Reset must come
 * first, as it sizes the pixels that Fill and Blend clip to. A VideoRef has to outlive the windows
 * made under it, because its destructor may shut SDL video down.
 */
#include "platform/own_window.h"

#include <algorithm>

namespace plat::own_window {

namespace {

constexpr uint32_t kTextRgb = 0x000000;
constexpr uint32_t kButtonRgb = 0xE1E1E1;

}  // namespace

VideoRef::VideoRef() {
  own_ = !SDL_WasInit(SDL_INIT_VIDEO);
  ok_ = !own_ || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // A failed start leaves nothing for the destructor to stop.
  if (!ok_) own_ = false;
}

VideoRef::~VideoRef() {
  if (own_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Without a running video subsystem the driver is null and the answer is false, so a VideoRef must
// exist first.
bool Showable(bool hooked) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "dummy") != 0 && (SDL_strcmp(driver, "offscreen") != 0 || hooked);
}

// On success the caller owns the font and must delete it.
HFONT CreateWindowFont(TextMetric* tm) {
  FontParams fp;
  fp.height = kTextHeight;
  fp.faceName = "IPAGothic";
  HFONT font = CreateFont(fp);
  if (font && GetTextMetrics(font, tm)) return font;
  if (font) DeleteFont(font);
  return nullptr;
}

void Canvas::Reset(int width, int height, uint32_t rgb) {
  w = width;
  h = height;
  px.assign(size_t(w) * size_t(h), rgb);
}

void Canvas::Fill(int x, int y, int fw, int fh, uint32_t rgb) {
  for (int yy = std::max(0, y); yy < std::min(h, y + fh); ++yy)
    for (int xx = std::max(0, x); xx < std::min(w, x + fw); ++xx) px[size_t(yy) * size_t(w) + size_t(xx)] = rgb;
}

void Canvas::Frame(int x, int y, int fw, int fh, uint32_t rgb) {
  Fill(x, y, fw, 1, rgb);
  Fill(x, y + fh - 1, fw, 1, rgb);
  Fill(x, y, 1, fh, rgb);
  Fill(x + fw - 1, y, 1, fh, rgb);
}

// Mixes each colour channel towards rgb by cover/64; 64 or more replaces it. White to black at
// cover 32 gives 255 + (-255 * 32 / 64) = 128. The top byte ends up zero.
void Canvas::Blend(int x, int y, uint32_t rgb, int cover) {
  if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
  uint32_t& d = px[size_t(y) * size_t(w) + size_t(x)];
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = int(d >> shift & 0xFF), b = int(rgb >> shift & 0xFF);
    out |= uint32_t(a + (b - a) * std::min(cover, 64) / 64) << shift;
  }
  d = out;
}

int CodesWidth(HFONT font, const std::vector<uint32_t>& codes) {
  int w = 0;
  for (uint32_t code : codes) {
    GlyphMetrics gm;
    if (GetGlyphOutline(font, code, kGlyphGray8, &gm, 0, nullptr) != kGlyphError) w += gm.cellIncX;
  }
  return w;
}

int DrawCodes(Canvas& c, HFONT font, const std::vector<uint32_t>& codes, int x, int baseline, uint32_t rgb,
              int right) {
  std::vector<uint8_t> bits;
  for (uint32_t code : codes) {
    GlyphMetrics gm;
    // The first call only asks for the size. A glyph without pixels gives 0 and still advances x;
    // a failed one is skipped without advancing, as in CodesWidth.
    const uint32_t size = GetGlyphOutline(font, code, kGlyphGray8, &gm, 0, nullptr);
    if (size == kGlyphError) continue;
    if (size > 0) {
      bits.assign(size, 0);
      if (GetGlyphOutline(font, code, kGlyphGray8, &gm, size, bits.data()) != kGlyphError) {
        const uint32_t stride = GlyphStride(gm.blackBoxX);
        for (uint32_t row = 0; row < gm.blackBoxY; ++row)
          for (uint32_t col = 0; col < gm.blackBoxX; ++col) {
            const int px = x + gm.originX + int(col);
            if (px < right) c.Blend(px, baseline - gm.originY + int(row), rgb, bits[row * stride + col]);
          }
      }
    }
    x += gm.cellIncX;
  }
  return x;
}

const std::vector<uint32_t>& ButtonLabel(int i) {
  static const std::vector<uint32_t> kLabels[2] = {{'O', 'K'}, {'C', 'a', 'n', 'c', 'e', 'l'}};
  return kLabels[i == 1 ? 1 : 0];
}

void DrawButton(Canvas& c, HFONT font, const SDL_Rect& r, const std::vector<uint32_t>& label, int labelH, int ascent,
                uint32_t edgeRgb, bool doubleEdge) {
  c.Fill(r.x, r.y, r.w, r.h, kButtonRgb);
  c.Frame(r.x, r.y, r.w, r.h, edgeRgb);
  if (doubleEdge) c.Frame(r.x + 1, r.y + 1, r.w - 2, r.h - 2, edgeRgb);
  const int w = CodesWidth(font, label);
  // Centres the label: one 40 wide in an 88 wide button starts 24 from its left edge. Only
  // overflow on the right is cut off.
  DrawCodes(c, font, label, r.x + (r.w - w) / 2, r.y + (r.h - labelH) / 2 + ascent, kTextRgb, r.x + r.w);
}

void Present(const Canvas& c, SDL_Window* window) {
  SDL_Surface* dst = SDL_GetWindowSurface(window);
  if (!dst) return;
  // The surface borrows the canvas's pixels, so freeing it leaves them intact.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(c.px.data()), c.w, c.h, 32, c.w * 4,
                                                        SDL_PIXELFORMAT_RGB888);
  if (src) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    SDL_FreeSurface(src);
  }
  SDL_UpdateWindowSurface(window);
}

}  // namespace plat::own_window
