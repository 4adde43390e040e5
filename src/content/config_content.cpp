#include "content/config_content.h"

// The demo title's samples, for the rows the voice page shows.
const char* const g_configSampleVoices[kConfigVoiceRows] = {
    "sample_00.ogg", "sample_01.ogg", "sample_02.ogg", "sample_03.ogg",  // Mina, Reiji, Kashiwagi, Hazuki
    "sample_04.ogg", "sample_05.ogg", "sample_06.ogg", "sample_07.ogg",  // the gentleman, the girl, the shopkeeper
    nullptr,         nullptr,         nullptr,         nullptr,
    "sample_12.ogg", nullptr,         nullptr,         "sample_15.ogg",
    nullptr,         nullptr,         nullptr,         nullptr,
    nullptr,         nullptr,         nullptr,         nullptr,
    "sample_24.ogg", nullptr,         nullptr,         "sample_27.ogg",
};

const char* ConfigSampleVoice(int row) {
  if (row < 0 || row >= kConfigVoiceRows) return nullptr;
  const char* name = g_configSampleVoices[row];
  return name && name[0] ? name : nullptr;
}
