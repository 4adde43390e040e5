// The save and load screens' comment dialog: the slot page's two 256-byte
// comment buffers (the save page's build clears both; nothing stores them)
// and the procedure that edits the first, up to 28 bytes typed. Nothing in
// the game opens it; a host calls ShowCommentDialog.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

extern char g_slotComment[2][256];

intptr_t CommentDlgProc(plat::HDLG dialog, UINT message, WPARAM wParam, LPARAM lParam);
intptr_t ShowCommentDialog(HWND parent);
