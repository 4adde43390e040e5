// The demo title generator: writes a playable game directory from the source
// kept under tools/demo/data (picture list, sound list, scripts in the
// script assembler's text form).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace demo {

struct DemoOptions {
  // Pack the asset folders into "PACKDAT." archives beside them (with mixed
  // coding stages; sounds stored uncoded) instead of loose files.
  bool packed = false;
  // Folder holding pictures.txt, sounds.txt and scripts/; empty: the one in
  // the source tree this library was built from.
  std::string dataDir;
  // Also the pictures and sounds of the drawing library's bench scenes
  // (bench_pictures.txt, bench_sounds.txt; about 100 MB of pictures).
  bool bench = false;
};

// The source tree's tools/demo/data.
std::string DefaultDemoDataDir();

// Writes the game into outDir (made when missing). False with a message on
// the first failure.
bool BuildDemoTitle(const std::string& outDir, const DemoOptions& options, std::string& error);

// Replaces each asset folder of a game written loose by a "PACKDAT." archive
// beside it, as the packed variant is made.
bool PackDemoTitle(const std::string& gameDir, std::string& error);

// Writes the bench scenes' pictures and sounds into outDir, only the paths
// (as the lists give them) that wanted accepts when it is given.
bool BuildBenchAssets(const std::string& outDir, const std::string& dataDir,
                      const std::function<bool(const std::string&)>& wanted, std::string& error);

// The stage flags the packed variant gives the n-th member of a folder:
// every combination the archive reader decodes comes round in turn (members
// above kQuickStagesAbove bytes only get the stages quick to encode).
constexpr size_t kQuickStagesAbove = 200000;
uint32_t DemoMemberStages(size_t n, size_t size);

}  // namespace demo
