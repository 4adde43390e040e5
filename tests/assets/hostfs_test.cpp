#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp932.h"
#include "platform/hostfs.h"
#include "temp_game.h"

namespace {

// Turns a failed lookup into a fixed word, so that one table column can hold both hits and misses.
std::string Resolve(const std::string& virt) {
  std::string host;
  return plat::ResolveExistingPath(virt, &host) ? host : "<missing>";
}

TEST(HostFs, FindsComponentsWhateverTheirCase) {
  TempGame game;
  game.Write("Game/BMP/Title.BMP", "t");
  game.Write("Game/script/START.s", "s");
  game.Write("Game.dat", "archive");
  // root() is the host side of c:\game and top() that of c:\, so one ".." leads from the first to
  // the second. A further ".." must not reach the host folders above top().
  const std::string& r = game.root();
  struct Case {
    const char* virt;
    std::string host;
  } cases[] = {
      {"c:\\game\\bmp\\title.bmp", r + "/BMP/Title.BMP"},
      {"C:\\GAME\\BMP\\TITLE.BMP", r + "/BMP/Title.BMP"},
      {"c:/game/Bmp/title.bmp", r + "/BMP/Title.BMP"},
      {"c:\\game\\script\\start.s", r + "/script/START.s"},
      {"c:\\game\\bmp\\..\\script\\.\\start.s", r + "/script/START.s"},
      {"c:\\game\\bmp", r + "/BMP"},
      {"c:\\game", r},
      {"c:\\game.dat", game.top() + "/Game.dat"},
      {"c:\\game\\..\\game.dat", game.top() + "/Game.dat"},
      {"c:\\game\\bmp\\missing.bmp", "<missing>"},
      {"c:\\other\\bmp\\title.bmp", "<missing>"},
      {"d:\\game\\bmp\\title.bmp", "<missing>"},
      {"\\\\srv\\game\\x", "<missing>"},
      {"c:\\game\\..\\..\\etc\\passwd", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.virt), c.host) << c.virt;
  EXPECT_EQ(plat::ProbePath("c:\\game\\BMP"), plat::kPathDirectory);
  EXPECT_EQ(plat::ProbePath("c:\\game\\bmp\\title.bmp"), plat::kPathFile);
  EXPECT_EQ(plat::ProbePath("c:\\game\\bmp\\none"), plat::kPathMissing);
}

TEST(HostFs, PrefersTheExactSpellingAndBreaksTiesTheSameWay) {
  TempGame game;
  game.Write("Game/data/abc.txt", "lower");
  // In byte order ABC.txt comes before Abc.txt, since B is 42 hex and b is 62, and abc.txt comes
  // last.
  game.Write("Game/data/ABC.txt", "upper");
  game.Write("Game/data/Abc.txt", "mixed");
  EXPECT_EQ(Resolve("c:\\game\\data\\Abc.txt"), game.root() + "/data/Abc.txt");
  EXPECT_EQ(Resolve("c:\\game\\data\\ABC.txt"), game.root() + "/data/ABC.txt");
  // No exact match: the first host name in byte order.
  EXPECT_EQ(Resolve("c:\\game\\data\\aBC.TXT"), game.root() + "/data/ABC.txt");
}

// A lead byte swallows the separator after it, and text that is no valid
// cp932 keeps the "/" when it becomes a host name: such a component must not
// reach into another folder, neither to read nor to create.
TEST(HostFs, RefusesAComponentWhoseHostSpellingHoldsASlash) {
  TempGame game;
  game.Write("Game/bmp/x.bmp", "x");
  // The folder an invalid lead byte turns into when converted.
  game.Write("Game/bmp/\xEF\xBF\xBD/x.bmp", "inner");
  EXPECT_EQ(Resolve("c:\\game\\bmp\\x.bmp"), game.root() + "/bmp/x.bmp");
  for (const char* virt : {"c:\\game\\bmp\\\x81/x.bmp", "c:\\game\\bmp\\\xE0/..\\x.bmp",
                           "c:\\game\\bmp\\\x81/new.bmp"}) {
    EXPECT_EQ(Resolve(virt), "<missing>") << virt;
    std::string host;
    EXPECT_FALSE(plat::ResolveCreatePath(virt, &host)) << virt << " " << host;
    EXPECT_EQ(plat::OpenForRead(virt), -1) << virt;
  }
}

TEST(HostFs, MatchesNonAsciiNamesInCp932) {
  TempGame game;
  // A UTF-8 host name and a raw cp932 one, both found by their cp932 spelling.
  game.Write("Game/" + plat::Cp932ToUtf8("\x95\x5C") + "/Ab.txt", "utf8");
  game.Write("Game/\x83\x41x.TXT", "raw");
  // The second byte of 95 5C equals a backslash, so the path must be split by whole cp932
  // characters; a split by bytes would cut this name in two.
  EXPECT_EQ(Resolve("c:\\game\\\x95\x5C\\ab.txt"),
            game.root() + "/" + plat::Cp932ToUtf8("\x95\x5C") + "/Ab.txt");
  // Only the single-byte x differs in case here, and the result keeps the raw bytes of the host
  // name.
  EXPECT_EQ(Resolve("c:\\game\\\x83\x41X.txt"), game.root() + "/\x83\x41x.TXT");
  // Trail bytes are not folded: ア (83 41) is not 83 61.
  EXPECT_EQ(Resolve("c:\\game\\\x83\x61x.txt"), "<missing>");
}

TEST(HostFs, CreatesWithTheGivenCaseAndSeesNewFiles) {
  TempGame game;
  // The miss has to come before the files are made: a listing kept from it would hide them unless
  // creation and later lookups renew it.
  EXPECT_EQ(Resolve("c:\\game\\save\\config.dat"), "<missing>");  // listing cached now
  ASSERT_TRUE(plat::CreateDir("C:\\GAME\\save"));
  // An existing folder counts as success even under another case, so a caller need not look first.
  EXPECT_TRUE(plat::CreateDir("C:\\GAME\\SAVE"));  // exists already
  ASSERT_TRUE(plat::WriteFileAtomic("C:\\GAME\\save\\Config.dat", "abc", 3));
  EXPECT_TRUE(std::filesystem::exists(game.root() + "/save/Config.dat"));
  EXPECT_EQ(Resolve("c:\\game\\save\\config.dat"), game.root() + "/save/Config.dat");
  // Writing under another case replaces the same file, as on the original system.
  ASSERT_TRUE(plat::WriteFileAtomic("c:\\game\\SAVE\\CONFIG.DAT", "xy", 2));
  EXPECT_EQ(game.Read("Game/save/Config.dat"), "xy");
  EXPECT_FALSE(std::filesystem::exists(game.root() + "/save/CONFIG.DAT"));
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(game.root() + "/save")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // A file another program makes in a listed folder is found too.
  game.Write("Game/save/SaveFile01.sav", "s");
  EXPECT_EQ(Resolve("c:\\game\\save\\savefile01.sav"), game.root() + "/save/SaveFile01.sav");
  // The parent must exist.
  EXPECT_FALSE(plat::WriteFileAtomic("c:\\game\\nodir\\x.dat", "a", 1));
  // Folder a does not exist, and CreateDir makes one level only, not the parents on the way.
  EXPECT_FALSE(plat::CreateDir("c:\\game\\a\\b"));
}

TEST(HostFs, ReadsPrefixes) {
  TempGame game;
  game.Write("Game/f.bin", "0123456789");
  char buf[16] = {};
  size_t got = 0;
  // The name differs in case from the one on disk, so reading goes through the same lookup as
  // Resolve.
  ASSERT_TRUE(plat::ReadFilePrefix("c:\\game\\F.BIN", buf, 4, &got));
  EXPECT_EQ(std::string(buf, got), "0123");
  // Asking for more than the file holds is no failure: 16 bytes are asked for and got says 10.
  // Callers must go by got and not by the size they passed.
  ASSERT_TRUE(plat::ReadFilePrefix("c:\\game\\f.bin", buf, sizeof buf, &got));
  EXPECT_EQ(got, 10u);
  EXPECT_FALSE(plat::ReadFilePrefix("c:\\game\\none", buf, 4, &got));
  EXPECT_EQ(plat::OpenForRead("c:\\game"), -1);  // a directory is not a file
}

}  // namespace

TEST(HostFs, LeftoversOfKilledWritesAreRemoved) {
  TempGame game;
  game.Write("Game/save/savefile00.sav", "keep");
  game.Write("Game/save/.savefile00.sav.a1B2c3", "left");
  game.Write("Game/save/.Config.dat.XYZ123", "left");
  game.Write("Game/save/.hidden", "keep");
  game.Write("Game/save/.notes.txt.toolong1", "keep");
  EXPECT_EQ(plat::RemoveWriteLeftovers("C:\\GAME\\save"), 2);
  const std::string dir = game.root() + "/save/";
  EXPECT_TRUE(std::filesystem::exists(dir + "savefile00.sav"));
  EXPECT_TRUE(std::filesystem::exists(dir + ".hidden"));
  EXPECT_TRUE(std::filesystem::exists(dir + ".notes.txt.toolong1"));
  EXPECT_FALSE(std::filesystem::exists(dir + ".savefile00.sav.a1B2c3"));
  EXPECT_FALSE(std::filesystem::exists(dir + ".Config.dat.XYZ123"));
  EXPECT_EQ(plat::RemoveWriteLeftovers("C:\\GAME\\missing"), 0);
}
