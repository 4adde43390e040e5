#include "platform/clock.h"

#include <time.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace {

struct Timer {
  uint32_t period = 1;
  uint64_t due = 0;       // on the clock the timer was made for
  bool virtualClock = false;
  std::function<void()> fn;
};

// One lock guards the timer table and the virtual clock. Callbacks run with
// it released; `inFlight` names the timers whose callback runs and the thread
// running it, so a stop can wait for it (or not, from inside it).
struct ClockState {
  std::mutex mu;
  std::condition_variable changed;
  std::map<TimerId, Timer> timers;
  TimerId nextId = 1;
  struct InFlight {
    TimerId id;
    std::thread::id thread;
  };
  std::vector<InFlight> inFlight;

  bool IsInFlight(TimerId id) const {
    for (auto& f : inFlight)
      if (f.id == id) return true;
    return false;
  }
  bool InFlightElsewhere(TimerId id) const {
    for (auto& f : inFlight)
      if (f.id == id && f.thread != std::this_thread::get_id()) return true;
    return false;
  }

  bool virtualOn = false;
  uint64_t virtualNow = 0;   // advances monotonically
  uint32_t virtualBase = 0;  // TimeMs() = virtualBase + virtualNow

  bool workerStarted = false;  // the thread that fires real-clock timers
};

// Never destroyed: static destructors elsewhere (the sound device) may still
// stop timers at exit.
ClockState& State() {
  static ClockState* s = new ClockState;
  return *s;
}

uint64_t RealNowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Runs t's callback with the lock released, then reschedules it unless the
// callback (or anyone) stopped it meanwhile.
void FireLocked(ClockState& s, std::unique_lock<std::mutex>& lock, TimerId id) {
  Timer& t = s.timers[id];
  std::function<void()> fn = t.fn;  // the entry may go while we run
  s.inFlight.push_back({id, std::this_thread::get_id()});
  lock.unlock();
  fn();
  lock.lock();
  for (size_t i = 0; i < s.inFlight.size(); ++i) {
    if (s.inFlight[i].id == id && s.inFlight[i].thread == std::this_thread::get_id()) {
      s.inFlight.erase(s.inFlight.begin() + long(i));
      break;
    }
  }
  auto it = s.timers.find(id);
  if (it != s.timers.end()) it->second.due += it->second.period;
  s.changed.notify_all();
}

void WorkerMain() {
  ClockState& s = State();
  std::unique_lock<std::mutex> lock(s.mu);
  for (;;) {
    TimerId next = 0;
    uint64_t nextDue = 0;
    for (auto& [id, t] : s.timers) {
      if (t.virtualClock || s.IsInFlight(id)) continue;
      if (next == 0 || t.due < nextDue) {
        next = id;
        nextDue = t.due;
      }
    }
    if (next == 0) {
      s.changed.wait(lock);
      continue;
    }
    uint64_t now = RealNowMs();
    if (nextDue > now) {
      s.changed.wait_for(lock, std::chrono::milliseconds(nextDue - now));
      continue;
    }
    FireLocked(s, lock, next);
    // A timer that fell far behind (a slow callback) skips the missed calls
    // instead of firing them back to back.
    auto it = s.timers.find(next);
    if (it != s.timers.end() && it->second.due + it->second.period < RealNowMs())
      it->second.due = RealNowMs() + it->second.period;
  }
}

}  // namespace

uint32_t TimeMs() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.virtualOn) return uint32_t(s.virtualBase + s.virtualNow);
  return uint32_t(RealNowMs());
}

void SleepMs(uint32_t ms) {
  if (VirtualClockInUse()) {
    AdvanceVirtualTime(ms);
    return;
  }
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

TimerId StartPeriodicTimer(uint32_t periodMs, std::function<void()> fn) {
  if (!fn) return 0;
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  Timer t;
  t.period = periodMs < 1 ? 1 : periodMs;
  t.virtualClock = s.virtualOn;
  t.due = (t.virtualClock ? s.virtualNow : RealNowMs()) + t.period;
  t.fn = std::move(fn);
  const bool real = !t.virtualClock;
  TimerId id = s.nextId++;
  if (s.nextId <= 0) s.nextId = 1;
  s.timers.emplace(id, std::move(t));
  if (real && !s.workerStarted) {
    std::thread(WorkerMain).detach();
    s.workerStarted = true;
  }
  s.changed.notify_all();
  return id;
}

void StopPeriodicTimer(TimerId id) {
  if (id == 0) return;
  ClockState& s = State();
  std::unique_lock<std::mutex> lock(s.mu);
  s.timers.erase(id);
  s.changed.notify_all();
  // Wait for a callback of this timer in flight, unless it is this thread's.
  while (s.InFlightElsewhere(id))
    s.changed.wait(lock);
}

void UseVirtualClock(bool on) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.virtualOn = on;
}

bool VirtualClockInUse() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.virtualOn;
}

void SetVirtualTime(uint32_t ms) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.virtualBase = uint32_t(ms - uint32_t(s.virtualNow));
}

void AdvanceVirtualTime(uint32_t ms) {
  ClockState& s = State();
  std::unique_lock<std::mutex> lock(s.mu);
  const uint64_t target = s.virtualNow + ms;
  for (;;) {
    // The earliest due virtual timer; ties go to the older timer.
    TimerId next = 0;
    uint64_t nextDue = 0;
    for (auto& [id, t] : s.timers) {
      if (!t.virtualClock || t.due > target || s.IsInFlight(id)) continue;
      if (next == 0 || t.due < nextDue) {
        next = id;
        nextDue = t.due;
      }
    }
    if (next == 0) break;
    if (nextDue > s.virtualNow) s.virtualNow = nextDue;
    FireLocked(s, lock, next);
  }
  if (target > s.virtualNow) s.virtualNow = target;
}

}  // namespace plat
