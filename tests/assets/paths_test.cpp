/*
 * Runs the path helpers over tables of Windows paths, many holding double-byte characters whose
 * second byte looks like a separator or a capital letter. NormalizePath works against the global
 * base folder, so its cases set that first; the strip and file name helpers work on their argument
 * alone. The folder table and the base folder are state that outlives a call, so the last test
 * depends on the order of its steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "assets/paths.h"

namespace {

// 表 ends in 0x5C ("\"), ア in 0x41 ("A"): neither trail byte may be taken
// for a separator or lower-cased.
const std::string kHyo = "\x95\x5C";
const std::string kA = "\x83\x41";

// Puts back g_baseDir alone, since SetBaseDir and ResetBaseDirToCwd write that global; folder
// table entries stay as a test leaves them.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = g_baseDir; }
  void TearDown() override { g_baseDir = saved_; }
  std::string saved_;
};

// A drive letter or a double backslash replaces the base, while a single leading backslash is
// still joined to it. Each leading ".." cuts one folder and "." cuts none: from C:\Game\bmp\,
// ".\../.\Y" loses only bmp and gives c:\game\y.
TEST_F(PathsTest, NormalizeJoinsLowersAndConvertsSeparators) {
  struct Case {
    std::string base, in, out;
  } cases[] = {
      {"C:\\Game\\bmp\\", "..\\sub\\X.BMP", "c:\\game\\sub\\x.bmp"},
      {"C:\\Game\\bmp\\", "./a/B.ogg", "c:\\game\\bmp\\a\\b.ogg"},
      {"C:\\Game\\bmp\\", "D:\\Data/A.bmp", "d:\\data\\a.bmp"},
      {"C:\\Game\\bmp\\", "\\\\Srv\\Share/F.TXT", "\\\\srv\\share\\f.txt"},
      {"C:\\Game\\bmp\\", "\\Title.BMP", "c:\\game\\bmp\\title.bmp"},
      {"C:\\Game\\bmp\\", "..\\..\\..\\X", "c:\\x"},  // the drive root is not cut
      {"C:\\Game\\bmp\\", ".\\../.\\Y", "c:\\game\\y"},
      {"C:\\Game\\bmp\\", "A\\..\\B", "c:\\game\\bmp\\a\\..\\b"},  // only leading ones
      {"C:\\Game\\bmp\\", kHyo + "/" + kA + "B.BMP", "c:\\game\\bmp\\" + kHyo + "\\" + kA + "b.bmp"},
      {"C:\\Game\\bmp\\", kHyo + "..\\X", "c:\\game\\bmp\\" + kHyo + "..\\x"},
      {"C:\\" + kHyo + "\\", "Z", "c:\\" + kHyo + "\\z"},
  };
  for (const Case& c : cases) {
    SetBaseDir(c.base);
    EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
  }
}

// Result 1 means nothing could be cut and the string is unchanged, as for a drive root, a share
// root or an empty string. A bare "abc" counts as success and gains a separator.
TEST_F(PathsTest, StripPathComponent) {
  struct Case {
    std::string in, out;
    int result;
  } cases[] = {
      {"C:\\a\\b.bmp", "C:\\a\\", 0},
      {"C:\\a\\b\\", "C:\\a\\", 0},
      {"C:\\a/b/", "C:\\a/", 0},
      {"C:\\", "C:\\", 1},
      {"abc", "abc\\", 0},
      {"", "", 1},
      {"\\\\srv", "\\\\srv", 1},
      {"\\\\srv\\", "\\\\srv\\", 1},
      {"\\\\srv\\share\\", "\\\\srv\\share\\", 1},
      {"\\\\srv\\share\\f.txt", "\\\\srv\\share\\", 0},
      {"C:\\" + kHyo + "\\x", "C:\\" + kHyo + "\\", 0},
      {"C:\\a\\" + kHyo, "C:\\a\\", 0},     // the trail 0x5C is no separator
      {"C:\\a\\b\\\x95", "C:\\a\\", 0},     // an unfinished character ends like "\"
  };
  for (const Case& c : cases) {
    // The call edits its argument in place, so it gets a copy.
    std::string p = c.in;
    EXPECT_EQ(StripPathComponent(p), c.result) << c.in;
    EXPECT_EQ(p, c.out) << c.in;
  }
}

// The last dot of the file name alone decides: "track.01.ogg" splits before "ogg", and the dot in
// "dir.d\noext" is ignored.
TEST_F(PathsTest, FileNameExtensionTitle) {
  struct Case {
    std::string path, name, ext, title;
  } cases[] = {
      {"bgm\\track.01.ogg", "track.01.ogg", "ogg", "track.01"},
      {"C:\\Game\\se/CLICK.WAV", "CLICK.WAV", "WAV", "CLICK"},
      {"noext", "noext", "", "noext"},
      {"dir.d\\noext", "noext", "", "noext"},
      {"C:\\", "", "", ""},
      {"", "", "", ""},
      {".hidden", ".hidden", "hidden", ""},
      {"x\\" + kHyo + ".s", kHyo + ".s", "s", kHyo},
      {kHyo, kHyo, "", kHyo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPathFileName(c.path), c.name) << c.path;
    EXPECT_EQ(GetPathExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(GetPathTitle(c.path), c.title) << c.path;
  }
}

TEST_F(PathsTest, FolderTableAndBaseDir) {
  CPathTable::SetPath(PATH_SE, "C:\\Game");
  EXPECT_EQ(CPathTable::GetPath(PATH_SE), "C:\\Game\\se\\");
  CPathTable::SetPath(PATH_SE, "C:\\");
  EXPECT_EQ(CPathTable::GetPath(PATH_SE), "C:\\se\\");
  // InitPaths replaces the PATH_SE entry set above, as GetPath is static and reads shared entries.
  CPathTable table;
  table.InitPaths();
  // The order matters: subs[i] belongs to bit 1 << i, so "se" is 32.
  const char* subs[] = {"script", "bmp", "chara", "voice", "bgm", "se", "system"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(table.GetPath(1 << i), GetCurrentDirectoryPath() + "\\" + subs[i] + "\\");
  }
  // Two bits at once, or the bit past the seventh, yield an empty path.
  EXPECT_EQ(CPathTable::GetPath(3), "");
  EXPECT_EQ(CPathTable::GetPath(128), "");

  SetBaseDir("C:\\X");
  EXPECT_EQ(g_baseDir, "C:\\X\\");
  // A trailing "/" already counts as a separator and is kept as it is.
  SetBaseDir("C:\\X/");
  EXPECT_EQ(g_baseDir, "C:\\X/");
  SetBaseDir("C:\\" + kHyo);  // ends in a trail byte 0x5C, not in "\"
  EXPECT_EQ(g_baseDir, "C:\\" + kHyo + "\\");
  SetBaseDir("");
  EXPECT_EQ(g_baseDir, "");
  // An empty base stays empty in the global; GetBaseDir falls back to the current directory when
  // read.
  EXPECT_EQ(GetBaseDir(), GetCurrentDirectoryPath() + "\\");
  SetBaseDir("C:\\Y\\");
  ResetBaseDirToCwd();
  EXPECT_EQ(g_baseDir, GetCurrentDirectoryPath() + "\\");
}

}  // namespace
