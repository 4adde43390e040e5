// Control of the headless backend, for the test harness.
//
// The program runs on its own thread. Before each frame it stops at a gate
// and waits there while the test holds it, so whatever the test reads in
// between (surfaces, the App, the window image) stands still. Time is the
// virtual clock: it moves by the program's sleeps, by a small cost for a
// frame that did not sleep (so a loop that never sleeps still sees time
// pass), and by nothing else.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace plat::headless {

// Back to the start state: nothing scheduled, counters cleared, the program
// held at its first gate.
void Reset();

// Schedules input for the first frame gate at or after `atMs` (TimeMs
// values). SDL events go through the same translation as the sdl backend's
// (Alt routing, NumLock, repeats); messages are delivered as they are, with
// the main window filled in.
void InjectEvent(uint32_t atMs, const SDL_Event& e);
void InjectMessage(uint32_t atMs, const Msg& m);

// Virtual ms charged to a frame that did not move the clock (default 1).
void SetFrameCost(uint32_t ms);

// Lets the program run until it stands at a gate with TimeMs() >= untilMs
// and `frames` more frames done, then waits for that. False when the
// program did not get there within timeoutMs of real time. Returns at once
// when the program has ended.
bool RunUntil(uint32_t untilMs, int frames, int timeoutMs);
// True while the program thread is held at a gate.
bool Held();

// The harness marks the run over when WinMain returns, and started when it
// launches it.
void MarkStarted();
void MarkEnded(int exitCode);
bool Ended();
int ExitCode();

// Least time between two presents (the display's refresh) for windows made
// from now on; 0 (the default) presents every changed paint at once.
void SetPresentInterval(uint32_t ms);

// What the window did.
bool WindowShown();
uint32_t ShownAtMs();
// Presents that drew something; a paint that changed nothing is none.
int PresentCount();
// What the display shows: the window image as of the last present (800x600
// 0xXXRRGGBB, empty before the first window), and the last present's
// rectangle.
std::vector<uint32_t> Screen();
RECT LastPresentRect();
int RaiseCount();
int FramesRun();

}  // namespace plat::headless
