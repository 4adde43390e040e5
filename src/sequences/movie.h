// The opening and credits movies: plays one movie file from the working
// directory over the whole window, then hands back to the script. A right
// click (Escape, Numpad 0) or Ctrl skips it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/movie.h"
#include "platform/types.h"

class CMovie {
 public:
  CMovie(HWND parent, HINSTANCE instance, const char* file, int start);
  ~CMovie();
  bool RunFrame(HWND window);

  uint8_t state = 0;  // 0 open, 1 start, 2 playing
  std::string path;   // current directory + "\" + file; cleared when closed
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;
  std::unique_ptr<plat::MovieWindow> mciWindow;  // while it exists
  int32_t length = 0;                            // ms
  int32_t startPos = 0;
  const char* fileName = nullptr;  // the name given, as the App passed it

 private:
  void CloseWindow(bool sleepBetween);
  void BlackScreen();
  void End();
};
