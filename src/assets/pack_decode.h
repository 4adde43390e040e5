// The coding stages of archive members. Each decoder produces exactly the
// size its stream announces (what it does not produce is zero) and stops at
// the first inconsistency in the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint32_t {
  PACK_RANK = 0x1,
  PACK_RANGE = 0x2,
  PACK_BWT = 0x100,
  PACK_LZSS = 0x200,
  PACK_SCRAMBLED = 0x10000,
  PACK_STAGE_MASK = 0xFFFFFF,  // bits above are ignored
};

// Largest size a stream or an archive entry may announce.
constexpr uint32_t kPackMaxSize = 256u << 20;
// Largest block of the inverse transform.
constexpr uint32_t kBwtMaxBlock = 8u << 20;

enum {
  PACK_DECODE_OK = 0,
  PACK_DECODE_DAMAGED = 1,   // the stream is inconsistent; out holds what came before
  PACK_DECODE_TOO_BIG = 3,   // announced size above the bounds; out is empty
};

int DecodeRank(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
int DecodeRange(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
int DecodeLzss(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
int DecodeBwt(const uint8_t* in, size_t size, std::vector<uint8_t>& out);

// The scramble works in place on the first size/4 little-endian words and
// leaves the tail of up to three bytes alone.
void Unscramble(uint8_t* data, size_t size);
void Scramble(uint8_t* data, size_t size);
