// The whole program on the headless harness with flat backlog art (one key
// colour per piece), the flat window art (for the custom glyphs) and a few
// voices; the backlog is opened over a known screen from MODE_IDLE.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/screens.h"
#include "assets/config.h"
#include "demo/bmp_file.h"
#include "demo/paint.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace bltest {

constexpr uint32_t kScreenColour = 0x806040;    // CDIB_SCREEN, under the base
constexpr uint32_t kSnapshotColour = 0x204080;  // g_screenSnapshot
constexpr uint32_t kStripColour = 0x303030;     // the base's button strip, opaque
constexpr uint32_t kRowLitColour = 0x00A0A0;    // backlog_w.bmp, opaque
// Lit cells of buttons 5..9 in backlog_p.bmp.
constexpr uint32_t kCellColour[5] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000, 0xC000C0};
constexpr int kCells[5][4] = {{0, 60, 52, 50}, {0, 110, 52, 54}, {0, 0, 52, 60}, {0, 164, 52, 60}, {52, 26, 58, 26}};
constexpr int kCellPos[5][2] = {{746, 426}, {746, 466}, {746, 370}, {746, 516}, {740, 572}};
// A point inside each button's hit rectangle (5..9).
constexpr int kButtonPoint[5][2] = {{772, 451}, {772, 494}, {772, 400}, {772, 546}, {770, 585}};

constexpr int kVoiceMs = 1500;

inline void WriteBacklogArt(const std::string& dir) {
  // Base: the left part halves the screen under it, the strip is opaque.
  std::unique_ptr<CDib> base(demo::NewSurface(800, 600, 0x000000, 128));
  demo::SetRect(base.get(), 738, 0, 62, 600, kStripColour, 255);
  ASSERT_TRUE(demo::WriteBmp(dir + "/system/backlog_base.bmp", *base, 32));
  std::unique_ptr<CDib> parts(demo::NewSurface(120, 280, 0, 0));
  for (int b = 0; b < 5; ++b)
    demo::SetRect(parts.get(), kCells[b][0], kCells[b][1], kCells[b][2], kCells[b][3], kCellColour[b], 255);
  ASSERT_TRUE(demo::WriteBmp(dir + "/system/backlog_p.bmp", *parts, 32));
  std::unique_ptr<CDib> row(demo::NewSurface(718, 146, kRowLitColour, 255));
  ASSERT_TRUE(demo::WriteBmp(dir + "/system/backlog_w.bmp", *row, 32));
}

inline harness::Options BacklogGame() {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    ASSERT_NO_FATAL_FAILURE(harness::WriteFlatWindowArt(dir));
    WriteBacklogArt(dir);
    for (const char* name : {"min0001", "mob0001", "zzz0001"})
      ASSERT_NO_FATAL_FAILURE(harness::WriteTone(dir, std::string("voice/") + name + ".ogg", kVoiceMs));
    harness::WriteTone(dir, "se/sys_a002.ogg", 100, 880);
  };
  return o;
}

inline bool Is(uint32_t pixel, uint32_t colour) { return (pixel & 0xFFFFFF) == colour; }

// White text: every channel at least 0xC0 (no piece of the flat art is).
inline bool IsInk(uint32_t p) { return (p & 0xFF) >= 0xC0 && (p >> 8 & 0xFF) >= 0xC0 && (p >> 16 & 0xFF) >= 0xC0; }

// Where the ink of a rectangle of a surface lies.
struct SInk {
  int count = 0;
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  int Width() const { return count ? right - left + 1 : 0; }
  int Height() const { return count ? bottom - top + 1 : 0; }
};

template <typename Pred>
SInk FindInk(const CDib* d, int x, int y, int w, int h, Pred isInk) {
  SInk ink;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      if (i < 0 || j < 0 || i >= d->GetWidth() || j >= d->GetHeight()) continue;
      if (!isInk(d->GetPixel(i, j))) continue;
      ++ink.count;
      ink.left = std::min(ink.left, i);
      ink.right = std::max(ink.right, i);
      ink.top = std::min(ink.top, j);
      ink.bottom = std::max(ink.bottom, j);
    }
  return ink;
}
inline SInk FindInk(const CDib* d, int x, int y, int w, int h) { return FindInk(d, x, y, w, h, IsInk); }

inline bool SamePixels(const CDib* a, const CDib* b) {
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if ((a->GetPixel(x, y) & 0xFFFFFF) != (b->GetPixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

class BacklogRun : public harness::GameRun {
 public:
  BacklogRun() : harness::GameRun(BacklogGame()) {
    g_config.voiceOff = 0;
    g_config.voiceGroup1Off = 0;
    g_config.voiceGroup2Off = 0;
    for (int i = 0; i < 28; ++i) g_config.voiceVolume[i] = static_cast<uint8_t>(50 + i);
    g_config.seVolume = 80;
    g_config.noTransitions = 0;
    g_scrEngine->noTransitions = 1;  // most tests want the page at once
    g_scrEngine->windowStyle = 0;
    g_scrEngine->fontSize = 24;
    g_app->mode = MODE_IDLE;
    MoveTo(0, 0);  // over nothing
  }

  static void ClearBacklog() {
    std::memset(g_app->backlogText, 0, sizeof g_app->backlogText);
    std::memset(g_app->backlogSpeaker, 0, sizeof g_app->backlogSpeaker);
    std::memset(g_app->backlogVoice, 0, sizeof g_app->backlogVoice);
    g_app->backlogCount = 0;
  }
  static void SetEntry(int i, const char* text, const char* speaker = "", const char* voice = "") {
    std::strncpy(g_app->backlogText[i], text, 255);
    std::strncpy(g_app->backlogSpeaker[i], speaker, 255);
    std::strncpy(g_app->backlogVoice[i], voice, 255);
  }
  // count entries "m<i>" (unless set already), the rows as given otherwise.
  static void FillEntries(int count) {
    for (int i = 0; i < count; ++i)
      if (!g_app->backlogText[i][0]) std::snprintf(g_app->backlogText[i], 256, "m%d", i);
    g_app->backlogCount = count;
  }

  // Opens the backlog from MODE_IDLE over the known screen and snapshot and
  // runs it until it takes input.
  bool Open() {
    cdib[CDIB_SCREEN]->FillRect(0, 0, 800, 600, kScreenColour);
    harness::NewSnapshot(kSnapshotColour);
    g_app->prevMode = MODE_IDLE;
    g_app->mode = MODE_BACKLOG;
    return RunUntil([] { return g_backlogScreen && g_backlogScreen->state == 2; }, 3000);
  }
  // Closes it with a right click and runs until the game's mode is back and
  // the button is up again (a held button is read again with every click).
  bool CloseByRightClick() {
    RightClick(400, 300);
    const bool back = RunUntil([] { return g_app->mode == MODE_IDLE; }, 3000);
    RunFor(60);
    return back;
  }

  static void DropSe0() {
    if (!g_se[0]) return;
    g_se[0]->StopFade();
    g_se[0]->Stop();
    delete g_se[0];
    g_se[0] = nullptr;
  }
  static void DropVoice0() {
    if (!g_voice[0]) return;
    g_voice[0]->Stop();
    delete g_voice[0];
    g_voice[0] = nullptr;
  }

  void ClickButton(int index) {  // 5..9
    ClickAndRun(kButtonPoint[index - 5][0], kButtonPoint[index - 5][1], 80);
  }
  static CBacklogScreen* Screen() { return g_backlogScreen; }
};

}  // namespace bltest
