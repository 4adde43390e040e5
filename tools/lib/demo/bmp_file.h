// Writes surfaces as BMP files the player loads: 24-bit for opaque pictures,
// 32-bit (bottom-up rows, alpha kept) for pictures drawn with their alpha.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CDib;

namespace demo {

// The bytes of a BMP file of the whole surface; empty when it has no pixels
// or bits is not 24 or 32.
std::vector<uint8_t> EncodeBmp(const CDib& dib, int bits);
bool WriteBmp(const std::string& path, const CDib& dib, int bits);

// Writes bytes to a host file, making the folders on the way.
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace demo
