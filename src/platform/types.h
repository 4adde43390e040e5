// Small value types the program passes around in place of the system's own.
#pragma once
#include <cstdint>

struct PlatWindow;            // the one main window (opaque)
using HWND = PlatWindow*;
using HINSTANCE = void*;

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

// Drawing-context and bitmap handles of a surface; no GDI here, so they stay
// opaque and are null in practice.
using HDC = void*;
using HBITMAP = void*;

// Window message parameters.
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
