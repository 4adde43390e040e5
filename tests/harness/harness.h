// The headless harness: runs the real program (WinMain on the headless
// backend) in a temporary game directory and drives it from a test.
//
//   harness::GameRun run;                       // started, held before its first frame
//   run.RunFor(1000);                           // one virtual second of frames
//   run.Click(400, 300);                        // press now, release 50 ms later
//   run.RunUntilMode(MODE_TITLE, 10000);
//   EXPECT_EQ(run.BackPixel(10, 10), 0u);
//
// How it runs. The program runs on a thread of its own. Before each frame
// it stops at a gate; every GameRun call that runs it lets it go and returns
// once it stands at a gate again, so between calls the program stands still
// and the test may read any of its state (g_app, g_config, cdib[64], the
// window image) directly.
//
// Time is the virtual clock (plat::TimeMs). It moves only when the program
// sleeps (the 1 or 8 ms at the end of a frame, any SleepMs), plus 1 ms for a
// frame that did not sleep (SetFrameCost changes that), so a mode that never
// sleeps still sees time pass. Periodic timers (sound fades) fire in time
// order as it moves. Input is scheduled at virtual times and delivered at the
// first frame gate at or after its time, through the same translation as the
// real window (Alt routing, NumLock, key repeat). Input is held state: a
// click must stay down across a frame to be seen, so Click holds for 50 ms.
//
// Files. The constructor makes an empty game directory (or fills it from
// Options::setup) and makes it both the process's working directory and the
// root of the host-file layer, so the program sees it as C:\GAME. The
// directory is removed when the run is destroyed unless Options::keepDir.
//
// Message boxes are recorded and answered by the answerer (OK by default).
// When a test fails, the destructor writes the window image and cdib[64]
// as BMP files into $KORV_BINARY_DIR/test-frames (or the working directory).
//
// One GameRun at a time per process.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/msgbox.h"

class CDib;

namespace harness {

// A mode without a handler: the program's ticks only sleep and repaint, and
// nothing draws over the screen, until a test opens a screen.
constexpr uint8_t kParked = 7;

struct Options {
  // Called with the game directory's host path before the program starts.
  std::function<void(const std::string& dir)> setup;
  // Virtual clock at the start, unless an earlier run left it later: the
  // clock never goes back, so timers and devices that outlive a run see no
  // jump.
  uint32_t startTimeMs = 100000;
  bool numLock = true;
  bool keepDir = false;
  // How long (real time) any one run call may take before it gives up.
  int timeoutMs = 60000;
};

class GameRun {
 public:
  explicit GameRun(const Options& options = Options());
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  const std::string& GameDir() const { return dir_; }
  // Writes a file below the game directory (folders made as needed).
  void WriteFile(const std::string& relPath, const std::string& bytes) const { WriteFileAt(dir_, relPath, bytes); }
  // The same for a directory given (for Options::setup).
  static void WriteFileAt(const std::string& dir, const std::string& relPath, const std::string& bytes);
  bool ReadFile(const std::string& relPath, std::string* bytes) const;

  // --- running -----------------------------------------------------------
  uint32_t Now() const;
  // Each returns false when the program did not get there in time (real
  // time out) ; they return true at once once the program has ended.
  bool RunFor(uint32_t ms);
  bool RunUntil(uint32_t timeMs);
  bool RunFrames(int frames);
  // Runs frame by frame until pred() holds at a gate; false when maxMs of
  // virtual time pass first or the program ends.
  bool RunUntil(const std::function<bool()>& pred, uint32_t maxMs);
  bool RunUntilMode(uint8_t mode, uint32_t maxMs);
  // Ends the program the way a quitting screen does (no question) and waits.
  void Quit();
  bool Ended() const;
  int ExitCode() const;
  // True when the program ran WinMain through to its window.
  bool WindowShown() const;
  uint32_t StartedAtMs() const { return startedAt_; }
  uint32_t ShownAtMs() const;
  int RaiseCount() const;

  // --- input (at = Now() when omitted) ------------------------------------
  void MoveTo(int x, int y, uint32_t at = kNow);
  void ButtonDown(int sdlButton, int x, int y, uint32_t at = kNow);
  void ButtonUp(int sdlButton, int x, int y, uint32_t at = kNow);
  // Move there, press, release holdMs later.
  void Click(int x, int y, uint32_t holdMs = 50, uint32_t at = kNow);
  void RightClick(int x, int y, uint32_t holdMs = 50, uint32_t at = kNow);
  // A click (or the cursor moved there), then ms of frames for the program
  // to act on it.
  bool ClickAndRun(int x, int y, uint32_t ms = 100) {
    Click(x, y);
    return RunFor(ms);
  }
  bool MoveAndRun(int x, int y, uint32_t ms) {
    MoveTo(x, y);
    return RunFor(ms);
  }
  // Positive notches turn away from the player ("up").
  void Wheel(int notches, uint32_t at = kNow);
  // Keys by scancode; the keypad follows Options::numLock.
  void KeyDown(SDL_Scancode key, uint32_t at = kNow, bool repeat = false);
  void KeyUp(SDL_Scancode key, uint32_t at = kNow);
  void KeyPress(SDL_Scancode key, uint32_t holdMs = 50, uint32_t at = kNow);
  // Alt held around a press of key (Alt+Enter, Alt+F4).
  void AltPress(SDL_Scancode key, uint32_t at = kNow);
  // The window's close button.
  void CloseButton(uint32_t at = kNow);
  void SetNumLock(bool on) { numLock_ = on; }

  // --- message boxes ------------------------------------------------------
  void AnswerBoxes(std::function<int(const plat::RecordedBox&)> answerer);
  void AnswerAll(int answer);  // plat::kIdOk or plat::kIdCancel
  std::vector<plat::RecordedBox> Boxes() const;

  // --- what the program shows ---------------------------------------------
  CDib* BackBuffer() const;                // cdib[64], null outside the window's life
  // 800x600 0xXXRRGGBB (mask the top byte, which is never shown), null
  // without a window.
  const uint32_t* WindowImage() const;
  uint32_t BackPixel(int x, int y) const;  // 0x00RRGGBB; 0 outside
  uint32_t WindowPixel(int x, int y) const;  // 0x00RRGGBB; 0 outside
  // FNV-1a over the 0x00RRGGBB pixels of a rectangle of the window image.
  uint64_t WindowChecksum(int x, int y, int w, int h) const;
  // FNV-1a over the pixels of a rectangle of the back buffer.
  uint64_t BackChecksum(int x, int y, int w, int h) const;
  // Writes the window image and the back buffer as "<name>-window.bmp" and
  // "<name>-back.bmp" into the frame directory; returns the window file.
  std::string SaveFrames(const std::string& name) const;

  static constexpr uint32_t kNow = 0xFFFFFFFFu;

 private:
  uint32_t At(uint32_t at) const { return at == kNow ? Now() : at; }
  void Inject(uint32_t at, const SDL_Event& e);
  void InjectButton(uint32_t type, int sdlButton, int x, int y, uint32_t at);
  SDL_Event KeyEvent(uint32_t type, SDL_Scancode key, bool repeat) const;

  Options options_;
  std::string dir_;
  std::string oldCwd_;
  std::thread program_;
  uint32_t startedAt_ = 0;
  bool numLock_ = true;
  bool altHeld_ = false;
};

// Writes 800x600-style 0x00RRGGBB pixels as a 24-bit BMP.
bool WriteBmp(const std::string& path, const uint32_t* pixels, int width, int height, int pitchPixels);
// A 32-bit BMP with its alpha; pixel(x, y) gives 0xAARRGGBB, rows top-down.
bool WriteBmp32(const std::string& path, int width, int height, const std::function<uint32_t(int x, int y)>& pixel);

}  // namespace harness
