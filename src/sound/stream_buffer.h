// A looping ring of 16 segments on the audio device, kept filled about 15
// segments ahead of the play cursor by a feeder thread of its own that
// decodes one segment each time the cursor crosses a segment boundary.
#pragma once
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "sound/ogg_decoder.h"

class CSoundBuffer {
 public:
  virtual ~CSoundBuffer() = default;
  virtual bool Play() = 0;
  virtual bool Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool SetVolume(long hundredthsDb) = 0;
  virtual bool GetVolume(long* out) = 0;
};

class CStreamSoundBuffer : public CSoundBuffer {
 public:
  static constexpr int kSegments = 16;
  static constexpr int kLead = 15;  // segments decoded ahead

  CStreamSoundBuffer() = default;
  ~CStreamSoundBuffer() override;
  CStreamSoundBuffer(const CStreamSoundBuffer&) = delete;
  CStreamSoundBuffer& operator=(const CStreamSoundBuffer&) = delete;

  // Makes the ring for the decoder's format and starts the feeder. False
  // without a device, for a format the device refuses, or when already made.
  bool Create(plat::AudioDevice* device, CSoundDecoder* decoder);
  // Plays from the start of the sound with the decoder's loop count.
  bool Play() override;
  bool Stop() override;
  bool IsPlaying() override;
  // -10,000..0; anything else is refused and the volume stays.
  bool SetVolume(long hundredthsDb) override;
  bool GetVolume(long* out) override;
  bool IsCreated();

  // Tells the feeder to end and returns at once; the buffer then refills
  // nothing more.
  void SignalFeederQuit();
  // Tells the feeder to end and waits for it: 0 ended (or none ran), 1 the
  // wait failed, 2 called on the feeder thread, which cannot wait for itself.
  int QuitFeederAndWait();

  uint32_t SegmentBytes() const { return segmentBytes_; }
  uint32_t BufferBytes() const { return bufferBytes_; }

  // Segment size for a format: 3/16 s rounded up to whole frames.
  static uint32_t SegmentBytesFor(uint32_t blockAlign, uint32_t sampleRate);

 private:
  void FeederThreadProc();
  void FeedLoop();
  bool FillSegment();  // lock_ held

  std::mutex lock_;  // every call on buffer_ and the feeder's work
  CSoundDecoder* decoder_ = nullptr;  // not owned
  plat::AudioDevice* device_ = nullptr;
  plat::AudioBuffer* buffer_ = nullptr;
  uint32_t bufferBytes_ = 0;
  uint32_t segmentBytes_ = 0;
  plat::WakeSignal wake_;  // notifications and quit
  SPcmFormat format_;
  std::thread feeder_;
  std::thread::id feederId_;
  uint32_t writeCursor_ = 0;
  uint32_t bytesRead_ = 0;
  uint32_t loopStart_ = 0;
  uint32_t loopEnd_ = 0;
  uint32_t total_ = 0;
  int32_t loopsLeft_ = 0;
  int32_t queued_ = 0;
  std::vector<uint8_t> scratch_;  // one segment being decoded
};
