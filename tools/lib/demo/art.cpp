/*
 * Makes the surfaces the picture makers paint on, each owned by its Picture, and reads their
 * options.
 */
#include "demo/art.h"

#include <memory>

#include "demo/paint.h"
#include "gfx/dib.h"

namespace demo {

Picture Clear(int w, int h) { return Picture{std::unique_ptr<CDib>(NewSurface(w, h, 0, 0)), 32}; }

Picture Opaque(int w, int h, uint32_t rgb) { return Picture{std::unique_ptr<CDib>(NewSurface(w, h, rgb, 255)), 24}; }

uint32_t Colour(const Options& o, const char* key, uint32_t fallback) {
  // Bits above the lowest 24 are dropped, so 0xFF102030 reads as 0x102030.
  return static_cast<uint32_t>(o.Int(key, fallback)) & 0xFFFFFF;
}

std::string Item(const std::vector<std::string>& list, int i, const std::string& fallback) {
  return i < int(list.size()) ? list[size_t(i)] : fallback;
}

}  // namespace demo
