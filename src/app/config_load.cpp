/*
 * Puts default settings in force, then reads the settings file and hands the music volume and two
 * script options on; the options need the engine to exist already.
 */
#include "app/config_load.h"

#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"

void ResetConfig() {
  g_config = DefaultConfig();
  CBgmChannel::SetDefaultVolume(50);
  CSeChannel::SetDefaultVolume(50);
  CVoiceChannel::SetDefaultVolume(50);
}

bool LoadConfig() {
  ResetConfig();
  const bool opened = ReadConfigFile();
  CBgmChannel::SetDefaultVolume(g_config.bgmVolume);
  if (g_scrEngine != nullptr) {
    g_scrEngine->noTransitions = g_config.noTransitions;
    g_scrEngine->autoMode = g_config.autoMode;
  }
  return opened;
}
