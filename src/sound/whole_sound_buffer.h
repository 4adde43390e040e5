// A sound buffer that holds a whole sound, decoded in one go when it is
// made, and plays it looping when the decoder's loop count is negative,
// once otherwise. Nothing in the game makes one: every channel streams.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/audio.h"
#include "sound/ogg_decoder.h"
#include "sound/stream_buffer.h"

class CWholeSoundBuffer : public CSoundBuffer {
 public:
  CWholeSoundBuffer() = default;
  ~CWholeSoundBuffer() override;
  CWholeSoundBuffer(const CWholeSoundBuffer&) = delete;
  CWholeSoundBuffer& operator=(const CWholeSoundBuffer&) = delete;

  // Makes a buffer of the decoder's total length and decodes the sound into
  // it. False without a device, for a sound of no length or a format the
  // device refuses, a sound too long for memory, or when already made.
  bool Create(plat::AudioDevice* device, CSoundDecoder* decoder);
  // From the start; looping when the decoder's loop count is negative.
  bool Play() override;
  bool Stop() override;
  bool IsPlaying() override;
  bool SetVolume(long hundredthsDb) override;
  bool GetVolume(long* out) override;
  bool IsCreated();

  uint32_t Bytes() const { return bytes_; }

  // Longest sound it takes: 64 MiB of PCM (about six minutes of 44.1 kHz
  // stereo), so a damaged length cannot ask for all memory.
  static constexpr uint64_t kMaxBytes = 64u << 20;

 private:
  std::mutex lock_;
  CSoundDecoder* decoder_ = nullptr;  // not owned
  plat::AudioDevice* device_ = nullptr;
  plat::AudioBuffer* buffer_ = nullptr;
  uint32_t bytes_ = 0;
};
