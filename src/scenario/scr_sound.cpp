// The script's music, effect and voice commands and the two voice-wait
// steps. Script effect channel n is g_se[n + 1] (g_se[0] carries the click
// sounds); voice channel n is g_voice[n].
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/config.h"
#include "assets/paths.h"
#include "content/content_tables.h"
#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

constexpr int kScriptSeChannels = kSeChannels - 1;
constexpr int kVoiceVolumeCount = 28;
// Characters 1..15 of the main table are group 1, the rest group 2; of the
// extra table, 1..7 are group 1.
constexpr int kMainGroup1Last = 14;
constexpr int kExtraGroup1Last = 6;

void SetMode(uint8_t mode) {
  if (g_app) g_app->mode = mode;
}

bool CtrlHeld() { return g_mouseState && g_mouseState->ctrlKey; }

// The file a name text stands for: its title (no folder, no extension) with
// ".ogg".
std::string SoundFileOf(const SScrCommand* c) {
  const std::string text(c->Text(), strnlen(c->Text(), static_cast<size_t>(c->TextLength())));
  return GetPathTitle(text) + ".ogg";
}

// Fixed-size records take the name only when it fits with its zero byte.
bool Fits(const std::string& name, size_t record) { return name.size() < record; }

void CopyRecord(char* record, size_t size, const std::string& name) {
  std::memset(record, 0, size);
  std::memcpy(record, name.data(), name.size() < size ? name.size() : size - 1);
}

bool SameName(const char* a, const std::string& b) {
  if (!a) return false;
  std::string x = a, y = b;
  LowerCasePath(x);
  LowerCasePath(y);
  return x == y;
}

void DeleteBgm() {
  if (!g_bgm) return;
  g_bgm->StopFade();
  g_bgm->Stop();
  delete g_bgm;
  g_bgm = nullptr;
}

void DeleteSe(CSeChannel*& slot) {
  if (!slot) return;
  slot->StopFade();
  slot->Stop();
  delete slot;
  slot = nullptr;
}

void DeleteVoice(CVoiceChannel*& slot) {
  if (!slot) return;
  slot->Stop();
  delete slot;
  slot = nullptr;
}

// The first steps of playing a sound: the old channel out, a new one in,
// the file loaded. Whether the load worked.
bool NewBgm(HWND window, const std::string& file) {
  DeleteBgm();
  g_bgm = new CBgmChannel();
  const bool loaded = g_bgm->Load(window, file.c_str());
  g_bgm->Prepare();
  return loaded;
}

bool NewSe(CSeChannel*& slot, const std::string& file) {
  DeleteSe(slot);
  slot = new CSeChannel();
  const bool loaded = slot->Load(file.c_str());
  slot->Prepare();
  return loaded;
}

bool NewVoice(CVoiceChannel*& slot, const std::string& file) {
  DeleteVoice(slot);
  slot = new CVoiceChannel();
  const bool loaded = slot->Load(file.c_str());
  slot->Prepare();
  return loaded;
}

// Whether a voice file is muted by the group switches, and its volume.
bool VoiceMuted(const char* file, int* volume) {
  const int i = FindVoiceCode(g_voiceCodesMain, kVoiceCodeMainCount, file);
  if (i >= 0) {
    *volume = g_config.voiceVolume[i];
    return (g_config.voiceGroup1Off == 1 && i <= kMainGroup1Last) ||
           (g_config.voiceGroup2Off == 1 && i > kMainGroup1Last);
  }
  *volume = g_config.voiceVolume[kVoiceVolumeCount - 1];
  const int j = FindVoiceCode(g_voiceCodesExtra, kVoiceCodeExtraCount, file);
  if (j < 0) return false;
  return (g_config.voiceGroup1Off == 1 && j <= kExtraGroup1Last) ||
         (g_config.voiceGroup2Off == 1 && j > kExtraGroup1Last);
}

}  // namespace

// --- the skip rules of the sound commands

namespace {

bool SkipTestA(bool read) {
  return CtrlHeld() && (g_config.skipAll == 1 || (g_config.skipAll == 0 && read));
}

bool SkipTestB(bool read) { return CtrlHeld() && (g_config.skipAll == 0 || read); }

}  // namespace

// ------------------------------------------------------------------ music

const SScrCommand* CScrEngine::CmdBgmPlay(const SScrCommand* c) {
  const std::string file = SoundFileOf(c);
  if (!Fits(file, sizeof g_app->bgmName)) {
    RefuseCommand("Bad Sound Name", c);
    return nullptr;
  }
  if (g_app) CopyRecord(g_app->bgmName, sizeof g_app->bgmName, file);
  if (!SameName(bgmName, file)) {
    std::free(bgmName);
    bgmName = strdup(file.c_str());
    NewBgm(hwnd, file);
    g_bgm->SetVolume(g_config.bgmVolume);
    g_bgm->Play(c->b3 == 1);
    bgmPlaying = 1;
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdBgmStop(const SScrCommand* c) {
  if (g_bgm) {
    DeleteBgm();
    bgmPlaying = 0;
  }
  std::free(bgmName);
  bgmName = nullptr;
  if (g_app) std::memset(g_app->bgmName, 0, sizeof g_app->bgmName);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdBgmFadeOut(const SScrCommand* c) {
  if (g_bgm && !(g_config.bgmVolume == 0 && g_config.bgmOff)) {
    // The channel plays on silently until the next music command replaces it.
    g_bgm->FadeOut(static_cast<uint32_t>(c->Dword(4)));
    bgmPlaying = 0;
    std::free(bgmName);
    bgmName = nullptr;
  }
  if (g_app) std::memset(g_app->bgmName, 0, sizeof g_app->bgmName);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdBgmFadeIn(const SScrCommand* c) {
  const std::string file = SoundFileOf(c);
  if (!Fits(file, sizeof g_app->bgmName)) {
    RefuseCommand("Bad Sound Name", c);
    return nullptr;
  }
  if (g_app) CopyRecord(g_app->bgmName, sizeof g_app->bgmName, file);
  // The track already playing goes on untouched: fading it in again would
  // start it over.
  if (!SameName(bgmName, file)) {
    std::free(bgmName);
    bgmName = strdup(file.c_str());
    bgmPlaying = 1;
    NewBgm(hwnd, file);
    if (SkipTestB(TextIsRead()) || g_config.bgmVolume == 0) {
      g_bgm->SetVolume(g_config.bgmVolume);
    } else {
      g_bgmFadeTarget = g_config.bgmVolume;
      g_bgm->SetVolume(0);
      g_bgm->FadeIn(static_cast<uint32_t>(c->Dword(4)));
    }
    g_bgm->Play(c->b2 == 1);
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// ---------------------------------------------------------------- effects

const SScrCommand* CScrEngine::CmdSePlay(const SScrCommand* c) {
  if (c->b2 >= kScriptSeChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  const std::string file = SoundFileOf(c);
  const bool loop = c->b3 == 1;
  if (loop) {
    if (!Fits(file, sizeof g_app->loopSeName)) {
      RefuseCommand("Bad Sound Name", c);
      return nullptr;
    }
    if (g_app) CopyRecord(g_app->loopSeName, sizeof g_app->loopSeName, file);
  }
  if (c->b2 == 1) sePlaying = 1;
  // While skipping, the looping effect of channel 1 still starts: it is the
  // one a save records.
  if (!SkipTestB(TextIsRead()) || (c->b2 == 1 && loop)) {
    CSeChannel*& slot = g_se[c->b2 + 1];
    if (NewSe(slot, file)) {
      slot->SetVolume(g_config.seVolume);
      slot->Play(loop);
    }
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdSeStop(const SScrCommand* c) {
  if (c->b2 >= kScriptSeChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  DeleteSe(g_se[c->b2 + 1]);
  if (c->b2 == 1 && g_app) std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
  sePlaying = 0;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdSeFadeOut(const SScrCommand* c) {
  if (c->b2 >= kScriptSeChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  if (g_app) std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
  CSeChannel* slot = g_se[c->b2 + 1];
  if (slot && !(g_config.seVolume == 0 && g_config.seOff)) slot->FadeOut(static_cast<uint32_t>(c->Dword(4)));
  sePlaying = 0;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdSeFadeIn(const SScrCommand* c) {
  if (c->b2 >= kScriptSeChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  // Only a looping effect fades in.
  if (c->b3 == 1) {
    const std::string file = SoundFileOf(c);
    if (!Fits(file, sizeof g_app->loopSeName)) {
      RefuseCommand("Bad Sound Name", c);
      return nullptr;
    }
    if (g_app) CopyRecord(g_app->loopSeName, sizeof g_app->loopSeName, file);
    sePlaying = 1;
    CSeChannel*& slot = g_se[c->b2 + 1];
    NewSe(slot, file);
    if (SkipTestA(TextIsRead()) || g_config.seVolume == 0) {
      slot->SetVolume(g_config.seVolume);
    } else {
      g_seFadeTarget = g_config.seVolume;
      slot->SetVolume(0);
      slot->FadeIn(static_cast<uint32_t>(c->Dword(4)));
    }
    slot->Play(true);
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdSePlayNoskip(const SScrCommand* c) {
  if (c->b2 >= kScriptSeChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  // Loaded only; OP_SE_VOLUME plays it. A channel that could not load goes,
  // so that nothing is left to play.
  CSeChannel*& slot = g_se[c->b2 + 1];
  if (!NewSe(slot, SoundFileOf(c))) DeleteSe(slot);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdSeVolume(const SScrCommand* c) {
  if (c->b2 >= kScriptSeChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  if (CSeChannel* slot = g_se[c->b2 + 1]) {
    slot->SetVolume(g_config.seVolume);
    slot->Play(c->b3 == 1);
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// ----------------------------------------------------------------- voices

namespace {

// A voice may sound unless the skip rules or the voice switch hold it back;
// in skip mode only an unread text lets it through.
bool VoiceMaySound(bool read, uint8_t skipMode) {
  if (SkipTestA(read) || g_config.voiceOff != 0) return false;
  return !skipMode || (!read && g_config.skipAll != 1);
}

}  // namespace

const SScrCommand* CScrEngine::CmdVoice(const SScrCommand* c) {
  const std::string file = SoundFileOf(c);
  const bool keepName = g_app && g_app->backlogCount != 0;
  if (keepName && !Fits(file, sizeof voiceName)) {
    RefuseCommand("Bad Sound Name", c);
    return nullptr;
  }
  // The next message puts the name in its backlog entry.
  if (keepName) CopyRecord(voiceName, sizeof voiceName, file);
  int volume = 0;
  // Whose voice it is comes from the file itself, not from the backlog name,
  // which the first voice of a game does not set.
  if (VoiceMaySound(TextIsRead(), skipMode) && !VoiceMuted(file.c_str(), &volume)) {
    if (NewVoice(g_voice[0], file)) {
      g_voice[0]->SetVolume(volume);
      g_voice[0]->Play(c->b3 == 1);
    }
  }
  // Caption texts carry no voice.
  if (windowStyle == 2) std::memset(voiceName, 0, sizeof voiceName);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdVoiceCh(const SScrCommand* c) {
  if (c->b2 >= kVoiceChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  const std::string file = SoundFileOf(c);
  const bool keepName = g_app && g_app->backlogCount != 0;
  if (keepName && !Fits(file, sizeof voiceName)) {
    RefuseCommand("Bad Sound Name", c);
    return nullptr;
  }
  if (keepName) CopyRecord(voiceName, sizeof voiceName, file);
  // Loaded only; OP_VOICE_VOLUME plays it.
  if (VoiceMaySound(TextIsRead(), skipMode)) {
    CVoiceChannel*& slot = g_voice[c->b2];
    if (!NewVoice(slot, file)) DeleteVoice(slot);
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdVoiceChNoskip(const SScrCommand* c) {
  if (c->b2 >= kVoiceChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  CVoiceChannel*& slot = g_voice[c->b2];
  if (!NewVoice(slot, SoundFileOf(c))) DeleteVoice(slot);
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdVoiceVolume(const SScrCommand* c) {
  if (c->b2 >= kVoiceChannels) {
    RefuseCommand("Bad Sound Channel", c);
    return nullptr;
  }
  if (c->b3 >= kVoiceVolumeCount) {
    RefuseCommand("Bad Character Number", c);
    return nullptr;
  }
  const int who = c->b3;
  // The same groups as the message voice: characters 1..15 and 16..28.
  const bool muted = (g_config.voiceGroup1Off == 1 && who <= kMainGroup1Last) ||
                     (g_config.voiceGroup2Off == 1 && who > kMainGroup1Last && who < kVoiceVolumeCount - 1);
  if (VoiceMaySound(TextIsRead(), skipMode) && !muted) {
    if (CVoiceChannel* slot = g_voice[c->b2]) {
      slot->SetVolume(g_config.voiceVolume[who]);
      slot->Play(false);
    }
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// ------------------------------------------------------------------ steps

void CScrEngine::StepWaitSound() {
  if (step == 0) {
    step = 1;
    return;
  }
  if (step == 1) {
    // A channel number past the table waits for nothing.
    CVoiceChannel* v = voiceChannelArg < kVoiceChannels ? g_voice[voiceChannelArg] : nullptr;
    if (CtrlHeld() || skipMode || noTransitions || !v || v->IsStopped()) step = 2;
    return;
  }
  // Every voice goes, not only the one waited for.
  for (CVoiceChannel*& v : g_voice) DeleteVoice(v);
  SetMode(MODE_SCRIPT);
  step = 0;
  voiceChannelArg = 0;
}

void CScrEngine::StepStopSound() {
  if (step == 0) {
    step = 2;
    return;
  }
  if (voiceChannelArg < kVoiceChannels) DeleteVoice(g_voice[voiceChannelArg]);
  SetMode(MODE_SCRIPT);
  step = 0;
  voiceChannelArg = 0;
}
