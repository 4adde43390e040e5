// The mixer's inner loops. Each has a plain, an SSE2 and an AVX2 form (the
// widest the processor runs is chosen once); all forms do the same float
// operations in the same order, so they give the same result to the bit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat::mixk {

// Tests: the widest form used from now on (0 plain, 1 SSE2, 2 AVX2, each
// when the processor has it); answers the previous limit.
int LimitLevel(int level);

// dst[i] = src[i].
void ConvertS16(float* dst, const int16_t* src, size_t n);

// acc (interleaved stereo) += src * gain; a mono source goes to both sides.
void Accumulate(float* acc, const int16_t* src, int frames, int channels, float gain);
void Accumulate(float* acc, const float* src, int frames, int channels, float gain);

// out[i] = acc[i] saturated to 16 bits, rounded to the nearest with halves
// away from zero.
void SaturateToS16(int16_t* out, const float* acc, int n);

// The doubling filter: for `pairs` input frames from x on, writes each
// frame and then the frame half-way to the next one, interleaved, to out.
// The half-sample frame is the symmetric 16-tap filter whose first half is
// `halfTaps` (8), over x[n - 7] .. x[n + 8]; x must reach that far.
constexpr int kHalfTaps = 8;
void DoublePairs(float* out, const float* x, int pairs, int channels, const float* halfTaps);

}  // namespace plat::mixk
