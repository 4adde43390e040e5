// Ogg Vorbis to 16-bit PCM over vorbisfile, reading a loose file or exactly
// one archive member.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>

struct SPackHandle;

// The PCM format of a decoded sound.
struct SPcmFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;  // channels * 2
  uint16_t bitsPerSample = 16;
};

// What vorbisfile reads from: the open member (null when closed) with its
// offset in the host file and its size.
struct SOggSource {
  SPackHandle* handle = nullptr;
  uint32_t offset = 0;
  uint32_t size = 0;
};

extern const ov_callbacks g_oggCallbacks;
size_t OggReadCallback(void* ptr, size_t size, size_t count, void* source);
int OggSeekCallback(void* source, ogg_int64_t offset, int whence);
int OggCloseCallback(void* source);
long OggTellCallback(void* source);

// A source of PCM.
class CSoundDecoder {
 public:
  virtual ~CSoundDecoder() = default;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  virtual bool Read(void* dst, int bytes, int* got) = 0;
  virtual bool Seek(int sample) = 0;
  virtual int Tell() = 0;
  virtual bool IsEof() = 0;
  virtual void GetFormat(SPcmFormat* out) = 0;
  virtual int GetTotalSamples() = 0;
  virtual int GetLoopStart() = 0;
  virtual int GetLoopEnd() = 0;
  virtual int GetLoopCount() = 0;
  virtual bool IsLong() = 0;
};

class COggDecoder : public CSoundDecoder {
 public:
  COggDecoder() = default;
  ~COggDecoder() override;
  COggDecoder(const COggDecoder&) = delete;
  COggDecoder& operator=(const COggDecoder&) = delete;

  // False when already open, or the file is missing, coded in its archive,
  // not Ogg Vorbis or not seekable.
  bool Open(const char* path);
  bool OpenSource(const char* path);
  // Takes an open handle of stored Ogg bytes (freed on failure too) and
  // attaches to it; false as Open.
  bool OpenHandle(SPackHandle* handle, uint32_t offset, uint32_t size);
  bool Attach();

  void Close() override;
  bool IsOpen() override { return source_.handle != nullptr; }
  // Reads until `bytes` are delivered or the stream ends (which sets the end
  // flag); *got what was delivered. False when not open.
  bool Read(void* dst, int bytes, int* got) override;
  bool Seek(int sample) override;
  int Tell() override;
  bool IsEof() override { return eof_; }
  void GetFormat(SPcmFormat* out) override;
  int GetTotalSamples() override { return totalSamples_; }
  // A loop is always the whole sound.
  int GetLoopStart() override { return 0; }
  int GetLoopEnd() override { return GetTotalSamples(); }
  int GetLoopCount() override { return loopCount_; }
  bool IsLong() override { return totalSamples_ > 44100; }

  // -1 endless, 0 once, n more passes; below -1 refused.
  bool SetLoopCount(int n);
  double GetTotalTime();
  double GetTimePosition();

 private:
  SOggSource source_;
  OggVorbis_File stream_{};
  bool attached_ = false;  // stream_ holds a vorbisfile state
  SPcmFormat format_;
  int32_t totalSamples_ = 0;
  int32_t loopCount_ = 0;
  bool eof_ = false;
};
