// Shared fixtures of the sound tests: a temporary game directory, Ogg files
// made on the spot, small archives, and straight vorbisfile decoding to
// compare against.
#pragma once
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "oggenc/oggenc.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"

namespace soundtest {

inline std::vector<uint8_t> EncodeOrDie(const oggenc::Pcm& pcm) {
  std::vector<uint8_t> ogg;
  EXPECT_TRUE(oggenc::Encode(pcm, &ogg));
  return ogg;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  std::fclose(f);
}

struct Member {
  std::string name;
  std::vector<uint8_t> data;
  uint32_t flags = 0;
};

// A "PACKDAT." archive: header, entries, then the members one after another,
// with junk between them so that a reader that strays is caught.
inline std::vector<uint8_t> MakeArchive(const std::vector<Member>& members) {
  std::vector<uint8_t> out(16 + 48 * members.size(), 0);
  std::memcpy(out.data(), "PACKDAT.", 8);
  const uint32_t count = uint32_t(members.size());
  std::memcpy(out.data() + 12, &count, 4);
  for (size_t i = 0; i < members.size(); ++i) {
    out.insert(out.end(), 37, uint8_t(0xA5));
    const uint32_t offset = uint32_t(out.size());
    const uint32_t size = uint32_t(members[i].data.size());
    uint8_t* e = out.data() + 16 + 48 * i;
    std::strncpy(reinterpret_cast<char*>(e), members[i].name.c_str(), 31);
    std::memcpy(e + 32, &offset, 4);
    std::memcpy(e + 36, &members[i].flags, 4);
    std::memcpy(e + 40, &size, 4);
    std::memcpy(e + 44, &size, 4);
    out.insert(out.end(), members[i].data.begin(), members[i].data.end());
  }
  out.insert(out.end(), 4096, uint8_t(0x5A));
  return out;
}

// All PCM of an Ogg file (host path) by plain vorbisfile.
inline std::vector<int16_t> DecodeStraight(const std::vector<uint8_t>& ogg, int* channels = nullptr,
                                           int* rate = nullptr) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("korv_straight_" + std::to_string(getpid()) + ".ogg"))
          .string();
  WriteBytes(path, ogg);
  OggVorbis_File vf;
  std::vector<int16_t> pcm;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    ADD_FAILURE() << "ov_fopen";
    return pcm;
  }
  vorbis_info* vi = ov_info(&vf, -1);
  if (channels) *channels = vi->channels;
  if (rate) *rate = int(vi->rate);
  char buf[8192];
  int section = 0;
  for (;;) {
    long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (n <= 0) break;
    pcm.insert(pcm.end(), reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf + n));
  }
  ov_clear(&vf);
  std::remove(path.c_str());
  return pcm;
}

// A temporary game directory standing for C:\GAME, on the headless backend.
class GameDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korv_sound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    plat::SetBackend(plat::Backend::kHeadless);
    plat::SetHostRoot(dir_);
    plat::RecordedBoxes().clear();
  }
  void TearDown() override {
    plat::SetHostRoot("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes a file below the game directory (host path relative to it).
  void Put(const std::string& rel, const std::vector<uint8_t>& data) {
    std::filesystem::path p = std::filesystem::path(dir_) / rel;
    std::filesystem::create_directories(p.parent_path());
    WriteBytes(p.string(), data);
    plat::ForgetDirectoryListings();
  }
  std::string dir_;
};

// Root-mean-square and peak of one channel of interleaved stereo, in full
// scale units.
struct Level {
  double rms = 0;
  double peak = 0;
};
inline Level Measure(const std::vector<int16_t>& stereo, size_t from, size_t to, int channel) {
  Level l;
  double sum = 0;
  size_t n = 0;
  for (size_t f = from; f < to && 2 * f + 1 < stereo.size(); ++f, ++n) {
    const double s = stereo[2 * f + channel] / 32768.0;
    sum += s * s;
    l.peak = std::max(l.peak, std::fabs(s));
  }
  l.rms = n ? std::sqrt(sum / double(n)) : 0;
  return l;
}

}  // namespace soundtest
