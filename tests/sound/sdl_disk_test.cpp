// The real SDL backend, through SDL's "disk" audio driver, which writes what
// the device is given to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/backend.h"

namespace {

// Sets an environment variable for the scope and puts back the old value.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying the text, so the name must outlive the object; the
  // callers pass literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied before setenv runs, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Tells an unset variable from one set to an empty string, so the destructor knows whether to
  // unset or restore.
  bool had_ = false;
  std::string old_;
};

// Values run from 100 to 20110. None is 0, even at half level, so the first nonzero sample marks
// the start of playback.
int16_t Pattern(int frame, int ch) { return int16_t(100 + (frame * 11 + ch * 5) % 20011); }

TEST(SdlAudio, DiskDriverWritesTheMixedSamples) {
  const std::string file = "/tmp/korv_disk_audio_" + std::to_string(getpid()) + ".raw";
  // A leftover file must not be taken for this run's output.
  std::remove(file.c_str());
  std::vector<int16_t> out;
  constexpr int kFrames = 4410;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv target("SDL_DISKAUDIOFILE", file);
    plat::SetBackend(plat::Backend::kSdl);
    std::unique_ptr<plat::AudioDevice> device = plat::OpenAudioDevice();
    // The backend is global, so it is put back at once, before the skip below can leave the test.
    plat::SetBackend(plat::Backend::kHeadless);
    if (!device) GTEST_SKIP() << "SDL has no disk audio driver here";

    std::vector<int16_t> pcm(kFrames * 2);
    for (int f = 0; f < kFrames; ++f)
      for (int ch = 0; ch < 2; ++ch) pcm[f * 2 + ch] = Pattern(f, ch);
    plat::AudioBuffer* b = device->Mixer().CreateBuffer({2, 44100, 16}, kFrames * 4);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Write(0, pcm.data(), kFrames * 4));
    ASSERT_TRUE(b->SetVolume(-602));  // half
    ASSERT_TRUE(b->Play());
    // The buffer lasts 100 ms, so this leaves ample time for the more than one pass checked below.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Closes the device before the file is read, so nothing is still being written to it.
    device.reset();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.resize(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
  }
  std::remove(file.c_str());

  // Silence until the buffer started, then the looping pattern at half level.
  size_t start = 0;
  while (start < out.size() && out[start] == 0) ++start;
  ASSERT_LT(start, out.size()) << "nothing but silence";
  // An even index is a left sample; an odd one would mean playback began in the middle of a frame.
  ASSERT_EQ(start % 2, 0u);
  const size_t frames = (out.size() - start) / 2;
  EXPECT_GT(frames, size_t(kFrames));  // more than one pass
  // Uses the platform's own gain function, so samples can be compared exactly: 100 becomes 50.
  const float gain = plat::GainFromHundredthsDb(-602);
  for (size_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < 2; ++ch)
      ASSERT_EQ(out[start + 2 * f + ch], int16_t(std::lround(Pattern(int(f % kFrames), ch) * gain)))
          << "frame " << f;
}

}  // namespace
