// The Ogg decoder over loose files and archive members.
#include <gtest/gtest.h>

#include "assets/packfile.h"
#include "sound/ogg_decoder.h"
#include "sound_fixtures.h"

namespace {

using soundtest::EncodeOrDie;
using soundtest::GameDirTest;

// Compares COggDecoder with a plain vorbisfile decode of the same bytes. Tests encode a signal in
// memory, place it below the temporary game directory with Put, loose or packed by MakeArchive,
// and open it through a C:\GAME path, where members of se.dat appear as files in a folder se.
// Refusals and the loop count are checked on decoders that hold no stream. The last test bypasses
// the decoder and drives the vorbisfile callbacks on an SOggSource it fills from the archive
// entry.
class OggDecoderTest : public GameDirTest {};

// Collects everything from the current position to the end. The buffer holds 6002 bytes, which is
// no multiple of a 4-byte stereo frame, so the decoder has to cope with a request that ends inside
// a frame. A failed read just ends the loop and shows up as a short result in the caller's
// comparison.
std::vector<int16_t> ReadAll(COggDecoder& d) {
  std::vector<int16_t> pcm;
  std::vector<int16_t> buf(3001);  // odd sizes on purpose
  int got = 0;
  while (d.Read(buf.data(), int(buf.size() * 2), &got) && got > 0) {
    pcm.insert(pcm.end(), buf.begin(), buf.begin() + got / 2);
    // Checked after the append, because the read that raises the end flag may also have delivered
    // the last samples.
    if (d.IsEof()) break;
  }
  return pcm;
}

TEST_F(OggDecoderTest, LooseFileAndArchiveMemberDecodeLikeVorbisfile) {
  const std::vector<uint8_t> tone = EncodeOrDie(oggenc::Chirp(200, 4000, 30000, 44100, 2));
  const std::vector<uint8_t> noise = EncodeOrDie(oggenc::Noise(20000, 22050, 1));
  const std::vector<int16_t> expectTone = soundtest::DecodeStraight(tone);
  const std::vector<int16_t> expectNoise = soundtest::DecodeStraight(noise);
  Put("bgm/tone.ogg", tone);
  // The noise member comes first and the tone second, so a read running past
  // the noise would see the tone's pages.
  Put("se.dat", soundtest::MakeArchive({{"noise.ogg", noise}, {"tone.ogg", tone}}));

  struct Case {
    const char* path;
    const std::vector<int16_t>* expect;
    int channels, rate;
  } cases[] = {{"C:\\GAME\\bgm\\tone.ogg", &expectTone, 2, 44100},
               {"C:\\GAME\\se\\noise.ogg", &expectNoise, 1, 22050},
               {"C:\\GAME\\se\\TONE.OGG", &expectTone, 2, 44100}};
  for (const Case& c : cases) {
    COggDecoder d;
    ASSERT_TRUE(d.Open(c.path)) << c.path;
    EXPECT_TRUE(d.IsOpen());
    SPcmFormat f;
    d.GetFormat(&f);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.sampleRate, uint32_t(c.rate));
    EXPECT_EQ(f.blockAlign, c.channels * 2);
    EXPECT_EQ(f.avgBytesPerSec, uint32_t(c.rate * c.channels * 2));
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(size_t(d.GetTotalSamples()) * c.channels, c.expect->size()) << c.path;
    EXPECT_EQ(d.GetLoopStart(), 0);
    EXPECT_EQ(d.GetLoopEnd(), d.GetTotalSamples());
    EXPECT_EQ(ReadAll(d), *c.expect) << c.path;
    EXPECT_TRUE(d.IsEof());

    // Seeking back clears the end flag and reads the same samples again;
    // seeking to the end lands on the member's end.
    ASSERT_TRUE(d.Seek(1000));
    EXPECT_FALSE(d.IsEof());
    EXPECT_EQ(d.Tell(), 1000);
    EXPECT_DOUBLE_EQ(d.GetTimePosition(), 1000.0 / c.rate);
    std::vector<int16_t> some(200);
    int got = 0;
    ASSERT_TRUE(d.Read(some.data(), 400, &got));
    EXPECT_EQ(got, 400);
    EXPECT_TRUE(std::equal(some.begin(), some.end(), c.expect->begin() + 1000 * c.channels));
    ASSERT_TRUE(d.Seek(d.GetTotalSamples()));
    EXPECT_EQ(d.Tell(), d.GetTotalSamples());
    ASSERT_TRUE(d.Read(some.data(), 400, &got));
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(d.IsEof());
    EXPECT_NEAR(d.GetTotalTime(), double(d.GetTotalSamples()) / c.rate, 1e-6);

    EXPECT_FALSE(d.Open(c.path));  // a decoder is opened once
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_FALSE(d.Read(some.data(), 400, &got));
    EXPECT_EQ(d.Tell(), 0);
  }
}

TEST_F(OggDecoderTest, RefusesWhatVorbisfileCannotStream) {
  const std::vector<uint8_t> tone = EncodeOrDie(oggenc::Tone(440, 5000));
  // 20 bytes are less than the 27-byte fixed part of an Ogg page header, so not even the first
  // page can be parsed.
  std::vector<uint8_t> cut(tone.begin(), tone.begin() + 20);
  Put("se/text.ogg", std::vector<uint8_t>(1000, 'x'));
  Put("se/cut.ogg", cut);
  // The member's data is a valid stream, so only the 0x200 in its entry flags can cause the
  // refusal.
  Put("voice.dat", soundtest::MakeArchive({{"coded.ogg", tone, 0x200}}));
  for (const char* path : {"C:\\GAME\\se\\missing.ogg", "C:\\GAME\\se\\text.ogg",
                           "C:\\GAME\\se\\cut.ogg", "C:\\GAME\\voice\\coded.ogg", ""}) {
    COggDecoder d;
    EXPECT_FALSE(d.Open(path)) << path;
    EXPECT_FALSE(d.IsOpen()) << path;
  }
  COggDecoder d;
  EXPECT_FALSE(d.Open(nullptr));
}

// Headers intact, every audio page after them destroyed: the file opens
// (seekable, no samples) but a seek fails, which leaves vorbisfile with no
// position; the position asked for then must still come from the decoder's
// own sample position, not from vorbisfile's link table.
TEST_F(OggDecoderTest, PositionAfterAFailedSeekOnADamagedFile) {
  std::vector<uint8_t> ogg = EncodeOrDie(oggenc::Tone(440, 44100, 22050, 1));
  // The third page is the first with audio.
  size_t audio = 0;
  for (size_t i = 0, pages = 0; i + 4 <= ogg.size(); ++i)
    if (std::memcmp(&ogg[i], "OggS", 4) == 0 && ++pages == 3) {
      audio = i;
      break;
    }
  ASSERT_GT(audio, 0u);
  for (size_t i = audio; i < ogg.size(); ++i) ogg[i] = uint8_t(i * 13);
  Put("se/damaged.ogg", ogg);

  COggDecoder d;
  ASSERT_TRUE(d.Open("C:\\GAME\\se\\damaged.ogg"));
  EXPECT_EQ(d.GetTotalSamples(), 0);
  EXPECT_FALSE(d.Seek(0));
  EXPECT_EQ(d.Tell(), 0);
  EXPECT_EQ(d.GetTimePosition(), 0.0);
  EXPECT_EQ(d.GetTotalTime(), 0.0);
  std::vector<int16_t> buf(100);
  int got = -1;
  EXPECT_TRUE(d.Read(buf.data(), 200, &got));
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(d.IsEof());
}

TEST_F(OggDecoderTest, LoopCountRefusesBelowEndless) {
  COggDecoder d;
  EXPECT_EQ(d.GetLoopCount(), 0);
  EXPECT_TRUE(d.SetLoopCount(3));
  // A refused count must leave the earlier one in place, so 3 is still read back.
  EXPECT_FALSE(d.SetLoopCount(-2));
  EXPECT_EQ(d.GetLoopCount(), 3);
  EXPECT_TRUE(d.SetLoopCount(-1));
  EXPECT_EQ(d.GetLoopCount(), -1);
}

TEST_F(OggDecoderTest, CallbacksStayInsideTheMember) {
  const std::vector<uint8_t> tone = EncodeOrDie(oggenc::Tone(440, 3000));
  Put("bgm.dat", soundtest::MakeArchive({{"a.ogg", tone}}));
  SPackEntry entry{};
  SOggSource s;
  s.handle = OpenPackedFile("C:\\GAME\\bgm\\a.ogg", &entry);
  ASSERT_NE(s.handle, nullptr);
  s.offset = entry.offset;
  s.size = entry.decodedSize;
  ASSERT_EQ(s.size, tone.size());
  // Larger than the member, so the reads below ask for more than it holds.
  std::vector<uint8_t> buf(tone.size() + 100);
  // Origin 2 is the end of the member, not of the archive, which goes on for 4096 filler bytes.
  // Positions count from the member's start, so the tell gives size - 10.
  ASSERT_EQ(OggSeekCallback(&s, -10, 2), 0);
  EXPECT_EQ(OggTellCallback(&s), long(tone.size() - 10));
  EXPECT_EQ(OggReadCallback(buf.data(), 1, buf.size(), &s), 10u);  // not into the junk
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, tone.end() - 10));
  // Only 0, 1 and 2 are seek origins in the C library; 3 has to fail.
  EXPECT_EQ(OggSeekCallback(&s, 0, 3), -1);
  ASSERT_EQ(OggSeekCallback(&s, 0, 0), 0);
  EXPECT_EQ(OggReadCallback(buf.data(), 1, buf.size(), &s), tone.size());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), buf.begin()));
  EXPECT_EQ(OggCloseCallback(&s), 0);
  EXPECT_EQ(s.handle, nullptr);
  EXPECT_EQ(s.size, 0u);
}

}  // namespace
