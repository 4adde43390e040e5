#include "platform/movie.h"


#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <atomic>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/ffmpeg_lib.h"
#include "platform/hostfs.h"
#include "platform/window.h"

namespace plat {
namespace {

// Set once the libraries are loaded; they stay for the life of the process.
const FfmpegApi* g_ff = nullptr;

constexpr int kOutRate = 44100;
constexpr int kSegments = 8;
constexpr int kSegmentFrames = kOutRate / 10;  // 0.1 s: the ring holds 0.7 s ahead
constexpr size_t kVideoAhead = 12;             // frames decoded ahead of the clock
constexpr size_t kVideoMax = 64;               // beyond this the oldest frame is dropped...
constexpr int64_t kVideoMaxPixels = 64LL * 800 * 600;  // ...or beyond this many pixels
constexpr int kMaxSide = 2048;                 // larger pictures are refused
constexpr int kMaxBadPackets = 200;            // in a row: the rest of the file is lost
constexpr int kProbePackets = 4000;            // read at most to find the first picture
constexpr int kHeadlessWaitMs = 5000;
constexpr size_t kPcmAheadMax = size_t(kOutRate) * 2 * 4;  // samples: 4 s decoded ahead at most

struct QueuedFrame {
  AVFrame* frame;
  int64_t ms;
};

int64_t ToMs(int64_t ts, AVRational tb) { return g_ff->av_rescale_q(ts, tb, AVRational{1, 1000}); }

int Interrupted(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

// Tests hold the length scan to see the movie before its length is known.
std::mutex g_scanHoldMu;
std::condition_variable g_scanHoldCv;
bool g_scanHeld = false;

// The end of the last packet of the file, for a container that does not
// state its duration. -1 when nothing has a time stamp or when it was
// stopped.
int64_t ScanEndMs(const std::string& hostPath, std::atomic<bool>* stop) {
  {
    std::unique_lock<std::mutex> lock(g_scanHoldMu);
    g_scanHoldCv.wait(lock, [&] { return !g_scanHeld || stop->load(); });
  }
  AVFormatContext* fmt = g_ff->avformat_alloc_context();
  if (!fmt) return -1;
  fmt->interrupt_callback.callback = &Interrupted;
  fmt->interrupt_callback.opaque = stop;
  if (g_ff->avformat_open_input(&fmt, hostPath.c_str(), nullptr, nullptr) < 0) return -1;
  int64_t end = -1;
  if (g_ff->avformat_find_stream_info(fmt, nullptr) >= 0) {
    AVPacket* pkt = g_ff->av_packet_alloc();
    while (pkt && g_ff->av_read_frame(fmt, pkt) >= 0) {
      AVStream* st = fmt->streams[pkt->stream_index];
      const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
      if (ts != AV_NOPTS_VALUE) end = std::max(end, ToMs(ts + std::max<int64_t>(pkt->duration, 0), st->time_base));
      g_ff->av_packet_unref(pkt);
    }
    g_ff->av_packet_free(&pkt);
  }
  g_ff->avformat_close_input(&fmt);
  return stop->load() ? -1 : end;
}

}  // namespace

struct MovieWindow::Impl {
  ~Impl() {
    if (!g_ff) return;  // nothing was made
    for (auto& q : video) g_ff->av_frame_free(&q.frame);
    g_ff->av_frame_free(&frame);
    g_ff->av_packet_free(&pkt);
    g_ff->sws_freeContext(sws);
    g_ff->swr_free(&swr);
    g_ff->av_channel_layout_uninit(&swrLayout);
    g_ff->avcodec_free_context(&vctx);
    g_ff->avcodec_free_context(&actx);
    g_ff->avformat_close_input(&fmt);
  }

  // --- decoder side (the thread, or the opener before the thread starts) --
  bool DecodeMore();
  void SendAndReceive(AVCodecContext* ctx, const AVPacket* packet);
  void TakeVideoFrame();
  void TakeAudioFrame();
  bool ResetResampler(const AVFrame* f);
  void AppendPcm(const int16_t* data, int frames);
  void Finish();
  void FillSegment(int seg);
  void RefillAudio();
  void TopUpVideo();
  void Work();
  bool WaitForDecoder(std::unique_lock<std::mutex>& lock, int64_t now);

  // The movie's time. With a sound output it runs behind the program's
  // clock by the output's latency, so that the pictures meet the sound as
  // it is heard.
  int64_t Clock() const {
    if (!started) return 0;
    if (!playing) return frozenMs;
    const int64_t t = int64_t(fromMs) + int64_t(uint32_t(TimeMs() - playStartMs)) - latencyMs;
    return std::max<int64_t>(t, fromMs);
  }

  AVFormatContext* fmt = nullptr;
  int vs = -1, as = -1;
  AVCodecContext* vctx = nullptr;
  AVCodecContext* actx = nullptr;
  SwsContext* sws = nullptr;  // main thread only
  SwrContext* swr = nullptr;
  int swrFormat = -1, swrRate = 0;
  AVChannelLayout swrLayout{};
  AVPacket* pkt = nullptr;
  AVFrame* frame = nullptr;
  int64_t t0Ms = 0;          // container start time
  int64_t frameMs = 40;      // one frame's duration
  int64_t nextVideoMs = 0;   // for frames without a time stamp
  size_t videoMax = kVideoMax;
  int badPackets = 0;
  bool audioSeen = false;
  bool keepPcm = true;       // false without a sound output: only its length is kept
  int64_t dropPcm = 0;       // output frames still to skip
  std::vector<int16_t> convBuf;

  std::mutex mu;  // everything below
  std::condition_variable cv;
  std::deque<QueuedFrame> video;
  std::deque<int16_t> pcm;    // interleaved stereo, not yet in the ring
  int64_t pcmTotal = 0;       // output frames produced, silence lead included
  int64_t lastVideoEndMs = 0;
  bool eof = false;
  int64_t wantMs = -1;        // headless: the time a reader waits to see decoded

  // Playing; written by the main thread before the decoder thread starts
  // or read there only.
  bool started = false;
  bool playing = false;
  int32_t fromMs = 0;
  uint32_t playStartMs = 0;
  int64_t frozenMs = 0;
  int64_t latencyMs = 0;

  AudioBuffer* buffer = nullptr;
  uint32_t segBytes = 0;
  int nextSeg = 0;
  WakeSignal wake;
  std::thread thread;
  std::thread scanThread;  // finds the length of a file that does not state it
  std::atomic<bool> stopScan{false};
};

bool MovieWindow::Impl::ResetResampler(const AVFrame* f) {
  g_ff->swr_free(&swr);
  AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout in{};
  if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    g_ff->av_channel_layout_default(&in, f->ch_layout.nb_channels);
  else if (g_ff->av_channel_layout_copy(&in, &f->ch_layout) < 0)
    return false;
  const bool ok = in.nb_channels > 0 &&
                  g_ff->swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, kOutRate, &in, AVSampleFormat(f->format),
                                      f->sample_rate, 0, nullptr) >= 0 &&
                  g_ff->swr_init(swr) >= 0;
  g_ff->av_channel_layout_uninit(&in);
  if (!ok) {
    g_ff->swr_free(&swr);
    return false;
  }
  swrFormat = f->format;
  swrRate = f->sample_rate;
  g_ff->av_channel_layout_uninit(&swrLayout);
  g_ff->av_channel_layout_copy(&swrLayout, &f->ch_layout);
  return true;
}

void MovieWindow::Impl::AppendPcm(const int16_t* data, int frames) {
  if (frames <= 0) return;
  if (dropPcm > 0) {
    const int64_t skip = std::min<int64_t>(dropPcm, frames);
    dropPcm -= skip;
    data += skip * 2;
    frames -= int(skip);
  }
  std::lock_guard<std::mutex> lock(mu);
  pcmTotal += frames;
  if (!keepPcm) return;
  if (data)
    pcm.insert(pcm.end(), data, data + size_t(frames) * 2);
  else
    pcm.insert(pcm.end(), size_t(frames) * 2, int16_t(0));
}

void MovieWindow::Impl::TakeAudioFrame() {
  if (!audioSeen) {
    audioSeen = true;
    // Sound that starts after the container's start is led in by silence,
    // sound that starts before it is cut, so both stay on the same clock.
    const int64_t ts = frame->best_effort_timestamp;
    if (ts != AV_NOPTS_VALUE) {
      const int64_t ms = ToMs(ts, fmt->streams[as]->time_base) - t0Ms;
      if (ms > 0 && ms < 10000)
        AppendPcm(nullptr, int(ms * kOutRate / 1000));
      else if (ms < 0 && ms > -10000)
        dropPcm += -ms * kOutRate / 1000;
    }
  }
  if (!swr || frame->format != swrFormat || frame->sample_rate != swrRate ||
      g_ff->av_channel_layout_compare(&frame->ch_layout, &swrLayout) != 0) {
    if (frame->sample_rate <= 0 || !ResetResampler(frame)) return;
  }
  const int room = g_ff->swr_get_out_samples(swr, frame->nb_samples);
  if (room <= 0) return;
  convBuf.resize(size_t(room) * 2);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(convBuf.data())};
  const int got = g_ff->swr_convert(swr, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (got > 0) AppendPcm(convBuf.data(), got);
}

void MovieWindow::Impl::TakeVideoFrame() {
  if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide) return;
  const int64_t ts = frame->best_effort_timestamp;
  int64_t ms = ts != AV_NOPTS_VALUE ? ToMs(ts, fmt->streams[vs]->time_base) - t0Ms : nextVideoMs;
  if (ms < 0) ms = 0;
  nextVideoMs = ms + frameMs;
  AVFrame* f = g_ff->av_frame_alloc();
  if (!f) return;
  g_ff->av_frame_move_ref(f, frame);
  std::lock_guard<std::mutex> lock(mu);
  if (video.size() >= videoMax) {
    // Nobody is taking the frames (the window is blocked): the oldest is late.
    g_ff->av_frame_free(&video.front().frame);
    video.pop_front();
  }
  video.push_back(QueuedFrame{f, ms});
  lastVideoEndMs = std::max(lastVideoEndMs, ms + frameMs);
}

void MovieWindow::Impl::SendAndReceive(AVCodecContext* ctx, const AVPacket* packet) {
  const int sent = g_ff->avcodec_send_packet(ctx, packet);
  if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN)) {
    ++badPackets;
    return;
  }
  for (;;) {
    const int r = g_ff->avcodec_receive_frame(ctx, frame);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ++badPackets;
      break;
    }
    badPackets = 0;
    if (ctx == vctx)
      TakeVideoFrame();
    else
      TakeAudioFrame();
    g_ff->av_frame_unref(frame);
  }
}

void MovieWindow::Impl::Finish() {
  if (vctx) SendAndReceive(vctx, nullptr);
  if (actx) SendAndReceive(actx, nullptr);
  if (swr) {
    const int room = g_ff->swr_get_out_samples(swr, 0);
    if (room > 0) {
      convBuf.resize(size_t(room) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(convBuf.data())};
      const int got = g_ff->swr_convert(swr, out, room, nullptr, 0);
      if (got > 0) AppendPcm(convBuf.data(), got);
    }
  }
  std::lock_guard<std::mutex> lock(mu);
  eof = true;
  cv.notify_all();
}

// One packet; false once the file is at its end (or lost to errors).
bool MovieWindow::Impl::DecodeMore() {
  {
    std::lock_guard<std::mutex> lock(mu);
    if (eof) return false;
  }
  const int r = g_ff->av_read_frame(fmt, pkt);
  if (r < 0) {
    if (r != AVERROR_EOF) std::fprintf(stderr, "movie: read error %d, playing what was decoded\n", r);
    Finish();
    return false;
  }
  if (pkt->stream_index == vs && vctx)
    SendAndReceive(vctx, pkt);
  else if (pkt->stream_index == as && actx)
    SendAndReceive(actx, pkt);
  g_ff->av_packet_unref(pkt);
  if (badPackets > kMaxBadPackets) {
    std::fprintf(stderr, "movie: the stream does not decode, ending it\n");
    Finish();
    return false;
  }
  return true;
}

void MovieWindow::Impl::FillSegment(int seg) {
  const size_t need = size_t(kSegmentFrames) * 2;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mu);
      if (pcm.size() >= need || eof) break;
    }
    if (!DecodeMore()) break;
  }
  std::vector<int16_t> out(need, 0);  // what the file does not fill is silence
  {
    std::lock_guard<std::mutex> lock(mu);
    const size_t n = std::min(need, pcm.size());
    std::copy(pcm.begin(), pcm.begin() + std::ptrdiff_t(n), out.begin());
    pcm.erase(pcm.begin(), pcm.begin() + std::ptrdiff_t(n));
  }
  buffer->Write(uint32_t(seg) * segBytes, out.data(), segBytes);
}

// Refills every segment the play cursor has left since the last call.
void MovieWindow::Impl::RefillAudio() {
  const int playSeg = int(buffer->Position() / segBytes) % kSegments;
  while (nextSeg != playSeg) {
    FillSegment(nextSeg);
    nextSeg = (nextSeg + 1) % kSegments;
  }
}

// Decodes ahead: a few pictures, or for a movie without pictures a second
// of sound.
void MovieWindow::Impl::TopUpVideo() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mu);
      // Sound read ahead along with the pictures is bounded as well.
      if (eof || pcm.size() > kPcmAheadMax) break;
      // ...but never short of the time a waiting reader asked for.
      if (vs >= 0 ? video.size() >= kVideoAhead && video.back().ms > wantMs
                  : pcm.size() >= size_t(kOutRate) * 2 && pcmTotal * 1000 / kOutRate > wantMs)
        break;
    }
    if (!DecodeMore()) break;
  }
}

// Headless only: waits until the decoder has gone past `now` (or the end),
// so that what is due at `now` is known whatever the thread's pace. True
// when it waited and got there.
bool MovieWindow::Impl::WaitForDecoder(std::unique_lock<std::mutex>& lock, int64_t now) {
  if (!Headless()) return false;
  auto past = [&] {
    if (eof || pcm.size() > kPcmAheadMax) return true;  // or the decoder cannot go on yet
    if (vs >= 0) return !video.empty() && video.back().ms > now;
    return pcmTotal * 1000 / kOutRate > now;
  };
  if (past()) return false;
  wantMs = now;
  wake.Post();
  return cv.wait_for(lock, std::chrono::milliseconds(kHeadlessWaitMs), past);
}

void MovieWindow::Impl::Work() {
  if (buffer) RefillAudio();
  TopUpVideo();
  std::lock_guard<std::mutex> lock(mu);
  cv.notify_all();
}

MovieWindow::MovieWindow() : impl_(std::make_unique<Impl>()) {}

MovieWindow::~MovieWindow() {
  impl_->wake.Quit();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->stopScan = true;
  {
    std::lock_guard<std::mutex> lock(g_scanHoldMu);
    g_scanHoldCv.notify_all();
  }
  if (impl_->scanThread.joinable()) impl_->scanThread.join();
  if (buffer_) {
    buffer_->Stop();
    mixer_->DestroyBuffer(buffer_);
  }
}

void MovieWindow::ThreadProc() {
  while (impl_->wake.Wait() == WakeSignal::kWake) impl_->Work();
}

std::unique_ptr<MovieWindow> MovieWindow::Create(HWND parent, const std::string& virtPath, AudioMixer* mixer) {
  std::string host;
  if (!ResolveExistingPath(virtPath, &host) || ProbePath(virtPath) != kPathFile) return nullptr;
  if (!g_ff && !(g_ff = LoadFfmpeg(FfmpegPart::kMovie))) return nullptr;

  std::unique_ptr<MovieWindow> m(new MovieWindow());
  Impl& d = *m->impl_;
  m->parent_ = parent;
  if (g_ff->avformat_open_input(&d.fmt, host.c_str(), nullptr, nullptr) < 0) return nullptr;
  if (g_ff->avformat_find_stream_info(d.fmt, nullptr) < 0) return nullptr;

  auto open = [&](AVMediaType type, int* index) -> AVCodecContext* {
    const AVCodec* codec = nullptr;
    const int s = g_ff->av_find_best_stream(d.fmt, type, -1, -1, &codec, 0);
    if (s < 0 || !codec) return nullptr;
    AVCodecContext* ctx = g_ff->avcodec_alloc_context3(codec);
    if (!ctx || g_ff->avcodec_parameters_to_context(ctx, d.fmt->streams[s]->codecpar) < 0 ||
        g_ff->avcodec_open2(ctx, codec, nullptr) < 0) {
      g_ff->avcodec_free_context(&ctx);
      return nullptr;
    }
    *index = s;
    return ctx;
  };
  d.vctx = open(AVMEDIA_TYPE_VIDEO, &d.vs);
  d.actx = open(AVMEDIA_TYPE_AUDIO, &d.as);
  if (!d.vctx) d.vs = -1;
  if (!d.actx) d.as = -1;
  if (!d.vctx && !d.actx) return nullptr;
  if (d.vctx) {
    const int w = d.vctx->width, h = d.vctx->height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    d.videoMax = size_t(std::clamp<int64_t>(kVideoMaxPixels / (int64_t(w) * h), int64_t(kVideoAhead), int64_t(kVideoMax)));
    const AVRational rate = g_ff->av_guess_frame_rate(d.fmt, d.fmt->streams[d.vs], nullptr);
    if (rate.num > 0 && rate.den > 0) d.frameMs = std::max<int64_t>(1, g_ff->av_rescale(1000, rate.den, rate.num));
  }
  d.pkt = g_ff->av_packet_alloc();
  d.frame = g_ff->av_frame_alloc();
  if (!d.pkt || !d.frame) return nullptr;
  if (d.fmt->start_time != AV_NOPTS_VALUE) d.t0Ms = d.fmt->start_time / 1000;

  // A length guessed from the bit rate is no length the file states.
  if (d.fmt->duration != AV_NOPTS_VALUE && d.fmt->duration >= 1000 &&
      d.fmt->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
    m->lengthMs_ = int32_t(std::clamp<int64_t>(d.fmt->duration / 1000, 0, INT32_MAX));
  } else {
    // Reading the whole file for its end takes a while: done aside, the
    // length stays unknown (the largest) until then, and decoding to the
    // end still ends the movie.
    m->lengthMs_ = kLengthUnknown;
    MovieWindow* self = m.get();
    d.scanThread = std::thread([self, host, t0 = d.t0Ms] {
      const int64_t end = ScanEndMs(host, &self->impl_->stopScan);
      if (end >= 0) self->lengthMs_ = int32_t(std::clamp<int64_t>(end - t0, 0, INT32_MAX));
    });
  }

  // It must decode: the first picture, or for a movie without pictures the
  // first sound.
  for (int n = 0; n < kProbePackets; ++n) {
    {
      std::lock_guard<std::mutex> lock(d.mu);
      if (d.vs >= 0 ? !d.video.empty() : d.pcmTotal > 0) break;
    }
    if (!d.DecodeMore()) break;
  }
  {
    std::lock_guard<std::mutex> lock(d.mu);
    if (d.vs >= 0 ? d.video.empty() : d.pcmTotal == 0) return nullptr;
    if (!d.video.empty()) {
      m->width_ = d.video.front().frame->width;
      m->height_ = d.video.front().frame->height;
    }
  }

  if (mixer && d.as >= 0) {
    AudioFormat af;
    af.channels = 2;
    af.rate = kOutRate;
    af.bits = 16;
    d.segBytes = uint32_t(kSegmentFrames) * af.FrameBytes();
    AudioBuffer* b = mixer->CreateBuffer(af, d.segBytes * kSegments);
    if (b) {
      uint32_t offsets[kSegments];
      for (int k = 0; k < kSegments; ++k) offsets[k] = d.segBytes * uint32_t(k);
      b->SetVolume(kAudioVolumeMax);
      if (b->SetNotifications(offsets, kSegments, &d.wake)) {
        m->mixer_ = mixer;
        m->buffer_ = b;
        d.buffer = b;
        d.latencyMs = mixer->OutputLatencyMs();
      } else {
        mixer->DestroyBuffer(b);
      }
    }
  }
  if (!d.buffer) {
    // Nothing will play the sound: it is decoded for its length only.
    std::lock_guard<std::mutex> lock(d.mu);
    d.keepPcm = false;
    d.pcm.clear();
  }
  return m;
}

void SetMovieLengthScanHeld(bool held) {
  std::lock_guard<std::mutex> lock(g_scanHoldMu);
  g_scanHeld = held;
  g_scanHoldCv.notify_all();
}

bool MovieWindow::PlayFrom(int32_t fromMs) {
  Impl& d = *impl_;
  if (d.started) return false;
  d.fromMs = std::max<int32_t>(0, fromMs);
  {
    // The sound before the start is not played.
    std::lock_guard<std::mutex> lock(d.mu);
    int64_t skip = int64_t(d.fromMs) * kOutRate / 1000;
    const int64_t have = int64_t(d.pcm.size() / 2);
    const int64_t now = std::min(skip, have);
    d.pcm.erase(d.pcm.begin(), d.pcm.begin() + std::ptrdiff_t(now * 2));
    skip -= now;
    d.dropPcm += skip;
  }
  if (d.buffer) {
    for (int seg = 0; seg < kSegments; ++seg) d.FillSegment(seg);
    d.nextSeg = 0;
  }
  d.started = true;
  d.playing = true;
  d.playStartMs = TimeMs();
  if (d.buffer) d.buffer->Play();
  d.thread = std::thread([this] { ThreadProc(); });
  d.wake.Post();
  return true;
}

int32_t MovieWindow::Position() {
  Impl& d = *impl_;
  if (!d.started) return 0;
  const int64_t now = d.Clock();
  bool done;
  {
    std::unique_lock<std::mutex> lock(d.mu);
    d.WaitForDecoder(lock, now);
    const int64_t soundEnd = d.as >= 0 ? d.pcmTotal * 1000 / kOutRate : 0;
    // A last frame whose time has passed unseen is as good as shown.
    done = d.eof && now >= d.lastVideoEndMs && now >= soundEnd;
  }
  const int32_t length = lengthMs_.load();
  if (done) return length;
  // Short of the end mark until the last frame has really had its time.
  const int64_t cap = std::max<int64_t>(0, int64_t(length) - 17);
  return int32_t(std::clamp<int64_t>(now, 0, cap));
}

void MovieWindow::Refresh() {
  Impl& d = *impl_;
  if (!d.playing || d.vs < 0) return;
  const int64_t now = d.Clock();
  AVFrame* newest = nullptr;
  {
    std::unique_lock<std::mutex> lock(d.mu);
    bool took = false;
    for (;;) {
      while (!d.video.empty() && d.video.front().ms <= now) {
        g_ff->av_frame_free(&newest);
        newest = d.video.front().frame;
        d.video.pop_front();
        took = true;
      }
      if (!d.video.empty() || !d.WaitForDecoder(lock, now)) break;
    }
    if (took) d.wake.Post();  // room for more
  }
  if (!newest) return;
  const int w = newest->width, h = newest->height;
  d.sws = g_ff->sws_getCachedContext(d.sws, w, h, AVPixelFormat(newest->format), w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                               nullptr, nullptr, nullptr);
  if (d.sws) {
    picture_.assign(size_t(w) * size_t(h), 0);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(picture_.data()), nullptr, nullptr, nullptr};
    int pitch[4] = {w * 4, 0, 0, 0};
    g_ff->sws_scale(d.sws, newest->data, newest->linesize, 0, h, dst, pitch);
    width_ = w;
    height_ = h;
    ++framesShown_;
    if (parent_) BlitToWindow(parent_, 0, 0, w, h, picture_.data(), w, h, w * 4, 0, 0);
  }
  g_ff->av_frame_free(&newest);
}

void MovieWindow::Stop() {
  Impl& d = *impl_;
  if (!d.playing) return;
  d.frozenMs = d.Clock();
  d.playing = false;
  if (buffer_) buffer_->Stop();
}

}  // namespace plat
