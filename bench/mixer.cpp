// Mixing the program's 31 channels (1 music, 10 effects, 20 voices, at
// mixed rates and channel counts) for 10 s of output, against decoding the
// same streams with vorbisfile. The mixing should cost well under a tenth
// of the decoding.
//
// The voices are speech-like (a glottal source with a wandering pitch
// through moving formants, noisy consonants, pauses), the effects are
// struck and scraped sounds, the music is the demo's arpeggio: what the
// decoder and the resampler see in play, not pure tones.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "demo/sounds.h"
#include "oggenc/oggenc.h"
#include "platform/audio.h"

namespace {

constexpr int kSeconds = 10;
constexpr double kPi = 3.14159265358979323846;

struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1) {}
  double Unit() {  // 0..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return double(s % 1000000) / 1000000.0;
  }
  double Signed() { return 2 * Unit() - 1; }
};

// A two-pole resonator at hz with the given bandwidth.
struct Resonator {
  double y1 = 0, y2 = 0;
  double Run(double x, double hz, double bw, int rate) {
    const double r = std::exp(-kPi * bw / rate);
    const double a1 = 2 * r * std::cos(2 * kPi * hz / rate), a2 = -r * r;
    const double y = (1 - r) * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

oggenc::Pcm FromMono(const std::vector<double>& v, int rate, int channels) {
  oggenc::Pcm p;
  p.rate = rate;
  p.channels = channels;
  for (size_t i = 0; i < v.size(); ++i)
    for (int c = 0; c < channels; ++c) {
      // A little width for stereo: the right side lags by a few samples.
      const double s = c == 0 || i < 7 ? v[i] : 0.8 * v[i] + 0.2 * v[i - 7];
      p.samples.push_back(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767)));
    }
  return p;
}

// Phrases of syllables: voiced vowels between formant targets, fricatives
// and stops between them, breaths between phrases.
oggenc::Pcm Speech(int rate, double pitch, uint32_t seed) {
  static const double kVowels[][3] = {
      {730, 1090, 2440}, {270, 2290, 3010}, {300, 870, 2240}, {530, 1840, 2480}, {570, 840, 2410}};
  Rng rng(seed);
  std::vector<double> v(size_t(rate) * kSeconds, 0.0);
  Resonator f[3], hiss;
  double phase = 0;
  size_t at = size_t(rate * 0.1 * rng.Unit());
  while (at < v.size()) {
    const int syllables = 3 + int(rng.Unit() * 6);
    const double declination = 0.25 * rng.Unit();
    for (int s = 0; s < syllables && at < v.size(); ++s) {
      // A consonant: a short noise burst, bright or dull.
      const size_t cons = size_t(rate * (0.03 + 0.06 * rng.Unit()));
      const double bright = 2500 + 3500 * rng.Unit();
      for (size_t i = 0; i < cons && at < v.size(); ++i, ++at)
        v[at] = 0.15 * hiss.Run(rng.Signed(), std::min(bright, rate * 0.45), 1500, rate) *
                std::sin(kPi * double(i) / double(cons));
      // The vowel: glottal pulses through three moving formants.
      const double* from = kVowels[int(rng.Unit() * 5) % 5];
      const double* to = kVowels[int(rng.Unit() * 5) % 5];
      const size_t len = size_t(rate * (0.08 + 0.17 * rng.Unit()));
      const double p0 = pitch * (1 + 0.15 * rng.Signed()) * (1 - declination * s / syllables);
      for (size_t i = 0; i < len && at < v.size(); ++i, ++at) {
        const double t = double(i) / double(len);
        const double hz = p0 * (1 + 0.1 * std::sin(kPi * t)) * (1 + 0.01 * rng.Signed());
        phase += hz / rate;
        phase -= std::floor(phase);
        // A Rosenberg-like pulse: open phase rising, closing fast.
        const double g = phase < 0.6 ? 0.5 * (1 - std::cos(kPi * phase / 0.6))
                                     : std::cos(kPi * (phase - 0.6) / 0.8);
        double y = 0;
        for (int k = 0; k < 3; ++k) {
          const double fk = std::min(from[k] + (to[k] - from[k]) * t, rate * 0.45);
          y += f[k].Run(g - 0.5, fk, 60 + 40 * k, rate) / (k + 1);
        }
        v[at] += 0.6 * y * std::sin(kPi * t) + 0.01 * rng.Signed();
      }
    }
    at += size_t(rate * (0.2 + 0.5 * rng.Unit()));  // a pause
  }
  return FromMono(v, rate, 1);
}

// Knocks, steps and chimes at random moments.
oggenc::Pcm Effects(int rate, int channels, uint32_t seed) {
  Rng rng(seed);
  std::vector<double> v(size_t(rate) * kSeconds, 0.0);
  Resonator body;
  for (size_t at = 0; at < v.size(); at += size_t(rate * (0.3 + 1.2 * rng.Unit()))) {
    const bool chime = rng.Unit() < 0.4;
    const double hz = chime ? 600 + 900 * rng.Unit() : 80 + 300 * rng.Unit();
    const size_t len = size_t(rate * (chime ? 0.8 : 0.25));
    for (size_t i = 0; i < len && at + i < v.size(); ++i) {
      const double t = double(i) / rate;
      double s;
      if (chime)
        s = 0.3 * std::exp(-4 * t) * (std::sin(2 * kPi * hz * t) + 0.4 * std::sin(2 * kPi * 2.76 * hz * t));
      else
        s = 0.8 * std::exp(-18 * t) * body.Run(rng.Signed(), hz, 120, rate) * 8;
      v[at + i] += s;
    }
  }
  return FromMono(v, rate, channels);
}

struct Stream {
  int channels;
  int rate;
  std::vector<uint8_t> ogg;
  std::vector<int16_t> pcm;  // the first seconds, decoded, to play from the ring
};

std::vector<Stream> MakeStreams() {
  enum Kind { kMusic, kEffect, kVoice };
  struct Group {
    Kind kind;
    int count, channels, rate;
  } groups[] = {
      {kMusic, 1, 2, 44100},
      {kEffect, 5, 2, 44100}, {kEffect, 3, 1, 44100}, {kEffect, 2, 2, 22050},
      {kVoice, 10, 1, 22050}, {kVoice, 6, 1, 44100}, {kVoice, 4, 1, 48000},
  };
  std::vector<Stream> streams;
  uint32_t n = 0;
  for (const Group& g : groups)
    for (int i = 0; i < g.count; ++i, ++n) {
      oggenc::Pcm pcm;
      if (g.kind == kMusic) {
        pcm = demo::MakeMusic(220, 96, 4, n + 1);  // 4 bars at 96 bpm: 10 s
      } else if (g.kind == kEffect) {
        pcm = Effects(g.rate, g.channels, n + 1);
      } else {
        pcm = Speech(g.rate, (n % 2 ? 120 : 210) * (1 + 0.03 * i), n + 1);
      }
      Stream s{g.channels, g.rate, {}, {}};
      oggenc::Encode(pcm, &s.ogg, 0.3f);
      s.pcm = std::move(pcm.samples);
      streams.push_back(std::move(s));
    }
  return streams;
}

// Encoding happens once, at the first call, outside both timed loops.
const std::vector<Stream>& Streams() {
  static const std::vector<Stream> streams = MakeStreams();
  return streams;
}

// A read cursor over a stream owned by someone else; the bytes must outlive it.
struct Memory {
  const std::vector<uint8_t>* data;
  size_t pos;
};
// Follows the fread contract vorbisfile expects: it returns whole items, and 0 at the end of the
// data. With 100 bytes left, a request for 1 * 4096 copies 100 and returns 100.
size_t MemRead(void* p, size_t size, size_t count, void* src) {
  auto* m = static_cast<Memory*>(src);
  size_t n = std::min(size * count, m->data->size() - m->pos);
  std::memcpy(p, m->data->data() + m->pos, n);
  m->pos += n;
  return size ? n / size : 0;
}

void BM_DecodeStreams(benchmark::State& state) {
  const std::vector<Stream>& streams = Streams();
  std::vector<char> buf(65536);
  // Without a seek callback vorbisfile treats the stream as forward-only, and without a close
  // callback ov_clear leaves the memory to its owner.
  const ov_callbacks cb = {MemRead, nullptr, nullptr, nullptr};
  for (auto _ : state) {
    long total = 0;
    for (const Stream& s : streams) {
      Memory m{&s.ogg, 0};
      OggVorbis_File vf;
      if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) {
        state.SkipWithError("ov_open");
        return;
      }
      // The read loop asks for signed 16-bit little-endian samples. ov_read returns the bytes
      // written, 0 at the end and a negative value on error, and either of the last two ends this
      // stream.
      int section = 0;
      long n;
      while ((n = ov_read(&vf, buf.data(), int(buf.size()), 0, 2, 1, &section)) > 0) total += n;
      ov_clear(&vf);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_DecodeStreams)->Unit(benchmark::kMillisecond);

void BM_Mix31Buffers(benchmark::State& state) {
  plat::AudioMixer mixer;
  plat::WakeSignal wake;  // notifications posted as in play, nobody waits
  for (const Stream& s : Streams()) {
    const uint32_t align = uint32_t(s.channels) * 2;
    const uint32_t seg = (align * uint32_t(s.rate) * 3 / 16 + align - 1) / align * align;
    plat::AudioBuffer* b =
        mixer.CreateBuffer({uint16_t(s.channels), uint32_t(s.rate), 16}, 16 * seg);
    b->Write(0, s.pcm.data(), std::min<uint32_t>(16 * seg, uint32_t(s.pcm.size() * 2)));
    uint32_t offsets[16];
    for (int k = 1; k < 16; ++k) offsets[k - 1] = seg * k;
    offsets[15] = 16 * seg - 1;
    b->SetNotifications(offsets, 16, &wake);
    b->SetVolume(-602);
    b->Play();
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    for (int done = 0; done < plat::kAudioOutRate * kSeconds; done += 1024) {
      mixer.Mix(out.data(), 1024);
      benchmark::DoNotOptimize(out.data());
    }
  }
  wake.Quit();
}
BENCHMARK(BM_Mix31Buffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
