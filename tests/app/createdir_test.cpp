#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "platform/hostfs.h"

namespace {
namespace fs = std::filesystem;

TEST(CreateDirectoryPath, MakesEveryLevelAndRefusesAFileInTheWay) {
  char tmpl[] = "/tmp/korv-mkdir-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  plat::SetHostRoot(root.string());
  std::ofstream(root / "file") << "x";

  struct Case {
    const char* path;
    int want;
  } cases[] = {
      {"", 1},
      {"C:\\GAME", 1},
      {"C:\\GAME\\save", 1},
      {"C:\\GAME\\save", 1},  // already there
      {"C:\\GAME\\a\\b\\c", 1},
      {"C:\\GAME\\a\\b\\c\\", 1},
      {"C:\\GAME\\file", 0},
      {"C:\\GAME\\file\\below", 0},
      {"\\GAME\\x", 0},  // the first prefix is empty
      {"C:\\GAME\\\x95\x5c", 1},  // a double-byte name whose second byte is "\"
  };
  for (const Case& c : cases) EXPECT_EQ(CreateDirectoryPath(c.path), c.want) << c.path;
  EXPECT_TRUE(fs::is_directory(root / "save"));
  EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_directory(root / "\xe8\xa1\xa8"));  // one folder, in UTF-8 on the host

  plat::SetHostRoot("");
  fs::remove_all(root);
}

}  // namespace
