#include "content/extras_content.h"

const char* const g_musicTracks[kMusicTrackCount] = {
    nullptr, "bgm01.ogg", "bgm02.ogg", "bgm14a.ogg", "bgm03.ogg", "bgm04.ogg",
};

// The demo title has one replayable scene.
const char* const g_replayScripts[kReplayScriptCount] = {
    nullptr,
    "replay01.s",
};
