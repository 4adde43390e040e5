/*
 * Hands each dialog message on to RunCommentDialogMessage with the buffer it edits, its full size
 * and the 28-byte limit.
 */
#include "screens/comment_dialog.h"

#include "scenario/scr_comment_dialog.h"

char g_slotComment[2][256] = {};

intptr_t CommentDlgProc(plat::HDLG dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunCommentDialogMessage(dialog, message, wParam, g_slotComment[0], sizeof g_slotComment[0], 28);
}

intptr_t ShowCommentDialog(HWND parent) { return plat::DialogBoxParam(kCommentDialog, parent, CommentDlgProc, 0); }
