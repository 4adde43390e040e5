/*
 * Does the mixer's sample arithmetic: widening 16-bit input, doubling the rate, adding scaled
 * sources into a float sum and rounding that sum back to 16 bits. Each kernel reads Level() once,
 * lets the widest form it permits take whole blocks, and hands the index reached to narrower
 * loops, the last of them scalar, which finishes the tail. A single call can thus cross several
 * forms, so they must agree bit for bit, or the sound would depend on block lengths and the
 * processor.
 */
#include "platform/audio_kernels.h"

#include <algorithm>
#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORV_MIX_AVX2 1
// Compiles one function for AVX2 while the rest of the file keeps the baseline, so such functions
// may run only after Level() answered 2. FMA stays off: a fused multiply-add rounds once instead
// of twice and would break equality with the other forms.
#define KORV_AVX2_FN __attribute__((target("avx2")))
#endif

namespace plat::mixk {
namespace {

std::atomic<int> g_limit{2};

int Level() {
#if defined(KORV_MIX_AVX2)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  const int limit = g_limit.load(std::memory_order_relaxed);
  // Limit 2 without AVX2 gives 1, limit 0 with AVX2 gives 0. SSE2 is part of x86-64, so level 1
  // needs no test.
  return std::min(limit, avx2 ? 2 : 1);
#elif defined(__SSE2__)
  return std::min(g_limit.load(std::memory_order_relaxed), 1);
#else
  return 0;
#endif
}

// The half-sample value at c from the frames around it: the taps pair up
// (the filter is symmetric) and the eight products are summed as a tree,
// the same way in every form.
template <class V, class Ops>
inline V HalfSample(const float* c, int ch, const V* taps) {
  V p[kHalfTaps];
#pragma GCC unroll 8
  // Pairs run from the outside in: i = 0 joins frames -7 and +8, i = 7 joins 0 and +1. Stepping by
  // ch keeps left with left in stereo.
  for (int i = 0; i < kHalfTaps; ++i)
    p[i] = Ops::Mul(taps[i], Ops::Add(Ops::Load(c + (i - kHalfTaps + 1) * ch), Ops::Load(c + (kHalfTaps - i) * ch)));
  return Ops::Add(Ops::Add(Ops::Add(p[0], p[1]), Ops::Add(p[2], p[3])),
                  Ops::Add(Ops::Add(p[4], p[5]), Ops::Add(p[6], p[7])));
}

struct ScalarOps {
  static float Load(const float* p) { return *p; }
  static float Add(float a, float b) { return a + b; }
  static float Mul(float a, float b) { return a * b; }
};

#if defined(__SSE2__)
struct SseOps {
  static __m128 Load(const float* p) { return _mm_loadu_ps(p); }
  static __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
  static __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
};

// Four values as floats.
inline __m128 Load4(const int16_t* p) {
  // Doubling each 16-bit value into 32 bits and shifting right arithmetically extends the sign:
  // 0xFFFE becomes 0xFFFEFFFE, then -2. The load reads just the 8 bytes of four samples.
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
}
inline __m128 Load4(const float* p) { return _mm_loadu_ps(p); }
#endif

#if defined(KORV_MIX_AVX2)
// HalfSample with eight lanes, written out: a template instance would not
// carry the target attribute.
KORV_AVX2_FN inline __m256 HalfSampleAvx2(const float* c, int ch, const __m256* t) {
  __m256 p[kHalfTaps];
#pragma GCC unroll 8
  for (int i = 0; i < kHalfTaps; ++i)
    p[i] = _mm256_mul_ps(t[i], _mm256_add_ps(_mm256_loadu_ps(c + (i - kHalfTaps + 1) * ch),
                                             _mm256_loadu_ps(c + (kHalfTaps - i) * ch)));
  // Float addition is not associative, so this grouping must stay the same as in HalfSample.
  return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(p[0], p[1]), _mm256_add_ps(p[2], p[3])),
                       _mm256_add_ps(_mm256_add_ps(p[4], p[5]), _mm256_add_ps(p[6], p[7])));
}

// Eight values as floats.
KORV_AVX2_FN inline __m256 Load8(const int16_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
KORV_AVX2_FN inline __m256 Load8(const float* p) { return _mm256_loadu_ps(p); }

// Each value twice: [a0 a0 a1 a1 ... a3 a3] and [a4 a4 ... a7 a7].
KORV_AVX2_FN inline void Duplicate(__m256 m, __m256* lo, __m256* hi) {
  // Unpacking works within 128-bit halves, so l holds a0 a0 a1 a1 a4 a4 a5 a5 and h the rest; the
  // permutes join the low halves (0x20), then the high ones (0x31).
  const __m256 l = _mm256_unpacklo_ps(m, m), h = _mm256_unpackhi_ps(m, m);
  *lo = _mm256_permute2f128_ps(l, h, 0x20);
  *hi = _mm256_permute2f128_ps(l, h, 0x31);
}

KORV_AVX2_FN inline void AddTo(float* acc, __m256 v) {
  _mm256_storeu_ps(acc, _mm256_add_ps(_mm256_loadu_ps(acc), v));
}

// The AVX2 forms do the bulk and answer how much they did; the narrower
// forms finish.
KORV_AVX2_FN size_t ConvertS16Avx2(float* dst, const int16_t* src, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_ps(dst + i, Load8(src + i));
  return i;
}

template <class T>
KORV_AVX2_FN int AccumulateAvx2(float* acc, const T* src, int frames, int ch, float gain) {
  const __m256 g = _mm256_set1_ps(gain);
  // Counts frames, not values, because the caller's loops go on from it. Eight floats are four
  // stereo frames, or eight mono frames that spread over sixteen sums.
  int f = 0;
  if (ch == 2) {
    for (; f + 4 <= frames; f += 4) AddTo(acc + 2 * f, _mm256_mul_ps(Load8(src + 2 * f), g));
  } else {
    for (; f + 8 <= frames; f += 8) {
      __m256 lo, hi;
      Duplicate(_mm256_mul_ps(Load8(src + f), g), &lo, &hi);
      AddTo(acc + 2 * f, lo);
      AddTo(acc + 2 * f + 8, hi);
    }
  }
  return f;
}

KORV_AVX2_FN int SaturateToS16Avx2(int16_t* out, const float* acc, int n) {
  // Clamping comes before conversion, since an out-of-range float converts to the most negative
  // integer and would turn a loud positive peak into -32768.
  const __m256 lo = _mm256_set1_ps(-32768.0f), hi = _mm256_set1_ps(32767.0f);
  const __m256 half = _mm256_set1_ps(0.5f), sign = _mm256_set1_ps(-0.0f);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256 a = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(acc + i), lo), hi);
    __m256 b = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(acc + i + 8), lo), hi);
    // Puts the sign of a onto 0.5, so the truncating conversion rounds halves away from zero: 2.5
    // becomes 3 and -2.5 becomes -3. The top, 32767.5, still truncates to 32767.
    a = _mm256_add_ps(a, _mm256_or_ps(half, _mm256_and_ps(a, sign)));
    b = _mm256_add_ps(b, _mm256_or_ps(half, _mm256_and_ps(b, sign)));
    // The pack works within each 128-bit half; put the quarters back in order.
    const __m256i packed = _mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return i;
}

KORV_AVX2_FN int DoublePairsAvx2(float* out, const float* x, int pairs, int ch, const float* halfTaps) {
  __m256 t[kHalfTaps];
  for (int i = 0; i < kHalfTaps; ++i) t[i] = _mm256_set1_ps(halfTaps[i]);
  const int step = 8 / ch;  // eight mono frames or four stereo ones
  int p = 0;
  for (; p + step <= pairs; p += step) {
    const float* c = x + p * ch;
    const __m256 odd = HalfSampleAvx2(c, ch, t);
    const __m256 even = _mm256_loadu_ps(c);
    __m256 lo, hi;
    if (ch == 1) {
      lo = _mm256_unpacklo_ps(even, odd);
      hi = _mm256_unpackhi_ps(even, odd);
    } else {
      // Moving each left-right pair as one double keeps the channels together while even and odd
      // frames alternate.
      lo = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(even), _mm256_castps_pd(odd)));
      hi = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(even), _mm256_castps_pd(odd)));
    }
    float* o = out + size_t(p) * 2 * ch;
    _mm256_storeu_ps(o, _mm256_permute2f128_ps(lo, hi, 0x20));
    _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
  }
  return p;
}
#endif

}  // namespace

// A call already running keeps the level it read at its start.
int LimitLevel(int level) { return g_limit.exchange(level); }

void ConvertS16(float* dst, const int16_t* src, size_t n) {
  size_t i = 0;
  const int level = Level();
#if defined(KORV_MIX_AVX2)
  // With 15 values at level 2, AVX2 converts 8, SSE2 the next 4 and the scalar loop the last 3.
  if (level >= 2) i = ConvertS16Avx2(dst, src, n);
#endif
#if defined(__SSE2__)
  if (level >= 1)
    for (; i + 4 <= n; i += 4)
      _mm_storeu_ps(dst + i, Load4(src + i));
#endif
  for (; i < n; ++i) dst[i] = float(src[i]);
}

namespace {

template <class T>
void AccumulateAny(float* acc, const T* src, int frames, int ch, float gain) {
  // A silent buffer skips the work yet stays in step, as the mixer moves its cursor before
  // calling.
  if (gain == 0) return;
  int f = 0;
  const int level = Level();
#if defined(KORV_MIX_AVX2)
  if (level >= 2) f = AccumulateAvx2(acc, src, frames, ch, gain);
#endif
#if defined(__SSE2__)
  if (level >= 1) {
    const __m128 g = _mm_set1_ps(gain);
    for (; f + 2 <= frames && ch == 2; f += 2) {
      float* a = acc + 2 * f;
      _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), _mm_mul_ps(Load4(src + 2 * f), g)));
    }
    for (; f + 4 <= frames && ch == 1; f += 4) {
      float* a = acc + 2 * f;
      const __m128 m = _mm_mul_ps(Load4(src + f), g);
      _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), _mm_unpacklo_ps(m, m)));
      _mm_storeu_ps(a + 4, _mm_add_ps(_mm_loadu_ps(a + 4), _mm_unpackhi_ps(m, m)));
    }
  }
#endif
  for (; f < frames; ++f) {
    if (ch == 2) {
      acc[2 * f] += float(src[2 * f]) * gain;
      acc[2 * f + 1] += float(src[2 * f + 1]) * gain;
    } else {
      const float v = float(src[f]) * gain;
      acc[2 * f] += v;
      acc[2 * f + 1] += v;
    }
  }
}

}  // namespace

void Accumulate(float* acc, const int16_t* src, int frames, int ch, float gain) {
  AccumulateAny(acc, src, frames, ch, gain);
}

// Takes resampled frames; for those on the unit scale the mixer folds 32768 into gain, so the sum
// stays on the 16-bit scale.
void Accumulate(float* acc, const float* src, int frames, int ch, float gain) {
  AccumulateAny(acc, src, frames, ch, gain);
}

void SaturateToS16(int16_t* out, const float* acc, int n) {
  int i = 0;
  const int level = Level();
#if defined(KORV_MIX_AVX2)
  if (level >= 2) i = SaturateToS16Avx2(out, acc, n);
#endif
#if defined(__SSE2__)
  if (level >= 1) {
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    const __m128 half = _mm_set1_ps(0.5f), sign = _mm_set1_ps(-0.0f);
    for (; i + 8 <= n; i += 8) {
      __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i), lo), hi);
      __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i + 4), lo), hi);
      a = _mm_add_ps(a, _mm_or_ps(half, _mm_and_ps(a, sign)));
      b = _mm_add_ps(b, _mm_or_ps(half, _mm_and_ps(b, sign)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
    }
  }
#endif
  for (; i < n; ++i) {
    // Clamping first keeps the cast in range: -40000 becomes -32768, then -32768.5, which
    // truncates back to -32768.
    const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
    out[i] = int16_t(int32_t(v + (v < 0 ? -0.5f : 0.5f)));
  }
}

void DoublePairs(float* out, const float* x, int pairs, int ch, const float* halfTaps) {
  int p = 0;
  const int level = Level();
#if defined(KORV_MIX_AVX2)
  if (level >= 2) p = DoublePairsAvx2(out, x, pairs, ch, halfTaps);
#endif
#if defined(__SSE2__)
  if (level >= 1) {
    __m128 t[kHalfTaps];
    for (int i = 0; i < kHalfTaps; ++i) t[i] = _mm_set1_ps(halfTaps[i]);
    const int step = 4 / ch;  // four mono frames or two stereo ones
    for (; p + step <= pairs; p += step) {
      // A block reads no further than its last pair needs by itself: with four mono frames, the
      // load at c + 8 ends at frame 11, which is pair 3's own +8.
      const float* c = x + p * ch;
      const __m128 odd = HalfSample<__m128, SseOps>(c, ch, t);
      const __m128 even = _mm_loadu_ps(c);
      float* o = out + size_t(p) * 2 * ch;
      if (ch == 1) {
        _mm_storeu_ps(o, _mm_unpacklo_ps(even, odd));
        _mm_storeu_ps(o + 4, _mm_unpackhi_ps(even, odd));
      } else {
        _mm_storeu_ps(o, _mm_movelh_ps(even, odd));
        // movehl puts the upper half of its second operand first, so the operands are swapped to
        // keep even before odd.
        _mm_storeu_ps(o + 4, _mm_movehl_ps(odd, even));
      }
    }
  }
#endif
  for (; p < pairs; ++p) {
    const float* c = x + p * ch;
    float* o = out + size_t(p) * 2 * ch;
    for (int k = 0; k < ch; ++k) {
      o[k] = c[k];
      // Starting at c + k with stride ch filters one channel by itself.
      o[ch + k] = HalfSample<float, ScalarOps>(c + k, ch, halfTaps);
    }
  }
}

}  // namespace plat::mixk
