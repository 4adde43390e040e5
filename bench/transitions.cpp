// Cost of one 800x600 frame of every transition effect, as a multiple of one
// full-screen BltRect measured in the same run. With --benchmark_repetitions
// the table takes each benchmark's fastest repetition (processor time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"

namespace {

struct Pictures {
  CDib dst, newPic, oldPic, mask;
  Pictures() {
    for (CDib* d : {&dst, &newPic, &oldPic, &mask}) d->Create(nullptr, 800, 600, 32);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        newPic.SetPixel(x, y, static_cast<uint32_t>((x * 3) ^ (y * 5)) & 0xFFFFFF);
        oldPic.SetPixel(x, y, static_cast<uint32_t>(x * 0x0102 + y * 0x010300) & 0xFFFFFF);
        // A diagonal ramp that repeats every 256 steps: x = 200, y = 100 gives 300 & 0xFF = 44.
        // All 256 levels therefore occur across the picture.
        mask.SetPixel(x, y, static_cast<uint32_t>((x + y) & 0xFF));
      }
    BltRect(&dst, 0, 0, &oldPic, 0, 0, 800, 600);
    // The effects take their mask from this global, not from an argument. The pointer stays valid
    // because Pics() keeps the object for the rest of the program.
    g_dibMask = &mask;
    EnsureTransitionTables();
  }
};

Pictures& Pics() {
  static Pictures p;
  return p;
}

void BM_BltRect(benchmark::State& state) {
  Pictures& p = Pics();
  for (auto _ : state) {
    BltRect(&p.dst, 0, 0, &p.newPic, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
}

// Progress cycles through four points of the run, as a timed transition would.
void BM_Effect(benchmark::State& state, int effect) {
  Pictures& p = Pics();
  // The middles of four equal quarters of 0 to 255. An effect's cost can depend on how far it has
  // run, so one point alone could mislead.
  static const int kProgress[4] = {32, 96, 160, 224};
  int i = 0;
  for (auto _ : state) {
    // i++ & 3 steps through 0, 1, 2, 3 and wraps. dst isn't reset between frames, so each one
    // draws over the last.
    DrawTransition(effect, &p.dst, &p.newPic, &p.oldPic, 0, 0, 0, 0, 800, 600, kProgress[i++ & 3], 0);
    benchmark::ClobberMemory();
  }
}

// Keeps the fastest repetition of each benchmark, in processor time: on a
// shared machine the slower ones, and the wall clock, measure the neighbours.
class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations <= 0 || r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.run_name.function_name;
      const double t = r.GetAdjustedCPUTime();
      auto it = perFrame.find(name);
      if (it == perFrame.end() || t < it->second) perFrame[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perFrame;
};

// Builds the name for both registration and the later lookup, so the two always match; effect 3
// becomes "BM_Effect/03".
std::string EffectName(int e) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "BM_Effect/%02d", e);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_BltRect", BM_BltRect)->Unit(benchmark::kMicrosecond);
  // Registration must come before the run. The lambda captures e by value because it is called
  // long after this loop has ended.
  for (int e = 0; e < TRANSITION_COUNT; ++e)
    benchmark::RegisterBenchmark(EffectName(e).c_str(), [e](benchmark::State& s) { BM_Effect(s, e); })
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  auto base = keeper.perFrame.find("BM_BltRect");
  // Without the plain blit there is nothing to divide by, so no table is printed.
  if (base == keeper.perFrame.end() || base->second <= 0) return 0;
  std::vector<double> ratios;
  std::printf("\neffect  time/frame  x BltRect\n");
  for (int e = 0; e < TRANSITION_COUNT; ++e) {
    auto it = keeper.perFrame.find(EffectName(e));
    if (it == keeper.perFrame.end()) continue;
    const double ratio = it->second / base->second;
    ratios.push_back(ratio);
    std::printf("  %2d  %9.1f  %8.2f%s\n", e, it->second, ratio, ratio > 20 ? "  over 20x" : "");
  }
  if (ratios.empty()) return 0;
  // Sorts a copy to find the median. With an even count the two middle values are averaged: 1, 2,
  // 4, 9 gives 3.
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                          : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  std::printf("BltRect %.1f (same unit); median %.2fx (goal below 4x), largest %.2fx (goal at most 20x)\n",
              base->second, median, sorted.back());
  return 0;
}
