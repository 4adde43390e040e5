// An engine with an 800x600 screen, back buffer, stage and backup, sprite
// pictures written as 32-bit BMPs into the game's chara folder, and a look
// at where a colour landed on a surface.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/blt.h"
#include "harness/engine_fixture.h"
#include "harness/harness.h"

namespace sprites_test {

inline CDib* Solid(int w, int h, uint32_t argb) { return harness::SolidFilled(w, h, argb); }

// The smallest rectangle holding every pixel for which match(0x00RRGGBB)
// holds; empty (all zero) when there is none.
inline RECT Bounds(const CDib* d, const std::function<bool(uint32_t)>& match) {
  RECT r{0, 0, 0, 0};
  bool any = false;
  for (int y = 0; y < d->GetHeight(); ++y)
    for (int x = 0; x < d->GetWidth(); ++x) {
      if (!match(d->GetPixel(x, y) & 0xFFFFFFu)) continue;
      if (!any) {
        r = RECT{x, y, x + 1, y + 1};
        any = true;
      }
      r.left = std::min<int>(r.left, x);
      r.top = std::min<int>(r.top, y);
      r.right = std::max<int>(r.right, x + 1);
      r.bottom = std::max<int>(r.bottom, y + 1);
    }
  return r;
}
inline RECT BoundsOf(const CDib* d, uint32_t rgb) {
  return Bounds(d, [rgb](uint32_t p) { return p == rgb; });
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class SpriteTest : public EngineTest {
 protected:
  static constexpr uint32_t kStage = 0x102030, kBackup = 0x203040, kScreen = 0x304050;

  void SetUp() override {
    EngineTest::SetUp();
    cdib[CDIB_SCREEN] = Solid(800, 600, 0xFF000000u | kScreen);
    cdib[CDIB_BACK_BUFFER] = Solid(800, 600, 0xFF000000u);
    cdib[CDIB_STAGE] = Solid(800, 600, 0xFF000000u | kStage);
    cdib[CDIB_BACKUP] = Solid(800, 600, 0xFF000000u | kBackup);
  }

  // An opaque sprite of one colour.
  void WriteSprite(const std::string& name, int w, int h, uint32_t rgb) {
    WriteSpriteWith(name, w, h, [rgb](int, int) { return 0xFF000000u | rgb; });
  }
  void WriteSpriteWith(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    const std::filesystem::path path = dir_ + "/chara/" + name;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(harness::WriteBmp32(path.string(), w, h, pixel));
    plat::ForgetDirectoryListings();
  }

  // Runs commands to OP_END without a refusal.
  void Run(const std::string& src) {
    Start(src + "\nOP_END\n");
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_TITLE) << src;
  }

  // One composed frame as the message window makes it: the screen into the
  // back buffer, then the sprite motions; ms later than the last one.
  void Frame(uint32_t ms) {
    plat::AdvanceVirtualTime(ms);
    BltRect(Back(), 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
    e().AnimateCharSprites();
  }

  static CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }
  static CDib* Screen() { return cdib[CDIB_SCREEN]; }
  static CDib* Stage() { return cdib[CDIB_STAGE]; }
};

}  // namespace sprites_test
