// The main window on the headless backend: what a paint presents, a present
// put off as too soon, and the paint limit of a frame.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/msgbox.h"

namespace {

// What the window procedure paints from: an 800x600 picture of its own.
std::vector<uint32_t> g_picture;
int g_paints = 0;
RECT g_lastPaint{};

LRESULT PaintingProc(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT) return 0;
  const RECT r = plat::BeginPaint(window);
  g_lastPaint = r;
  ++g_paints;
  plat::BlitToWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, g_picture.data(), 800, 600,
                     800 * 4, r.left, r.top);
  plat::EndPaint(window);
  return 0;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class HeadlessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetBackend(plat::Backend::kHeadless);
    plat::UseVirtualClock(true);
    plat::SetVirtualTime(100000);
    plat::headless::Reset();
    // Nobody holds the frame gate: frames run on without a harness.
    plat::headless::RunUntil(plat::TimeMs() + 1000000, 0, 0);
    g_picture.assign(800 * 600, 0x00102030u);
    g_paints = 0;
  }
  void TearDown() override {
    if (window_) {
      plat::DestroyWindow(window_);
      plat::Msg m;
      while (plat::MainWindow() && plat::PeekMessage(m)) plat::DispatchMessage(m);
    }
    plat::SetBoxAnswerer(nullptr);
    plat::UseVirtualClock(false);
    plat::SetBackend(plat::Backend::kSdl);
  }

  // Makes and shows the window and lets its first paint through.
  void Open() {
    window_ = plat::CreateMainWindow("test", PaintingProc);
    ASSERT_NE(window_, nullptr);
    plat::ShowWindow(window_);
    plat::UpdateWindow(window_);
  }
  void Repaint(const RECT* r = nullptr) {
    plat::InvalidateRect(window_, r);
    plat::UpdateWindow(window_);
  }
  bool ScreenShowsTheImage() const {
    const std::vector<uint32_t> screen = plat::headless::Screen();
    const uint32_t* image = plat::WindowImage(window_);
    return image && screen.size() == 800u * 600 && std::equal(screen.begin(), screen.end(), image);
  }
  // Runs one frame: PeekMessage and dispatch until it returns false.
  void Frame() {
    plat::Msg m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  }

  HWND window_ = nullptr;
};

TEST_F(HeadlessWindow, PresentsOnlyWhatAPaintChanged) {
  Open();
  EXPECT_EQ(plat::headless::PresentCount(), 1);
  EXPECT_TRUE(SameRect(plat::headless::LastPresentRect(), RECT{0, 0, 800, 600})) << "all of it once shown";
  EXPECT_TRUE(ScreenShowsTheImage());

  // The same picture painted again: nothing uploaded, nothing presented.
  Repaint();
  Repaint();
  EXPECT_EQ(plat::headless::PresentCount(), 1);

  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pixels;
    RECT want;
  } cases[] = {
      {"one pixel", {{10, 20}}, {10, 20, 11, 21}},
      {"two far apart: the box around both", {{700, 5}, {3, 590}}, {3, 5, 701, 591}},
      {"a row's first and last", {{0, 300}, {799, 300}}, {0, 300, 800, 301}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = plat::headless::PresentCount();
    for (auto [x, y] : c.pixels) g_picture[size_t(y) * 800 + size_t(x)] ^= 0x00FFFFFFu;
    Repaint();
    EXPECT_EQ(plat::headless::PresentCount(), before + 1);
    EXPECT_TRUE(SameRect(plat::headless::LastPresentRect(), c.want));
    EXPECT_TRUE(ScreenShowsTheImage());
  }

  // A change outside the invalid rectangle is not painted, so not presented.
  const int before = plat::headless::PresentCount();
  g_picture[500 * 800 + 500] ^= 0x00FFFFFFu;
  const RECT corner{0, 0, 100, 100};
  Repaint(&corner);
  EXPECT_EQ(plat::headless::PresentCount(), before);
}

TEST_F(HeadlessWindow, ABoxOpensOverTheLatestPaint) {
  plat::headless::SetPresentInterval(16);
  Open();
  ASSERT_EQ(plat::headless::PresentCount(), 1);
  // Painted again at once: too soon for the display, so put off.
  g_picture.assign(800 * 600, 0x00C0FFEEu);
  Repaint();
  ASSERT_EQ(plat::headless::PresentCount(), 1);
  ASSERT_FALSE(ScreenShowsTheImage());

  bool shownUnderTheBox = false;
  plat::SetBoxAnswerer([&](const plat::RecordedBox&) {
    shownUnderTheBox = ScreenShowsTheImage();
    return plat::kIdOk;
  });
  plat::MessageBox("question", "caption", plat::kBoxOk);
  EXPECT_TRUE(shownUnderTheBox);
  EXPECT_EQ(plat::headless::PresentCount(), 2);
}

TEST_F(HeadlessWindow, APaintLimitHoldsForTheFrameThatSetItOnly) {
  Open();
  Frame();
  const uint32_t frame = plat::FrameNumber();
  Frame();
  EXPECT_EQ(plat::FrameNumber(), frame + 1) << "one frame a PeekMessage that finds nothing";

  // This frame changed only the corner: the paint gives only that part.
  const RECT corner{700, 500, 800, 600};
  plat::LimitPaint(window_, corner);
  Repaint();
  EXPECT_TRUE(SameRect(g_lastPaint, corner));
  // A paint of a rectangle outside the limit copies nothing.
  const RECT top{0, 0, 800, 100};
  Repaint(&top);
  EXPECT_EQ(g_lastPaint.right - g_lastPaint.left, 0);

  // The next frame paints all it is asked to again.
  Frame();
  Repaint();
  EXPECT_TRUE(SameRect(g_lastPaint, RECT{0, 0, 800, 600}));
}

}  // namespace
