// Crossfades, wipes, stripes, zooms and the other geometric reveals.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/blt.h"
#include "gfx/crt_rand.h"
#include "gfx/dib.h"
#include "gfx/simd.h"
#include "gfx/transition.h"
#include "gfx/transition_util.h"
#include "platform/clock.h"

using namespace transition_detail;

// ---- crossfades -------------------------------------------------------------

int TransitionCrossfade(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                        int progress, int) {
  // Returns 1 when there is nothing more to draw and 0 while the fade runs. A negative progress
  // counts as nothing to draw and leaves dst untouched; 256 and above copies newPic whole, so the
  // last frame carries no rounding from the blend.
  if (progress < 0) return 1;
  if (progress < 256) {
    dst->Crossfade(oldPic, x, y, newPic, sx, sy, w, h, progress, 0);
    return 0;
  }
  BltRect(dst, x, y, newPic, sx, sy, w, h);
  return 1;
}

// Blends by adding two weighted terms, each rounded down on its own, so a frame can be one level
// darker than either picture: at p = 128 two samples of 255 give 127 + 127 = 254. The sum can't
// pass 255 because the weights add up to 256. The fourth byte of each dst pixel is left as it was.
int TransitionCrossfadeTable(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                             int progress, int) {
  if (progress <= 0) return 0;
  const int p = std::min(progress, 256);
  uint8_t tabOld[256], tabNew[256];
  for (int i = 0; i < 256; ++i) {
    tabOld[i] = static_cast<uint8_t>(i * (256 - p) >> 8);
    tabNew[i] = static_cast<uint8_t>(i * p >> 8);
  }
  // Without an old picture the blend starts from what dst holds now, so repeated calls on the same
  // dst build on each other's result.
  if (!oldPic) oldPic = dst;
  SBlitArea a{x, y, sx, sy, w, h};
  if (!ClipTwoOrigins(a, dst, oldPic, newPic)) return 0;
  const int dp = dst->GetPitch(), np = newPic->GetPitch(), op = oldPic->GetPitch();
  uint8_t* d = dst->GetPixelPtr(a.x, a.y);
  const uint8_t* n = newPic->GetPixelPtr(a.sx, a.sy);
  const uint8_t* o = oldPic->GetPixelPtr(a.x, a.y);
  // The new picture is read elsewhere than the destination: drawn onto
  // itself, the plain loop keeps the order of reads and writes.
  const bool packed = newPic != dst;
  for (int j = 0; j < a.h; ++j, d += dp, n += np, o += op) {
    int i = 0;
#if defined(__SSE2__)
    using namespace simd;
    const __m128i fn = _mm_set1_epi16(static_cast<short>(p)), fo = _mm_set1_epi16(static_cast<short>(256 - p));
    // Takes four pixels a step and leaves i at the first one not done, so the plain loop below
    // finishes the last one to three pixels, or the whole row when packed is false.
    for (; packed && i + 16 <= a.w * 4; i += 16) {
      const __m128i nv = Load(n + i), ov = Load(o + i);
      const __m128i lo = _mm_add_epi16(MulShr8(Lo(nv), fn), MulShr8(Lo(ov), fo));
      const __m128i hi = _mm_add_epi16(MulShr8(Hi(nv), fn), MulShr8(Hi(ov), fo));
      Store(d + i, Select(ColourMask(), Pack(lo, hi), Load(d + i)));
    }
#endif
    for (; i < a.w * 4; i += 4) {
      d[i] = static_cast<uint8_t>(tabNew[n[i]] + tabOld[o[i]]);
      d[i + 1] = static_cast<uint8_t>(tabNew[n[i + 1]] + tabOld[o[i + 1]]);
      d[i + 2] = static_cast<uint8_t>(tabNew[n[i + 2]] + tabOld[o[i + 2]]);
    }
  }
  return 0;
}

// Runs in two halves that meet at grey: below 128 the old colour moves to the grey of the new
// picture, from 128 on that grey moves to the new colour. r restarts in each half, so p = 64 and p
// = 192 both give r = 128, half way. Both pictures are read at the destination's own x, y.
int TransitionGreyFade(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int, int, int w, int h, int progress,
                       int) {
  const int p = std::clamp(progress, 0, 256);
  const int r = (2 * p) % 256;
  SBlitArea a{x, y, x, y, w, h};
  if (!ClipBlitArea(a, dst, newPic, oldPic)) return 0;
  const int dp = dst->GetPitch(), np = newPic->GetPitch(), op = oldPic->GetPitch();
  uint8_t* d = dst->GetPixelPtr(a.x, a.y);
  const uint8_t* n = newPic->GetPixelPtr(a.x, a.y);
  const uint8_t* o = oldPic->GetPixelPtr(a.x, a.y);
  const bool toColour = p >= 128;
  for (int j = 0; j < a.h; ++j, d += dp, n += np, o += op) {
    int i = 0;
#if defined(__SSE2__)
    // g + ((c - g) * r >> 8) = (g * (256 - r) + c * r) >> 8, and so for the
    // way from the old colour; the grey (sum / 3) as (sum * 43691) >> 17.
    using namespace simd;
    const __m128i fr = _mm_set1_epi16(static_cast<short>(r)), fk = _mm_set1_epi16(static_cast<short>(256 - r));
    // -21845 is the bit pattern of 43691 as an unsigned 16-bit value, which is how _mm_mulhi_epu16
    // reads it. The high half is a shift by 16, and one more shift makes 17: a sum of 765 gives
    // 255.
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1), third = _mm_set1_epi16(-21845);
    auto grey = [&](__m128i w) {
      // The fourth lane of each pixel is cleared first, or it would be added into the grey.
      // Swapping neighbours and then halves leaves the sum of the three colours in all four lanes,
      // at most 765, so 16 bits hold it.
      const __m128i c = _mm_and_si128(w, colourLanes);
      const __m128i pairs = _mm_add_epi16(c, _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xB1), 0xB1));
      const __m128i sum = _mm_add_epi16(pairs, _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0x4E), 0x4E));
      return _mm_srli_epi16(_mm_mulhi_epu16(sum, third), 1);
    };
    for (; i + 16 <= a.w * 4; i += 16) {
      const __m128i nv = Load(n + i);
      const __m128i glo = grey(Lo(nv)), ghi = grey(Hi(nv));
      __m128i lo, hi;
      if (toColour) {
        lo = Mix16(glo, fk, Lo(nv), fr);
        hi = Mix16(ghi, fk, Hi(nv), fr);
      } else {
        const __m128i ov = Load(o + i);
        lo = Mix16(Lo(ov), fk, glo, fr);
        hi = Mix16(Hi(ov), fk, ghi, fr);
      }
      Store(d + i, Select(ColourMask(), Pack(lo, hi), Load(d + i)));
    }
#endif
    for (; i < a.w * 4; i += 4) {
      const int g = (n[i] + n[i + 1] + n[i + 2]) / 3;
      for (int c = 0; c < 3; ++c) {
        // The shift rounds negative differences down, not towards zero, which keeps this equal to
        // the packed form: for g = 10, a sample of 9 and r = 128, -128 >> 8 is -1 and gives 9, and
        // (10 * 128 + 9 * 128) >> 8 is 9 too.
        const int v = toColour ? g + ((n[i + c] - g) * r >> 8) : o[i + c] + ((g - o[i + c]) * r >> 8);
        d[i + c] = static_cast<uint8_t>(v);
      }
    }
  }
  return 0;
}

// ---- wipes over the whole screen ----------------------------------------------

int TransitionOpenFromCenterH(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  // Half the width of the opening: progress 128 gives 200, so columns 200 to 599 are copied, and
  // 256 gives the full 800. Pixels outside stay as dst has them; the old picture is not drawn
  // here.
  const int a = progress * 400 >> 8;
  CopySame(dst, newPic, 400 - a, 0, 2 * a, 600);
  return 0;
}

int TransitionCloseFromEdgesH(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  // Each panel has width a, and the two meet at column 400 when progress is 256. At 0 the width is
  // 0 and CopySame draws nothing.
  const int a = progress * 400 >> 8;
  CopySame(dst, newPic, 0, 0, a, 600);
  CopySame(dst, newPic, 800 - a, 0, a, 600);
  return 0;
}

int TransitionOpenFromCenterV(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  // Half the height of the opening, so that it grows evenly about row 300: progress 64 gives 75
  // and copies rows 225 to 374.
  const int b = progress * 300 >> 8;
  CopySame(dst, newPic, 0, 300 - b, 800, 2 * b);
  return 0;
}

int TransitionCloseFromEdgesV(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int b = progress * 300 >> 8;
  CopySame(dst, newPic, 0, 0, 800, b);
  CopySame(dst, newPic, 0, 600 - b, 800, b);
  return 0;
}

int TransitionBoxFromCenter(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  // Both half sizes scale with the same progress, so the box keeps the screen's 4:3 shape:
  // progress 128 copies 400 x 300 pixels from (200, 150).
  const int a = progress * 400 >> 8;
  const int b = progress * 300 >> 8;
  CopySame(dst, newPic, 400 - a, 300 - b, 2 * a, 2 * b);
  return 0;
}

int TransitionBoxFromCorner(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  CopySame(dst, newPic, 0, 0, progress * 800 >> 8, progress * 600 >> 8);
  return 0;
}

// ---- stripes and blinds ---------------------------------------------------------

namespace {

// A stripe with n pixels due: whole above 20, its first n pixels from 1 to 20.
inline int StripeLength(int n) { return n > 20 ? 20 : n; }

// Callers may pass a position off the screen or a stripe that is not due yet; both are dropped
// here, which lets the loops that work on two sides run on after one side is finished.
void VerticalStripe(CDib* dst, CDib* newPic, int left, int n) {
  if (n <= 0 || left < 0 || left >= 800) return;
  CopySame(dst, newPic, left, 0, StripeLength(n), 600);
}

void HorizontalBlind(CDib* dst, CDib* newPic, int top, int n) {
  if (n <= 0 || top < 0 || top >= 600) return;
  CopySame(dst, newPic, 0, top, 800, StripeLength(n));
}

}  // namespace

int TransitionStripesRight(CDib* dst, CDib* newPic, CDib* oldPic, int, int, int, int, int, int, int progress,
                           int) {
  // The old picture is repainted on each call, so the frame depends on progress alone and not on
  // what earlier calls left in dst.
  BltRect(dst, 0, 0, oldPic, 0, 0, 800, 600);
  // Each stripe runs one pixel behind its neighbour, so 40 stripes of 20 pixels need n = 59 to be
  // whole, and 60 at progress 256 covers that. At progress 128, n is 30: stripes 0 to 10 are whole
  // and stripes 11 to 29 show 19 down to 1 pixels.
  const int n = progress * 60 / 256;
  for (int k = 0; k < 40 && n - k > 0; ++k) VerticalStripe(dst, newPic, 20 * k, n - k);
  return 0;
}

int TransitionStripesLeft(CDib* dst, CDib* newPic, CDib* oldPic, int, int, int, int, int, int, int progress, int) {
  BltRect(dst, 0, 0, oldPic, 0, 0, 800, 600);
  const int n = progress * 60 / 256;
  // The order starts at the right edge (780) and ends at 0, but each stripe still fills from its
  // own left side.
  for (int k = 0; k < 40 && n - k > 0; ++k) VerticalStripe(dst, newPic, 780 - 20 * k, n - k);
  return 0;
}

// x is the index of the first blind. Blinds before it would lie above the
// screen, so a negative index draws what index 0 draws.
int TransitionBlindsDown(CDib* dst, CDib* newPic, CDib* oldPic, int x, int, int, int, int, int, int progress,
                         int) {
  BltRect(dst, 0, 0, oldPic, 0, 0, 800, 600);
  if (x >= 30) return 0;
  const int first = std::max(x, 0);
  // Taking first off here cancels its use as an offset below: blind b gets progress * 60 / 256 - b
  // pixels whatever x is. A larger x therefore leaves out the upper blinds without changing the
  // timing of the others.
  const int n = progress * 60 / 256 - first;
  for (int k = 0; first + k < 30 && n - k > 0; ++k) HorizontalBlind(dst, newPic, 20 * (first + k), n - k);
  return 0;
}

int TransitionBlindsUp(CDib* dst, CDib* newPic, CDib* oldPic, int x, int, int, int, int, int, int progress, int) {
  BltRect(dst, 0, 0, oldPic, 0, 0, 800, 600);
  if (x >= 30) return 0;
  const int first = std::max(x, 0);
  const int n = progress * 60 / 256 - first;
  // Here first counts blinds from the bottom of the screen, and index 29 lands on top = 0. Each
  // blind still fills downwards from its own top.
  for (int k = 0; k < 30 - first && n - k > 0; ++k) HorizontalBlind(dst, newPic, 580 - 20 * first - 20 * k, n - k);
  return 0;
}

int TransitionStripesFromCenter(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int n = progress * 60 / 256;
  // At k = 0 both calls draw the same stripe at 400. To the right the positions leave the screen
  // from k = 20, to the left from k = 21, and VerticalStripe drops them. The stripe at 0 is the
  // last one and is whole once n reaches 40, at progress 171.
  for (int k = 0; k < 40 && n - k > 0; ++k) {
    VerticalStripe(dst, newPic, 400 + 20 * k, n - k);
    VerticalStripe(dst, newPic, 400 - 20 * k, n - k);
  }
  return 0;
}

int TransitionStripesFromEdges(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int n = progress * 40 / 256;
  // The two runs cross the whole screen and overlap, so a stripe shows the longer of its two
  // lengths. The stripe at 400 is reached last, by both with k = 20, and gets its 20 pixels at n =
  // 40, which is progress 256. The right-hand call for k = 0 falls at 800 and is dropped.
  for (int k = 0; k < 40 && n - k > 0; ++k) {
    VerticalStripe(dst, newPic, 20 * k, n - k);
    VerticalStripe(dst, newPic, 800 - 20 * k, n - k);
  }
  return 0;
}

// ---- random lengths ---------------------------------------------------------------

namespace {

// A fresh length per row or column, flickering with the clock.
int RandomLength(int progress, uint32_t now) {
  // Unsigned, so that the product with the clock wraps instead of overflowing a signed value.
  const uint32_t r = static_cast<uint32_t>(CrtRand());
  const int v = static_cast<int>((r * now) % 10u) + 16;
  // The factor v lies between 16 and 25 and the step grows from 1 to 41: progress 0 gives 16 to 25
  // pixels, 128 gives 336 to 525, and 256 gives 656 to 1025. Callers must cope with lengths beyond
  // the screen.
  return (progress * 40 / 256 + 1) * v;
}

}  // namespace

int TransitionRandomRowsLeft(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  for (int row = 0; row < 600; ++row) {
    // The clock is read and a random number drawn for every row, so two calls with the same
    // progress give different edges. Rows are only added to dst: what an earlier call copied stays
    // unless the caller repaints it.
    const int len = RandomLength(progress, plat::TimeMs());
    CopySame(dst, newPic, 0, row, len, 1);
  }
  return 0;
}

int TransitionRandomRowsRight(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  for (int row = 0; row < 600; ++row) {
    const int len = RandomLength(progress, plat::TimeMs());
    // A length over 800 makes the left side negative (1025 gives -225) while the right side stays
    // at 800; the cut is left to BltRect.
    CopySame(dst, newPic, 800 - len, row, len, 1);
  }
  return 0;
}

namespace {

// Copies one-pixel-wide columns of newPic to the same place of dst, each as
// BltRect would (its rows cut the same way), walking the rows once: column
// col takes its rows from tops[col] to tops[col] + heights[col].
void CopyColumns(CDib* dst, CDib* newPic, const int* tops, const int* heights, int count) {
  // Both bounds start at 0, so a column skipped below has an empty range and matches no row.
  std::vector<int32_t> from(static_cast<size_t>(count), 0), to(static_cast<size_t>(count), 0);
  // These starting values make the row loop run zero times when no column has anything to draw.
  int first = INT32_MAX, last = 0;
  for (int col = 0; col < count; ++col) {
    const RECT r{col, tops[col], col + 1, static_cast<int32_t>(std::clamp<int64_t>(int64_t{tops[col]} + heights[col],
                                                                                  INT32_MIN, INT32_MAX))};
    // ClipSetup leaves its result in dst's core, so it must be read before the next column's call.
    // The bottom edge passed in was summed in 64 bits and clamped, so a large height can't wrap
    // round to a value above the top.
    if (dst->core->ClipSetup(newPic, col, tops[col], &r, nullptr, nullptr) != 0) continue;
    from[col] = dst->core->clipDst.top;
    to[col] = dst->core->clipDst.bottom;
    first = std::min(first, from[col]);
    last = std::max(last, to[col]);
  }
  // Only columns that drew have rows, and those lie inside both pictures.
  count = std::min({count, dst->GetWidth(), newPic->GetWidth()});
  for (int y = first; y < last; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(dst->GetPixelPtr(0, y));
    const uint32_t* n = reinterpret_cast<const uint32_t*>(newPic->GetPixelPtr(0, y));
    int col = 0;
#if defined(__SSE2__)
    // SSE2 compares 32-bit integers only with strict less and greater, so from <= y is tested as
    // from < y + 1.
    const __m128i row = _mm_set1_epi32(y), below = _mm_set1_epi32(y + 1);
    for (; col + 4 <= count; col += 4) {
      const __m128i take = _mm_and_si128(_mm_cmplt_epi32(simd::Load(&from[col]), below),
                                         _mm_cmpgt_epi32(simd::Load(&to[col]), row));
      // None of the four columns covering this row means nothing to write, and all four mean a
      // straight copy; only a mixed group needs dst read and merged. Whole pixels are copied, the
      // fourth byte included.
      const int bits = _mm_movemask_epi8(take);
      if (bits == 0) continue;
      if (bits == 0xFFFF) {
        std::memcpy(d + col, n + col, 16);
        continue;
      }
      simd::Store(d + col, simd::Select(take, simd::Load(n + col), simd::Load(d + col)));
    }
#endif
    for (; col < count; ++col)
      if (y >= from[col] && y < to[col]) d[col] = n[col];
  }
}

}  // namespace

int TransitionRandomColsTop(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  // All columns start at row 0 and only the heights vary; heights above the screen are cut in
  // CopyColumns.
  int tops[800] = {}, heights[800];
  for (int col = 0; col < 800; ++col) heights[col] = RandomLength(progress, plat::TimeMs());
  CopyColumns(dst, newPic, tops, heights, 800);
  return 0;
}

int TransitionRandomColsBottom(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  int tops[800], heights[800];
  for (int col = 0; col < 800; ++col) {
    const int len = RandomLength(progress, plat::TimeMs());
    // The column must end at row 599, so a length of 600 or more becomes the full column from row
    // 0, and top and height stay in step.
    tops[col] = std::max(600 - len, 0);
    heights[col] = len < 600 ? len : 600;
  }
  CopyColumns(dst, newPic, tops, heights, 800);
  return 0;
}

// ---- row jitter ---------------------------------------------------------------------

namespace {

// Calls offset only for progress 1 to 255. The callers' offsets divide by progress or by 256 -
// progress, so these early returns are what keeps the divisor above zero. One random number is
// drawn per row, and the offset turns it into a sideways shift. At 256 the rows are copied in
// place and 1 reports the end.
template <typename Offset>
int RowJitter(CDib* dst, CDib* newPic, int x, int y, int w, int h, int progress, Offset offset) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  for (int i = 0; i < h; ++i) {
    const int o = offset(CrtRand());
    BltRect(dst, x + o, y + i, newPic, 0, y + i, w, 1);
  }
  return 0;
}

}  // namespace

int TransitionRowJitterIn(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress, int) {
  // The condition matches the range in which RowJitter draws random offsets, and the call comes
  // before the first of them.
  if (progress > 0 && progress < 256) EnsureTransitionTables();
  const int span = 256 - progress;
  // The shifts shrink as progress grows: 56 gives a span of 200 and shifts from -100 to 99, and
  // 255 gives a span of 1 and no shift at all.
  return RowJitter(dst, newPic, x, y, w, h, progress, [span](int r) { return r % span - span / 2; });
}

int TransitionRowJitterOut(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress,
                           int) {
  // The opposite course: shifts widen with progress, from none at 1 to -100 to 99 at 200, until
  // RowJitter puts the rows in place at 256.
  return RowJitter(dst, newPic, x, y, w, h, progress, [progress](int r) { return r % progress - progress / 2; });
}

// ---- pull -------------------------------------------------------------------------------

int TransitionPullDown(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  // The rows above the line all repeat the line's own row. Progress 0 shows newPic whole, 128 puts
  // the line at row 299, and 256 shows row 599 over the full height. The clamp keeps the line on a
  // real row for progress outside that range.
  const int line = std::clamp(progress * 599 >> 8, 0, 599);
  for (int i = 0; i < line; ++i) BltRect(dst, 0, i, newPic, 0, line, 800, 1);
  BltRect(dst, 0, line, newPic, 0, line, 800, 600 - line);
  return 0;
}

int TransitionPullRight(CDib* dst, CDib* newPic, CDib*, int, int, int, int, int, int, int progress, int) {
  const int line = std::clamp(progress * 799 >> 8, 0, 799);
  BltRect(dst, line, 0, newPic, line, 0, 800 - line, 600);
  if (line == 0) return 0;
  // Columns left of the line repeat it: filled row by row from its pixel.
  SBlitArea a{0, 0, 0, 0, line, 600};
  SBlitArea column{line, 0, line, 0, 1, 600};
  // The one-pixel column is clipped on its own to make sure that it exists in both pictures before
  // its address is taken. The area to fill is checked against dst alone, since nothing is read
  // from newPic there; the row count is the smaller of the two.
  if (!ClipBlitArea(column, dst, newPic) || !ClipBlitArea(a, dst, nullptr)) return 0;
  const int rows = std::min(a.h, column.h);
  const int dp = dst->GetPitch(), np = newPic->GetPitch();
  uint8_t* d = dst->GetPixelPtr(0, 0);
  const uint8_t* n = newPic->GetPixelPtr(line, 0);
  for (int i = 0; i < rows; ++i, d += dp, n += np) {
    const uint32_t v = LoadPixel(n);
    for (int j = 0; j < a.w; ++j) StorePixel(d + 4 * j, v);
  }
  return 0;
}

// ---- zoom ---------------------------------------------------------------------------------

int TransitionZoomIn(CDib* dst, CDib* newPic, CDib*, int, int, int sx, int sy, int w, int h, int progress, int) {
  // Products above 255 are exactly those whose shift by 8 gives at least 1, so an empty stretch is
  // never asked for. The test is made in 64 bits.
  if (int64_t{w} * progress > 255 && int64_t{h} * progress > 255) {
    const int zw = w * progress >> 8, zh = h * progress >> 8;
    // The picture grows about (w / 2, h / 2) of dst, counted from the surface's origin: for 800 x
    // 600, progress 64 gives 200 x 150 pixels at (300, 225).
    BltStretch(dst, w / 2 - zw / 2, h / 2 - zh / 2, zw, zh, newPic, sx, sy, w, h);
  }
  return 0;
}

int TransitionZoomInFade(CDib* dst, CDib* newPic, CDib*, int, int, int sx, int sy, int w, int h, int progress,
                         int) {
  if (int64_t{w} * progress > 255 && int64_t{h} * progress > 255) {
    const int zw = w * progress >> 8, zh = h * progress >> 8;
    // The same progress sets the size and is passed on as the blend amount, so the picture gains
    // size and strength together.
    BltStretchBlend(dst, w / 2 - zw / 2, h / 2 - zh / 2, zw, zh, newPic, 0, sx, sy, w, h, progress);
  }
  return 0;
}

int TransitionZoomOut(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                      int progress, int) {
  // The new picture goes down first and the shrinking old one on top of it; the other order would
  // hide the old picture.
  CopySame(dst, newPic, x, y, w, h);
  // Counting from 255 makes the old picture vanish at progress 255. At 0 it is already slightly
  // reduced, 796 pixels for a width of 800. At 256 the sizes are negative, which the test below
  // catches.
  const int zw = (255 - progress) * w >> 8, zh = (255 - progress) * h >> 8;
  if (zw > 0 && zh > 0) BltStretch(dst, w / 2 - zw / 2, h / 2 - zh / 2, zw, zh, oldPic, sx, sy, w, h);
  return 0;
}

// ---- iris -----------------------------------------------------------------------------------

int TransitionIris(CDib* dst, CDib* newPic, CDib*, int x, int y, int, int, int w, int h, int progress, int) {
  if (progress <= 0) return 0;
  if (progress >= 256) {
    CopySame(dst, newPic, x, y, w, h);
    return 1;
  }
  // The circle's diameter. It grows to w + h, which is never less than the rectangle's diagonal,
  // so the corners are reached before the final full copy.
  const int e = progress * (w + h) >> 8;
  int f = -e / 2;
  for (int i = h / 2 - e / 2; i < h / 2 + e / 2; ++i, ++f) {
    // The width of the circle on this row is sqrt(e * e - 4 * f * f), f being the distance from
    // the centre row. For 800 x 600 at progress 128, e is 700: the centre row is 700 wide and a
    // row 210 away is 560. The square is kept from going negative before the root.
    const int64_t sq = int64_t{e} * e - int64_t{4} * f * f;
    int c = static_cast<int>(std::sqrt(static_cast<double>(std::max<int64_t>(sq, 0))));
    // Centres the run in the rectangle. A run wider than w starts at 0 and is then cut to w by the
    // next line.
    const int k = (w / 2 < c / 2) ? 0 : w / 2 - c / 2;
    if (c + k > w) c = w - k;
    // Rows above the rectangle all fall on row 0. That does no harm, because the runs widen
    // towards the centre and row 0's own run is drawn last.
    const int r = std::max(i, 0);
    if (r >= h) continue;
    CopySame(dst, newPic, x + k, y + r, c, 1);
  }
  return 0;
}

// ---- mosaic and dither --------------------------------------------------------------------------

namespace {

// Every pixel of an n x n block takes newPic's pixel at the block's corner;
// the blocks are cut from the rectangle's own corner.
void Mosaic(CDib* dst, CDib* newPic, int x, int y, int sx, int sy, int w, int h, int n) {
  // A block size below 1 would divide by zero in the remainders below.
  n = std::max(n, 1);
  SBlitArea a{x, y, sx, sy, w, h};
  if (!ClipBlitArea(a, dst, newPic)) return;
  const int offX = a.x - x, offY = a.y - y;  // where the clipped area starts in the block grid
  const int dp = dst->GetPitch();
  int lastRow = -1;  // the source row the previous destination row took
  for (int j = 0; j < a.h; ++j) {
    // Blocks are counted from the unclipped corner, so cutting the area does not move the grid.
    // With n = 8 and three rows cut from the top, the first block has five rows left, and its
    // source row is the first kept row in place of the lost corner.
    const int gy = offY + j;
    // A corner cut away by the clip is replaced by the nearest kept row/column.
    const int srcRow = std::max(sy + gy - gy % n, a.sy);
    uint8_t* d = dst->GetPixelPtr(a.x, a.y) + j * dp;
    // The rows of a block are alike (unless drawn onto itself, where the
    // source row may have changed since).
    if (srcRow == lastRow && dst != newPic) {
      std::memcpy(d, d - dp, 4 * static_cast<size_t>(a.w));
      continue;
    }
    lastRow = srcRow;
    // Stepped back by a.sx pixels so that it can be indexed with source columns counted from the
    // picture's own left edge, as srcCol is.
    const uint8_t* srow = newPic->GetPixelPtr(a.sx, srcRow) - 4 * a.sx;
    int i = 0;
    while (i < a.w) {
      const int gx = offX + i;
      // The first block may be partly cut away: with offX = 5 and n = 8 only three pixels remain
      // before the next block starts.
      const int blockEnd = std::min(a.w, i + (n - gx % n));
      const int srcCol = std::max(sx + gx - gx % n, a.sx);
      const uint32_t v = LoadPixel(srow + 4 * srcCol);
      for (; i < blockEnd; ++i) StorePixel(d + 4 * i, v);
    }
  }
}

}  // namespace

int TransitionMosaicCoarsen(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h,
                            int progress, int) {
  // Block sizes run from 1, a plain copy, at progress 0 to 7, up to 33 at 256, one step per 8 of
  // progress.
  Mosaic(dst, newPic, x, y, sx, sy, w, h, progress * 32 / 256 + 1);
  return 0;
}

int TransitionMosaicRefine(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h,
                           int progress, int) {
  // The reverse course: 33 at progress 0, and a plain copy from 249 on, where the quotient drops
  // to 0.
  Mosaic(dst, newPic, x, y, sx, sy, w, h, (256 - progress) * 32 / 256 + 1);
  return 0;
}

int TransitionDither(CDib* dst, CDib* newPic, CDib*, int x, int, int, int, int, int, int progress, int) {
  static const uint16_t kMasks[8] = {0x2080, 0xA0A0, 0xA1A4, 0xA5A5, 0xADA7, 0xAFAF, 0xEFBF, 0xFFFF};
  // One mask per 32 steps of progress; the clamp lets 256 share the last entry, in which all bits
  // are set, with 224 to 255.
  const uint16_t mask = kMasks[std::clamp(progress / 32, 0, 7)];
  SBlitArea a{0, 0, 0, 0, 800, 600};
  if (!ClipBlitArea(a, dst, newPic)) return 0;
  const int dp = dst->GetPitch(), np = newPic->GetPitch();
  uint8_t* d = dst->GetPixelPtr(0, 0);
  const uint8_t* n = newPic->GetPixelPtr(0, 0);
  for (int i = 0; i < a.h; ++i, d += dp, n += np) {
    // The mask describes a 4 x 4 cell: each hex digit is a column, the highest one the leftmost,
    // and each bit within a digit is a row, the highest one the top. The AND keeps this row's bit
    // of each digit. Bit 0x0080, for example, is tested on row 0 and sets take[2].
    const int rowBits = mask & (0x8888 >> (i % 4));
    bool take[4];
    for (int c = 0; c < 4; ++c) take[c] = (rowBits & (0xF000 >> (4 * c))) != 0;
    // x delays the start on row 0 only; every later row starts at column 0.
    int j = i == 0 ? std::max(x, 0) : 0;
#if defined(__SSE2__)
    // The cells repeat every four pixels: blocks of four from a multiple of four.
    for (; j < a.w && j % 4 != 0; ++j)
      if (take[j % 4]) StorePixel(d + 4 * j, (LoadPixel(d + 4 * j) & 0xFF000000u) | (LoadPixel(n + 4 * j) & 0x00FFFFFFu));
    // Limited to the colour bytes, so dst keeps its fourth byte here just as in the scalar loops.
    const __m128i cells = _mm_and_si128(_mm_set_epi32(take[3] ? -1 : 0, take[2] ? -1 : 0, take[1] ? -1 : 0,
                                                      take[0] ? -1 : 0),
                                        simd::ColourMask());
    for (; j + 4 <= a.w; j += 4)
      simd::Store(d + 4 * j, simd::Select(cells, simd::Load(n + 4 * j), simd::Load(d + 4 * j)));
#endif
    for (; j < a.w; ++j) {
      if (!take[j % 4]) continue;
      const uint32_t dv = LoadPixel(d + 4 * j), nv = LoadPixel(n + 4 * j);
      StorePixel(d + 4 * j, (dv & 0xFF000000u) | (nv & 0x00FFFFFFu));
    }
  }
  return 0;
}

// ---- triangles ------------------------------------------------------------------------------------

int TransitionTriangleDown(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                           int) {
  // The depth of the tip, whose sides move in one column per row. For 800 x 600 at progress 128, a
  // is 500: row 0 is cut to the full 800 and row 300 has 400 pixels from column 200. At 256 a is
  // 1000, just enough to make row 599 full as well.
  const int a = static_cast<int>(int64_t{progress} * (h + w / 2) / 256);
  for (int k = 0; k < h; ++k) {
    const int c = std::min(2 * a - 2 * k, w);
    // Rows only get narrower further down, so the first empty one ends the work.
    if (c <= 0) break;
    const RECT src{sx, sy + k, w, sy + k + 1};
    const SIZE size{c, 1};
    dst->Blt(newPic, x + std::max(0, w / 2 - a + k), y + k, &src, &size, nullptr);
  }
  return 0;
}

int TransitionTriangleUp(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                         int) {
  // The same shape as in TransitionTriangleDown, with j counting rows up from the bottom, so the
  // base lies on the last row and the tip rises.
  const int a = static_cast<int>(int64_t{progress} * (h + w / 2) / 256);
  for (int j = 0; j < h; ++j) {
    const int c = std::min(2 * a - 2 * j, w);
    if (c <= 0) break;
    const int row = h - 1 - j;
    const RECT src{sx, sy + row, w, sy + row + 1};
    const SIZE size{c, 1};
    dst->Blt(newPic, x + std::max(0, w / 2 + j - a), y + row, &src, &size, nullptr);
  }
  return 0;
}

// ---- diagonals and quadrants ----------------------------------------------------------------------

namespace {

void DiagonalRow(CDib* dst, CDib* newPic, int x, int y, int sx, int sy, int i, int left, int right) {
  if (right > left) BltRect(dst, x + left, y + i, newPic, sx + left, sy + i, right - left, 1);
}

// Opens from the line between the top left and bottom right corners, c being its column on row i.
// To its right the top rows lead, each lower row starting one step later; to its left the bottom
// rows lead. For 800 x 600 at progress 128, g is 400: row 150 (c = 200) shows columns 200 to 449,
// and row 450 (c = 600) shows 350 to 599.
void Diagonal(CDib* dst, CDib* newPic, int x, int y, int sx, int sy, int w, int h, int progress) {
  // h is a divisor below, and halved sizes from Quadrants can be 0.
  if (w <= 0 || h <= 0) return;
  const int g = static_cast<int>(int64_t{w} * progress / 256);
  for (int i = 0; i < h; ++i) {
    const int c = static_cast<int>(int64_t{i} * w / h);
    const int right = std::min(std::max(g + c - i, c), w);
    const int left = std::min(std::max(c + h - i - g, 0), c);
    DiagonalRow(dst, newPic, x, y, sx, sy, i, left, right);
  }
}

// The mirror image of Diagonal: the line runs from the top right to the bottom left. Top rows lead
// on its left and bottom rows on its right, so for 800 x 600 at progress 128 row 150 has c = 600
// and shows columns 350 to 599.
void Diagonal2(CDib* dst, CDib* newPic, int x, int y, int sx, int sy, int w, int h, int progress) {
  if (w <= 0 || h <= 0) return;
  const int g = static_cast<int>(int64_t{w} * progress / 256);
  for (int i = 0; i < h; ++i) {
    const int c = w - static_cast<int>(int64_t{i} * w / h);
    const int left = std::min(std::max(c + i - g, 0), c);
    const int right = std::min(std::max(c + i + g - h, c), w);
    DiagonalRow(dst, newPic, x, y, sx, sy, i, left, right);
  }
}

using DiagonalFn = void (*)(CDib*, CDib*, int, int, int, int, int, int, int);

// The functions are taken in the order top left, top right, bottom left, bottom right, and all
// four get the same progress. The halves cover the rectangle exactly when w and h are even.
void Quadrants(CDib* dst, CDib* newPic, int x, int y, int sx, int sy, int w, int h, int progress,
               const DiagonalFn fns[4]) {
  const int hw = w / 2, hh = h / 2;
  fns[0](dst, newPic, x, y, sx, sy, hw, hh, progress);
  fns[1](dst, newPic, x + hw, y, sx + hw, sy, hw, hh, progress);
  fns[2](dst, newPic, x, y + hh, sx, sy + hh, hw, hh, progress);
  fns[3](dst, newPic, x + hw, y + hh, sx + hw, sy + hh, hw, hh, progress);
}

}  // namespace

int TransitionDiagonal(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                       int) {
  Diagonal(dst, newPic, x, y, sx, sy, w, h, progress);
  return 0;
}

int TransitionDiagonal2(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                        int) {
  Diagonal2(dst, newPic, x, y, sx, sy, w, h, progress);
  return 0;
}

int TransitionQuadrants(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                        int) {
  // In each quadrant the line runs from the outer corner to the centre, so together they open from
  // an X.
  static const DiagonalFn kOrder[4] = {Diagonal, Diagonal2, Diagonal2, Diagonal};
  Quadrants(dst, newPic, x, y, sx, sy, w, h, progress, kOrder);
  return 0;
}

int TransitionQuadrants2(CDib* dst, CDib* newPic, CDib*, int x, int y, int sx, int sy, int w, int h, int progress,
                         int) {
  // With the two swapped, the lines join the middles of the sides and the picture opens from a
  // diamond.
  static const DiagonalFn kOrder[4] = {Diagonal2, Diagonal, Diagonal, Diagonal2};
  Quadrants(dst, newPic, x, y, sx, sy, w, h, progress, kOrder);
  return 0;
}

// ---- bar sweeps -----------------------------------------------------------------------------------

int TransitionBarSweepV(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                        int progress, int) {
  // The extra band takes the rest of a height that is not a multiple of 64: 600 gives 10 bands,
  // the last from row 576.
  const int bands = h / 64 + 1;
  // The bottom band starts first and each one above it follows w later. The total is chosen so
  // that the top band has 4 * w + 4 * h left at progress 256, which is a slide of exactly h. For
  // 800 x 600 that is 12800 in all and 5600 for the top band, and (5600 - 3200) / 4 = 600.
  int64_t len = int64_t{progress} * ((int64_t{bands} + 3) * w + 4 * int64_t{h}) / 256;
  for (int k = bands - 1; k >= 0 && len > 0; --k, len -= w) {
    const int top = y + 64 * k;
    // During its first w units the bar grows across the band, and it then stands at full width
    // until 4 * w.
    if (len <= 4 * int64_t{w}) {
      const RECT bar{x, top, x + static_cast<int>(std::min<int64_t>(len, w)), top + 2};
      dst->Fill(0xFFFFFFFFu, &bar);  // the destination's fill colour
    } else {
      const RECT band{sx, sy + 64 * k, sx + w, sy + 64 * k + 64};
      dst->Blt(newPic, x, top, &band, nullptr, nullptr);
      // The old band slides down off the new one.
      const int64_t slide = std::min<int64_t>((len - 4 * int64_t{w}) / 4, int64_t{1} << 20);
      // The slide was capped in 64 bits so that the sum fits an int. Bands are drawn from the
      // bottom up, so an old band that has slid down covers the bands below it, which are already
      // drawn.
      dst->Blt(oldPic, x, top + static_cast<int>(slide), &band, nullptr, nullptr);
    }
  }
  return 0;
}

int TransitionBarSweepH(CDib* dst, CDib* newPic, CDib* oldPic, int x, int y, int sx, int sy, int w, int h,
                        int progress, int) {
  const int bands = w / 64 + 1;
  // The rightmost band starts first, the others h apart. The leftmost one has 8 * h left at
  // progress 256, which gives a slide of h: for 800 x 600 there are 13 bands and 12000 in all,
  // 4800 for band 0, and (4800 - 2400) / 4 = 600.
  int64_t len = int64_t{progress} * (bands + 7) * h / 256;
  for (int k = bands - 1; k >= 0 && len > 0; --k, len -= h) {
    const int left = x + 64 * k;
    if (len <= h) {
      // The bar grows upwards from the bottom edge, and len is at most h here, so it can't rise
      // above y.
      const RECT bar{left, y + h - static_cast<int>(len), left + 2, y + h};
      dst->Fill(0xFFFFFFFFu, &bar);
    } else if (len <= 4 * int64_t{h}) {
      const RECT bar{left, y, left + 2, y + h};
      dst->Fill(0xFFFFFFFFu, &bar);
    } else {
      // The new band grows down from the top while the old one slides off.
      const int slide = static_cast<int>(std::min<int64_t>((len - 4 * int64_t{h}) / 4, h));
      const RECT top{sx + 64 * k, sy, sx + 64 * k + 64, sy + slide};
      dst->Blt(newPic, left, y, &top, nullptr, nullptr);
      // At a slide of h the new band fills the whole height and nothing of the old one is left to
      // draw.
      if (slide < h) {
        const RECT band{sx + 64 * k, sy, sx + 64 * k + 64, sy + h};
        dst->Blt(oldPic, left, y + slide, &band, nullptr, nullptr);
      }
    }
  }
  return 0;
}
