// Millisecond clock, sleeping and periodic timers.
//
// The sdl backend runs on real time; the headless backend runs on a virtual
// clock that only moves when the test (or a sleep) moves it, and fires the
// periodic timers whose time has come as it moves.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32 like the system's.
uint32_t TimeMs();
// Real backend: sleeps. Headless: advances the virtual clock by ms.
void SleepMs(uint32_t ms);

using TimerId = int;
// Calls fn every periodMs (at least 1) on a timer thread until stopped.
// Returns 0 when no timer could be made.
TimerId StartPeriodicTimer(uint32_t periodMs, std::function<void()> fn);
// Stops a timer. When it returns no call of fn is running or will start,
// except that a callback may stop its own timer (it then returns at once).
void StopPeriodicTimer(TimerId id);

// Headless backend only.
void UseVirtualClock(bool on);
bool VirtualClockInUse();
void SetVirtualTime(uint32_t ms);
void AdvanceVirtualTime(uint32_t ms);  // fires due timers in time order

}  // namespace plat
