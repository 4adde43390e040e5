#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/audio_kernels.h"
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

// Converts the buffer's rate to the output rate, into float frames on the
// 16-bit scale.
//
// A buffer at exactly half the output rate (22,050 Hz, most voices) is
// doubled by its own two-phase filter: every other output frame is the
// input frame itself, the frames between come from a 16-tap windowed sinc
// at half a sample. The taps are those libswresample builds for this ratio
// with the settings below (Kaiser window, beta 9, normalised on the
// whole-sample phase), and the start is mirrored as it does, so the result
// matches its output to within float rounding at a fraction of the cost.
// Other rates go through libswresample.
struct AudioBuffer::Resampler {
  static constexpr int kFilterSize = 16;
  static constexpr int kLinearInterp = 0;
  static constexpr int kLookahead = 16;  // input frames beyond the filter's need
  static constexpr int kHalfTaps = mixk::kHalfTaps;
  static_assert(kHalfTaps * 2 == kFilterSize);
  const FfmpegApi* ff = nullptr;
  SwrContext* swr = nullptr;
  bool doubling = false;
  int channels = 1;
  uint64_t inTotal = 0;   // frames fed since the last reset
  uint64_t outTotal = 0;  // frames asked for since the last reset
  // Doubling: the half-sample taps (symmetric, so only the first half) and
  // the input frames still needed, interleaved, the first of them being
  // input frame histStart (negative for the mirrored start).
  float taps[kHalfTaps] = {};
  std::vector<float> hist;
  int64_t histStart = 0;
  bool primed = false;

  ~Resampler() {
    if (ff) ff->swr_free(&swr);
  }

  bool Init(const AudioFormat& f) {
    channels = f.channels;
    if (uint64_t(f.rate) * 2 == uint64_t(kAudioOutRate)) {
      doubling = true;
      MakeTaps();
      return true;
    }
    ff = LoadFfmpeg(FfmpegPart::kResample);
    if (!ff) return false;
    AVChannelLayout layout;
    ff->av_channel_layout_default(&layout, f.channels);
    int rc = ff->swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, kAudioOutRate, &layout,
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
    if (swr) {
      ff->swr_close(swr);
      ff->swr_init(swr);
    }
    hist.clear();
    primed = false;
    inTotal = outTotal = 0;
  }

  static double BesselI0(double x) {
    double v = 1, t = 1, last = 0;
    x = x * x / 4;
    for (int i = 1; v != last && i < 100; ++i) {
      last = v;
      t *= x / (double(i) * i);
      v += t;
    }
    return v;
  }

  // sinc(d) * kaiser(d) for the tap at distance d = i - 7.5 from the output
  // time, over the window's value at the centre.
  void MakeTaps() {
    constexpr double kBeta = 9;
    const double norm = BesselI0(kBeta);
    for (int i = 0; i < kHalfTaps; ++i) {
      const double d = i - (kFilterSize - 1) / 2.0;
      const double w = 2 * d / kFilterSize;
      const double sinc = ((i % 2) ? -1.0 : 1.0) / (M_PI * d);
      taps[i] = float(sinc * BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - w * w))) / norm);
    }
  }

  // Appends `frames` input frames to the history; the first call after a
  // reset puts the mirror of the opening frames before them.
  void Append(const int16_t* in, int frames) {
    const size_t ch = size_t(channels);
    if (!primed && frames > 0) {
      primed = true;
      histStart = -kHalfTaps;
      for (int k = kHalfTaps; k >= 1; --k) {
        const int from = std::min(k, frames - 1);
        for (size_t c = 0; c < ch; ++c) hist.push_back(float(in[size_t(from) * ch + c]));
      }
    }
    const size_t at = hist.size();
    hist.resize(at + size_t(frames) * ch);
    mixk::ConvertS16(hist.data() + at, in, size_t(frames) * ch);
  }

  // Output frames [outTotal, outTotal + frames) into out, which has room for
  // frames + 2; returns where in out the first of them is (0 or 1). Output
  // frame 2n is input frame n, frame 2n + 1 lies half-way to the next.
  int Double(int frames, float* out);
};

int AudioBuffer::Resampler::Double(int frames, float* out) {
  const int ch = channels;
  const int64_t first = int64_t(outTotal) / 2;
  const int64_t last = (int64_t(outTotal) + frames - 1) / 2;
  // Input frame n is hist[(n - histStart) * ch]; pair n needs n - 7 .. n + 8.
  const float* x = hist.data() + (first - histStart) * ch;
  mixk::DoublePairs(out, x, int(last - first + 1), ch, taps);
  // Keep what the next pair's filter reaches back to.
  const int64_t keepFrom = (int64_t(outTotal) + frames) / 2 - (kHalfTaps - 1);
  if (keepFrom > histStart) {
    const size_t drop = std::min(hist.size(), size_t(keepFrom - histStart) * size_t(ch));
    hist.erase(hist.begin(), hist.begin() + long(drop));
    histStart = keepFrom;
  }
  return int(int64_t(outTotal) - first * 2);
}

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
  once_ = false;
  return true;
}

bool AudioBuffer::PlayOnce() {
  std::lock_guard<std::mutex> lock(mixer_->mu_);
  playing_ = true;
  once_ = true;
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
  if (to == b->bytes_ && b->once_) b->playing_ = false;
  if (b->target_) {
    auto it = std::lower_bound(b->notify_.begin(), b->notify_.end(), from);
    for (; it != b->notify_.end() && *it < to; ++it) b->target_->Post();
  }
  *got = int(run);
  return reinterpret_cast<const int16_t*>(b->data_.data() + from);
}

const int16_t* AudioMixer::TakeInputLocked(AudioBuffer* b, int frames) {
  int got = 0;
  const int16_t* in = TakeRunLocked(b, frames, &got);
  if (got == frames) return in;
  // The request wraps around the ring: gather it.
  const size_t ch = b->format_.channels;
  in_.resize(size_t(frames) * ch);
  std::memcpy(in_.data(), in, size_t(got) * ch * sizeof(int16_t));
  for (int n = got; n < frames; n += got) {
    if (!b->playing_) {  // a buffer played once ended: silence after it
      std::memset(in_.data() + size_t(n) * ch, 0, size_t(frames - n) * ch * sizeof(int16_t));
      break;
    }
    const int16_t* more = TakeRunLocked(b, frames - n, &got);
    std::memcpy(in_.data() + size_t(n) * ch, more, size_t(got) * ch * sizeof(int16_t));
  }
  return in_.data();
}

void AudioMixer::RenderLocked(AudioBuffer* b, int frames) {
  const int ch = b->format_.channels;
  const float gain = b->gain_.load(std::memory_order_relaxed);
  if (!b->resampler_) {
    // Straight from the ring, run by run.
    for (int done = 0; done < frames && b->playing_;) {
      int got = 0;
      const int16_t* src = TakeRunLocked(b, frames - done, &got);
      mixk::Accumulate(acc_.data() + 2 * done, src, got, ch, gain);
      done += got;
    }
    return;
  }

  AudioBuffer::Resampler& r = *b->resampler_;
  const uint32_t rate = b->format_.rate;
  // Feed input in step with the output, a few frames ahead for the filter,
  // so one conversion covers the mix and nothing piles up.
  const uint64_t target = ((r.outTotal + uint64_t(frames)) * rate + kAudioOutRate - 1) / kAudioOutRate +
                          AudioBuffer::Resampler::kLookahead;
  int inFrames = target > r.inTotal ? int(target - r.inTotal) : 0;
  tmp_.resize(size_t(frames + 2) * ch);

  if (r.doubling) {
    r.inTotal += uint64_t(inFrames);
    if (inFrames > 0) r.Append(TakeInputLocked(b, inFrames), inFrames);
    const int from = r.Double(frames, tmp_.data());
    r.outTotal += uint64_t(frames);
    mixk::Accumulate(acc_.data(), tmp_.data() + size_t(from) * ch, frames, ch, gain);
    return;
  }

  // Converted frames go straight into tmp_; what a conversion makes beyond
  // the request stays inside the resampler for the next mix.
  int have = 0;
  for (int pass = 0; have < frames && pass < 64; ++pass) {
    const int need = frames - have;
    if (pass > 0) inFrames = int(int64_t(need) * rate / kAudioOutRate) + 1;
    r.inTotal += uint64_t(inFrames);
    const int16_t* in = inFrames > 0 ? TakeInputLocked(b, inFrames) : nullptr;
    // A null input would flush the resampler, so always pass a buffer.
    const uint8_t* inp = in ? reinterpret_cast<const uint8_t*>(in) : reinterpret_cast<const uint8_t*>(tmp_.data());
    uint8_t* outp = reinterpret_cast<uint8_t*>(tmp_.data() + size_t(have) * ch);
    const int made = r.ff->swr_convert(r.swr, &outp, need, &inp, inFrames);
    if (made < 0) break;
    have += made;
  }
  r.outTotal += uint64_t(frames);
  if (have < frames) std::fill(tmp_.begin() + long(have) * ch, tmp_.begin() + long(frames) * ch, 0.0f);
  // libswresample answers on the unit scale.
  mixk::Accumulate(acc_.data(), tmp_.data(), frames, ch, gain * 32768.0f);
}

void AudioMixer::Mix(int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(mu_);
  acc_.assign(size_t(frames) * 2, 0);
  for (AudioBuffer* b : buffers_)
    if (b->playing_) RenderLocked(b, frames);
  // Rounded to the nearest; whole-number sums (buffers at full volume) stay
  // exact.
  mixk::SaturateToS16(out, acc_.data(), frames * 2);
}

}  // namespace plat
