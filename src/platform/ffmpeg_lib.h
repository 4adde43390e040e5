// FFmpeg, loaded when it is first needed rather than mapped at start: the
// libraries and everything they pull in cost the start of every run, and
// most runs play no movie. The resampling part (libavutil, libswresample)
// comes in with the first sound at a rate other than the output's, the rest
// with the first movie.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat {

#define KORV_FF_RESAMPLE(X)                                                                          \
  X(av_log_set_level) X(av_channel_layout_default) X(av_channel_layout_copy) X(av_channel_layout_uninit) \
  X(av_channel_layout_compare) X(av_opt_set_int) X(av_opt_set_sample_fmt) X(av_rescale_q) X(av_rescale)  \
  X(av_frame_alloc) X(av_frame_free) X(av_frame_move_ref) X(av_frame_unref) X(swr_alloc_set_opts2)       \
  X(swr_init) X(swr_close) X(swr_free) X(swr_convert) X(swr_get_out_samples)
#define KORV_FF_MOVIE(X)                                                                            \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(avcodec_alloc_context3)                   \
  X(avcodec_free_context) X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_send_packet)    \
  X(avcodec_receive_frame) X(avformat_alloc_context) X(avformat_open_input) X(avformat_find_stream_info) X(avformat_close_input) \
  X(av_read_frame) X(av_find_best_stream) X(av_guess_frame_rate) X(sws_getCachedContext) X(sws_scale)  \
  X(sws_freeContext)

// The entry points used, each named after its function.
struct FfmpegApi {
#define KORV_FF_MEMBER(name) decltype(&::name) name = nullptr;
  KORV_FF_RESAMPLE(KORV_FF_MEMBER)
  KORV_FF_MOVIE(KORV_FF_MEMBER)
#undef KORV_FF_MEMBER
};

enum class FfmpegPart { kResample, kMovie };

// Loads the libraries of that part (once; any thread). Null when they cannot
// be loaded, which is said once on stderr; the resampling entries of a
// loaded movie part are there too.
const FfmpegApi* LoadFfmpeg(FfmpegPart part);

// Whether the movie libraries have been loaded in this process.
bool FfmpegMovieLoaded();

}  // namespace plat
