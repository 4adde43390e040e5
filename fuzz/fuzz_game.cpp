/*
 * Builds one game in a temporary directory and drives it frame by frame with made-up input.
 * SetUpGame must run first, since ResetGame and TickWithInput dereference the globals it creates.
 * It ends by calling ResetGame, which also makes the screen surfaces. TickWithInput overwrites the
 * shared mouse and key states, then runs one App tick. Its input depends only on tick and seed, so
 * a sequence can be repeated.
 */
#include "fuzz_game.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/screens.h"
#include "assets/config.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "state/app.h"
#include "state/input.h"

namespace fuzz {

namespace {

// Empty until SetUpGame has made the directory, so it also tells later calls that the work is
// done.
std::string g_dir;

void RemoveGameDir() {
  std::error_code ec;
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

CDib* Black() {
  CDib* d = new CDib();
  d->Create(nullptr, 800, 600, 32);
  d->Fill(0xFF000000u, nullptr);
  return d;
}

}  // namespace

const std::string& SetUpGame() {
  if (!g_dir.empty()) return g_dir;
  const char* from = std::getenv("KORV_FUZZ_GAME");
  std::string source = from ? from : KORV_FUZZ_GAME_DIR;
  char tmpl[] = "/tmp/korv-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit(RemoveGameDir);
  // The game's folders by link; saves and settings go to a folder of the
  // run's own.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "save") continue;
    std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), g_dir + "/" + name, ec);
  }
  // A source that cannot be opened gives an empty loop instead of an exception, and is caught
  // here.
  if (ec || !std::filesystem::exists(g_dir + "/script")) {
    std::fprintf(stderr, "fuzz: no game at %s (%s)\n", source.c_str(), ec.message().c_str());
    std::abort();
  }
  std::filesystem::create_directories(g_dir + "/save");
  plat::SetBackend(plat::Backend::kHeadless);
  plat::UseVirtualClock(true);
  plat::SetVirtualTime(100000);
  plat::SetHostRoot(g_dir);
  g_config = DefaultConfig();
  g_config.textSpeed = 100;
  g_app = new CApp(nullptr, nullptr);
  g_scrEngine = new CScrEngine(nullptr);
  g_mouseState = new CMouseState();
  g_keyState = new CKeyState();
  g_glyphFont = new CGlyphFont(nullptr);
  g_glyphFont->SetFont(24, 0);
  ResetGame();
  return g_dir;
}

void ResetGame() {
  g_app->DestroyAllScreens();
  for (int slot : {CDIB_SCREEN, CDIB_STAGE, CDIB_BACK_BUFFER, CDIB_STAGE_COPY}) {
    // A surface of the right size is kept with its pixels; only a missing or resized one is
    // replaced by a black one.
    if (!cdib[slot] || cdib[slot]->GetWidth() != 800 || cdib[slot]->GetHeight() != 600) {
      delete cdib[slot];
      cdib[slot] = Black();
    }
  }
  *g_mouseState = CMouseState();
  *g_keyState = CKeyState();
  plat::RecordedBoxes().clear();
}

void TickWithInput(int tick, uint32_t seed) {
  CMouseState& m = *g_mouseState;
  const uint32_t h = (seed ^ static_cast<uint32_t>(tick) * 0x9E3779B9u) * 0x85EBCA6Bu;
  m.x = static_cast<int32_t>((h >> 4) % 800);
  m.y = static_cast<int32_t>((h >> 14) % 600);
  // Held for a few frames, then let go, as a player clicks.
  const int phase = tick % 6;
  // Buttons can be down on ticks 0 and 1 of every six. Right needs the low five bits clear, which
  // also clears the two bits left tests, so both are never down together.
  m.leftButton = phase < 2 && (h & 3) != 0;
  m.rightButton = phase < 2 && (h & 0x1F) == 0;
  m.ctrlKey = (h & 0x3F0) == 0x3F0;
  m.wheel = (h & 0x7000) == 0x7000 ? ((h & 0x8000) ? 1 : -1) : 0;
  CKeyState& k = *g_keyState;
  // Values 0 to 8 press one key from the table below; 9 to 23 press none.
  const uint32_t key = (h >> 20) % 24;
  k = CKeyState();
  if (phase < 2) {
    uint8_t* keys[] = {&k.upKey, &k.downKey, &k.leftKey, &k.rightKey, &k.pageUpKey,
                       &k.pageDownKey, &k.spaceKey, &k.f1Key, &k.f2Key};
    if (key < 9) *keys[key] = 1;
  }
  g_app->Tick();
}

}  // namespace fuzz
