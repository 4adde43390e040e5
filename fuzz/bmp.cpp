// A BMP file: the packed picture built from its bytes and loaded into a
// surface.
#include "fuzz_util.h"
#include "gfx/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CDib* dib = new CDib();
  int depth = 0;
  std::unique_ptr<DibBlock> block = BuildPackedDib(data, size, &depth);
  if (!block) return 0;
  // Never more rows than the file holds (one row of slack for writers that
  // drop the last padding), besides the largest colour table.
  fuzz::Expect(block->size() <= 40 + (size_t{1} << 17) + 12 + 4 + size + 65536);
  if (dib->LoadFromDib(std::move(block), 0) == 0) {
    fuzz::Expect(dib->GetWidth() >= 1 && dib->GetHeight() >= 1);
    volatile uint32_t corner = dib->GetPixel(dib->GetWidth() - 1, dib->GetHeight() - 1);
    (void)corner;
  }
  return 0;
}
