// Encoders for the archive member stages, each the exact mirror of its
// decoder in app/pack_decode.h, and the writer of "PACKDAT." archives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packdat {

std::vector<uint8_t> EncodeRank(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeRange(const uint8_t* data, size_t size);
// A range stream announcing `announced` bytes and coding `symbols` (0-255,
// or 256 to end the stream early): for hand-made fixtures.
std::vector<uint8_t> EncodeRangeSymbols(uint32_t announced, const std::vector<int>& symbols);
std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size);
// False when the block is larger than the decoder takes.
bool EncodeBwt(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// The stored bytes of a member given its stage flags (PACK_*): the stages
// applied in the reverse of the reader's order. False with a reason when a
// stage cannot take the data.
bool EncodeMember(const std::vector<uint8_t>& data, uint32_t flags, std::vector<uint8_t>* stored,
                  std::string* error);

struct SMember {
  std::string name;  // cp932, "\" between folders, at most 32 bytes
  std::vector<uint8_t> data;
  uint32_t flags = 0;
};

// A whole archive in memory: header, entries in the given order, members.
bool BuildArchive(const std::vector<SMember>& members, std::vector<uint8_t>* archive,
                  std::string* error);
// Builds and writes it to a host path.
bool WriteArchive(const std::string& hostPath, const std::vector<SMember>& members,
                  std::string* error);

}  // namespace packdat
