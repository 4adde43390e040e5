// A save file: the record the input stands for (save_layout.h) written,
// read as the load screen reads it, checked, restored, then a few frames of
// the game it holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "fuzz_game.h"
#include "fuzz_util.h"
#include "save_layout.h"
#include "platform/hostfs.h"
#include "screens/save_record.h"
#include "state/app.h"
#include "state/modes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::SetUpGame();
  fuzz::ResetGame();
  static std::vector<uint8_t> record(sizeof(SSaveRecord));
  fuzz::RecordFromInput(data, size, record.data());
  const std::string path = dir + "/save/savefile00.sav";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  fuzz::Expect(fd >= 0 && write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()));
  close(fd);
  plat::ForgetDirectoryListings();
  if (!ReadSaveFile(0, &g_saveRecord)) return 0;
  fuzz::Expect(CheckSaveRecord(g_saveRecord));
  if (!RestoreSaveRecord(nullptr)) return 0;
  g_app->mode = ResumeModeForSavedMode(g_saveRecord.savedMode);
  uint32_t seed = static_cast<uint32_t>(g_saveRecord.scriptOffset);
  for (int t = 0; t < 8 && g_app->mode != MODE_TITLE; ++t) fuzz::TickWithInput(t, seed);
  return 0;
}
