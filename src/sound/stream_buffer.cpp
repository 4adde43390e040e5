/*
 * Decodes a sound piece by piece into a device ring while it plays. Create builds the ring,
 * registers a notification per segment and starts the feeder; Play rewinds and fills the lead;
 * after that a notification wakes FeedLoop, which retires one segment and has FillSegment write
 * the next. The control calls and the feeder share buffer, decoder and counters under lock_, and a
 * null buffer_ means nothing is made.
 */
#include "sound/stream_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <system_error>

namespace {

// Caps at the largest whole number of frames that fits 32 bits: with 4-byte frames, 4,294,967,292.
uint32_t ClampBytes(uint64_t samples, uint32_t align) {
  const uint64_t bytes = samples * align;
  return bytes > UINT32_MAX ? UINT32_MAX - UINT32_MAX % align : uint32_t(bytes);
}

}  // namespace

// At 44,100 Hz and 4 bytes a frame, 33,075 bytes round up to 33,076, so the ring takes 529,216.
// Returns 0, which Create refuses, when 16 segments would not fit 32 bits.
uint32_t CStreamSoundBuffer::SegmentBytesFor(uint32_t blockAlign, uint32_t sampleRate) {
  if (blockAlign == 0) return 0;
  const uint64_t raw = uint64_t(blockAlign) * sampleRate * 3 / 16;
  const uint64_t seg = (raw + blockAlign - 1) / blockAlign * blockAlign;
  return seg > UINT32_MAX / kSegments ? 0 : uint32_t(seg);
}

CStreamSoundBuffer::~CStreamSoundBuffer() {
  if (buffer_) {
    std::lock_guard<std::mutex> guard(lock_);
    buffer_->Stop();
  }
  // The feeder needs the lock for its step, so the lock is not held here
  // while it is told to quit and joined.
  wake_.Quit();
  if (feeder_.joinable()) {
    // A thread cannot join itself, and destroying a std::thread that is still joinable would end
    // the program.
    if (std::this_thread::get_id() == feeder_.get_id())
      feeder_.detach();
    else
      feeder_.join();
  }
  if (buffer_) device_->Mixer().DestroyBuffer(buffer_);
}

bool CStreamSoundBuffer::Create(plat::AudioDevice* device, CSoundDecoder* decoder) {
  if (!device || !decoder || buffer_) return false;
  SPcmFormat format;
  decoder->GetFormat(&format);
  const uint32_t segment = SegmentBytesFor(format.blockAlign, format.sampleRate);
  if (segment == 0) return false;
  plat::AudioFormat af;
  af.channels = format.channels;
  af.rate = format.sampleRate;
  af.bits = format.bitsPerSample;
  plat::AudioBuffer* buffer = device->Mixer().CreateBuffer(af, segment * kSegments);
  if (!buffer) return false;

  // With 33,076-byte segments: 33,076, 66,152 and so on to 496,140, then 529,215, because the
  // ring's size itself lies past its last byte.
  uint32_t positions[kSegments];
  for (int k = 1; k < kSegments; ++k) positions[k - 1] = segment * uint32_t(k);
  positions[kSegments - 1] = segment * kSegments - 1;  // the last segment's end
  if (!buffer->SetNotifications(positions, kSegments, &wake_)) {
    device->Mixer().DestroyBuffer(buffer);
    return false;
  }

  {
    std::lock_guard<std::mutex> guard(lock_);
    device_ = device;
    decoder_ = decoder;
    buffer_ = buffer;
    segmentBytes_ = segment;
    bufferBytes_ = segment * kSegments;
    format_ = format;
    scratch_.assign(segment, 0);
  }
  try {
    feeder_ = std::thread(&CStreamSoundBuffer::FeederThreadProc, this);
  } catch (const std::system_error&) {
    // Without a feeder nothing would refill the ring, so it is undone; the null buffer_ lets
    // Create be tried again.
    std::lock_guard<std::mutex> guard(lock_);
    device_->Mixer().DestroyBuffer(buffer_);
    buffer_ = nullptr;
    return false;
  }
  return true;
}

bool CStreamSoundBuffer::Play() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!buffer_) return false;
  buffer_->Stop();
  buffer_->SetPosition(0);
  decoder_->Seek(0);
  writeCursor_ = 0;
  bytesRead_ = 0;
  queued_ = 0;
  const uint32_t align = format_.blockAlign;
  loopStart_ = ClampBytes(uint32_t(std::max(0, decoder_->GetLoopStart())), align);
  loopEnd_ = ClampBytes(uint32_t(std::max(0, decoder_->GetLoopEnd())), align);
  total_ = ClampBytes(uint32_t(std::max(0, decoder_->GetTotalSamples())), align);
  loopsLeft_ = decoder_->GetLoopCount();
  // Fills segments 0 to 14 before the sound starts; the feeder's first write goes to segment 15.
  for (int i = 0; i < kLead; ++i) FillSegment();
  return buffer_->Play();
}

bool CStreamSoundBuffer::Stop() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ && buffer_->Stop();
}

bool CStreamSoundBuffer::IsPlaying() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ && buffer_->IsPlaying();
}

bool CStreamSoundBuffer::SetVolume(long hundredthsDb) {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ && buffer_->SetVolume(hundredthsDb);
}

bool CStreamSoundBuffer::GetVolume(long* out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!buffer_ || !out) return false;
  *out = buffer_->Volume();
  return true;
}

bool CStreamSoundBuffer::IsCreated() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ != nullptr;
}

void CStreamSoundBuffer::SignalFeederQuit() { wake_.Quit(); }

// Call it without lock_ held, as the feeder may need the lock to finish its step. After a
// successful join a second call returns 0.
int CStreamSoundBuffer::QuitFeederAndWait() {
  wake_.Quit();
  if (!feeder_.joinable()) return 0;
  if (std::this_thread::get_id() == feeder_.get_id()) return 2;
  try {
    feeder_.join();
  } catch (const std::system_error&) {
    return 1;
  }
  return 0;
}

void CStreamSoundBuffer::FeederThreadProc() {
  feederId_ = std::this_thread::get_id();
  FeedLoop();
}

void CStreamSoundBuffer::FeedLoop() {
  for (;;) {
    if (wake_.Wait() == plat::WakeSignal::kQuit) return;
    std::lock_guard<std::mutex> guard(lock_);
    if (!buffer_) return;
    // queued_ counts segments that hold sound: 80,000 bytes in 33,076-byte segments give 3, and
    // the third notification brings it to 0.
    if (queued_ > 0) --queued_;
    // The last segment with sound has just been played. A stream that ended
    // before its announced length counts as finished too.
    if (queued_ == 0 && loopsLeft_ == 0 && (bytesRead_ >= total_ || decoder_->IsEof()))
      buffer_->Stop();
    if (queued_ < kLead) FillSegment();
  }
}

bool CStreamSoundBuffer::FillSegment() {
  if (!buffer_ || writeCursor_ > bufferBytes_ - segmentBytes_) return false;
  uint8_t* seg = scratch_.data();
  uint32_t n = 0;
  bool loopedEmpty = false;  // sought to the loop start and read nothing since
  while (n < segmentBytes_) {
    // At the loop end the read position goes back within the same segment, so no silence is put at
    // the seam. A positive count drops by one per seek, a negative one stays; at 0 the sound runs
    // on past the loop end to total_.
    if (loopsLeft_ != 0 && (bytesRead_ >= loopEnd_ || decoder_->IsEof())) {
      if (loopStart_ >= loopEnd_) {
        if (loopsLeft_ < 1) break;
        loopsLeft_ = 0;
      } else {
        // A stream that gives nothing after a seek would spin here forever.
        if (loopedEmpty) break;
        if (!decoder_->Seek(int(loopStart_ / format_.blockAlign))) break;
        loopedEmpty = true;
        bytesRead_ = loopStart_;
        if (loopsLeft_ > 0) --loopsLeft_;
      }
    }
    const uint32_t limit = loopsLeft_ != 0 ? loopEnd_ : total_;
    // The test keeps the unsigned difference from wrapping. With loopEnd_ 100,000 and 99,228 bytes
    // read, 772 come first and the segment's other 32,304 follow from the loop start.
    uint32_t count = limit > bytesRead_ ? limit - bytesRead_ : 0;
    count = std::min(count, segmentBytes_ - n);
    if (count == 0) break;
    if (loopsLeft_ == 0 && decoder_->IsEof()) break;
    int got = 0;
    if (!decoder_->Read(seg + n, int(count), &got)) break;
    if (got > 0) loopedEmpty = false;
    bytesRead_ += uint32_t(got);
    n += uint32_t(got);
  }
  if (n > 0) ++queued_;
  // The segment is written whole, or sound from the ring's previous lap would be heard again.
  // 8-bit PCM is unsigned, so its silence is 0x80.
  std::memset(seg + n, format_.bitsPerSample == 8 ? 0x80 : 0, segmentBytes_ - n);
  const bool ok = buffer_->Write(writeCursor_, seg, segmentBytes_);
  writeCursor_ += segmentBytes_;
  if (writeCursor_ >= bufferBytes_) writeCursor_ = 0;
  return ok;
}
