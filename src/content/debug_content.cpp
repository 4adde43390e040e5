/*
 * Supplies the script names of the scene debug list and the pictures and narration of the drawing
 * tests, all as constant data.
 */
#include "content/debug_content.h"

// The demo title's scripts; the rest of the list stays empty.
const char* const g_debugScripts[kDebugScriptCount] = {
    nullptr,
    "start.s",   "office.s",  "park.s",    "MAP00_1.s", "MAP00_2.s", "MAP00_3.s",
    "MAP01_1.s", "MAP01_2.s", "MAP01_3.s", "MAP01_4.s", "INV0_1.s",  "INV0_2.s",
    "INV0_3.s",  "choice.s",  "deduce.s",  "finale.s",  "replay01.s",
};

// Entry i is paired with entry i of g_testSceneFaces, so reorder both together.
const char* const g_testSceneCharacters[2] = {"chara\\mina01.bmp", "chara\\reiji01.bmp"};
const char* const g_testSceneFaces[2] = {"chara\\mina_face.bmp", "chara\\reiji_face.bmp"};

// The text window scene draws at most 56 characters of this, two lines of 28; the rest of a longer
// text is dropped.
const char g_testSceneNarration[] =
    "\x96\xb6\x82\xcc\x97\xa7\x82\xbf\x82\xb1\x82\xdf\x82\xe9\x92\xa9\x81\x41\x89\x77\x91\x4f\x82\xcc\x8e\x9e"
    "\x8c\x76\x82\xcd\x8e\xb5\x8e\x9e\x82\xf0\x8e\x77\x82\xb5\x82\xbd\x82\xdc\x82\xdc\x8e\x7e\x82\xdc\x82\xc1"
    "\x82\xc4\x82\xa2\x82\xbd\x81\x42\x92\x4e\x82\xaa\x82\xbb\x82\xea\x82\xf0\x8e\x7e\x82\xdf\x82\xbd\x82\xcc"
    "\x82\xa9\x81\x41\x82\xdc\x82\xbe\x92\x4e\x82\xe0\x92\x6d\x82\xe7\x82\xc8\x82\xa2\x81\x42";
