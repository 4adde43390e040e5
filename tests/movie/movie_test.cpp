// CMovie on the headless window and sound device: plays to its end, skips,
// a movie that does not open, and the whole program running one.
#include "sequences/movie.h"

#include <gtest/gtest.h>

#include "gfx/dib.h"
#include "harness/harness.h"
#include "movie/movie_fixture.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "sound/sound_device.h"
#include "state/app.h"
#include "state/input.h"

namespace {

LRESULT NoProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

class CMovieTest : public MovieDirTest {
 protected:
  void SetUp() override {
    MovieDirTest::SetUp();
    window_ = plat::CreateMainWindow("movie", NoProc);
    ASSERT_NE(window_, nullptr);
    plat::ShowWindow(window_);
    g_app = new CApp(window_, nullptr);
    g_app->mode = MODE_OPENING_MOVIE;
    g_mouseState = new CMouseState();
    cdib[CDIB_BACK_BUFFER] = new CDib();
    cdib[CDIB_BACK_BUFFER]->Create(nullptr, 800, 600, 32);
    cdib[CDIB_BACK_BUFFER]->Fill(0x405060, nullptr);
    ASSERT_TRUE(g_soundDevice.Create(window_));
    plat::RecordedBoxes().clear();
  }
  void TearDown() override {
    g_soundDevice.Release();
    delete cdib[CDIB_BACK_BUFFER];
    cdib[CDIB_BACK_BUFFER] = nullptr;
    delete g_mouseState;
    g_mouseState = nullptr;
    delete g_app;
    g_app = nullptr;
    plat::DestroyWindow(window_);
    plat::Msg msg;
    plat::PeekMessage(msg);  // the window goes
    plat::RecordedBoxes().clear();
    MovieDirTest::TearDown();
  }

  // One App frame of a movie mode: the screen's frame, then the 1 ms sleep.
  void Frame(CMovie& m) {
    m.RunFrame(window_);
    plat::SleepMs(1);
  }
  // Frames until the movie hands back; the virtual time that took.
  uint32_t FramesUntilScript(CMovie& m, uint32_t maxMs) {
    const uint32_t t0 = plat::TimeMs();
    while (g_app->mode != MODE_SCRIPT && uint32_t(plat::TimeMs() - t0) < maxMs) Frame(m);
    return plat::TimeMs() - t0;
  }
  uint32_t WindowAt(int x, int y) { return plat::WindowImage(window_)[y * 800 + x] & 0xFFFFFFu; }
  bool BackIsBlack() {
    for (int y = 0; y < 600; y += 37)
      for (int x = 0; x < 800; x += 41)
        if (cdib[CDIB_BACK_BUFFER]->GetPixel(x, y) & 0xFFFFFFu) return false;
    return true;
  }
  void ExpectHandedBack(const CMovie& m) {
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(m.state, 0);
    EXPECT_EQ(m.mciWindow, nullptr);
    EXPECT_TRUE(m.path.empty());
    EXPECT_EQ(g_mouseState->rightButton, 0);
    EXPECT_EQ(g_mouseState->leftButton, 0);
    EXPECT_EQ(g_mouseState->ctrlKey, 0);
    EXPECT_TRUE(BackIsBlack());
    EXPECT_EQ(g_app->repaintRect.right, 800);
    EXPECT_EQ(g_app->repaintRect.bottom, 600);
  }

  HWND window_ = nullptr;
};

TEST_F(CMovieTest, PlaysOverTheWindowToItsEndThenHandsBackOnBlack) {
  Clip("QV_OP.MPG", ThreeColours());  // found whatever its case
  CDib* back = cdib[CDIB_BACK_BUFFER];
  plat::BlitToWindow(window_, 0, 0, 800, 600, back->GetBits(), 800, 600, 800 * 4, 0, 0);
  CMovie m(window_, nullptr, "qv_op.mpg", 0);
  EXPECT_EQ(m.path, plat::GetCurrentDir() + "\\qv_op.mpg");
  const uint32_t start = plat::TimeMs();
  Frame(m);  // opens, starts and polls in one frame
  ASSERT_EQ(m.state, 2);
  ASSERT_NE(m.mciWindow, nullptr);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  EXPECT_NEAR(m.length, 3000, 60);
  EXPECT_EQ(g_app->repaintRect.right - g_app->repaintRect.left, 0);  // the App does not paint over it
  EXPECT_TRUE(NearRgb(WindowAt(80, 60), 0xE02020)) << std::hex << WindowAt(80, 60);
  EXPECT_EQ(WindowAt(400, 300), 0x405060u);  // outside the picture: what was there

  while (plat::TimeMs() - start < 1500) Frame(m);
  ASSERT_EQ(g_app->mode, MODE_OPENING_MOVIE);
  EXPECT_TRUE(NearRgb(WindowAt(80, 60), 0x20E020)) << std::hex << WindowAt(80, 60);
  g_mouseState->leftButton = 1;  // a left click does not skip
  g_mouseState->middleButton = 1;
  Frame(m);
  EXPECT_EQ(g_app->mode, MODE_OPENING_MOVIE);

  uint32_t endSeenAt = 0;  // the start of the frame that saw the end
  while (g_app->mode != MODE_SCRIPT && plat::TimeMs() - start < 6000) {
    endSeenAt = plat::TimeMs() - start;
    Frame(m);
  }
  // The last frame (2960-3000 ms) was shown for its time, and no more.
  EXPECT_GE(endSeenAt, 2999u);
  EXPECT_LE(endSeenAt, 3040u);
  EXPECT_TRUE(NearRgb(WindowAt(80, 60), 0x2020E0)) << std::hex << WindowAt(80, 60);
  ExpectHandedBack(m);
}

TEST_F(CMovieTest, RightButtonOrCtrlSkipsAtAnyTime) {
  Clip("staffroll.mpg", ThreeColours());
  struct Case {
    const char* name;
    bool right, ctrl;
    int framesFirst;  // frames played before the input
  };
  const Case cases[] = {
      {"right before opening", true, false, 0},
      {"ctrl before opening", false, true, 0},
      {"right while playing", true, false, 20},
      {"ctrl while playing", false, true, 20},
      {"both while playing", true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cdib[CDIB_BACK_BUFFER]->Fill(0x405060, nullptr);
    g_app->mode = MODE_CREDITS_MOVIE;
    CMovie m(window_, nullptr, "staffroll.mpg", 0);
    for (int i = 0; i < c.framesFirst; ++i) Frame(m);
    ASSERT_EQ(g_app->mode, MODE_CREDITS_MOVIE);
    g_mouseState->rightButton = c.right;
    g_mouseState->ctrlKey = c.ctrl;
    g_mouseState->leftButton = 1;
    Frame(m);
    ExpectHandedBack(m);
  }
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(CMovieTest, MovieThatDoesNotOpenSaysSoOnceAndEnds) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    plat::RecordedBoxes().clear();
    if (damaged) Put("qv_op.mpg", std::string(5000, 'x'));
    g_app->mode = MODE_OPENING_MOVIE;
    CMovie m(window_, nullptr, "qv_op.mpg", 0);
    Frame(m);
    ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
    EXPECT_EQ(plat::RecordedBoxes()[0].text, "MOVIE");
    EXPECT_EQ(plat::RecordedBoxes()[0].caption, "Error");
    EXPECT_EQ(plat::RecordedBoxes()[0].buttons, plat::kBoxOk);
    ExpectHandedBack(m);
  }
}

// The end mark is the length less 16 ms: a file that states 16 ms or less
// ends on the first poll, however long its pictures really go on.
TEST_F(CMovieTest, ShortMovieEndsOnItsFirstPoll) {
  struct Case {
    int statedMs;
    bool endsAtOnce;
  };
  for (const Case c : {Case{10, true}, Case{16, true}, Case{17, false}}) {
    SCOPED_TRACE(c.statedMs);
    moviegen::ClipSpec spec = ThreeColours();  // 3 s of pictures
    spec.sampleRate = 0;
    spec.container = "matroska";
    spec.statedMs = c.statedMs;
    Clip("qv_op.mpg", spec);
    cdib[CDIB_BACK_BUFFER]->Fill(0x405060, nullptr);
    g_app->mode = MODE_OPENING_MOVIE;
    CMovie m(window_, nullptr, "qv_op.mpg", 0);
    g_mouseState->leftButton = 1;
    Frame(m);
    if (c.endsAtOnce) {
      ExpectHandedBack(m);
      continue;
    }
    ASSERT_EQ(g_app->mode, MODE_OPENING_MOVIE);
    EXPECT_EQ(m.length, c.statedMs);
    // Played to its last picture (the start's and the end's waits on top).
    EXPECT_NEAR(FramesUntilScript(m, 5000), 3100, 100);
    ExpectHandedBack(m);
  }
}

// Without a sound device the movie's sound has nowhere to go; a movie longer
// than what is decoded ahead still plays to its end.
TEST_F(CMovieTest, LongMovieWithoutASoundDeviceEnds) {
  g_soundDevice.Release();
  plat::SetHeadlessAudioFails(true);
  ASSERT_FALSE(g_soundDevice.Create(window_));
  moviegen::ClipSpec spec;
  spec.runs = {{0x808080, 150}};  // 6 s, with sound
  Clip("qv_op.mpg", spec);
  CMovie m(window_, nullptr, "qv_op.mpg", 0);
  EXPECT_NEAR(FramesUntilScript(m, 9000), 6100, 200);
  ExpectHandedBack(m);
}

TEST_F(CMovieTest, DeletedWhilePlaying) {
  Clip("qv_op.mpg", ThreeColours());
  auto* m = new CMovie(window_, nullptr, "qv_op.mpg", 0);
  for (int i = 0; i < 30; ++i) Frame(*m);
  ASSERT_NE(m->mciWindow, nullptr);
  delete m;  // the window closes during play: decoder and sound are let go
  EXPECT_EQ(g_app->mode, MODE_OPENING_MOVIE);
}

// The whole program: the movie plays in the window with its sound, input
// reaches the skip test, and the screen is black afterwards.
TEST(MovieRun, OpeningMovieInTheProgram) {
  harness::Options options;
  options.setup = [](const std::string& dir) {
    moviegen::ClipSpec spec;
    spec.width = 800;
    spec.height = 600;
    spec.runs = {{0xE02020, 25}, {0x20E020, 50}};
    spec.toneHz = 441.0;
    ASSERT_TRUE(moviegen::WriteClip(dir + "/qv_op.mpg", spec));
  };
  harness::GameRun run(options);
  ASSERT_TRUE(run.RunFor(50));
  plat::SetHeadlessAudioKeep(true);
  g_app->mode = MODE_OPENING_MOVIE;
  ASSERT_TRUE(run.RunFor(600));
  ASSERT_EQ(g_app->mode, MODE_OPENING_MOVIE);
  EXPECT_TRUE(NearRgb(run.WindowPixel(400, 300), 0xE02020)) << std::hex << run.WindowPixel(400, 300);
  EXPECT_TRUE(NearRgb(run.WindowPixel(799, 599), 0xE02020));
  run.Click(400, 300);
  run.KeyPress(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(run.RunFor(800));
  ASSERT_EQ(g_app->mode, MODE_OPENING_MOVIE);  // left click and space do nothing
  EXPECT_TRUE(NearRgb(run.WindowPixel(400, 300), 0x20E020)) << std::hex << run.WindowPixel(400, 300);

  run.KeyPress(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode != MODE_OPENING_MOVIE; }, 500));
  ASSERT_TRUE(run.RunFor(300));
  EXPECT_EQ(run.WindowPixel(400, 300), 0u);
  EXPECT_EQ(run.BackPixel(400, 300), 0u);
  EXPECT_TRUE(run.Boxes().empty());

  // The tone was mixed in while the movie played, and stopped with it.
  const std::vector<int16_t> sound = plat::TakeHeadlessAudio();
  plat::SetHeadlessAudioKeep(false);
  size_t loud = 0;
  for (size_t i = 0; i < sound.size(); i += 2)
    if (std::abs(sound[i]) > 3000) ++loud;
  EXPECT_GT(loud, 44100u / 2);
  ASSERT_GT(sound.size(), 44100u / 5 * 2);
  for (size_t i = sound.size() - 44100 / 5 * 2; i < sound.size(); ++i) ASSERT_EQ(sound[i], 0);
}

// The whole program on a machine without an audio device: the opening
// movie, with its sound track, ends and the script goes on.
TEST(MovieRun, LongMovieWithoutAnAudioDevice) {
  g_soundDevice.Release();  // an earlier run's device is kept otherwise
  plat::SetHeadlessAudioFails(true);
  harness::Options options;
  options.setup = [](const std::string& dir) {
    moviegen::ClipSpec spec;
    spec.runs = {{0xE02020, 125}};  // 5 s
    ASSERT_TRUE(moviegen::WriteClip(dir + "/qv_op.mpg", spec));
  };
  harness::GameRun run(options);
  ASSERT_TRUE(run.RunFor(50));
  ASSERT_EQ(g_soundDevice.Device(), nullptr);
  g_app->mode = MODE_OPENING_MOVIE;
  const uint32_t start = run.Now();
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode != MODE_OPENING_MOVIE; }, 8000));
  EXPECT_NEAR(double(run.Now() - start), 5100, 200);
}

}  // namespace
