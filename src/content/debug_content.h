// The scripts the scene debug list offers, by file name (plain ASCII).
// Entry 0 is null, as are the rows this title has no script for.
#pragma once

constexpr int kDebugScriptCount = 174;

extern const char* const g_debugScripts[kDebugScriptCount];

// What the drawing library's bench scenes take from the title: two standing
// characters, the face sheets laid on them, and a narration (cp932).
extern const char* const g_testSceneCharacters[2];
extern const char* const g_testSceneFaces[2];
extern const char g_testSceneNarration[];
