// One full message page (4 lines of 23 full-width characters at 24 px) drawn
// with a warm glyph cache and with the cache off; prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/glyph_outline.h"

namespace {

// 23 full-width characters a line.
const char* const kPage[4] = {
    "「昨夜の十時頃、あなたはどこにいましたか」と探偵",
    "は静かに尋ねた。女はしばらく黙っていたが、やがて",
    "小さな声で答えた。「書斎です。ずっと一人で手紙を",
    "書いていました」嘘だ、と思った。窓の外で雨が鳴る",
};

// Converts the text once, so the conversion stays out of the timing. In CP932 each of these
// characters takes two bytes, which DrawPage depends on.
struct Page {
  std::vector<std::string> lines;
  Page() {
    for (const char* l : kPage) lines.push_back(plat::Utf8ToCp932(l));
  }
};

void DrawPage(CGlyphFont& font, CDib& layer, const Page& page) {
  for (int row = 0; row < 4; ++row) {
    const std::string& s = page.lines[row];
    int x = 16;
    // Steps two bytes per character and advances x by the width the font returns. The test on i +
    // 1 keeps a lone last byte from being drawn as half a character. Rows start at y = 8, 38, 68
    // and 98, so 24-pixel text fits the 140-pixel layer.
    for (size_t i = 0; i + 1 < s.size(); i += 2) x += font.DrawCharFixed(&layer, x, 8 + row * 30, s.c_str() + i, 0xFFFFFF);
  }
}

void BM_MessagePage(benchmark::State& state, bool cache) {
  plat::SetBackend(plat::Backend::kHeadless);
  static const Page page;
  CDib layer;
  layer.Create(nullptr, 600, 140, 32);
  CGlyphFont font(nullptr);
  // Leaves before the cache switch is touched, so this exit has nothing to restore.
  if (!font.SetFont(24, 0)) {
    state.SkipWithError("no Japanese face");
    return;
  }
  plat::SetGlyphCacheEnabled(cache);
  // The cache is shared by the whole process, so glyphs left from an earlier run are dropped
  // before the state under test is set up.
  plat::ClearGlyphCache();
  if (cache) DrawPage(font, layer, page);  // warm
  for (auto _ : state) {
    DrawPage(font, layer, page);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 92);
  // Turns the global switch back on so that a cache-off run doesn't affect what runs next.
  plat::SetGlyphCacheEnabled(true);
}

void BM_PageWarmCache(benchmark::State& state) { BM_MessagePage(state, true); }
void BM_PageCacheOff(benchmark::State& state) { BM_MessagePage(state, false); }
BENCHMARK(BM_PageWarmCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageCacheOff)->Unit(benchmark::kMicrosecond);

// Keeps the time per page of each run to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Failed runs are left out, so a missing font gives no ratio. Both benchmarks report in
      // microseconds, so the times can be divided directly.
      if (r.iterations > 0 && !r.error_occurred) perPage[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perPage;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto warm = reporter.perPage.find("BM_PageWarmCache");
  auto off = reporter.perPage.find("BM_PageCacheOff");
  // Prints only if both runs were made; a filter may drop one. For example, 500 off against 20
  // warm prints 25.0x.
  if (warm != reporter.perPage.end() && off != reporter.perPage.end() && warm->second > 0) {
    std::printf("cache-off / warm-cache page time: %.1fx (goal: at least 20x)\n", off->second / warm->second);
  }
  return 0;
}
