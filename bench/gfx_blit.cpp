// Full-screen blits against memcpy and pixman on the same 800x600 pixels.
// Prints a ratio table (ours / reference) after the runs.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/blt.h"
#include "gfx/dib.h"

namespace {

// Both dimensions feed the buffers, the quad and the byte counts, so one frame is 800 * 600 * 4 =
// 1,920,000 bytes everywhere.
constexpr int kW = 800, kH = 600;

// The pixman images hold no pixels of their own. Each one points into the memory of a CDib in the
// same object, so what our blits and pixman read and write is the same storage, and a CDib must
// not be recreated while its image exists.
struct Pictures {
  CDib src, dst, base;
  pixman_image_t* pSrc = nullptr;
  pixman_image_t* pDst = nullptr;
  pixman_image_t* pBase = nullptr;
  pixman_image_t* pOpaque = nullptr;  // the source seen as opaque
  std::vector<uint8_t> copyTarget;

  Pictures() {
    src.Create(nullptr, kW, kH, 32);
    dst.Create(nullptr, kW, kH, 32);
    base.Create(nullptr, kW, kH, 32);
    // A fixed seed gives the same pixels on every run, so timings from different runs compare like
    // with like.
    std::mt19937 rng(5);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The source keeps all 32 random bits, so its alpha varies from pixel to pixel. The other
        // two pictures have the top byte cleared below, as they serve only as opaque ground.
        src.SetPixel(x, y, rng());
        dst.SetPixel(x, y, rng() & 0x00FFFFFF);
        base.SetPixel(x, y, rng() & 0x00FFFFFF);
      }
    // Given a non-null pointer, pixman_image_create_bits uses that memory without copying it. The
    // pitch is passed on in bytes, so both sides agree on where each row starts.
    auto wrap = [](CDib& d, pixman_format_code_t f) {
      return pixman_image_create_bits(f, kW, kH, reinterpret_cast<uint32_t*>(d.GetBits()), d.GetPitch());
    };
    pSrc = wrap(src, PIXMAN_a8r8g8b8);
    pDst = wrap(dst, PIXMAN_x8r8g8b8);
    pBase = wrap(base, PIXMAN_x8r8g8b8);
    pOpaque = wrap(src, PIXMAN_x8r8g8b8);
    copyTarget.resize(size_t(kW) * kH * 4);
  }
  ~Pictures() {
    // The destructor body runs before the members are destroyed, so the images are released while
    // the pixels they point to still exist.
    for (pixman_image_t* i : {pSrc, pDst, pBase, pOpaque}) pixman_image_unref(i);
  }
};

// The pictures are built at the first call, which each benchmark makes before its timed loop. The
// one object serves all of them, so dst enters a benchmark with whatever the previous one left
// there.
Pictures& Pics() {
  static Pictures p;
  return p;
}

pixman_image_t* SolidMask(int level) {
  // Multiplying by 257 widens 8 bits to 16 exactly: 128 gives 32896 (0x8080) and 255 gives 65535.
  // Levels above 255 are capped because the product would no longer fit. The caller owns the
  // returned image and must unref it.
  const pixman_color_t c{0, 0, 0, static_cast<uint16_t>(std::min(level, 255) * 257)};
  return pixman_image_create_solid_fill(&c);
}

// The cast comes first so that the product is computed in 64 bits; in 32 bits it would overflow
// after little more than a thousand frames.
void Bytes(benchmark::State& st) { st.SetBytesProcessed(int64_t(st.iterations()) * kW * kH * 4); }

// ---- opaque copy ----
void BM_BltRect(benchmark::State& st) {
  Pictures& p = Pics();
  for (auto _ : st) {
    BltRect(&p.dst, 0, 0, &p.src, 0, 0, kW, kH);
    // Makes the compiler assume the written pixels are read, so the work in the loop cannot be
    // dropped as dead. The other loops use it for the same reason.
    benchmark::ClobberMemory();
  }
  Bytes(st);
}
void BM_Memcpy(benchmark::State& st) {
  Pictures& p = Pics();
  for (auto _ : st) {
    // One call covers all rows, which relies on rows of exactly 800 * 4 = 3200 bytes with no
    // padding between them.
    std::memcpy(p.dst.GetBits(), p.src.GetBits(), size_t(kW) * kH * 4);
    benchmark::ClobberMemory();
  }
  Bytes(st);
}

// ---- per-pixel alpha ----
void BM_BltRectAlpha(benchmark::State& st) {
  Pictures& p = Pics();
  for (auto _ : st) {
    BltRectAlpha(&p.dst, 0, 0, &p.src, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Bytes(st);
}
void BM_PixmanOver(benchmark::State& st) {
  Pictures& p = Pics();
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, p.pSrc, nullptr, p.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Bytes(st);
}

// ---- alpha scaled by a level ----
void BM_BltRectAlphaLevel(benchmark::State& st) {
  Pictures& p = Pics();
  for (auto _ : st) {
    BltRectAlphaLevel(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 128);
    benchmark::ClobberMemory();
  }
  Bytes(st);
}
void BM_PixmanOverMasked(benchmark::State& st) {
  Pictures& p = Pics();
  // Created before the loop so that only compositing is timed. The level must stay equal to the
  // one passed to BltRectAlphaLevel, or the two benchmarks no longer do the same work.
  pixman_image_t* mask = SolidMask(128);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, p.pSrc, mask, p.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  Bytes(st);
}

// ---- crossfade: copy the base, blend the new picture over it ----
void BM_BltCrossfade(benchmark::State& st) {
  Pictures& p = Pics();
  for (auto _ : st) {
    BltCrossfade(&p.dst, 0, 0, &p.src, &p.base, 0, 0, kW, kH, 128);
    benchmark::ClobberMemory();
  }
  Bytes(st);
}
void BM_PixmanCrossfade(benchmark::State& st) {
  Pictures& p = Pics();
  pixman_image_t* mask = SolidMask(128);
  for (auto _ : st) {
    // The base must be copied first, since this step overwrites dst. The blend then weighs the new
    // picture by 128/255: a base value of 100 under a new value of 200 ends near 150.
    pixman_image_composite32(PIXMAN_OP_SRC, p.pBase, nullptr, p.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    // Uses the opaque view of the source, so its random alpha is ignored and the mask alone sets
    // the weight.
    pixman_image_composite32(PIXMAN_OP_OVER, p.pOpaque, mask, p.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  Bytes(st);
}

// ---- a picture turned by 30 degrees ----
constexpr double kAngle = 30 * 3.14159265358979323846 / 180;

// Turns the four corners about the screen centre, in the order top left, top right, bottom left,
// bottom right, and returns the bounding box clipped to the screen. Corner 0 lands at about
// (203.6, -159.8) and is cut toward zero to (203, -159). The unclipped box runs from about -96 to
// 896 across and -160 to 760 down, so clipping leaves 0, 0, 800, 600.
void TurnedQuad(POINT q[4], int* bx, int* by, int* bw, int* bh) {
  const double c = std::cos(kAngle), s = std::sin(kAngle);
  const double cx = kW / 2.0, cy = kH / 2.0;
  const double corners[4][2] = {{-kW / 2.0, -kH / 2.0}, {kW / 2.0, -kH / 2.0}, {-kW / 2.0, kH / 2.0}, {kW / 2.0, kH / 2.0}};
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (int i = 0; i < 4; ++i) {
    const double x = cx + c * corners[i][0] - s * corners[i][1];
    const double y = cy + s * corners[i][0] + c * corners[i][1];
    q[i] = POINT{int(x), int(y)};
    minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  }
  *bx = std::max(0, int(minX));
  *by = std::max(0, int(minY));
  *bw = std::min(kW, int(maxX)) - *bx;
  *bh = std::min(kH, int(maxY)) - *by;
}

void BM_MapQuad30(benchmark::State& st) {
  Pictures& p = Pics();
  POINT q[4];
  int bx, by, bw, bh;
  TurnedQuad(q, &bx, &by, &bw, &bh);
  for (auto _ : st) {
    p.dst.MapRectToQuad(&p.src, nullptr, q, nullptr);
    benchmark::ClobberMemory();
  }
  Bytes(st);
}
void BM_PixmanTransform30(benchmark::State& st) {
  Pictures& p = Pics();
  POINT q[4];
  int bx, by, bw, bh;
  TurnedQuad(q, &bx, &by, &bw, &bh);
  // destination -> source: turn back about the centre
  pixman_transform_t t;
  // Each call below is applied after the ones before it: move the centre to the origin, turn by
  // -30 degrees, move back. pixman needs the inverse turn because it asks, for each destination
  // pixel, which source pixel to fetch.
  pixman_transform_init_identity(&t);
  pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-kW / 2.0), pixman_double_to_fixed(-kH / 2.0));
  pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(-kAngle)),
                          pixman_double_to_fixed(std::sin(-kAngle)));
  pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(kW / 2.0), pixman_double_to_fixed(kH / 2.0));
  // A separate image over the same pixels, because transform, filter and repeat are stored in the
  // image. Setting them on pSrc would also change the benchmarks that share it.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH,
                                                 reinterpret_cast<uint32_t*>(p.src.GetBits()), p.src.GetPitch());
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  // Samples outside the source count as transparent, so OVER leaves dst unchanged in the parts of
  // the box the turned picture doesn't reach.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  for (auto _ : st) {
    // The source origin equals the destination origin because the transform maps screen
    // coordinates. With 0, 0 there, a box that didn't start at the corner would shift the picture.
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, p.pDst, bx, by, 0, 0, bx, by, bw, bh);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  Bytes(st);
}

BENCHMARK(BM_BltRect);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BltRectAlpha);
BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_BltRectAlphaLevel);
BENCHMARK(BM_PixmanOverMasked);
BENCHMARK(BM_BltCrossfade);
BENCHMARK(BM_PixmanCrossfade);
BENCHMARK(BM_MapQuad30);
BENCHMARK(BM_PixmanTransform30);

// Keeps each run's time so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Aggregates such as mean and median are skipped, leaving real runs. With repetitions the last
  // one overwrites the earlier times.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Pair {
    const char* ours;
    const char* ref;
    // Highest acceptable ratio of our time to the reference time; lower is faster.
    double goal;
  };
  const Pair pairs[] = {
      {"BM_BltRect", "BM_Memcpy", 1.3},
      {"BM_BltRectAlpha", "BM_PixmanOver", 1.0},
      {"BM_BltRectAlphaLevel", "BM_PixmanOverMasked", 1.0},
      {"BM_BltCrossfade", "BM_PixmanCrossfade", 1.0},
      {"BM_MapQuad30", "BM_PixmanTransform30", 1.0},
  };
  std::printf("\n%-24s %-24s %8s %6s\n", "ours", "reference", "ratio", "goal");
  for (const Pair& p : pairs) {
    auto a = reporter.times.find(p.ours), b = reporter.times.find(p.ref);
    // A command-line filter can leave out either half of a pair; its row is then skipped. The last
    // test guards the division.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
    const double ratio = a->second / b->second;
    // The verdict uses the unrounded ratio, so 1.304 against a goal of 1.3 prints as 1.30 and
    // still says SLOW. It doesn't affect the exit code.
    std::printf("%-24s %-24s %8.2f %6.2f %s\n", p.ours, p.ref, ratio, p.goal, ratio <= p.goal ? "ok" : "SLOW");
  }
  benchmark::Shutdown();
  return 0;
}
