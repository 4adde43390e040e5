// What the whole-program tests share around a GameRun: game directories made
// from the demo generator (the whole demo title, or single pictures, tones,
// scripts and the flat window art), scripts started in the held program,
// the title reached, and looks at the surfaces.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "demo/demo_title.h"
#include "demo/options.h"
#include "harness/harness.h"
#include "platform/types.h"

class CDib;

namespace harness {

// --- game directories (for Options::setup) -----------------------------------

// Options whose setup builds the demo title into the game directory, then
// calls more (when given).
Options DemoGame(int timeoutMs, const demo::DemoOptions& demoOptions = demo::DemoOptions(),
                 const std::function<void(const std::string& dir)>& more = nullptr);

demo::Options PictureOptions(std::initializer_list<std::pair<std::string, std::string>> values);
// The demo generator's picture made by maker, written as dir/rel.
void WritePicture(const std::string& dir, const std::string& rel, const char* maker,
                  const demo::Options& options = demo::Options());
// A sine tone of ms milliseconds as an Ogg file.
void WriteTone(const std::string& dir, const std::string& rel, int ms, double hz = 440);
// A script assembled from its text form.
void WriteScript(const std::string& dir, const std::string& rel, const std::string& src);
// The message window's art in its flat look (one key colour a piece).
void WriteFlatWindowArt(const std::string& dir);

// The sizes and depth (a 32-bit sheet is drawn with its alpha) the screens
// expect of the generator's sheets: at least w x h, or exactly that.
struct Sheet {
  const char* maker;
  int w, h;
  int bits = 32;
};
enum class SheetSize { kAtLeast, kExact };
void ExpectSheets(std::initializer_list<Sheet> sheets, SheetSize size);

// --- the held program --------------------------------------------------------

inline int CentreX(const RECT& r) { return (r.left + r.right) / 2; }
inline int CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }
// A click on the middle of a rectangle (a button, a title entry, a box).
inline void ClickCentre(GameRun& run, const RECT& r) { run.Click(CentreX(r), CentreY(r)); }

// Parks the program for a test that opens a system screen itself, as from
// the title: transitions on, the cursor left where the test puts it.
void ParkForScreens();

// Starts a script of the game directory, or one assembled from src, in
// MODE_SCRIPT from its start.
void StartScript(const char* name);
void PlayScript(const std::string& src);
// A message's text is complete on screen.
bool TextComplete();

// The logo run through with Ctrl, then the title until it takes input.
void SkipToTitle(GameRun& run);
// And on through New game until the script runs.
void StartNewGame(GameRun& run);

// Puts pattern(x, y) (0x00RRGGBB) on the back buffer and a copy of it into
// the screen snapshot, as the game leaves them when it opens a screen.
void ShowGamePicture(const std::function<uint32_t(int x, int y)>& pattern);
// A snapshot of one colour in place of the old one.
void NewSnapshot(uint32_t colour);

// --- looks -------------------------------------------------------------------

// FNV-1a over the 0x00RRGGBB pixels of a rectangle of a surface.
uint64_t DibChecksum(const CDib* d, int x, int y, int w, int h);
// Surfaces first..last are all held, or all free.
void ExpectSlots(int first, int last, bool held);

}  // namespace harness
