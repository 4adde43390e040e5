// Fixture builders for the drawing tests: surfaces with known pixels and BMP
// files built byte by byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "gfx/dib.h"

namespace gfxtest {

inline std::unique_ptr<CDib> MakeDib(int w, int h, uint32_t fill = 0) {
  auto d = std::make_unique<CDib>();
  d->Create(nullptr, w, h, 32);
  d->Fill(fill, nullptr);
  return d;
}

// A surface filled with reproducible random pixels (alpha included).
inline std::unique_ptr<CDib> RandomDib(int w, int h, uint32_t seed) {
  auto d = MakeDib(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel(x, y, rng());
  return d;
}

inline uint32_t Px(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16 | uint32_t{a} << 24;
}

inline std::vector<uint32_t> Snapshot(const CDib& d) {
  std::vector<uint32_t> v;
  for (int y = 0; y < d.GetHeight(); ++y)
    for (int x = 0; x < d.GetWidth(); ++x) v.push_back(d.GetPixel(x, y));
  return v;
}

struct BmpSpec {
  int bits = 24;
  int width = 1;
  int height = 1;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> palette;  // stored entries, 0x00RRGGBB
  bool masks = false;             // three mask words after the header
  // Bytes of stored row r (bottom-up order as in the file); padded to stride.
  std::function<std::vector<uint8_t>(int r)> row;
};

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

inline int Stride(int bits, int w) { return ((bits * w + 31) / 32) * 4; }

inline std::vector<uint8_t> BuildBmp(const BmpSpec& s) {
  std::vector<uint8_t> body;
  // information header (headerSize bytes; extra bytes zero)
  Put32(body, s.headerSize);
  Put32(body, uint32_t(s.width));
  Put32(body, uint32_t(s.height));
  Put16(body, 1);
  Put16(body, uint32_t(s.bits));
  Put32(body, s.compression);
  Put32(body, 0);
  Put32(body, 2835);
  Put32(body, 2835);
  Put32(body, s.colorsUsed);
  Put32(body, 0);
  body.resize(s.headerSize, 0);
  if (s.masks) {
    Put32(body, 0x7C00);
    Put32(body, 0x03E0);
    Put32(body, 0x001F);
  }
  for (uint32_t c : s.palette) Put32(body, c);
  const uint32_t offBits = 14 + uint32_t(body.size());
  const int stride = Stride(s.bits, s.width);
  const int rows = s.height < 0 ? -s.height : s.height;
  for (int r = 0; r < rows; ++r) {
    std::vector<uint8_t> bytes = s.row ? s.row(r) : std::vector<uint8_t>();
    bytes.resize(size_t(stride), 0);
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> file{'B', 'M'};
  Put32(file, 14 + uint32_t(body.size()));
  Put32(file, 0);
  Put32(file, offBits);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Loads BMP bytes the way CDib::Load does after reading the file.
inline int LoadBytes(CDib& d, const std::vector<uint8_t>& file) {
  int depth = d.sourceBitDepth;
  auto block = BuildPackedDib(file.data(), file.size(), &depth);
  d.sourceBitDepth = depth;
  if (!block) return 1;
  return d.LoadFromDib(std::move(block), 0) == 0 ? 0 : 1;
}

}  // namespace gfxtest
