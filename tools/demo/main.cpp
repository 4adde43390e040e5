// demo: writes the demo title's game directory.
//
//   demo <output-game-dir> [--packed] [--bench] [--data <dir>]
//
// --packed puts every asset folder into a "PACKDAT." archive beside it;
// --bench adds the pictures and sounds of the drawing library's bench scenes.
#include <cstdio>
#include <cstring>
#include <string>

#include "demo/demo_title.h"

int main(int argc, char** argv) {
  demo::DemoOptions options;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--packed") == 0) {
      options.packed = true;
    } else if (std::strcmp(argv[i], "--bench") == 0) {
      options.bench = true;
    } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      options.dataDir = argv[++i];
    } else if (argv[i][0] == '-' || !out.empty()) {
      std::fprintf(stderr, "usage: demo <output-game-dir> [--packed] [--bench] [--data <dir>]\n");
      return 2;
    } else {
      out = argv[i];
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: demo <output-game-dir> [--packed] [--bench] [--data <dir>]\n");
    return 2;
  }
  std::string error;
  if (!demo::BuildDemoTitle(out, options, error)) {
    std::fprintf(stderr, "demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo title written to %s%s\n", out.c_str(), options.packed ? " (packed)" : "");
  return 0;
}
