// The title's content tables read by the scenario engine and the screens:
// speaker names (their position picks the name plate) and the three-letter
// voice-file prefixes that name whose voice a file is.
#pragma once

constexpr int kSpeakerNameCount = 49;
constexpr int kVoiceCodeMainCount = 27;
constexpr int kVoiceCodeExtraCount = 24;

// cp932 display names; unused rows are null.
extern const char* const g_speakerNames[kSpeakerNameCount];
// Three-letter prefixes, one per character (index = voice-volume entry);
// unused rows are null.
extern const char* const g_voiceCodesMain[kVoiceCodeMainCount];
extern const char* const g_voiceCodesExtra[kVoiceCodeExtraCount];

// 1 + the row of the name in g_speakerNames, 0 when it is none of them.
// Compared byte for byte, ASCII letters without regard to case (trail bytes
// of double-byte characters are never folded).
int FindSpeakerIndex(const char* name);
// Row of the first three bytes of a voice file name in a code table, or -1.
int FindVoiceCode(const char* const* table, int count, const char* voiceName);
