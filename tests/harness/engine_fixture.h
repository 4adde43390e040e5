// A scenario engine on the headless backend with an App around it, fed with
// scripts written in the assembler's text form, and the pieces its fixtures
// share: flat surfaces, the glyph font and key state they ask for, the sound
// channels a script left, and the App's frame.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/config.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "scrasm/scrasm.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace harness {

// A 32-bit surface filled with pixel (Fill keeps its alpha byte).
inline CDib* Solid(int w, int h, uint32_t pixel) {
  CDib* d = new CDib();
  d->Create(nullptr, w, h, 32);
  d->Fill(pixel, nullptr);
  return d;
}

// The same with its fill colour set to pixel, for the commands that clear
// a surface to its fill colour.
inline CDib* SolidFilled(int w, int h, uint32_t pixel) {
  CDib* d = new CDib();
  d->Create(nullptr, w, h, 32);
  d->SetFillColor(pixel);
  d->Fill(pixel, nullptr);
  return d;
}

inline void Replace(CDib*& slot, CDib* d) {
  delete slot;
  slot = d;
}

}  // namespace harness

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetBackend(plat::Backend::kHeadless);
    plat::UseVirtualClock(true);
    plat::SetVirtualTime(100000);
    char tmpl[] = "/tmp/korv-scr-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    plat::SetHostRoot(dir_);
    std::memset(&g_config, 0, sizeof g_config);
    g_app = new CApp(nullptr, nullptr);
    g_scrEngine = new CScrEngine(nullptr);
    if (!g_mouseState) {
      g_mouseState = new CMouseState();
      ownMouse_ = true;
    }
    plat::RecordedBoxes().clear();
  }

  void TearDown() override {
    if (ownFont_) {
      delete g_glyphFont;
      g_glyphFont = nullptr;
    }
    if (ownKeys_) {
      delete g_keyState;
      g_keyState = nullptr;
    }
    delete g_app;  // deletes the engine too
    g_app = nullptr;
    g_scrEngine = nullptr;
    for (int slot = 0; slot < CDIB_COUNT; ++slot) {
      delete cdib[slot];
      cdib[slot] = nullptr;
    }
    if (ownMouse_) {
      delete g_mouseState;
      g_mouseState = nullptr;
    }
    plat::SetHostRoot("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    plat::RecordedBoxes().clear();
  }

  // For a fixture's SetUp: a glyph font, and a key state unless one is
  // there; TearDown deletes what these made.
  void MakeGlyphFont() {
    g_glyphFont = new CGlyphFont(nullptr);
    ownFont_ = true;
  }
  void MakeKeyState() {
    if (g_keyState) return;
    g_keyState = new CKeyState();
    ownKeys_ = true;
  }

  // The voice and effect channels a test left, for a fixture's TearDown.
  static void DeleteVoiceChannels() {
    for (CVoiceChannel*& v : g_voice) {
      delete v;
      v = nullptr;
    }
  }
  static void DeleteSeChannels() {
    for (CSeChannel*& s : g_se) {
      delete s;
      s = nullptr;
    }
  }
  static void DeleteChannels() {
    DeleteVoiceChannels();
    DeleteSeChannels();
  }

  static std::vector<uint8_t> Assemble(const std::string& src, scrasm::AsmOutput* out = nullptr) {
    scrasm::AsmOutput o;
    EXPECT_TRUE(scrasm::Assemble(src, o)) << o.error << "\n" << src;
    if (out) *out = o;
    return o.bytes;
  }

  // Loads the script (plain bytes) and enters MODE_SCRIPT.
  void Start(const std::vector<uint8_t>& bytes) {
    ASSERT_NE(e().SetScript(bytes.data(), bytes.size(), false), nullptr);
    g_app->mode = MODE_SCRIPT;
    e().step = 0;
  }
  void Start(const std::string& src) { Start(Assemble(src)); }

  // One App tick as far as the script goes: the step runs only in MODE_SCRIPT.
  bool Tick() {
    if (g_app->mode != MODE_SCRIPT) return false;
    e().StepScript();
    return true;
  }
  // Ticks until the mode leaves MODE_SCRIPT; the ticks taken.
  int RunScript(int maxTicks = 10000) {
    int n = 0;
    while (n < maxTicks && Tick()) ++n;
    return n;
  }

  // The App's frame: the step of the mode, the window upkeep, the sleep.
  void Frame() { g_app->Tick(); }
  // Frames until the mode is the one given (or maxFrames pass).
  int FramesUntilMode(uint8_t mode, int maxFrames = 2000) {
    int n = 0;
    while (g_app->mode != mode && n < maxFrames) {
      Frame();
      ++n;
    }
    return n;
  }
  // The virtual clock moved on without a frame.
  static void Advance(uint32_t ms) { plat::SetVirtualTime(plat::TimeMs() + ms); }

  // One box was shown, and it names the script offset of the command it
  // refuses.
  static void ExpectOneBoxAt(int32_t offset) {
    ASSERT_EQ(Boxes().size(), 1u);
    char where[32];
    std::snprintf(where, sizeof where, "[%#08lx]", static_cast<unsigned long>(offset));
    EXPECT_NE(Boxes()[0].text.find(where), std::string::npos) << Boxes()[0].text;
  }

  // Runs the script up to the command at `at`, then that command with
  // stderr captured, and expects it skipped: no box, one line on stderr
  // holding `line`, the script on in MODE_SCRIPT past it. The line.
  std::string RunSkipped(long at, const std::string& line) {
    while (PcOffset() < at && Tick()) {
    }
    EXPECT_EQ(PcOffset(), at);
    testing::internal::CaptureStderr();
    const bool ran = Tick();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_GT(PcOffset(), at);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes()[0].text);
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    Boxes().clear();
    return err;
  }

  long PcOffset() const { return g_scrEngine->pc ? static_cast<long>(g_scrEngine->pc - g_scrEngine->scriptBase) : -1; }
  static CScrEngine& e() { return *g_scrEngine; }
  static std::vector<plat::RecordedBox>& Boxes() { return plat::RecordedBoxes(); }

  void WriteScript(const std::string& name, const std::vector<uint8_t>& plain) {
    std::filesystem::create_directories(dir_ + "/script");
    ASSERT_TRUE(scrasm::WriteScriptFile(dir_ + "/script/" + name, plain));
    plat::ForgetDirectoryListings();
  }

  std::string dir_;
  bool ownMouse_ = false;
  bool ownFont_ = false;
  bool ownKeys_ = false;
};
