// Every drawing path run over many random placements and levels on pictures
// rich in the values the kernels treat apart (alpha 0 and 255, zero and full
// channels, the colour key); the destination's checksum after each call is
// folded into one value per path, pinned to what the plain per-pixel code
// gave. A rewritten kernel that differs in one byte anywhere shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

constexpr uint32_t kKey = 0x00FF00;

uint8_t Byte(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0: return 0;
    case 1: return 255;
    default: return static_cast<uint8_t>(rng());
  }
}

std::unique_ptr<CDib> Varied(int w, int h, std::mt19937& rng) {
  auto d = MakeDib(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = Px(Byte(rng), Byte(rng), Byte(rng), Byte(rng));
      if (rng() % 16 == 0) v = kKey;  // alpha 0 too
      d->SetPixel(x, y, v);
    }
  d->SetColorKey(kKey);
  return d;
}

uint64_t Fold(uint64_t h, const CDib& d) {
  for (int y = 0; y < d.GetHeight(); ++y) {
    const uint8_t* p = d.GetPixelPtr(0, y);
    for (int i = 0; i < d.GetWidth() * 4; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  }
  return h;
}

// Levels around every threshold the paths have, and 16-bit wrap-around.
const int kLevels[] = {0, 1, 2, 3, 64, 127, 128, 129, 200, 254, 255, 256, 257, 300, 511, 700, 4000, 65535, 65536 + 77};

struct Call {
  CDib* dst;
  CDib* src;
  CDib* src2;
  int x, y, sx, sy, w, h, dw, dh, level;
  RECT srcRect;
  SIZE size;
  RECT* clip;
  POINT quad[4];
  POINT srcQuad[4];
  int angle, zoom, pivot, edge;
};

using Op = std::function<void(Call&)>;

constexpr int kIterations = 300;

// Runs op over random calls; plain=true draws into surfaces of the integer
// variant. changed counts the calls that altered the destination.
uint64_t RunPath(const Op& op, uint32_t seed, bool plain, int* changed) {
  std::mt19937 rng(seed);
  auto dim = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  uint64_t h = 0xCBF29CE484222325ull;
  for (int it = 0; it < kIterations; ++it) {
    // Now and then a wide picture, so the widest kernels run whole blocks.
    const bool wide = it % 10 == 0;
    auto src = Varied(dim(1, wide ? 300 : 60), dim(1, wide ? 12 : 40), rng);
    auto src2 = Varied(src->GetWidth(), src->GetHeight(), rng);
    auto dst = Varied(dim(1, wide ? 320 : 70), dim(1, wide ? 14 : 50), rng);
    if (plain) {
      // Same pixels in a surface of the integer variant.
      auto p = std::make_unique<CDib>();
      delete p->core;
      p->core = new CDibCorePlain;
      p->Create(nullptr, dst->GetWidth(), dst->GetHeight(), 32);
      BltRect(p.get(), 0, 0, dst.get(), 0, 0, dst->GetWidth(), dst->GetHeight());
      dst = std::move(p);
    }
    Call c{};
    c.dst = dst.get();
    c.src = src.get();
    c.src2 = src2.get();
    // Mostly inside both surfaces, sometimes over their edges.
    const int srcW = src->GetWidth(), srcH = src->GetHeight(), dstW = dst->GetWidth(), dstH = dst->GetHeight();
    c.sx = dim(-3, srcW - 1), c.sy = dim(-3, srcH - 1);
    c.w = dim(-1, srcW - c.sx + 2), c.h = dim(-1, srcH - c.sy + 2);
    c.x = dim(-c.w / 2 - 2, dstW - 1), c.y = dim(-c.h / 2 - 2, dstH - 1);
    c.dw = dim(-1, 2 * dstW), c.dh = dim(-1, 2 * dstH);
    c.level = kLevels[rng() % std::size(kLevels)];
    const int l = dim(0, src->GetWidth() - 1), t = dim(0, src->GetHeight() - 1);
    c.srcRect = RECT{l, t, dim(l + 1, src->GetWidth()), dim(t + 1, src->GetHeight())};
    c.size = rng() % 4 == 0 ? SIZE{c.srcRect.right - c.srcRect.left, c.srcRect.bottom - c.srcRect.top}
                            : SIZE{c.dw, c.dh};
    RECT clip{dim(-5, dstW / 2), dim(-5, dstH / 2), dim(dstW / 2, dstW + 5), dim(dstH / 2, dstH + 5)};
    c.clip = rng() % 2 ? &clip : nullptr;
    for (POINT& p : c.quad) p = POINT{dim(-10, dstW + 10), dim(-10, dstH + 10)};
    for (POINT& p : c.srcQuad) p = POINT{dim(-5, srcW + 5), dim(-5, srcH + 5)};
    c.angle = dim(-400, 400), c.zoom = dim(-20000, 150000), c.pivot = dim(0, 5), c.edge = dim(0, 1);
    const std::vector<uint32_t> before = Snapshot(*dst);
    op(c);
    if (Snapshot(*dst) != before) ++*changed;
    h = Fold(h * 31 + static_cast<uint64_t>(it), *dst);
  }
  return h;
}

struct Path {
  const char* name;
  Op op;
  bool plain = false;
};

CBlend g;

const uint32_t kFactors[][2] = {{0x404040, 0xBFBFBF}, {0x102030, 0xF0E0D0}, {0xFFFFFF, 0xFFFFFF}, {0, 0x808080}};

uint32_t DstF(const Call& c) { return kFactors[static_cast<unsigned>(c.level) % 4][0]; }
uint32_t SrcF(const Call& c) { return kFactors[static_cast<unsigned>(c.level) % 4][1]; }

const Path kPaths[] = {
    {"CBlend::Add", [](Call& c) { g.Add(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::AddAlpha", [](Call& c) { g.AddAlpha(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::AddTwo",
     [](Call& c) { g.AddTwo(c.dst, c.x, c.y, c.src, c.src2, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::Multiply", [](Call& c) { g.Multiply(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::ScreenAlpha",
     [](Call& c) { g.ScreenAlpha(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::ComposeLayer",
     [](Call& c) { g.ComposeLayer(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::StretchAdd",
     [](Call& c) { g.StretchAdd(c.dst, c.x, c.y, c.dw, c.dh, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::StretchAddAlpha",
     [](Call& c) { g.StretchAddAlpha(c.dst, c.x, c.y, c.dw, c.dh, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"BltNegative", [](Call& c) { BltNegative(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h); }},
    {"BltBrightness", [](Call& c) { BltBrightness(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"BltRectAlphaLevel",
     [](Call& c) { BltRectAlphaLevel(c.dst, c.x, c.y, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"BltCrossfade",
     [](Call& c) { BltCrossfade(c.dst, c.x, c.y, c.src, c.src2, c.sx, c.sy, c.w, c.h, c.level); }},
    {"BltStretchBlend",
     [](Call& c) { BltStretchBlend(c.dst, c.x, c.y, c.dw, c.dh, c.src, 0, c.sx, c.sy, c.w, c.h, c.level); }},
    {"BltStretchAlphaLevel",
     [](Call& c) { BltStretchAlphaLevel(c.dst, c.x, c.y, c.dw, c.dh, c.src, c.sx, c.sy, c.w, c.h, c.level); }},
    {"Blt", [](Call& c) { c.dst->Blt(c.src, c.x, c.y, &c.srcRect, &c.size, c.clip); }},
    {"BltKey", [](Call& c) { c.dst->BltKey(c.src, c.x, c.y, &c.srcRect, &c.size, c.clip); }},
    {"BltAlpha", [](Call& c) { c.dst->BltAlpha(c.src, c.x, c.y, &c.srcRect, &c.size, c.clip); }},
    {"BltBlend",
     [](Call& c) { c.dst->BltBlend(c.src, c.x, c.y, DstF(c), SrcF(c), &c.srcRect, &c.size, c.clip); }},
    {"BltAlphaBlend",
     [](Call& c) { c.dst->BltAlphaBlend(c.src, c.x, c.y, DstF(c), SrcF(c), &c.srcRect, &c.size, c.clip); }},
    {"plain Blt", [](Call& c) { c.dst->Blt(c.src, c.x, c.y, &c.srcRect, &c.size, c.clip); }, true},
    {"plain BltKey", [](Call& c) { c.dst->BltKey(c.src, c.x, c.y, &c.srcRect, &c.size, c.clip); }, true},
    {"plain BltAlpha", [](Call& c) { c.dst->BltAlpha(c.src, c.x, c.y, &c.srcRect, &c.size, c.clip); }, true},
    {"plain BltBlend",
     [](Call& c) { c.dst->BltBlend(c.src, c.x, c.y, DstF(c), SrcF(c), &c.srcRect, &c.size, c.clip); }, true},
    {"plain BltAlphaBlend",
     [](Call& c) { c.dst->BltAlphaBlend(c.src, c.x, c.y, DstF(c), SrcF(c), &c.srcRect, &c.size, c.clip); }, true},
    // A surface drawn onto itself, the areas overlapping.
    {"CBlend::Add onto itself", [](Call& c) { g.Add(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::AddAlpha onto itself",
     [](Call& c) { g.AddAlpha(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::AddTwo onto itself",
     [](Call& c) { g.AddTwo(c.dst, c.x, c.y, c.src, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::Multiply onto itself",
     [](Call& c) { g.Multiply(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::ScreenAlpha onto itself",
     [](Call& c) { g.ScreenAlpha(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::ComposeLayer onto itself",
     [](Call& c) { g.ComposeLayer(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::StretchAdd onto itself",
     [](Call& c) { g.StretchAdd(c.dst, c.x, c.y, c.dw, c.dh, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"CBlend::StretchAddAlpha onto itself",
     [](Call& c) { g.StretchAddAlpha(c.dst, c.x, c.y, c.dw, c.dh, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"BltNegative onto itself", [](Call& c) { BltNegative(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h); }},
    {"BltBrightness onto itself",
     [](Call& c) { BltBrightness(c.dst, c.x, c.y, c.dst, c.sx, c.sy, c.w, c.h, c.level); }},
    {"Blt onto itself", [](Call& c) { c.dst->Blt(c.dst, c.x, c.y, &c.srcRect, &c.size, c.clip); }},
    {"MapQuadBlend onto itself",
     [](Call& c) { c.dst->MapQuadBlend(c.dst, c.srcQuad, c.quad, DstF(c), SrcF(c), c.clip, c.edge); }},
    {"MapQuadKeyBlend onto itself",
     [](Call& c) { c.dst->MapQuadKeyBlend(c.dst, c.srcQuad, c.quad, DstF(c), SrcF(c), c.clip, c.edge); }},
    {"MapQuad", [](Call& c) { c.dst->MapQuad(c.src, c.srcQuad, c.quad, c.clip, c.edge); }},
    {"MapQuadKey", [](Call& c) { c.dst->MapQuadKey(c.src, c.srcQuad, c.quad, c.clip, c.edge); }},
    {"MapQuadBlend",
     [](Call& c) { c.dst->MapQuadBlend(c.src, c.srcQuad, c.quad, DstF(c), SrcF(c), c.clip, c.edge); }},
    {"MapQuadKeyBlend",
     [](Call& c) { c.dst->MapQuadKeyBlend(c.src, c.srcQuad, c.quad, DstF(c), SrcF(c), c.clip, c.edge); }},
    {"RotateZoom",
     [](Call& c) { c.dst->RotateZoom(c.src, &c.srcRect, c.x, c.y, c.angle, c.zoom, c.pivot, c.clip); }},
    {"RotateZoomKeyBlend",
     [](Call& c) {
       c.dst->RotateZoomKeyBlend(c.src, &c.srcRect, c.x, c.y, c.angle, DstF(c), SrcF(c), c.zoom, c.pivot, c.clip);
     }},
};

// What each path of kPaths gave, in the same order.
const uint64_t kExpect[] = {
    0x26586284b1220d62ull,  // CBlend::Add
    0x7c0a3323dfe52604ull,  // CBlend::AddAlpha
    0x20320866a16b5b5cull,  // CBlend::AddTwo
    0x3217225d7867f864ull,  // CBlend::Multiply
    0x87c61937d0ae806dull,  // CBlend::ScreenAlpha
    0x9473bb938ce4ec26ull,  // CBlend::ComposeLayer
    0xabc858928913933ull,  // CBlend::StretchAdd
    0xcd7bb1478f19244bull,  // CBlend::StretchAddAlpha
    0x5a1eae2acf9edb5ull,  // BltNegative
    0x423709839b9ceaadull,  // BltBrightness
    0xfa569a281ee97cd9ull,  // BltRectAlphaLevel
    0x189b636cadf3074full,  // BltCrossfade
    0x2cc8b330b50980dull,  // BltStretchBlend
    0xe446051fc3847a9dull,  // BltStretchAlphaLevel
    0x7e6f73c6a3ed2963ull,  // Blt
    0xe5bf2d9f3ef50895ull,  // BltKey
    0x3091ed2d55b8f33dull,  // BltAlpha
    0x8fbd237c4909b935ull,  // BltBlend
    0x6a2646d176902a6ull,  // BltAlphaBlend
    0x8886c7f75824dcc3ull,  // plain Blt
    0x85a05605c61690b4ull,  // plain BltKey
    0x65b56660db5c7d1bull,  // plain BltAlpha
    0x78abc3f280002631ull,  // plain BltBlend
    0xe965396e1936cc3dull,  // plain BltAlphaBlend
    0xbc1e73bd8420e44aull,  // CBlend::Add onto itself
    0x64506ed4a8f3f274ull,  // CBlend::AddAlpha onto itself
    0xba6a3dcb79740cbdull,  // CBlend::AddTwo onto itself
    0xafdae6900a1f27c0ull,  // CBlend::Multiply onto itself
    0x55173688f96561d3ull,  // CBlend::ScreenAlpha onto itself
    0xc3d65a6029f11fb8ull,  // CBlend::ComposeLayer onto itself
    0x2f95935774426b25ull,  // CBlend::StretchAdd onto itself
    0xf0aea22b65a51a90ull,  // CBlend::StretchAddAlpha onto itself
    0xea16a0a1deb59a52ull,  // BltNegative onto itself
    0xf9a9f2b9fb05c53cull,  // BltBrightness onto itself
    0xcaf86dcbfca485daull,  // Blt onto itself
    0xf36e8f794835fef1ull,  // MapQuadBlend onto itself
    0x17658fad3c61d083ull,  // MapQuadKeyBlend onto itself
    0xac9227916fdc93bcull,  // MapQuad
    0xb95e03ea05fb6771ull,  // MapQuadKey
    0xd7167969370498f0ull,  // MapQuadBlend
    0x68cf8d521ce96c8dull,  // MapQuadKeyBlend
    0x94b3c94049f63841ull,  // RotateZoom
    0x94fcc7c96bed9981ull,  // RotateZoomKeyBlend
};
static_assert(std::size(kExpect) == std::size(kPaths));

}  // namespace

TEST(PinnedOutput, EveryDrawingPath) {
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    const Path& p = kPaths[i];
    int changed = 0;
    const uint64_t got = RunPath(p.op, static_cast<uint32_t>(i + 1), p.plain, &changed);
    EXPECT_EQ(got, kExpect[i]) << p.name << ": 0x" << std::hex << got;
    // The placements must reach the kernels, not only the clipping.
    EXPECT_GT(changed, kIterations / 5) << p.name;
  }
}
