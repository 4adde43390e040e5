// A temporary game directory: <tmp>/Game is the program's working directory,
// so <tmp>/Game.dat is the archive of the whole game.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hostfs.h"

// Owns the folder tree and the platform layer's host root for as long as it lives. The host root
// is a global setting, so two objects at once would overwrite each other's.
class TempGame {
 public:
  TempGame() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/korv-assets-XXXXXX";
    const char* made = mkdtemp(tmpl);
    top_ = made != nullptr ? made : "/tmp";
    root_ = top_ + "/Game";
    std::filesystem::create_directories(root_);
    plat::SetHostRoot(root_);
  }
  ~TempGame() {
    plat::SetHostRoot("");
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(top_, ec);
  }
  // A copy would delete the same tree a second time, while the other object still uses it.
  TempGame(const TempGame&) = delete;
  TempGame& operator=(const TempGame&) = delete;

  const std::string& top() const { return top_; }
  const std::string& root() const { return root_; }
  // Writes a host file below the top directory, making its folders.
  void Write(const std::string& rel, const std::string& bytes) const {
    Write(rel, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  // Replaces an existing file. rel must be relative, because an absolute path would take the place
  // of top_.
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = std::filesystem::path(top_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& rel) const {
    std::ifstream in(std::filesystem::path(top_) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& rel) const {
    return std::filesystem::exists(std::filesystem::path(top_) / rel);
  }

 private:
  std::string top_;
  std::string root_;
};
