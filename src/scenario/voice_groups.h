// The settings' two character-voice groups, shared by every place that
// plays a voice: the message voice, the voice-volume command, the window's
// replay button and the backlog.
#pragma once

#include "content/content_tables.h"

// The volume (percent) at which a voice file plays, or -1 when its
// character's group is switched off. The first three letters name the
// character in the main table (index = volume entry, 0..14 group 1, 15..26
// group 2) or in the extra table (0..6 group 1, 7..23 group 2, volume entry
// 27); a name in neither is never muted and plays at entry 27. The tables
// have 27 and 24 rows (null rows match nothing).
int VoiceGroupVolume(const char* voice, const char* const* mainCodes = g_voiceCodesMain,
                     const char* const* extraCodes = g_voiceCodesExtra);

// Whether volume entry `who` (0..27) is muted by the group switches: entries
// 0..14 are group 1, 15..26 group 2; entry 27 is never muted.
bool VoiceEntryMuted(int who);
