#include "assets/pack_decode.h"

#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Reads the announced size and makes the zeroed output block (with room for
// the reader's terminating zero); out stays empty when the size is missing
// or beyond the bounds.
int StartOutput(const uint8_t* in, size_t size, std::vector<uint8_t>& out, uint32_t* n) {
  out.clear();
  if (size < 4) return PACK_DECODE_DAMAGED;
  *n = ReadBe32(in);
  if (*n > kPackMaxSize) return PACK_DECODE_TOO_BIG;
  out.reserve(size_t{*n} + 1);
  out.assign(*n, 0);
  return PACK_DECODE_OK;
}

// One round of the scramble's key stream, from the word index and the
// block length alone.
uint32_t ScrambleKey(uint32_t index, uint32_t seed) {
  uint32_t x = seed + index * 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

uint32_t ScrambleSeed(size_t size) {
  return 0x5A17C0DEu ^ static_cast<uint32_t>(size) * 0x01000193u;
}

uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
uint32_t Rotr(uint32_t x, int r) { return (x >> r) | (x << (32 - r)); }

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// Each word is mixed with a key from its index and the block length, rotated,
// and chained to the stored word before it, so a change anywhere spreads to
// the words after it.
void Scramble(uint8_t* data, size_t size) {
  uint32_t seed = ScrambleSeed(size);
  uint32_t prev = seed;
  size_t words = size / 4;
  for (size_t i = 0; i < words; ++i) {
    uint32_t plain = LoadLe32(data + 4 * i);
    uint32_t k = ScrambleKey(static_cast<uint32_t>(i), seed);
    uint32_t stored = Rotl(plain ^ k, static_cast<int>(i % 31) + 1) + prev;
    StoreLe32(data + 4 * i, stored);
    prev = stored;
  }
}

void Unscramble(uint8_t* data, size_t size) {
  uint32_t seed = ScrambleSeed(size);
  uint32_t prev = seed;
  size_t words = size / 4;
  for (size_t i = 0; i < words; ++i) {
    uint32_t stored = LoadLe32(data + 4 * i);
    uint32_t k = ScrambleKey(static_cast<uint32_t>(i), seed);
    StoreLe32(data + 4 * i, Rotr(stored - prev, static_cast<int>(i % 31) + 1) ^ k);
    prev = stored;
  }
}

namespace {

// One rank-code item from its first nine bits: 0x8000 | 9 << 8 | byte for a
// literal, length << 8 | rank for a rank, 0 for a gamma prefix longer than
// any rank allows (ranks stop at 15, so at most three zeros).
struct RankTable {
  uint16_t entry[512];
  constexpr RankTable() : entry() {
    for (int bits = 0; bits < 512; ++bits) {
      if ((bits & 0x100) == 0) {
        entry[bits] = static_cast<uint16_t>(0x8000 | 9 << 8 | (bits & 0xFF));
        continue;
      }
      int zeros = 0;
      while (zeros < 4 && ((bits >> (7 - zeros)) & 1) == 0) ++zeros;
      if (zeros == 4) continue;
      int rest = (bits >> (7 - 2 * zeros)) & ((1 << zeros) - 1);
      entry[bits] = static_cast<uint16_t>((2 * zeros + 2) << 8 | (1 << zeros | rest));
    }
  }
};
constexpr RankTable kRankTable;

// The rank code's list of recent values, byte i holding rank i + 1.
#if defined(__SSE2__)
class RecentList {
 public:
  // Bit i set when byte i equals v.
  uint32_t Find(uint32_t v) const {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(list_, _mm_set1_epi8(static_cast<char>(v)))));
  }
  uint32_t At(uint32_t i) const { return copy_[i]; }
  // Bytes 1..at take the byte below them, byte 0 takes v.
  void MoveToFront(uint32_t at, uint32_t v) {
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i moved = _mm_or_si128(_mm_slli_si128(list_, 1), _mm_cvtsi32_si128(static_cast<int>(v)));
    __m128i take = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(at + 1)));
    list_ = _mm_or_si128(_mm_and_si128(take, moved), _mm_andnot_si128(take, list_));
    _mm_store_si128(reinterpret_cast<__m128i*>(copy_), list_);
  }

 private:
  __m128i list_ = _mm_setzero_si128();
  alignas(16) uint8_t copy_[16] = {};  // the same bytes, for At
};
#else
class RecentList {
 public:
  uint32_t Find(uint32_t v) const {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 16; ++i) bits |= uint32_t{list_[i] == v} << i;
    return bits;
  }
  uint32_t At(uint32_t i) const { return list_[i]; }
  void MoveToFront(uint32_t at, uint32_t v) {
    std::memmove(list_ + 1, list_, at);
    list_[0] = static_cast<uint8_t>(v);
  }

 private:
  uint8_t list_[16] = {};
};
#endif

}  // namespace

int DecodeRank(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  if (int r = StartOutput(in, size, out, &n); r != PACK_DECODE_OK) return r;
  const uint8_t* p = in + 4;
  const uint8_t* end = in + size;
  // Bits most significant first, the next one at bit 63 of buf.
  uint64_t buf = 0;
  int count = 0;
  // Literal and rank items are worked out side by side and one is picked,
  // since their mix is too irregular to branch on.
  RecentList recent;
  uint32_t listed = 0;
  uint8_t* o = out.data();
  for (uint32_t k = 0; k < n; ++k) {
    if (count < 9) {
      if (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        buf |= __builtin_bswap64(w) >> count;
        int bytes = (63 - count) >> 3;
        p += bytes;
        count += bytes * 8;
      } else {
        while (count <= 56 && p < end) {
          buf |= uint64_t{*p++} << (56 - count);
          count += 8;
        }
      }
    }
    uint32_t entry = kRankTable.entry[buf >> 55];
    int len = (entry >> 8) & 0xF;
    if (entry == 0 || len > count) return PACK_DECODE_DAMAGED;
    buf <<= len;
    count -= len;
    uint32_t low = entry & 0xFF;
    bool literal = (entry & 0x8000) != 0;
    if (!literal && low > listed) return PACK_DECODE_DAMAGED;
    // As a literal: where it is listed, or the next free place.
    uint32_t found = recent.Find(low) & ((1u << listed) - 1);
    uint32_t fresh = listed < 15 ? listed : 14;
    uint32_t litAt = found != 0 ? static_cast<uint32_t>(__builtin_ctz(found)) : fresh;
    // As a rank: its place and value.
    uint32_t rankAt = (low - 1) & 15;
    uint32_t v = literal ? low : recent.At(rankAt);
    uint32_t at = literal ? litAt : rankAt;
    listed += (literal && found == 0 && listed < 15) ? 1 : 0;
    o[k] = static_cast<uint8_t>(v);
    recent.MoveToFront(at, v);
  }
  return PACK_DECODE_OK;
}

namespace {

// The frequencies of the range coder's 257 symbols (256 ends the stream)
// with their running sums in a binary indexed tree: cum(s), the sum of the
// frequencies below s, is what a flat table would hold, but finding a symbol
// and counting it take nine steps each instead of up to 257.
struct RangeModel {
  uint32_t freq[257];
  uint32_t tree[514];  // tree[i] sums freq over (i - lowbit(i), i]; 513 spare
  uint32_t total = 0;

  RangeModel() {
    for (uint32_t& f : freq) f = 1;
    Rebuild();
  }
  void Rebuild() {
    for (uint32_t& t : tree) t = 0;
    total = 0;
    for (int s = 0; s < 257; ++s) {
      total += freq[s];
      for (int i = s + 1; i <= 512; i += i & -i) tree[i] += freq[s];
    }
  }
  // The s with cum(s) <= v < cum(s + 1), for v < total; *cum = cum(s).
  uint32_t Find(uint32_t v, uint32_t* cum) const {
    uint32_t pos = 0, rest = v;
    for (uint32_t step = 256; step != 0; step >>= 1) {
      uint32_t t = tree[pos + step];
      bool take = t <= rest;
      pos += take ? step : 0;
      rest -= take ? t : 0;
    }
    *cum = v - rest;
    return pos;
  }
  // Counts one more s; past a total of 65,536 every frequency f becomes
  // (f | 2) >> 1.
  void Add(uint32_t s) {
    ++freq[s];
    // Always ten steps (the longest path), those past the top landing in a
    // spare slot: a loop whose length follows s would mispredict its end.
    uint32_t i = s + 1;
    for (int step = 0; step < 10; ++step) {
      ++tree[i <= 512 ? i : 513];
      i += i & (0u - i);
    }
    if (++total >= 65536) {
      for (uint32_t& f : freq) f = (f | 2) >> 1;
      Rebuild();
    }
  }
};

}  // namespace

int DecodeRange(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  if (int r = StartOutput(in, size, out, &n); r != PACK_DECODE_OK) return r;
  const uint8_t* p = in + 4;
  const uint8_t* end = in + size;
  // A coder may leave out the last bytes of its final code; up to four
  // missing bytes read as zero, more mean the stream was cut.
  int missing = 0;
  auto next = [&]() -> uint32_t {
    if (p < end) return *p++;
    ++missing;
    return 0;
  };
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | next();
  RangeModel model;
  uint32_t low = 0, range = 0xFFFFFFFFu;
  for (uint32_t k = 0; k < n; ++k) {
    if (missing > 4) return PACK_DECODE_DAMAGED;
    uint32_t total = model.total;
    uint32_t r = range / total;
    uint32_t v = (code - low) / r;
    if (v >= total) return PACK_DECODE_DAMAGED;
    uint32_t cum = 0;
    uint32_t s = model.Find(v, &cum);
    if (s == 256) return PACK_DECODE_OK;
    out[k] = static_cast<uint8_t>(s);
    low += cum * r;
    range = model.freq[s] * r;
    model.Add(s);
    while (((low ^ (low + range)) >> 24) == 0) {
      code = (code << 8) | next();
      low <<= 8;
      range <<= 8;
    }
    while (range < 65536) {
      range = 16777216u - ((low & 0xFFFF) << 8);
      code = (code << 8) | next();
      low <<= 8;
    }
  }
  return PACK_DECODE_OK;
}

int DecodeLzss(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  if (int r = StartOutput(in, size, out, &n); r != PACK_DECODE_OK) return r;
  // The ring is the output itself: ring slot w holds the byte written at
  // output k with (4078 + k) % 4096 == w, or zero when no byte was yet.
  uint8_t* o = out.data();
  const uint8_t* p = in + 4;
  const uint8_t* end = in + size;
  uint32_t k = 0;
  uint32_t flags = 0;  // bit 8 and up count the items left in the byte
  // A match copies eight bytes at a time and may write up to seven bytes
  // past its end, which the next items write again; a stream that stops
  // early leaves them zero.
  auto damaged = [&]() {
    std::memset(o + k, 0, std::min<uint32_t>(8, n - k));
    return PACK_DECODE_DAMAGED;
  };
  while (k < n) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (p == end) return damaged();
      flags = *p++ | 0xFF00u;
    }
    if (flags & 1) {
      if (p == end) return damaged();
      o[k++] = *p++;
      continue;
    }
    if (end - p < 2) return damaged();
    uint32_t pos = p[0] | ((p[1] & 0xF0u) << 4);
    uint32_t len = (p[1] & 0x0Fu) + 3;
    p += 2;
    // A match running past the announced size would write outside it.
    if (len > n - k) return damaged();
    uint32_t w = (4078 + k) & 4095;
    uint32_t dist = ((w - pos - 1) & 4095) + 1;  // 1..4096 bytes back
    uint32_t stop = k + len;
    if (dist > k) {
      // Slots not yet written still hold the ring's initial zeros.
      uint32_t zeros = std::min(len, dist - k);
      std::memset(o + k, 0, zeros);
      k += zeros;
    }
    if (dist >= 8 && k >= dist && stop + 8 <= n) {
      for (uint32_t j = k; j < stop; j += 8) std::memcpy(o + j, o + j - dist, 8);
      k = stop;
    }
    for (; k < stop; ++k) o[k] = o[k - dist];
  }
  return PACK_DECODE_OK;
}

namespace {

// The inverse transform's walk: from row s, one step outputs the byte in the
// top 8 bits of links[s] and moves to the row in its low 24 bits.
constexpr uint32_t kRowMask = 0xFFFFFF;

void WalkSerial(const uint32_t* links, uint32_t start, uint8_t* o, size_t m) {
  uint32_t e = links[start];
  for (size_t k = 0; k < m; ++k) {
    o[k] = static_cast<uint8_t>(e >> 24);
    e = links[e & kRowMask];
  }
}

// The same walk, cut into pieces at sample rows (every 4096th row and the
// start row) so that many pieces can be followed at once: the walk is one
// dependent load a byte, and a large block misses the cache on nearly each.
// Each walker writes its bytes into chunks of a scratch area; once the
// pieces are chained from the start row, the fragments are copied to their
// places. False when the start row's cycle does not cover every row (a
// periodic or damaged block): the serial walk then does it.
bool WalkInterleaved(const uint32_t* links, uint32_t start, uint8_t* o, size_t m) {
  constexpr uint32_t kSpacing = 4096;
  constexpr int kWalkers = 32;
  constexpr size_t kChunk = 16384;
  const uint32_t regular = static_cast<uint32_t>((m + kSpacing - 1) / kSpacing);
  const uint32_t startId = regular;  // the start row has an id of its own
  auto idOf = [&](uint32_t r) { return r == start ? startId : r / kSpacing; };
  std::vector<uint32_t> next(regular + 1, 0), length(regular + 1, 0), offset(regular + 1, 0);
  struct Fragment {
    uint32_t piece, within, from, len;
  };
  std::vector<Fragment> fragments;
  fragments.reserve(regular + m / kChunk + kWalkers + 1);
  // Every row is walked at most once, so the walkers fill at most m bytes
  // plus the unused ends of their last chunks.
  std::vector<uint8_t> scratch((m / kChunk + kWalkers + 1) * kChunk);
  size_t chunks = 0;

  // Walkers step in lock-step over plain arrays, so that their loads are
  // independent and many are in flight at once; a walker that reaches a
  // sample row or fills its chunk is handled outside the hot loop.
  uint32_t row[kWalkers], piece[kWalkers], n[kWalkers], fragN[kWalkers];
  uint8_t *dst[kWalkers], *end[kWalkers], *fragFrom[kWalkers];
  uint32_t task = 0;
  auto newChunk = [&](int g) {
    dst[g] = fragFrom[g] = scratch.data() + chunks++ * kChunk;
    end[g] = dst[g] + kChunk;
  };
  auto take = [&](int g) {
    while (task <= regular) {
      uint32_t t = task++;
      if (t != startId && t * kSpacing == start) continue;
      row[g] = t == startId ? start : t * kSpacing;
      piece[g] = t;
      n[g] = fragN[g] = 0;
      return true;
    }
    return false;
  };
  auto flush = [&](int g) {
    if (dst[g] == fragFrom[g]) return;
    fragments.push_back({piece[g], fragN[g], static_cast<uint32_t>(fragFrom[g] - scratch.data()),
                         static_cast<uint32_t>(dst[g] - fragFrom[g])});
    fragFrom[g] = dst[g];
    fragN[g] = n[g];
  };
  int active = 0;
  while (active < kWalkers && take(active)) newChunk(active++);
  while (active > 0) {
    uint64_t hit = 0;
    for (int g = 0; g < active; ++g) {
      uint32_t e = links[row[g]];
      uint32_t r = e & kRowMask;
      row[g] = r;
      *dst[g]++ = static_cast<uint8_t>(e >> 24);
      ++n[g];
      hit |= uint64_t{(r & (kSpacing - 1)) == 0 || r == start || dst[g] == end[g]} << g;
    }
    // Highest first, so that moving the last walker down keeps the indexes
    // still to be handled valid.
    while (hit != 0) {
      int g = 63 - __builtin_clzll(hit);
      hit &= ~(uint64_t{1} << g);
      bool sample = (row[g] & (kSpacing - 1)) == 0 || row[g] == start;
      if (dst[g] == end[g] || sample) flush(g);
      if (dst[g] == end[g]) newChunk(g);
      if (!sample) continue;
      next[piece[g]] = idOf(row[g]);
      length[piece[g]] = n[g];
      if (take(g)) continue;
      --active;
      row[g] = row[active];
      piece[g] = piece[active];
      n[g] = n[active];
      fragN[g] = fragN[active];
      dst[g] = dst[active];
      end[g] = end[active];
      fragFrom[g] = fragFrom[active];
    }
  }
  // Chain the pieces from the start row.
  size_t at = 0;
  uint32_t id = startId;
  std::vector<uint8_t> placed(regular + 1, 0);
  do {
    if (placed[id]) return false;
    placed[id] = 1;
    offset[id] = static_cast<uint32_t>(at);
    at += length[id];
    id = next[id];
  } while (id != startId && at < m);
  if (id != startId || at != m) return false;
  for (const Fragment& f : fragments) {
    std::memcpy(o + offset[f.piece] + f.within, scratch.data() + f.from, f.len);
  }
  return true;
}

// The link table, grown once to the largest block seen and kept (only the
// main thread decodes). Huge pages, where the system gives them, spare the
// random walk a page-table miss on almost every step.
uint32_t* LinkTable(size_t m) {
  static uint32_t* table = nullptr;
  static size_t capacity = 0;
  if (m <= capacity) return table;
  constexpr size_t kHuge = 2u << 20;
  size_t bytes = (m * sizeof(uint32_t) + kHuge - 1) / kHuge * kHuge;
  void* p = std::aligned_alloc(kHuge, bytes);
  if (p == nullptr) return nullptr;
  madvise(p, bytes, MADV_HUGEPAGE);
  std::free(table);
  table = static_cast<uint32_t*>(p);
  capacity = bytes / sizeof(uint32_t);
  return table;
}

}  // namespace

int DecodeBwt(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (size < 4) return PACK_DECODE_DAMAGED;
  size_t m = size - 4;
  if (m > kBwtMaxBlock) return PACK_DECODE_TOO_BIG;
  uint32_t primary = ReadBe32(in + m);
  out.reserve(m + 1);
  out.assign(m, 0);
  if (m == 0) return PACK_DECODE_OK;
  if (primary >= m) return PACK_DECODE_DAMAGED;
  const uint8_t* last = in;
  // Each link keeps the next row in its low 24 bits and the byte that row
  // ends with in its top 8, so the walk touches one word a byte. Grown once
  // and kept: only the main thread decodes.
  uint32_t* links = LinkTable(m);
  if (links == nullptr) return PACK_DECODE_TOO_BIG;
  uint32_t count[256] = {};
  for (size_t j = 0; j < m; ++j) ++count[last[j]];
  for (int c = 1; c < 256; ++c) count[c] += count[c - 1];
  for (size_t j = m; j-- > 0;) links[--count[last[j]]] = static_cast<uint32_t>(j);
  for (size_t i = 0; i < m; ++i) links[i] |= uint32_t{last[links[i]]} << 24;
  // Small blocks stay in the cache, where the plain walk is fastest.
  if (m < (1u << 18) || !WalkInterleaved(links, primary, out.data(), m)) {
    WalkSerial(links, primary, out.data(), m);
  }
  return PACK_DECODE_OK;
}
