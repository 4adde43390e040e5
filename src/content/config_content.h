// The settings screen's sample voices: one line per character row of the
// voice page, a file in the voice folder; rows without a sample are null.
#pragma once

constexpr int kConfigVoiceRows = 28;

extern const char* const g_configSampleVoices[kConfigVoiceRows];

// The row's sample file, or null for a row outside the table or without one.
const char* ConfigSampleVoice(int row);
