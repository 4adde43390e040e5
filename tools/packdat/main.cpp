// packdat: writes a "PACKDAT." archive.
//
//   packdat [--flags HEX] OUT.dat DIR
//       every file below DIR, named by its path below DIR ("\" between
//       folders, host UTF-8 names turned into cp932), in sorted order
//   packdat [--flags HEX] OUT.dat --list LISTFILE
//       one member per line: HOSTFILE <tab> MEMBERNAME [<tab> HEXFLAGS]
//
// --flags gives the stages of every member not given its own (default 0):
// 1 rank, 2 range, 100 transform, 200 LZSS, 10000 scramble, in any mix.
// Ogg files are always stored uncoded, since the player streams them as
// they are.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packdat/encode.h"
#include "platform/cp932.h"

namespace fs = std::filesystem;

namespace {

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool IsOgg(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ogg";
}

int Usage() {
  std::fprintf(stderr,
               "usage: packdat [--flags HEX] OUT.dat DIR\n"
               "       packdat [--flags HEX] OUT.dat --list LISTFILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t flags = 0;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--flags" && i + 1 < argc) {
      flags = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 16));
    } else {
      args.push_back(a);
    }
  }
  std::vector<packdat::SMember> members;
  auto add = [&](const std::string& host, const std::string& name, uint32_t memberFlags) {
    packdat::SMember m;
    m.name = name;
    m.flags = IsOgg(name) ? 0 : memberFlags;
    if (!ReadHostFile(host, &m.data)) {
      std::fprintf(stderr, "packdat: cannot read %s\n", host.c_str());
      return false;
    }
    members.push_back(std::move(m));
    return true;
  };
  if (args.size() == 3 && args[1] == "--list") {
    std::ifstream list(args[2]);
    if (!list) {
      std::fprintf(stderr, "packdat: cannot read %s\n", args[2].c_str());
      return 1;
    }
    std::string line;
    while (std::getline(list, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      size_t t1 = line.find('\t');
      if (t1 == std::string::npos) {
        std::fprintf(stderr, "packdat: bad list line: %s\n", line.c_str());
        return 1;
      }
      size_t t2 = line.find('\t', t1 + 1);
      std::string host = line.substr(0, t1);
      std::string name = line.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
      uint32_t f = t2 == std::string::npos
                       ? flags
                       : static_cast<uint32_t>(std::strtoul(line.c_str() + t2 + 1, nullptr, 16));
      if (!add(host, plat::Utf8ToCp932(name), f)) return 1;
    }
  } else if (args.size() == 2) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(args[1], ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
      std::fprintf(stderr, "packdat: cannot list %s\n", args[1].c_str());
      return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
      std::string rel = fs::relative(p, args[1]).generic_string();
      std::replace(rel.begin(), rel.end(), '/', '\\');
      if (!add(p.string(), plat::Utf8ToCp932(rel), flags)) return 1;
    }
  } else {
    return Usage();
  }
  std::string error;
  if (!packdat::WriteArchive(args[0], members, &error)) {
    std::fprintf(stderr, "packdat: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
