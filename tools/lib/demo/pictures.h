// The picture makers of the demo title: each draws one picture from the
// options of its line in the picture list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "demo/options.h"

class CDib;

namespace demo {

struct Picture {
  std::unique_ptr<CDib> dib;
  int bits = 24;  // 24 opaque, 32 with alpha
};

// Null dib when the maker is unknown.
Picture MakePicture(const std::string& maker, const Options& o);
std::vector<std::string> PictureMakers();

}  // namespace demo
