/*
 * Opens FFmpeg's shared libraries with dlopen and fills one process-wide table of function
 * pointers from them. LoadFfmpeg takes the lock and leaves the work to LoadPart, which opens a
 * part's libraries, looks up its entries and remembers the outcome. The movie part brings in the
 * resampling part first, and both fill the same table.
 */
#include "platform/ffmpeg_lib.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// The names the libraries this was built against go by.
#define KORV_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
const char* const kResampleLibs[] = {KORV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
                                     KORV_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR)};
const char* const kMovieLibs[] = {KORV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
                                  KORV_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
                                  KORV_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR)};
#undef KORV_SONAME

struct Loader {
  std::mutex mu;
  FfmpegApi api;
  // Index 0 is the resampling part, 1 the movie part; mu guards both arrays.
  bool tried[2] = {false, false};
  bool loaded[2] = {false, false};
  std::vector<void*> handles;
};

Loader& L() {
  static Loader* l = new Loader;  // kept to the end: the libraries stay mapped
  return *l;
}

template <size_t N>
bool Open(Loader& l, const char* const (&names)[N]) {
  for (const char* name : names) {
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      std::fprintf(stderr, "movie: cannot load %s (%s); install FFmpeg's libraries\n", name, dlerror());
      return false;
    }
    l.handles.push_back(h);
  }
  return true;
}

// Each entry from whichever loaded library has it.
template <typename Fn>
bool Find(Loader& l, const char* name, Fn& out) {
  for (void* h : l.handles) {
    if (void* p = dlsym(h, name)) {
      out = reinterpret_cast<Fn>(p);
      return true;
    }
  }
  std::fprintf(stderr, "movie: FFmpeg has no %s\n", name);
  return false;
}

// The caller holds l.mu. The lock is not taken here because the movie part calls this again and
// std::mutex is not recursive.
bool LoadPart(Loader& l, FfmpegPart part) {
  const int i = part == FfmpegPart::kMovie ? 1 : 0;
  if (l.tried[i]) return l.loaded[i];
  // Set before the attempt, so a failure is final: later calls return false without retrying or
  // printing again.
  l.tried[i] = true;
  bool ok = true;
  if (part == FfmpegPart::kMovie) ok = LoadPart(l, FfmpegPart::kResample) && Open(l, kMovieLibs);
  else ok = Open(l, kResampleLibs);
// Once ok is false the remaining look-ups are skipped, so one missing entry prints one message.
#define KORV_FF_FIND(name) ok = ok && Find(l, #name, l.api.name);
  if (part == FfmpegPart::kMovie) {
    KORV_FF_MOVIE(KORV_FF_FIND)
  } else {
    KORV_FF_RESAMPLE(KORV_FF_FIND)
  }
#undef KORV_FF_FIND
  if (ok && part == FfmpegPart::kResample) l.api.av_log_set_level(AV_LOG_ERROR);
  l.loaded[i] = ok;
  return ok;
}

}  // namespace

const FfmpegApi* LoadFfmpeg(FfmpegPart part) {
  Loader& l = L();
  std::lock_guard<std::mutex> lock(l.mu);
  // Callers use the table after the lock is gone; a later movie load writes only the movie
  // entries, leaving the resampling pointers unchanged.
  return LoadPart(l, part) ? &l.api : nullptr;
}

bool FfmpegMovieLoaded() {
  Loader& l = L();
  std::lock_guard<std::mutex> lock(l.mu);
  return l.loaded[1];
}

}  // namespace plat
