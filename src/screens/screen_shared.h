// What the screens and the sequences share besides the step protocol: the
// last frame of a cross-fade step, fresh surface slots, the skip press, and
// replacing the music and voice channels.
#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/types.h"
#include "sound/sound_channel.h"

class CDib;

// One frame of a timed cross-fade into the back buffer. At full level, or
// when a skip is asked for, the new picture goes up whole and the step is
// over: true.
bool FadeFrameDone(CDib* newPic, CDib* oldPic, int level);

// A new 800x600 surface in the slot: a copy of src (left unset for a null
// src), or one colour all over.
CDib* NewSlotCopy(int slot, HWND hwnd, CDib* src);
CDib* NewFilledSlot(int slot, HWND hwnd, uint32_t colour);

// A right click or Ctrl skips a sequence. The press is taken, so that it
// does not carry into what comes next; true when there was one.
bool TakeSkipPress();

// Stops a channel, its fade first where it has one, and deletes it.
template <class T>
void DeleteChannel(T*& channel) {
  if (!channel) return;
  if constexpr (std::is_base_of_v<CFadingChannel, T>) channel->StopFade();
  channel->Stop();
  delete channel;
  channel = nullptr;
}

// A new channel in g_bgm playing the track at the music volume of the
// settings. Whether music is switched off is the caller's test: the callers
// do not all read the switch alike.
void PlayNewMusic(HWND hwnd, const char* name, bool loop);
// The track the engine saves and compares with: a copy of name, or none.
void SetEngineMusicName(const char* name);
// The extras screens' music: "bgm01.ogg", looping, unless it is the current
// music already (named without regard to case); with music switched off
// only the engine's name changes.
void StartExtrasMusic(HWND hwnd);
// Fades the music out, unless it is switched off at no volume; either way
// the engine no longer counts it as playing.
void FadeOutMusic(uint32_t ms);
// The line replaces what g_voice[0] plays, once, at the volume given; a line
// that does not load is not played.
void PlayVoiceLine(const char* name, int volume);
