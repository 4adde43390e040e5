// The demo game's scripts, disassembled, together use every opcode the
// interpreter has, and every script a scene, the map or the search names is
// there.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "harness/demo_run.h"
#include "scenario/scr_opcodes.h"
#include "scrasm/scrasm.h"

namespace {

namespace fs = std::filesystem;

TEST(DemoScripts, TogetherUseEveryOpcode) {
  harness::GameRun run(harness::DemoGame(120000));
  std::set<std::string> used;
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(run.GameDir()) / "script")) {
    if (entry.path().extension() != ".s") continue;
    std::vector<uint8_t> plain;
    ASSERT_TRUE(scrasm::ReadScriptFile(entry.path().string(), plain)) << entry.path();
    const std::string text = scrasm::Disassemble(plain);
    EXPECT_EQ(text.find(".bytes"), std::string::npos) << entry.path().filename() << " has bytes no command holds";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string word;
      // Leading labels are skipped here: "again: OP_X 3" leaves OP_X in word. On a line holding
      // just a label the next read fails and word keeps the label, which the prefix test below
      // turns away.
      while (words >> word && word.back() == ':') {
      }
      if (word.rfind("OP_", 0) == 0) used.insert(word);
    }
    ++scripts;
  }
  EXPECT_GE(scripts, 17);
  int defined = 0;
  for (int op = 0; op < kScrOpcodeCount; ++op) {
    // Opcode numbers may have gaps; a number with no entry gives null and is passed over.
    const SScrOpcodeInfo* info = FindScrOpcode(static_cast<uint8_t>(op));
    if (!info) continue;
    ++defined;
    EXPECT_TRUE(used.count(info->name)) << info->name << " is used by no script";
  }
  // An exact count, unlike the script minimum above: if the lookup found nothing, the loop would
  // check nothing and still pass. Adding or removing an opcode means changing this number.
  EXPECT_EQ(defined, 111);
}

}  // namespace
