/*
 * Answers processor queries with compiler intrinsics on x86 builds; on other targets each query
 * compiles to a fixed false or zero result.
 */
#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define KORV_X86 1
#endif

namespace plat {

bool HasCpuId() {
#ifdef KORV_X86
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

CpuIdRegs CpuId(uint32_t leaf) {
  CpuIdRegs r;
#ifdef KORV_X86
  // The mask keeps only the top bit, so basic and extended leaves are each checked against their
  // own range's maximum.
  if (static_cast<uint32_t>(__get_cpuid_max(leaf & 0x80000000u, nullptr)) >= leaf)
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
  (void)leaf;
#endif
  return r;
}

bool HasTsc() { return HasCpuId() && (CpuId(1).edx & (1u << 4)) != 0; }

uint64_t ReadTsc() {
#ifdef KORV_X86
  return HasTsc() ? uint64_t(__rdtsc()) : 0;
#else
  return 0;
#endif
}

}  // namespace plat
