// A click wait in the whole program: only the icon's cell is composed again,
// painted and presented, and the frame stays the one a whole compose gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness/message_run.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/window.h"

namespace {

using msgtest::MessageRun;

constexpr RECT kCell{658, 540, 718, 600};
const std::string kScript =
    "OP_MESSAGE \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\"\nOP_SET_VAR 1, 1\nOP_HALT 0, 0, 0\n";  // あいう
constexpr uint8_t kNoHandler = 7;

bool InCell(int x, int y) { return x >= kCell.left && x < kCell.right && y >= kCell.top && y < kCell.bottom; }

bool Inside(const RECT& r, const RECT& outer) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

// The back buffer's rows as they are, alpha bytes included.
std::vector<uint32_t> BackRows() {
  CDib* d = cdib[CDIB_BACK_BUFFER];
  std::vector<uint32_t> px(800 * 600);
  for (int y = 0; y < 600; ++y) std::memcpy(&px[size_t(y) * 800], d->GetBits() + size_t(y) * size_t(d->GetPitch()), 800 * 4);
  return px;
}

void PutBackRows(const std::vector<uint32_t>& px) {
  CDib* d = cdib[CDIB_BACK_BUFFER];
  for (int y = 0; y < 600; ++y) std::memcpy(d->GetBits() + size_t(y) * size_t(d->GetPitch()), &px[size_t(y) * 800], 800 * 4);
}

// Pixels whose colour differs between two 800x600 pictures, the icon's cell
// left out unless asked for.
int Differing(const uint32_t* a, const uint32_t* b, bool cellToo) {
  int n = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if ((cellToo || !InCell(x, y)) && ((a[y * 800 + x] ^ b[y * 800 + x]) & 0xFFFFFF)) ++n;
  return n;
}

int WindowDiffersFromBack(const harness::GameRun& run) {
  return Differing(run.WindowImage(), BackRows().data(), true);
}

// Pixels in which the frame the program composed at composedAt differs from
// a whole compose of the same state. A compose for another repaint
// rectangle cannot take over the last one's work, so it composes the whole
// window; a second one for the true rectangle leaves the program's own
// state as it was. Each moves the icon on, so its state and the back buffer
// are put back afterwards. While the icon fades its picture depends on the
// time since the fade began alone: with that clock moved by the frame's
// sleep the cell is compared too.
int DifferenceFromAWholeCompose(uint32_t composedAt) {
  CScrEngine& e = *g_scrEngine;
  const std::vector<uint32_t> composed = BackRows();
  const int32_t frame = e.clickWaitFrame;
  const uint32_t time = e.clickWaitTime;
  int16_t levels[8];
  std::memcpy(levels, g_clickWaitLevel, sizeof levels);
  const uint8_t fading = g_clickWaitFading;
  auto compose = [&] {
    e.clickWaitFrame = frame;
    e.clickWaitTime = time + (plat::TimeMs() - composedAt);
    std::memcpy(g_clickWaitLevel, levels, sizeof levels);
    g_clickWaitFading = fading;
    e.DrawMessageWindow();
  };
  const RECT repaint = g_app->repaintRect;
  g_app->repaintRect.bottom -= 1;
  compose();
  g_app->repaintRect = repaint;
  const std::vector<uint32_t> whole = BackRows();
  compose();
  e.clickWaitTime = time;
  PutBackRows(composed);
  return Differing(composed.data(), whole.data(), fading != 0);
}

TEST(ClickWaitPaint, OnlyTheIconsCellIsPaintedAndPresented) {
  MessageRun run;
  run.Play(kScript);
  ASSERT_TRUE(run.UntilTextComplete());
  ASSERT_TRUE(run.RunFrames(2));
  int presents = 0;
  // The icon builds up over 640 ms and fades over a second: every kind of
  // frame of it.
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    const int before = plat::headless::PresentCount();
    ASSERT_TRUE(run.RunFrames(1));
    ASSERT_EQ(g_app->mode, MODE_MESSAGE);
    if (plat::headless::PresentCount() > before) {
      ++presents;
      const RECT r = plat::headless::LastPresentRect();
      EXPECT_TRUE(Inside(r, kCell)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
    EXPECT_EQ(WindowDiffersFromBack(run), 0);
  }
  EXPECT_GT(presents, 30) << "the icon moves";
}

TEST(ClickWaitPaint, TheFrameIsThatOfAWholeComposeWhateverHappensAroundIt) {
  MessageRun run;
  run.Play(kScript);
  ASSERT_TRUE(run.UntilTextComplete());
  ASSERT_TRUE(run.RunFrames(2));
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing", [] {}},
      {"the pointer onto the save button", [&] { run.MoveTo(759, 541); }},
      {"the pointer off it again", [&] { run.MoveTo(400, 300); }},
      {"another window opacity", [] { g_config.windowOpacity = 40; }},
      {"a frame of another mode drew over everything",
       [&] {
         g_app->mode = kNoHandler;
         cdib[CDIB_BACK_BUFFER]->Fill(0xFFFF0000u, nullptr);
         ASSERT_TRUE(run.RunFrames(1));
         g_app->mode = MODE_MESSAGE;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    for (int i = 0; i < 3; ++i) {
      const uint32_t at = plat::TimeMs();
      ASSERT_TRUE(run.RunFrames(1));
      ASSERT_EQ(g_app->mode, MODE_MESSAGE);
      EXPECT_EQ(DifferenceFromAWholeCompose(at), 0) << "frame " << i;
      EXPECT_EQ(WindowDiffersFromBack(run), 0) << "frame " << i;
    }
  }
  // Through a whole fade of the icon, its cell too.
  ASSERT_TRUE(run.RunUntil([] { return g_clickWaitFading != 0; }, 2000));
  for (int i = 0; i < 200; ++i) {
    const uint32_t at = plat::TimeMs();
    ASSERT_TRUE(run.RunFrames(1));
    if (!g_clickWaitFading) break;
    EXPECT_EQ(DifferenceFromAWholeCompose(at), 0) << "fading, frame " << i;
  }
}

}  // namespace
