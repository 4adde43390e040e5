/*
 * Encodes a short test clip with libavcodec and muxes it with libavformat. WriteClip sets up an
 * Output with a video stream, a sound stream or both, then feeds pictures and sound blocks by
 * turns to Drain, which passes the encoder's packets to the muxer. Once the encoders are flushed
 * and the trailer is written, the file is closed, and StateLength may then patch the stated
 * duration in place.
 */
#include "moviegen/moviegen.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstring>
#include <fstream>
#include <iterator>

namespace moviegen {
namespace {

// Owns the libav objects of one clip, so WriteClip's early returns release them. The free calls
// accept null members; the file is closed before oc goes, as oc holds the handle.
struct Output {
  AVFormatContext* oc = nullptr;
  AVCodecContext* vctx = nullptr;
  AVCodecContext* actx = nullptr;
  AVStream* vst = nullptr;
  AVStream* ast = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* pkt = nullptr;
  ~Output() {
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&vctx);
    avcodec_free_context(&actx);
    if (oc) {
      if (oc->pb) avio_closep(&oc->pb);
      avformat_free_context(oc);
    }
  }
};

// Sends one frame and writes out the packets it yields, perhaps none. A null f flushes the
// encoder: EAGAIN ends a normal call, EOF a flush, and both count as success.
bool Drain(Output& o, AVCodecContext* ctx, AVStream* st, const AVFrame* f) {
  if (avcodec_send_frame(ctx, f) < 0) return false;
  for (;;) {
    const int r = avcodec_receive_packet(ctx, o.pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The muxer may replace the stream's time base when the header is written, so times are
    // converted here: at 25 fps with a stream base of 1/90000, pts 1 becomes 3600.
    av_packet_rescale_ts(o.pkt, ctx->time_base, st->time_base);
    o.pkt->stream_index = st->index;
    if (av_interleaved_write_frame(o.oc, o.pkt) < 0) return false;
  }
}

// Limited-range values: black gives 16, 128, 128 and white 235, 128, 128, so the results fit a
// byte.
void Yuv(uint32_t rgb, int* y, int* u, int* v) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  *y = int(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
  *u = int(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
  *v = int(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
}

// One picture of the callback, converted to the frame's planes (chroma
// from the top-left pixel of each 2x2 block).
void DrawPicture(const ClipSpec& spec, int frame, std::vector<uint32_t>& rgb, AVFrame* f) {
  // The buffer is reused, so clearing it keeps the last picture from showing through where the
  // callback draws nothing.
  std::fill(rgb.begin(), rgb.end(), 0u);
  spec.picture(frame, rgb.data());
  for (int row = 0; row < spec.height; ++row) {
    uint8_t* yp = f->data[0] + row * f->linesize[0];
    const uint32_t* src = rgb.data() + size_t(row) * size_t(spec.width);
    for (int x = 0; x < spec.width; ++x) {
      int y, u, v;
      Yuv(src[x], &y, &u, &v);
      yp[x] = uint8_t(y);
      if ((row & 1) == 0 && (x & 1) == 0 && row / 2 < (spec.height + 1) / 2) {
        f->data[1][(row / 2) * f->linesize[1] + x / 2] = uint8_t(u);
        f->data[2][(row / 2) * f->linesize[2] + x / 2] = uint8_t(v);
      }
    }
  }
}

// Overwrites the segment's Duration element (an 8-byte float in the
// default millisecond scale).
bool StateLength(const std::string& hostPath, int ms) {
  std::fstream f(hostPath, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  const size_t at = bytes.find("\x44\x89\x88");
  if (!f || at == std::string::npos) return false;
  const double value = ms;
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  char be[8];
  for (int i = 0; i < 8; ++i) be[i] = char(bits >> (56 - 8 * i));
  f.clear();
  // Skips the three matched bytes and overwrites the eight after them, most significant first, so
  // the file keeps its size; 1000 ms is stored as hex 40 8F 40 and five zero bytes.
  f.seekp(std::streamoff(at + 3));
  f.write(be, 8);
  return bool(f);
}

}  // namespace

bool WriteClip(const std::string& hostPath, const ClipSpec& spec) {
  // The encoder's notes on buffer sizes and clipped coefficients are not
  // the reader's business; errors still show.
  av_log_set_level(AV_LOG_ERROR);
  Output o;
  if (avformat_alloc_output_context2(&o.oc, nullptr, spec.container.c_str(), hostPath.c_str()) < 0) return false;
  o.frame = av_frame_alloc();
  o.pkt = av_packet_alloc();
  if (!o.frame || !o.pkt) return false;
  int totalFrames = 0;
  for (const ColourRun& run : spec.runs) totalFrames += run.frames;

  if (totalFrames > 0) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return false;
    o.vctx = avcodec_alloc_context3(codec);
    o.vctx->width = spec.width;
    o.vctx->height = spec.height;
    o.vctx->time_base = AVRational{1, spec.fps};
    o.vctx->framerate = AVRational{spec.fps, 1};
    o.vctx->pix_fmt = AV_PIX_FMT_YUV420P;
    o.vctx->bit_rate = 1500000;
    o.vctx->gop_size = 12;
    o.vctx->max_b_frames = 0;
    if (avcodec_open2(o.vctx, codec, nullptr) < 0) return false;
    o.vst = avformat_new_stream(o.oc, nullptr);
    avcodec_parameters_from_context(o.vst->codecpar, o.vctx);
    o.vst->time_base = o.vctx->time_base;
  }
  if (spec.sampleRate > 0) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return false;
    o.actx = avcodec_alloc_context3(codec);
    o.actx->sample_fmt = AV_SAMPLE_FMT_S16;
    o.actx->sample_rate = spec.sampleRate;
    av_channel_layout_default(&o.actx->ch_layout, spec.channels);
    o.actx->bit_rate = 128000;
    o.actx->time_base = AVRational{1, spec.sampleRate};
    if (avcodec_open2(o.actx, codec, nullptr) < 0) return false;
    o.ast = avformat_new_stream(o.oc, nullptr);
    avcodec_parameters_from_context(o.ast->codecpar, o.actx);
    o.ast->time_base = o.actx->time_base;
  }
  if (!o.vctx && !o.actx) return false;
  if (avio_open(&o.oc->pb, hostPath.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(o.oc, nullptr) < 0) return false;

  // Lengths are whole milliseconds: 50 frames at 25 fps give 2000 ms, hence 96000 samples at 48000
  // Hz. A clip without frames needs soundMs set, or it gets no samples.
  const int64_t soundMs = spec.soundMs >= 0 ? spec.soundMs : int64_t(totalFrames) * 1000 / spec.fps;
  const int64_t soundSamples = o.actx ? soundMs * spec.sampleRate / 1000 : 0;
  int64_t samplesDone = 0;
  int videoDone = 0, runIndex = 0, inRun = 0;
  AVFrame* af = nullptr;
  if (o.actx) {
    af = av_frame_alloc();
    af->format = o.actx->sample_fmt;
    af->sample_rate = o.actx->sample_rate;
    av_channel_layout_copy(&af->ch_layout, &o.actx->ch_layout);
    // The encoder fixes its block size when opened, 1152 samples for layer II, so this must follow
    // avcodec_open2.
    af->nb_samples = o.actx->frame_size;
    if (av_frame_get_buffer(af, 0) < 0) return false;
  }
  std::vector<uint32_t> rgb(spec.picture ? size_t(spec.width) * size_t(spec.height) : 0);
  bool ok = true;
  while (ok && (videoDone < totalFrames || samplesDone < soundSamples)) {
    // Whichever stream is behind goes next, so the file is interleaved.
    const double vt = double(videoDone) / spec.fps;
    const double at = o.actx ? double(samplesDone) / spec.sampleRate : 1e9;
    // Ties go to the picture. At 25 fps and 48000 Hz, picture 0 is followed by two sound blocks,
    // which bring the sound to 0.048 s, and then by picture 1 at 0.04 s. Without sound, at is 1e9,
    // so the picture goes next.
    if (videoDone < totalFrames && (samplesDone >= soundSamples || vt <= at)) {
      // A loop rather than a single test, so that runs of zero frames are stepped over.
      while (inRun >= spec.runs[size_t(runIndex)].frames) {
        ++runIndex;
        inRun = 0;
      }
      int y, u, v;
      Yuv(spec.runs[size_t(runIndex)].rgb, &y, &u, &v);
      o.frame->format = AV_PIX_FMT_YUV420P;
      o.frame->width = spec.width;
      o.frame->height = spec.height;
      if (!o.frame->data[0] && av_frame_get_buffer(o.frame, 0) < 0) return false;
      // The encoder may still hold a reference to the last frame's buffer; this gives a private
      // copy before it is repainted.
      av_frame_make_writable(o.frame);
      if (spec.picture) {
        DrawPicture(spec, videoDone, rgb, o.frame);
      } else {
      for (int row = 0; row < spec.height; ++row) std::fill_n(o.frame->data[0] + row * o.frame->linesize[0], spec.width, uint8_t(y));
      for (int row = 0; row < spec.height / 2; ++row) {
        std::fill_n(o.frame->data[1] + row * o.frame->linesize[1], spec.width / 2, uint8_t(u));
        std::fill_n(o.frame->data[2] + row * o.frame->linesize[2], spec.width / 2, uint8_t(v));
      }
      }
      o.frame->pts = videoDone;
      ok = Drain(o, o.vctx, o.vst, o.frame);
      ++videoDone;
      ++inRun;
    } else {
      av_frame_make_writable(af);
      auto* s = reinterpret_cast<int16_t*>(af->data[0]);
      for (int i = 0; i < af->nb_samples; ++i) {
        const int64_t n = samplesDone + i;
        int16_t value = 0;
        // The last block is padded with silence: 96000 samples take 84 blocks, the last holding
        // 384 of them and 768 zeros.
        if (n < soundSamples) {
          value = spec.sound ? int16_t(std::clamp(spec.sound(n, spec.sampleRate), -32768, 32767))
                             : int16_t(std::lround(8000.0 * std::sin(2 * M_PI * spec.toneHz * double(n) / spec.sampleRate)));
        }
        for (int c = 0; c < spec.channels; ++c) s[i * spec.channels + c] = value;
      }
      af->pts = samplesDone;
      ok = Drain(o, o.actx, o.ast, af);
      samplesDone += af->nb_samples;
    }
  }
  av_frame_free(&af);
  if (ok && o.vctx) ok = Drain(o, o.vctx, o.vst, nullptr);
  if (ok && o.actx) ok = Drain(o, o.actx, o.ast, nullptr);
  if (ok) ok = av_write_trailer(o.oc) >= 0;
  if (ok && o.oc->pb) avio_closep(&o.oc->pb);
  // Runs after the file is closed, since it reopens the path and needs the muxer's bytes on disk.
  if (ok && spec.statedMs >= 0) ok = StateLength(hostPath, spec.statedMs);
  return ok;
}

}  // namespace moviegen
