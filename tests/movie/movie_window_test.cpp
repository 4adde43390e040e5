// The movie decoder: length, pictures on the clock, the sound through the
// mixer, the end reached exactly, and files that do not play.
#include "platform/movie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "movie/movie_fixture.h"
#include "platform/audio.h"

namespace {

using plat::MovieWindow;

// Adds a player loop that stands in for the sound device and the window's refresh timer. The clock
// moves only when that loop moves it, so the checks can name exact moments.
class MovieWindowTest : public MovieDirTest {
 protected:
  // Runs the movie on the virtual clock in 10 ms steps up to `untilMs` after
  // the start, mixing as the device would; returns the sound mixed.
  std::vector<int16_t> Play(MovieWindow& m, plat::AudioMixer* mixer, uint32_t untilMs,
                            std::vector<uint32_t>* centreAt = nullptr) {
    std::vector<int16_t> out;
    const uint32_t t0 = plat::TimeMs();
    // 441 stereo frames, 882 samples, are 10 ms at 44,100 Hz and match the clock step below.
    std::vector<int16_t> chunk(441 * 2);
    while (uint32_t(plat::TimeMs() - t0) < untilMs) {
      plat::AdvanceVirtualTime(10);
      if (mixer) {
        mixer->Mix(chunk.data(), 441);
        // Wakes raised by the mix must be handled before the next step, or the result would depend
        // on how fast real threads run.
        EXPECT_TRUE(plat::WaitAllWakesHandled(5000));
        out.insert(out.end(), chunk.begin(), chunk.end());
      }
      m.Refresh();
      // An empty picture is recorded as 0xFFFFFFFF, which no real pixel can equal because its top
      // byte is masked off.
      if (centreAt)
        centreAt->push_back(m.Picture().empty() ? 0xFFFFFFFFu
                                                : m.Picture()[size_t(m.Height() / 2) * size_t(m.Width()) +
                                                              size_t(m.Width() / 2)] & 0xFFFFFFu);
    }
    return out;
  }
};

TEST_F(MovieWindowTest, PicturesFollowTheClockAndTheEndIsReachedExactly) {
  const std::string path = Clip("clip.mpg", ThreeColours());
  auto m = MovieWindow::Create(nullptr, path, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->Length(), 3000, 60);
  EXPECT_EQ(m->Width(), 160);
  EXPECT_EQ(m->Height(), 120);
  EXPECT_TRUE(m->SetZoom(100));
  EXPECT_EQ(m->Position(), 0);
  ASSERT_TRUE(m->PlayFrom(0));
  EXPECT_FALSE(m->PlayFrom(0));  // once

  // Sample i is taken after the clock has moved, at (i + 1) * 10 ms: index 98 is 990 ms, just
  // before red gives way to green at 1000 ms, and index 250 is 2510 ms, inside the blue second.
  std::vector<uint32_t> centre;  // one sample every 10 ms
  Play(*m, nullptr, 2900, &centre);
  ASSERT_EQ(centre.size(), 290u);
  EXPECT_TRUE(Near(centre[50], 0xE02020)) << std::hex << centre[50];
  EXPECT_TRUE(Near(centre[98], 0xE02020)) << std::hex << centre[98];
  EXPECT_TRUE(Near(centre[150], 0x20E020)) << std::hex << centre[150];
  EXPECT_TRUE(Near(centre[250], 0x2020E0)) << std::hex << centre[250];
  EXPECT_LT(m->Position(), m->Length() - 16);  // the last frame is still due

  // Play counts from its own call, so this continues from 2900 ms to 3050 ms.
  Play(*m, nullptr, 150);  // past the last frame's end
  EXPECT_EQ(m->Position(), m->Length());
  // Three runs of 25 frames. A frame skipped or drawn twice would change the count.
  EXPECT_EQ(m->FramesShown(), 75);  // every frame was drawn once
}

TEST_F(MovieWindowTest, SoundIsResampledIntoTheMixerInTime) {
  moviegen::ClipSpec spec = ThreeColours();
  spec.sampleRate = 48000;  // the output runs at 44,100
  spec.toneHz = 441.0;
  const std::string path = Clip("tone.mpg", spec);
  plat::AudioMixer mixer;
  auto m = MovieWindow::Create(nullptr, path, &mixer);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->HasSound());
  ASSERT_TRUE(m->PlayFrom(0));
  const std::vector<int16_t> out = Play(*m, &mixer, 3600);
  const size_t frames = out.size() / 2;
  ASSERT_EQ(frames, 360u * 441u);

  // Where the tone is, on the left channel.
  size_t first = frames, last = 0;
  // `first` starts at `frames` and can only shrink, so the assertion after the loop also proves
  // that some loud sample was found.
  for (size_t i = 0; i < frames; ++i)
    if (std::abs(out[i * 2]) > 3000) {
      first = std::min(first, i);
      last = i;
    }
  ASSERT_LT(first, frames);
  EXPECT_LT(first, 44100u * 60 / 1000);                // starts with the pictures
  // 44.1 frames make a millisecond, so the distance in frames becomes a duration.
  EXPECT_NEAR(double(last - first) / 44.1, 3000, 60);  // lasts as long as they do
  // The pitch survives the rate change: 441 Hz is 882 sign changes a second.
  int crossings = 0;
  // Counts over the second second only, clear of the start and end of the tone; the extra 1 leaves
  // a previous sample to compare with. Without resampling, 48,000 Hz data played at 44,100 would
  // drop to about 405 Hz and give some 810 changes.
  for (size_t i = 44100 + 1; i < 2 * 44100; ++i)
    if ((out[i * 2] >= 0) != (out[(i - 1) * 2] >= 0)) ++crossings;
  EXPECT_NEAR(crossings, 882, 6);
  // Both channels carry it, and nothing is left playing after the end.
  EXPECT_NEAR(out[44100 * 2 + 1], out[44100 * 2], 16);
  // Frame 145,530 is 3300 ms, about 300 ms after the clip ends; from there on the output must be
  // exactly silent.
  for (size_t i = 3300 * 441 / 10; i < frames; ++i) ASSERT_EQ(out[i * 2], 0) << i;
  EXPECT_EQ(m->Position(), m->Length());
}

// One second of pictures with two seconds of sound: the length follows the longer one. At 1500 ms
// the pictures are over but the position must still be short of the end; 700 ms more passes it.
TEST_F(MovieWindowTest, SoundLongerThanThePicturesIsPlayedToItsEnd) {
  moviegen::ClipSpec spec;
  spec.runs = {{0x808080, 25}};
  spec.soundMs = 2000;
  const std::string path = Clip("long.mpg", spec);
  plat::AudioMixer mixer;
  auto m = MovieWindow::Create(nullptr, path, &mixer);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->Length(), 2000, 60);
  ASSERT_TRUE(m->PlayFrom(0));
  Play(*m, &mixer, 1500);
  EXPECT_LT(m->Position(), m->Length() - 16);
  Play(*m, &mixer, 700);
  EXPECT_EQ(m->Position(), m->Length());
}

TEST_F(MovieWindowTest, SoundOnlyMovieEnds) {
  moviegen::ClipSpec spec;
  // With no picture runs the picture stays empty throughout, so the end has to come from the sound
  // alone.
  spec.runs.clear();
  spec.soundMs = 800;
  const std::string path = Clip("sound.mpg", spec);
  plat::AudioMixer mixer;
  auto m = MovieWindow::Create(nullptr, path, &mixer);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->Length(), 800, 60);
  ASSERT_TRUE(m->PlayFrom(0));
  Play(*m, &mixer, 1000);
  EXPECT_TRUE(m->Picture().empty());
  EXPECT_EQ(m->Position(), m->Length());
}

TEST_F(MovieWindowTest, FilesThatDoNotPlayAreRefused) {
  EXPECT_EQ(MovieWindow::Create(nullptr, plat::GetCurrentDir() + "\\none.mpg", nullptr), nullptr);
  EXPECT_EQ(MovieWindow::Create(nullptr, Put("empty.mpg", ""), nullptr), nullptr);
  std::string noise(20000, '\0');
  uint32_t x = 12345;
  // A generator with a fixed seed gives the same bytes on every run. Unsigned arithmetic wraps,
  // and the top byte is used because the low bits of such a generator repeat quickly.
  for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
  EXPECT_EQ(MovieWindow::Create(nullptr, Put("noise.mpg", noise), nullptr), nullptr);
  std::filesystem::create_directory(dir_ + "/dir.mpg");
  // The directory is made without Clip or Put, so the listings have to be dropped by hand.
  plat::ForgetDirectoryListings();
  EXPECT_EQ(MovieWindow::Create(nullptr, plat::GetCurrentDir() + "\\dir.mpg", nullptr), nullptr);
}

TEST_F(MovieWindowTest, DamagedMiddleStillPlaysToTheEnd) {
  Clip("good.mpg", ThreeColours());
  std::string bytes = Bytes("good.mpg");
  ASSERT_GT(bytes.size(), 4000u);
  // Overwrites the stretch from a third to a half of the file in place: the start stays intact, so
  // the movie still opens, and the size does not change.
  for (size_t i = bytes.size() / 3; i < bytes.size() / 2; ++i) bytes[i] = char(i * 7);
  const std::string path = Put("bad.mpg", bytes);
  plat::AudioMixer mixer;
  auto m = MovieWindow::Create(nullptr, path, &mixer);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->PlayFrom(0));
  Play(*m, &mixer, 3500);
  EXPECT_EQ(m->Position(), m->Length());
}

TEST_F(MovieWindowTest, TruncatedFileEndsWhereItsDataEnds) {
  Clip("good.mpg", ThreeColours());
  std::string bytes = Bytes("good.mpg");
  bytes.resize(bytes.size() / 2);
  const std::string path = Put("cut.mpg", bytes);
  auto m = MovieWindow::Create(nullptr, path, nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->PlayFrom(0));
  Play(*m, nullptr, 3500);
  // The length itself is not pinned down; what matters is that the position reaches it, so a
  // player waiting for the end is not left hanging.
  EXPECT_EQ(m->Position(), m->Length());
}

// Nothing takes the sound: it must not pile up and hold back the pictures.
TEST_F(MovieWindowTest, WithoutASoundOutputALongMovieEnds) {
  moviegen::ClipSpec spec;
  spec.runs = {{0x808080, 125}, {0x2020E0, 25}};  // 6 s, with sound
  const std::string path = Clip("long.mpg", spec);
  auto m = MovieWindow::Create(nullptr, path, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->HasSound());
  EXPECT_NEAR(m->Length(), 6000, 60);
  ASSERT_TRUE(m->PlayFrom(0));
  std::vector<uint32_t> centre;
  Play(*m, nullptr, 5900, &centre);
  EXPECT_TRUE(Near(centre.back(), 0x2020E0)) << std::hex << centre.back();
  EXPECT_LT(m->Position(), m->Length() - 16);
  Play(*m, nullptr, 200);
  EXPECT_EQ(m->Position(), m->Length());
}

// The pictures wait for the sound to reach the speaker, and so does the end.
TEST_F(MovieWindowTest, PicturesKeepToTheOutputLatency) {
  moviegen::ClipSpec spec = ThreeColours();
  const std::string path = Clip("clip.mpg", spec);
  for (const int latency : {0, 50}) {
    SCOPED_TRACE(latency);
    plat::AudioMixer mixer;
    mixer.SetOutputLatencyMs(latency);
    auto m = MovieWindow::Create(nullptr, path, &mixer);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->PlayFrom(0));
    std::vector<uint32_t> centre;  // centre[i] at (i + 1) * 10 ms
    Play(*m, &mixer, 3030, &centre);
    // Red until 1000 ms of the movie's time, then green.
    const size_t green = size_t(1000 + latency) / 10 + 1;
    EXPECT_TRUE(Near(centre[green - 3], 0xE02020)) << std::hex << centre[green - 3];
    EXPECT_TRUE(Near(centre[green + 1], 0x20E020)) << std::hex << centre[green + 1];
    if (latency > 0) {
      EXPECT_LT(m->Position(), m->Length() - 16);
    }
    Play(*m, &mixer, 30 + uint32_t(latency));
    EXPECT_EQ(m->Position(), m->Length());
  }
}

// The bare picture stream states no length: it is found aside while the
// movie plays, and the end is reached whether it is found yet or not.
TEST_F(MovieWindowTest, LengthNotStatedIsFoundWhilePlaying) {
  moviegen::ClipSpec spec = ThreeColours();
  spec.container = "mpeg1video";
  spec.sampleRate = 0;
  const std::string path = Clip("bare.mpg", spec);
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "found" : "still looking");
    plat::SetMovieLengthScanHeld(true);
    auto m = MovieWindow::Create(nullptr, path, nullptr);  // does not read the file through
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Length(), MovieWindow::kLengthUnknown);
    ASSERT_TRUE(m->PlayFrom(0));
    Play(*m, nullptr, 1000);
    EXPECT_NEAR(m->Position(), 1000, 20);
    if (found) {
      plat::SetMovieLengthScanHeld(false);
      for (int i = 0; i < 1000 && m->Length() == MovieWindow::kLengthUnknown; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_NEAR(m->Length(), 3000, 60);
    }
    Play(*m, nullptr, 1900);
    EXPECT_LT(m->Position(), m->Length() - 16);
    Play(*m, nullptr, 200);
    EXPECT_EQ(m->Position(), m->Length());
    EXPECT_EQ(m->FramesShown(), 75);
  }  // destroyed with its scan still held: it is let go
  plat::SetMovieLengthScanHeld(false);
}

// The mixer outlives both movies. One is destroyed during play and one before it starts, and the
// mix afterwards must be pure silence in both channels.
TEST_F(MovieWindowTest, DestroyedWhilePlaying) {
  const std::string path = Clip("clip.mpg", ThreeColours());
  plat::AudioMixer mixer;
  {
    auto m = MovieWindow::Create(nullptr, path, &mixer);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->PlayFrom(0));
    Play(*m, &mixer, 300);
  }
  {
    auto m = MovieWindow::Create(nullptr, path, &mixer);  // never started
    ASSERT_NE(m, nullptr);
  }
  std::vector<int16_t> chunk(441 * 2);
  mixer.Mix(chunk.data(), 441);  // no buffer is left behind
  for (int16_t s : chunk) ASSERT_EQ(s, 0);
}

}  // namespace
