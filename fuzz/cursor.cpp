// A .cur file.
#include "fuzz_util.h"
#include "platform/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::CursorImage img;
  if (plat::DecodeCursorFile(data, size, &img)) {
    fuzz::Expect(img.width > 0 && img.height > 0);
    // The factors are widened before multiplying, so the product is not computed in int.
    fuzz::Expect(img.argb.size() == size_t(img.width) * size_t(img.height));
  }
  return 0;
}
