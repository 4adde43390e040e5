// debug-list: the player in the working directory (a game directory) with
// the scene debug list as its first screen. A click on a script plays it as
// a scene replay; from there the game goes on as usual.
//
//   cd <game-dir> && debug-list
#include <memory>

#include "devhost/devhost.h"
#include "screens/scene_debug_list.h"
#include "state/app.h"

int main() {
  std::unique_ptr<CSceneDebugList> list;
  devhost::SHost host;
  host.start = [&](HWND) {
    list = std::make_unique<CSceneDebugList>();
    g_app->mode = devhost::kHostMode;
  };
  host.tick = [&](HWND window) {
    if (!list || g_app->mode != devhost::kHostMode) {
      list.reset();
      return false;
    }
    list->RunFrame(window);
    return true;
  };
  const int code = devhost::Run(host);
  list.reset();
  return code;
}
