// Large blocks recycled for the fuzz targets. The sanitizer's allocator
// maps every block above 128 KiB afresh and unmaps it when it leaves the
// quarantine, so each picture the game loads (a surface, its file, its
// decoded member) and each decoded member costs a page fault a page: most
// of the time of an input went to the kernel. Here operator new keeps freed
// large blocks and hands one out again for a request of the same size.
//
// What the sanitizer still sees: a kept block is poisoned, so a use after
// its delete is reported (as a use after poison); a block is handed out
// again only after the kLatest blocks freed after it, much as a quarantine
// would; a delete of a kept block is a double delete. A reused block is
// zeroed, as a fresh mapping is, so an input runs the same from a fresh
// process. Lost: new[] freed by delete (or the reverse) on these blocks.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr size_t kLarge = size_t{1} << 17;
constexpr size_t kLargest = size_t{16} << 20;  // larger ones are rare: freed
constexpr size_t kKeptBytes = size_t{256} << 20;
constexpr int kKept = 96;     // blocks kept at most
constexpr int kLatest = 24;   // the latest freed are never handed out

struct Kept {
  void* p;
  size_t size;
};

// A ring, oldest first; constant-initialised, so usable before main.
Kept g_kept[kKept];
int g_first = 0, g_count = 0;
size_t g_bytes = 0;
std::mutex g_lock;

Kept& At(int i) { return g_kept[(g_first + i) % kKept]; }

void* Take(size_t size) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (int i = 0; i + kLatest < g_count; ++i) {
    if (At(i).size != size) continue;
    void* p = At(i).p;
    for (int j = i; j > 0; --j) At(j) = At(j - 1);
    g_first = (g_first + 1) % kKept;
    --g_count;
    g_bytes -= size;
    return p;
  }
  return nullptr;
}

void* Allocate(size_t size) {
  if (size >= kLarge) {
    if (void* p = Take(size)) {
      __asan_unpoison_memory_region(p, size);
      std::memset(p, 0, size);
      return p;
    }
  }
  return std::malloc(size ? size : 1);
}

void Release(void* p) {
  if (!p) return;
  const size_t size = __sanitizer_get_allocated_size(p);
  if (size < kLarge || size > kLargest) {
    std::free(p);
    return;
  }
  if (__asan_address_is_poisoned(p)) {
    std::fprintf(stderr, "block pool: %p deleted twice\n", p);
    std::abort();
  }
  Kept evicted[kKept];
  int nEvicted = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    At(g_count++) = Kept{p, size};
    g_bytes += size;
    __asan_poison_memory_region(p, size);
    while (g_count == kKept || g_bytes > kKeptBytes) {
      Kept& oldest = At(0);
      g_first = (g_first + 1) % kKept;
      --g_count;
      g_bytes -= oldest.size;
      evicted[nEvicted++] = oldest;
    }
  }
  for (int i = 0; i < nEvicted; ++i) {
    __asan_unpoison_memory_region(evicted[i].p, evicted[i].size);
    std::free(evicted[i].p);
  }
}

void* AllocateOrThrow(size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
