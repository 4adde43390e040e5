/*
 * Checks the script assembler against the byte format it must produce and against its own
 * disassembler. Hand-written expected bytes pin down the encoding, and round trips then show that
 * bytes turned into text assemble back to the same bytes, both for ordinary commands and for
 * damaged input. The Asm helper carries most tests from source text to bytes. The last test
 * follows such bytes into a file and back, where they are stored in scrambled form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scenario/scr_opcodes.h"
#include "scenario/scr_transform.h"
#include "scrasm/scrasm.h"

namespace {

// Reports a failed assembly but still returns, so the calling test goes on with whatever bytes
// were produced and may fail a second time on them.
std::vector<uint8_t> Asm(const std::string& src) {
  scrasm::AsmOutput out;
  EXPECT_TRUE(scrasm::Assemble(src, out)) << out.error;
  return out.bytes;
}

TEST(ScriptTransform, IsABijectionThatMovesEveryByte) {
  // 256 inputs with no output seen twice must fill all 256 values, so the mapping loses nothing
  // and can be undone.
  bool seen[256] = {};
  for (int b = 0; b < 256; ++b) {
    uint8_t s = scr::ScrambleScriptByte(static_cast<uint8_t>(b));
    EXPECT_NE(s, b);
    EXPECT_FALSE(seen[s]);
    seen[s] = true;
    EXPECT_EQ(scr::UnscrambleScriptByte(s), b);
  }
}

TEST(Scrasm, EncodesOperandsAtTheirOffsets) {
  std::vector<uint8_t> b = Asm(
      "start:\n"
      "  OP_SET_VAR 300, -2        ; u16 at 2, d32 at 4\n"
      "  jump_if_lt 7 0x10 start\n"
      "  OP_TINT 3, 500, 0x80102030\n"
      "  OP_MESSAGE \"\xE3\x81\x82#s18#\"\n"
      "  OP_CHOICE_ADD @start, \"a\"\n");
  // Byte 1 holds the command's fixed length, and multi-byte numbers are low byte first: 300 is
  // 0x2C, 0x01. The tint colour is the exception, kept in the order it is written. Text follows
  // the fixed part and isn't counted in it; its own length includes the final zero, so two cp932
  // bytes, five for #s18# and the zero give 8.
  std::vector<uint8_t> want = {
      0x04, 8, 0x2C, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,                              // SET_VAR
      0x09, 16, 0, 0, 7, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0,                    // JUMP_IF_LT
      0x44, 12, 3, 0, 0xF4, 0x01, 0, 0, 0x80, 0x10, 0x20, 0x30,                 // TINT
      0x00, 4, 0, 8, 0x82, 0xA0, '#', 's', '1', '8', '#', 0,                    // MESSAGE
      0x1D, 8, 2, 0, 0, 0, 0, 0, 'a', 0,                                        // CHOICE_ADD
  };
  EXPECT_EQ(b, want);
}

TEST(Scrasm, LabelsResolveForwardAndBackward) {
  scrasm::AsmOutput out;
  ASSERT_TRUE(scrasm::Assemble("a: OP_JUMP b\nOP_END\nb: OP_JUMP a\n", out)) << out.error;
  EXPECT_EQ(out.labels["a"], 0);
  // The first jump takes 8 bytes and OP_END 4, so b lies at 12. A jump keeps its target 4 bytes
  // in, hence the indexes 4 and 12 + 4 = 16 below.
  EXPECT_EQ(out.labels["b"], 12);
  EXPECT_EQ(out.bytes[4], 12);
  EXPECT_EQ(out.bytes[16], 0);
}

TEST(Scrasm, RejectsBadSource) {
  struct Case {
    std::string src;
    const char* fragment;
  } cases[] = {
      {"OP_FLY 1", "unknown command"},
      {"OP_SET_VAR 1", "takes 2 operand"},
      {"OP_SET_MODE 256", "out of range"},
      {"OP_SET_VAR 65536 0", "out of range"},
      {"OP_JUMP nowhere", "unknown label"},
      {"OP_MESSAGE \"abc", "closing quote"},
      {"OP_MESSAGE 5", "text in quotes"},
      {"OP_SET_MODE \"x\"", "must be a number"},
      {"OP_MESSAGE \"\\q\"", "unknown escape"},
      {"OP_MESSAGE \"\xF0\x9F\x98\x80\"", "cp932"},
      {"x: OP_END\nx: OP_END", "defined twice"},
      {"OP_MESSAGE \"" + std::string(255, 'a') + "\"", "longer than 254"},
  };
  // In the last case, 254 letters plus the zero would make 255, the most a length byte can hold,
  // which is why 255 letters must be refused.
  for (const Case& c : cases) {
    scrasm::AsmOutput out;
    EXPECT_FALSE(scrasm::Assemble(c.src, out)) << c.src;
    EXPECT_NE(out.error.find(c.fragment), std::string::npos) << c.src << " -> " << out.error;
  }
}

// Every opcode of the table, with sample operands of each kind.
std::string EveryOpcodeSource() {
  std::string src = "top:\n";
  int n = 0;
  for (int op = 0; op < kScrOpcodeCount; ++op) {
    const SScrOpcodeInfo* info = FindScrOpcode(static_cast<uint8_t>(op));
    if (!info) continue;
    src += "  " + std::string(info->name);
    std::string layout = info->operands;
    size_t pos = 0;
    bool first = true;
    while (pos < layout.size()) {
      size_t end = layout.find(' ', pos);
      if (end == std::string::npos) end = layout.size();
      char kind = layout[pos];
      pos = end + 1;
      src += first ? " " : ", ";
      first = false;
      // Counts operands over the whole source, so values vary between commands and label operands
      // can point backward to top or forward to bottom.
      ++n;
      switch (kind) {
        case 's': src += "\"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88<\xE5\xAD\x97<\xE3\x81\x98>\\x01\\\"\""; break;
        case 't': src += (n % 2) ? "top" : "bottom"; break;
        case 'x': src += "0x80102030"; break;
        case 'w': src += "-" + std::to_string(n); break;
        case 'u': src += "65535"; break;
        case 'd': src += std::to_string(-100000 * n); break;
        default: src += std::to_string((n * 37) % 256); break;
      }
    }
    src += "\n";
  }
  src += "bottom: OP_END\n";
  return src;
}

TEST(Scrasm, AssembleDisassembleAssembleGivesTheSameBytes) {
  std::vector<uint8_t> first = Asm(EveryOpcodeSource());
  std::string text = scrasm::Disassemble(first);
  // Raw .bytes lines would survive the round trip too, so their absence shows that the commands
  // were really decoded.
  EXPECT_EQ(text.find(".bytes"), std::string::npos) << text;
  EXPECT_EQ(Asm(text), first) << text;
}

TEST(Scrasm, DisassemblerKeepsMalformedBytesExactly) {
  std::vector<std::vector<uint8_t>> inputs = {
      {0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // longer fixed part than usual
      {0x01, 4, 9, 9},                               // non-zero unnamed bytes
      {0x1f, 4, 0, 0, 0x01, 4, 0, 0},                // undefined opcode, then a command
      {0x00, 4, 0, 3, 'a', 'b'},                     // text past the end
      {0x00, 4, 0, 3, 'a', 'b', 'c'},                // text without its zero
      {0x00, 4, 0, 0},                               // text of length 0
      {0x00, 4, 0, 3, 0x82, 0xFF, 0},                // not a cp932 character
      {0x0d, 8, 0, 0, 0x99, 0, 0, 0},                // jump to no command
      {0x04},                                        // one lone byte
  };
  for (const auto& in : inputs) {
    std::string text = scrasm::Disassemble(in);
    EXPECT_EQ(Asm(text), in) << text;
  }
}

TEST(Scrasm, ScriptFilesAreStoredScrambled) {
  std::vector<uint8_t> plain = Asm("OP_MESSAGE \"hi\"\nOP_END\n");
  std::string path = ::testing::TempDir() + "scrasm_file_test.s";
  ASSERT_TRUE(scrasm::WriteScriptFile(path, plain));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> raw(plain.size());
  ASSERT_EQ(std::fread(raw.data(), 1, raw.size(), f), raw.size());
  std::fclose(f);
  EXPECT_EQ(raw[0], scr::ScrambleScriptByte(plain[0]));
  EXPECT_NE(raw, plain);
  std::vector<uint8_t> back;
  ASSERT_TRUE(scrasm::ReadScriptFile(path, back));
  EXPECT_EQ(back, plain);
  std::remove(path.c_str());
}

}  // namespace
