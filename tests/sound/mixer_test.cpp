// The mixer core, driven directly: cursor, looping, notifications, volume,
// saturation, mono and resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_kernels.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

using plat::AudioBuffer;
using plat::AudioFormat;
using plat::AudioMixer;

// Drives plat::AudioMixer without a device: a test creates buffers, writes PCM, starts them and
// pulls output with MixFrames, so time advances only by the frames asked for and results can be
// compared exactly. Buffers loop until stopped, and sizes, offsets and positions are in bytes,
// while Mix counts frames of 44100 Hz stereo. Tests of notifications also watch a WakeSignal,
// which the mixer posts as a cursor crosses an offset. The last test uses that signal alone, with
// a feeder thread.
std::vector<int16_t> Ramp(size_t samples, int16_t start = 1) {
  std::vector<int16_t> v(samples);
  for (size_t i = 0; i < samples; ++i) v[i] = int16_t(start + int(i % 30000));
  return v;
}

// Output is stereo whatever the buffers hold, hence two samples per frame. Each call also moves
// the cursors of the playing buffers, so successive calls continue from one another.
std::vector<int16_t> MixFrames(AudioMixer& m, int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  m.Mix(out.data(), frames);
  return out;
}

TEST(AudioMixer, RefusesFormatsAndSizesItCannotPlay) {
  AudioMixer m;
  EXPECT_EQ(m.CreateBuffer({3, 44100, 16}, 600), nullptr);
  EXPECT_EQ(m.CreateBuffer({2, 44100, 8}, 600), nullptr);
  EXPECT_EQ(m.CreateBuffer({2, 44100, 16}, 0), nullptr);
  EXPECT_EQ(m.CreateBuffer({2, 44100, 16}, 602), nullptr);  // not whole frames
  // 602 bytes are 301 whole mono frames, but 150.5 stereo ones, which is why the same size is
  // refused above.
  EXPECT_NE(m.CreateBuffer({1, 22050, 16}, 602), nullptr);
}

TEST(AudioMixer, StereoAtOutputRatePassesThroughAndLoops) {
  AudioMixer m;
  AudioBuffer* b = m.CreateBuffer({2, 44100, 16}, 400);  // 100 frames
  const std::vector<int16_t> pcm = Ramp(200);
  ASSERT_TRUE(b->Write(0, pcm.data(), 400));
  // 200 + 400 exceeds the 400-byte buffer. The write must be refused whole, not wrapped or cut:
  // the mix below still expects the first ramp in the second half.
  EXPECT_FALSE(b->Write(200, pcm.data(), 400));  // past the end
  // Stopped: silence, cursor still.
  EXPECT_EQ(MixFrames(m, 10), std::vector<int16_t>(20, 0));
  EXPECT_EQ(b->Position(), 0u);

  ASSERT_TRUE(b->Play());
  std::vector<int16_t> out = MixFrames(m, 250);  // two and a half passes
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i % 200]) << i;
  // 250 frames modulo 100 leave the cursor at frame 50, which is byte 200 and sample 100.
  EXPECT_EQ(b->Position(), 200u);

  // Stop keeps the position; play goes on from there.
  ASSERT_TRUE(b->Stop());
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_EQ(MixFrames(m, 5), std::vector<int16_t>(10, 0));
  ASSERT_TRUE(b->Play());
  out = MixFrames(m, 1);
  EXPECT_EQ(out[0], pcm[100]);
  EXPECT_EQ(out[1], pcm[101]);
}

TEST(AudioMixer, APlayOnceStopsAtTheEndAtEveryRate) {
  struct Case {
    const char* what;
    AudioFormat format;
    uint32_t frames;
  } cases[] = {{"output rate", {2, 44100, 16}, 100}, {"mono doubled", {1, 22050, 16}, 300},
               {"resampled", {2, 32000, 16}, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioMixer m;
    const uint32_t bytes = c.frames * c.format.FrameBytes();
    AudioBuffer* b = m.CreateBuffer(c.format, bytes);
    ASSERT_NE(b, nullptr);
    const std::vector<int16_t> pcm(bytes / 2, 8000);
    ASSERT_TRUE(b->Write(0, pcm.data(), bytes));
    ASSERT_TRUE(b->SetPosition(bytes / 2));  // from half way
    ASSERT_TRUE(b->PlayOnce());
    // Far more than the rest of the sound: it ends, and silence follows.
    const int outFrames = int(uint64_t(c.frames) * 44100 / c.format.rate) * 2;
    std::vector<int16_t> out = MixFrames(m, outFrames);
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(b->Position(), 0u);
    EXPECT_NE(out[4], 0);
    for (size_t i = out.size() * 3 / 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(MixFrames(m, 50), std::vector<int16_t>(100, 0));
    // Play after a play once loops again.
    ASSERT_TRUE(b->Play());
    out = MixFrames(m, outFrames);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_NE(out[out.size() - 2], 0);
  }
}

TEST(AudioMixer, NotificationsWakeOncePerCrossingInEveryPass) {
  AudioMixer m;
  AudioBuffer* b = m.CreateBuffer({2, 44100, 16}, 1600);  // 400 frames, 4 "segments"
  plat::WakeSignal wake;
  // 1599 is the last byte of the buffer and the highest offset allowed; 1600 is refused below.
  const uint32_t offsets[] = {400, 800, 1200, 1599};
  ASSERT_TRUE(b->SetNotifications(offsets, 4, &wake));
  const uint32_t outside[] = {1600};
  // This refusal and the one during playback must leave the four offsets in force, since the steps
  // below count on them.
  EXPECT_FALSE(b->SetNotifications(outside, 1, &wake));
  b->Play();
  EXPECT_FALSE(b->SetNotifications(offsets, 4, &wake));  // only while stopped

  // An offset fires when the frame holding its byte is consumed. Frame 100 covers bytes 400 to
  // 403, so 100 frames post nothing and one more posts the first wake. The first seven steps add
  // up to 400 frames, so the last one starts at the top of the buffer.
  struct Step {
    int frames;
    int wakes;  // posted by this step
  } steps[] = {
      {100, 0},  // bytes 0..399: the byte at 400 not yet
      {1, 1},    // 400
      {100, 1},  // 800
      {99, 0},
      {1, 1},    // 1200
      {98, 0},
      {1, 1},    // the last frame holds byte 1599
      {1000, 9},  // two and a half passes more: 4 + 4 + 1 (400)
  };
  // Nothing takes the wakes here, so Pending keeps growing and is compared with a running sum.
  int total = 0;
  for (const Step& s : steps) {
    MixFrames(m, s.frames);
    total += s.wakes;
    EXPECT_EQ(wake.Pending(), total) << "after " << s.frames << " frames";
  }
  b->Stop();
  MixFrames(m, 1000);
  EXPECT_EQ(wake.Pending(), total);  // none while stopped
}

// Volume is in hundredths of a decibel, so the gain is 10^(mb / 2000): -2000 gives 0.1 and -602
// about 0.5.
TEST(AudioMixer, VolumeScalesAsAmplitudeAndRefusesOutOfRange) {
  struct Case {
    long mb;
    double gain;
  } cases[] = {{0, 1.0}, {-602, 0.5}, {-1204, 0.25}, {-2000, 0.1}, {-4000, 0.01}, {-10000, 0.0}};
  for (const Case& c : cases) {
    AudioMixer m;
    AudioBuffer* b = m.CreateBuffer({2, 44100, 16}, 400);
    std::vector<int16_t> pcm(200, 20000);
    b->Write(0, pcm.data(), 400);
    ASSERT_TRUE(b->SetVolume(c.mb));
    EXPECT_EQ(b->Volume(), c.mb);
    b->Play();
    std::vector<int16_t> out = MixFrames(m, 10);
    // The tolerance is 41 sample steps, enough for rounding and for -602 not being exactly one
    // half.
    EXPECT_NEAR(out[0], 20000 * c.gain, 20000 * 0.002 + 1) << c.mb;
  }
  AudioMixer m;
  AudioBuffer* b = m.CreateBuffer({2, 44100, 16}, 400);
  ASSERT_TRUE(b->SetVolume(-300));
  EXPECT_FALSE(b->SetVolume(1));
  EXPECT_FALSE(b->SetVolume(-10001));
  EXPECT_EQ(b->Volume(), -300);
}

TEST(AudioMixer, SumsBuffersAndSaturates) {
  AudioMixer m;
  const int16_t levels[][2] = {{30000, -30000}, {10000, -10000}, {-5000, 5000}};
  // The order of the levels matters. Clamping after each buffer would give 30000 + 10000 = 32767,
  // then 27767 after the -5000; only a clamp on the full sum of 35000 gives 32767.
  for (auto& l : levels) {
    AudioBuffer* b = m.CreateBuffer({2, 44100, 16}, 4);
    b->Write(0, l, 4);
    b->Play();
  }
  std::vector<int16_t> out = MixFrames(m, 3);
  EXPECT_EQ(out[0], 32767);   // 35000
  EXPECT_EQ(out[1], -32768);  // -35000

  // A fresh mixer, because the three buffers of the first are still playing.
  AudioMixer m2;
  for (int i = 0; i < 2; ++i) {
    AudioBuffer* b = m2.CreateBuffer({2, 44100, 16}, 4);
    b->Write(0, levels[1], 4);
    b->Play();
  }
  out = MixFrames(m2, 1);
  EXPECT_EQ(out[0], 20000);
  EXPECT_EQ(out[1], -20000);
}

TEST(AudioMixer, MonoPlaysCentredOnBothSides) {
  AudioMixer m;
  AudioBuffer* b = m.CreateBuffer({1, 44100, 16}, 8);
  const int16_t pcm[] = {100, -200, 300, -400};
  b->Write(0, pcm, 8);
  b->Play();
  std::vector<int16_t> out = MixFrames(m, 4);
  // Each mono sample appears on both sides at full level, not divided between them.
  EXPECT_EQ(out, (std::vector<int16_t>{100, 100, -200, -200, 300, 300, -400, -400}));
  EXPECT_EQ(b->Position(), 0u);  // one whole pass of 4 frames
}

// Zero crossings going up, per second.
double Frequency(const std::vector<int16_t>& stereo, size_t from, size_t frames) {
  int ups = 0;
  // Starts one frame in because each step looks back at the one before. Only the left side is
  // read.
  for (size_t f = from + 1; f < from + frames; ++f)
    if (stereo[2 * (f - 1)] < 0 && stereo[2 * f] >= 0) ++ups;
  // Over 20000 frames one crossing is worth about 2.2 Hz, so the 15 Hz tolerance used below allows
  // for a few miscounted crossings.
  return ups * 44100.0 / double(frames);
}

TEST(AudioMixer, OtherRatesAreResampledAndTheCursorMovesAtTheBufferRate) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
  } cases[] = {{22050, 2}, {48000, 1}, {32000, 2}, {11025, 1}};
  for (const Case& c : cases) {
    AudioMixer m;
    const uint32_t frames = c.rate;  // one second
    AudioBuffer* b = m.CreateBuffer({c.channels, c.rate, 16}, frames * c.channels * 2);
    ASSERT_NE(b, nullptr);
    std::vector<int16_t> pcm(size_t(frames) * c.channels);
    for (uint32_t i = 0; i < frames; ++i)
      for (int ch = 0; ch < c.channels; ++ch)
        pcm[i * c.channels + ch] = int16_t(16000 * std::sin(2 * M_PI * 1000.0 * i / c.rate));
    b->Write(0, pcm.data(), uint32_t(pcm.size() * 2));
    plat::WakeSignal wake;
    // The byte offset of the middle frame: for 48000 Hz mono, 24000 frames * 2 bytes = 48000.
    const uint32_t half[] = {frames / 2 * c.channels * 2};
    b->SetNotifications(half, 1, &wake);
    b->Play();
    std::vector<int16_t> out = MixFrames(m, 22050);  // half a second of output
    // The cursor has crossed the middle of the one-second buffer, give or
    // take the resampler's look-ahead.
    EXPECT_EQ(wake.Pending(), 1) << c.rate;
    const double pos = double(b->Position()) / (c.channels * 2);
    EXPECT_NEAR(pos, frames / 2.0, frames * 0.01 + 64) << c.rate;
    // The first 2000 output frames are left out, so that the resampler's start does not affect the
    // measurement.
    EXPECT_NEAR(Frequency(out, 2000, 20000), 1000.0, 15.0) << c.rate;
    double sum = 0;
    // Measures the right side, as Frequency covers the left. A sine of amplitude 16000 has a root
    // mean square of about 11314.
    for (size_t f = 2000; f < 22000; ++f) sum += double(out[2 * f + 1]) * out[2 * f + 1];
    EXPECT_NEAR(std::sqrt(sum / 20000), 16000 / std::sqrt(2.0), 300) << c.rate;
  }
}

// Tones and noise with headroom, so that no step of either resampler clips.
std::vector<int16_t> Signal(uint32_t frames, int channels, int rate, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int16_t> v(size_t(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double t = double(i) / rate;
      const double s = 0.3 * std::sin(2 * M_PI * (220 + 50 * c) * t) + 0.2 * std::sin(2 * M_PI * 3100 * t) +
                       0.1 * std::sin(2 * M_PI * 9000 * t) + 0.05 * (double(rng() % 2001) / 1000 - 1);
      v[size_t(i) * channels + c] = int16_t(std::lround(s * 32767));
    }
  return v;
}

// Mixes in pieces of awkward sizes, so that every loop's tail runs.
std::vector<int16_t> MixInPieces(AudioMixer& m, int frames) {
  static const int kPieces[] = {441, 1024, 7, 1, 300, 2};
  std::vector<int16_t> out;
  for (int done = 0, k = 0; done < frames; ++k) {
    const int n = std::min(kPieces[k % 6], frames - done);
    std::vector<int16_t> part = MixFrames(m, n);
    out.insert(out.end(), part.begin(), part.end());
    done += n;
  }
  return out;
}

// The mix of buffers at the output rate, sum by sum as it has always been
// made: each buffer's samples times its gain added in float in the order the
// buffers were made, then rounded half away from zero and saturated. Every
// form of the inner loops must give exactly this.
TEST(AudioMixer, OutputRateBuffersMixToTheSameBytesOnEveryProcessorPath) {
  struct Source {
    uint16_t channels;
    long volume;
    uint32_t frames;
  } sources[] = {{2, -602, 3001}, {1, 0, 1237}, {2, -1500, 4096}, {1, -37, 999}, {2, 0, 2205}};
  const int kFrames = 9000;
  std::vector<std::vector<int16_t>> pcm;
  for (size_t i = 0; i < std::size(sources); ++i)
    pcm.push_back(Signal(sources[i].frames, sources[i].channels, 44100, uint32_t(i + 1)));
  // Loud enough together to saturate now and then.
  std::vector<float> acc(size_t(kFrames) * 2, 0.0f);
  for (size_t i = 0; i < std::size(sources); ++i) {
    const Source& s = sources[i];
    const float gain = plat::GainFromHundredthsDb(s.volume);
    for (int f = 0; f < kFrames; ++f)
      for (int c = 0; c < 2; ++c)
        acc[size_t(f) * 2 + c] += float(pcm[i][(f % s.frames) * s.channels + (s.channels == 2 ? c : 0)]) * gain;
  }
  std::vector<int16_t> expect(acc.size());
  int saturated = 0;
  for (size_t i = 0; i < acc.size(); ++i) {
    const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
    saturated += v != acc[i];
    expect[i] = int16_t(int32_t(v + (v < 0 ? -0.5f : 0.5f)));
  }
  EXPECT_GT(saturated, 0);

  for (int level : {0, 1, 2}) {
    const int was = plat::mixk::LimitLevel(level);
    AudioMixer m;
    for (size_t i = 0; i < std::size(sources); ++i) {
      AudioBuffer* b = m.CreateBuffer({sources[i].channels, 44100, 16}, uint32_t(pcm[i].size() * 2));
      b->Write(0, pcm[i].data(), uint32_t(pcm[i].size() * 2));
      b->SetVolume(sources[i].volume);
      b->Play();
    }
    EXPECT_EQ(MixInPieces(m, kFrames), expect) << "level " << level;
    plat::mixk::LimitLevel(was);
  }
}

// What libswresample makes of the whole buffer in one go, 16-bit out, with
// the settings the mixer has always used for other rates.
std::vector<int16_t> SwrReference(const std::vector<int16_t>& in, int channels, int rate) {
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels);
  SwrContext* swr = nullptr;
  swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, 44100, &layout, AV_SAMPLE_FMT_S16, rate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  av_opt_set_int(swr, "filter_size", 16, 0);
  av_opt_set_int(swr, "linear_interp", 0, 0);
  av_opt_set_sample_fmt(swr, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
  EXPECT_GE(swr_init(swr), 0);
  const int inFrames = int(in.size()) / channels;
  std::vector<int16_t> out(size_t(inFrames * 44100LL / rate + 64) * channels);
  const uint8_t* ip = reinterpret_cast<const uint8_t*>(in.data());
  uint8_t* op = reinterpret_cast<uint8_t*>(out.data());
  const int made = swr_convert(swr, &op, int(out.size()) / channels, &ip, inFrames);
  swr_free(&swr);
  out.resize(size_t(std::max(made, 0)) * channels);
  return out;
}

// Buffers at other rates are no longer rounded to 16 bits between the
// resampler and the mix, and 22,050 Hz ones are doubled by the mixer's own
// filter: the output stays within one step of what it was, the frames that
// are input frames of a doubled buffer exactly so. Played twice, for the
// start after a rewind.
TEST(AudioMixer, ResampledBuffersStayWithinOneStepOfTheirFormerOutput) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
  } cases[] = {{22050, 1}, {22050, 2}, {48000, 1}, {32000, 2}, {11025, 1}};
  for (const Case& c : cases) {
    const uint32_t frames = c.rate / 2;
    const std::vector<int16_t> pcm = Signal(frames, c.channels, int(c.rate), c.rate);
    // The mono voice plays on both sides; compare one side against its channel.
    std::vector<int16_t> ref = SwrReference(pcm, c.channels, int(c.rate));
    const int outFrames = int(uint64_t(frames - 64) * 44100 / c.rate);  // inside the first pass
    ASSERT_GE(ref.size(), size_t(outFrames) * c.channels);
    std::vector<int16_t> first;
    for (int level : {2, 1, 0}) {
      const int was = plat::mixk::LimitLevel(level);
      AudioMixer m;
      AudioBuffer* b = m.CreateBuffer({c.channels, c.rate, 16}, frames * c.channels * 2);
      ASSERT_NE(b, nullptr);
      b->Write(0, pcm.data(), frames * c.channels * 2);
      b->Play();
      for (int pass = 0; pass < 2; ++pass) {
        const std::vector<int16_t> out = MixInPieces(m, outFrames);
        int worst = 0, exactMisses = 0;
        for (int f = 0; f < outFrames; ++f)
          for (int side = 0; side < 2; ++side) {
            const int want = ref[size_t(f) * c.channels + (c.channels == 2 ? side : 0)];
            const int d = std::abs(out[size_t(f) * 2 + side] - want);
            worst = std::max(worst, d);
            if (c.rate == 22050 && f % 2 == 0 && d != 0) ++exactMisses;
          }
        EXPECT_LE(worst, 1) << c.rate << " Hz, " << c.channels << " ch, pass " << pass;
        EXPECT_EQ(exactMisses, 0) << c.rate << " Hz, " << c.channels << " ch";
        // Every processor path doubles to the same floats.
        if (c.rate == 22050) {
          if (first.empty()) first = out;
          else EXPECT_EQ(out, first) << "level " << level;
        }
        b->Stop();
        b->SetPosition(0);
        b->Play();
      }
      plat::mixk::LimitLevel(was);
    }
  }
}

TEST(AudioMixer, WakeSignalCountsEveryPostAndQuits) {
  plat::WakeSignal wake;
  for (int i = 0; i < 3; ++i) wake.Post();
  int handled = 0;
  std::thread feeder([&] {
    while (wake.Wait() == plat::WakeSignal::kWake) ++handled;
  });
  // Waits before quitting, so the count does not depend on what Quit does with wakes still
  // pending.
  EXPECT_TRUE(plat::WaitAllWakesHandled(5000));
  wake.Quit();
  // handled is a plain int written by the feeder; only the join makes it right to read it here.
  feeder.join();
  EXPECT_EQ(handled, 3);
}

}  // namespace
