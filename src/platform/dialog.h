// Modal dialogs of one edit control with OK and Cancel, run through a dialog
// procedure as the program's resources expect: the procedure gets
// WM_INITDIALOG, then WM_COMMAND with IDOK or IDCANCEL, and ends the dialog
// with EndDialog. Texts are cp932. On a display the dialog is a small window
// of the platform layer's own, its text drawn with the program's glyph
// path; typed text comes through the system's input method while the
// procedure keeps it open. The headless backend runs the procedure against
// a user function a test supplies and records each dialog as it ended.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

struct SDL_Window;

namespace plat {

struct PlatDialog;  // one open dialog (opaque)
using HDLG = PlatDialog*;
using DLGPROC = intptr_t (*)(HDLG dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// A dialog of the program: its number, caption and edit control.
struct DialogTemplate {
  int resource = 0;
  const char* caption = "";  // cp932
  int editId = 0;
};

// Runs the dialog over parent until its procedure ends it; EndDialog's
// result, or -1 when no dialog can be shown. The dialog's own close button
// and Escape send IDCANCEL, Enter IDOK. A dialog whose procedure does not
// end it on IDCANCEL is ended with IDCANCEL when it is closed, so it can
// never hold the program.
intptr_t DialogBoxParam(const DialogTemplate& dialog, HWND parent, DLGPROC proc, LPARAM param);

// For a dialog procedure.
void EndDialog(HDLG dialog, intptr_t result);
LPARAM GetDialogParam(HDLG dialog);
// Screen rectangles of the dialog and of its parent (the main window's
// client area); false when the dialog has no parent.
bool GetDialogRect(HDLG dialog, RECT* out);
bool GetDialogParentRect(HDLG dialog, RECT* out);
void MoveDialog(HDLG dialog, int x, int y);
// What the user may type into an edit control, in bytes; text set by the
// program is not cut.
void LimitDlgItemText(HDLG dialog, int id, int maxBytes);
bool SetDlgItemText(HDLG dialog, int id, const char* cp932);
// Copies the control's text, cut at size - 1 bytes (never inside a
// character) and NUL-terminated; the bytes copied.
int GetDlgItemText(HDLG dialog, int id, char* out, int size);
// Opens or closes the input method for the dialog's typing.
void SetInputMethodOpen(HDLG dialog, bool open);

// Headless backend.
struct DialogView {
  int resource = 0;
  std::string caption;  // cp932
  RECT rect;            // where the dialog stands
  RECT parentRect;
  std::string text;     // the edit control's, cp932
  int limit = 0;        // 0: none
  bool imeOpen = false;
  bool ended = false;
  intptr_t result = 0;
};
// What the user does in each dialog, called once the procedure has had
// WM_INITDIALOG. A dialog the user leaves open is closed as by its close
// button.
void SetDialogUser(std::function<void(HDLG)> user);
DialogView ViewDialog(HDLG dialog);
// Typing: each character goes in as a key would; one that would pass the
// limit is refused. Erasing takes whole characters from the end.
void TypeIntoDialog(HDLG dialog, const char* cp932);
void EraseInDialog(HDLG dialog, int characters);
void PressDialogButton(HDLG dialog, int id);
std::vector<DialogView>& RecordedDialogs();

// For tests on a display: called with the dialog's window once it is first
// drawn. Without it a dialog is not shown on SDL's off-screen display, where
// nobody could answer it.
void SetDialogShownHook(std::function<void(SDL_Window*)> hook);

}  // namespace plat
