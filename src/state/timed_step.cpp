/*
 * Times the steps of a screen, manages the surfaces in the shared cdib slots, and draws
 * full-screen pictures into the back buffer slot. A step feeds ElapsedSince into StepLevel to get
 * its progress.
 */
#include "state/timed_step.h"

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "sound/sound_channel.h"
#include "state/input.h"

int32_t ScreenNow() { return static_cast<int32_t>(plat::TimeMs()); }

int32_t ElapsedSince(int32_t stepStart) {
  return static_cast<int32_t>(static_cast<uint32_t>(ScreenNow()) - static_cast<uint32_t>(stepStart));
}

uint16_t StepLevel(int32_t elapsed, int32_t duration) {
  // Testing the duration first also keeps zero out of the division below. Halfway values round
  // down: 500 of 2000 ms gives 127500 / 2000 = 63.
  if (duration <= 0 || elapsed >= duration) return 255;
  if (elapsed <= 0) return 0;
  int64_t level = static_cast<int64_t>(elapsed) * 255 / duration;
  return static_cast<uint16_t>(level > 255 ? 255 : level);
}

bool TakeLeftClick() {
  if (!g_mouseState || !g_mouseState->leftButton) return false;
  // Clearing the flag keeps one press from ending two steps; polls during the same hold do not
  // raise it again.
  g_mouseState->leftButton = 0;
  return true;
}

CDib* RemakeSlot(int slot, HWND hwnd, int width, int height) {
  // Pointers taken from this slot earlier dangle from here on, so callers must use the returned
  // one.
  delete cdib[slot];
  cdib[slot] = new CDib();
  cdib[slot]->Create(hwnd, width, height, 24);
  return cdib[slot];
}

CDib* LoadSlot(int slot, HWND hwnd, const char* name) {
  delete cdib[slot];
  cdib[slot] = new CDib();
  cdib[slot]->LoadFile(hwnd, name);
  return cdib[slot];
}

void FreeSlots(int first, int last) {
  for (int i = first; i <= last; ++i) {
    delete cdib[i];
    cdib[i] = nullptr;
  }
}

void FadeToBackBuffer(CDib* newPic, CDib* oldPic, int level) {
  if (!newPic || !oldPic || !cdib[CDIB_BACK_BUFFER]) return;
  DrawTransition(0, cdib[CDIB_BACK_BUFFER], newPic, oldPic, 0, 0, 0, 0, 800, 600, level, 0);
}

void CopyToBackBuffer(CDib* pic) {
  if (!pic || !cdib[CDIB_BACK_BUFFER]) return;
  BltRect(cdib[CDIB_BACK_BUFFER], 0, 0, pic, 0, 0, 800, 600);
}

void PlayClickSound(const char* name) {
  // A click that is still sounding is cut off by the next one.
  if (g_se[0]) {
    g_se[0]->StopFade();
    g_se[0]->Stop();
    delete g_se[0];
    g_se[0] = nullptr;
  }
  g_se[0] = new CSeChannel();
  g_se[0]->Load(name);
  g_se[0]->Prepare();
  g_se[0]->SetVolume(g_config.seVolume);
  g_se[0]->Play(false);
}
