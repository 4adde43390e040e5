// A whole "PACKDAT." archive: every entry listed, every member read and
// decoded.
#include <string>
#include <vector>

#include "assets/packfile.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = fuzz::MemFile(data, size);
  std::vector<SPackEntry> entries;
  ScanPackArchive(fd, [&](const SPackEntry& e, const std::string&) {
    entries.push_back(e);
    return entries.size() >= 256;
  });
  std::vector<uint8_t> member;
  for (const SPackEntry& e : entries) {
    uint32_t got = 0;
    const int r = LoadPackMember(fd, e, "member", member, &got);
    if (r == PACKFILE_OK) {
      fuzz::Expect(member.size() == size_t{got} + 1 && member.back() == 0);
      // A stored member is what the entry says; a coded one never more
      // than its bounds.
      fuzz::Expect((e.flags & PACK_STAGE_MASK) != 0 || got == e.decodedSize);
      fuzz::Expect(got <= kPackMaxSize);
    } else {
      fuzz::Expect(member.empty());
    }
  }
  return 0;
}
