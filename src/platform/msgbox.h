// Modal message boxes. Text and caption are cp932. On a display the box is
// a small window of the platform layer's own whose text is drawn with the
// program's glyph path, so it reads on any X server or compositor (the
// system's boxes need fonts that are often missing); SDL's box stands in
// when ours cannot be made. A signal to end the program (SIGTERM) closes an
// open box and then ends the program as usual. The headless backend records
// each box and answers it as the test asked; when no display can show a box
// it is logged and answered OK, so the window can always close.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace plat {

enum BoxButtons { kBoxOk = 0, kBoxOkCancel = 1 };
enum BoxResult { kIdOk = 1, kIdCancel = 2 };
// The picture beside the text: none, or the question mark of a box that asks.
enum BoxIcon { kIconNone = 0, kIconQuestion = 1 };

int MessageBox(const char* textCp932, const char* captionCp932, BoxButtons buttons, BoxIcon icon = kIconNone);

// Headless backend.
struct RecordedBox {
  std::string text;     // cp932
  std::string caption;  // cp932
  BoxButtons buttons;
  BoxIcon icon = kIconNone;
};
std::vector<RecordedBox>& RecordedBoxes();
// Decides the answer for each box; default answers OK.
void SetBoxAnswerer(std::function<int(const RecordedBox&)> answerer);

// For tests on a display: called with the box's window once it is drawn,
// before it waits for an answer.
void SetBoxShownHook(std::function<void(SDL_Window*)> hook);

}  // namespace plat
