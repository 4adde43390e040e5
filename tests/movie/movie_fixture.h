// Movie clips written into a temporary game directory on the headless
// backend and virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "moviegen/moviegen.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/hostfs.h"

// Each channel within tol (the clips are lossy).
inline bool NearRgb(uint32_t pixel, uint32_t rgb, int tol = 28) {
  // Blue, green, then red; the top byte is never compared, so a pixel with alpha matches a plain
  // RGB value. With the default tolerance 0xE0 against 0xC8 passes (24 apart) and 0xE0 against
  // 0xC0 fails (32 apart).
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = int(pixel >> shift & 0xFF), b = int(rgb >> shift & 0xFF);
    if (std::abs(a - b) > tol) return false;
  }
  return true;
}

// Each test gets its own directory as the host root. A derived fixture that overrides SetUp or
// TearDown must call these too.
class MovieDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetBackend(plat::Backend::kHeadless);
    plat::UseVirtualClock(true);
    // Only ever moves the clock forward: a later test in the same process keeps the time already
    // reached.
    if (plat::TimeMs() < 500000) plat::SetVirtualTime(500000);
    // mkdtemp writes the final name over the Xs, so this must be a writable array.
    char tmpl[] = "/tmp/korv-movie-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    plat::SetHostRoot(dir_);
  }
  void TearDown() override {
    plat::SetHostRoot("");
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes the clip and returns its virtual path.
  std::string Clip(const std::string& name, const moviegen::ClipSpec& spec) {
    EXPECT_TRUE(moviegen::WriteClip(dir_ + "/" + name, spec));
    plat::ForgetDirectoryListings();
    return plat::GetCurrentDir() + "\\" + name;
  }
  std::string Bytes(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // anyone opens the file.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    plat::ForgetDirectoryListings();
    return plat::GetCurrentDir() + "\\" + name;
  }

  static moviegen::ClipSpec ThreeColours() {
    moviegen::ClipSpec s;
    s.runs = {{0xE02020, 25}, {0x20E020, 25}, {0x2020E0, 25}};  // 1 s each at 25 fps
    return s;
  }

  static bool Near(uint32_t pixel, uint32_t rgb) { return NearRgb(pixel, rgb); }

  std::string dir_;
};
