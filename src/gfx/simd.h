// Packed-pixel helpers for the row kernels: four 32-bit pixels per 128-bit
// register, widened to 16-bit lanes for arithmetic. SSE2 is always there on
// x86-64; elsewhere the kernels run their plain per-pixel loops only.
#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace simd {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
// Two pixels widened to 16-bit lanes (b, g, r, a, b, g, r, a).
inline __m128i Lo(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i Hi(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
// Each pixel's alpha lane copied to its four lanes.
inline __m128i SpreadAlpha(__m128i w) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xFF), 0xFF); }
// (a * b) >> 8 per lane, for products below 2^16.
inline __m128i MulShr8(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }
// A 32-bit factor (one byte per channel) widened for two pixels.
inline __m128i Factor16(uint32_t f) { return Lo(_mm_set1_epi32(static_cast<int>(f))); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128i ColourMask() { return _mm_set1_epi32(0x00FFFFFF); }
inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }
// Pixels whose alpha byte is 0 (all bits of the pixel's lane set).
inline __m128i AlphaZero(__m128i v) { return _mm_cmpeq_epi32(_mm_and_si128(v, AlphaMask()), _mm_setzero_si128()); }
// Unsigned 16-bit lanes cut to 0..255 (the pack that follows is signed).
inline __m128i Cut255(__m128i v) {
  const __m128i k = _mm_set1_epi16(static_cast<short>(0xFF00));
  return _mm_subs_epu16(_mm_adds_epu16(v, k), k);
}
// (a * wa + b * wb) >> 8 per lane, for sums below 2^16.
inline __m128i Mix16(__m128i a, __m128i wa, __m128i b, __m128i wb) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}
// Per-lane 16-bit results of both halves packed back into pixels.
inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }

}  // namespace simd

#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Eight pixels at a time where the processor has the wider registers; such
// kernels do lane for lane the arithmetic of the 128-bit ones.
#define KORV_AVX2 __attribute__((target("avx2")))

namespace simd {

inline bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

KORV_AVX2 inline __m256i Load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
KORV_AVX2 inline void Store8(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// The 256-bit forms of the helpers above (each 128-bit half as there).
KORV_AVX2 inline __m256i Lo8(__m256i v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
KORV_AVX2 inline __m256i Hi8(__m256i v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
KORV_AVX2 inline __m256i Spread8(__m256i w) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, 0xFF), 0xFF); }
KORV_AVX2 inline __m256i MulShr8x(__m256i a, __m256i b) { return _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 8); }
KORV_AVX2 inline __m256i Sel8(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }
KORV_AVX2 inline __m256i AlphaZero8(__m256i v) {
  return _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(static_cast<int>(0xFF000000u))),
                            _mm256_setzero_si256());
}
KORV_AVX2 inline __m256i Cut255x(__m256i v) {
  const __m256i k = _mm256_set1_epi16(static_cast<short>(0xFF00));
  return _mm256_subs_epu16(_mm256_adds_epu16(v, k), k);
}

}  // namespace simd
#else
namespace simd {
inline bool HasAvx2() { return false; }
}  // namespace simd
#endif
