// Decode speed of each archive stage beside zlib's inflate (level 6) of the
// same bytes, on what archives hold: the demo's pictures as BMP files, script
// text, Ogg music, and an 8 MiB mix of them (the largest transform block).
// Both sides are checked once outside the timed loop. The report ends with
// each stage's speed over inflate's per data set (medians of the
// repetitions), then the minimum and median over the sets.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/pack_decode.h"
#include "demo_data.h"
#include "packdat/encode.h"

namespace {

using benchdata::Bytes;

struct DataSet {
  std::string name;
  Bytes data;
};

// Built on first use and never changed afterwards, so the DataSet pointers that main hands to the
// benchmarks stay valid for the whole run.
const std::vector<DataSet>& Sets() {
  static const std::vector<DataSet> sets = [] {
    std::vector<DataSet> s;
    s.push_back({"bg01", benchdata::DemoPicture("bmp/bg01.bmp")});
    s.push_back({"cg05b", benchdata::DemoPicture("bmp/cg05b.bmp")});
    s.push_back({"f002a", benchdata::DemoPicture("bmp/f002a.bmp")});
    s.push_back({"mina01", benchdata::DemoPicture("chara/mina01.bmp")});
    s.push_back({"title_bg", benchdata::DemoPicture("system/title_bg.bmp")});
    s.push_back({"script", benchdata::DemoScriptText(512u << 10)});
    s.push_back({"ogg", benchdata::DemoOgg()});
    Bytes mix;
    // Appends the seven sets in turn, starting over after the last, until the block is full. The
    // final append usually overshoots, and the resize below cuts it to exactly kBwtMaxBlock. The
    // mix joins s only after the loop, so it never copies itself.
    for (size_t i = 0; mix.size() < kBwtMaxBlock; i = (i + 1) % s.size()) {
      mix.insert(mix.end(), s[i].data.begin(), s[i].data.end());
    }
    mix.resize(kBwtMaxBlock);
    s.push_back({"mix8m", std::move(mix)});
    return s;
  }();
  return sets;
}

// Each name picks an encoder and a decoder and forms the second half of a benchmark's name.
// kCoders leaves out inflate because that is the divisor in the closing table.
const char* const kStages[] = {"inflate", "rank", "range", "lzss", "bwt"};
const std::vector<std::string> kCoders = {"rank", "range", "lzss", "bwt"};

// A name matching none of the tests gets zlib at level 6. DecoderOf falls back to Inflate in the
// same way, so a new stage has to be added to both.
Bytes Encode(const std::string& stage, const Bytes& d) {
  if (stage == "rank") return packdat::EncodeRank(d.data(), d.size());
  if (stage == "range") return packdat::EncodeRange(d.data(), d.size());
  if (stage == "lzss") return packdat::EncodeLzss(d.data(), d.size());
  Bytes e;
  if (stage == "bwt") {
    packdat::EncodeBwt(d.data(), d.size(), &e);
    return e;
  }
  // compressBound gives the worst-case size to allocate; compress2 then overwrites len with the
  // real one, and the second resize drops the unused tail.
  uLongf len = compressBound(d.size());
  e.resize(len);
  compress2(e.data(), &len, d.data(), d.size(), 6);
  e.resize(len);
  return e;
}

// Wraps uncompress in the signature of the archive decoders. The caller sizes out to the expected
// length, and a stream that ends short of it counts as damaged even when zlib reports Z_OK.
int Inflate(const uint8_t* in, size_t size, Bytes& out) {
  uLongf len = out.size();
  return uncompress(out.data(), &len, in, size) == Z_OK && len == out.size() ? PACK_DECODE_OK
                                                                             : PACK_DECODE_DAMAGED;
}

using Decoder = std::function<int(const uint8_t*, size_t, Bytes&)>;

Decoder DecoderOf(const std::string& stage) {
  if (stage == "rank") return DecodeRank;
  if (stage == "range") return DecodeRange;
  if (stage == "lzss") return DecodeLzss;
  if (stage == "bwt") return DecodeBwt;
  return Inflate;
}

// Encoded once: the benchmark body runs again for every repetition.
const Bytes& Encoded(const DataSet* set, const std::string& stage) {
  // Map nodes do not move on insertion, so references returned earlier survive later additions.
  static std::map<std::string, Bytes> cache;
  std::string key = set->name + "/" + stage;
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Encode(stage, set->data)).first;
  return it->second;
}

void Run(benchmark::State& state, const DataSet* set, std::string stage) {
  const Bytes& in = Encoded(set, stage);
  Decoder decode = DecoderOf(stage);
  Bytes out(set->data.size());
  // Untimed check of the full round trip. A failure marks the run as an error, which RatioReporter
  // leaves out of its speeds.
  if (decode(in.data(), in.size(), out) != PACK_DECODE_OK || out != set->data) {
    state.SkipWithError("decode failed");
    return;
  }
  for (auto _ : state) {
    decode(in.data(), in.size(), out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Counts decoded bytes, not coded ones, so speeds of different stages on one set can be divided
  // by each other. This call also produces the bytes_per_second counter that RatioReporter looks
  // up.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->data.size()));
  state.counters["coded"] = static_cast<double>(in.size()) / static_cast<double>(set->data.size());
}

// Takes a copy because it sorts. {3, 1, 2} gives 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and no
// values give 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Collects the speed of every repetition so the ratios close the report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Skips the aggregate rows the library adds for repetitions; their means and deviations are
      // not measured speeds.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) speeds_[r.run_name.function_name].push_back(it->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nspeed over inflate, medians of the repetitions\n%-10s", "");
    for (const std::string& stage : kCoders) std::printf(" %8s", stage.c_str());
    std::printf("\n");
    std::map<std::string, std::vector<double>> pictures, all;
    for (const DataSet& set : Sets()) {
      double inflate = Median(speeds_[set.name + "/inflate"]);
      // Without an inflate speed, for instance when a filter left it out, the set gets no row and
      // nothing is divided by zero.
      if (inflate <= 0) continue;
      std::printf("%-10s", set.name.c_str());
      for (const std::string& stage : kCoders) {
        double ratio = Median(speeds_[set.name + "/" + stage]) / inflate;
        std::printf(" %8.2f", ratio);
        all[stage].push_back(ratio);
        // Pictures are whatever is not named here, so a new set of another kind must be added to
        // this test.
        if (set.name != "script" && set.name != "ogg" && set.name != "mix8m") {
          pictures[stage].push_back(ratio);
        }
      }
      std::printf("\n");
    }
    auto row = [&](const char* what, std::map<std::string, std::vector<double>>& by, bool median) {
      std::printf("%-10s", what);
      for (const std::string& stage : kCoders) {
        std::vector<double>& v = by[stage];
        double x = v.empty() ? 0 : median ? Median(v) : *std::min_element(v.begin(), v.end());
        std::printf(" %8.2f", x);
      }
      std::printf("\n");
    };
    row("min", all, false);
    row("median", all, true);
    row("pict min", pictures, false);
    row("pict med", pictures, true);
    std::printf("goals: rank, lzss >= 1.00; range >= 0.25; bwt >= 0.33 on pictures, >= 0.20 at 8 MiB\n");
  }

 private:
  // Keyed by registered name, such as "bg01/rank", with one speed per repetition.
  std::map<std::string, std::vector<double>> speeds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const DataSet& set : Sets()) {
    for (const char* stage : kStages) {
      benchmark::RegisterBenchmark((set.name + "/" + stage).c_str(), Run, &set, std::string(stage))
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->MinTime(0.05);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
