// Every effect's frames at several points of its run, over the screen and an
// odd band, folded into one checksum per effect and pinned to what the plain
// per-pixel code drew. A rewritten effect that differs in one byte shows here.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/crt_rand.h"
#include "gfx/transition.h"
#include "pictures.h"
#include "platform/clock.h"

using namespace transition_test;

namespace {

uint64_t Fold(uint64_t h, const CDib& d) {
  for (int y = 0; y < d.GetHeight(); ++y) {
    const uint8_t* p = d.GetPixelPtr(0, y);
    const int n = d.GetWidth() / 2;
    for (int i = 0; i < n; ++i) {
      uint64_t v;  // rows of odd width start off eight-byte alignment
      std::memcpy(&v, p + 8 * i, 8);
      h = (h ^ v) * 0x100000001B3ull;
    }
    if (d.GetWidth() % 2) h = (h ^ d.GetPixel(d.GetWidth() - 1, y)) * 0x100000001B3ull;
  }
  return h;
}

struct Geometry {
  int dstW, dstH, newW, newH, oldW, oldH;
  int x, y, sx, sy, w, h;
};

const Geometry kGeometries[] = {
    {800, 600, 800, 600, 800, 600, 0, 0, 0, 0, 800, 600},
    {801, 603, 797, 599, 803, 601, 3, 75, 5, 1, 797, 451},
};

// Pictures with every byte varied, alpha included.
std::unique_ptr<CDib> Full(int w, int h, uint32_t seed) {
  return MakeDib(w, h, [seed](int x, int y) { return Noise(seed, x, y); });
}

// What each effect gave, by number.
const uint64_t kExpect[TRANSITION_COUNT] = {
    0x38d251175bf6d149ull,  // effect 0
    0x87cb68333459cb99ull,  // effect 1
    0x55b41b4eba308cabull,  // effect 2
    0x419470bb0deb7ac7ull,  // effect 3
    0x987ca29ed147a4bdull,  // effect 4
    0xc4fd0a79b561fac9ull,  // effect 5
    0x8b314911148f488cull,  // effect 6
    0x6120323e7f45e0baull,  // effect 7
    0x40c9948043fd2517ull,  // effect 8
    0x298cfaef2f64d21bull,  // effect 9
    0x9cc228099b3006d0ull,  // effect 10
    0x294b7c8790b6bb6full,  // effect 11
    0xcee96fc4158eb356ull,  // effect 12
    0x9bbcd22e82396d38ull,  // effect 13
    0xc8815309052ee2f3ull,  // effect 14
    0xd04ee94a1b9a4fa3ull,  // effect 15
    0xe9006de2aadfbf68ull,  // effect 16
    0xb8062b547d0d79dbull,  // effect 17
    0xf5b7a14a61fc0b9cull,  // effect 18
    0xd8b1d5379f3ab33cull,  // effect 19
    0x2f3f5d6a7e5ff757ull,  // effect 20
    0xff938c5935813d6dull,  // effect 21
    0x3d6e402014129a04ull,  // effect 22
    0x57e17715e2068373ull,  // effect 23
    0x8d19c0027ba29497ull,  // effect 24
    0xace239d9954537c6ull,  // effect 25
    0x3e5f89a17b596d50ull,  // effect 26
    0xe336230c095ee392ull,  // effect 27
    0x5f2ba60ba5b80a4bull,  // effect 28
    0xce815dd8babdd76dull,  // effect 29
    0x898d0a090afb746cull,  // effect 30
    0xce703a8b221d5e60ull,  // effect 31
    0x8a218dd1aa9a04f7ull,  // effect 32
    0x1fc17075e924301ull,  // effect 33
    0xb341bbebaabe5a43ull,  // effect 34
    0x4f71d7fd9c76b404ull,  // effect 35
    0x205f4ed8e51752c5ull,  // effect 36
    0x1e963ee279a29ee6ull,  // effect 37
    0xfb14fc2a63496d1ull,  // effect 38
    0xc83fb75ceb7495b3ull,  // effect 39
    0xe9d3adcb8891abfaull,  // effect 40
    0xe9d3adcb8891abfaull,  // effect 41
    0xe9d3adcb8891abfaull,  // effect 42
    0xe9d3adcb8891abfaull,  // effect 43
    0xe9d3adcb8891abfaull,  // effect 44
    0xe9d3adcb8891abfaull,  // effect 45
    0xe9d3adcb8891abfaull,  // effect 46
    0xe9d3adcb8891abfaull,  // effect 47
    0xe9d3adcb8891abfaull,  // effect 48
    0xe9d3adcb8891abfaull,  // effect 49
    0xe9d3adcb8891abfaull,  // effect 50
    0xe9d3adcb8891abfaull,  // effect 51
    0xe9d3adcb8891abfaull,  // effect 52
    0xe9d3adcb8891abfaull,  // effect 53
    0xe9d3adcb8891abfaull,  // effect 54
    0xe9d3adcb8891abfaull,  // effect 55
    0xe9d3adcb8891abfaull,  // effect 56
    0xe9d3adcb8891abfaull,  // effect 57
    0xe9d3adcb8891abfaull,  // effect 58
    0xe9d3adcb8891abfaull,  // effect 59
    0x128db7ae76c7747aull,  // effect 60
    0x328264aa6b8472c5ull,  // effect 61
    0x1526d59be96c9e78ull,  // effect 62
    0x7514daa9a6d253a5ull,  // effect 63
    0xb1d808464f00c27ull,  // effect 64
    0x1f9259c1e99e53b5ull,  // effect 65
    0xc1b780fdd3f76dabull,  // effect 66
    0xb66e5eab3c87a736ull,  // effect 67
    0x65cb07965356ba71ull,  // effect 68
    0xe9d3adcb8891abfaull,  // effect 69
    0xe9d3adcb8891abfaull,  // effect 70
    0x60cd83fd7475d5f9ull,  // effect 71
    0x8fbd54157d30d2e8ull,  // effect 72
    0x21fcd852bc2e23d5ull,  // effect 73
    0xdb1053d89160e2fbull,  // effect 74
    0x4e7cf97599066e84ull,  // effect 75
    0xe5dc779a30552fefull,  // effect 76
    0x59dbeae9dbfd2467ull,  // effect 77
    0xa8774aa6fa9d1f3bull,  // effect 78
    0x39aea24ad428ce70ull,  // effect 79
};

// What each effect gave over its own picture, by number.
const uint64_t kExpectOwn[TRANSITION_COUNT] = {
    0x842b3d9dd5565f2dull,  // 0
    0x87cb68333459cb99ull,  // 1
    0x55b41b4eba308cabull,  // 2
    0x419470bb0deb7ac7ull,  // 3
    0x987ca29ed147a4bdull,  // 4
    0x933702bef5265ffull,  // 5
    0xd73b6e3885651f4eull,  // 6
    0x18c2242613e0e6c7ull,  // 7
    0x6e9749a9d82a3918ull,  // 8
    0x298cfaef2f64d21bull,  // 9
    0x9cc228099b3006d0ull,  // 10
    0x294b7c8790b6bb6full,  // 11
    0xcee96fc4158eb356ull,  // 12
    0x9bbcd22e82396d38ull,  // 13
    0xc8815309052ee2f3ull,  // 14
    0xd04ee94a1b9a4fa3ull,  // 15
    0x7a6cf8c2d9d0655cull,  // 16
    0xd9caa8676e35055eull,  // 17
    0xf5b7a14a61fc0b9cull,  // 18
    0xf91cf24dacc85ef4ull,  // 19
    0xe915f794a477154aull,  // 20
    0xff938c5935813d6dull,  // 21
    0x3d6e402014129a04ull,  // 22
    0x57e17715e2068373ull,  // 23
    0x7141d4f3e2dcf160ull,  // 24
    0x6387d88aceffe3aaull,  // 25
    0x3e5f89a17b596d50ull,  // 26
    0xe336230c095ee392ull,  // 27
    0x5f2ba60ba5b80a4bull,  // 28
    0xce815dd8babdd76dull,  // 29
    0x898d0a090afb746cull,  // 30
    0xce703a8b221d5e60ull,  // 31
    0xdad1140354a6523dull,  // 32
    0x1fc17075e924301ull,  // 33
    0xb341bbebaabe5a43ull,  // 34
    0x63f9b1b02dc38d8aull,  // 35
    0x9d4f5315bef4dde7ull,  // 36
    0xcc3b322b1a259db8ull,  // 37
    0xfb14fc2a63496d1ull,  // 38
    0xc83fb75ceb7495b3ull,  // 39
    0x386621d434ffe6e8ull,  // 40
    0x386621d434ffe6e8ull,  // 41
    0x386621d434ffe6e8ull,  // 42
    0x386621d434ffe6e8ull,  // 43
    0x386621d434ffe6e8ull,  // 44
    0x386621d434ffe6e8ull,  // 45
    0x386621d434ffe6e8ull,  // 46
    0x386621d434ffe6e8ull,  // 47
    0x386621d434ffe6e8ull,  // 48
    0x386621d434ffe6e8ull,  // 49
    0x386621d434ffe6e8ull,  // 50
    0x386621d434ffe6e8ull,  // 51
    0x386621d434ffe6e8ull,  // 52
    0x386621d434ffe6e8ull,  // 53
    0x386621d434ffe6e8ull,  // 54
    0x386621d434ffe6e8ull,  // 55
    0x386621d434ffe6e8ull,  // 56
    0x386621d434ffe6e8ull,  // 57
    0x386621d434ffe6e8ull,  // 58
    0x386621d434ffe6e8ull,  // 59
    0x128db7ae76c7747aull,  // 60
    0x328264aa6b8472c5ull,  // 61
    0x1526d59be96c9e78ull,  // 62
    0x7514daa9a6d253a5ull,  // 63
    0xb1d808464f00c27ull,  // 64
    0x1f9259c1e99e53b5ull,  // 65
    0xc1b780fdd3f76dabull,  // 66
    0xb66e5eab3c87a736ull,  // 67
    0x9ad07e1d2ac90bcdull,  // 68
    0x386621d434ffe6e8ull,  // 69
    0x386621d434ffe6e8ull,  // 70
    0x60cd83fd7475d5f9ull,  // 71
    0x8fbd54157d30d2e8ull,  // 72
    0xfdf9e862a4965177ull,  // 73
    0xdb1053d89160e2fbull,  // 74
    0x4e7cf97599066e84ull,  // 75
    0xe5dc779a30552fefull,  // 76
    0x59dbeae9dbfd2467ull,  // 77
    0x416d00b194ac94f5ull,  // 78
    0xbc846171c44579ceull,  // 79
};

// The pictures of each geometry, made once.
struct Pictures {
  std::unique_ptr<CDib> mask = Full(810, 610, 99);
  std::vector<std::unique_ptr<CDib>> base, news, olds;
  Pictures() {
    for (const Geometry& g : kGeometries) {
      base.push_back(Full(g.dstW, g.dstH, 1));
      news.push_back(Full(g.newW, g.newH, 2));
      olds.push_back(Full(g.oldW, g.oldH, 3));
    }
  }
};

// The checksum of one effect's frames; without an old picture the
// destination stands in for it.
uint64_t DrawFrames(int e, bool withoutOld) {
  static Pictures pics;
  EnsureTransitionTables();
  plat::UseVirtualClock(true);
  g_dibMask = pics.mask.get();
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t gi = 0; gi < std::size(kGeometries); ++gi) {
    const Geometry& g = kGeometries[gi];
    CDib* newPic = pics.news[gi].get();
    auto dst = Copy(pics.base[gi].get());
    for (int p : {1, 50, 129, 200, 255}) {
      for (int param : {0, 1}) {
        if (param && (e < 16 || e > 18)) continue;
        CrtSrand(static_cast<uint32_t>(e * 7 + p));
        plat::SetVirtualTime(static_cast<uint32_t>(1000 + p));
        newPic->interlacePhase = p & 1;
        CDib* old = withoutOld ? nullptr : pics.olds[gi].get();
        DrawTransition(e, dst.get(), newPic, old, g.x, g.y, g.sx, g.sy, g.w, g.h, p, param);
        h = Fold(h * 31 + static_cast<uint64_t>(p), *dst);
      }
    }
  }
  g_dibMask = nullptr;
  plat::UseVirtualClock(false);
  return h;
}

}  // namespace

TEST(PinnedTransitions, EveryEffect) {
  for (int e = 0; e < TRANSITION_COUNT; ++e) {
    const uint64_t h = DrawFrames(e, false);
    EXPECT_EQ(h, kExpect[e]) << "effect " << e << ": 0x" << std::hex << h;
  }
}

TEST(PinnedTransitions, EveryEffectOverItsOwnPicture) {
  for (int e = 0; e < TRANSITION_COUNT; ++e) {
    const uint64_t h = DrawFrames(e, true);
    EXPECT_EQ(h, kExpectOwn[e]) << "own " << e << ": 0x" << std::hex << h;
  }
}
