// The comment-entry dialog (resource 102, "コメント入力", one edit control
// 1002) and the message window's procedure for it, which edits a 256-byte
// buffer of its own, up to 50 bytes typed. Nothing in the game opens it; a
// host calls ShowScrCommentDialog.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

constexpr int kCommentDialogResource = 102;
constexpr int kCommentEditId = 1002;
extern const plat::DialogTemplate kCommentDialog;

extern char g_scrComment[256];

// The steps both comment procedures share: the dialog centred on its
// parent with the buffer's text and the input method open; OK copies the
// edit back into the buffer (nothing typed: an empty text); OK and Cancel
// close the input method and end the dialog.
intptr_t RunCommentDialogMessage(plat::HDLG dialog, UINT message, WPARAM wParam, char* buffer, int bufferBytes,
                                 int limitBytes);

intptr_t ScrCommentDlgProc(plat::HDLG dialog, UINT message, WPARAM wParam, LPARAM lParam);
intptr_t ShowScrCommentDialog(HWND parent);
