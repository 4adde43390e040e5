#include "harness/harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/dib.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/hostfs.h"
#include "platform/window.h"
#include "state/app.h"

int WinMainEntry();

namespace harness {
namespace fs = std::filesystem;

namespace {

// Letters and 1 to 9 are consecutive in both of SDL's numberings, so an offset is enough: C is two
// after A and gives SDLK_a + 2. Zero needs its own case because its scancode follows 9 while its
// keycode precedes 1. The default suits keys without a character, such as arrows and function
// keys.
SDL_Keycode KeycodeOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDLK_a + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return SDLK_1 + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0: return SDLK_0;
    case SDL_SCANCODE_RETURN: return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB: return SDLK_TAB;
    case SDL_SCANCODE_SPACE: return SDLK_SPACE;
    default: return SDL_SCANCODE_TO_KEYCODE(sc);
  }
}

}  // namespace

// If the directory cannot be made, the constructor returns before starting a thread; program_ is
// then not joinable, and Quit and the destructor skip the parts that need it.
GameRun::GameRun(const Options& options) : options_(options), numLock_(options.numLock) {
  char tmpl[] = "/tmp/korv-game-XXXXXX";
  if (!mkdtemp(tmpl)) {
    ADD_FAILURE() << "cannot make a game directory";
    return;
  }
  dir_ = tmpl;
  if (options_.setup) options_.setup(dir_);
  char cwd[4096];
  // Remembered before chdir: the destructor returns here, and SaveFrames uses it as a place that
  // outlives the game directory.
  if (getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
  if (chdir(dir_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir_;
  plat::SetHostRoot(dir_);

  plat::SetBackend(plat::Backend::kHeadless);
  // Switched on first, so that the check below reads and sets the virtual clock. The signed
  // difference decides: a clock at 250000 against a start of 100000 gives +150000 and is left
  // alone, one at 0 gives -100000 and is moved forward.
  plat::UseVirtualClock(true);
  // Never backwards: timers and devices that outlive a run must see no jump.
  if (int32_t(plat::TimeMs() - options_.startTimeMs) < 0) plat::SetVirtualTime(options_.startTimeMs);
  // Boxes and answerer are shared by the whole process, so whatever an earlier run left must go
  // before this program starts.
  plat::headless::Reset();
  plat::RecordedBoxes().clear();
  plat::SetBoxAnswerer(nullptr);
  // The start time is also the target of the first RunUntil below, so that call asks for no
  // progress beyond reaching the gate. MarkStarted comes before the thread exists, so even a
  // program that returns at once is marked as ended after it was marked as started.
  startedAt_ = Now();
  plat::headless::MarkStarted();
  program_ = std::thread([] { plat::headless::MarkEnded(WinMainEntry()); });
  // Held at the gate before its first frame (or ended).
  if (!plat::headless::RunUntil(startedAt_, 0, options_.timeoutMs))
    ADD_FAILURE() << "the program did not reach its first frame";
}

// Frames are saved before Quit, which destroys the window they come from.
GameRun::~GameRun() {
  if (::testing::Test::HasFailure() && !Ended()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
    // Parameterised tests have slashes in their names, which would be taken for folders in the
    // file name.
    for (char& c : name)
      if (c == '/') c = '_';
    std::string file = SaveFrames(name);
    if (!file.empty()) std::fprintf(stderr, "frame written to %s\n", file.c_str());
  }
  Quit();
  if (program_.joinable()) {
    // Joining a program that never ends would hang, and destroying a joinable std::thread
    // terminates without a word, so the harness reports the problem and aborts.
    if (!Ended()) {
      std::fprintf(stderr, "harness: the program does not end; giving up\n");
      std::abort();
    }
    program_.join();
  }
  plat::SetBoxAnswerer(nullptr);
  plat::UseVirtualClock(false);
  plat::SetBackend(plat::Backend::kSdl);
  plat::SetHostRoot("");
  // The process leaves the game directory before it is deleted. The error_code overload keeps a
  // failed removal from throwing out of a destructor.
  if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) std::perror("chdir");
  if (!options_.keepDir && !dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

void GameRun::WriteFileAt(const std::string& dir, const std::string& relPath, const std::string& bytes) {
  fs::path p = fs::path(dir) / relPath;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool GameRun::ReadFile(const std::string& relPath, std::string* bytes) const {
  std::ifstream in(fs::path(dir_) / relPath, std::ios::binary);
  // False means the file could not be opened, and *bytes is then left untouched.
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *bytes = ss.str();
  return true;
}

uint32_t GameRun::Now() const { return plat::TimeMs(); }

bool GameRun::RunFor(uint32_t ms) { return RunUntil(Now() + ms); }

bool GameRun::RunUntil(uint32_t timeMs) {
  if (Ended()) return true;
  return plat::headless::RunUntil(timeMs, 0, options_.timeoutMs);
}

bool GameRun::RunFrames(int frames) {
  if (Ended()) return true;
  // The target time is already reached, so the frame count alone decides when this returns.
  return plat::headless::RunUntil(Now(), frames, options_.timeoutMs);
}

// Ended is asked first because pred may read state that is gone once the program has finished;
// unlike the other run calls, this one then returns false. pred is tried before any frame runs, so
// a condition that already holds costs no time, and a maxMs of 0 tries it just once. The unsigned
// difference stays right when the clock wraps.
bool GameRun::RunUntil(const std::function<bool()>& pred, uint32_t maxMs) {
  const uint32_t start = Now();
  for (;;) {
    if (Ended()) return false;
    if (pred()) return true;
    if (uint32_t(Now() - start) >= maxMs) return false;
    if (!RunFrames(1)) return false;
  }
}

bool GameRun::RunUntilMode(uint8_t mode, uint32_t maxMs) {
  // g_app can be null at a gate, so it is tested before the mode is read.
  return RunUntil([mode] { return g_app && g_app->mode == mode; }, maxMs);
}

// Does nothing once the program has ended, so the destructor may call it after a test did. The
// deadline is in real time because the virtual clock stands still with a stuck program. It is
// checked between frames, and each frame may itself wait up to timeoutMs.
void GameRun::Quit() {
  if (!program_.joinable() || Ended()) return;
  plat::DestroyWindow(plat::MainWindow());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeoutMs);
  while (!Ended() && std::chrono::steady_clock::now() < deadline) RunFrames(1);
}

bool GameRun::Ended() const { return plat::headless::Ended(); }
int GameRun::ExitCode() const { return plat::headless::ExitCode(); }
bool GameRun::WindowShown() const { return plat::headless::WindowShown(); }
uint32_t GameRun::ShownAtMs() const { return plat::headless::ShownAtMs(); }
int GameRun::RaiseCount() const { return plat::headless::RaiseCount(); }

void GameRun::Inject(uint32_t at, const SDL_Event& e) { plat::headless::InjectEvent(at, e); }

void GameRun::MoveTo(int x, int y, uint32_t at) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  Inject(At(at), e);
}

void GameRun::InjectButton(uint32_t type, int sdlButton, int x, int y, uint32_t at) {
  SDL_Event e{};
  e.type = type;
  e.button.button = uint8_t(sdlButton);
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  Inject(At(at), e);
}

void GameRun::ButtonDown(int sdlButton, int x, int y, uint32_t at) {
  InjectButton(SDL_MOUSEBUTTONDOWN, sdlButton, x, y, at);
}

void GameRun::ButtonUp(int sdlButton, int x, int y, uint32_t at) {
  InjectButton(SDL_MOUSEBUTTONUP, sdlButton, x, y, at);
}

void GameRun::Click(int x, int y, uint32_t holdMs, uint32_t at) {
  // The time is fixed once for all the events. Adding holdMs to kNow itself would wrap: 0xFFFFFFFF
  // + 50 is 49.
  const uint32_t t = At(at);
  MoveTo(x, y, t);
  ButtonDown(SDL_BUTTON_LEFT, x, y, t);
  ButtonUp(SDL_BUTTON_LEFT, x, y, t + holdMs);
}

void GameRun::RightClick(int x, int y, uint32_t holdMs, uint32_t at) {
  const uint32_t t = At(at);
  MoveTo(x, y, t);
  ButtonDown(SDL_BUTTON_RIGHT, x, y, t);
  ButtonUp(SDL_BUTTON_RIGHT, x, y, t + holdMs);
}

void GameRun::Wheel(int notches, uint32_t at) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Inject(At(at), e);
}

SDL_Event GameRun::KeyEvent(uint32_t type, SDL_Scancode key, bool repeat) const {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = KeycodeOf(key);
  // Injected events have no keyboard behind them, so the modifiers come from the harness's own
  // flags. Either Alt key is reported as the left one.
  e.key.keysym.mod = uint16_t((numLock_ ? KMOD_NUM : 0) | (altHeld_ ? KMOD_LALT : 0));
  return e;
}

void GameRun::KeyDown(SDL_Scancode key, uint32_t at, bool repeat) {
  // Changed before the event is built, so Alt's own press carries the modifier and its release
  // does not. The flag follows the order of the calls and not their times, so keys meant to fall
  // under Alt must be queued between its KeyDown and KeyUp.
  if (key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT) altHeld_ = true;
  Inject(At(at), KeyEvent(SDL_KEYDOWN, key, repeat));
}

void GameRun::KeyUp(SDL_Scancode key, uint32_t at) {
  if (key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT) altHeld_ = false;
  Inject(At(at), KeyEvent(SDL_KEYUP, key, false));
}

void GameRun::KeyPress(SDL_Scancode key, uint32_t holdMs, uint32_t at) {
  const uint32_t t = At(at);
  KeyDown(key, t);
  KeyUp(key, t + holdMs);
}

void GameRun::AltPress(SDL_Scancode key, uint32_t at) {
  // For t = 1000 the key goes up at 1020 and Alt at 1030, so both events of the key carry the Alt
  // modifier.
  const uint32_t t = At(at);
  KeyDown(SDL_SCANCODE_LALT, t);
  KeyDown(key, t);
  KeyUp(key, t + 20);
  KeyUp(SDL_SCANCODE_LALT, t + 30);
}

void GameRun::CloseButton(uint32_t at) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Inject(At(at), e);
}

void GameRun::AnswerBoxes(std::function<int(const plat::RecordedBox&)> answerer) {
  plat::SetBoxAnswerer(std::move(answerer));
}

void GameRun::AnswerAll(int answer) {
  plat::SetBoxAnswerer([answer](const plat::RecordedBox&) { return answer; });
}

std::vector<plat::RecordedBox> GameRun::Boxes() const { return plat::RecordedBoxes(); }

CDib* GameRun::BackBuffer() const { return cdib[CDIB_BACK_BUFFER]; }

const uint32_t* GameRun::WindowImage() const { return plat::WindowImage(plat::MainWindow()); }

uint32_t GameRun::BackPixel(int x, int y) const {
  CDib* d = BackBuffer();
  if (!d || !d->GetBits() || x < 0 || y < 0 || x >= d->GetWidth() || y >= d->GetHeight()) return 0;
  // The pitch is in bytes and a pixel takes four, so (10, 2) is at 2 * pitch + 40. Since 0 is also
  // returned outside the surface, a black pixel cannot be told from a missing one.
  const uint8_t* row = d->GetBits() + size_t(y) * size_t(d->GetPitch());
  uint32_t v;
  std::memcpy(&v, row + size_t(x) * 4, 4);
  return v & 0x00FFFFFFu;
}

uint32_t GameRun::WindowPixel(int x, int y) const {
  const uint32_t* img = WindowImage();
  if (!img || x < 0 || y < 0 || x >= plat::kClientWidth || y >= plat::kClientHeight) return 0;
  return img[size_t(y) * plat::kClientWidth + size_t(x)] & 0x00FFFFFFu;
}

// Goes row by row, lowest byte of each pixel first. Parts outside the window count as black, and
// the rectangle's shape is not mixed in, so black areas of 2x1 and 1x2 give the same value.
uint64_t GameRun::WindowChecksum(int x, int y, int w, int h) const {
  uint64_t hash = 1469598103934665603ull;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      uint32_t p = WindowPixel(i, j);
      for (int b = 0; b < 4; ++b) {
        hash ^= (p >> (8 * b)) & 0xFF;
        hash *= 1099511628211ull;
      }
    }
  }
  return hash;
}

uint64_t GameRun::BackChecksum(int x, int y, int w, int h) const {
  uint64_t hash = 1469598103934665603ull;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      hash ^= BackPixel(i, j);
      hash *= 1099511628211ull;
    }
  return hash;
}

std::string GameRun::SaveFrames(const std::string& name) const {
  const char* bin = std::getenv("KORV_BINARY_DIR");
  // An empty variable counts as unset. The fallback is the old working directory, as the current
  // one is the game directory that the destructor removes.
  fs::path dir = fs::path(bin && *bin ? bin : (oldCwd_.empty() ? "." : oldCwd_)) / "test-frames";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string windowFile;
  if (const uint32_t* img = WindowImage()) {
    windowFile = (dir / (name + "-window.bmp")).string();
    if (!WriteBmp(windowFile, img, plat::kClientWidth, plat::kClientHeight, plat::kClientWidth))
      windowFile.clear();
  }
  if (CDib* d = BackBuffer(); d && d->GetBits()) {
    // Copied pixel by pixel so that the rows are packed without the surface's own pitch. Only the
    // window file's name is returned, so a failure on the back buffer goes unreported.
    std::vector<uint32_t> px(size_t(d->GetWidth()) * size_t(d->GetHeight()));
    for (int y = 0; y < d->GetHeight(); ++y)
      for (int x = 0; x < d->GetWidth(); ++x) px[size_t(y) * size_t(d->GetWidth()) + size_t(x)] = BackPixel(x, y);
    WriteBmp((dir / (name + "-back.bmp")).string(), px.data(), d->GetWidth(), d->GetHeight(), d->GetWidth());
  }
  return windowFile;
}

namespace {

// A bottom-up BMP of 24 or 32 bits a pixel; pixel(x, y) gives 0xAARRGGBB,
// rows top-down (the alpha kept only at 32 bits).
bool WriteBmpOf(const std::string& path, int width, int height, int bits,
                const std::function<uint32_t(int x, int y)>& pixel) {
  if (width <= 0 || height <= 0) return false;
  const uint32_t bytes = uint32_t(bits / 8);
  const uint32_t rowBytes = (uint32_t(width) * bytes + 3u) & ~3u;
  const uint32_t dataSize = rowBytes * uint32_t(height);
  std::vector<uint8_t> out(54 + dataSize, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, uint16_t(bits));
  put32(34, dataSize);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + 54 + size_t(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      for (uint32_t b = 0; b < bytes; ++b) row[x * bytes + b] = uint8_t(p >> (8 * b));
    }
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

}  // namespace

bool WriteBmp(const std::string& path, const uint32_t* pixels, int width, int height, int pitchPixels) {
  if (!pixels) return false;
  return WriteBmpOf(path, width, height, 24,
                    [&](int x, int y) { return pixels[size_t(y) * size_t(pitchPixels) + size_t(x)]; });
}

bool WriteBmp32(const std::string& path, int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
  return WriteBmpOf(path, width, height, 32, pixel);
}

}  // namespace harness
