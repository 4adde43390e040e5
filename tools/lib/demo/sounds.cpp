/*
 * Builds sounds sample by sample as doubles and returns them as interleaved 16-bit PCM at 44100
 * Hz. Each generator shapes sines or noise with an envelope, and a shared rounding step clamps the
 * result, so an overshooting peak is cut flat instead of wrapping. Music is mixed in separate left
 * and right buffers; the other sounds are made in mono and copied to their channels. Random
 * choices come from a generator seeded per call, so equal arguments give equal sound.
 */
#include "demo/sounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace demo {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// 1.0 gives 32767; 1.5 rounds to 49151 and is held at 32767.
int16_t ToSample(double v) {
  double s = std::lround(v * 32767.0);
  return int16_t(std::clamp(s, -32768.0, 32767.0));
}

struct Rng {
  uint32_t s;
  // A xorshift state of zero stays zero for good, so seed 0 becomes 1 and gives the same run as
  // seed 1.
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  double Unit() { return double(Next() % 1000000) / 1000000.0; }
};

oggenc::Pcm FromMono(const std::vector<double>& mono, int channels, int rate) {
  oggenc::Pcm p;
  p.channels = channels;
  p.rate = rate;
  p.samples.reserve(mono.size() * size_t(channels));
  for (double v : mono)
    for (int c = 0; c < channels; ++c) p.samples.push_back(ToSample(v));
  return p;
}

double Semitone(double root, int n) { return root * std::pow(2.0, n / 12.0); }

}  // namespace

oggenc::Pcm MakeMusic(double rootHz, int bpm, int bars, uint32_t seed) {
  // At 120 bpm a beat is 22050 frames, so 8 bars take 705600 frames, or 16 seconds. With bars at 0
  // the loop below adds nothing and one silent bar comes out.
  const int beatFrames = kRate * 60 / std::max(1, bpm);
  const int total = beatFrames * 4 * std::max(1, bars);
  std::vector<double> left(size_t(total), 0.0), right(size_t(total), 0.0);
  // I - vi - IV - V, repeated.
  static const int kChords[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};
  Rng rng(seed);
  const int stepFrames = beatFrames / 2;
  for (int bar = 0; bar < bars; ++bar) {
    const int* chord = kChords[bar % 4];
    // Pad: the chord held softly through the bar.
    int barStart = bar * beatFrames * 4;
    for (int k = 0; k < 3; ++k) {
      double hz = Semitone(rootHz / 2, chord[k]);
      for (int i = 0; i < beatFrames * 4; ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, i / (0.3 * kRate)) * std::min(1.0, (beatFrames * 4 - i) / (0.3 * kRate));
        double v = 0.05 * env * std::sin(2 * kPi * hz * t);
        left[size_t(barStart + i)] += v;
        right[size_t(barStart + i)] += v * 0.9;
      }
    }
    // Arpeggio: eighth notes over the chord, now and then an octave up.
    for (int s = 0; s < 8; ++s) {
      // The chord tones cycle and the last two steps sit an octave higher: step 7 is chord[1] +
      // 12, or + 24 when the one-in-four draw hits. Each note draws here and again for pan, so
      // adding or reordering draws changes the piece a seed gives.
      int note = chord[s % 3] + ((rng.Next() % 4 == 0) ? 12 : 0) + (s >= 6 ? 12 : 0);
      double hz = Semitone(rootHz, note);
      int start = barStart + s * stepFrames;
      // A note rings for two steps, even across a bar line. Near the end it is cut to the frames
      // left, and the closing fade follows this shorter length.
      int len = std::min(stepFrames * 2, total - start);
      double pan = 0.3 + 0.4 * rng.Unit();
      for (int i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        double env = std::exp(-t * 5.0) * std::min(1.0, i / 200.0) * std::min(1.0, (len - i) / 400.0);
        double v = 0.16 * env * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t));
        left[size_t(start + i)] += v * (1 - pan);
        right[size_t(start + i)] += v * pan;
      }
    }
  }
  oggenc::Pcm p;
  p.channels = 2;
  p.rate = kRate;
  p.samples.reserve(size_t(total) * 2);
  for (int i = 0; i < total; ++i) {
    p.samples.push_back(ToSample(left[size_t(i)]));
    p.samples.push_back(ToSample(right[size_t(i)]));
  }
  return p;
}

oggenc::Pcm MakeClick(double fromHz, double toHz, int ms) {
  int n = kRate * ms / 1000;
  std::vector<double> v(static_cast<size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = double(i) / n;
    double hz = fromHz + (toHz - fromHz) * t;
    // Summing the phase keeps the wave continuous while hz slides.
    phase += 2 * kPi * hz / kRate;
    v[size_t(i)] = 0.5 * std::exp(-t * 6.0) * std::min(1.0, i / 40.0) * std::sin(phase);
  }
  return FromMono(v, 2, kRate);
}

oggenc::Pcm MakeChime(double hz, int ms) {
  int n = kRate * ms / 1000;
  std::vector<double> v(static_cast<size_t>(n));
  static const double kPartials[4][2] = {{1.0, 1.0}, {2.76, 0.5}, {5.40, 0.25}, {8.93, 0.12}};
  for (int i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double s = 0;
    // Decay grows with the partial's ratio, so the high partials die first.
    for (const auto& p : kPartials) s += p[1] * std::exp(-t * 3.0 * p[0]) * std::sin(2 * kPi * hz * p[0] * t);
    v[size_t(i)] = 0.3 * s * std::min(1.0, i / 30.0) * std::min(1.0, (n - i) / 300.0);
  }
  return FromMono(v, 2, kRate);
}

oggenc::Pcm MakeThud(int ms, double brightness, uint32_t seed) {
  int n = kRate * ms / 1000;
  std::vector<double> v(static_cast<size_t>(n));
  Rng rng(seed);
  double lp = 0;
  double a = std::clamp(brightness, 0.01, 1.0);
  for (int i = 0; i < n; ++i) {
    double t = double(i) / n;
    double noise = rng.Unit() * 2 - 1;
    // One-pole low-pass: at a = 1 the noise passes unchanged, and a smaller a dulls it.
    lp += a * (noise - lp);
    v[size_t(i)] = 0.9 * lp * std::exp(-t * 8.0);
  }
  return FromMono(v, 2, kRate);
}

oggenc::Pcm MakeVoice(double pitchHz, int syllables, uint32_t seed) {
  Rng rng(seed);
  const int syl = kRate * 18 / 100;
  const int gap = kRate * 4 / 100;
  // Three syllables give 3 * (7938 + 1764) + 4410 = 33516 frames, ending in silence.
  int n = std::max(1, syllables) * (syl + gap) + kRate / 10;
  std::vector<double> v(static_cast<size_t>(n), 0.0);
  double phase = 0;
  for (int s = 0; s < syllables; ++s) {
    double from = pitchHz * (0.9 + 0.3 * rng.Unit());
    double to = pitchHz * (0.85 + 0.3 * rng.Unit());
    double vowel = 1.0 + 2.0 * rng.Unit();  // weight of the upper harmonics
    int start = s * (syl + gap);
    for (int i = 0; i < syl; ++i) {
      double t = double(i) / syl;
      double hz = from + (to - from) * t;
      hz *= 1.0 + 0.02 * std::sin(2 * kPi * 5.5 * i / kRate);
      phase += 2 * kPi * hz / kRate;
      // Half a sine, near zero at both ends, so syllables start and stop without a click.
      double env = std::sin(kPi * t);
      double sample = std::sin(phase) + 0.5 * vowel / 3 * std::sin(2 * phase) + 0.3 * vowel / 3 * std::sin(3 * phase) +
                      0.15 * std::sin(5 * phase);
      v[size_t(start + i)] = 0.25 * env * sample;
    }
  }
  return FromMono(v, 1, kRate);
}

}  // namespace demo
