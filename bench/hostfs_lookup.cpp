// Host-file lookup in a folder of 20,000 files whose names carry capitals:
// the exact spelling beside the lower-cased one every asset name becomes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/hostfs.h"

namespace {

// Fills a temporary folder with empty files once, then times plat::ResolveExistingPath on one name
// per iteration. Both benchmarks share the folder and differ only in the spelling Name gives, so
// building the string costs both the same.
constexpr int kFiles = 20000;

std::string Name(int i, bool lower) {
  char buf[32];
  std::snprintf(buf, sizeof buf, lower ? "pic%05d.bmp" : "Pic%05d.BMP", i);
  return buf;
}

struct Folder {
  std::string top;
  Folder() {
    char tmpl[] = "/tmp/korv-bench-hostfs-XXXXXX";
    top = mkdtemp(tmpl);
    std::filesystem::create_directories(top + "/Game/bmp");
    for (int i = 0; i < kFiles; ++i) {
      int fd = open((top + "/Game/bmp/" + Name(i, false)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) close(fd);
    }
    plat::SetHostRoot(top + "/Game");
  }
  // The host root is cleared before its folder is deleted, and the error_code form keeps a failed
  // delete from throwing out of a destructor.
  ~Folder() {
    plat::SetHostRoot("");
    std::error_code ec;
    std::filesystem::remove_all(top, ec);
  }
};

void Lookup(benchmark::State& state, bool lower) {
  static Folder folder;
  std::string host;
  int i = 0;
  for (auto _ : state) {
    std::string virt = "c:\\game\\bmp\\" + Name(i, lower);
    if (!plat::ResolveExistingPath(virt, &host)) state.SkipWithError("not found");
    benchmark::DoNotOptimize(host.data());
    // 7919 shares no factor with 20,000, so the walk (0, 7919, 15838, 3757, ...) reaches every
    // file before repeating, without going in name order.
    i = (i + 7919) % kFiles;
  }
}

void BM_ExactSpelling(benchmark::State& s) { Lookup(s, false); }
void BM_OtherCase(benchmark::State& s) { Lookup(s, true); }
BENCHMARK(BM_ExactSpelling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OtherCase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
