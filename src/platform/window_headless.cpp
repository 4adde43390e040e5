/*
 * Runs the window without a display: input comes from a timed schedule, presents are copied into a
 * screen in memory, and the program's thread stops at a gate before a frame until a controlling
 * thread lets it go on. Both threads meet in one state object guarded by its mutex. RunUntil sets
 * a time limit and a frame budget and wakes the gate in HeadlessBeforeFrame; once both are used up
 * the gate holds again and wakes RunUntil. MarkEnded also ends that wait.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/sdl_input.h"
#include "platform/window_impl.h"

namespace plat {
namespace {

// An SDL_Event still goes through the translator when due, while a Msg is queued as it stands
// apart from its window. seq settles the order of entries with equal times.
struct Scheduled {
  uint32_t at;
  uint64_t seq;
  std::variant<SDL_Event, Msg> what;
};

struct HeadlessState {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Scheduled> schedule;
  uint64_t nextSeq = 0;
  SdlInputTranslator translator;

  uint32_t frameCost = 1;
  bool haveLastGate = false;
  uint32_t lastGateTime = 0;

  uint32_t runUntil = 0;
  int framesLeft = 0;
  uint64_t generation = 0;       // bumped by each RunUntil
  // The start value matches no generation in use, so a stop is never assumed before the gate has
  // reported one.
  uint64_t heldGeneration = ~0ull;  // generation at which the program last stopped
  bool held = false;

  bool started = false;
  bool ended = false;
  int exitCode = 0;

  bool shown = false;
  uint32_t shownAt = 0;
  uint32_t presentIntervalMs = 0;
  std::vector<uint32_t> screen;  // what the last present left on the display
  RECT lastPresent{};
  int presentCount = 0;
  int raiseCount = 0;
  int framesRun = 0;
};

// Allocated once and never freed, so no destructor runs at exit on a mutex or condition variable
// another thread may still be using.
HeadlessState& S() {
  static HeadlessState* s = new HeadlessState;
  return *s;
}

// The signed difference survives the 32-bit clock wrapping: now 5 and until 0xFFFFFFFB differ by
// 10, so the time is reached. The two must lie less than 2^31 ms apart.
bool Reached(uint32_t now, uint32_t until) { return int32_t(now - until) >= 0; }

}  // namespace

namespace impl {

void HeadlessCreate(PlatWindow* w) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  w->presentIntervalMs = s.presentIntervalMs;
  s.screen.assign(size_t(kClientWidth) * kClientHeight, 0);
  s.lastPresent = RECT{};
}

// Only r is copied, so the rest of the screen keeps what earlier presents left. r must lie inside
// the client area.
void HeadlessPresent(PlatWindow* w, const RECT& r) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  for (int y = r.top; y < r.bottom; ++y) {
    const size_t at = size_t(y) * kClientWidth + size_t(r.left);
    std::copy_n(w->image.begin() + ptrdiff_t(at), r.right - r.left, s.screen.begin() + ptrdiff_t(at));
  }
  s.lastPresent = r;
  // The window's own counter goes up only after this call returns, hence the + 1.
  s.presentCount = w->presentCount + 1;
}

void HeadlessShow(PlatWindow*) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.shown = true;
  s.shownAt = TimeMs();
}

void HeadlessDestroy(PlatWindow* w) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // The window is freed right after this, so its final counts are saved here for later readers.
  s.presentCount = w->presentCount;
  s.raiseCount = w->raiseCount;
  s.translator = SdlInputTranslator();
}

void HeadlessPump(PlatWindow* w) {
  HeadlessState& s = S();
  std::vector<Msg> out;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    const uint32_t now = TimeMs();
    // Due entries in time order, then in the order they were scheduled.
    std::vector<Scheduled> due, later;
    for (auto& e : s.schedule) (Reached(now, e.at) ? due : later).push_back(e);
    std::stable_sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
      // The signed difference keeps the order across a clock wrap: 0xFFFFFFF0 sorts before 5.
      return int32_t(a.at - b.at) < 0 || (a.at == b.at && a.seq < b.seq);
    });
    s.schedule.swap(later);
    for (auto& e : due) {
      if (auto* ev = std::get_if<SDL_Event>(&e.what)) {
        s.translator.Translate(*ev, w, out);
      } else {
        Msg m = std::get<Msg>(e.what);
        // The injector need not know the window; the message goes to the one being pumped.
        m.hwnd = w;
        out.push_back(m);
      }
    }
    s.presentCount = w->presentCount;
    s.raiseCount = w->raiseCount;
  }
  for (const Msg& m : out) Queue().push_back(m);
}

void HeadlessBeforeFrame(PlatWindow* w) {
  HeadlessState& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  s.presentCount = w->presentCount;
  s.raiseCount = w->raiseCount;
  uint32_t now = TimeMs();
  // A frame is charged only if the clock has not moved since the last gate. With cost 1 and a gate
  // at 40, the next is at 41, but if the program itself advanced to 56 nothing is added.
  if (s.haveLastGate && now == s.lastGateTime && s.frameCost > 0) {
    lock.unlock();
    AdvanceVirtualTime(s.frameCost);  // timers may fire; they take no lock of ours
    lock.lock();
    now = TimeMs();
  }
  s.haveLastGate = true;
  s.lastGateTime = now;
  for (;;) {
    // The frame budget is spent before the time limit counts. Held at 100, RunUntil(103, 2) with
    // cost 1 passes 100 and 101 on the budget and 102 on the limit, then holds at 103, provided
    // nothing else moves the clock.
    if (s.framesLeft > 0) {
      --s.framesLeft;
      break;
    }
    if (!Reached(now, s.runUntil)) break;
    s.held = true;
    s.heldGeneration = s.generation;
    s.cv.notify_all();
    const uint64_t gen = s.generation;
    // Only a new RunUntil opens the gate; a spurious wake-up or the notice from MarkEnded leaves
    // the generation unchanged.
    s.cv.wait(lock, [&] { return s.generation != gen; });
    s.held = false;
    now = TimeMs();
  }
  ++s.framesRun;
}

}  // namespace impl

namespace headless {

// Frame cost and present interval return to their defaults, so set them after this call. The
// generation keeps counting.
void Reset() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.schedule.clear();
  s.translator = SdlInputTranslator();
  s.frameCost = 1;
  s.haveLastGate = false;
  // A limit of now with no frames left makes the program hold at its first gate unless the clock
  // wraps far past it.
  s.runUntil = TimeMs();
  s.framesLeft = 0;
  s.held = false;
  s.heldGeneration = ~0ull;
  s.started = s.ended = false;
  s.exitCode = 0;
  s.shown = false;
  s.shownAt = 0;
  s.presentIntervalMs = 0;
  s.screen.clear();
  s.lastPresent = RECT{};
  s.presentCount = s.raiseCount = s.framesRun = 0;
}

// Entries may be added in any order; one whose time has passed is due at the next pump.
void InjectEvent(uint32_t atMs, const SDL_Event& e) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.schedule.push_back(Scheduled{atMs, s.nextSeq++, e});
}

void InjectMessage(uint32_t atMs, const Msg& m) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.schedule.push_back(Scheduled{atMs, s.nextSeq++, m});
}

void SetFrameCost(uint32_t ms) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.frameCost = ms;
}

// True once the program holds at the gate or has ended, false after timeoutMs of real time; on a
// timeout the limits stay in force and the program runs on.
bool RunUntil(uint32_t untilMs, int frames, int timeoutMs) {
  HeadlessState& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  if (s.ended) return true;
  s.runUntil = untilMs;
  s.framesLeft = frames < 0 ? 0 : frames;
  const uint64_t gen = ++s.generation;
  s.cv.notify_all();
  // held stays true from the previous stop until the program's thread wakes, so the generation
  // must match too: a stop from generation 4 does not satisfy a call that made it 5.
  return s.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return s.ended || (s.held && s.heldGeneration == gen); });
}

bool Held() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.held;
}

void MarkStarted() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.started = true;
}

void MarkEnded(int exitCode) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.ended = true;
  s.exitCode = exitCode;
  s.cv.notify_all();
}

bool Ended() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.ended;
}

int ExitCode() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.exitCode;
}

bool WindowShown() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.shown;
}

uint32_t ShownAtMs() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.shownAt;
}

int PresentCount() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.presentCount;
}

// Read when a window is created, so it must be set before that to take effect.
void SetPresentInterval(uint32_t ms) {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.presentIntervalMs = ms;
}

std::vector<uint32_t> Screen() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.screen;
}

RECT LastPresentRect() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.lastPresent;
}

// A raise shows here only once a pump, a gate or the window's destruction has copied the count.
int RaiseCount() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.raiseCount;
}

// Counted as the gate lets a frame through, so the running frame is included and a held one is
// not.
int FramesRun() {
  HeadlessState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.framesRun;
}

}  // namespace headless
}  // namespace plat
