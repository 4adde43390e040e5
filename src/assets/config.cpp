#include "assets/config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/paths.h"
#include "platform/hostfs.h"

namespace {

std::string ConfigPath() { return GetCurrentDirectoryPath() + "\\save\\Config.dat"; }

void Clamp(uint8_t& value, uint8_t max) {
  if (value > max) value = max;
}

// A damaged or foreign file must not push levels, waits, volumes or page
// numbers out of the ranges the screens and steps compute with.
void ClampSettings(SConfigData& c) {
  Clamp(c.textSpeed, 100);
  Clamp(c.bgmVolume, 100);
  Clamp(c.seVolume, 100);
  for (uint8_t& v : c.voiceVolume) Clamp(v, 100);
  Clamp(c.autoSpeed, 100);
  Clamp(c.rightClickAction, 2);
  Clamp(c.windowOpacity, 100);
  Clamp(c.savePage, 5);
  Clamp(c.loadPage, 5);
  // The gallery has pages 0 and 1 and shows page 0 for anything else.
  if (c.cgPage > 1) c.cgPage = 0;
}

}  // namespace

SConfigData DefaultConfig() {
  SConfigData c;
  std::memset(&c, 0, sizeof c);
  c.textSpeed = 50;
  c.bgmVolume = 50;
  c.seVolume = 50;
  std::memset(c.voiceVolume, 50, sizeof c.voiceVolume);
  c.autoSpeed = 50;
  c.rightClickAction = 1;
  c.stopVoiceOnAdvance = 1;
  c.windowOpacity = 40;
  return c;
}

// The defaults hold from before the window exists.
SConfigData g_config = DefaultConfig();

void ApplyConfigBytes(const void* data, size_t size, bool readOk) {
  if (!readOk) {
    g_config = DefaultConfig();
    return;
  }
  std::memcpy(&g_config, data, std::min(size, sizeof g_config));
  ClampSettings(g_config);
}

bool ReadConfigFile() {
  // Read aside first: a read that fails part-way must leave no partial,
  // unclamped bytes in the block.
  static SConfigData image;
  image = g_config;
  size_t got = 0;
  const bool opened = plat::ReadFilePrefix(ConfigPath(), &image, sizeof image, &got);
  ApplyConfigBytes(&image, sizeof image, opened);
  return opened;
}

bool SaveConfig() {
  if (!plat::WriteFileAtomic(ConfigPath(), &g_config, sizeof g_config)) {
    std::fprintf(stderr, "SaveConfig: could not write %s\n", ConfigPath().c_str());
    return false;
  }
  return true;
}
