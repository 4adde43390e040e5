/*
 * Checks the clock and its periodic timers, both on a virtual clock moved by hand and on the real
 * one. On the virtual clock callbacks run while time is advanced and see their own due time, so
 * calls compare exactly. On the real clock a callback runs beside the test thread, hence the
 * atomics.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The virtual clock is a global switch; turning it off again is what lets RealClock find the real
// one.
class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { plat::UseVirtualClock(true); }
  void TearDown() override { plat::UseVirtualClock(false); }
};

TEST_F(VirtualClock, TimersFireInTimeOrderAsTheClockAdvances) {
  plat::SetVirtualTime(1000);
  std::vector<std::pair<char, uint32_t>> calls;
  plat::TimerId a = plat::StartPeriodicTimer(3, [&] { calls.push_back({'a', plat::TimeMs()}); });
  plat::TimerId b = plat::StartPeriodicTimer(5, [&] { calls.push_back({'b', plat::TimeMs()}); });
  plat::AdvanceVirtualTime(10);
  EXPECT_EQ(plat::TimeMs(), 1010u);
  // Due times are 1000 plus multiples of 3 and of 5; 1012 lies past the end.
  std::vector<std::pair<char, uint32_t>> want = {
      {'a', 1003}, {'b', 1005}, {'a', 1006}, {'a', 1009}, {'b', 1010}};
  EXPECT_EQ(calls, want);
  plat::StopPeriodicTimer(a);
  plat::StopPeriodicTimer(b);
  calls.clear();
  plat::SleepMs(20);  // sleeping moves the virtual clock too
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(plat::TimeMs(), 1030u);
}

TEST_F(VirtualClock, WrapsAt32BitsAndACallbackMayStopItsOwnTimer) {
  // Two ticks before the wrap: the three calls fall at 0xFFFFFFFF, 0 and 1, and advancing by 10
  // ends at 8.
  plat::SetVirtualTime(0xFFFFFFFEu);
  int calls = 0;
  plat::TimerId id = 0;
  id = plat::StartPeriodicTimer(0, [&] {  // period 0 counts as 1
    if (++calls == 3) plat::StopPeriodicTimer(id);
  });
  ASSERT_NE(id, 0);
  plat::AdvanceVirtualTime(10);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(plat::TimeMs(), 8u);
}

TEST(RealClock, StopWaitsForTheCallbackInFlight) {
  ASSERT_FALSE(plat::VirtualClockInUse());
  std::atomic<bool> inside{false}, finished{false};
  plat::TimerId id = plat::StartPeriodicTimer(1, [&] {
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  plat::StopPeriodicTimer(id);
  EXPECT_TRUE(finished);
  finished = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(finished);  // no call starts after the stop

  uint32_t t0 = plat::TimeMs();
  plat::SleepMs(15);
  EXPECT_GE(uint32_t(plat::TimeMs() - t0), 15u);
}

}  // namespace
