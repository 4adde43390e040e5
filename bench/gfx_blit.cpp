// Full-screen drawing paths against memcpy and pixman on the same 800x600
// pixels: each of ours is paired with the pixman operation that does the same
// amount of work (or, where pixman has nothing alike, a plain copy). Prints a
// table of ratios (ours / reference) after the runs, from each benchmark's
// fastest and median repetition.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"

namespace {

// Times every drawing call and its reference over one shared set of pictures. The pixman images
// are views of the CDibs' own pixel memory, so both halves of a pair work on the same bytes, and
// dst is not reset between iterations. Pairs() holds the table; main registers both halves of each
// entry by name, the reporter files processor times under those names, and main looks them up
// again to divide one by the other. The names therefore act as keys and have to stay unique.
constexpr int kW = 800, kH = 600;

// The same bits are wrapped in two formats because the format decides the work: with a8r8g8b8
// pixman honours the top byte as alpha, with x8r8g8b8 it ignores that byte and takes the pixel as
// opaque.
struct Pictures {
  CDib src, src2, dst, base, half;
  pixman_image_t* pSrc = nullptr;     // src with its alpha
  pixman_image_t* pOpaque = nullptr;  // src seen as opaque
  pixman_image_t* pSrc2 = nullptr;    // src2 seen as opaque
  pixman_image_t* pDst = nullptr;
  pixman_image_t* pDstAlpha = nullptr;  // dst with its alpha
  pixman_image_t* pBase = nullptr;
  pixman_image_t* pHalf = nullptr;        // 400 x 300, drawn doubled
  pixman_image_t* pHalfOpaque = nullptr;  // the same seen as opaque
  pixman_image_t* pTurned = nullptr;      // src turned by 30 degrees about the centre
  pixman_image_t* pTurnedOpaque = nullptr;
  // The turned picture's corners and its box on the screen.
  POINT quad[4];
  int bx = 0, by = 0, bw = 0, bh = 0;

  Pictures() {
    for (CDib* d : {&src, &src2, &dst, &base}) d->Create(nullptr, kW, kH, 32);
    half.Create(nullptr, kW / 2, kH / 2, 32);
    // The fixed seed gives the same pixels on every run. Random top bytes also mean that only
    // about 2 pixels in 256 are fully clear or fully opaque, so a path gains little from shortcuts
    // for those.
    std::mt19937 rng(5);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        src.SetPixel(x, y, rng());
        src2.SetPixel(x, y, rng());
        // dst and base start with a zero top byte; src, src2 and half keep a random one.
        dst.SetPixel(x, y, rng() & 0x00FFFFFF);
        base.SetPixel(x, y, rng() & 0x00FFFFFF);
      }
    for (int y = 0; y < kH / 2; ++y)
      for (int x = 0; x < kW / 2; ++x) half.SetPixel(x, y, rng());
    // pixman neither copies nor frees bits handed to it, so the CDib has to outlive the image and
    // keep its buffer. The stride is given in bytes.
    auto wrap = [](CDib& d, pixman_format_code_t f) {
      return pixman_image_create_bits(f, d.GetWidth(), d.GetHeight(), reinterpret_cast<uint32_t*>(d.GetBits()),
                                      d.GetPitch());
    };
    pSrc = wrap(src, PIXMAN_a8r8g8b8);
    pOpaque = wrap(src, PIXMAN_x8r8g8b8);
    pSrc2 = wrap(src2, PIXMAN_x8r8g8b8);
    pDst = wrap(dst, PIXMAN_x8r8g8b8);
    pDstAlpha = wrap(dst, PIXMAN_a8r8g8b8);
    pBase = wrap(base, PIXMAN_x8r8g8b8);
    pHalf = wrap(half, PIXMAN_a8r8g8b8);
    pHalfOpaque = wrap(half, PIXMAN_x8r8g8b8);
    pixman_transform_t scale;
    // A pixman transform maps destination to source, so 0.5 draws the picture at double size:
    // screen x 799 reads from column 399, the last one of half.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    for (pixman_image_t* i : {pHalf, pHalfOpaque}) {
      pixman_image_set_transform(i, &scale);
      pixman_image_set_filter(i, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    TurnedQuad();
    // destination -> source: turn back about the centre
    const double angle = -kAngle;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    // Each call is applied after what t already holds, so the order is: move the centre to the
    // origin, turn, move back. With another order the picture would turn about its corner and
    // leave the screen centre.
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-kW / 2.0), pixman_double_to_fixed(-kH / 2.0));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(angle)), pixman_double_to_fixed(std::sin(angle)));
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(kW / 2.0), pixman_double_to_fixed(kH / 2.0));
    pTurned = wrap(src, PIXMAN_a8r8g8b8);
    pTurnedOpaque = wrap(src, PIXMAN_x8r8g8b8);
    for (pixman_image_t* i : {pTurned, pTurnedOpaque}) {
      pixman_image_set_transform(i, &t);
      pixman_image_set_filter(i, PIXMAN_FILTER_NEAREST, nullptr, 0);
      // Screen pixels that map outside src read as transparent black, so OVER leaves them as they
      // were while SRC writes them too.
      pixman_image_set_repeat(i, PIXMAN_REPEAT_NONE);
    }
  }
  // The views go first: this body runs before the CDib members, and the pixels the views point
  // into, are destroyed.
  ~Pictures() {
    for (pixman_image_t* i :
         {pSrc, pOpaque, pSrc2, pDst, pDstAlpha, pBase, pHalf, pHalfOpaque, pTurned, pTurnedOpaque})
      pixman_image_unref(i);
  }

  static constexpr double kAngle = 30 * 3.14159265358979323846 / 180;

  // Turns the four corners about the screen centre and fills quad and the bx, by, bw, bh box that
  // CompositeTurned draws. The corners run top left, top right, bottom left, bottom right, row by
  // row and not around the outline.
  void TurnedQuad() {
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const double cx = kW / 2.0, cy = kH / 2.0;
    const double corners[4][2] = {
        {-kW / 2.0, -kH / 2.0}, {kW / 2.0, -kH / 2.0}, {-kW / 2.0, kH / 2.0}, {kW / 2.0, kH / 2.0}};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
      const double x = cx + c * corners[i][0] - s * corners[i][1];
      const double y = cy + s * corners[i][0] + c * corners[i][1];
      // The casts cut towards zero: the top left corner lands at (203.59, -159.81) and is stored
      // as (203, -159).
      quad[i] = POINT{int(x), int(y)};
      minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    // The box is cut to the screen. At 30 degrees the corners span about -96 to 896 across and
    // -159 to 759 down, so the box becomes the whole 800 x 600.
    bx = std::max(0, int(minX));
    by = std::max(0, int(minY));
    bw = std::min(kW, int(maxX)) - bx;
    bh = std::min(kH, int(maxY)) - by;
  }
};

// Built on first use and shared by all the benchmarks; it lives until the program exits.
Pictures& Pics() {
  static Pictures p;
  return p;
}

// A solid mask of the given level (0..255) as pixman's weight.
struct Mask {
  // Multiplying by 257 spreads 8 bits over pixman's 16-bit channel: 128 becomes 0x8080 and 255
  // becomes 0xFFFF. The min keeps a larger level from overflowing the cast. Only the alpha counts
  // when the image serves as a mask, so the colour stays zero.
  explicit Mask(int level) {
    const pixman_color_t c{0, 0, 0, static_cast<uint16_t>(std::min(level, 255) * 257)};
    image = pixman_image_create_solid_fill(&c);
  }
  // Drops the single reference taken in the constructor. A Mask(128) written inside a call lives
  // until that full expression ends, so the composite is done before this runs; making and freeing
  // it is part of the timed work.
  ~Mask() { pixman_image_unref(image); }
  pixman_image_t* image;
};

// Draws over the full screen from the origin of every image; a null mask means full weight.
void Composite(pixman_op_t op, pixman_image_t* s, pixman_image_t* m, pixman_image_t* d) {
  pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
}
// The source offset equals the destination offset because the source's transform takes screen
// coordinates. Starting the source at 0, 0 would shift the picture whenever bx or by is not zero.
void CompositeTurned(pixman_op_t op, pixman_image_t* s, pixman_image_t* m) {
  Pictures& p = Pics();
  pixman_image_composite32(op, s, m, p.pDst, p.bx, p.by, 0, 0, p.bx, p.by, p.bw, p.bh);
}

// The two factors add up to 255 in each channel (127 + 128), matching Mask(128), which leaves
// 127/255 of the destination under an opaque source.
constexpr uint32_t kDstFactor = 0x7F7F7F, kSrcFactor = 0x808080;  // level 128

// One row of the result table. goal is the highest median ratio, ours over reference, that still
// prints as ok.
struct Pair {
  const char* name;  // ours
  std::function<void(Pictures&)> ours;
  const char* refName;
  std::function<void(Pictures&)> ref;
  double goal;
};

// Kept at namespace scope so that the lambdas, which capture nothing, can pass their addresses.
const RECT kHalfRect{0, 0, kW / 2, kH / 2};
const SIZE kScreen{kW, kH};

CBlend g_b;

// The vector is static and const because main's benchmarks keep references to its elements until
// they have run. Some references do identical work under different names, such as PixmanOver and
// PixmanOverKey, so that each pair has a reference run of its own.
const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = {
      {"BltRect", [](Pictures& p) { BltRect(&p.dst, 0, 0, &p.src, 0, 0, kW, kH); }, "Memcpy",
       [](Pictures& p) { std::memcpy(p.dst.GetBits(), p.src.GetBits(), size_t(kW) * kH * 4); }, 1.3},
      {"BltRectAlpha", [](Pictures& p) { BltRectAlpha(&p.dst, 0, 0, &p.src, 0, 0, kW, kH); }, "PixmanOver",
       [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pSrc, nullptr, p.pDst); }, 1.0},
      {"BltRectAlphaLevel", [](Pictures& p) { BltRectAlphaLevel(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 128); },
       "PixmanOverMasked", [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pSrc, Mask(128).image, p.pDst); }, 1.0},
      {"BltCrossfade", [](Pictures& p) { BltCrossfade(&p.dst, 0, 0, &p.src, &p.base, 0, 0, kW, kH, 128); },
       "PixmanCrossfade",
       [](Pictures& p) {
         // The crossfade takes two passes in pixman: base is copied first, then src is laid over
         // it at 128/255, leaving 127/255 of base. Swapping them would let the copy wipe out the
         // blend.
         Composite(PIXMAN_OP_SRC, p.pBase, nullptr, p.pDst);
         Composite(PIXMAN_OP_OVER, p.pOpaque, Mask(128).image, p.pDst);
       },
       1.0},
      {"BltKey", [](Pictures& p) { p.dst.BltKey(&p.src, 0, 0, nullptr, nullptr, nullptr); }, "PixmanOverKey",
       [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pSrc, nullptr, p.pDst); }, 1.0},
      {"BltBlend", [](Pictures& p) { p.dst.BltBlend(&p.src, 0, 0, kDstFactor, kSrcFactor, nullptr, nullptr, nullptr); },
       "PixmanOverFactor", [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pOpaque, Mask(128).image, p.pDst); }, 1.0},
      {"BltStretch", [](Pictures& p) { BltStretch(&p.dst, 0, 0, kW, kH, &p.half, 0, 0, kW / 2, kH / 2); },
       "PixmanSrcScaled", [](Pictures& p) { Composite(PIXMAN_OP_SRC, p.pHalfOpaque, nullptr, p.pDst); }, 1.0},
      {"BltStretchKey", [](Pictures& p) { p.dst.BltKey(&p.half, 0, 0, &kHalfRect, &kScreen, nullptr); },
       "PixmanOverScaled", [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pHalf, nullptr, p.pDst); }, 1.0},
      {"BltStretchBlend",
       [](Pictures& p) { BltStretchBlend(&p.dst, 0, 0, kW, kH, &p.half, 0, 0, 0, kW / 2, kH / 2, 128); },
       "PixmanOverScaledMasked",
       [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pHalfOpaque, Mask(128).image, p.pDst); }, 1.0},
      {"BltStretchAlphaLevel",
       [](Pictures& p) { BltStretchAlphaLevel(&p.dst, 0, 0, kW, kH, &p.half, 0, 0, kW / 2, kH / 2, 128); },
       "PixmanOverScaledAlpha", [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pHalf, Mask(128).image, p.pDst); },
       1.0},
      {"BltNegative", [](Pictures& p) { BltNegative(&p.dst, 0, 0, &p.src, 0, 0, kW, kH); }, "PixmanSrc",
       [](Pictures& p) { Composite(PIXMAN_OP_SRC, p.pOpaque, nullptr, p.pDst); }, 1.0},
      {"BltBrightness", [](Pictures& p) { BltBrightness(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 128); },
       "PixmanSrcMasked", [](Pictures& p) { Composite(PIXMAN_OP_SRC, p.pSrc, Mask(128).image, p.pDstAlpha); }, 1.0},
      {"Add", [](Pictures& p) { g_b.Add(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 128); }, "PixmanAddMasked",
       [](Pictures& p) { Composite(PIXMAN_OP_ADD, p.pOpaque, Mask(128).image, p.pDst); }, 1.0},
      {"AddAlpha", [](Pictures& p) { g_b.AddAlpha(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 200); },
       "PixmanAddAlphaMasked", [](Pictures& p) { Composite(PIXMAN_OP_ADD, p.pSrc, Mask(200).image, p.pDst); }, 1.0},
      {"AddTwo", [](Pictures& p) { g_b.AddTwo(&p.dst, 0, 0, &p.src, &p.src2, 0, 0, kW, kH, 128); },
       "PixmanAddTwo",
       [](Pictures& p) {
         // A named mask outlives both calls, so the solid image is made once for the two passes.
         Mask m(128);
         Composite(PIXMAN_OP_ADD, p.pSrc2, m.image, p.pDst);
         Composite(PIXMAN_OP_ADD, p.pOpaque, m.image, p.pDst);
       },
       1.0},
      {"Multiply", [](Pictures& p) { g_b.Multiply(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 128); },
       "PixmanMultiplyMasked",
       [](Pictures& p) { Composite(PIXMAN_OP_MULTIPLY, p.pOpaque, Mask(128).image, p.pDst); }, 1.0},
      {"ScreenAlpha", [](Pictures& p) { g_b.ScreenAlpha(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 128); },
       "PixmanScreen", [](Pictures& p) { Composite(PIXMAN_OP_SCREEN, p.pOpaque, nullptr, p.pDst); }, 1.0},
      {"ComposeLayer", [](Pictures& p) { g_b.ComposeLayer(&p.dst, 0, 0, &p.src, 0, 0, kW, kH, 0); },
       "PixmanOverAlpha", [](Pictures& p) { Composite(PIXMAN_OP_OVER, p.pSrc, nullptr, p.pDstAlpha); }, 1.0},
      {"StretchAdd", [](Pictures& p) { g_b.StretchAdd(&p.dst, 0, 0, kW, kH, &p.half, 0, 0, kW / 2, kH / 2, 1); },
       "PixmanAddScaled", [](Pictures& p) { Composite(PIXMAN_OP_ADD, p.pHalfOpaque, nullptr, p.pDst); }, 1.0},
      {"StretchAddAlpha",
       [](Pictures& p) { g_b.StretchAddAlpha(&p.dst, 0, 0, kW, kH, &p.half, 0, 0, kW / 2, kH / 2, 200); },
       "PixmanAddScaledMasked", [](Pictures& p) { Composite(PIXMAN_OP_ADD, p.pHalf, Mask(200).image, p.pDst); },
       1.0},
      {"MapQuad30", [](Pictures& p) { p.dst.MapRectToQuad(&p.src, nullptr, p.quad, nullptr); },
       "PixmanTransform30", [](Pictures& p) { CompositeTurned(PIXMAN_OP_SRC, p.pTurnedOpaque, nullptr); }, 1.0},
      {"MapQuadKey30", [](Pictures& p) { p.dst.MapRectToQuadKey(&p.src, nullptr, p.quad, nullptr); },
       "PixmanTransformOver30", [](Pictures& p) { CompositeTurned(PIXMAN_OP_OVER, p.pTurned, nullptr); }, 1.0},
      {"MapQuadBlend30",
       [](Pictures& p) { p.dst.MapRectToQuadBlend(&p.src, nullptr, p.quad, kDstFactor, kSrcFactor, nullptr); },
       "PixmanTransformMasked30",
       [](Pictures& p) { CompositeTurned(PIXMAN_OP_OVER, p.pTurnedOpaque, Mask(128).image); }, 1.0},
      {"MapQuadKeyBlend30",
       [](Pictures& p) { p.dst.MapRectToQuadKeyBlend(&p.src, nullptr, p.quad, kDstFactor, kSrcFactor, nullptr); },
       "PixmanTransformOverMasked30",
       [](Pictures& p) { CompositeTurned(PIXMAN_OP_OVER, p.pTurned, Mask(128).image); }, 1.0},
      {"RotateZoom30", [](Pictures& p) { p.dst.RotateZoom(&p.src, nullptr, 0, 0, 30, 65536, 4, nullptr); },
       "PixmanRotate30", [](Pictures& p) { CompositeTurned(PIXMAN_OP_SRC, p.pTurnedOpaque, nullptr); }, 1.0},
      {"RotateZoomKeyBlend30",
       [](Pictures& p) {
         p.dst.RotateZoomKeyBlend(&p.src, nullptr, 0, 0, 30, kDstFactor, kSrcFactor, 65536, 4, nullptr);
       },
       "PixmanRotateOverMasked30",
       [](Pictures& p) { CompositeTurned(PIXMAN_OP_OVER, p.pTurned, Mask(128).image); }, 1.0},
  };
  return pairs;
}

// Pics() is called before the loop so that building the pictures on first use is not timed.
// ClobberMemory makes the compiler treat the written pixels as observed, so the drawing is not
// dropped.
void Run(benchmark::State& st, const std::function<void(Pictures&)>& f) {
  Pictures& p = Pics();
  for (auto _ : st) {
    f(p);
    benchmark::ClobberMemory();
  }
  // One full screen of 1,920,000 bytes an iteration, whatever number of passes f makes. The
  // product is 64-bit because 32 bits would overflow after 1,118 iterations.
  st.SetBytesProcessed(int64_t(st.iterations()) * kW * kH * 4);
}

// Keeps every repetition's processor time so the ratios can be printed at the
// end (on a shared machine the wall clock also counts the time other programs
// held the core).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only real, successful repetitions are kept; the library's own aggregates, such as mean and
  // deviation, would distort the minimum and median. The base class still has to be called, as it
  // prints the usual table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times;
};

// Takes a copy, so the caller's order is untouched. An even count averages the middle two: 1, 2,
// 4, 9 gives 3. The vector must not be empty; those in the reporter's map hold at least one time,
// since an entry is made only when one is pushed.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Pair& p : Pairs()) {
    benchmark::RegisterBenchmark((std::string("BM_") + p.name).c_str(),
                                 [&p](benchmark::State& s) { Run(s, p.ours); });
    benchmark::RegisterBenchmark((std::string("BM_") + p.refName).c_str(),
                                 [&p](benchmark::State& s) { Run(s, p.ref); });
  }
  // Has to come before the run, because it reads the library's options, such as the filter and the
  // repetition count, from the command line.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-22s %-28s %7s %7s %5s\n", "ours", "reference", "min", "median", "goal");
  for (const Pair& p : Pairs()) {
    auto a = reporter.times.find(std::string("BM_") + p.name), b = reporter.times.find(std::string("BM_") + p.refName);
    // A filter or a failed run can leave either half without times; such a pair gets no row.
    if (a == reporter.times.end() || b == reporter.times.end()) continue;
    // The fastest of ours over the fastest of the reference, not the smallest ratio of matching
    // repetitions: 2 and 3 against 4 and 5 give 0.5. With one repetition it equals mid.
    const double lo = *std::min_element(a->second.begin(), a->second.end()) /
                      *std::min_element(b->second.begin(), b->second.end());
    const double mid = Median(a->second) / Median(b->second);
    // The verdict uses the unrounded median, so 1.004 against a goal of 1.00 prints as 1.00 and
    // SLOW. It does not affect the exit code.
    std::printf("%-22s %-28s %7.2f %7.2f %5.2f %s\n", p.name, p.refName, lo, mid, p.goal,
                mid <= p.goal ? "ok" : "SLOW");
  }
  benchmark::Shutdown();
  return 0;
}
