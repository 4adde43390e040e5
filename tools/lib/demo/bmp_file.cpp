/*
 * Packs a surface into the bytes of an uncompressed BMP in memory, then writes them to disk in one
 * go. Encoding comes first, so a surface or depth it refuses yields no bytes and no file is
 * opened. Pixels are read as four bytes each for either depth; 24 bits drops the fourth.
 */
#include "demo/bmp_file.h"

#include <cstdio>
#include <filesystem>

#include "gfx/dib.h"

namespace demo {
namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const CDib& dib, int bits) {
  std::vector<uint8_t> out;
  const int w = dib.GetWidth();
  const int h = dib.GetHeight();
  if (w <= 0 || h <= 0 || (bits != 24 && bits != 32)) return out;
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 = 3 words, so
  // 12 bytes for 9 of colour.
  const uint32_t stride = ((uint32_t(w) * bits + 31) / 32) * 4;
  const uint32_t imageSize = stride * uint32_t(h);
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, uint32_t(w));
  Put32(out, uint32_t(h));
  Put16(out, 1);
  Put16(out, uint32_t(bits));
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = dib.GetPixelPtr(0, y);
    size_t start = out.size();
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + 4 * x;
      out.push_back(p[0]);
      out.push_back(p[1]);
      out.push_back(p[2]);
      if (bits == 32) out.push_back(p[3]);
    }
    while (out.size() - start < stride) out.push_back(0);
  }
  return out;
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs first, so the file is closed after a short write too, and a failed flush also
  // gives false.
  return std::fclose(f) == 0 && ok;
}

bool WriteBmp(const std::string& path, const CDib& dib, int bits) {
  std::vector<uint8_t> bytes = EncodeBmp(dib, bits);
  return !bytes.empty() && WriteHostFile(path, bytes);
}

}  // namespace demo
