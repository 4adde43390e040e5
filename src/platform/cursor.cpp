/*
 * Turns a .cur file into ARGB pixels and makes them the SDL cursor. SetSearchCursor reads and
 * decodes the file, falls back to the built-in image when either step fails, and passes the result
 * to Show. g_kind records the current cursor and prevents another read until SetArrowCursor resets
 * it. It changes even when nothing can be displayed, so headless runs track the same state. The
 * globals have no lock.
 */
#include "platform/cursor.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/hostfs.h"

namespace plat {

namespace {

constexpr size_t kMaxCursorFile = 1 << 20;

int g_kind = CURSOR_ARROW;
int g_fileReads = 0;
SDL_Cursor* g_sdlCursor = nullptr;

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// A small magnifier-sized ring, used when the cursor file cannot be read.
CursorImage BuiltInCursor() {
  CursorImage c;
  c.width = c.height = 16;
  c.hotX = c.hotY = 0;
  c.argb.assign(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = x - 6, dy = y - 6, d = dx * dx + dy * dy;
      // The ring lies 4 to about 5.5 pixels from (6, 6); the diagonal from (10, 10) to (14, 14) is
      // the handle.
      if ((d >= 16 && d <= 30) || (x == y && x >= 10 && x <= 14)) c.argb[y * 16 + x] = 0xFF000000;
    }
  return c;
}

void Show(const CursorImage& img) {
  if (Headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The surface borrows img's pixels, so img must outlive it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.argb.data()), img.width,
                                                      img.height, 32, img.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_Cursor* c = SDL_CreateColorCursor(s, img.hotX, img.hotY);
  SDL_FreeSurface(s);
  if (!c) return;
  SDL_SetCursor(c);
  // The old cursor is freed only after the new one has replaced it on screen.
  if (g_sdlCursor) SDL_FreeCursor(g_sdlCursor);
  g_sdlCursor = c;
}

}  // namespace

bool DecodeCursorFile(const uint8_t* data, size_t size, CursorImage* out) {
  if (!data || !out || size < 6 || U16(data) != 0 || U16(data + 2) != 2) return false;
  const uint32_t count = U16(data + 4);
  if (count == 0 || size < 6 + size_t{count} * 16) return false;
  // The entry nearest 32x32.
  int best = -1, bestScore = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 16;
    // A size byte of 0 stands for 256, which does not fit in a byte.
    const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // A 48x48 entry scores 32 and a 32x32 one 0; on a tie the earlier entry stays.
    const int score = (w > 32 ? w - 32 : 32 - w) + (h > 32 ? h - 32 : 32 - h);
    if (best < 0 || score < bestScore) best = static_cast<int>(i), bestScore = score;
  }
  const uint8_t* e = data + 6 + best * 16;
  const uint32_t hotX = U16(e + 4), hotY = U16(e + 6), bytes = U32(e + 8), offset = U32(e + 12);
  // Subtracting after the first test avoids the wrap that offset + bytes could cause.
  if (offset > size || bytes > size - offset || bytes < 40) return false;
  const uint8_t* b = data + offset;
  const uint32_t header = U32(b);
  const int32_t w = static_cast<int32_t>(U32(b + 4)), h2 = static_cast<int32_t>(U32(b + 8));
  const uint32_t bpp = U16(b + 14), compression = U32(b + 16);
  if (header < 40 || header > bytes || compression != 0 || w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || h2 % 2)
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // The stored height covers the colour rows and the mask rows together, so a 32-pixel image says
  // 64.
  const int h = h2 / 2;
  uint32_t colours = bpp <= 8 ? U32(b + 32) : 0;
  if (bpp <= 8 && (colours == 0 || colours > (1u << bpp))) colours = 1u << bpp;
  // Rows are padded to 4 bytes: 33 pixels at 1 bit take 8 bytes, not 5.
  const size_t xorPitch = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  const size_t andPitch = (static_cast<size_t>(w) + 31) / 32 * 4;
  // This one check covers the palette, colour and mask reads below, which have no bounds tests of
  // their own.
  const size_t need = header + size_t{colours} * 4 + xorPitch * h + andPitch * h;
  if (need > bytes) return false;
  const uint8_t* palette = b + header;
  const uint8_t* xorBits = palette + size_t{colours} * 4;
  const uint8_t* andBits = xorBits + xorPitch * h;

  out->width = w;
  out->height = h;
  // A hot spot outside the image falls back to 0 on that axis.
  out->hotX = static_cast<int>(hotX < static_cast<uint32_t>(w) ? hotX : 0);
  out->hotY = static_cast<int>(hotY < static_cast<uint32_t>(h) ? hotY : 0);
  out->argb.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom first, so output row 0 comes from the last one.
    const uint8_t* xr = xorBits + xorPitch * (h - 1 - y);
    const uint8_t* ar = andBits + andPitch * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0, alpha = 0xFF;
      if (bpp == 32) {
        const uint32_t v = U32(xr + x * 4);
        rgb = v & 0xFFFFFF;
        alpha = v >> 24;
      } else if (bpp == 24) {
        rgb = xr[x * 3] | (xr[x * 3 + 1] << 8) | (xr[x * 3 + 2] << 16);
      } else {
        const size_t bit = static_cast<size_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12, so it is
        // the low half of byte 1.
        const uint32_t index = (xr[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (index < colours) rgb = U32(palette + index * 4) & 0xFFFFFF;
      }
      const bool masked = (ar[x / 8] >> (7 - x % 8)) & 1;
      // A 32-bit pixel keeps its own alpha unless that is 0; then the mask decides, so images that
      // leave alpha empty still show.
      if (bpp != 32 || alpha == 0) alpha = masked ? 0 : 0xFF;
      // An inverting pixel (mask set, colour not black) cannot be shown; draw it black.
      if (masked && rgb != 0 && bpp != 32) alpha = 0xFF, rgb = 0;
      out->argb[static_cast<size_t>(y) * w + x] = (alpha << 24) | (alpha ? rgb : 0);
    }
  }
  return true;
}

int SetSearchCursor(const char* path) {
  if (g_kind != CURSOR_ARROW) return g_kind;
  CursorImage img;
  std::vector<uint8_t> bytes(kMaxCursorFile);
  size_t got = 0;
  ++g_fileReads;
  if (path && ReadFilePrefix(path, bytes.data(), bytes.size(), &got) && DecodeCursorFile(bytes.data(), got, &img)) {
    g_kind = CURSOR_FILE;
  } else {
    img = BuiltInCursor();
    g_kind = CURSOR_BUILT_IN;
  }
  Show(img);
  return g_kind;
}

void SetArrowCursor() {
  g_kind = CURSOR_ARROW;
  if (Headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The arrow goes in first, so the cursor being freed is no longer the active one.
  SDL_SetCursor(SDL_GetDefaultCursor());
  if (g_sdlCursor) SDL_FreeCursor(g_sdlCursor);
  g_sdlCursor = nullptr;
}

int CurrentCursorKind() { return g_kind; }
int CursorFileReads() { return g_fileReads; }

}  // namespace plat
