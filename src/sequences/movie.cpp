#include "sequences/movie.h"

#include "gfx/dib.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "sound/sound_device.h"
#include "state/app.h"
#include "state/input.h"

// fileName keeps the caller's pointer, so that string must outlive this object; path is a copy of
// its own.
CMovie::CMovie(HWND parent_, HINSTANCE instance_, const char* file, int start)
    : path(plat::GetCurrentDir() + "\\" + (file ? file : "")), parent(parent_), instance(instance_), startPos(start),
      fileName(file) {}

CMovie::~CMovie() {
  if (mciWindow) {
    mciWindow->Stop();
    mciWindow.reset();
    plat::SleepMs(100);
  }
  path.clear();
}

// Stop, close and forget the player; the end of play waits between the stop
// and the close as well as after.
void CMovie::CloseWindow(bool sleepBetween) {
  if (!mciWindow) return;
  mciWindow->Stop();
  if (sleepBetween) plat::SleepMs(100);
  mciWindow.reset();
  plat::SleepMs(100);
}

// The movie leaves a black screen behind, painted as soon as it is gone.
void CMovie::BlackScreen() {
  if (CDib* back = cdib[CDIB_BACK_BUFFER]) back->Fill(0, nullptr);
  if (g_app) {
    g_app->repaintRect = RECT{0, 0, 800, 600};
    plat::InvalidateRect(parent, &g_app->repaintRect);
  }
}

// Clears the buttons as well, so the click that skipped the movie is not read again by the script.
void CMovie::End() {
  state = 0;
  if (g_mouseState) {
    g_mouseState->rightButton = 0;
    g_mouseState->leftButton = 0;
    g_mouseState->ctrlKey = 0;
  }
  if (g_app) g_app->mode = MODE_SCRIPT;
}

bool CMovie::RunFrame(HWND) {
  if (g_mouseState && (g_mouseState->rightButton || g_mouseState->ctrlKey)) {
    BlackScreen();
    CloseWindow(false);
    path.clear();
    End();
    return true;
  }
  if (state == 0) {
    if (mciWindow) {
      mciWindow->Stop();
      mciWindow.reset();
    }
    plat::AudioDevice* device = g_soundDevice.Device();
    mciWindow = plat::MovieWindow::Create(parent, path, device ? &device->Mixer() : nullptr);
    if (!mciWindow) plat::MessageBox("MOVIE", "Error", plat::kBoxOk);
    plat::UpdateWindow(parent);
    plat::ShowWindow(parent);
    // The App's own repaint must not cover the movie.
    if (g_app) {
      g_app->repaintRect = RECT{0, 0, 0, 0};
      plat::InvalidateRect(parent, &g_app->repaintRect);
    }
    length = mciWindow ? mciWindow->Length() : 0;
    state = 1;
  }
  if (state == 1) {
    if (mciWindow) {
      mciWindow->SetZoom(100);
      mciWindow->PlayFrom(startPos);
    }
    plat::SleepMs(100);
    state = 2;
  }
  const int32_t position = mciWindow ? mciWindow->Position() : 0;
  // A file that states no length has it found while it plays.
  if (mciWindow) length = mciWindow->Length();
  if (position < length - 16) {
    mciWindow->Refresh();
    return true;
  }
  BlackScreen();
  CloseWindow(true);
  path.clear();
  End();
  return true;
}
