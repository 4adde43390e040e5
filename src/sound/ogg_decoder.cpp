/*
 * Feeds vorbisfile from a packed-file handle and hands out the decoded PCM. source_ owns the
 * handle from OpenSource or OpenHandle on, and vorbisfile keeps a pointer to source_, so the
 * decoder must stay at one address while attached. Attach opens the stream and fills format_ and
 * totalSamples_; until it has succeeded, Read and Seek fail and Tell answers 0. Close undoes both
 * stages and can be called in any state.
 */
#include "sound/ogg_decoder.h"

#include <climits>

#include "assets/pack_decode.h"
#include "assets/packfile.h"

// Counts like fread, in whole items: 10 bytes got with size 4 return 2. A failed read returns 0,
// the same as the end of the data.
size_t OggReadCallback(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<SOggSource*>(source);
  if (!s->handle || size == 0 || count == 0) return 0;
  const uint64_t want = uint64_t(size) * count;
  const uint32_t len = want > UINT32_MAX ? UINT32_MAX : uint32_t(want);
  uint32_t got = 0;
  // The handle keeps reads inside the member.
  if (!ReadPackedFile(s->handle, ptr, len, &got)) return 0;
  return got / size;
}

int OggSeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<SOggSource*>(source);
  if (!s->handle || whence < 0 || whence > 2) return -1;
  return SeekPackedFile(s->handle, offset, whence) < 0 ? -1 : 0;
}

int OggCloseCallback(void* source) {
  auto* s = static_cast<SOggSource*>(source);
  const bool ok = s->handle ? ClosePackedFile(s->handle) : false;
  s->handle = nullptr;
  s->offset = 0;
  s->size = 0;
  return ok ? 0 : -1;
}

long OggTellCallback(void* source) {
  auto* s = static_cast<SOggSource*>(source);
  if (!s->handle) return -1;
  return long(TellPackedFile(s->handle));
}

const ov_callbacks g_oggCallbacks = {OggReadCallback, OggSeekCallback, OggCloseCallback,
                                     OggTellCallback};

COggDecoder::~COggDecoder() { Close(); }

bool COggDecoder::Open(const char* path) {
  if (IsOpen() || attached_) return false;
  if (!OpenSource(path)) return false;
  return Attach();
}

bool COggDecoder::OpenSource(const char* path) {
  if (!path) return false;
  SPackEntry entry{};
  SPackHandle* handle = OpenPackedFile(path, &entry);
  if (!handle) return false;
  // vorbisfile can only read members stored as they are.
  if ((entry.flags & PACK_STAGE_MASK) != 0) {
    ClosePackedFile(handle);
    return false;
  }
  source_.handle = handle;
  source_.offset = entry.offset;
  source_.size = entry.decodedSize;
  return true;
}

bool COggDecoder::OpenHandle(SPackHandle* handle, uint32_t offset, uint32_t size) {
  if (!handle) return false;
  if (IsOpen() || attached_) {
    // The handle is ours from the call on, so a refusal has to close it too; the caller must not
    // use it afterwards.
    ClosePackedFile(handle);
    return false;
  }
  source_.handle = handle;
  source_.offset = offset;
  source_.size = size;
  return Attach();
}

bool COggDecoder::Attach() {
  if (!source_.handle || attached_) return false;
  if (ov_open_callbacks(&source_, &stream_, nullptr, 0, g_oggCallbacks) != 0) {
    // vorbisfile leaves the source to us when it fails.
    OggCloseCallback(&source_);
    return false;
  }
  // Set before the checks below, so that Close in their failure paths runs ov_clear and releases
  // both the stream and the handle.
  attached_ = true;
  if (ov_seekable(&stream_) == 0) {
    Close();
    return false;
  }
  vorbis_info* info = ov_info(&stream_, -1);
  if (!info || info->channels < 1 || info->rate < 1 || info->channels > 255) {
    Close();
    return false;
  }
  format_.formatTag = 1;
  format_.channels = uint16_t(info->channels);
  format_.sampleRate = uint32_t(info->rate);
  // 44100 Hz stereo gives 2 * 2 = 4 bytes a frame and 176400 bytes a second.
  format_.blockAlign = uint16_t(format_.channels * 2);
  format_.avgBytesPerSec = format_.sampleRate * format_.blockAlign;
  format_.bitsPerSample = 16;
  const ogg_int64_t total = ov_pcm_total(&stream_, -1);
  totalSamples_ = total < 0 ? 0 : total > INT32_MAX ? INT32_MAX : int32_t(total);
  eof_ = false;
  return true;
}

void COggDecoder::Close() {
  if (attached_) {
    ov_clear(&stream_);  // closes the source through the callback
    attached_ = false;
  }
  // Still open here if OpenSource succeeded and Attach was not run; after ov_clear the callback
  // has already nulled the handle.
  if (source_.handle) OggCloseCallback(&source_);
}

bool COggDecoder::Read(void* dst, int bytes, int* got) {
  if (got) *got = 0;
  if (!attached_) return false;
  if (!dst || bytes <= 0) return true;
  // vorbisfile answers 0 to a request smaller than one frame, which would
  // read as the end of the stream: ask for whole frames only.
  const int align = format_.blockAlign ? format_.blockAlign : 1;
  // A stereo request of 10 bytes becomes 8; one of 3 becomes 0 and returns true without setting
  // eof_.
  bytes -= bytes % align;
  int done = 0;
  char* out = static_cast<char*>(dst);
  while (done < bytes) {
    int section = 0;
    const long n = ov_read(&stream_, out + done, bytes - done, 0, 2, 1, &section);
    // One ov_read call may deliver far less than asked, hence the loop. A negative error code ends
    // the stream just like 0, and the bytes already read still count.
    if (n < 1) {
      eof_ = true;
      break;
    }
    done += int(n);
  }
  if (got) *got = done;
  return true;
}

bool COggDecoder::Seek(int sample) {
  if (!attached_) return false;
  if (ov_pcm_seek(&stream_, sample) != 0) return false;
  eof_ = false;
  return true;
}

int COggDecoder::Tell() {
  if (!attached_) return 0;
  const ogg_int64_t pos = ov_pcm_tell(&stream_);
  return pos < 0 ? 0 : pos > INT32_MAX ? INT32_MAX : int(pos);
}

void COggDecoder::GetFormat(SPcmFormat* out) {
  if (out) *out = format_;
}

bool COggDecoder::SetLoopCount(int n) {
  if (n < -1) return false;
  // Just stored here: Read stops at the end of the stream and does not loop by itself.
  loopCount_ = n;
  return true;
}

double COggDecoder::GetTotalTime() {
  if (!attached_) return 0;
  const double t = ov_time_total(&stream_, -1);
  return t < 0 ? 0 : t;
}

// From the sample position: after a failed seek vorbisfile has no position,
// and its own time answer then reads before the start of its link table.
double COggDecoder::GetTimePosition() {
  if (!attached_ || format_.sampleRate == 0) return 0;
  return double(Tell()) / format_.sampleRate;
}
