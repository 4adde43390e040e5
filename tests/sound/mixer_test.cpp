// The mixer core, driven directly: cursor, looping, notifications, volume,
// saturation, mono and resampling.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio.h"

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
