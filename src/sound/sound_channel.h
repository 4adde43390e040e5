// Sound channels: one playing sound each (a decoder and its stream), with a
// class-wide volume per kind and, for music and effects, timed fades.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/types.h"
#include "sound/ogg_decoder.h"
#include "sound/stream_buffer.h"

// Percent (0..100) to hundredths of a decibel: 2000 * log10(p / 100)
// truncated, 0 (or less) giving -10,000.
long PercentToHundredthsDb(int percent);

class CSoundChannel {
 public:
  CSoundChannel();
  virtual ~CSoundChannel();
  CSoundChannel(const CSoundChannel&) = delete;
  CSoundChannel& operator=(const CSoundChannel&) = delete;

  virtual bool Stop();
  // -1 endless, 0 once, n more passes.
  virtual bool Start(int loops);
  // Sets the stream's volume; the class volume stays.
  virtual bool ApplyVolume(int percent);
  virtual bool Prepare();
  virtual bool OggOpen(const char* path);
  virtual int SetTimePosition(double seconds);
  virtual double GetTotalTime();
  virtual double GetTimePosition();

  COggDecoder* Decoder() { return decoder_; }
  CStreamSoundBuffer* Stream() { return stream_; }

 protected:
  // True when there is no stream, it is not made, or it does not play.
  bool StreamStopped();
  // The folder of the kind + the name without any folder of its own.
  bool LoadFrom(int pathKind, const char* name);

  COggDecoder* decoder_;
  CStreamSoundBuffer* stream_ = nullptr;
};

// Music and effects fade on a periodic timer.
class CFadingChannel : public CSoundChannel {
 public:
  ~CFadingChannel() override;
  // -1 when the class is off; 0 when the timer runs, 1 when none could be
  // made (the fade then stays at its first step).
  int FadeIn(uint32_t ms);
  int FadeOut(uint32_t ms);
  // When it returns no fade step of this channel runs any more.
  int StopFade();
  // Starts the timer of the fade in progress again, its start, length and
  // direction kept. Our timers always keep to the millisecond, so the
  // resolution asked for changes nothing. -1 when the class is off or no
  // fade is in progress; otherwise as FadeIn.
  int RestartFade(uint32_t resolutionMs);
  virtual void OnFadeTick();
  bool FadeRunning();

 protected:
  // The class-wide values of the subclass.
  virtual std::atomic<int>& ClassVolume() = 0;
  virtual std::atomic<int>& FadeTarget() = 0;
  virtual bool ClassEnabled() = 0;

 private:
  int StartFade(uint32_t ms, bool in);
  int StartFadeTimerLocked();  // fadeMu_ held
  // One fade step with the class's volume and target, which the caller has
  // looked up: the step also runs on the timer thread, possibly while a
  // destructor is rewriting the vtable pointer, so it makes no virtual call.
  // Answers a finished timer to stop, or 0.
  plat::TimerId TickLocked(std::atomic<int>& volume, std::atomic<int>& target);
  void FadeTimerProc(uint64_t generation, std::atomic<int>& volume, std::atomic<int>& target);

  std::mutex fadeMu_;  // the fade fields, between the main and timer threads
  plat::TimerId fadeTimer_ = 0;
  uint64_t fadeGeneration_ = 0;  // names the timer whose ticks count
  uint32_t fadeStart_ = 0;
  uint32_t fadeDuration_ = 0;
  bool fadingIn_ = false;
  bool fadingOut_ = false;
};

class CBgmChannel : public CFadingChannel {
 public:
  ~CBgmChannel() override;
  bool Load(HWND window, const char* name);
  bool Play(bool loop);
  void SetVolume(int percent);
  static void SetDefaultVolume(int percent);
  // A muted class starts no sound and no fade.
  static void SetMute(bool mute);

 protected:
  std::atomic<int>& ClassVolume() override;
  std::atomic<int>& FadeTarget() override;
  bool ClassEnabled() override;
};

class CSeChannel : public CFadingChannel {
 public:
  ~CSeChannel() override;
  bool Load(const char* name);
  bool Play(bool loop);
  void SetVolume(int percent);
  static void SetDefaultVolume(int percent);
  // A muted class starts no sound and no fade.
  static void SetMute(bool mute);
  bool IsStopped();

 protected:
  std::atomic<int>& ClassVolume() override;
  std::atomic<int>& FadeTarget() override;
  bool ClassEnabled() override;
};

class CVoiceChannel : public CSoundChannel {
 public:
  virtual bool Load(const char* name);
  bool Play(bool loop);
  void SetVolume(int percent);
  static void SetDefaultVolume(int percent);
  // A muted class starts no sound and no fade.
  static void SetMute(bool mute);
  bool IsStopped();
};

// Class-wide volumes (percent), fade targets and switches.
extern std::atomic<int> g_bgmVolume;
extern std::atomic<int> g_bgmFadeTarget;
extern std::atomic<int> g_bgmEnabled;
extern std::atomic<int> g_seVolume;
extern std::atomic<int> g_seFadeTarget;
extern std::atomic<int> g_seEnabled;
extern std::atomic<int> g_voiceVolume;
extern std::atomic<int> g_voiceEnabled;

constexpr int kSeChannels = 10;
constexpr int kVoiceChannels = 20;
extern CBgmChannel* g_bgm;
extern CSeChannel* g_se[kSeChannels];
extern CVoiceChannel* g_voice[kVoiceChannels];
