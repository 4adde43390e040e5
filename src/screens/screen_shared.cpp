/*
 * Finishes cross-fade frames, fills fresh 800x600 slots, takes skip presses and swaps the music
 * and voice channels. Music has two halves that must agree, the g_bgm channel and the engine's
 * bgmName: StartExtrasMusic compares the name to decide whether the channel needs replacing.
 */
#include "screens/screen_shared.h"

#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "state/input.h"

namespace {

constexpr const char* kExtrasTrack = "bgm01.ogg";

// Folds ASCII letters alone, so "BGM01.OGG" equals "bgm01.ogg". A shorter name differs at its
// terminator, which stops the walk in time.
bool SameNameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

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
  // The old pointer is overwritten, so a caller has to delete the channel in g_bgm first.
  g_bgm = new CBgmChannel();
  g_bgm->Load(hwnd, name);
  g_bgm->Prepare();
  g_bgm->SetVolume(g_config.bgmVolume);
  g_bgm->Play(loop);
}

void SetEngineMusicName(const char* name) {
  if (!g_scrEngine) return;
  // Passing the engine's own bgmName would copy freed memory here.
  std::free(g_scrEngine->bgmName);
  g_scrEngine->bgmName = name ? strdup(name) : nullptr;
}

void StartExtrasMusic(HWND hwnd) {
  if (g_scrEngine && g_scrEngine->bgmName && SameNameNoCase(g_scrEngine->bgmName, kExtrasTrack)) return;
  DeleteChannel(g_bgm);
  if (g_config.bgmOff != 1) PlayNewMusic(hwnd, kExtrasTrack, true);
  SetEngineMusicName(kExtrasTrack);
}

void FadeOutMusic(uint32_t ms) {
  if (g_bgm && !(g_config.bgmVolume == 0 && g_config.bgmOff)) g_bgm->FadeOut(ms);
  if (g_scrEngine) g_scrEngine->bgmPlaying = 0;
}

void PlayVoiceLine(const char* name, int volume) {
  DeleteChannel(g_voice[0]);
  g_voice[0] = new CVoiceChannel();
  // After a failed load the silent channel stays in g_voice[0], where the next line's
  // DeleteChannel removes it.
  if (!g_voice[0]->Load(name)) return;
  g_voice[0]->SetVolume(volume);
  g_voice[0]->Play(false);
}
