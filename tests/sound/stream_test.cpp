// The streaming buffer over the headless device: what it plays, how it
// loops, when it stops itself, and how it is torn down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "sound/stream_buffer.h"
#include "sound/whole_sound_buffer.h"
#include "sound_fixtures.h"

namespace {

constexpr int kSegFrames = 8269;  // 33,076 bytes of 44,100 Hz stereo

// A counting pattern, different on each side and never 0, so silence and
// any jump show.
int16_t Pattern(int64_t frame, int ch) { return int16_t(1 + (frame * 7 + ch * 3) % 30001); }

// A decoder of `frames` pattern frames; the stream may end early at
// `dataFrames`, and reads can be held at a gate.
class FakeDecoder : public CSoundDecoder {
 public:
  FakeDecoder(int frames, int dataFrames = -1)
      : frames_(frames), data_(dataFrames < 0 ? frames : dataFrames) {}
  void Close() override {}
  bool IsOpen() override { return true; }
  bool Read(void* dst, int bytes, int* got) override {
    if (onRead_) onRead_();
    {
      std::unique_lock<std::mutex> lock(mu_);
      inRead_ = true;
      cv_.notify_all();
      cv_.wait(lock, [this] { return !held_; });
      inRead_ = false;
    }
    int16_t* out = static_cast<int16_t*>(dst);
    int n = 0;
    while (n + 4 <= bytes && pos_ < data_) {
      out[n / 2] = Pattern(pos_, 0);
      out[n / 2 + 1] = Pattern(pos_, 1);
      ++pos_;
      n += 4;
    }
    if (n < bytes) eof_ = true;
    *got = n;
    reads_++;
    return true;
  }
  bool Seek(int sample) override {
    if (sample < 0 || sample > frames_) return false;
    pos_ = sample;
    eof_ = false;
    return true;
  }
  int Tell() override { return int(pos_); }
  bool IsEof() override { return eof_; }
  void GetFormat(SPcmFormat* out) override {
    *out = SPcmFormat{1, 2, 44100, 176400, 4, 16};
  }
  int GetTotalSamples() override { return frames_; }
  int GetLoopStart() override { return 0; }
  int GetLoopEnd() override { return frames_; }
  int GetLoopCount() override { return loops_; }
  bool IsLong() override { return frames_ > 44100; }

  void SetLoops(int n) { loops_ = n; }
  void OnRead(std::function<void()> fn) { onRead_ = std::move(fn); }
  void Hold(bool held) {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = held;
    cv_.notify_all();
  }
  void WaitInRead() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return inRead_; });
  }
  int Reads() const { return reads_; }

 private:
  int frames_;
  int64_t data_;
  int64_t pos_ = 0;
  bool eof_ = false;
  int loops_ = 0;
  std::atomic<int> reads_{0};
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_ = false;
  bool inRead_ = false;
  std::function<void()> onRead_;
};

class StreamTest : public soundtest::GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    plat::UseVirtualClock(true);  // the device's clock stands still: only Pump mixes
    device_ = plat::OpenAudioDevice();
    ASSERT_NE(device_, nullptr);
    plat::SetHeadlessAudioKeep(true);
    plat::TakeHeadlessAudio();
  }
  void TearDown() override {
    plat::SetHeadlessAudioKeep(false);
    device_.reset();
    plat::UseVirtualClock(false);
    GameDirTest::TearDown();
  }

  // Pumps in 10 ms steps until `frames` are mixed or the buffer stops;
  // returns the frames mixed when it was seen stopped (or -1).
  int64_t PumpUntilStopped(CStreamSoundBuffer& b, int64_t frames) {
    for (int64_t done = 0; done < frames; done += 441) {
      plat::PumpHeadlessAudio(441);
      if (!b.IsPlaying()) return done + 441;
    }
    return -1;
  }

  static void ExpectPattern(const std::vector<int16_t>& out, int64_t from, int64_t to,
                            int64_t period, int64_t offset = 0) {
    for (int64_t f = from; f < to; ++f)
      for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ(out[size_t(2 * f + ch)], Pattern((f - offset) % period, ch))
            << "frame " << f;
  }
  static void ExpectSilence(const std::vector<int16_t>& out, int64_t from, int64_t to) {
    for (int64_t f = from; f < to && 2 * f < int64_t(out.size()); ++f)
      ASSERT_EQ(out[size_t(2 * f)] | out[size_t(2 * f + 1)], 0) << "frame " << f;
  }

  std::unique_ptr<plat::AudioDevice> device_;
};

TEST_F(StreamTest, SegmentSizeFollowsTheFormat) {
  struct Case {
    uint32_t align, rate, segment;
  } cases[] = {{4, 44100, 33076}, {2, 44100, 16538}, {4, 22050, 16540}, {4, 48000, 36000},
               {2, 8000, 3000}};
  for (const Case& c : cases)
    EXPECT_EQ(CStreamSoundBuffer::SegmentBytesFor(c.align, c.rate), c.segment) << c.rate;
  FakeDecoder d(100);
  CStreamSoundBuffer b;
  EXPECT_FALSE(b.Create(nullptr, &d));
  EXPECT_FALSE(b.IsCreated());
  ASSERT_TRUE(b.Create(device_.get(), &d));
  EXPECT_TRUE(b.IsCreated());
  EXPECT_EQ(b.BufferBytes(), 16u * 33076u);
  EXPECT_FALSE(b.Create(device_.get(), &d));
}

// Sounds played once: all of the sound, then silence, and the buffer stops
// itself at the segment boundary after its last segment with sound.
TEST_F(StreamTest, PlayedOnceStopsAtTheBoundaryAfterItsLastSound) {
  struct Case {
    const char* what;
    int frames;      // announced
    int dataFrames;  // what the stream really holds
    int loops;
    int soundFrames;  // heard
    int stopBoundary;  // segments
  } cases[] = {
      {"short", 20000, 20000, 0, 20000, 3},
      {"empty", 0, 0, 0, 0, 1},
      {"three passes", 12000, 12000, 2, 36000, 5},
      {"longer than the ring", 200000, 200000, 0, 200000, 25},
      // A stream that ends before its announced length still stops.
      {"ends early", 50000, 20000, 0, 20000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDecoder d(c.frames, c.dataFrames);
    d.SetLoops(c.loops);
    CStreamSoundBuffer b;
    ASSERT_TRUE(b.Create(device_.get(), &d));
    plat::TakeHeadlessAudio();
    ASSERT_TRUE(b.Play());
    EXPECT_TRUE(b.IsPlaying());
    const int64_t boundary = int64_t(c.stopBoundary) * kSegFrames;
    const int64_t stopped = PumpUntilStopped(b, boundary + 44100);
    // Seen stopped in the 10 ms step that consumed the boundary.
    EXPECT_EQ(stopped, (boundary / 441 + 1) * 441);
    const std::vector<int16_t> out = plat::TakeHeadlessAudio();
    ExpectPattern(out, 0, c.soundFrames, c.frames ? c.frames : 1);
    ExpectSilence(out, c.soundFrames, int64_t(out.size() / 2));
  }
}

TEST_F(StreamTest, EndlessLoopIsSeamless) {
  FakeDecoder d(10007);
  d.SetLoops(-1);
  CStreamSoundBuffer b;
  ASSERT_TRUE(b.Create(device_.get(), &d));
  plat::TakeHeadlessAudio();
  ASSERT_TRUE(b.Play());
  EXPECT_EQ(PumpUntilStopped(b, 5 * 44100), -1);  // five seconds, nearly two rings
  const std::vector<int16_t> out = plat::TakeHeadlessAudio();
  ExpectPattern(out, 0, 5 * 44100, 10007);

  // Playing again starts from the top.
  ASSERT_TRUE(b.Play());
  plat::PumpHeadlessAudio(441);
  ExpectPattern(plat::TakeHeadlessAudio(), 0, 441, 10007);
}

TEST_F(StreamTest, StopHoldsAndVolumeIsRefusedOutOfRange) {
  FakeDecoder d(100000);
  CStreamSoundBuffer b;
  ASSERT_TRUE(b.Create(device_.get(), &d));
  ASSERT_TRUE(b.Play());
  plat::PumpHeadlessAudio(441);
  ASSERT_TRUE(b.Stop());
  EXPECT_FALSE(b.IsPlaying());
  long v = 1;
  ASSERT_TRUE(b.GetVolume(&v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(b.SetVolume(-602));
  EXPECT_FALSE(b.SetVolume(200));
  ASSERT_TRUE(b.GetVolume(&v));
  EXPECT_EQ(v, -602);
}

TEST_F(StreamTest, OggStreamedThroughTheRingMatchesVorbisfile) {
  struct Case {
    const char* name;
    bool archived;  // a member of se.dat, between other members
    oggenc::Pcm pcm;
  } cases[] = {
      {"long.ogg", false, oggenc::Chirp(100, 5000, 44100 * 4, 44100, 2)},  // longer than the ring
      {"short.ogg", false, oggenc::Noise(9000, 44100, 2, 0.3)},
      {"member.ogg", true, oggenc::Chirp(3000, 200, 44100 * 3, 44100, 2)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> ogg = soundtest::EncodeOrDie(c.pcm);
    const std::vector<int16_t> expect = soundtest::DecodeStraight(ogg);
    std::string path;
    if (c.archived) {
      const std::vector<uint8_t> other = soundtest::EncodeOrDie(oggenc::Tone(880, 20000));
      Put("se.dat", soundtest::MakeArchive({{"a.ogg", other}, {c.name, ogg}, {"b.ogg", other}}));
      path = std::string("C:\\GAME\\se\\") + c.name;
    } else {
      Put(std::string("bgm/") + c.name, ogg);
      path = std::string("C:\\GAME\\bgm\\") + c.name;
    }
    COggDecoder d;
    ASSERT_TRUE(d.Open(path.c_str()));
    CStreamSoundBuffer b;
    ASSERT_TRUE(b.Create(device_.get(), &d));
    plat::TakeHeadlessAudio();
    ASSERT_TRUE(b.Play());
    EXPECT_GT(PumpUntilStopped(b, int64_t(expect.size() / 2) + 3 * kSegFrames), 0);
    std::vector<int16_t> out = plat::TakeHeadlessAudio();
    ASSERT_GE(out.size(), expect.size());
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), out.begin()));
    ExpectSilence(out, int64_t(expect.size() / 2), int64_t(out.size() / 2));
  }
}

TEST_F(StreamTest, OggLoopWrapsWithoutAGap) {
  const std::vector<uint8_t> ogg = soundtest::EncodeOrDie(oggenc::Tone(441, 13000, 44100, 2));
  const std::vector<int16_t> once = soundtest::DecodeStraight(ogg);
  Put("bgm/loop.ogg", ogg);
  COggDecoder d;
  ASSERT_TRUE(d.Open("C:\\GAME\\bgm\\loop.ogg"));
  d.SetLoopCount(-1);
  CStreamSoundBuffer b;
  ASSERT_TRUE(b.Create(device_.get(), &d));
  plat::TakeHeadlessAudio();
  ASSERT_TRUE(b.Play());
  plat::PumpHeadlessAudio(4 * 44100);
  const std::vector<int16_t> out = plat::TakeHeadlessAudio();
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], once[i % once.size()]) << i;
}

TEST_F(StreamTest, DestroyingDuringARefillWaitsForItAndTheFeeder) {
  auto d = std::make_unique<FakeDecoder>(1000000);
  auto b = std::make_unique<CStreamSoundBuffer>();
  ASSERT_TRUE(b->Create(device_.get(), d.get()));
  ASSERT_TRUE(b->Play());
  const int readsBefore = d->Reads();
  d->Hold(true);
  // Mix straight from the mixer: the headless pump would wait for the feeder.
  std::vector<int16_t> out(2 * (kSegFrames + 1));
  device_->Mixer().Mix(out.data(), kSegFrames + 1);
  d->WaitInRead();
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    b.reset();
    destroyed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(destroyed);  // held up by the refill in progress
  d->Hold(false);
  destroyer.join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(d->Reads(), readsBefore + 1);  // the refill finished, no other began
}

TEST_F(StreamTest, AFeederToldToQuitRefillsNothingMore) {
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "quit and wait" : "quit only");
    FakeDecoder d(1000000);
    CStreamSoundBuffer b;
    ASSERT_TRUE(b.Create(device_.get(), &d));
    ASSERT_TRUE(b.Play());
    plat::PumpHeadlessAudio(2 * kSegFrames);
    const int reads = d.Reads();
    EXPECT_GT(reads, 15);  // the lead, then one refill a boundary
    if (wait) {
      EXPECT_EQ(b.QuitFeederAndWait(), 0);
      EXPECT_EQ(b.QuitFeederAndWait(), 0);  // nothing left to wait for
    } else {
      b.SignalFeederQuit();
    }
    plat::PumpHeadlessAudio(4 * kSegFrames);
    EXPECT_EQ(d.Reads(), reads);
    EXPECT_TRUE(b.IsPlaying());  // the ring still plays what it holds
  }
}

TEST_F(StreamTest, TheFeederCannotWaitForItself) {
  FakeDecoder d(1000000);
  CStreamSoundBuffer b;
  ASSERT_TRUE(b.Create(device_.get(), &d));
  ASSERT_TRUE(b.Play());  // the lead is decoded here, on this thread
  std::atomic<int> answer{-1};
  d.OnRead([&] {
    if (answer < 0) answer = b.QuitFeederAndWait();
  });
  plat::PumpHeadlessAudio(kSegFrames + 1);  // one boundary: one refill on the feeder
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(b.QuitFeederAndWait(), 0);
  d.OnRead(nullptr);
}

TEST_F(StreamTest, AWholeSoundPlaysOnceOrLoopsByTheDecodersCount) {
  for (int loops : {0, 2, -1}) {
    SCOPED_TRACE(loops);
    FakeDecoder d(10007);
    d.SetLoops(loops);
    CWholeSoundBuffer b;
    EXPECT_FALSE(b.Play());  // not made yet
    EXPECT_FALSE(b.Create(nullptr, &d));
    ASSERT_TRUE(b.Create(device_.get(), &d));
    EXPECT_FALSE(b.Create(device_.get(), &d));
    EXPECT_EQ(b.Bytes(), 10007u * 4);
    plat::TakeHeadlessAudio();
    ASSERT_TRUE(b.Play());
    plat::PumpHeadlessAudio(3 * 10007 + 500);
    const std::vector<int16_t> out = plat::TakeHeadlessAudio();
    if (loops < 0) {
      EXPECT_TRUE(b.IsPlaying());
      ExpectPattern(out, 0, 3 * 10007 + 500, 10007);
    } else {
      // Only an endless count loops; any other plays the sound once.
      EXPECT_FALSE(b.IsPlaying());
      ExpectPattern(out, 0, 10007, 10007);
      ExpectSilence(out, 10007, int64_t(out.size() / 2));
    }
    ASSERT_TRUE(b.SetVolume(-602));
    long v = 0;
    ASSERT_TRUE(b.GetVolume(&v));
    EXPECT_EQ(v, -602);
    EXPECT_FALSE(b.SetVolume(10));
    // Played again from the top.
    ASSERT_TRUE(b.Play());
    plat::PumpHeadlessAudio(441);
    EXPECT_NE(plat::TakeHeadlessAudio()[0], 0);
    EXPECT_TRUE(b.Stop());
    EXPECT_FALSE(b.IsPlaying());
  }
}

TEST_F(StreamTest, AWholeSoundRefusesNoLengthAndKeepsSilenceForWhatTheStreamLacks) {
  FakeDecoder empty(0);
  CWholeSoundBuffer none;
  EXPECT_FALSE(none.Create(device_.get(), &empty));
  EXPECT_FALSE(none.IsCreated());
  FakeDecoder huge(int(CWholeSoundBuffer::kMaxBytes / 4) + 1);
  CWholeSoundBuffer tooLong;
  EXPECT_FALSE(tooLong.Create(device_.get(), &huge));

  FakeDecoder early(20000, 5000);  // announces 20000 frames, holds 5000
  CWholeSoundBuffer b;
  ASSERT_TRUE(b.Create(device_.get(), &early));
  plat::TakeHeadlessAudio();
  ASSERT_TRUE(b.Play());
  plat::PumpHeadlessAudio(21000);
  const std::vector<int16_t> out = plat::TakeHeadlessAudio();
  ExpectPattern(out, 0, 5000, 20000);
  ExpectSilence(out, 5000, int64_t(out.size() / 2));
  EXPECT_FALSE(b.IsPlaying());
}

}  // namespace
