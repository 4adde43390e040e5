// A demo picture loaded through the archive reader, as the picture loader
// does it: the member found in bmp.dat, read and decoded, for each coding.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "assets/packfile.h"
#include "demo_data.h"
#include "packdat/encode.h"
#include "platform/hostfs.h"

namespace {

// A temporary game directory whose bmp.dat holds the same picture once per coding, so the
// benchmarks differ only in how the member is stored.
struct Game {
  std::string top;
  size_t pictureSize = 0;
  Game() {
    char tmpl[] = "/tmp/korv-bench-load-XXXXXX";
    top = mkdtemp(tmpl);
    std::filesystem::create_directories(top + "/Game");
    benchdata::Bytes picture = benchdata::DemoPicture("bmp/bg01.bmp");
    pictureSize = picture.size();
    std::vector<packdat::SMember> members;
    // The first element fixes the pair type, and the braced ones after it convert to that type.
    for (auto [name, flags] : {std::pair{"plain.bmp", 0u}, {"lzss.bmp", PACK_LZSS}, {"rank.bmp", PACK_RANK},
                               {"range.bmp", PACK_RANGE}, {"bwt.bmp", PACK_BWT}}) {
      members.push_back({name, picture, flags});
    }
    std::string error;
    packdat::WriteArchive(top + "/Game/bmp.dat", members, &error);
    plat::SetHostRoot(top + "/Game");
  }
  ~Game() {
    // Clears the host root before the directory it points to is removed.
    plat::SetHostRoot("");
    std::error_code ec;
    std::filesystem::remove_all(top, ec);
  }
};

void Load(benchmark::State& state, const char* member) {
  // Made on the first call, outside the timed loop, then shared by all five benchmarks and removed
  // at exit.
  static Game game;
  std::string path = std::string("c:\\game\\bmp\\") + member;
  for (auto _ : state) {
    // A new object per iteration, so the timing covers opening, decoding and releasing the member.
    CPackFile f;
    if (f.Open(path) != PACKFILE_OK || f.GetSize() != game.pictureSize) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(f.GetData());
  }
  // Decoded size for every coding, which makes the reported speeds comparable.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.pictureSize));
}

BENCHMARK_CAPTURE(Load, plain, "plain.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, lzss, "lzss.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, rank, "rank.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, range, "range.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, bwt, "bwt.bmp")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
