// Realistic archive contents for the benchmarks, made by the demo
// generator: its pictures as the BMP files it writes, its script text, its
// Ogg music.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "demo/demo_title.h"
#include "demo/options.h"
#include "demo/pictures.h"
#include "demo/sounds.h"
#include "gfx/dib.h"
#include "oggenc/oggenc.h"
#include "platform/cp932.h"

namespace benchdata {

using Bytes = std::vector<uint8_t>;

inline std::string ReadDemoText(const std::string& rel) {
  std::ifstream in(demo::DefaultDemoDataDir() + "/" + rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The BMP file the demo writes at `path` (as listed in its pictures.txt);
// empty when the list has no such line.
inline Bytes DemoPicture(const std::string& path) {
  std::vector<demo::AssetLine> lines;
  std::string error;
  if (!demo::ParseAssetList(ReadDemoText("pictures.txt"), lines, error)) return {};
  for (const demo::AssetLine& a : lines) {
    if (a.path != path) continue;
    demo::Picture p = demo::MakePicture(a.maker, a.options);
    if (!p.dib) return {};
    return demo::EncodeBmp(*p.dib, p.bits);
  }
  std::fprintf(stderr, "no demo picture %s\n", path.c_str());
  return {};
}

// About `size` bytes of cp932 script text: the lines of the demo's scripts
// drawn at random, as a long scenario repeats its commands with other text.
inline Bytes DemoScriptText(size_t size) {
  std::vector<std::string> lines;
  for (const char* name : {"scripts/start.scr", "scripts/choice.scr", "scripts/replay01.scr"}) {
    std::istringstream in(plat::Utf8ToCp932(ReadDemoText(name)));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.push_back(line + "\r\n");
    }
  }
  Bytes out;
  if (lines.empty()) return out;
  std::mt19937 rng(7);
  while (out.size() < size) {
    const std::string& l = lines[rng() % lines.size()];
    out.insert(out.end(), l.begin(), l.end());
  }
  out.resize(size);
  return out;
}

// An Ogg Vorbis file of the demo's music.
inline Bytes DemoOgg() {
  Bytes out;
  oggenc::Encode(demo::MakeMusic(220.0, 96, 4, 2), &out);
  return out;
}

}  // namespace benchdata
