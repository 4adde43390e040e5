// test-scenes: one of the drawing library's bench scenes, or each in turn,
// called once per tick in the player's own window, frame and sound, in the
// working directory (a demo game made with --bench has their pictures).
//
//   cd <game-dir> && test-scenes [<scene>] [--ticks N]
//
// Scenes: rain transition points surface blit textwindow blur scroll reel.
// Without a scene each runs for N ticks (600 unless given), then the next.
// By name only, the pieces nothing in the game enters: gameover,
// logo-closing, save-states, band, comments (the logo and save scenes end
// in the title, the game going on from there).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devhost/devhost.h"
#include "diag/reach_scenes.h"
#include "diag/test_scenes.h"
#include "state/app.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: test-scenes [<scene>] [--ticks N]\nscenes:");
  for (const STestScene& s : g_testScenes) std::fprintf(stderr, " %s", s.name);
  for (const STestScene& s : g_reachScenes) std::fprintf(stderr, " %s", s.name);
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = nullptr;
  long ticksEach = 600;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
      ticksEach = std::strtol(argv[++i], nullptr, 10);
      if (ticksEach <= 0) return Usage();
    } else if (argv[i][0] == '-' || name) {
      return Usage();
    } else {
      name = argv[i];
    }
  }
  TestSceneFn only = name ? FindTestScene(name) : nullptr;
  if (name && !only) only = FindReachScene(name);
  if (name && !only) return Usage();

  int scene = 0;
  long ticks = 0;
  devhost::SHost host;
  host.start = [](HWND) { g_app->mode = devhost::kHostMode; };
  host.tick = [&](HWND window) {
    if (g_app->mode != devhost::kHostMode) return false;
    if (only) return only(window);
    if (ticks == ticksEach) {
      ResetTestScenes();
      scene = (scene + 1) % 9;
      ticks = 0;
    }
    if (ticks == 0) {
      std::printf("test-scenes: %s\n", g_testScenes[scene].name);
      std::fflush(stdout);
    }
    ++ticks;
    return g_testScenes[scene].run(window);
  };
  const int code = devhost::Run(host);
  ResetTestScenes();
  ResetReachScenes();
  return code;
}
