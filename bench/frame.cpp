// What a game frame costs on the demo title, run headless: the whole
// composition of a scene (background, two sprites, a stretched layer with
// its alpha, the message window with its name plate, buttons and click-wait
// icon), a save with its thumbnail, and script steps (the interpreter alone,
// and a scene's picture commands). Each is also given as a multiple of one
// full-screen BltRect measured in the same run.
//
// The program runs on the harness's thread and stands at a frame gate while
// a benchmark calls into it, as the tests read its state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/screens.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "harness/harness.h"
#include "scenario/scr_engine.h"
#include "screens/save_record.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

// A scene as the demo's scripts build one, with a layer moving over it for
// the whole run and a message waiting for its click.
const char* const kScene = R"(
  OP_LOAD_BACKGROUND 1, "bg01.bmp"
  OP_LOAD_CHAR 0, "mina01.bmp"
  OP_PUT_CHAR 0, 0, 160, 40
  OP_LOAD_CHAR 1, "reiji01.bmp"
  OP_PUT_CHAR 1, 0, 540, 40
  OP_TRANSITION 0, 100
  OP_LOAD_LAYER 0, "cg05b.bmp"
  OP_LAYER_SETUP 0, 0, 40, 40, 400, 300, 0, 0, 800, 600, 200, 0, 0
  OP_LAYER_MOTION 0, 0, 360, 120, 400, 300, 0, 0, 800, 600, 200, 0, 600000
  OP_LAYER_START 0
  OP_WINDOW_STYLE 0
  OP_SET_READ_INDEX 1
  OP_MESSAGE "＃ミナ"
  OP_MESSAGE "ようこそ、<霧<きり>の<街<まち>へ。＄ここでは声と文字が一緒に流れます。"
  OP_HALT 0, 0, 0
)";

struct Game {
  std::unique_ptr<harness::GameRun> run;
  bool ready = false;
  Game() {
    run = std::make_unique<harness::GameRun>(harness::DemoGame(600000));
    harness::SkipToTitle(*run);
    if (!g_titleScreen) return;
    harness::PlayScript(kScene);
    ready = run->RunUntil([] { return harness::TextComplete(); }, 60000) && cdib[CDIB_BACK_BUFFER] &&
            cdib[CDIB_SCREEN];
  }
};

Game& TheGame() {
  static Game g;
  return g;
}

void BM_BltRect(benchmark::State& state) {
  CDib src, dst;
  src.Create(nullptr, 800, 600, 32);
  dst.Create(nullptr, 800, 600, 32);
  src.Fill(0x00406080, nullptr);
  for (auto _ : state) {
    BltRect(&dst, 0, 0, &src, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
}

// The end of a message frame: the layers, then the window over the screen.
void BM_ComposeScene(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ready) {
    state.SkipWithError("the scene did not come up");
    return;
  }
  CScrEngine* e = g_scrEngine;
  for (auto _ : state) {
    e->DrawLayers();
    e->DrawMessageWindow();
    benchmark::ClobberMemory();
  }
}

// The save screen's save: the record with its thumbnail, then the file.
void BM_SaveWithThumbnail(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ready) {
    state.SkipWithError("the scene did not come up");
    return;
  }
  for (auto _ : state) {
    FillSaveRecord();
    if (!WriteSaveFile(0, g_saveRecord)) {
      state.SkipWithError("the save was not written");
      return;
    }
  }
}

// One script command a step, the loop running in MODE_SCRIPT.
void ScriptSteps(benchmark::State& state, const char* src) {
  Game& g = TheGame();
  if (!g.ready) {
    state.SkipWithError("the scene did not come up");
    return;
  }
  harness::PlayScript(src);
  CScrEngine* e = g_scrEngine;
  for (auto _ : state) {
    e->StepScript();
    if (g_app->mode != MODE_SCRIPT) {
      state.SkipWithError("the script left MODE_SCRIPT");
      return;
    }
  }
}

void BM_ScriptStepArithmetic(benchmark::State& state) {
  ScriptSteps(state, "top: OP_ADD_VAR 1, 1\nOP_JUMP_IF_LT 1, 2000000000, top\nOP_JUMP top\n");
}

// A scene's picture commands: a background, a sprite loaded and put.
void BM_ScriptStepPictures(benchmark::State& state) {
  ScriptSteps(state,
              "top: OP_LOAD_BACKGROUND 1, \"bg02.bmp\"\nOP_LOAD_CHAR 0, \"reiji01.bmp\"\n"
              "OP_PUT_CHAR 0, 0, 260, 40\nOP_JUMP top\n");
}

class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations <= 0 || r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      times[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_BltRect", BM_BltRect)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ComposeScene", BM_ComposeScene)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SaveWithThumbnail", BM_SaveWithThumbnail)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ScriptStepPictures", BM_ScriptStepPictures)->Unit(benchmark::kMicrosecond);
  // Last: it leaves the program in a loop of its own.
  benchmark::RegisterBenchmark("BM_ScriptStepArithmetic", BM_ScriptStepArithmetic)->Unit(benchmark::kNanosecond);
  benchmark::Initialize(&argc, argv);
  if (!TheGame().ready) std::fprintf(stderr, "frame: the demo scene did not come up\n");
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  auto base = keeper.times.find("BM_BltRect");
  if (base != keeper.times.end()) {
    const double lo = *std::min_element(base->second.begin(), base->second.end()), mid = Median(base->second);
    std::printf("\n%-24s %10s %10s   x BltRect (min, median)\n", "", "min", "median");
    for (const auto& [name, v] : keeper.times) {
      const double a = *std::min_element(v.begin(), v.end()), b = Median(v);
      // The arithmetic steps are timed in nanoseconds, the rest in microseconds.
      const double scale = name == "BM_ScriptStepArithmetic" ? 1e-3 : 1.0;
      std::printf("%-24s %10.4f %10.4f us %8.3f %8.3f\n", name.c_str(), a * scale, b * scale, a * scale / lo,
                  b * scale / mid);
    }
  }
  TheGame().run.reset();
  return 0;
}
