#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/packfile.h"
#include "assets/paths.h"
#include "packdat/encode.h"
#include "temp_game.h"

// The largest single request this test program makes of operator new, so a
// test can see what loading a file reserved.
std::atomic<size_t> g_largestNew{0};

void* CountedNew(size_t size) noexcept {
  size_t seen = g_largestNew.load();
  while (size > seen && !g_largestNew.compare_exchange_weak(seen, size)) {
  }
  return std::malloc(size != 0 ? size : 1);
}
void* operator new(size_t size) {
  if (void* p = CountedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
// The replacements pair malloc with free, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

packdat::SMember Member(const std::string& name, const std::string& data, uint32_t flags = 0) {
  return {name, Text(data), flags};
}

Bytes Archive(const std::vector<packdat::SMember>& members) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(packdat::BuildArchive(members, &out, &error)) << error;
  return out;
}

// Stores the low byte first, so 1000 (0x3E8) becomes E8 03 00 00. There is no bounds check: at + 3
// must lie inside b.
void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// What CPackFile::Open loads for a name: the result and the bytes.
struct Loaded {
  int result;
  std::string data;
};
Loaded Load(const std::string& name) {
  CPackFile f;
  int r = f.Open(name);
  // Built with an explicit size so that zero bytes inside the data survive, and copied out because
  // f is gone after the return. GetData must be readable even after a failed Open, since the
  // terminator check below runs for failures too.
  Loaded l{r, std::string(f.GetData(), f.GetSize())};
  EXPECT_EQ(f.GetData()[f.GetSize()], '\0') << name;
  return l;
}

// TearDown runs before the TempGame member is destroyed, so the base directory is cleared while
// the folder still exists.
class PackFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetBaseDir(""); }
  void TearDown() override { SetBaseDir(""); }
  TempGame game;
};

TEST_F(PackFileTest, LookupOrderAcrossFoldersAndArchives) {
  game.Write("Game/bmp/Both.bmp", "loose both");
  game.Write("Game/bmp/OnlyLoose.bmp", "loose only");
  game.Write("Game/bmp.dat", Archive({
                                 Member("both.bmp", "bmp.dat both"),
                                 Member("onlyfolder.bmp", "bmp.dat only"),
                                 Member("near.bmp", "bmp.dat near"),
                                 Member("Dup.bmp", "first"),
                                 Member("dup.bmp", "second"),
                                 Member("sub\\deep.bmp", "bmp.dat deep"),
                                 Member("\x83\x41Name.BMP", "kana"),
                             }));
  // Members of the outer archive carry their folder in the name, while those in bmp.dat are named
  // relative to bmp.
  game.Write("Game.dat", Archive({
                             Member("bmp\\near.bmp", "game.dat near"),
                             Member("bmp\\far.bmp", "game.dat far"),
                             Member("se\\click.wav", "game.dat click"),
                             Member("script\\START.s", "game.dat start"),
                         }));
  // Lacks an archive's opening bytes, so the search for se\click.wav has to carry on to Game.dat
  // instead of failing here.
  game.Write("Game/se.dat", "NOTAPACK and more bytes after it");
  // A valid archive that just lacks start.s: a miss in the nearer archive must also lead on to
  // Game.dat.
  game.Write("Game/script.dat", Archive({Member("x", "y")}));
  {
    // A count of 0 is no archive either.
    Bytes empty = Archive({Member("x", "y")});
    // The member count is the last field of the 16-byte header, at byte 12. The entry for x is
    // still in the file, yet the case for chara\x expects a miss.
    PutLe32(empty, 12, 0);
    game.Write("Game/chara.dat", empty);
  }
  // Result 0 is a hit, 1 a name found nowhere and -1 an empty name. Two members differing only in
  // ASCII case both match dup.bmp, and the first one listed wins.
  struct Case {
    const char* name;
    int result;
    std::string data;
  } cases[] = {
      {"c:\\game\\bmp\\both.bmp", 0, "loose both"},
      {"c:\\game\\bmp\\onlyloose.bmp", 0, "loose only"},
      {"c:\\game\\bmp\\onlyfolder.bmp", 0, "bmp.dat only"},
      {"C:\\GAME\\BMP\\ONLYFOLDER.BMP", 0, "bmp.dat only"},
      {"c:\\game\\bmp\\near.bmp", 0, "bmp.dat near"},
      {"c:\\game\\bmp\\far.bmp", 0, "game.dat far"},
      {"c:\\game\\bmp\\dup.bmp", 0, "first"},
      {"c:\\game\\bmp\\sub\\deep.bmp", 0, "bmp.dat deep"},
      {"c:\\game\\bmp\\\x83\x41name.bmp", 0, "kana"},
      {"c:\\game\\bmp\\\x83\x61name.bmp", 1, ""},  // trail bytes must match exactly
      {"c:\\game\\se\\click.wav", 0, "game.dat click"},
      {"c:\\game\\script\\start.s", 0, "game.dat start"},
      {"c:\\game\\chara\\x", 1, ""},
      {"c:\\game\\bmp\\missing.bmp", 1, ""},
      {"c:\\game.dat", 0, game.Read("Game.dat")},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    Loaded l = Load(c.name);
    EXPECT_EQ(l.result, c.result) << c.name;
    EXPECT_EQ(l.data, c.data) << c.name;
  }
  // Relative names go through the base directory.
  SetBaseDir(CPathTable::GetPath(PATH_BMP));
  EXPECT_EQ(Load("FAR.bmp").data, "game.dat far");
  EXPECT_EQ(Load("..\\se\\click.wav").data, "game.dat click");
}

TEST_F(PackFileTest, EveryStageCombinationReadsBack) {
  // The fixed seed gives the same samples on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<Bytes> samples;
  samples.push_back({});
  samples.push_back(Text("x"));
  Bytes text;
  // Each round adds 23 bytes of phrase and one random digit, so the loop ends after 834 rounds
  // with 20016 bytes: long and repetitive, but not purely periodic.
  while (text.size() < 20000) {
    const std::string w = "\x83\x41\x83\x43 lorem ipsum dolor ";
    text.insert(text.end(), w.begin(), w.end());
    text.push_back(static_cast<uint8_t>('0' + rng() % 10));
  }
  samples.push_back(text);
  // Random bytes give the coding stages almost nothing to compress, the opposite case to the text
  // sample.
  Bytes noise(5003);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  samples.push_back(noise);
  const uint32_t stages[] = {PACK_RANK, PACK_RANGE, PACK_BWT, PACK_LZSS, PACK_SCRAMBLED};
  std::vector<packdat::SMember> folder, whole;
  // Holds pointers into samples, so nothing may be added to samples from here on: a reallocation
  // would leave them dangling.
  std::vector<std::pair<std::string, const Bytes*>> expect;
  // Each of the 32 masks is one subset of the five stages; mask 5 (binary 101) picks PACK_RANK and
  // PACK_BWT. With four samples that makes 128 members per archive.
  for (uint32_t mask = 0; mask < 32; ++mask) {
    uint32_t flags = 0;
    for (int i = 0; i < 5; ++i)
      if (mask & (1u << i)) flags |= stages[i];
    for (size_t s = 0; s < samples.size(); ++s) {
      // Flags and sample number together keep the names apart; with a repeated name the lookup
      // would return the first member for both.
      std::string name = "m" + std::to_string(flags) + "_" + std::to_string(s);
      folder.push_back({name, samples[s], flags});
      whole.push_back({"voice\\" + name, samples[s], flags});
      expect.push_back({name, &samples[s]});
    }
  }
  game.Write("Game/bmp.dat", Archive(folder));
  game.Write("Game.dat", Archive(whole));
  game.Write("Game/se/loose.bin", text);
  for (const auto& [name, data] : expect) {
    // The bmp names are answered by bmp.dat. There is no voice folder or voice.dat, so the voice
    // names have to come from Game.dat.
    for (const char* dir : {"c:\\game\\bmp\\", "c:\\game\\voice\\"}) {
      CPackFile f;
      ASSERT_EQ(f.Open(dir + name), 0) << dir << name;
      ASSERT_EQ(f.GetSize(), data->size()) << dir << name;
      EXPECT_EQ(Bytes(f.GetData(), f.GetData() + f.GetSize()), *data) << dir << name;
      EXPECT_EQ(f.GetData()[f.GetSize()], '\0');
    }
  }
  CPackFile loose;
  ASSERT_EQ(loose.Open("c:\\game\\se\\loose.bin"), 0);
  EXPECT_EQ(Bytes(loose.GetData(), loose.GetData() + loose.GetSize()), text);
}

TEST_F(PackFileTest, ReadSeekAndNames) {
  game.Write("Game/bmp.dat", Archive({Member("Empty.bmp", ""), Member("abc.bmp", "abcdef")}));
  CPackFile f;
  ASSERT_EQ(f.Open("c:\\game\\bmp\\empty.bmp"), 0);
  EXPECT_EQ(f.GetSize(), 0u);
  EXPECT_STREQ(f.GetData(), "");
  char buf[8];
  // Starts at a value Read cannot return here, so the 0 checked below proves that Read wrote the
  // count. Reading at the end is a success with 0 bytes, not an error.
  uint32_t got = 99;
  EXPECT_EQ(f.Read(buf, 4, &got), 1);
  EXPECT_EQ(got, 0u);

  // Opens again without a Close: the new member replaces the old one and reading starts at its
  // first byte.
  ASSERT_EQ(f.Open("C:\\Game\\Bmp\\ABC.BMP"), 0);
  EXPECT_EQ(f.GetPath(), "C:\\Game\\Bmp\\ABC.BMP");
  EXPECT_EQ(f.GetFileName(), "ABC.BMP");
  EXPECT_EQ(f.GetExtension(), "BMP");
  // A null buffer is refused without moving the position, as the next read still starts at "a".
  EXPECT_EQ(f.Read(nullptr, 4, &got), 0);
  EXPECT_EQ(f.Read(buf, 4, &got), 1);
  EXPECT_EQ(std::string(buf, got), "abcd");
  EXPECT_EQ(f.Read(buf, 4, &got), 1);
  EXPECT_EQ(std::string(buf, got), "ef");
  EXPECT_EQ(f.Read(buf, 4, &got), 1);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(f.Seek(1, 0), 1u);
  EXPECT_EQ(f.Read(buf, 2, nullptr), 1);
  EXPECT_EQ(std::string(buf, 2), "bc");
  // CPackFile::Seek clamps to the data instead of failing: 100 becomes the size 6, and further
  // down 4 - 10 becomes 0. The second argument is the origin: 0 start, 1 current position, 2 end.
  EXPECT_EQ(f.Seek(100, 0), 6u);
  EXPECT_EQ(f.Seek(-2, 2), 4u);
  EXPECT_EQ(f.Seek(-10, 1), 0u);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.GetSize(), 0u);
  EXPECT_EQ(f.GetPath(), "");
}

TEST_F(PackFileTest, HandleStaysInsideItsMember) {
  game.Write("Game.dat", Archive({Member("bgm\\a.ogg", "AAAA"), Member("bgm\\b.ogg", "BBBBBB")}));
  game.Write("Game/bgm/c.ogg", "CCC");
  SPackEntry e{};
  SPackHandle* h = OpenPackedFile("c:\\game\\bgm\\b.ogg", &e);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(e.storedSize, 6u);
  EXPECT_EQ(e.decodedSize, 6u);
  // Header 16, two entries of 48 and the 4 bytes of a.ogg put b.ogg at byte 116 of the archive.
  EXPECT_EQ(e.offset, 16u + 2 * 48 + 4);
  char buf[16];
  uint32_t got = 0;
  // Asks for 16 bytes and gets the member's 6; a short read still counts as success.
  ASSERT_TRUE(ReadPackedFile(h, buf, sizeof buf, &got));
  EXPECT_EQ(std::string(buf, got), "BBBBBB");
  EXPECT_EQ(SeekPackedFile(h, -2, 2), 4);
  EXPECT_EQ(TellPackedFile(h), 4u);
  // From position 4 this would reach 7 in a 6-byte member. Unlike CPackFile::Seek, the handle
  // refuses such a move and stays where it was.
  EXPECT_EQ(SeekPackedFile(h, 3, 1), -1);  // past the member's end
  EXPECT_EQ(SeekPackedFile(h, -1, 0), -1);
  EXPECT_EQ(TellPackedFile(h), 4u);
  EXPECT_EQ(SeekPackedFile(h, 0, 0), 0);
  ASSERT_TRUE(ReadPackedFile(h, buf, 2, &got));
  EXPECT_EQ(std::string(buf, got), "BB");
  EXPECT_TRUE(ClosePackedFile(h));

  SPackEntry plain{};
  plain.flags = 0x1234;  // left as the caller set it for a plain file
  h = OpenPackedFile("c:\\game\\bgm\\c.ogg", &plain);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plain.offset, 0u);
  EXPECT_EQ(plain.flags, 0x1234u);
  EXPECT_EQ(plain.storedSize, 3u);
  EXPECT_EQ(plain.decodedSize, 3u);
  EXPECT_TRUE(ClosePackedFile(h));
  EXPECT_EQ(OpenPackedFile("", &plain), nullptr);
  EXPECT_EQ(OpenPackedFile("c:\\game\\bgm\\none.ogg", &plain), nullptr);
}

// Entries whose fields or data disagree with the file: each is refused with
// its result code, never read out of bounds.
TEST_F(PackFileTest, DamagedEntries) {
  // The position in this list is the entry number passed to field() below, so inserting or
  // reordering members means renumbering the patches.
  std::vector<packdat::SMember> members = {
      Member("short.bin", "0123456789"),       // 0: stored size beyond the file
      Member("big.bin", "x"),                  // 1: decoded size beyond the limit
      Member("nosize.bin", "x"),               // 2: decoded size 0xFFFFFFFF
      Member("wide.txt", "ABCDEFGH"),          // 3: stored 8, decoded 4
      Member("pad.txt", "AB"),                 // 4: stored 2, decoded 6
      Member("coded.bin", "hello hello", PACK_LZSS),  // 5: stream cut short
      Member("rank.bin", "hello", PACK_RANK),  // 6: stream damaged
      Member(std::string(32, 'n'), "full"),    // 7: 32-byte name, no terminator
      Member("offset.bin", "zz"),              // 8: offset beyond the file
  };
  Bytes a = Archive(members);
  // Within an entry the name starts at 0, the data offset at 32, the decoded size at 40 and the
  // stored size at 44. The decoded size of entry 1 is thus at 16 + 48 + 40 = 104.
  auto field = [](int entry, int off) { return 16 + 48 * entry + off; };
  PutLe32(a, field(0, 44), 1000);
  PutLe32(a, field(1, 40), 0x7FFFFFFF);
  PutLe32(a, field(2, 40), 0xFFFFFFFF);
  // For members stored without coding the decoded size decides the length: 4 cuts ABCDEFGH to
  // ABCD, and 6 in the next patch fills AB up with four zero bytes.
  PutLe32(a, field(3, 40), 4);
  PutLe32(a, field(4, 40), 6);
  // What is left of the stream cannot yield the 11 bytes of "hello hello", so the open must fail
  // rather than return part of them.
  PutLe32(a, field(5, 44), 6);
  PutLe32(a, field(8, 32), 0x10000000);
  // The rank member: a rank code with nothing listed.
  uint32_t rankAt = a[field(6, 32)] | (a[field(6, 32) + 1] << 8);
  a[rankAt + 4] = 0xC0;
  // Move the short member to the end so its read runs off the file.
  PutLe32(a, field(0, 32), static_cast<uint32_t>(a.size() - 10));
  game.Write("Game/bmp.dat", a);
  struct Case {
    std::string name;
    int result;
    std::string data;
  } cases[] = {
      {"short.bin", PACKFILE_READ_ERROR, ""},
      {"big.bin", PACKFILE_NO_MEMORY, ""},
      {"nosize.bin", PACKFILE_NO_SIZE, ""},
      {"wide.txt", 0, "ABCD"},
      {"pad.txt", 0, std::string("AB\0\0\0\0", 6)},
      {"coded.bin", PACKFILE_READ_ERROR, ""},
      {"rank.bin", PACKFILE_READ_ERROR, ""},
      {std::string(32, 'N'), 0, "full"},
      {"offset.bin", PACKFILE_READ_ERROR, ""},
  };
  for (const Case& c : cases) {
    Loaded l = Load("c:\\game\\bmp\\" + c.name);
    EXPECT_EQ(l.result, c.result) << c.name;
    // A refused entry must leave no data behind, not even the part that could be read.
    EXPECT_EQ(l.data, c.data) << c.name;
  }
}

// Small archives whose entries announce huge members fail as damaged after
// reserving no more than their bytes could give.
TEST_F(PackFileTest, HostileSizesCostNothingBeforeFailing) {
  Bytes lzss = {0x10, 0, 0, 0, 0x00, 0, 0, 0};  // announces 256 MiB from four bytes
  Bytes a = Archive({Member("lzss.bin", "", PACK_LZSS), Member("past.bin", "x")});
  PutLe32(a, 16 + 40, 0x10000000);
  PutLe32(a, 16 + 44, static_cast<uint32_t>(lzss.size()));
  a.resize(16 + 96);  // the header and the two entries; the data follows
  uint32_t at = static_cast<uint32_t>(a.size());
  a.insert(a.end(), lzss.begin(), lzss.end());
  PutLe32(a, 16 + 32, at);
  // A plain member claiming 256 MiB of stored bytes the file does not have.
  PutLe32(a, 16 + 48 + 32, at);
  PutLe32(a, 16 + 48 + 40, 0x10000000);
  PutLe32(a, 16 + 48 + 44, 0x10000000);
  game.Write("Game/bmp.dat", a);
  EXPECT_LT(a.size(), 128u);
  for (const char* name : {"lzss.bin", "past.bin"}) {
    g_largestNew = 0;
    EXPECT_EQ(Load(std::string("c:\\game\\bmp\\") + name).result, PACKFILE_READ_ERROR) << name;
    EXPECT_LT(g_largestNew.load(), size_t{1} << 20) << name;
  }
}

// A last LZSS match that runs past the decoded size is cut there and the
// member loads; a stream too short for its size is still refused.
TEST_F(PackFileTest, LzssMatchPastTheEndLoads) {
  Bytes over = {0, 0, 0, 3, 0x01, 'z', 0xEE, 0xFF};  // 'z', then a match of 18
  Bytes cut = {0, 0, 0, 3, 0x01, 'z'};
  Bytes a = Archive({Member("over.bin", "zzz", PACK_LZSS), Member("cut.bin", "zzz", PACK_LZSS)});
  for (auto [entry, stream] : {std::pair{0, &over}, std::pair{1, &cut}}) {
    PutLe32(a, 16 + 48 * entry + 32, static_cast<uint32_t>(a.size()));
    PutLe32(a, 16 + 48 * entry + 44, static_cast<uint32_t>(stream->size()));
    a.insert(a.end(), stream->begin(), stream->end());
  }
  game.Write("Game/bmp.dat", a);
  Loaded l = Load("c:\\game\\bmp\\over.bin");
  EXPECT_EQ(l.result, PACKFILE_OK);
  EXPECT_EQ(l.data, "zzz");
  EXPECT_EQ(Load("c:\\game\\bmp\\cut.bin").result, PACKFILE_READ_ERROR);
}

TEST_F(PackFileTest, TruncatedArchivesAreSkipped) {
  // The folder archive ends inside its entry table: the lookup goes on to
  // the archive above.
  Bytes a = Archive({Member("a.bmp", "near"), Member("b.bmp", "near b")});
  // Keeps 84 bytes: the header, the whole entry of a.bmp and 20 bytes of the entry of b.bmp. Only
  // b.bmp therefore falls through to Game.dat; a.bmp is found here and fails on its missing data.
  a.resize(16 + 48 + 20);
  game.Write("Game/bmp.dat", a);
  game.Write("Game.dat", Archive({Member("bmp\\b.bmp", "far b"), Member("bmp\\a.bmp", "far a")}));
  EXPECT_EQ(Load("c:\\game\\bmp\\b.bmp").data, "far b");
  // Its whole first entry still counts; its data is gone.
  EXPECT_EQ(Load("c:\\game\\bmp\\a.bmp").result, PACKFILE_READ_ERROR);
  // Eight bytes are less than the 16-byte header, so the file is passed over and a.bmp now comes
  // from Game.dat.
  game.Write("Game/bmp.dat", "PACKDAT.");
  EXPECT_EQ(Load("c:\\game\\bmp\\a.bmp").data, "far a");
}

}  // namespace

namespace {

// The command-line writer packs a folder into the archive that stands for it.
TEST_F(PackFileTest, PackdatToolPacksAFolder) {
  // The tool sits in the build tree beside the tests' folder.
  std::error_code ec;
  // On Linux this link names the running test program. Going up two levels from it gives the build
  // tree, unless KORV_BINARY_DIR names that directly.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const char* bin = std::getenv("KORV_BINARY_DIR");
  std::string tool = bin != nullptr ? std::string(bin) + "/tools/packdat"
                                    : (self.parent_path().parent_path() / "tools/packdat").string();
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " not built";
  // The sources lie beside Game, not in it, so the loads below cannot be answered by loose files.
  game.Write("src/Title.BMP", "picture bytes picture bytes");
  game.Write("src/sub/START.s", std::string(5000, 's'));
  game.Write("src/bgm01.ogg", "OggS raw");
  std::string cmd = tool + " --flags 10301 " + game.root() + "/bmp.dat " + game.top() + "/src";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(Load("c:\\game\\bmp\\title.bmp").data, "picture bytes picture bytes");
  EXPECT_EQ(Load("c:\\game\\bmp\\sub\\start.s").data, std::string(5000, 's'));
  // Load does not show an entry's flags, so the sound member is opened through a handle, which
  // fills in e.
  SPackEntry e{};
  SPackHandle* h = OpenPackedFile("c:\\game\\bmp\\bgm01.ogg", &e);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(e.flags, 0u) << "sound members are stored as they are";
  ClosePackedFile(h);
}

}  // namespace
