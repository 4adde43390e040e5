// The whole program on the headless harness with the flat window art and a
// voice, parked in a script the test hands over.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/config.h"
#include "demo_window/window_art.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "harness/harness.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace msgtest {

// The fixture's voice, voice/min0001.ogg (Mina's), and its length.
constexpr int kShortVoiceMs = 400;

inline harness::Options FixtureGame() {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    ASSERT_NO_FATAL_FAILURE(harness::WriteFlatWindowArt(dir));
    harness::WriteTone(dir, "voice/min0001.ogg", kShortVoiceMs);
  };
  return o;
}

class MessageRun : public harness::GameRun {
 public:
  MessageRun() : harness::GameRun(FixtureGame()) {
    // Settings a test changes as it needs them.
    g_config.textSpeed = 100;
    g_config.autoSpeed = 50;
    g_config.skipAll = 0;
    g_config.rightClickAction = 0;
    g_config.windowOpacity = 0;
    g_config.stopVoiceOnAdvance = 1;
    g_config.voiceOff = 0;
    g_app->mode = MODE_IDLE;
  }

  // Runs the script from its start in MODE_SCRIPT.
  void Play(const std::string& src) { harness::PlayScript(src); }

  // Frames until the text of the message on screen is complete.
  bool UntilTextComplete(uint32_t maxMs = 3000) { return RunUntil(harness::TextComplete, maxMs); }
  bool UntilMode(uint8_t mode, uint32_t maxMs = 3000) {
    return RunUntil([mode] { return g_app->mode == mode; }, maxMs);
  }

  uint32_t Back(int x, int y) const { return BackPixel(x, y); }
  // Sum of the colour bytes of a rectangle of the back buffer.
  long BackBrightness(int x, int y, int w, int h) const {
    long sum = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const uint32_t p = BackPixel(i, j);
        sum += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF);
      }
    return sum;
  }
  // Pixels of a rectangle of the back buffer that white text inks: every
  // channel at least 0xC0 (no piece of the flat art is that light).
  int InkPixels(int x, int y, int w, int h) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const uint32_t p = BackPixel(i, j);
        n += (p & 0xFF) >= 0xC0 && (p >> 8 & 0xFF) >= 0xC0 && (p >> 16 & 0xFF) >= 0xC0;
      }
    return n;
  }
};

// Pixels of a flat key colour (exact).
inline bool Is(uint32_t pixel, uint32_t colour) { return (pixel & 0xFFFFFF) == colour; }

}  // namespace msgtest
