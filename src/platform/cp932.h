// cp932 (Shift-JIS) <-> UTF-8 at the edge of the program. Everything inside
// stays cp932 bytes; only titles, message boxes, host file names and font
// lookups are converted.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Invalid input bytes become U+FFFD (to UTF-8) or '?' (to cp932).
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
// Strict form: false when the input is not valid in the source encoding.
bool TryUtf8ToCp932(std::string_view utf8, std::string& out);

// One cp932 character (a single byte, or lead << 8 | trail) to a Unicode code
// point; 0 when the code has no mapping.
uint32_t Cp932CharToUnicode(uint16_t code);

}  // namespace plat
