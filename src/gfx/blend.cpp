// Additive, multiply, screen and layer-compose drawing on raw pixels.
#include "gfx/blend.h"

#include <algorithm>
#include <vector>

#include "gfx/blt.h"

CBlend* g_blend = nullptr;

namespace {

// Keeps the low 16 bits as a signed number: 65535 becomes -1.
int S16(int v) { return static_cast<int16_t>(v); }
// Keeps the low 16 bits unsigned, so an opacity of -1 becomes 65535 and 65536 becomes 0, which
// switches the operation off.
uint32_t U16(int v) { return static_cast<uint16_t>(v); }

uint8_t* Px(uint8_t* row, int i) { return row + i * 4; }

// Calls f(dstPixel, srcPixel) for each pixel of the clipped area.
template <typename F>
void ForEachPixel(CDib* dst, CDib* src, const SBlitArea& a, F f) {
  // There are no bounds checks here, so the area must have been through ClipBlitArea. Row pointers
  // are fetched anew for each line, so nothing is assumed about the distance between rows.
  for (int j = 0; j < a.h; ++j) {
    uint8_t* d = dst->GetPixelPtr(a.x, a.y + j);
    const uint8_t* s = src->GetPixelPtr(a.sx, a.sy + j);
    for (int i = 0; i < a.w; ++i) f(Px(d, i), s + i * 4);
  }
}

// Source columns (or rows) of a nearest-neighbour stretch, from the first
// destination position drawn; -1 marks samples beyond the source.
struct StretchAxis {
  int first = 0;  // first destination position drawn
  std::vector<int> src;
};

// Steps through the source with integers only: each destination position advances by slen / dlen,
// and err gathers the remainder until it earns one extra step. Stretching 2 samples over 4
// positions gives step 0, remainder 2 and err starting at -5, so the samples are 0, 0, 0, 1. False
// means that no position is left to draw.
bool BuildAxis(StretchAxis& ax, int pos, int dlen, int spos, int slen, int dstLimit, int srcLimit) {
  int64_t e = -dlen;
  int64_t p = pos;
  int64_t s = spos;
  if (p < 0) {
    // A start left of the surface moves the error ahead by the hidden positions at once, so the
    // pattern resumes where it would have been. With pos -3, dlen 4 and slen 2, e becomes 2, q is
    // 1, and drawing starts at sample 1 with e at -2.
    e = -int64_t{dlen} + int64_t{slen} * -p;
    if (e > 0) {
      const int64_t q = e / dlen + 1;
      s += q;
      e -= int64_t{dlen} * q;
    }
    p = 0;
  }
  int64_t n = dlen;
  if (p + n > dstLimit) n = dstLimit - p;
  if (n <= 0) return false;
  const int step = slen / dlen, rem = slen % dlen;
  int64_t err = e - 1;
  ax.first = static_cast<int>(p);
  ax.src.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // Samples outside the source keep their place as -1, so the later positions stay aligned; the
    // drawing loop skips them.
    ax.src[i] = (s >= 0 && s < srcLimit) ? static_cast<int>(s) : -1;
    s += step;
    err += rem;
    if (err >= 0) {
      ++s;
      err -= dlen;
    }
  }
  return true;
}

template <typename F>
bool Stretched(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh, F f) {
  x = S16(x), y = S16(y), dw = S16(dw), dh = S16(dh);
  sx = S16(sx), sy = S16(sy), sw = S16(sw), sh = S16(sh);
  if (dw <= 0 || dh <= 0) return false;
  // Only an empty destination size gives false; a missing surface or an empty source counts as
  // done, with nothing drawn.
  if (!dst || !src || sw <= 0 || sh <= 0) return true;
  StretchAxis cols, rows;
  if (!BuildAxis(cols, x, dw, sx, sw, dst->GetWidth(), src->GetWidth())) return true;
  if (!BuildAxis(rows, y, dh, sy, sh, dst->GetHeight(), src->GetHeight())) return true;
  for (size_t j = 0; j < rows.src.size(); ++j) {
    if (rows.src[j] < 0) continue;
    uint8_t* d = dst->GetPixelPtr(cols.first, rows.first + static_cast<int>(j));
    const uint8_t* s = src->GetPixelPtr(0, rows.src[j]);
    for (size_t i = 0; i < cols.src.size(); ++i)
      if (cols.src[i] >= 0) f(Px(d, static_cast<int>(i)), s + cols.src[i] * 4);
  }
  return true;
}

// Holds a sum at 255; a bare cast would wrap 270 round to 14.
inline uint8_t Sat(uint32_t v) { return static_cast<uint8_t>(std::min<uint32_t>(v, 255)); }

}  // namespace

// Adds both sources, read at the same position, and leaves the destination's fourth byte alone. At
// opacity 128, samples 100 and 200 over 120 give 50 + 100 + 120 = 270, held at 255.
bool CBlend::AddTwo(CDib* dst, int x, int y, CDib* src1, CDib* src2, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src1, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src1 || !src2 || !ClipBlitArea(a, dst, src1, src2)) return true;
  for (int j = 0; j < a.h; ++j) {
    uint8_t* d = dst->GetPixelPtr(a.x, a.y + j);
    const uint8_t* s1 = src1->GetPixelPtr(a.sx, a.sy + j);
    const uint8_t* s2 = src2->GetPixelPtr(a.sx, a.sy + j);
    for (int i = 0; i < a.w * 4; i += 4)
      for (int c = 0; c < 3; ++c) d[i + c] = Sat(d[i + c] + (o * s2[i + c] >> 8) + (o * s1[i + c] >> 8));
  }
  return true;
}

bool CBlend::Multiply(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  // The blend below needs an opacity of at most 255, because 255 - o is unsigned and would wrap.
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachPixel(dst, src, a, [o](uint8_t* d, const uint8_t* s) {
    // The product is mixed with the old value by opacity. With o 128, source 128 and destination
    // 200 the product is 100, and 50 + 99 gives 149.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((o * (s[c] * d[c] >> 8) >> 8) + ((255 - o) * d[c] >> 8));
  });
  return true;
}

// Has no upper branch for opacity, so values above 256 brighten: at 512 and alpha 255, a sample of
// 100 adds 198. Pixels with alpha 0 are left untouched, fourth byte included.
bool CBlend::AddAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachPixel(dst, src, a, [o](uint8_t* d, const uint8_t* s) {
    const uint32_t al = s[3];
    if (al == 0) return;
    for (int c = 0; c < 3; ++c) d[c] = Sat(d[c] + (o * (al * s[c] >> 8) >> 8));
    d[3] = 0;
  });
  return true;
}

bool CBlend::StretchAdd(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                        int opacity) {
  if (U16(opacity) == 0) return false;
  return Stretched(dst, x, y, dw, dh, src, sx, sy, sw, sh, [](uint8_t* d, const uint8_t* s) {
    for (int c = 0; c < 3; ++c) d[c] = Sat(d[c] + s[c]);
    d[3] = 0;
  });
}

bool CBlend::StretchAddAlpha(CDib* dst, int x, int y, int dw, int dh, CDib* src, int sx, int sy, int sw, int sh,
                             int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  return Stretched(dst, x, y, dw, dh, src, sx, sy, sw, sh, [o](uint8_t* d, const uint8_t* s) {
    // Weighted by alpha first and opacity second, as in AddAlpha, so both draw the same light from
    // the same pixel.
    const uint32_t al = s[3];
    if (al == 0) return;
    for (int c = 0; c < 3; ++c) d[c] = Sat(d[c] + (o * (al * s[c] >> 8) >> 8));
    d[3] = 0;
  });
}

bool CBlend::ScreenAlpha(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachPixel(dst, src, a, [](uint8_t* d, const uint8_t* s) {
    if (s[3] == 0) return;
    // Multiplies the inverted values, so the result never gets darker: 200 with 100 gives 255 - 33
    // = 222. The shift rounds down, so even a black source pixel lifts 200 to 201. Alpha only
    // decides whether the pixel takes part.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(255 - ((255 - d[c]) * (255 - s[c]) >> 8));
    d[3] = 0;
  });
  return true;
}

bool CBlend::ComposeLayer(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int) {
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachPixel(dst, src, a, [](uint8_t* d, const uint8_t* s) {
    const uint32_t al = s[3];
    if (al == 0) return;
    // A zero in any colour byte marks the destination pixel as empty. Otherwise the source is
    // mixed in by alpha: 200 under 100 at alpha 128 gives 150, and the pixel becomes opaque.
    if (d[0] && d[1] && d[2]) {
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((d[c] * (256 - al) + s[c] * al) >> 8);
      d[3] = 255;
    } else {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      // An empty pixel takes the source colour unmixed and keeps its alpha, so the layer can still
      // be blended by alpha later.
      d[3] = static_cast<uint8_t>(al);
    }
  });
  return true;
}

bool CBlend::Add(CDib* dst, int x, int y, CDib* src, int sx, int sy, int w, int h, int opacity) {
  const uint32_t o = U16(opacity);
  if (o == 0) return false;
  if (o >= 256) return BltRect(dst, S16(x), S16(y), src, S16(sx), S16(sy), S16(w), S16(h));
  SBlitArea a{S16(x), S16(y), S16(sx), S16(sy), S16(w), S16(h)};
  if (!src || !ClipBlitArea(a, dst, src)) return true;
  ForEachPixel(dst, src, a, [o](uint8_t* d, const uint8_t* s) {
    // At most 255 gets here as opacity, so each product fits a byte; only the sum needs
    // saturating.
    for (int c = 0; c < 3; ++c) d[c] = Sat(d[c] + (o * s[c] >> 8));
    d[3] = 0;
  });
  return true;
}
