// The demo title generator: the asset lists, the title sheets' geometry, and
// the packed variant holding exactly the loose variant's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/packfile.h"
#include "assets/paths.h"
#include "demo/demo_title.h"
#include "demo/options.h"
#include "demo/sounds.h"
#include "gfx/dib.h"
#include "platform/hostfs.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  // mkdtemp replaces the X's in place and returns the same pointer, so the template has to be a
  // writable array rather than a pointer to a literal.
  TempDir() {
    char tmpl[] = "/tmp/korv-demo-XXXXXX";
    const char* made = mkdtemp(tmpl);
    path_ = made ? made : "/tmp/korv-demo";
  }
  ~TempDir() {
    // The error_code overload reports a failed removal through ec instead of throwing, which
    // inside a destructor would end the whole test process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(DemoAssetList, ParsesOptionsAndNamesTheBadLine) {
  std::vector<demo::AssetLine> lines;
  std::string error;
  ASSERT_TRUE(demo::ParseAssetList("# comment\n\n  system/a.bmp  logo text=\"Two words\" size=0x20 list=a|b\r\n", lines,
                                   error))
      << error;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].lineNumber, 3);
  EXPECT_EQ(lines[0].path, "system/a.bmp");
  EXPECT_EQ(lines[0].maker, "logo");
  EXPECT_EQ(lines[0].options.Str("text"), "Two words");
  EXPECT_EQ(lines[0].options.Int("size"), 32);
  EXPECT_EQ(lines[0].options.List("list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lines[0].options.Int("missing", 7), 7);

  const char* bad[] = {"only/a/path\n", "a.bmp logo novalue\n", "a.bmp logo text=\"open\n"};
  for (const char* text : bad) {
    lines.clear();
    error.clear();
    EXPECT_FALSE(demo::ParseAssetList(std::string("ok.bmp logo\n") + text, lines, error)) << text;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(DemoTitle, RefusesPathsOutsideTheGameAndUnknownMakers) {
  struct Case {
    const char* pictures;
    const char* expect;
  } cases[] = {
      {"../outside.bmp logo\n", "inside the game directory"},
      {"/abs.bmp logo\n", "inside the game directory"},
      {"system/x.bmp nosuchmaker\n", "no picture maker"},
  };
  for (const Case& c : cases) {
    // Fresh directories for each case, so nothing written by one case can satisfy or spoil the
    // next.
    TempDir data, out;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // list before BuildDemoTitle reads it.
    std::ofstream(data.path() + "/pictures.txt") << c.pictures;
    demo::DemoOptions o;
    o.dataDir = data.path();
    std::string error;
    EXPECT_FALSE(demo::BuildDemoTitle(out.path(), o, error)) << c.pictures;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // Joined to the output directory, "../outside.bmp" would land beside it, so the parent is
    // where a stray file would show.
    EXPECT_FALSE(fs::exists(fs::path(out.path()).parent_path() / "outside.bmp"));
  }
}

// The bounds index p.samples directly and do not count frames. The upper one is clamped to the
// end, and an empty range gives 0.
int PeakOf(const oggenc::Pcm& p, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < p.samples.size(); ++i) peak = std::max(peak, std::abs(int(p.samples[i])));
  return peak;
}

TEST(DemoSounds, MusicLoopsWithoutAClickAndEverySoundIsHeard) {
  // The length expected below is integer arithmetic from left to right: 44100 * 60 / 96 is cut
  // from 27562.5 to 27562 frames a beat, and 16 beats make 440992, not 441000.
  oggenc::Pcm music = demo::MakeMusic(220, 96, 4, 2);
  ASSERT_EQ(music.channels, 2);
  // Four bars of four beats at 96 bpm.
  EXPECT_EQ(music.Frames(), size_t(44100 * 60 / 96 * 16));
  // Without this, plain silence would pass the two checks on the loop's ends.
  EXPECT_GT(PeakOf(music, 0, music.samples.size()), 3000);
  // Both ends of the loop are near silence, so the wrap does not click.
  EXPECT_LT(PeakOf(music, 0, 8), 300);
  EXPECT_LT(PeakOf(music, music.samples.size() - 8, music.samples.size()), 300);

  struct Case {
    const char* what;
    oggenc::Pcm pcm;
  } cases[] = {
      {"click", demo::MakeClick(1800, 900, 90)},
      {"chime", demo::MakeChime(880, 1500)},
      {"thud", demo::MakeThud(400, 0.15, 7)},
      {"voice", demo::MakeVoice(320, 6, 11)},
  };
  for (const Case& c : cases) {
    EXPECT_GT(c.pcm.Frames(), 1000u) << c.what;
    EXPECT_GT(PeakOf(c.pcm, 0, c.pcm.samples.size()), 2000) << c.what;
    std::vector<uint8_t> ogg;
    EXPECT_TRUE(oggenc::Encode(c.pcm, &ogg)) << c.what;
  }
}

// The whole file in one read (a byte-wise stream is slow under the sanitizers).
std::vector<uint8_t> ReadHost(const fs::path& p) {
  // Opening at the end lets tellg give the size, hence the seek back before reading. A file that
  // does not open yields an empty vector.
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The demo built once per test process, and only the variants a test asks
// for: the packed one is the loose one copied and packed, as the generator's
// --packed does after writing the loose files.
class DemoBuilds : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    // The tests point the host root into these directories, so it is moved away before the deletes
    // remove them from disk. A variant that was not built is still null, and deleting null does
    // nothing.
    plat::SetHostRoot("");
    delete loose_;
    delete packed_;
    loose_ = packed_ = nullptr;
  }

  // <dir>/Game of each variant; the test fails when it cannot be made.
  static std::string Loose() {
    // The pointer records that a build was tried, not that it worked. A failed build is not
    // repeated; looseOk_ and looseError_ keep the result, and each later caller fails with the
    // same message.
    if (!loose_) {
      loose_ = new TempDir();
      looseOk_ = demo::BuildDemoTitle(loose_->path() + "/Game", demo::DemoOptions(), looseError_);
    }
    // A fatal ASSERT needs a void function, so this only records the failure and the path is
    // returned anyway. Callers check HasFailure() before relying on it.
    EXPECT_TRUE(looseOk_) << looseError_;
    return loose_->path() + "/Game";
  }
  static std::string Packed() {
    const std::string loose = Loose();
    if (!packed_) {
      packed_ = new TempDir();
      std::error_code ec;
      // Packing works on a copy because the loose files must survive to be compared with the
      // archives.
      fs::copy(loose, packed_->path() + "/Game", fs::copy_options::recursive, ec);
      // A failed copy short-circuits the packing, so the next line takes the message from ec
      // instead.
      packedOk_ = !ec && demo::PackDemoTitle(packed_->path() + "/Game", packedError_);
      if (ec) packedError_ = ec.message();
    }
    EXPECT_TRUE(packedOk_) << packedError_;
    return packed_->path() + "/Game";
  }

  // Static because gtest constructs a new fixture object for each test, while the builds must
  // outlive them.
  static TempDir* loose_;
  static TempDir* packed_;
  static bool looseOk_, packedOk_;
  static std::string looseError_, packedError_;
};
TempDir* DemoBuilds::loose_ = nullptr;
TempDir* DemoBuilds::packed_ = nullptr;
bool DemoBuilds::looseOk_ = false;
bool DemoBuilds::packedOk_ = false;
std::string DemoBuilds::looseError_;
std::string DemoBuilds::packedError_;

TEST_F(DemoBuilds, TitleSheetsHaveTheGeometryTheTitleCutsThemBy) {
  plat::SetHostRoot(Loose());
  ASSERT_FALSE(HasFailure());
  struct Sheet {
    const char* name;
    int w, h, depth;
  } sheets[] = {
      {"system\\title_bg.bmp", 800, 600, 24},   {"system\\title_p.bmp", 72, 220, 32},
      {"system\\title_p01.bmp", 124, 220, 32},  {"system\\title_p00.bmp", 226, 220, 32},
      {"system\\title_p02.bmp", 489, 555, 32},  {"system\\title_p03.bmp", 377, 640, 32},
      {"system\\title_p04.bmp", 578, 600, 32},  {"system\\title_p05.bmp", 50, 164, 32},
      {"system\\logo01.bmp", 800, 600, 24},     {"system\\logo04.bmp", 800, 600, 24},
      {"system\\window.bmp", 800, 120, 32},     {"system\\window_w.bmp", 800, 120, 32},
  };
  for (const Sheet& s : sheets) {
    CDib d;
    ASSERT_TRUE(d.LoadFile(nullptr, s.name)) << s.name;
    EXPECT_EQ(d.GetWidth(), s.w) << s.name;
    EXPECT_EQ(d.GetHeight(), s.h) << s.name;
    EXPECT_EQ(d.GetSourceBitDepth(), s.depth) << s.name;
  }
  // Every label row of the three label sheets shows something.
  for (const char* name : {"system\\title_p.bmp", "system\\title_p01.bmp", "system\\title_p00.bmp"}) {
    CDib d;
    ASSERT_TRUE(d.LoadFile(nullptr, name));
    // Five rows of 44 pixels fill the 220-pixel height; row 4 covers y 176 to 219.
    for (int row = 0; row < 5; ++row) {
      // Counts pixels whose top byte, the alpha, is above 128. The narrowest sheet has 72 * 44 =
      // 3168 pixels in a row, so 40 asks only for some visible ink.
      int opaque = 0;
      for (int y = 44 * row; y < 44 * row + 44; ++y)
        for (int x = 0; x < d.GetWidth(); ++x) opaque += (d.GetPixel(x, y) >> 24) > 128;
      EXPECT_GT(opaque, 40) << name << " row " << row;
    }
  }
}

TEST_F(DemoBuilds, ArchivesHoldTheLooseFilesByteForByte) {
  const std::string loose = Loose(), packed = Packed();
  ASSERT_FALSE(HasFailure());
  // No loose folder is left in the packed game.
  for (const char* folder : {"script", "bmp", "chara", "system", "se", "voice", "bgm"}) {
    EXPECT_FALSE(fs::exists(fs::path(packed) / folder)) << folder;
    EXPECT_TRUE(fs::exists(fs::path(packed) / (std::string(folder) + ".dat"))) << folder;
  }
  plat::SetHostRoot(packed);
  int members = 0;
  for (const auto& entry : fs::recursive_directory_iterator(loose)) {
    if (!entry.is_regular_file()) continue;
    fs::path rel = fs::relative(entry.path(), loose);
    // Builds a backslash path under the game's current directory, so system/logo01.bmp becomes
    // <current directory>\system\logo01.bmp.
    std::string name = GetCurrentDirectoryPath() + "\\" + rel.parent_path().string() + "\\" +
                       rel.filename().string();
    CPackFile f;
    ASSERT_EQ(f.Open(name), PACKFILE_OK) << name;
    std::vector<uint8_t> want = ReadHost(entry.path());
    // Fatal on a mismatch, because the memcmp below reads want.size() bytes from the opened
    // member.
    ASSERT_EQ(f.GetSize(), want.size()) << name;
    EXPECT_EQ(std::memcmp(f.GetData(), want.data(), want.size()), 0) << name;
    ++members;
  }
  // Keeps the test from passing on an empty or nearly empty loose build, where the loop would
  // compare little or nothing.
  EXPECT_GT(members, 40);
}

}  // namespace
