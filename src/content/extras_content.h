// The extras' content tables: the music room's tracks and the scripts the
// scene replay list plays. Entry 0 of each is null; unused rows are null.
#pragma once

constexpr int kMusicTrackCount = 49;
constexpr int kReplayScriptCount = 17;

// Music file names in the music folder; the room plays entries 1 to 5, and
// entry 1 is the extras track the three extras screens share.
extern const char* const g_musicTracks[kMusicTrackCount];
// Script file names; scene i of the replay list plays entry i + 1.
extern const char* const g_replayScripts[kReplayScriptCount];
