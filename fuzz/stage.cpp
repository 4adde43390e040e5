// One coding stage (chosen by KORV_FUZZ_STAGE at build time) or, for the
// chain, the stages named by the first four bytes, over the rest.
#include <cstring>
#include <vector>

#include "assets/pack_decode.h"
#include "assets/packfile.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
#if KORV_FUZZ_STAGE == 0
  if (size < 4) return 0;
  uint32_t flags;
  std::memcpy(&flags, data, 4);
  std::vector<uint8_t> buf(data + 4, data + size);
  const int r = DecodePackStages(flags, buf);
  fuzz::Expect(r == PACK_DECODE_OK || r == PACK_DECODE_DAMAGED || r == PACK_DECODE_TOO_BIG);
  if (r == PACK_DECODE_OK) fuzz::Expect(buf.size() <= kPackMaxSize);
#else
  int (*decode)(const uint8_t*, size_t, std::vector<uint8_t>&) =
      KORV_FUZZ_STAGE == PACK_RANK    ? DecodeRank
      : KORV_FUZZ_STAGE == PACK_RANGE ? DecodeRange
      : KORV_FUZZ_STAGE == PACK_LZSS  ? DecodeLzss
                                      : DecodeBwt;
  const int r = decode(data, size, out);
  fuzz::Expect(r == PACK_DECODE_OK || r == PACK_DECODE_DAMAGED || r == PACK_DECODE_TOO_BIG);
  fuzz::Expect(r != PACK_DECODE_TOO_BIG || out.empty());
  fuzz::Expect(out.size() <= kPackMaxSize);
#endif
  return 0;
}
