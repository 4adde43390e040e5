// A scenario engine on the headless backend with an App around it, fed with
// scripts written in the assembler's text form.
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
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "scrasm/scrasm.h"
#include "state/app.h"
#include "state/input.h"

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
};
