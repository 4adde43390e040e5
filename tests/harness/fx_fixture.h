// An engine with an App around it and flat-coloured pictures on the screen,
// the stage and the back buffer, run frame by frame through the App's tick.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "demo/bmp_file.h"
#include "gfx/dib.h"
#include "harness/engine_fixture.h"
#include "platform/clock.h"

namespace fx {

constexpr uint32_t kOld = 0x00204060;    // what is on screen
constexpr uint32_t kNew = 0x00C0A080;    // the prepared stage
constexpr uint32_t kWindow = 0xFFFF0000; // window art, opaque red
constexpr uint32_t kRgb = 0x00FFFFFF;

using harness::Replace;
using harness::Solid;

inline uint32_t Px(const CDib* d, int x, int y) { return d ? d->GetPixel(x, y) & kRgb : 0xDEADu; }

// Colours equal within the rounding of the alpha and blend arithmetic.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift : {0, 8, 16}) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

class FxTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Replace(cdib[CDIB_SCREEN], Solid(800, 600, kOld));
    Replace(cdib[CDIB_STAGE], Solid(800, 600, kNew));
    Replace(cdib[CDIB_BACK_BUFFER], Solid(800, 600, kOld));
    g_config.windowOpacity = 0;  // the window base drawn at full level
  }

  // One App frame, the clock moved by ms first.
  void Frame(uint32_t ms = 0) {
    if (ms) plat::AdvanceVirtualTime(ms);
    g_app->Tick();
  }
  // Frames, ms apart, while the mode stays; the frames run.
  int FramesWhile(uint8_t mode, uint32_t ms, int max = 5000) {
    int n = 0;
    while (n < max && g_app->mode == mode) {
      Frame(ms);
      ++n;
    }
    return n;
  }

  // A BMP of one colour below the game directory.
  void WritePicture(const std::string& rel, int w, int h, uint32_t pixel) {
    CDib* d = Solid(w, h, pixel);
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *d, 24));
    delete d;
    plat::ForgetDirectoryListings();
  }

  static CDib* Screen() { return cdib[CDIB_SCREEN]; }
  static CDib* Stage() { return cdib[CDIB_STAGE]; }
  static CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }
};

}  // namespace fx
