/*
 * Lets the user edit a fixed 256-byte global text in a dialog. The show function opens the
 * template, its procedure passes each message on with that buffer, and the shared handler fills
 * the edit control at the start and reads it back on OK. The text therefore survives in the buffer
 * from one opening to the next.
 */
#include "scenario/scr_comment_dialog.h"

#include <cstring>

const plat::DialogTemplate kCommentDialog = {kCommentDialogResource,
                                             "\x83\x52\x83\x81\x83\x93\x83\x67\x93\xfc\x97\xcd", kCommentEditId};

char g_scrComment[256] = {};

intptr_t RunCommentDialogMessage(plat::HDLG dialog, UINT message, WPARAM wParam, char* buffer, int bufferBytes,
                                 int limitBytes) {
  if (message == plat::WM_INITDIALOG) {
    RECT self, parent;
    if (plat::GetDialogRect(dialog, &self) && plat::GetDialogParentRect(dialog, &parent)) {
      const int w = self.right - self.left, h = self.bottom - self.top;
      // Half the size difference is added to the parent's origin: a dialog 200 wide over a parent
      // 800 wide at x 100 lands at 100 + 600 / 2 = 400.
      plat::MoveDialog(dialog, parent.left + (parent.right - parent.left - w) / 2,
                       parent.top + (parent.bottom - parent.top - h) / 2);
    }
    plat::LimitDlgItemText(dialog, kCommentEditId, limitBytes);
    buffer[bufferBytes - 1] = 0;  // whatever the buffer held, it ends inside it
    plat::SetDlgItemText(dialog, kCommentEditId, buffer);
    plat::SetInputMethodOpen(dialog, true);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = static_cast<int>(wParam & 0xFFFF);
  if (id == plat::IDOK) {
    plat::GetDlgItemText(dialog, kCommentEditId, buffer, bufferBytes);
  } else if (id != plat::IDCANCEL) {
    return 0;
  }
  // Cancel keeps the buffer; the dialog always closes, so it cannot hold
  // the game.
  plat::SetInputMethodOpen(dialog, false);
  plat::EndDialog(dialog, id);
  return 1;
}

intptr_t ScrCommentDlgProc(plat::HDLG dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunCommentDialogMessage(dialog, message, wParam, g_scrComment, sizeof g_scrComment, 50);
}

intptr_t ShowScrCommentDialog(HWND parent) {
  return plat::DialogBoxParam(kCommentDialog, parent, ScrCommentDlgProc, 0);
}
