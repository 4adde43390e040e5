#include "assets/pack_decode.h"

#include <sys/mman.h>
#if defined(__x86_64__)
#include <tmmintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <map>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Reads the announced size n. With maxPerByte, n must be what the rest of
// the input can produce at that many bytes a byte, and out becomes n zeros
// (room kept for the reader's terminating zero); out stays empty otherwise.
int StartOutput(const uint8_t* in, size_t size, std::vector<uint8_t>& out, uint32_t* n,
                uint32_t maxPerByte) {
  out.clear();
  if (size < 4) return PACK_DECODE_DAMAGED;
  *n = ReadBe32(in);
  if (*n > kPackMaxSize) return PACK_DECODE_TOO_BIG;
  if (maxPerByte == 0) return PACK_DECODE_OK;
  if (*n > (size - 4) * uint64_t{maxPerByte}) return PACK_DECODE_DAMAGED;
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

// Most significant bit first, the next one at bit 63 of buf; at least 56
// bits held after Refill while the input lasts.
struct BitReader {
  const uint8_t* p;
  const uint8_t* end;
  uint64_t buf = 0;
  int count = 0;
  void Refill() {
    if (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      buf |= __builtin_bswap64(w) >> count;
      p += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 56 && p < end) {
        buf |= uint64_t{*p++} << (56 - count);
        count += 8;
      }
    }
  }
  void Skip(int bits) {
    buf <<= bits;
    count -= bits;
  }
};

// The rank code's list of recent values, byte i holding rank i + 1.
class RecentList {
 public:
  // Bit i set when byte i equals v.
  uint32_t Find(uint32_t v) const {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 16; ++i) bits |= uint32_t{list_[i] == v} << i;
    return bits;
  }
  uint32_t At(uint32_t i) const { return list_[i]; }
  // Bytes 1..at take the byte below them, byte 0 takes v.
  void MoveToFront(uint32_t at, uint32_t v) {
    std::memmove(list_ + 1, list_, at);
    list_[0] = static_cast<uint8_t>(v);
  }

 private:
  uint8_t list_[16] = {};
};

// One item through the nine-bit table; false on damage. *at is where the
// output byte *v sat in the list (or the place a literal takes).
inline bool RankItem(BitReader& bits, const uint32_t listed, uint32_t found, uint32_t* v,
                     uint32_t* at, bool* literal) {
  uint32_t entry = kRankTable.entry[bits.buf >> 55];
  int len = (entry >> 8) & 0xF;
  if (entry == 0 || len > bits.count) return false;
  bits.Skip(len);
  *v = entry & 0xFF;
  *literal = (entry & 0x8000) != 0;
  if (!*literal) {
    if (*v > listed) return false;
    *at = *v - 1;
    return true;
  }
  *at = found != 0 ? static_cast<uint32_t>(__builtin_ctz(found)) : listed < 15 ? listed : 14;
  return true;
}

int DecodeRankPlain(const uint8_t* in, size_t size, std::vector<uint8_t>& out, uint32_t n) {
  BitReader bits{in + 4, in + size};
  RecentList recent;
  uint32_t listed = 0;
  uint8_t* o = out.data();
  for (uint32_t k = 0; k < n; ++k) {
    if (bits.count < 9) bits.Refill();
    uint32_t low = static_cast<uint32_t>(bits.buf >> 55) & 0xFF;
    uint32_t v, at;
    bool literal;
    if (!RankItem(bits, listed, recent.Find(low) & ((1u << listed) - 1), &v, &at, &literal)) {
      out.resize(k);
      return PACK_DECODE_DAMAGED;
    }
    if (!literal) v = recent.At(at);
    listed += (literal && at == listed && listed < 15) ? 1 : 0;
    o[k] = static_cast<uint8_t>(v);
    recent.MoveToFront(at, v);
  }
  return PACK_DECODE_OK;
}

#if defined(__x86_64__)
#define KORV_SSSE3 __attribute__((target("ssse3")))

// Several rank items at once: a run of rank items (no literal) in the next
// fourteen bits only reorders the list's first bytes and outputs some of
// them, so one byte shuffle gives the outputs and another the new list.
constexpr int kRankKeyBits = 14;
struct RankShuffles {
  // Per key: bits used (0: take one item at a time), items << 4, largest
  // rank << 8, shuffle index << 16.
  uint32_t entry[1 << kRankKeyBits];
  std::vector<std::array<uint8_t, 16>> out, list;
  // Moving byte `at` to the front, for single items.
  alignas(16) uint8_t toFront[16][16];

  RankShuffles() {
    std::map<std::vector<int>, uint32_t> index;
    for (uint32_t key = 0; key < (1u << kRankKeyBits); ++key) {
      std::vector<int> ranks;
      int pos = 0;
      auto bit = [&](int i) { return (key >> (kRankKeyBits - 1 - i)) & 1; };
      while (pos < kRankKeyBits && bit(pos) == 1) {
        int zeros = 0;
        while (zeros < 4 && pos + 1 + zeros < kRankKeyBits && bit(pos + 1 + zeros) == 0) ++zeros;
        int len = 2 * zeros + 2;
        if (zeros == 4 || pos + len > kRankKeyBits) break;
        int g = 1;
        for (int i = 0; i < zeros; ++i) g = g << 1 | bit(pos + 2 + zeros + i);
        ranks.push_back(g);
        pos += len;
      }
      if (ranks.empty()) {
        entry[key] = 0;
        continue;
      }
      auto [it, fresh] = index.emplace(ranks, static_cast<uint32_t>(out.size()));
      if (fresh) {
        std::array<uint8_t, 16> o, l;
        o.fill(0x80);
        for (int i = 0; i < 16; ++i) l[i] = static_cast<uint8_t>(i);
        for (size_t i = 0; i < ranks.size(); ++i) {
          int at = ranks[i] - 1;
          uint8_t v = l[at];
          o[i] = v;
          std::memmove(&l[1], &l[0], at);
          l[0] = v;
        }
        out.push_back(o);
        list.push_back(l);
      }
      int largest = *std::max_element(ranks.begin(), ranks.end());
      entry[key] = static_cast<uint32_t>(pos) | static_cast<uint32_t>(ranks.size()) << 4 |
                   static_cast<uint32_t>(largest) << 8 | it->second << 16;
    }
    for (int at = 0; at < 16; ++at) {
      for (int i = 0; i < 16; ++i) toFront[at][i] = static_cast<uint8_t>(i == 0 ? at : i <= at ? i - 1 : i);
    }
  }
};

KORV_SSSE3 int DecodeRankShuffled(const uint8_t* in, size_t size, std::vector<uint8_t>& out,
                                  uint32_t n) {
  static const RankShuffles t;
  const std::array<uint8_t, 16>* outs = t.out.data();
  const std::array<uint8_t, 16>* lists = t.list.data();
  BitReader bits{in + 4, in + size};
  __m128i list = _mm_setzero_si128();
  uint32_t listed = 0;
  uint8_t* o = out.data();
  uint32_t k = 0;
  while (k < n) {
    bits.Refill();
    uint32_t e = t.entry[bits.buf >> (64 - kRankKeyBits)];
    int used = static_cast<int>(e & 15);
    auto fast = [&] { return used != 0 && used <= bits.count && n - k >= 16 && ((e >> 8) & 15) <= listed; };
    if (fast()) {
      // A refill leaves at least 56 bits and a step takes at most 14, so
      // four steps go by before the next: the bit reader's load then stays
      // off the path from one step to the next.
      for (int step = 0;;) {
        const uint32_t s = e >> 16;
        __m128i outMask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(outs[s].data()));
        __m128i listMask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lists[s].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_shuffle_epi8(list, outMask));
        list = _mm_shuffle_epi8(list, listMask);
        k += (e >> 4) & 15;
        bits.Skip(used);
        if (++step == 4) break;
        e = t.entry[bits.buf >> (64 - kRankKeyBits)];
        used = static_cast<int>(e & 15);
        if (!fast()) break;
      }
      continue;
    }
    uint32_t low = static_cast<uint32_t>(bits.buf >> 55) & 0xFF;
    uint32_t found = static_cast<uint32_t>(_mm_movemask_epi8(
                         _mm_cmpeq_epi8(list, _mm_set1_epi8(static_cast<char>(low))))) &
                     ((1u << listed) - 1);
    // A literal not listed yet (most of them) shifts the whole list up one
    // byte: the bytes past the listed ones are never read, so the list does
    // not wait for where a table says the value goes.
    if ((bits.buf >> 63) == 0 && found == 0 && bits.count >= 9) {
      bits.Skip(9);
      listed += listed < 15 ? 1 : 0;
      list = _mm_or_si128(_mm_slli_si128(list, 1), _mm_cvtsi32_si128(static_cast<int>(low)));
      o[k++] = static_cast<uint8_t>(low);
      continue;
    }
    uint32_t v, at;
    bool literal;
    if (!RankItem(bits, listed, found, &v, &at, &literal)) {
      out.resize(k);
      return PACK_DECODE_DAMAGED;
    }
    __m128i moved = _mm_shuffle_epi8(list, _mm_load_si128(reinterpret_cast<const __m128i*>(t.toFront[at])));
    if (literal) {
      listed += (at == listed && listed < 15) ? 1 : 0;
      moved = _mm_or_si128(_mm_andnot_si128(_mm_cvtsi32_si128(0xFF), moved),
                           _mm_cvtsi32_si128(static_cast<int>(v)));
    } else {
      v = static_cast<uint32_t>(_mm_cvtsi128_si32(moved)) & 0xFF;
    }
    o[k++] = static_cast<uint8_t>(v);
    list = moved;
  }
  return PACK_DECODE_OK;
}
#endif

}  // namespace

int DecodeRank(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  // Every item takes at least two bits.
  if (int r = StartOutput(in, size, out, &n, 4); r != PACK_DECODE_OK) return r;
#if defined(__x86_64__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) return DecodeRankShuffled(in, size, out, n);
#endif
  return DecodeRankPlain(in, size, out, n);
}

namespace {

// The range coder's model: 257 frequencies (256 ends the stream) and their
// running sums, kept in two levels so that counting a symbol touches five
// vectors instead of up to 33: cum(s) = hi[s / 16] + lo[s], lo summing
// within a group of 16 symbols. A direct table from a value's top bits to a
// symbol finds it: the sums only grow between rebuilds of the table, so the
// symbol it holds for the end of a value's bucket is never below the one the
// value now falls in, and the search steps down from there.
struct RangeModel {
  static constexpr uint32_t kBuckets = 1024;
  // How often the table is brought up to date, so that few steps are needed.
  static constexpr uint32_t kTableEvery = 1024;

  uint32_t freq[257];
  alignas(16) uint16_t lo[272];  // 257..271 spare
  alignas(16) uint16_t hi[24];   // 17..23 spare
  uint16_t guess[kBuckets];
  uint32_t total = 0;
  uint32_t shift = 0;
  uint32_t cover = 0;  // values the table covers; it is rebuilt before the total reaches it
  uint32_t untilTable = 0;

  RangeModel() {
    for (uint32_t& f : freq) f = 1;
    Rebuild();
  }
  uint32_t Cum(uint32_t s) const { return uint32_t{hi[s >> 4]} + lo[s]; }
  // The s with cum(s) <= v < cum(s + 1), for v < total.
  uint32_t Find(uint32_t v) const {
    uint32_t s = guess[v >> shift];
    while (Cum(s) > v) --s;
    return s;
  }
  // Counts one more s; past a total of 65,536 every frequency f becomes
  // (f | 2) >> 1.
  void Add(uint32_t s) {
    ++freq[s];
#if defined(__SSE2__)
    const __m128i l0 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i l8 = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i l16 = _mm_setr_epi16(16, 17, 18, 19, 20, 21, 22, 23);
    __m128i* group = reinterpret_cast<__m128i*>(lo + (s & ~15u));
    __m128i within = _mm_set1_epi16(static_cast<short>(s & 15));
    group[0] = _mm_sub_epi16(group[0], _mm_cmpgt_epi16(l0, within));
    group[1] = _mm_sub_epi16(group[1], _mm_cmpgt_epi16(l8, within));
    __m128i* h = reinterpret_cast<__m128i*>(hi);
    __m128i g = _mm_set1_epi16(static_cast<short>(s >> 4));
    h[0] = _mm_sub_epi16(h[0], _mm_cmpgt_epi16(l0, g));
    h[1] = _mm_sub_epi16(h[1], _mm_cmpgt_epi16(l8, g));
    h[2] = _mm_sub_epi16(h[2], _mm_cmpgt_epi16(l16, g));
#else
    for (uint32_t i = s + 1; i < (s | 15) + 1; ++i) ++lo[i];
    for (uint32_t b = (s >> 4) + 1; b < 24; ++b) ++hi[b];
#endif
    ++total;
    if (total >= 65536) {
      for (uint32_t& f : freq) f = (f | 2) >> 1;
      Rebuild();
    } else if (total >= cover || --untilTable == 0) {
      BuildTable();
    }
  }
  // A multiplier m with floor(x * m / 2^64) = floor(x / total) for every
  // 32-bit x: any m from 2^64 / total up to 2^32 / total above it does, and
  // the floating-point quotient lands within 16 of 2^64 / total, so the
  // integer divider stays free for the decoder's own division.
  uint64_t Reciprocal() const {
    return static_cast<uint64_t>(18446744073709551616.0 / static_cast<double>(total)) + 64;
  }

 private:
  void Rebuild() {
    uint32_t sum = 0;
    for (uint32_t s = 0; s < 257; ++s) {
      if ((s & 15) == 0) hi[s >> 4] = static_cast<uint16_t>(sum);
      lo[s] = static_cast<uint16_t>(sum - hi[s >> 4]);
      sum += freq[s];
    }
    for (uint32_t s = 257; s < 272; ++s) lo[s] = 0;
    for (uint32_t b = 17; b < 24; ++b) hi[b] = 0;
    total = sum;
    BuildTable();
  }
  void BuildTable() {
    shift = 0;
    while ((kBuckets << shift) < 2 * total) ++shift;
    cover = std::min<uint32_t>(kBuckets << shift, 65536);
    untilTable = kTableEvery;
    uint32_t s = 0;
    for (uint32_t j = 0; j < kBuckets; ++j) {
      uint32_t last = ((j + 1) << shift) - 1;
      if (last >= total) {
        guess[j] = 256;
        continue;
      }
      while (s < 256 && Cum(s + 1) <= last) ++s;
      guess[j] = static_cast<uint16_t>(s);
    }
  }
};

uint32_t LoadBe32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return __builtin_bswap32(w);
}

}  // namespace

// The decoder is one chain of dependent steps a symbol (a multiply, a
// division, the table, two more multiplies, the renormalisation), so its
// state stays in locals and the output goes through a plain pointer.
int DecodeRange(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  if (int r = StartOutput(in, size, out, &n, 0); r != PACK_DECODE_OK) return r;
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
  // The output grows as symbols come, so a short stream announcing a large
  // size costs nothing before it fails.
  out.resize(std::min<size_t>(n, std::max<size_t>(size * 4, 1u << 16)));
  uint8_t* o = out.data();
  size_t room = out.size();
  RangeModel model;
  uint64_t reciprocal = model.Reciprocal();
  uint32_t low = 0, range = 0xFFFFFFFFu;
  uint32_t k = 0;
  for (; k < n; ++k) {
    if (missing > 4) break;
    uint32_t r = static_cast<uint32_t>((static_cast<unsigned __int128>(reciprocal) * range) >> 64);
    uint32_t v = (code - low) / r;
    if (v >= model.total) break;
    uint32_t s = model.Find(v);
    if (s == 256) {
      k = n;
      break;
    }
    if (k == room) {
      out.resize(std::min<size_t>(n, room * 2));
      o = out.data();
      room = out.size();
    }
    o[k] = static_cast<uint8_t>(s);
    low += model.Cum(s) * r;
    range = model.freq[s] * r;
    model.Add(s);
    reciprocal = model.Reciprocal();
    // The top bytes low and low + range share, shifted out at once.
    uint32_t diff = low ^ (low + range);
    uint32_t same = uint32_t{diff < (1u << 24)} + uint32_t{diff < (1u << 16)} + uint32_t{diff < (1u << 8)};
    if (end - p >= 4) {
      code = static_cast<uint32_t>(((uint64_t{code} << 32 | LoadBe32(p)) << (8 * same)) >> 32);
      p += same;
    } else {
      for (uint32_t i = 0; i < same; ++i) code = (code << 8) | next();
    }
    low <<= 8 * same;
    range <<= 8 * same;
    while (range < 65536) {
      range = 16777216u - ((low & 0xFFFF) << 8);
      code = (code << 8) | next();
      low <<= 8;
    }
  }
  if (k < n) {
    out.resize(k);
    return PACK_DECODE_DAMAGED;
  }
  out.resize(n);
  return PACK_DECODE_OK;
}

int DecodeLzss(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  // At most eight matches of 18 bytes for a flag byte and 16 bytes.
  if (int r = StartOutput(in, size, out, &n, 9); r != PACK_DECODE_OK) return r;
  // The ring is the output itself: ring slot w holds the byte written at
  // output k with (4078 + k) % 4096 == w, or zero when no byte was yet.
  uint8_t* o = out.data();
  const uint8_t* p = in + 4;
  const uint8_t* end = in + size;
  uint32_t k = 0;
  uint32_t flags = 0;  // bit 8 and up count the items left in the byte
  // A match copies eight bytes at a time and may write up to seven bytes
  // past its end, which the next items write again; a stream that stops
  // early keeps only what it decoded.
  auto damaged = [&]() {
    out.resize(k);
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
    // A match running past the announced size stops at it.
    uint32_t len = std::min((p[1] & 0x0Fu) + 3, n - k);
    p += 2;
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

// The same, two bytes a dependent load: a first pass, whose loads do
// not wait on each other, gives each row the link two steps on (pairs), and
// the walk then loads links[r] and pairs[r] side by side.
void WalkPaired(const uint32_t* links, uint32_t* pairs, uint32_t start, uint8_t* o, size_t m, size_t rows) {
  for (size_t r = 0; r < rows; ++r) pairs[r] = links[links[r] & kRowMask];
  uint32_t r = start;
  size_t k = 0;
  for (; k + 2 <= m; k += 2) {
    const uint32_t e1 = links[r], e2 = pairs[r];
    o[k] = static_cast<uint8_t>(e1 >> 24);
    o[k + 1] = static_cast<uint8_t>(e2 >> 24);
    r = e2 & kRowMask;
  }
  if (k < m) o[k] = static_cast<uint8_t>(links[r] >> 24);
}

// The first `steps` bytes of the serial walk (*row: the row it stopped at),
// and whether its loads went mostly to cache lines it had not touched
// lately. Smooth data (pictures) walks its rows in a few forward streams the
// cache follows, where the serial walk is fastest; text jumps about, where
// walking pieces side by side hides the misses.
bool WalkScatters(const uint32_t* links, uint32_t start, uint8_t* o, size_t steps, uint32_t* row) {
  constexpr uint32_t kLines = 4096;  // a 256 KiB cache of 64-byte lines
  uint32_t tag[kLines];
  std::memset(tag, 0xFF, sizeof tag);
  uint32_t misses = 0;
  uint32_t r = start;
  for (size_t k = 0; k < steps; ++k) {
    uint32_t e = links[r];
    o[k] = static_cast<uint8_t>(e >> 24);
    r = e & kRowMask;
    uint32_t line = r >> 4;
    misses += tag[line % kLines] != line;
    tag[line % kLines] = line;
  }
  *row = r;
  return misses * 4 > steps;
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
  // Chunks lie a cache line more than their size apart: at a multiple of
  // the page size the walkers' stores would all fall into one cache set.
  constexpr size_t kChunkStride = kChunk + 64;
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
  std::vector<uint8_t> scratch((m / kChunk + kWalkers + 1) * kChunkStride);
  size_t chunks = 0;

  // Walkers step in lock-step over plain arrays, so that their loads are
  // independent and many are in flight at once; a walker that reaches a
  // sample row or fills its chunk is handled outside the hot loop.
  uint32_t row[kWalkers], piece[kWalkers], n[kWalkers], fragN[kWalkers];
  uint8_t *dst[kWalkers], *end[kWalkers], *fragFrom[kWalkers];
  uint32_t task = 0;
  auto newChunk = [&](int g) {
    dst[g] = fragFrom[g] = scratch.data() + chunks++ * kChunkStride;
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

// Rows ending in c follow each other in the order of their j, from the
// first row after those ending in a smaller byte; the byte a link's row
// ends with is then c itself, so one pass fills both halves. The counts go
// to four tables so that runs of one byte do not wait on one counter, and
// eight equal bytes (common after the transform) are linked at once.
void BuildLinks(const uint8_t* last, size_t m, uint32_t* links) {
  uint32_t count[4][256] = {};
  size_t j = 0;
  for (; j + 4 <= m; j += 4) {
    ++count[0][last[j]];
    ++count[1][last[j + 1]];
    ++count[2][last[j + 2]];
    ++count[3][last[j + 3]];
  }
  for (; j < m; ++j) ++count[0][last[j]];
  uint32_t at[256];
  for (uint32_t c = 0, sum = 0; c < 256; ++c) {
    at[c] = sum;
    sum += count[0][c] + count[1][c] + count[2][c] + count[3][c];
  }
  auto one = [&](size_t i) {
    uint32_t c = last[i];
    links[at[c]++] = static_cast<uint32_t>(i) | c << 24;
  };
  for (j = 0; j + 8 <= m;) {
    uint64_t w;
    std::memcpy(&w, last + j, 8);
    uint32_t c = last[j];
    if (w != c * 0x0101010101010101u) {
      for (size_t stop = j + 8; j < stop; ++j) one(j);
      continue;
    }
    uint32_t* d = links + at[c];
    for (uint32_t i = 0; i < 8; ++i) d[i] = static_cast<uint32_t>(j + i) | c << 24;
    at[c] += 8;
    j += 8;
  }
  for (; j < m; ++j) one(j);
}

// The link table, grown once to the largest block seen and kept (only the
// main thread decodes). Huge pages, where the system gives them, spare the
// random walk a page-table miss on almost every step.
struct WalkTable {
  uint32_t* table = nullptr;
  size_t capacity = 0;
};

uint32_t* GrowTable(WalkTable& t, size_t m) {
  uint32_t*& table = t.table;
  size_t& capacity = t.capacity;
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

uint32_t* LinkTable(size_t m) {
  static WalkTable links;
  return GrowTable(links, m);
}

uint32_t* PairTable(size_t m) {
  static WalkTable pairs;
  return GrowTable(pairs, m);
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
  BuildLinks(last, m, links);
  // Small blocks stay in the cache, where the serial walk is fastest; the
  // pair table is made only for a serial walk.
  constexpr size_t kProbe = 4096;
  uint32_t row = primary;
  size_t done = 0;
  if (m >= (1u << 18)) {
    if (WalkScatters(links, primary, out.data(), kProbe, &row) && WalkInterleaved(links, primary, out.data(), m))
      return PACK_DECODE_OK;
    done = kProbe;
  }
  uint32_t* pairs = PairTable(m);
  if (pairs == nullptr) {
    WalkSerial(links, row, out.data() + done, m - done);
  } else {
    WalkPaired(links, pairs, row, out.data() + done, m - done, m);
  }
  return PACK_DECODE_OK;
}
