// One coding stage (chosen by KORV_FUZZ_STAGE at build time) or, for the
// chain, the stages named by the first four bytes, over the rest.
#include <cstring>
#include <vector>

#include "assets/pack_decode.h"
#include "assets/packfile.h"
#include "fuzz_util.h"

// The stage is a constant of the build (an enumerator, which #if would
// read as 0): chosen with if constexpr, not the preprocessor.
constexpr int kStage = KORV_FUZZ_STAGE;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  if constexpr (kStage == 0) {
    if (size < 4) return 0;
    uint32_t flags;
    std::memcpy(&flags, data, 4);
    std::vector<uint8_t> buf(data + 4, data + size);
    const int r = DecodePackStages(flags, buf);
    fuzz::Expect(r == PACK_DECODE_OK || r == PACK_DECODE_DAMAGED || r == PACK_DECODE_TOO_BIG);
    if (r == PACK_DECODE_OK) fuzz::Expect(buf.size() <= kPackMaxSize);
  } else {
    int (*decode)(const uint8_t*, size_t, std::vector<uint8_t>&) = kStage == PACK_RANK    ? DecodeRank
                                                                   : kStage == PACK_RANGE ? DecodeRange
                                                                   : kStage == PACK_LZSS  ? DecodeLzss
                                                                                          : DecodeBwt;
    const int r = decode(data, size, out);
    fuzz::Expect(r == PACK_DECODE_OK || r == PACK_DECODE_DAMAGED || r == PACK_DECODE_TOO_BIG);
    fuzz::Expect(r != PACK_DECODE_TOO_BIG || out.empty());
    fuzz::Expect(out.size() <= kPackMaxSize);
    // What each stage can make of its input at most.
    if constexpr (kStage == PACK_LZSS) fuzz::Expect(out.size() <= size * 9);
    if constexpr (kStage == PACK_RANK) fuzz::Expect(out.size() <= size * 4);
    if constexpr (kStage == PACK_BWT) fuzz::Expect(r != PACK_DECODE_OK || out.size() + 4 == size);
  }
  return 0;
}
