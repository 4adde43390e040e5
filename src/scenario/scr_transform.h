// The byte transform script files are stored under. Each byte is changed on
// its own, with no key and no dependence on its position: the loader undoes it
// in place, and a tool that writes script files applies the forward map.
//
//   stored = rotl8(plain ^ 0x6D, 3) + 0x2A
//   plain  = rotr8(stored - 0x2A, 3) ^ 0x6D
//
// No byte is stored as itself, so a stored file never reads as plain
// commands.
#pragma once
#include <cstddef>
#include <cstdint>

namespace scr {

constexpr uint8_t ScrambleScriptByte(uint8_t plain) {
  uint8_t x = static_cast<uint8_t>(plain ^ 0x6D);
  x = static_cast<uint8_t>((x << 3) | (x >> 5));
  return static_cast<uint8_t>(x + 0x2A);
}

constexpr uint8_t UnscrambleScriptByte(uint8_t stored) {
  uint8_t x = static_cast<uint8_t>(stored - 0x2A);
  x = static_cast<uint8_t>((x >> 3) | (x << 5));
  return static_cast<uint8_t>(x ^ 0x6D);
}

inline void ScrambleScript(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = ScrambleScriptByte(data[i]);
}

inline void UnscrambleScript(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = UnscrambleScriptByte(data[i]);
}

}  // namespace scr
