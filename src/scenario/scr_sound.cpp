// The script's music, effect and voice commands and the two voice-wait
// steps. Script effect channel n is g_se[n + 1] (g_se[0] carries the click
// sounds); voice channel n is g_voice[n].
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/config.h"
#include "assets/paths.h"
#include "content/content_tables.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "scenario/voice_groups.h"

namespace {

using scr_util::CtrlHeld;
using scr_util::DeleteSe;
using scr_util::SetMode;

constexpr int kScriptSeChannels = kSeChannels - 1;
constexpr int kVoiceVolumeCount = 28;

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

}  // namespace

// --- the skip rules of the sound commands

namespace {

bool SkipTestA(bool read) {
  return CtrlHeld() && (g_config.skipAll == 1 || (g_config.skipAll == 0 && read));
}

bool SkipTestB(bool read) { return CtrlHeld() && (g_config.skipAll == 0 || read); }

}  // namespace

// --- the steps every sound command shares

namespace {

const SScrCommand* MoveOn(const SScrCommand* c) {
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// A command whose channel operand is past its table is skipped.
bool BadChannel(CScrEngine& e, const SScrCommand* c, int channels) {
  if (c->b2 < channels) return false;
  e.SkipCommand("Bad Sound Channel", c, c->b2);
  return true;
}

// Copies the file name into a fixed-size record (none when record is null);
// a name that does not fit skips the command, false.
bool KeepSoundName(CScrEngine& e, const SScrCommand* c, const std::string& file, char* record, size_t size) {
  if (!Fits(file, size)) {
    e.SkipCommand("Bad Sound Name", c, static_cast<long>(file.size()));
    return false;
  }
  if (record) CopyRecord(record, size, file);
  return true;
}

// A new music channel with the file loaded and its name kept; false, and
// nothing touched, when that track is already the current one.
bool NewTrack(char*& current, HWND window, const std::string& file) {
  if (SameName(current, file)) return false;
  std::free(current);
  current = strdup(file.c_str());
  NewBgm(window, file);
  return true;
}

// A fade's length: a negative one is over at once, as every timed command's.
uint32_t FadeMs(int32_t ms) { return ms > 0 ? static_cast<uint32_t>(ms) : 0; }

// A channel at its volume at once (skipping, or a volume of 0), or from
// silence up to it over ms.
template <class Channel>
void StartFadeIn(Channel* channel, bool atOnce, int volume, std::atomic<int>& target, int32_t ms) {
  if (atOnce || volume == 0) {
    channel->SetVolume(volume);
    return;
  }
  target = volume;
  channel->SetVolume(0);
  channel->FadeIn(FadeMs(ms));
}

// Fades a channel out unless there is none or its kind is silenced (volume
// 0 and switched off); whether it fades.
template <class Channel>
bool FadeOutAudible(Channel* channel, int volume, bool off, int32_t ms) {
  if (!channel || (volume == 0 && off)) return false;
  channel->FadeOut(FadeMs(ms));
  return true;
}

}  // namespace

// ------------------------------------------------------------------ music

const SScrCommand* CScrEngine::CmdBgmPlay(const SScrCommand* c) {
  const std::string file = SoundFileOf(c);
  if (!KeepSoundName(*this, c, file, g_app ? g_app->bgmName : nullptr, sizeof g_app->bgmName)) return c->Next();
  if (NewTrack(bgmName, hwnd, file)) {
    g_bgm->SetVolume(g_config.bgmVolume);
    g_bgm->Play(c->b3 == 1);
    bgmPlaying = 1;
  }
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdBgmStop(const SScrCommand* c) {
  if (g_bgm) {
    DeleteBgm();
    bgmPlaying = 0;
  }
  std::free(bgmName);
  bgmName = nullptr;
  if (g_app) std::memset(g_app->bgmName, 0, sizeof g_app->bgmName);
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdBgmFadeOut(const SScrCommand* c) {
  // The channel plays on silently until the next music command replaces it.
  if (FadeOutAudible(g_bgm, g_config.bgmVolume, g_config.bgmOff, c->Dword(4))) {
    bgmPlaying = 0;
    std::free(bgmName);
    bgmName = nullptr;
  }
  if (g_app) std::memset(g_app->bgmName, 0, sizeof g_app->bgmName);
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdBgmFadeIn(const SScrCommand* c) {
  const std::string file = SoundFileOf(c);
  if (!KeepSoundName(*this, c, file, g_app ? g_app->bgmName : nullptr, sizeof g_app->bgmName)) return c->Next();
  // The track already playing goes on untouched: fading it in again would
  // start it over.
  if (NewTrack(bgmName, hwnd, file)) {
    bgmPlaying = 1;
    StartFadeIn(g_bgm, SkipTestB(TextIsRead()), g_config.bgmVolume, g_bgmFadeTarget, c->Dword(4));
    g_bgm->Play(c->b2 == 1);
  }
  return MoveOn(c);
}

// ---------------------------------------------------------------- effects

const SScrCommand* CScrEngine::CmdSePlay(const SScrCommand* c) {
  if (BadChannel(*this, c, kScriptSeChannels)) return c->Next();
  const std::string file = SoundFileOf(c);
  const bool loop = c->b3 == 1;
  if (loop && !KeepSoundName(*this, c, file, g_app ? g_app->loopSeName : nullptr, sizeof g_app->loopSeName))
    return c->Next();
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
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSeStop(const SScrCommand* c) {
  if (BadChannel(*this, c, kScriptSeChannels)) return c->Next();
  DeleteSe(g_se[c->b2 + 1]);
  if (c->b2 == 1 && g_app) std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
  sePlaying = 0;
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSeFadeOut(const SScrCommand* c) {
  if (BadChannel(*this, c, kScriptSeChannels)) return c->Next();
  if (g_app) std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
  FadeOutAudible(g_se[c->b2 + 1], g_config.seVolume, g_config.seOff, c->Dword(4));
  sePlaying = 0;
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSeFadeIn(const SScrCommand* c) {
  if (BadChannel(*this, c, kScriptSeChannels)) return c->Next();
  // Only a looping effect fades in.
  if (c->b3 == 1) {
    const std::string file = SoundFileOf(c);
    if (!KeepSoundName(*this, c, file, g_app ? g_app->loopSeName : nullptr, sizeof g_app->loopSeName))
      return c->Next();
    sePlaying = 1;
    CSeChannel*& slot = g_se[c->b2 + 1];
    NewSe(slot, file);
    StartFadeIn(slot, SkipTestA(TextIsRead()), g_config.seVolume, g_seFadeTarget, c->Dword(4));
    slot->Play(true);
  }
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSePlayNoskip(const SScrCommand* c) {
  if (BadChannel(*this, c, kScriptSeChannels)) return c->Next();
  // Loaded only; OP_SE_VOLUME plays it. A channel that could not load goes,
  // so that nothing is left to play.
  CSeChannel*& slot = g_se[c->b2 + 1];
  if (!NewSe(slot, SoundFileOf(c))) DeleteSe(slot);
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSeVolume(const SScrCommand* c) {
  if (BadChannel(*this, c, kScriptSeChannels)) return c->Next();
  if (CSeChannel* slot = g_se[c->b2 + 1]) {
    slot->SetVolume(g_config.seVolume);
    slot->Play(c->b3 == 1);
  }
  return MoveOn(c);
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
  // The next message puts the name in its backlog entry.
  if (keepName && !KeepSoundName(*this, c, file, voiceName, sizeof voiceName)) return c->Next();
  // Whose voice it is comes from the file itself, not from the backlog name,
  // which the first voice of a game does not set.
  const int volume = VoiceGroupVolume(file.c_str());
  if (VoiceMaySound(TextIsRead(), skipMode) && volume >= 0) {
    if (NewVoice(g_voice[0], file)) {
      g_voice[0]->SetVolume(volume);
      g_voice[0]->Play(c->b3 == 1);
    }
  }
  // Caption texts carry no voice.
  if (windowStyle == 2) std::memset(voiceName, 0, sizeof voiceName);
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdVoiceCh(const SScrCommand* c) {
  if (BadChannel(*this, c, kVoiceChannels)) return c->Next();
  const std::string file = SoundFileOf(c);
  const bool keepName = g_app && g_app->backlogCount != 0;
  if (keepName && !KeepSoundName(*this, c, file, voiceName, sizeof voiceName)) return c->Next();
  // Loaded only; OP_VOICE_VOLUME plays it.
  if (VoiceMaySound(TextIsRead(), skipMode)) {
    CVoiceChannel*& slot = g_voice[c->b2];
    if (!NewVoice(slot, file)) DeleteVoice(slot);
  }
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdVoiceChNoskip(const SScrCommand* c) {
  if (BadChannel(*this, c, kVoiceChannels)) return c->Next();
  CVoiceChannel*& slot = g_voice[c->b2];
  if (!NewVoice(slot, SoundFileOf(c))) DeleteVoice(slot);
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdVoiceVolume(const SScrCommand* c) {
  if (BadChannel(*this, c, kVoiceChannels)) return c->Next();
  if (c->b3 >= kVoiceVolumeCount) return SkipCommand("Bad Character Number", c, c->b3);
  const int who = c->b3;
  // The same groups as the message voice: characters 1..15 and 16..28.
  const bool muted = VoiceEntryMuted(who);
  if (VoiceMaySound(TextIsRead(), skipMode) && !muted) {
    if (CVoiceChannel* slot = g_voice[c->b2]) {
      slot->SetVolume(g_config.voiceVolume[who]);
      slot->Play(false);
    }
  }
  return MoveOn(c);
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
