#include "harness/demo_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/screens.h"
#include "assets/config.h"
#include "demo/bmp_file.h"
#include "demo/pictures.h"
#include "demo_window/window_art.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "oggenc/oggenc.h"
#include "scenario/scr_engine.h"
#include "scrasm/scrasm.h"
#include "state/app.h"
#include "state/modes.h"

namespace harness {

namespace {

// The game the CTest fixture demo_game_cache made for this form, when it
// is there and complete; empty otherwise.
std::string CachedDemo(const demo::DemoOptions& o) {
  const char* binary = std::getenv("KORV_BINARY_DIR");
  if (!binary || !*binary || !o.dataDir.empty()) return {};
  const std::filesystem::path dir = std::filesystem::path(binary) / "demo-cache" / (o.packed ? "packed" : "loose");
  std::error_code ec;
  return std::filesystem::exists(dir / ".complete", ec) ? dir.string() : std::string();
}

// Fills dir with copies of the cached game's files (copies, not links: a
// test may write over a file of its own game).
bool LinkTree(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), from, ec);
    if (rel == ".complete") continue;
    const fs::path target = fs::path(to) / rel;
    if (it->is_directory()) {
      fs::create_directories(target, ec);
    } else {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) return false;
  }
  return !ec;
}

}  // namespace

Options DemoGame(int timeoutMs, const demo::DemoOptions& demoOptions,
                 const std::function<void(const std::string& dir)>& more) {
  Options o;
  o.setup = [demoOptions, more](const std::string& dir) {
    const std::string cached = CachedDemo(demoOptions);
    if (cached.empty() || !LinkTree(cached, dir)) {
      std::string error;
      ASSERT_TRUE(demo::BuildDemoTitle(dir, demoOptions, error)) << error;
    }
    if (more) more(dir);
  };
  o.timeoutMs = timeoutMs;
  return o;
}

demo::Options PictureOptions(std::initializer_list<std::pair<std::string, std::string>> values) {
  demo::Options o;
  for (const auto& kv : values) o.Set(kv.first, kv.second);
  return o;
}

void WritePicture(const std::string& dir, const std::string& rel, const char* maker, const demo::Options& options) {
  demo::Picture p = demo::MakePicture(maker, options);
  ASSERT_TRUE(p.dib) << maker;
  ASSERT_TRUE(demo::WriteBmp(dir + "/" + rel, *p.dib, p.bits));
}

void WriteTone(const std::string& dir, const std::string& rel, int ms, double hz) {
  const std::filesystem::path path = std::filesystem::path(dir) / rel;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(oggenc::EncodeFile(oggenc::Tone(hz, 44100 * ms / 1000), path.string())) << rel;
}

void WriteScript(const std::string& dir, const std::string& rel, const std::string& src) {
  scrasm::AsmOutput out;
  ASSERT_TRUE(scrasm::Assemble(src, out)) << out.error;
  const std::filesystem::path path = std::filesystem::path(dir) / rel;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(scrasm::WriteScriptFile(path.string(), out.bytes));
}

void WriteFlatWindowArt(const std::string& dir) {
  std::string error;
  ASSERT_TRUE(demo_window::WriteWindowArt(dir, demo_window::Look::kFlat, &error)) << error;
}

void ExpectSheets(std::initializer_list<Sheet> sheets, SheetSize size) {
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.maker);
    demo::Picture p = demo::MakePicture(s.maker, {});
    ASSERT_TRUE(p.dib);
    if (size == SheetSize::kExact) {
      EXPECT_EQ(p.dib->GetWidth(), s.w);
      EXPECT_EQ(p.dib->GetHeight(), s.h);
    } else {
      EXPECT_GE(p.dib->GetWidth(), s.w);
      EXPECT_GE(p.dib->GetHeight(), s.h);
    }
    EXPECT_EQ(p.bits, s.bits);
  }
}

void ParkForScreens() {
  g_config.cursorToButtons = 0;
  g_config.noTransitions = 0;
  g_scrEngine->noTransitions = 0;
  g_scrEngine->openedFromGame = 0;
  g_app->mode = kParked;
}

void StartScript(const char* name) {
  ASSERT_NE(g_scrEngine->LoadScript(name), nullptr) << name;
  g_app->mode = MODE_SCRIPT;
  g_scrEngine->step = 0;
}

void PlayScript(const std::string& src) {
  scrasm::AsmOutput out;
  ASSERT_TRUE(scrasm::Assemble(src, out)) << out.error;
  ASSERT_NE(g_scrEngine->SetScript(out.bytes.data(), out.bytes.size(), false), nullptr);
  g_app->mode = MODE_SCRIPT;
  g_scrEngine->step = 0;
}

bool TextComplete() { return g_app->mode == MODE_MESSAGE && g_scrEngine->step == 3; }

void SkipToTitle(GameRun& run) {
  run.KeyDown(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntilMode(MODE_TITLE, 2000));
  run.KeyUp(SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(run.RunUntil([] { return g_titleScreen && g_titleScreen->state == 2; }, 10000));
}

void StartNewGame(GameRun& run) {
  ASSERT_NO_FATAL_FAILURE(SkipToTitle(run));
  ClickCentre(run, g_titleScreen->entryRect[0]);
  ASSERT_TRUE(run.RunUntilMode(MODE_SCRIPT, 8000));
}

void ShowGamePicture(const std::function<uint32_t(int x, int y)>& pattern) {
  CDib* back = cdib[CDIB_BACK_BUFFER];
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) back->SetPixel(x, y, 0xFF000000u | pattern(x, y));
  delete g_screenSnapshot;
  g_screenSnapshot = new CDib();
  g_screenSnapshot->Create(nullptr, 800, 600, 32);
  BltRect(g_screenSnapshot, 0, 0, back, 0, 0, 800, 600);
}

void NewSnapshot(uint32_t colour) {
  delete g_screenSnapshot;
  g_screenSnapshot = new CDib;
  g_screenSnapshot->Create(nullptr, 800, 600, 32);
  g_screenSnapshot->FillRect(0, 0, 800, 600, colour);
}

uint64_t DibChecksum(const CDib* d, int x, int y, int w, int h) {
  uint64_t hash = 1469598103934665603ull;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      hash ^= d->GetPixel(i, j) & 0xFFFFFF;
      hash *= 1099511628211ull;
    }
  return hash;
}

void ExpectSlots(int first, int last, bool held) {
  for (int i = first; i <= last; ++i) EXPECT_EQ(cdib[i] != nullptr, held) << "slot " << i;
}

}  // namespace harness
