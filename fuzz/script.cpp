// A script: loaded from its plain bytes and run for a bounded number of
// frames with clicks and keys; then the game is saved and the record it
// writes must read back.
#include <cstring>

#include "fuzz_game.h"
#include "fuzz_util.h"
#include "scenario/scr_engine.h"
#include "screens/save_record.h"
#include "state/app.h"
#include "state/modes.h"

namespace {
constexpr int kTicks = 60;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUpGame();
  fuzz::ResetGame();
  CScrEngine& e = *g_scrEngine;
  if (!e.SetScript(data, size, false)) return 0;
  g_app->mode = MODE_SCRIPT;
  e.step = 0;
  uint32_t seed = 0;
  for (size_t i = 0; i < size && i < 64; ++i) seed = seed * 31 + data[i];
  // Once the script hands the game back to the title, it has no more to run.
  for (int t = 0; t < kTicks && g_app->mode != MODE_TITLE; ++t) fuzz::TickWithInput(t, seed);
  // What the save screen would write from here.
  if (e.scriptBase && e.resumePos) {
    g_app->prevMode = g_app->mode;
    FillSaveRecord();
    fuzz::Expect(CheckSaveRecord(g_saveRecord));
  }
  return 0;
}
