// Processor identification and the time-stamp counter.
#pragma once
#include <cstdint>

namespace plat {

struct CpuIdRegs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// False on processors without the instruction (anything but x86).
bool HasCpuId();
// All zero when the leaf is beyond the processor's highest.
CpuIdRegs CpuId(uint32_t leaf);
bool HasTsc();
uint64_t ReadTsc();  // 0 without a counter

}  // namespace plat
