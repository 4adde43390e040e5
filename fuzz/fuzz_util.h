// Pieces the fuzz targets share: an in-memory file for the loaders that read
// through a descriptor, and the little-endian reads of the input's control
// bytes.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// One memory file, made once and refilled for each input.
inline int MemFile(const uint8_t* data, size_t size) {
  static int fd = memfd_create("korv-fuzz", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  size_t done = 0;
  while (done < size) {
    ssize_t w = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (w <= 0) std::abort();
    done += static_cast<size_t>(w);
  }
  return fd;
}

// A property every input must keep: a break here is a finding.
inline void Expect(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace fuzz
