// One command of a loaded script, read in place from the script buffer.
#pragma once
#include <cstdint>
#include <cstring>

#include "scenario/scr_opcodes.h"

// Commands lie end to end with no alignment; the record is a view on the
// first bytes of one: opcode, fixed-part length L, then operands. Multi-byte
// values are little-endian. Only bytes below L (and the text after them) may
// be read, which the interpreter checks before it runs a command.
struct SScrCommand {
  uint8_t opcode;
  uint8_t length;
  uint8_t b2;
  uint8_t b3;

  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  uint8_t Byte(int at) const { return Bytes()[at]; }
  int8_t SignedByte(int at) const { return static_cast<int8_t>(Bytes()[at]); }
  uint16_t UWord(int at) const { return static_cast<uint16_t>(Bytes()[at] | Bytes()[at + 1] << 8); }
  int16_t Word(int at) const { return static_cast<int16_t>(UWord(at)); }
  int32_t Dword(int at) const {
    uint32_t v;
    std::memcpy(&v, Bytes() + at, 4);
    return static_cast<int32_t>(v);
  }
  // The four bytes at `at` with the first as the most significant.
  uint32_t BigEndian(int at) const {
    const uint8_t* p = Bytes() + at;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  // The text after the fixed part and its length T (the length byte's value).
  const char* Text() const { return reinterpret_cast<const char*>(Bytes() + length); }
  int TextLength() const {
    const SScrOpcodeInfo* info = FindScrOpcode(opcode);
    return info && info->textLenAt ? Bytes()[info->textLenAt] : 0;
  }
  // The command that follows: at L, plus T for a text command.
  const SScrCommand* Next() const {
    return reinterpret_cast<const SScrCommand*>(Bytes() + length + TextLength());
  }
};
static_assert(sizeof(SScrCommand) == 4);
