// Mixing the program's 31 channels (1 music, 10 effects, 20 voices, at
// mixed rates and channel counts) for 10 s of output, against decoding the
// same streams with vorbisfile. The mixing should cost well under a tenth
// of the decoding.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <vector>

#include "oggenc/oggenc.h"
#include "platform/audio.h"

namespace {

constexpr int kSeconds = 10;

struct Stream {
  int channels;
  int rate;
  std::vector<uint8_t> ogg;
};

std::vector<Stream> MakeStreams() {
  struct Kind {
    int count, channels, rate;
  } kinds[] = {
      {1, 2, 44100},                                 // music
      {5, 2, 44100}, {3, 1, 44100}, {2, 2, 22050},   // effects
      {10, 1, 22050}, {6, 1, 44100}, {4, 1, 48000},  // voices
  };
  std::vector<Stream> streams;
  // Counts across all kinds, not within one, so tone and noise alternate through the whole list
  // and each stream gets its own pitch or seed.
  int n = 0;
  for (const Kind& k : kinds)
    for (int i = 0; i < k.count; ++i, ++n) {
      Stream s{k.channels, k.rate, {}};
      oggenc::Pcm pcm = (n % 2) ? oggenc::Chirp(200 + n * 10, 3000, k.rate * kSeconds, k.rate,
                                                k.channels, 0.1)
                                : oggenc::Noise(k.rate * kSeconds, k.rate, k.channels, 0.05, n + 1);
      oggenc::Encode(pcm, &s.ogg, 0.3f);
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
    // A segment is 3/16 of a second, rounded up to a whole frame so that channels never split.
    // Stereo at 44100 gives 33075 bytes, rounded to 33076. Sixteen segments make a buffer of about
    // 3 seconds.
    const uint32_t seg = (align * uint32_t(s.rate) * 3 / 16 + align - 1) / align * align;
    plat::AudioBuffer* b =
        mixer.CreateBuffer({uint16_t(s.channels), uint32_t(s.rate), 16}, 16 * seg);
    std::vector<int16_t> noise = oggenc::Noise(int(16 * seg / align), s.rate, s.channels, 0.05).samples;
    b->Write(0, noise.data(), 16 * seg);
    uint32_t offsets[16];
    // Fifteen marks sit at the starts of segments 1 to 15. The sixteenth goes on the last byte,
    // because 16 * seg itself lies outside the buffer.
    for (int k = 1; k < 16; ++k) offsets[k - 1] = seg * k;
    offsets[15] = 16 * seg - 1;
    b->SetNotifications(offsets, 16, &wake);
    b->SetVolume(-602);
    b->Play();
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    // Mixes blocks of 1024 stereo frames until at least kSeconds of output exist; the last block
    // may run past that. The buffers are set up once, before timing.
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
