/*
 * Plays music, effects and voices, each channel pairing one decoder with one stream buffer that
 * draws on it. Load opens the file; Play puts the class volume on the stream and starts it. Volume
 * and mute are globals shared by a whole class of channels, not kept per channel. Fades run on a
 * timer thread: fadeMu_ guards the fade state, and fadeGeneration_ makes ticks of a stopped or
 * replaced timer do nothing. The class globals are atomic because those ticks use them beside the
 * main thread.
 */
#include "sound/sound_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "assets/paths.h"
#include "platform/msgbox.h"
#include "sound/sound_device.h"

std::atomic<int> g_bgmVolume{50};
std::atomic<int> g_bgmFadeTarget{50};
std::atomic<int> g_bgmEnabled{1};
std::atomic<int> g_seVolume{50};
std::atomic<int> g_seFadeTarget{50};
std::atomic<int> g_seEnabled{1};
std::atomic<int> g_voiceVolume{50};
std::atomic<int> g_voiceEnabled{1};

CBgmChannel* g_bgm = nullptr;
CSeChannel* g_se[kSeChannels] = {};
CVoiceChannel* g_voice[kVoiceChannels] = {};

// 100 gives 0 and 50 gives 2000 * log10(0.5) = -602. Zero and below have no usable logarithm and
// go straight to the minimum.
long PercentToHundredthsDb(int percent) {
  if (percent <= 0) return plat::kAudioVolumeMin;
  return long(2000.0 * std::log10(percent / 100.0));  // truncates toward zero
}

// ------------------------------------------------------------ CSoundChannel

CSoundChannel::CSoundChannel() : decoder_(new COggDecoder) {}

CSoundChannel::~CSoundChannel() {
  if (stream_ && stream_->IsCreated() && stream_->IsPlaying()) stream_->Stop();
  delete stream_;  // ends its feeder
  // Last, because the feeder may read from the decoder until the stream is gone.
  delete decoder_;
}

bool CSoundChannel::OggOpen(const char* path) {
  if (!decoder_->Open(path)) return false;
  plat::AudioDevice* device = g_soundDevice.Device();
  if (!device) return false;
  if (!stream_) stream_ = new CStreamSoundBuffer;
  if (stream_->Create(device, decoder_)) return true;
  // "\"%s\"のSoundBufferを作れなかった"
  std::string text = "\"";
  text += path;
  text += "\"\x82\xCC" "SoundBuffer\x82\xF0\x8D\xEC\x82\xEA\x82\xC8\x82\xA9\x82\xC1\x82\xBD";
  plat::MessageBox(text.c_str(), "Error:OggOpen", plat::kBoxOk);
  return false;
}

bool CSoundChannel::Start(int loops) {
  if (!stream_ || !stream_->IsCreated() || !decoder_->IsOpen()) return false;
  decoder_->SetLoopCount(loops);
  return stream_->Play();
}

bool CSoundChannel::Stop() {
  if (stream_ && stream_->IsCreated() && stream_->IsPlaying()) return stream_->Stop();
  return true;
}

bool CSoundChannel::ApplyVolume(int percent) {
  if (stream_) stream_->SetVolume(PercentToHundredthsDb(percent));
  return true;
}

bool CSoundChannel::Prepare() { return true; }

int CSoundChannel::SetTimePosition(double) { return 0; }
double CSoundChannel::GetTotalTime() { return decoder_->GetTotalTime(); }
double CSoundChannel::GetTimePosition() { return decoder_->GetTimePosition(); }

// True as well for a channel that has loaded nothing, so a caller waiting for the end does not
// hang on it.
bool CSoundChannel::StreamStopped() {
  return !stream_ || !stream_->IsCreated() || !stream_->IsPlaying();
}

bool CSoundChannel::LoadFrom(int pathKind, const char* name) {
  if (!name) return false;
  const std::string path = CPathTable::GetPath(pathKind) + GetPathFileName(name);
  return OggOpen(path.c_str());
}

// ----------------------------------------------------------- CFadingChannel

CFadingChannel::~CFadingChannel() {
  // Callers stop the fade before deleting; doing it here as well keeps a
  // forgotten one from ticking on a deleted channel. A tick still running
  // meanwhile touches no virtual function (see TickLocked).
  StopFade();
}

int CFadingChannel::FadeIn(uint32_t ms) { return StartFade(ms, true); }
int CFadingChannel::FadeOut(uint32_t ms) { return StartFade(ms, false); }

// Gives -1 when the class is muted, 0 when the timer runs and 1 when it could not be started.
// StopFade comes before the lock because it takes fadeMu_ itself, which one thread cannot lock
// twice.
int CFadingChannel::StartFade(uint32_t ms, bool in) {
  if (!ClassEnabled()) return -1;
  StopFade();
  std::lock_guard<std::mutex> lock(fadeMu_);
  fadeDuration_ = ms;
  fadingIn_ = in;
  fadingOut_ = !in;
  fadeStart_ = plat::TimeMs();
  // The class's values are looked up here, on the main thread, for the
  // ticks to come.
  std::atomic<int>& volume = ClassVolume();
  std::atomic<int>& target = FadeTarget();
  TickLocked(volume, target);  // no timer runs yet, so this cannot finish one
  return StartFadeTimerLocked();
}

int CFadingChannel::StartFadeTimerLocked() {
  std::atomic<int>& volume = ClassVolume();
  std::atomic<int>& target = FadeTarget();
  const uint64_t generation = ++fadeGeneration_;
  // About 100 ticks a fade: 3800 ms gives a period of 38, and anything under 200 ms gives 1.
  const uint32_t period = fadeDuration_ / 100 > 0 ? fadeDuration_ / 100 : 1;
  fadeTimer_ = plat::StartPeriodicTimer(
      period, [this, generation, &volume, &target] { FadeTimerProc(generation, volume, target); });
  return fadeTimer_ != 0 ? 0 : 1;
}

// Renews just the timer. fadeStart_ and fadeDuration_ stay, so the fade goes on at the level its
// clock has reached; this also takes up a fade halted by StopFade, which leaves the direction
// flags set.
int CFadingChannel::RestartFade(uint32_t /*resolutionMs*/) {
  if (!ClassEnabled()) return -1;
  {
    std::lock_guard<std::mutex> lock(fadeMu_);
    if (!fadingIn_ && !fadingOut_) return -1;
  }
  StopFade();
  std::lock_guard<std::mutex> lock(fadeMu_);
  // A fade that ended meanwhile has nothing left to restart.
  if (!fadingIn_ && !fadingOut_) return -1;
  return StartFadeTimerLocked();
}

int CFadingChannel::StopFade() {
  plat::TimerId id;
  {
    std::lock_guard<std::mutex> lock(fadeMu_);
    id = fadeTimer_;
    fadeTimer_ = 0;
    ++fadeGeneration_;  // a tick already waiting for the lock does nothing
  }
  // Not under fadeMu_: a tick in flight may be waiting for it.
  if (id != 0) plat::StopPeriodicTimer(id);
  return 0;
}

// Stays true for one more tick after the final level: that tick clears the direction flag, the
// next one gives up the timer.
bool CFadingChannel::FadeRunning() {
  std::lock_guard<std::mutex> lock(fadeMu_);
  return fadeTimer_ != 0;
}

void CFadingChannel::FadeTimerProc(uint64_t generation, std::atomic<int>& volume, std::atomic<int>& target) {
  plat::TimerId finished;
  {
    std::lock_guard<std::mutex> lock(fadeMu_);
    if (generation != fadeGeneration_) return;  // a replaced or stopped timer
    finished = TickLocked(volume, target);
  }
  // Stopping its own timer from the timer thread does not wait.
  if (finished != 0) plat::StopPeriodicTimer(finished);
}

void CFadingChannel::OnFadeTick() {
  std::atomic<int>& volume = ClassVolume();
  std::atomic<int>& target = FadeTarget();
  plat::TimerId finished;
  {
    std::lock_guard<std::mutex> lock(fadeMu_);
    finished = TickLocked(volume, target);
  }
  if (finished != 0) plat::StopPeriodicTimer(finished);
}

// The caller holds fadeMu_ and must stop the returned timer, if not 0, after releasing it. Levels
// come from elapsed time, so late or lost ticks do not stretch the fade.
plat::TimerId CFadingChannel::TickLocked(std::atomic<int>& classVolume, std::atomic<int>& fadeTarget) {
  // Cut to 32 bits so the difference survives a wrap of the millisecond count: from 4294967000 to
  // 200 is 496.
  const uint64_t elapsed = uint32_t(plat::TimeMs() - fadeStart_);
  const uint64_t duration = fadeDuration_;
  // A fade also ends once its time is over (a target or volume of 0 would
  // otherwise never be exceeded), and at once when it has no duration.
  const bool over = duration == 0 || elapsed > duration;
  if (fadingIn_) {
    const uint64_t target = uint64_t(std::max(0, fadeTarget.load()));
    // With a target of 50 over 2000 ms, 500 ms gives 12. The last tick also stores the target as
    // the class volume.
    uint64_t level = duration == 0 ? target : elapsed * target / duration;
    if (level > target || over) {
      classVolume = int(target);
      fadingIn_ = false;
      level = target;
    }
    CSoundChannel::ApplyVolume(int(level));
  } else if (fadingOut_) {
    const uint64_t volume = uint64_t(std::max(0, classVolume.load()));
    // From 80 over 1000 ms, 250 ms takes off 20 and leaves 60. The class volume itself is not
    // lowered, so the next Play uses it in full, and the faded stream is left running.
    uint64_t step = duration == 0 ? volume : elapsed * volume / duration;
    if (step > volume || over) {
      fadingOut_ = false;
      step = volume;
    }
    CSoundChannel::ApplyVolume(int(volume - step));
  } else if (fadeTimer_ != 0) {
    // Neither fade runs: the timer is done. The caller stops it once the
    // lock is released.
    const plat::TimerId id = fadeTimer_;
    fadeTimer_ = 0;
    // Other ticks of this timer still waiting for the lock now drop out, and the zeroed fadeTimer_
    // keeps StopFade from stopping the same id again.
    ++fadeGeneration_;
    return id;
  }
  return 0;
}

// -------------------------------------------------------------- CBgmChannel

CBgmChannel::~CBgmChannel() = default;

bool CBgmChannel::Load(HWND, const char* name) { return LoadFrom(PATH_BGM, name); }

bool CBgmChannel::Play(bool loop) {
  // Muted is not a failure: the call gives true and starts nothing.
  if (!g_bgmEnabled) return true;
  ApplyVolume(g_bgmVolume);
  return Start(loop ? -1 : 0);
}

void CBgmChannel::SetVolume(int percent) {
  g_bgmVolume = percent;
  ApplyVolume(percent);
}

void CBgmChannel::SetDefaultVolume(int percent) { g_bgmVolume = percent; }
void CBgmChannel::SetMute(bool mute) { g_bgmEnabled = mute ? 0 : 1; }

std::atomic<int>& CBgmChannel::ClassVolume() { return g_bgmVolume; }
std::atomic<int>& CBgmChannel::FadeTarget() { return g_bgmFadeTarget; }
bool CBgmChannel::ClassEnabled() { return g_bgmEnabled != 0; }

// --------------------------------------------------------------- CSeChannel

CSeChannel::~CSeChannel() = default;

bool CSeChannel::Load(const char* name) { return LoadFrom(PATH_SE, name); }

bool CSeChannel::Play(bool loop) {
  if (!g_seEnabled) return true;
  ApplyVolume(g_seVolume);
  return Start(loop ? -1 : 0);
}

// The new level counts for the whole class but is applied to this channel alone; others already
// playing keep theirs until their own next Play or fade tick.
void CSeChannel::SetVolume(int percent) {
  g_seVolume = percent;
  ApplyVolume(percent);
}

void CSeChannel::SetDefaultVolume(int percent) { g_seVolume = percent; }
void CSeChannel::SetMute(bool mute) { g_seEnabled = mute ? 0 : 1; }

bool CSeChannel::IsStopped() { return StreamStopped(); }

std::atomic<int>& CSeChannel::ClassVolume() { return g_seVolume; }
std::atomic<int>& CSeChannel::FadeTarget() { return g_seFadeTarget; }
bool CSeChannel::ClassEnabled() { return g_seEnabled != 0; }

// ------------------------------------------------------------ CVoiceChannel

bool CVoiceChannel::Load(const char* name) { return LoadFrom(PATH_VOICE, name); }

bool CVoiceChannel::Play(bool loop) {
  if (!g_voiceEnabled) return true;
  ApplyVolume(g_voiceVolume);
  return Start(loop ? -1 : 0);
}

void CVoiceChannel::SetVolume(int percent) {
  g_voiceVolume = percent;
  ApplyVolume(percent);
}

// Stored alone: a voice now playing keeps its level, and the next Play takes the new one.
void CVoiceChannel::SetDefaultVolume(int percent) { g_voiceVolume = percent; }
void CVoiceChannel::SetMute(bool mute) { g_voiceEnabled = mute ? 0 : 1; }

bool CVoiceChannel::IsStopped() { return StreamStopped(); }
