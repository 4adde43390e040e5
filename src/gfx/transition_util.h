// Small helpers shared by the transition effects' source files.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gfx/blt.h"
#include "gfx/dib.h"

namespace transition_detail {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// Non-negative remainder, for table indexes computed from signed angles.
inline int PosMod(int64_t v, int m) {
  int64_t r = v % m;
  return static_cast<int>(r < 0 ? r + m : r);
}

// The rectangle (a, b, c, d) of src copied to the same place of dst.
inline void CopySame(CDib* dst, CDib* src, int a, int b, int c, int d) {
  if (c <= 0 || d <= 0) return;
  BltRect(dst, a, b, src, a, b, c, d);
}

inline uint32_t LoadPixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Cuts an area so that dst and atDst (read at the destination's origin x, y)
// and atSrc (read at sx, sy) all lie inside their surfaces. Null pictures are
// not looked at.
inline bool ClipTwoOrigins(SBlitArea& a, CDib* dst, CDib* atDst, CDib* atSrc) {
  if (!ClipBlitArea(a, dst, atSrc)) return false;
  if (atDst && atDst != dst && !ClipBlitArea(a, atDst, atSrc)) return false;
  return true;
}

}  // namespace transition_detail
