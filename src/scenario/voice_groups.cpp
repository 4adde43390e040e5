/*
 * Turns a voice file's character code into a play volume: the main table is searched first, then
 * the extra one, and the group switches can silence a match.
 */
#include "scenario/voice_groups.h"

#include "assets/config.h"

namespace {

constexpr int kMainGroup1Last = 14;
constexpr int kExtraGroup1Last = 6;
constexpr int kExtraVolumeEntry = 27;

bool GroupOff(int index, int group1Last) {
  return (g_config.voiceGroup1Off == 1 && index <= group1Last) ||
         (g_config.voiceGroup2Off == 1 && index > group1Last);
}

}  // namespace

int VoiceGroupVolume(const char* voice, const char* const* mainCodes, const char* const* extraCodes) {
  const int i = FindVoiceCode(mainCodes, kVoiceCodeMainCount, voice);
  if (i >= 0) return GroupOff(i, kMainGroup1Last) ? -1 : g_config.voiceVolume[i];
  const int j = FindVoiceCode(extraCodes, kVoiceCodeExtraCount, voice);
  if (j >= 0 && GroupOff(j, kExtraGroup1Last)) return -1;
  return g_config.voiceVolume[kExtraVolumeEntry];
}

// The bound comes first because GroupOff alone would count entry 27 as group 2, since 27 > 14.
bool VoiceEntryMuted(int who) { return who < kExtraVolumeEntry && GroupOff(who, kMainGroup1Last); }
