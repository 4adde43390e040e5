// What the picture makers share: blank pictures to paint on, colours and
// list items read from a picture's options.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 32-bit, every pixel clear.
Picture Clear(int w, int h);
// 24-bit, every pixel the colour.
Picture Opaque(int w, int h, uint32_t rgb = 0);
// A colour option as 0x00RRGGBB.
uint32_t Colour(const Options& o, const char* key, uint32_t fallback);
// Item i of a list, the fallback past its end.
std::string Item(const std::vector<std::string>& list, int i, const std::string& fallback);

}  // namespace demo
