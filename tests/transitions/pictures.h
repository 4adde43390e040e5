// Small picture builders shared by the transition tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "gfx/blt.h"
#include "gfx/dib.h"

namespace transition_test {

inline std::unique_ptr<CDib> MakeDib(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  auto d = std::make_unique<CDib>();
  d->Create(nullptr, w, h, 32);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(d->GetPixelPtr(0, y));
    for (int x = 0; x < w; ++x) row[x] = colour(x, y);
  }
  return d;
}

inline std::unique_ptr<CDib> MakeSolid(int w, int h, uint32_t colour) {
  return MakeDib(w, h, [colour](int, int) { return colour; });
}

// Every pixel different from its neighbours and from the other picture, so
// that a misplaced or missing pixel shows.
inline uint32_t Noise(uint32_t seed, int x, int y) {
  uint32_t v = seed ^ (static_cast<uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<uint32_t>(y) * 0x85EBCA77u);
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  v ^= v >> 12;
  return v;
}

// alpha sets the alpha byte; colours are noise.
inline std::unique_ptr<CDib> MakeNoise(int w, int h, uint32_t seed, uint32_t alpha = 0) {
  return MakeDib(w, h, [=](int x, int y) { return (Noise(seed, x, y) & 0x00FFFFFFu) | (alpha << 24); });
}

inline std::unique_ptr<CDib> Copy(const CDib* src) {
  auto d = std::make_unique<CDib>();
  d->Create(nullptr, src->GetWidth(), src->GetHeight(), 32);
  BltRect(d.get(), 0, 0, const_cast<CDib*>(src), 0, 0, src->GetWidth(), src->GetHeight());
  return d;
}

// Number of pixels where a and b (of the same size) differ in the bytes of mask.
inline int CountDiff(const CDib* a, const CDib* b, uint32_t mask = 0xFFFFFFFFu) {
  int n = 0;
  for (int y = 0; y < a->GetHeight(); ++y) {
    const uint32_t* pa = reinterpret_cast<const uint32_t*>(a->GetPixelPtr(0, y));
    const uint32_t* pb = reinterpret_cast<const uint32_t*>(b->GetPixelPtr(0, y));
    for (int x = 0; x < a->GetWidth(); ++x)
      if ((pa[x] ^ pb[x]) & mask) ++n;
  }
  return n;
}

// Whole pixels equal (same sizes assumed); fast enough for whole-frame checks.
inline bool SamePixels(const CDib* a, const CDib* b) {
  for (int y = 0; y < a->GetHeight(); ++y)
    if (std::memcmp(a->GetPixelPtr(0, y), b->GetPixelPtr(0, y), 4 * static_cast<size_t>(a->GetWidth())) != 0)
      return false;
  return true;
}

inline uint8_t Channel(uint32_t px, int c) { return static_cast<uint8_t>(px >> (8 * c)); }

}  // namespace transition_test
