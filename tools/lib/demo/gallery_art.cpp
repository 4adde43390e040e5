/*
 * Paints event pictures and the gallery page, thumbnails and sprites that belong to them.
 * PaintScene is the common source: EventPicture runs it at the requested size, and
 * GalleryThumbnails runs it at 800x600 and shrinks the result, so a thumbnail shows the same scene
 * as its picture. Nothing is random between runs, since the scene depends only on row, variant and
 * size. The page, the thumbnails and the sprites share one cell size and must be changed together.
 */
#include "demo/gallery_art.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"

namespace demo {
namespace {

// The size of one gallery cell. GallerySprites writes its frame with plain numbers that depend on
// it: 121x91 is this plus 3 pixels on each side.
constexpr int kThumbW = 115, kThumbH = 85;
constexpr int kCellsPerPage = 24;

struct SPalette {
  uint32_t top, bottom, ground, light;
};
constexpr SPalette kPalettes[6] = {
    {0x1A2050, 0xE09060, 0x201820, 0xFFE8C0},  // dusk
    {0x4070C0, 0xC0E0F8, 0x305028, 0xFFFFF0},  // day
    {0x080C20, 0x283868, 0x101018, 0xF0F0FF},  // night
    {0x503060, 0xF0A0A0, 0x281828, 0xFFE0E8},  // evening
    {0x203830, 0x90C0A0, 0x182818, 0xE8FFE8},  // fog
    {0x301010, 0xD06030, 0x180C08, 0xFFD080},  // fire
};

// A standing figure of height h with its feet at (x, y).
void Figure(CDib* d, double x, double y, double h, uint32_t c) {
  // The head's radius is 12% of the height, so the body starts two radii below the top and still
  // ends at y. At h = 260 the head is about 62 high and the body about 198.
  const double head = h * 0.12;
  FillCircle(d, x, y - h + head, head, c, 255);
  FillRoundRect(d, int(x - h * 0.16), int(y - h + 2 * head), int(h * 0.32), int(h - 2 * head), int(h * 0.08), c, 255);
}

// The scene of one event picture: the row picks the place, the variant
// moves the light and brings in more people.
void PaintScene(CDib* d, int row, int variant) {
  const int w = d->GetWidth(), h = d->GetHeight();
  const SPalette& p = kPalettes[row % 6];
  // Scale against the 600-row layout; sizes given in pixels are multiplied by it so that small and
  // large pictures look alike.
  const double u = h / 600.0;
  FillGradient(d, 0, 0, w, h, p.top, p.bottom);
  Sparkles(d, 0, 0, w, h * 2 / 3, 40 + 20 * (row % 3), p.light, 150, uint32_t(17 + row * 7));
  // The light: a disc that sinks a little with every variant.
  const double lx = w * (0.25 + 0.15 * ((row + variant) % 4)), ly = h * (0.18 + 0.07 * variant);
  FillCircle(d, lx, ly, 60 * u, Mix(p.light, p.bottom, 0.3), 90);
  FillCircle(d, lx, ly, 38 * u, p.light, 235);
  // Roofs along the ground.
  uint32_t s = uint32_t(row * 2654435761u + 99);
  const int base = h * 3 / 4;
  for (int x = 0; x < w;) {
    s = s * 1103515245u + 12345u;
    // The + 1 keeps the width above zero, without which the loop might not advance. At full scale
    // roofs are 41 to 130 wide.
    const int bw = int((40 + (s >> 16) % 90) * u) + 1;
    const int bh = int((50 + (s >> 8) % 140) * u);
    // The rectangle runs on to the bottom edge; the ground painted next covers the part below
    // base.
    FillRect(d, x, base - bh, bw, h - base + bh, Mix(p.ground, p.top, 0.35));
    x += bw;
  }
  FillGradient(d, 0, base, w, h - base, p.ground, Mix(p.ground, 0x000000, 0.5));
  // People: one more for each variant.
  for (int k = 0; k <= variant; ++k) {
    // Spreads the group evenly around the middle: variant 2 puts people at 0.38, 0.50 and 0.62 of
    // the width. Later ones are 8% shorter per step.
    const double fx = w * (0.5 + 0.12 * (k - variant / 2.0));
    Figure(d, fx, h * 0.93, 260 * u * (1.0 - 0.08 * k), Mix(0x080808, p.top, 0.2 * k));
  }
  Frame(d, 0, 0, w, h, std::max(1, int(4 * u)), p.light, 120);
}

// Area average of the whole source into the whole destination.
void Downscale(CDib* dst, const CDib* src, int dx, int dy, int dw, int dh) {
  const int sw = src->GetWidth(), sh = src->GetHeight();
  for (int y = 0; y < dh; ++y) {
    // Each output pixel averages its own block of source pixels. The max keeps the block at least
    // one pixel in size, so n is never 0 even when the target is larger than the source. From 800
    // to 115 columns, x = 0 reads 0 to 5 and x = 1 reads 6 to 12.
    const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
    for (int x = 0; x < dw; ++x) {
      const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
      uint32_t sum[3] = {0, 0, 0}, n = 0;
      for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
          const uint8_t* px = src->GetPixelPtr(i, j);
          for (int c = 0; c < 3; ++c) sum[c] += px[c];
          ++n;
        }
      uint8_t* out = dst->GetPixelPtr(dx + x, dy + y);
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(sum[c] / n);
      out[3] = 255;
    }
  }
}

// Pages count from 1; other values are pulled to the nearer of 1 and 2.
int PageOf(const Options& o) { return std::clamp(int(o.Int("page", 1)), 1, 2); }

// A plain button: a dark rounded box with its label.
void Button(CDib* d, int x, int y, int w, int h, const std::string& label, uint32_t body, uint32_t ink, int alpha) {
  FillRoundRect(d, x, y, w, h, 6, body, alpha);
  // A frame one row high is just a light line below the button's top edge.
  Frame(d, x + 3, y + 1, w - 6, 1, 1, ink, 160);
  DrawTextCentred(d, x + w / 2, y + (h - 16) / 2, label, ink, 16, true);
}

}  // namespace

Picture EventPicture(const Options& o) {
  const int w = std::clamp(int(o.Int("w", 800)), 16, 4096);
  const int h = std::clamp(int(o.Int("h", 600)), 16, 4096);
  // The option counts rows from 1 while PaintScene counts from 0, hence the - 1 after clamping.
  const int row = std::clamp(int(o.Int("row", 1)), 1, kCgRows) - 1;
  const std::string v = o.Str("variant", "a");
  // Takes only the first letter: "c" becomes 2. An empty value, or a character before 'a' such as
  // a capital, ends up as variant 0.
  const int variant = std::clamp(v.empty() ? 0 : v[0] - 'a', 0, kCgVariants - 1);
  Picture p = Opaque(w, h);
  PaintScene(p.dib.get(), row, variant);
  return p;
}

Picture GalleryBase(const Options& o) {
  // The page number only changes the sparkle pattern here. Both page buttons are drawn plain, and
  // their other looks come from GallerySprites at the same step of 33.
  const int page = PageOf(o);
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  FillGradient(d, 0, 0, 800, 600, 0x101428, 0x2A2040);
  Sparkles(d, 0, 0, 800, 600, 70, 0xE0D8FF, 90, uint32_t(31 + page));
  FillGradient(d, 0, 40, 800, 64, 0x302860, 0x181430, 220);
  DrawText(d, 36, 52, "EVENT GALLERY", 0xF0E8C8, 28, true);
  DrawText(d, 330, 62, "イベントCG", 0xD8D0F0, 18, true);
  for (int k = 0; k < 2; ++k) {
    const int x = 686 + 33 * k;
    FillRoundRect(d, x, 67, 24, 24, 5, 0x282450, 255);
    Frame(d, x, 67, 24, 24, 1, 0x8078B0, 255);
    DrawTextCentred(d, x + 12, 71, std::to_string(k + 1), 0xB0A8D8, 16);
  }
  // The empty cells: what an unseen picture leaves.
  for (int c = 0; c < kCellsPerPage; ++c) {
    // The steps of 122 and 92 leave 7 pixels between cells, room for the 3-pixel rim of the cell
    // frame on both sides.
    const int x = 38 + 122 * (c % 6), y = 125 + 92 * (c / 6);
    FillRect(d, x, y, kThumbW, kThumbH, 0x0C0C1C, 230);
    Frame(d, x, y, kThumbW, kThumbH, 1, 0x504878, 255);
    DrawTextCentred(d, x + kThumbW / 2, y + 32, "?", 0x403860, 22);
  }
  FillGradient(d, 0, 526, 800, 74, 0x181430, 0x0A0818, 230);
  Button(d, 18, 535, 98, 22, "CG", 0x282450, 0xA8A0D0, 255);
  Button(d, 133, 535, 126, 22, "SCENE", 0x282450, 0xA8A0D0, 255);
  Button(d, 274, 535, 122, 22, "MUSIC", 0x282450, 0xA8A0D0, 255);
  Button(d, 726, 564, 62, 29, "BACK", 0x282450, 0xA8A0D0, 255);
  return p;
}

Picture GalleryThumbnails(const Options& o) {
  const int page = PageOf(o);
  Picture p = Opaque(kThumbW * 6, kThumbH * 4, 0x0C0C1C);
  CDib* d = p.dib.get();
  // One surface serves all the cells; PaintScene starts by filling it completely, so nothing of
  // the previous scene shows through.
  std::unique_ptr<CDib> full(NewSurface(800, 600, 0, 255));
  for (int c = 0; c < kCellsPerPage; ++c) {
    // Page 2 starts at row 24 and reaches row 47, so the name table must have at least 48 rows.
    const int row = (page - 1) * kCellsPerPage + c;
    int variant = -1;
    // Picks the first variant that has a name. A row without names is skipped and its cell keeps
    // the background colour.
    for (int v = 0; v < kCgVariants && variant < 0; ++v)
      if (g_cgVariantNames[row][v]) variant = v;
    if (variant < 0) continue;
    PaintScene(full.get(), row, variant);
    Downscale(d, full.get(), kThumbW * (c % 6), kThumbH * (c / 6), kThumbW, kThumbH);
    char text[16];
    // The printed number counts from 1, like EventPicture's "row" option.
    std::snprintf(text, sizeof text, "%02d", row + 1);
    DrawText(d, kThumbW * (c % 6) + 4, kThumbH * (c / 6) + kThumbH - 18, text, 0xFFFFFF, 14, true);
  }
  return p;
}

Picture GallerySprites(const Options&) {
  Picture p = Clear(373, 143);
  CDib* d = p.dib.get();
  const uint32_t lit = 0xFFE8A0;
  // The cell frame: a bright rim 3 pixels around the thumbnail.
  Frame(d, 0, 0, 121, 91, 3, lit, 255);
  Frame(d, 3, 3, 115, 85, 1, 0xFFFFFF, 140);
  // Two looks of each page button, one at y 95 and one at 119; the second ends at 143, the
  // picture's height.
  for (int k = 0; k < 2; ++k) {
    FillRoundRect(d, 33 * k, 95, 24, 24, 5, 0x6050C0, 255);
    Frame(d, 33 * k, 95, 24, 24, 1, lit, 255);
    DrawTextCentred(d, 33 * k + 12, 99, std::to_string(k + 1), 0xFFFFFF, 16);
    FillRoundRect(d, 33 * k, 119, 24, 24, 5, 0x403890, 255);
    Frame(d, 33 * k, 119, 24, 24, 1, 0xD8D0FF, 255);
    DrawTextCentred(d, 33 * k + 12, 123, std::to_string(k + 1), lit, 16);
  }
  Button(d, 121, 0, 98, 22, "CG", 0x6050C0, 0xFFFFFF, 255);
  Button(d, 247, 22, 126, 22, "SCENE", 0x403890, lit, 255);
  Button(d, 243, 44, 122, 22, "MUSIC", 0x403890, lit, 255);
  Button(d, 121, 66, 62, 29, "BACK", 0x403890, lit, 255);
  return p;
}

}  // namespace demo
