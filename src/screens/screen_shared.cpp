#include "screens/screen_shared.h"

#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "state/input.h"

bool FadeFrameDone(CDib* newPic, CDib* oldPic, int level) {
  if (level < 255 && !StepSkipRequested()) {
    FadeToBackBuffer(newPic, oldPic, level);
    return false;
  }
  CopyToBackBuffer(newPic);
  return true;
}

CDib* NewSlotCopy(int slot, HWND hwnd, CDib* src) {
  CDib* d = RemakeSlot(slot, hwnd, 800, 600);
  BltRect(d, 0, 0, src, 0, 0, 800, 600);
  return d;
}

CDib* NewFilledSlot(int slot, HWND hwnd, uint32_t colour) {
  CDib* d = RemakeSlot(slot, hwnd, 800, 600);
  d->Fill(colour, nullptr);
  return d;
}

bool TakeSkipPress() {
  if (!g_mouseState || !(g_mouseState->rightButton || g_mouseState->ctrlKey)) return false;
  g_mouseState->rightButton = 0;
  g_mouseState->ctrlKey = 0;
  return true;
}

void PlayNewMusic(HWND hwnd, const char* name, bool loop) {
  g_bgm = new CBgmChannel();
  g_bgm->Load(hwnd, name);
  g_bgm->Prepare();
  g_bgm->SetVolume(g_config.bgmVolume);
  g_bgm->Play(loop);
}

void SetEngineMusicName(const char* name) {
  if (!g_scrEngine) return;
  std::free(g_scrEngine->bgmName);
  g_scrEngine->bgmName = name ? strdup(name) : nullptr;
}

void FadeOutMusic(uint32_t ms) {
  if (g_bgm && !(g_config.bgmVolume == 0 && g_config.bgmOff)) g_bgm->FadeOut(ms);
  if (g_scrEngine) g_scrEngine->bgmPlaying = 0;
}

void PlayVoiceLine(const char* name, int volume) {
  DeleteChannel(g_voice[0]);
  g_voice[0] = new CVoiceChannel();
  if (!g_voice[0]->Load(name)) return;
  g_voice[0]->SetVolume(volume);
  g_voice[0]->Play(false);
}
