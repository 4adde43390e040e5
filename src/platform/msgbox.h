// Modal message boxes. Text and caption are cp932; they are converted to
// UTF-8 only here. The headless backend records each box and answers it as
// the test asked; when no display can show a box it is logged and answered OK,
// so the window can always close.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat {

enum BoxButtons { kBoxOk = 0, kBoxOkCancel = 1 };
enum BoxResult { kIdOk = 1, kIdCancel = 2 };

int MessageBox(const char* textCp932, const char* captionCp932, BoxButtons buttons);

// Headless backend.
struct RecordedBox {
  std::string text;     // cp932
  std::string caption;  // cp932
  BoxButtons buttons;
};
std::vector<RecordedBox>& RecordedBoxes();
// Decides the answer for each box; default answers OK.
void SetBoxAnswerer(std::function<int(const RecordedBox&)> answerer);

}  // namespace plat
