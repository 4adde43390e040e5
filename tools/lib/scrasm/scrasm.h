// Script assembler and disassembler.
//
// Text form, one item a line:
//
//   ; a comment runs from ';' (outside a string) to the end of the line
//   start:                          a label: an identifier and a colon; a
//                                   command may follow on the same line
//     OP_SET_VAR 3, 100             a command: its name as in the opcode table
//     SET_VAR 3 100                 (the OP_ prefix and case are optional),
//                                   then its operands in the table's order,
//                                   separated by commas or blanks
//     OP_JUMP_IF_EQ 3, 100, done    jump and choice targets: a label (bare or
//                                   written @done) or a byte offset
//     OP_MESSAGE "＃ミナ"           texts: UTF-8 in double quotes, stored as
//     OP_MESSAGE "今日は<晴<は>れ。"  cp932 with a closing zero byte that the
//   done:                           length byte counts; escapes \" \\ \n \t
//     OP_END                        and \xNN (one raw byte, not converted)
//     .bytes 0x1f 4 0 0 "abc"       raw bytes: numbers 0..255 and strings
//                                   (converted, no zero added); for fixtures
//                                   and for commands the table cannot express
//
// Numbers are decimal or 0x hex, optionally negative. The operand list of
// each opcode, with names, is kScrOpcodes in scenario/scr_opcodes.h; for
// example OP_SCROLL takes slot easing fade fromX fromY toX toY ms, and OP_TINT
// takes layer ms colour (colour as one number, e.g. 0x80102030, stored most
// significant byte first). The fixed part is written at the table's length
// with its unnamed bytes zero.
//
// Script files on disk are stored through the loader's byte transform
// (scenario/scr_transform.h); WriteScriptFile and ReadScriptFile apply it.
//
// The disassembler writes the same form; a command whose bytes the assembler
// would not reproduce (another length, non-zero unnamed bytes, a text that
// does not end at its zero byte) and anything after a command that runs past
// the end of the file come out as .bytes, so disassembling and assembling
// again always gives back the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scrasm {

struct AsmOutput {
  std::vector<uint8_t> bytes;              // plain (unscrambled) commands
  std::map<std::string, int32_t> labels;   // label -> byte offset
  std::string error;                       // "line N: ..." when it failed
};

// Assembles source text; false with out.error set on the first error.
bool Assemble(std::string_view source, AsmOutput& out);

// Disassembles plain command bytes into the text form.
std::string Disassemble(const uint8_t* data, size_t size);
inline std::string Disassemble(const std::vector<uint8_t>& bytes) {
  return Disassemble(bytes.data(), bytes.size());
}

// Whole script files, stored scrambled.
bool WriteScriptFile(const std::string& path, const std::vector<uint8_t>& plain);
bool ReadScriptFile(const std::string& path, std::vector<uint8_t>& plain);

// Assembles a source file into a scrambled script file.
bool AssembleFile(const std::string& sourcePath, const std::string& scriptPath,
                  std::string& error);

}  // namespace scrasm
