#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/ffmpeg_lib.h"

namespace plat {
namespace {

// Wakes posted and not yet handled, over every WakeSignal.
std::mutex g_pendingMu;
std::condition_variable g_pendingCv;
int g_pending = 0;

void AddPending(int delta) {
  if (delta == 0) return;
  std::lock_guard<std::mutex> lock(g_pendingMu);
  g_pending += delta;
  if (g_pending == 0) g_pendingCv.notify_all();
}

}  // namespace

// ---------------------------------------------------------------- WakeSignal

WakeSignal::~WakeSignal() { Quit(); }

void WakeSignal::Post() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (quit_) return;
    ++count_;
  }
  AddPending(1);
  cv_.notify_one();
}

void WakeSignal::Quit() {
  int drop = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (quit_) return;
    quit_ = true;
    drop = count_ + (busy_ ? 1 : 0);
    count_ = 0;
    busy_ = false;
  }
  AddPending(-drop);
  cv_.notify_all();
}

WakeSignal::Result WakeSignal::Wait() {
  std::unique_lock<std::mutex> lock(mu_);
  if (busy_) {
    busy_ = false;
    AddPending(-1);
  }
  cv_.wait(lock, [this] { return quit_ || count_ > 0; });
  if (quit_) return kQuit;
  --count_;
  busy_ = true;
  return kWake;
}

int WakeSignal::Pending() {
  std::lock_guard<std::mutex> lock(mu_);
  return count_;
}

bool WaitAllWakesHandled(int timeoutMs) {
  std::unique_lock<std::mutex> lock(g_pendingMu);
  return g_pendingCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [] { return g_pending == 0; });
}

// ------------------------------------------------------------------- volume

float GainFromHundredthsDb(long hundredthsDb) {
  if (hundredthsDb <= kAudioVolumeMin) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return float(std::pow(10.0, double(hundredthsDb) / 2000.0));
}

// ---------------------------------------------------------------- resampler

// Converts the buffer's rate to the output rate.
struct AudioBuffer::Resampler {
  static constexpr int kFilterSize = 16;
  static constexpr int kLinearInterp = 0;
  static constexpr int kLookahead = 16;  // input frames beyond the filter's need
  const FfmpegApi* ff = nullptr;
  SwrContext* swr = nullptr;
  uint64_t inTotal = 0;   // frames fed since the last reset
  uint64_t outTotal = 0;  // frames asked for since the last reset

  ~Resampler() {
    if (ff) ff->swr_free(&swr);
  }

  bool Init(const AudioFormat& f) {
    ff = LoadFfmpeg(FfmpegPart::kResample);
    if (!ff) return false;
    AVChannelLayout layout;
    ff->av_channel_layout_default(&layout, f.channels);
    int rc = ff->swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, kAudioOutRate, &layout,
                                     AV_SAMPLE_FMT_S16, int(f.rate), 0, nullptr);
    ff->av_channel_layout_uninit(&layout);
    if (rc < 0 || !swr) return false;
    // A shorter filter than the default: still clean for speech and music,
    // and half the cost with up to 31 buffers playing.
    ff->av_opt_set_int(swr, "filter_size", kFilterSize, 0);
    ff->av_opt_set_int(swr, "linear_interp", kLinearInterp, 0);
    ff->av_opt_set_sample_fmt(swr, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    return ff->swr_init(swr) >= 0;
  }

  // Forgets what it holds of the old position.
  void Reset() {
    ff->swr_close(swr);
    ff->swr_init(swr);
    inTotal = outTotal = 0;
  }
};

// -------------------------------------------------------------- AudioBuffer

AudioBuffer::AudioBuffer(AudioMixer* mixer, const AudioFormat& format, uint32_t bytes)
    : mixer_(mixer),
      format_(format),
      bytes_(bytes),
      frameBytes_(format.FrameBytes()),
      data_(bytes, 0) {}

AudioBuffer::~AudioBuffer() = default;

bool AudioBuffer::SetNotifications(const uint32_t* offsets, int count, WakeSignal* target) {
  if (count < 0 || (count > 0 && !offsets)) return false;
  std::vector<uint32_t> list(offsets, offsets + count);
  for (uint32_t o : list)
    if (o >= bytes_) return false;
  std::sort(list.begin(), list.end());
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  if (playing_) return false;
  notify_ = std::move(list);
  target_ = target;
  return true;
}

bool AudioBuffer::Write(uint32_t offset, const void* src, uint32_t bytes) {
  if (offset > bytes_ || bytes > bytes_ - offset || (bytes && !src)) return false;
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  if (bytes) std::memcpy(data_.data() + offset, src, bytes);
  return true;
}

bool AudioBuffer::Play() {
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  playing_ = true;
  return true;
}

bool AudioBuffer::Stop() {
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  playing_ = false;
  return true;
}

bool AudioBuffer::IsPlaying() {
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  return playing_;
}

bool AudioBuffer::SetPosition(uint32_t offset) {
  if (offset >= bytes_) return false;
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  pos_ = offset - offset % frameBytes_;
  if (resampler_) resampler_->Reset();
  return true;
}

uint32_t AudioBuffer::Position() {
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  return pos_;
}

bool AudioBuffer::SetVolume(long hundredthsDb) {
  if (hundredthsDb < kAudioVolumeMin || hundredthsDb > kAudioVolumeMax) return false;
  volume_.store(hundredthsDb);
  gain_.store(GainFromHundredthsDb(hundredthsDb));
  return true;
}

// --------------------------------------------------------------- AudioMixer

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer() {
  for (AudioBuffer* b : buffers_) delete b;
}

AudioBuffer* AudioMixer::CreateBuffer(const AudioFormat& format, uint32_t bytes) {
  if ((format.channels != 1 && format.channels != 2) || format.bits != 16) return nullptr;
  if (format.rate < 1000 || format.rate > 384000) return nullptr;
  if (bytes == 0 || bytes % format.FrameBytes() != 0) return nullptr;
  auto* b = new AudioBuffer(this, format, bytes);
  if (format.rate != uint32_t(kAudioOutRate)) {
    b->resampler_ = std::make_unique<AudioBuffer::Resampler>();
    if (!b->resampler_->Init(format)) {
      delete b;
      return nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(mu_);
  buffers_.push_back(b);
  return b;
}

void AudioMixer::DestroyBuffer(AudioBuffer* buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = std::find(buffers_.begin(), buffers_.end(), buffer);
    if (it == buffers_.end()) return;
    buffers_.erase(it);
  }
  delete buffer;
}

// Takes up to `frames` frames at the cursor without wrapping: a pointer into
// the ring and the count. Advances the cursor and posts a wake for every
// notification offset whose byte is consumed.
const int16_t* AudioMixer::TakeRunLocked(AudioBuffer* b, int frames, int* got) {
  const uint32_t fb = b->frameBytes_;
  const uint32_t run = std::min<uint32_t>(uint32_t(frames), (b->bytes_ - b->pos_) / fb);
  const uint32_t from = b->pos_;
  const uint32_t to = from + run * fb;
  b->pos_ = to == b->bytes_ ? 0 : to;
  if (b->target_) {
    auto it = std::lower_bound(b->notify_.begin(), b->notify_.end(), from);
    for (; it != b->notify_.end() && *it < to; ++it) b->target_->Post();
  }
  *got = int(run);
  return reinterpret_cast<const int16_t*>(b->data_.data() + from);
}

namespace {

void Accumulate(float* acc, const int16_t* src, int frames, int channels, float gain) {
  if (gain == 0) return;
  if (channels == 2) {
    for (int i = 0; i < frames * 2; ++i) acc[i] += float(src[i]) * gain;
  } else {
    // A mono buffer plays centred: the same sample on both sides.
    for (int i = 0; i < frames; ++i) {
      const float v = float(src[i]) * gain;
      acc[2 * i] += v;
      acc[2 * i + 1] += v;
    }
  }
}

}  // namespace

void AudioMixer::RenderLocked(AudioBuffer* b, int frames) {
  const int ch = b->format_.channels;
  const float gain = b->gain_.load(std::memory_order_relaxed);
  if (!b->resampler_) {
    // Straight from the ring, run by run.
    for (int done = 0; done < frames;) {
      int got = 0;
      const int16_t* src = TakeRunLocked(b, frames - done, &got);
      Accumulate(acc_.data() + 2 * done, src, got, ch, gain);
      done += got;
    }
    return;
  }

  // Converted frames go straight into tmp_; what a conversion makes beyond
  // the request stays inside the resampler for the next mix.
  AudioBuffer::Resampler& r = *b->resampler_;
  tmp_.resize(size_t(frames) * ch);
  int have = 0;
  for (int pass = 0; have < frames && pass < 64; ++pass) {
    const int need = frames - have;
    int inFrames;
    if (pass == 0) {
      // Feed input in step with the output, a few frames ahead for the
      // filter, so one conversion covers the mix and nothing piles up.
      const uint64_t target =
          ((r.outTotal + uint64_t(frames)) * b->format_.rate + kAudioOutRate - 1) / kAudioOutRate +
          AudioBuffer::Resampler::kLookahead;
      inFrames = target > r.inTotal ? int(target - r.inTotal) : 0;
    } else {
      inFrames = int(int64_t(need) * b->format_.rate / kAudioOutRate) + 1;
    }
    r.inTotal += uint64_t(inFrames);
    const int16_t* in = nullptr;
    int got = 0;
    if (inFrames > 0) in = TakeRunLocked(b, inFrames, &got);
    if (got < inFrames) {
      // The request wraps around the ring: gather it.
      in_.resize(size_t(inFrames) * ch);
      std::memcpy(in_.data(), in, size_t(got) * ch * sizeof(int16_t));
      for (int n = got; n < inFrames; n += got) {
        const int16_t* more = TakeRunLocked(b, inFrames - n, &got);
        std::memcpy(in_.data() + size_t(n) * ch, more, size_t(got) * ch * sizeof(int16_t));
      }
      in = in_.data();
    }
    // A null input would flush the resampler, so always pass a buffer.
    const uint8_t* inp = reinterpret_cast<const uint8_t*>(in ? in : tmp_.data());
    uint8_t* outp = reinterpret_cast<uint8_t*>(tmp_.data() + size_t(have) * ch);
    const int made = r.ff->swr_convert(r.swr, &outp, need, &inp, inFrames);
    if (made < 0) break;
    have += made;
  }
  r.outTotal += uint64_t(frames);
  if (have < frames)
    std::memset(tmp_.data() + size_t(have) * ch, 0, size_t(frames - have) * ch * sizeof(int16_t));
  Accumulate(acc_.data(), tmp_.data(), frames, ch, gain);
}

void AudioMixer::Mix(int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(mu_);
  acc_.assign(size_t(frames) * 2, 0);
  for (AudioBuffer* b : buffers_)
    if (b->playing_) RenderLocked(b, frames);
  // Rounded to the nearest; whole-number sums (buffers at full volume) stay
  // exact.
  for (int i = 0; i < frames * 2; ++i) {
    const float v = std::clamp(acc_[i], -32768.0f, 32767.0f);
    out[i] = int16_t(int32_t(v + (v < 0 ? -0.5f : 0.5f)));
  }
}

}  // namespace plat
