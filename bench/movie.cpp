// Movie decoding: a clip of MPEG-1 pictures and MPEG audio written by the
// clip maker, played from start to end on the headless backend, where each
// refresh waits for the frame due. The time is the wall clock (the decoder
// has a thread of its own); per frame it is set against the clip's frame
// interval, the budget a real-time playback has.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "moviegen/moviegen.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/movie.h"

namespace {

constexpr int kFps = 30;

struct Clip {
  std::string dir, path;
  int frames = 0;
  Clip(int width, int height) {
    plat::SetBackend(plat::Backend::kHeadless);
    plat::UseVirtualClock(true);
    if (plat::TimeMs() < 500000) plat::SetVirtualTime(500000);
    char tmpl[] = "/tmp/korv-bench-movie-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    moviegen::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fps = kFps;
    spec.sampleRate = 48000;
    // A new colour every few frames, so that pictures keep changing.
    for (int i = 0; i < 30; ++i) {
      spec.runs.push_back({static_cast<uint32_t>(0x102030 + i * 0x071305), 3});
      frames += 3;
    }
    const std::string name = "clip" + std::to_string(width) + ".mpg";
    if (!moviegen::WriteClip(dir + "/" + name, spec)) frames = 0;
    plat::SetHostRoot(dir);
    plat::ForgetDirectoryListings();
    path = plat::GetCurrentDir() + "\\" + name;
  }
  ~Clip() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

void BM_PlayClip(benchmark::State& state) {
  Clip clip(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (clip.frames == 0) {
    state.SkipWithError("the clip was not written");
    return;
  }
  int shown = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto m = plat::MovieWindow::Create(nullptr, clip.path, nullptr);
    if (!m || !m->PlayFrom(0)) {
      state.SkipWithError("the clip does not play");
      return;
    }
    for (int i = 0; i < 4 * clip.frames && m->FramesShown() < clip.frames; ++i) {
      plat::AdvanceVirtualTime(1000 / kFps + 1);
      m->Refresh();
    }
    shown += m->FramesShown();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (shown > 0) {
    state.counters["frame_ms"] = ms / shown;
    state.counters["of_budget"] = ms / shown / (1000.0 / kFps);
  }
  plat::SetHostRoot("");
}

}  // namespace

BENCHMARK(BM_PlayClip)->Args({320, 240})->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
