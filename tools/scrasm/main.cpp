// scrasm: assembles script sources into scrambled script files, and
// disassembles script files back into source.
//
//   scrasm SOURCE.txt OUT.s         assemble (text form: scrasm/scrasm.h)
//   scrasm -d SCRIPT.s [OUT.txt]    disassemble (to stdout without OUT)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "scrasm/scrasm.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "-d") {
    std::vector<uint8_t> plain;
    if (!scrasm::ReadScriptFile(argv[2], plain)) {
      std::fprintf(stderr, "scrasm: cannot read %s\n", argv[2]);
      return 1;
    }
    std::string text = scrasm::Disassemble(plain);
    if (argc >= 4) {
      std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) {
        std::fprintf(stderr, "scrasm: cannot write %s\n", argv[3]);
        return 1;
      }
    } else {
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: scrasm SOURCE OUT.s | scrasm -d SCRIPT.s [OUT]\n");
    return 2;
  }
  std::string error;
  if (!scrasm::AssembleFile(argv[1], argv[2], error)) {
    std::fprintf(stderr, "scrasm: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
