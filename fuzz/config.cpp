// The settings file: its bytes put into the settings block.
#include <cstring>

#include "assets/config.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_config = DefaultConfig();
  ApplyConfigBytes(data, size, true);
  const SConfigData& c = g_config;
  fuzz::Expect(c.textSpeed <= 100 && c.bgmVolume <= 100 && c.seVolume <= 100 && c.autoSpeed <= 100);
  for (uint8_t v : c.voiceVolume) fuzz::Expect(v <= 100);
  fuzz::Expect(c.rightClickAction <= 2 && c.windowOpacity <= 100 && c.savePage <= 5 && c.loadPage <= 5 &&
               c.cgPage <= 1);
  // A failed read leaves the defaults, whatever came before.
  ApplyConfigBytes(data, size, false);
  const SConfigData d = DefaultConfig();
  fuzz::Expect(std::memcmp(&g_config, &d, sizeof d) == 0);
  return 0;
}
