// Decode throughput of each archive stage on 8 MiB of mixed data, beside
// zlib's inflate of the same bytes deflated at level 6. The last lines give
// each stage's speed as a ratio to inflate.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "assets/pack_decode.h"
#include "packdat/encode.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kSize = 8u << 20;

// Script-like text, picture rows, noise and runs, in blocks of 64 KiB.
const Bytes& Mixed() {
  static const Bytes data = [] {
    Bytes d;
    d.reserve(kSize);
    std::mt19937 rng(42);
    const char* words[] = {"\x82\xa0\x82\xa2", "message ", "\x81\x41", "voice_012 ", "the ",
                           "\x8e\x84\x82\xcd", "bg01.bmp ", "\r\n", "chara ", "\x81\x42"};
    for (int block = 0; d.size() < kSize; ++block) {
      size_t end = std::min(kSize, d.size() + 65536);
      switch (block % 4) {
        case 0:
        case 1:
          while (d.size() < end) {
            const char* w = words[rng() % 10];
            while (*w && d.size() < end) d.push_back(static_cast<uint8_t>(*w++));
          }
          break;
        case 2:
          for (uint32_t x = 0; d.size() < end; ++x) {
            d.push_back(static_cast<uint8_t>(x / 7 + (rng() & 3)));
            if (d.size() < end) d.push_back(static_cast<uint8_t>(x / 13));
            if (d.size() < end) d.push_back(static_cast<uint8_t>(200 - x / 11));
            if (d.size() < end) d.push_back(0xFF);
          }
          break;
        default:
          while (d.size() < end) {
            if (rng() % 3 == 0) {
              size_t run = std::min<size_t>(end - d.size(), rng() % 200);
              d.insert(d.end(), run, 0);
            } else {
              d.push_back(static_cast<uint8_t>(rng()));
            }
          }
      }
    }
    return d;
  }();
  return data;
}

const Bytes& Encoded(const std::string& stage) {
  static std::map<std::string, Bytes> cache;
  auto it = cache.find(stage);
  if (it != cache.end()) return it->second;
  const Bytes& d = Mixed();
  Bytes e;
  if (stage == "rank") e = packdat::EncodeRank(d.data(), d.size());
  if (stage == "range") e = packdat::EncodeRange(d.data(), d.size());
  if (stage == "lzss") e = packdat::EncodeLzss(d.data(), d.size());
  if (stage == "bwt") packdat::EncodeBwt(d.data(), d.size(), &e);
  if (stage == "zlib") {
    uLongf len = compressBound(d.size());
    e.resize(len);
    compress2(e.data(), &len, d.data(), d.size(), 6);
    e.resize(len);
  }
  return cache[stage] = std::move(e);
}

void Inflate(const Bytes& in, Bytes& out) {
  out.resize(kSize);
  uLongf len = out.size();
  uncompress(out.data(), &len, in.data(), in.size());
}

template <int (*Decode)(const uint8_t*, size_t, Bytes&)>
void RunStage(benchmark::State& state, const char* stage) {
  const Bytes& in = Encoded(stage);
  Bytes out;
  for (auto _ : state) {
    int r = Decode(in.data(), in.size(), out);
    if (r != PACK_DECODE_OK || out != Mixed()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  state.counters["ratio"] = static_cast<double>(in.size()) / kSize;
}

void BM_Inflate(benchmark::State& state) {
  const Bytes& in = Encoded("zlib");
  Bytes out;
  for (auto _ : state) {
    Inflate(in, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  state.counters["ratio"] = static_cast<double>(in.size()) / kSize;
}
void BM_Rank(benchmark::State& s) { RunStage<DecodeRank>(s, "rank"); }
void BM_Range(benchmark::State& s) { RunStage<DecodeRange>(s, "range"); }
void BM_Lzss(benchmark::State& s) { RunStage<DecodeLzss>(s, "lzss"); }
void BM_Bwt(benchmark::State& s) { RunStage<DecodeBwt>(s, "bwt"); }

BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Range)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bwt)->Unit(benchmark::kMillisecond);

// Keeps each run's speed so the ratios to inflate can close the report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) speed_[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double inflate = speed_["BM_Inflate"];
    if (inflate <= 0) return;
    std::printf("\nspeed relative to inflate (goal: rank, lzss >= 1.00; range, bwt >= 0.33)\n");
    for (const char* name : {"BM_Rank", "BM_Range", "BM_Lzss", "BM_Bwt"}) {
      if (speed_.count(name)) std::printf("  %-9s %.2f\n", name + 3, speed_[name] / inflate);
    }
  }

 private:
  std::map<std::string, double> speed_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
