// A stored Ogg member: opened, decoded to the end, sought to places the
// input picks, its position and times asked for.
#include <vector>

#include "assets/packfile.h"
#include "fuzz_util.h"
#include "sound/ogg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const int fd = fuzz::MemFile(data, size);
  auto* handle = new SPackHandle;
  handle->fd = dup(fd);
  handle->size = static_cast<uint32_t>(size);
  COggDecoder dec;
  if (!dec.OpenHandle(handle, 0, static_cast<uint32_t>(size))) return 0;
  SPcmFormat f;
  dec.GetFormat(&f);
  fuzz::Expect(f.channels >= 1 && f.blockAlign == f.channels * 2);
  static std::vector<char> pcm(1 << 16);
  // Decoding ends: a bound on the bytes a stream of this size may give
  // keeps a hostile one from running for ever.
  int64_t total = 0;
  for (int rounds = 0; rounds < 4096 && !dec.IsEof(); ++rounds) {
    int got = 0;
    fuzz::Expect(dec.Read(pcm.data(), static_cast<int>(pcm.size()), &got));
    fuzz::Expect(got >= 0 && got <= static_cast<int>(pcm.size()) && got % f.blockAlign == 0);
    total += got;
  }
  const int samples = dec.GetTotalSamples();
  const int targets[] = {0, samples / 2, samples > 0 ? samples - 1 : 0, samples, samples + 1,
                         static_cast<int>(size % 99991)};
  for (int at : targets) {
    if (dec.Seek(at)) {
      fuzz::Expect(dec.Tell() >= 0);
      int got = 0;
      dec.Read(pcm.data(), 4096, &got);
    }
    (void)dec.GetTimePosition();
  }
  (void)dec.GetTotalTime();
  (void)total;
  dec.Close();
  return 0;
}
