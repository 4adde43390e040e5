// The program's entry point and its main window's procedure.
#pragma once
#include <functional>
#include <string>

#include "platform/types.h"

extern HINSTANCE g_hInstance;
// The registered wheel message of old systems: every system this runs on
// sends the ordinary wheel message, so InitWheelMessage leaves it 0.
extern UINT g_wheelMsg;
void InitWheelMessage();

// Window class name (also the single-instance name) and title, cp932.
extern const char kWindowClassName[];
extern const char kWindowTitle[];
extern const char kQuitQuestion[];

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// The frame loop: window messages first, then one App tick. A developer
// host's hook runs before each tick while it returns true. Returns the quit
// code.
int RunMainLoop(HWND window, const std::function<bool(HWND)>& beforeTick = {});
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when every directory on a Windows-form path ("C:\GAME\save") exists or
// was made, 0 when one cannot be made or a file is in the way.
int CreateDirectoryPath(const char* path);

// The wheel as the window procedure handles it in each mode.
void HandleMouseWheel(HWND window, WPARAM wParam);
