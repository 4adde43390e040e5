/*
 * Opens the player's window for a developer's host, calls the host's start hook once, then passes
 * its tick hook to the main loop and returns that loop's exit code.
 */
#include "devhost/devhost.h"

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "state/app.h"
#include "state/sysinfo.h"

namespace devhost {

int Run(const SHost& host) {
  // As the player starts, less the single-instance lock: a host may run
  // beside the game.
  InitWheelMessage();
  CSysInfo::StartDetectCpu();
  // Only its address is used, as a non-null g_hInstance; being static, it stays valid after Run
  // returns.
  static int instanceToken;
  g_hInstance = &instanceToken;
  HWND window = plat::InitVideo() ? plat::CreateMainWindow(kWindowTitle, MainWndProc) : nullptr;
  CSysInfo::WaitDetectCpu();
  if (!window) {
    std::fprintf(stderr, "no window could be made\n");
    return 1;
  }
  plat::ShowWindow(window);
  plat::UpdateWindow(window);
  const std::string save = plat::GetCurrentDir() + "\\save";
  CreateDirectoryPath(save.c_str());
  if (host.start) host.start(window);
  return RunMainLoop(window, host.tick);
}

}  // namespace devhost
