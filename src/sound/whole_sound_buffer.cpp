/*
 * Create decodes into a temporary array, writes that to a device buffer and sets the members last,
 * so a null buffer_ tells the other methods that nothing is made. No feeder thread is needed,
 * since the device loops or ends the buffer by itself. The decoder must stay alive after Create,
 * because Play asks it for the loop count.
 */
#include "sound/whole_sound_buffer.h"

#include <vector>

CWholeSoundBuffer::~CWholeSoundBuffer() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!buffer_) return;
  buffer_->Stop();
  device_->Mixer().DestroyBuffer(buffer_);
  buffer_ = nullptr;
}

bool CWholeSoundBuffer::Create(plat::AudioDevice* device, CSoundDecoder* decoder) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!device || !decoder || buffer_) return false;
  SPcmFormat format;
  decoder->GetFormat(&format);
  const int total = decoder->GetTotalSamples();
  if (format.blockAlign == 0 || total <= 0) return false;
  // Multiplied in 64 bits, as a large frame count would overflow 32. With 4-byte frames the limit
  // is 16,777,216 frames; it also keeps the sizes passed to Read within an int.
  const uint64_t bytes = uint64_t(total) * format.blockAlign;
  if (bytes > kMaxBytes) return false;
  plat::AudioFormat af;
  af.channels = format.channels;
  af.rate = format.sampleRate;
  af.bits = format.bitsPerSample;
  plat::AudioBuffer* buffer = device->Mixer().CreateBuffer(af, uint32_t(bytes));
  if (!buffer) return false;

  // The whole sound at once; what the stream does not give stays silent.
  std::vector<uint8_t> pcm(size_t(bytes), format.bitsPerSample == 8 ? 0x80 : 0);
  decoder->Seek(0);
  for (size_t n = 0; n < pcm.size();) {
    int got = 0;
    // A read that succeeds but gives nothing must end the loop too, or it would spin.
    if (!decoder->Read(pcm.data() + n, int(pcm.size() - n), &got) || got <= 0) break;
    n += size_t(got);
  }
  buffer->Write(0, pcm.data(), uint32_t(bytes));
  device_ = device;
  decoder_ = decoder;
  buffer_ = buffer;
  bytes_ = uint32_t(bytes);
  return true;
}

bool CWholeSoundBuffer::Play() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!buffer_) return false;
  // Stopping and rewinding first makes a call during playback start the sound over.
  buffer_->Stop();
  buffer_->SetPosition(0);
  return decoder_->GetLoopCount() < 0 ? buffer_->Play() : buffer_->PlayOnce();
}

bool CWholeSoundBuffer::Stop() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ && buffer_->Stop();
}

bool CWholeSoundBuffer::IsPlaying() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ && buffer_->IsPlaying();
}

bool CWholeSoundBuffer::SetVolume(long hundredthsDb) {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ && buffer_->SetVolume(hundredthsDb);
}

bool CWholeSoundBuffer::GetVolume(long* out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!buffer_ || !out) return false;
  *out = buffer_->Volume();
  return true;
}

bool CWholeSoundBuffer::IsCreated() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffer_ != nullptr;
}
