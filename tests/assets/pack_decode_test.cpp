#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "assets/pack_decode.h"
#include "packdat/encode.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Decoder = int (*)(const uint8_t*, size_t, Bytes&);

Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

Bytes Decode(Decoder d, const Bytes& in, int* result = nullptr) {
  Bytes out;
  int r = d(in.data(), in.size(), out);
  if (result) *result = r;
  return out;
}

// Inputs of several kinds and sizes: what archives hold and what breaks
// coders (runs, long repeats, the window edge, every byte value).
std::vector<std::pair<std::string, Bytes>> Samples() {
  std::vector<std::pair<std::string, Bytes>> s;
  std::mt19937 rng(1234);
  auto random = [&](size_t n, int alphabet) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng() % alphabet);
    return b;
  };
  s.push_back({"empty", {}});
  s.push_back({"one", B({0x41})});
  s.push_back({"random 1000", random(1000, 256)});
  s.push_back({"random 70000 small alphabet", random(70000, 5)});
  s.push_back({"random 300000", random(300000, 256)});
  s.push_back({"zeros 10000", Bytes(10000, 0)});
  s.push_back({"ones 5000", Bytes(5000, 0xFF)});
  Bytes text;
  const std::string line = "\x96\xbc\x91\x4f: the quick brown fox jumps over the lazy dog 0123456789\r\n";
  while (text.size() < 200000) text.insert(text.end(), line.begin(), line.end());
  s.push_back({"text 200000", text});
  Bytes period;
  for (int i = 0; i < 9000; ++i) period.push_back(static_cast<uint8_t>("abcab"[i % 5]));
  s.push_back({"periodic", period});
  Bytes ramp;
  for (int i = 0; i < 65536 * 2; ++i) ramp.push_back(static_cast<uint8_t>(i));
  s.push_back({"ramp", ramp});
  // A 32-bit picture: smooth rows with a constant alpha.
  Bytes pixels;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 300; ++x) {
      pixels.push_back(static_cast<uint8_t>(x));
      pixels.push_back(static_cast<uint8_t>(y * 3));
      pixels.push_back(static_cast<uint8_t>((x + y) / 2));
      pixels.push_back(0xFF);
    }
  s.push_back({"pixels", pixels});
  // Repeats 4096 bytes apart: the longest distance LZSS can reach.
  Bytes far = random(4096, 256);
  Bytes twice = far;
  twice.insert(twice.end(), far.begin(), far.end());
  twice.push_back(7);
  s.push_back({"repeat at 4096", twice});
  return s;
}

TEST(PackRank, HandWorkedStreams) {
  // 0 + 'A' (9 bits), 1 + gamma 1 (rank 1 = 'A'), 0 + 'B', 1 + gamma 010 (rank 2 = 'A').
  // Bits: 0 01000001 1 1 0 01000010 1 010 -> 00100000 11100100 00101010
  // Then 0 + 00000000: a literal zero.
  Bytes in = B({0, 0, 0, 5, 0x20, 0xE4, 0x2A, 0x00, 0x00});
  EXPECT_EQ(Decode(DecodeRank, in), B({'A', 'A', 'B', 'A', 0}));
  // Only literals.
  Bytes lit = packdat::EncodeRank(reinterpret_cast<const uint8_t*>("xyz"), 3);
  EXPECT_EQ(lit, B({0, 0, 0, 3, 0x3C, 0x1E, 0x4F, 0x40}));
  EXPECT_EQ(Decode(DecodeRank, lit), B({'x', 'y', 'z'}));
}

TEST(PackRank, SixteenDistinctValuesDropTheOldest) {
  // After 16 different literals the first one is no longer listed, so a
  // rank of 15 names the second.
  Bytes data;
  for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(100 + i));
  data.push_back(101);  // rank 15
  data.push_back(100);  // a literal again
  Bytes enc = packdat::EncodeRank(data.data(), data.size());
  EXPECT_EQ(Decode(DecodeRank, enc), data);
  // 16 literals of 9 bits, then 1 + gamma 15 (0001111) and a literal.
  EXPECT_EQ(enc.size(), 4u + (16 * 9 + 8 + 9 + 7) / 8);
}

// The rank code read as its definition says, bit by bit, with the list as a
// plain vector (most recent first). *damaged when a rank names no listed
// value or the bits run out; the bytes made so far are returned.
Bytes ReferenceRank(const Bytes& in, bool* damaged) {
  const uint32_t n = (uint32_t{in[0]} << 24) | (in[1] << 16) | (in[2] << 8) | in[3];
  size_t bit = 32;
  const size_t bits = in.size() * 8;
  auto next = [&](uint32_t* b) {
    if (bit >= bits) return false;
    *b = (in[bit / 8] >> (7 - bit % 8)) & 1;
    ++bit;
    return true;
  };
  std::vector<uint8_t> list;
  Bytes out;
  *damaged = true;
  while (out.size() < n) {
    uint32_t b = 0, v = 0;
    if (!next(&b)) return out;
    if (b) {
      int zeros = 0;
      for (;;) {
        if (!next(&b)) return out;
        if (b) break;
        if (++zeros == 4) return out;  // 16 or more: no rank is that high
      }
      uint32_t g = 1;
      for (int i = 0; i < zeros; ++i) {
        if (!next(&b)) return out;
        g = g << 1 | b;
      }
      if (g > list.size()) return out;
      v = list[g - 1];
    } else {
      for (int i = 0; i < 8; ++i) {
        if (!next(&b)) return out;
        v = v << 1 | b;
      }
    }
    out.push_back(static_cast<uint8_t>(v));
    auto at = std::find(list.begin(), list.end(), v);
    if (at != list.end()) list.erase(at);
    list.insert(list.begin(), static_cast<uint8_t>(v));
    if (list.size() > 15) list.pop_back();
  }
  *damaged = false;
  return out;
}

// Streams written item by item, as no encoder of ours would write them too:
// literals of values already listed, ranks of every depth, long runs of
// ranks and of new literals, cut short or with a rank past the list. The
// decoder gives what the definition gives, byte for byte.
TEST(PackRank, HandMadeStreamsMatchTheDefinition) {
  struct Mix {
    const char* name;
    int rankPercent, listedLiteralPercent, rankOnePercent;
  } mixes[] = {
      {"new literals", 5, 0, 50},       {"listed literals", 10, 60, 30}, {"ranks", 85, 5, 40},
      {"rank one runs", 90, 2, 90},      {"deep ranks", 80, 5, 0},        {"even", 45, 10, 30},
  };
  std::mt19937 rng(21);
  for (const Mix& mix : mixes) {
    for (int cut : {0, 1, 2}) {
      std::vector<uint8_t> list;
      std::vector<bool> bitsOut;
      auto put = [&](uint32_t v, int len) {
        for (int i = len - 1; i >= 0; --i) bitsOut.push_back((v >> i) & 1);
      };
      const uint32_t n = 3000 + rng() % 64;
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t roll = rng() % 100;
        uint32_t v;
        const bool wrong = cut == 2 && k == n / 2;
        if (!list.empty() && (roll < static_cast<uint32_t>(mix.rankPercent) || wrong)) {
          uint32_t g = rng() % 100 < static_cast<uint32_t>(mix.rankOnePercent) ? 1 : 1 + rng() % list.size();
          if (wrong) g = static_cast<uint32_t>(list.size()) + 1;  // names nothing
          int z = 31 - __builtin_clz(g);
          put(1, 1);
          put(0, z);
          put(g, z + 1);
          v = g <= list.size() ? list[g - 1] : 0;
        } else {
          v = !list.empty() && rng() % 100 < static_cast<uint32_t>(mix.listedLiteralPercent)
                  ? list[rng() % list.size()]
                  : rng() % 256;
          put(0, 1);
          put(v, 8);
        }
        auto at = std::find(list.begin(), list.end(), v);
        if (at != list.end()) list.erase(at);
        list.insert(list.begin(), static_cast<uint8_t>(v));
        if (list.size() > 15) list.pop_back();
      }
      Bytes in = B({static_cast<int>(n >> 24), static_cast<int>((n >> 16) & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                    static_cast<int>(n & 0xFF)});
      for (size_t i = 0; i < bitsOut.size(); i += 8) {
        uint32_t byte = 0;
        for (size_t j = 0; j < 8; ++j) byte = byte << 1 | (i + j < bitsOut.size() && bitsOut[i + j] ? 1 : 0);
        in.push_back(static_cast<uint8_t>(byte));
      }
      if (cut == 1) in.resize(in.size() * 2 / 3);
      bool damaged = false;
      const Bytes want = ReferenceRank(in, &damaged);
      int r = -1;
      EXPECT_EQ(Decode(DecodeRank, in, &r), want) << mix.name << " cut " << cut;
      EXPECT_EQ(r, damaged ? PACK_DECODE_DAMAGED : PACK_DECODE_OK) << mix.name << " cut " << cut;
      EXPECT_EQ(damaged, cut != 0) << mix.name << " cut " << cut;
    }
  }
}

TEST(PackRange, EndSymbolFirstGivesZeros) {
  Bytes in = packdat::EncodeRangeSymbols(6, {256});
  int r = -1;
  EXPECT_EQ(Decode(DecodeRange, in, &r), Bytes(6, 0));
  EXPECT_EQ(r, PACK_DECODE_OK);
  Bytes part = packdat::EncodeRangeSymbols(5, {'h', 'i', 256});
  EXPECT_EQ(Decode(DecodeRange, part), B({'h', 'i', 0, 0, 0}));
}

TEST(PackRange, FirstSymbolsByHand) {
  // range 0xFFFFFFFF / 257 = 16711935. 'A' (65): low = 65 * r, range = r;
  // top bytes of low (0x40...) and low + range differ, range above 65536.
  // A code equal to low decodes 'A'.
  uint32_t r = 0xFFFFFFFFu / 257;
  uint32_t low = 65 * r;
  Bytes in = B({0, 0, 0, 1, static_cast<int>(low >> 24), static_cast<int>((low >> 16) & 0xFF),
                static_cast<int>((low >> 8) & 0xFF), static_cast<int>(low & 0xFF)});
  EXPECT_EQ(Decode(DecodeRange, in), B({'A'}));
  EXPECT_EQ(packdat::EncodeRangeSymbols(1, {'A'}), in);
}

TEST(PackRange, RescaleKeepsEncoderAndDecoderTogether) {
  // More than 65,536 symbols of one value force several rescales, with
  // (f | 2) >> 1 on every frequency.
  Bytes data(200000, 'q');
  for (size_t i = 0; i < data.size(); i += 97) data[i] = static_cast<uint8_t>(i);
  Bytes enc = packdat::EncodeRange(data.data(), data.size());
  EXPECT_EQ(Decode(DecodeRange, enc), data);
  EXPECT_LT(enc.size(), data.size() / 4);
}

TEST(PackLzss, HandWorkedStreams) {
  // A match before any literal copies ring zeros: slot 0, length 3.
  EXPECT_EQ(Decode(DecodeLzss, B({0, 0, 0, 4, 0x02, 0x00, 0x00, 'a'})), B({0, 0, 0, 'a'}));
  // 'x' is written at slot 4078; a match at slot 4078 of length 5 overlaps
  // its own output and repeats it.
  EXPECT_EQ(Decode(DecodeLzss, B({0, 0, 0, 6, 0x01, 'x', 0xEE, 0xF2})), Bytes(6, 'x'));
  // The input ends inside a match: the stream counts as damaged and keeps
  // what it decoded.
  int r = -1;
  EXPECT_EQ(Decode(DecodeLzss, B({0, 0, 0, 4, 0x03, 'a', 'b', 0xEE}), &r), B({'a', 'b'}));
  EXPECT_EQ(r, PACK_DECODE_DAMAGED);
  // A last match running past the announced size is cut at it, and the
  // block is whole.
  EXPECT_EQ(Decode(DecodeLzss, B({0, 0, 0, 3, 0x01, 'z', 0xEE, 0xFF}), &r), B({'z', 'z', 'z'}));
  EXPECT_EQ(r, PACK_DECODE_OK);
}

TEST(PackBwt, HandWorkedBlock) {
  // Sorted rotations of "banana": abanan, anaban, ananab, banana, nabana,
  // nanaba; the last column is "nnbaaa", the text is row 3.
  Bytes in = B({'n', 'n', 'b', 'a', 'a', 'a', 0, 0, 0, 3});
  EXPECT_EQ(Decode(DecodeBwt, in), B({'b', 'a', 'n', 'a', 'n', 'a'}));
  Bytes enc;
  const uint8_t banana[] = {'b', 'a', 'n', 'a', 'n', 'a'};
  ASSERT_TRUE(packdat::EncodeBwt(banana, 6, &enc));
  EXPECT_EQ(enc, in);
}

// The transform as its definition reads, for comparing large blocks.
Bytes ReferenceInverseBwt(const Bytes& in) {
  size_t m = in.size() - 4;
  uint32_t primary = (uint32_t{in[m]} << 24) | (in[m + 1] << 16) | (in[m + 2] << 8) | in[m + 3];
  std::vector<uint32_t> c(256, 0), t(m);
  for (size_t j = 0; j < m; ++j) ++c[in[j]];
  for (int v = 1; v < 256; ++v) c[v] += c[v - 1];
  for (size_t j = m; j-- > 0;) t[--c[in[j]]] = static_cast<uint32_t>(j);
  Bytes out(m);
  uint32_t p = t[primary];
  for (size_t k = 0; k < m; ++k) {
    out[k] = in[p];
    p = t[p];
  }
  return out;
}

// Large blocks take a different walk than small ones; periodic and damaged
// blocks, whose rows form several cycles, must still give what the plain
// walk gives.
TEST(PackBwt, LargeBlocksMatchThePlainWalk) {
  std::mt19937 rng(5);
  Bytes text;
  while (text.size() < 700000) text.push_back(static_cast<uint8_t>("ab cd\r\n"[rng() % 7]));
  Bytes periodic;
  for (int i = 0; i < 300000; ++i) periodic.push_back(static_cast<uint8_t>("xyzw"[i % 4]));
  Bytes runs(400000, 9);
  for (size_t i = 0; i < runs.size(); i += 4096) runs[i] = 1;
  // A smooth 32-bit picture: its walk stays in the cache, so it is walked
  // serially after a probe of its first steps.
  Bytes picture;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 320; ++x) {
      picture.push_back(static_cast<uint8_t>(x / 3 + (rng() & 1)));
      picture.push_back(static_cast<uint8_t>(y / 2));
      picture.push_back(static_cast<uint8_t>((x + y) / 5));
      picture.push_back(0xFF);
    }
  for (const Bytes* data : {&text, &periodic, &runs, &picture}) {
    Bytes enc;
    ASSERT_TRUE(packdat::EncodeBwt(data->data(), data->size(), &enc));
    EXPECT_EQ(Decode(DecodeBwt, enc), *data) << data->size();
  }
  Bytes noise(500004);
  for (auto& b : noise) b = static_cast<uint8_t>(rng() % 3);
  for (uint32_t primary : {0u, 12345u, 499999u}) {
    noise[500000] = static_cast<uint8_t>(primary >> 24);
    noise[500001] = static_cast<uint8_t>(primary >> 16);
    noise[500002] = static_cast<uint8_t>(primary >> 8);
    noise[500003] = static_cast<uint8_t>(primary);
    EXPECT_EQ(Decode(DecodeBwt, noise), ReferenceInverseBwt(noise)) << primary;
  }
  // Any start row of a smooth block, as the plain walk reads it.
  Bytes block = picture;
  block.resize(block.size() + 4);
  for (uint32_t primary : {0u, 4095u, 4096u, 300001u}) {
    for (int i = 0; i < 4; ++i) block[picture.size() + i] = static_cast<uint8_t>(primary >> (24 - 8 * i));
    EXPECT_EQ(Decode(DecodeBwt, block), ReferenceInverseBwt(block)) << primary;
  }
}

// The serial walk goes two rows a step: blocks of odd and even lengths, from
// any start row, small (walked at once) and large (walked after a probe of
// their first rows), give what the plain walk gives.
TEST(PackBwt, OddAndEvenLengthsFromAnyRowMatchThePlainWalk) {
  std::mt19937 rng(11);
  struct Case {
    size_t m;
    int alphabet;
  } cases[] = {{1, 3}, {2, 3}, {3, 256}, {4, 2}, {4097, 5}, {4098, 256}, {300001, 4}, {300002, 200}};
  for (const Case& c : cases) {
    Bytes block(c.m + 4);
    // Mostly one value with scattered others, as a sprite's clear parts.
    for (size_t i = 0; i < c.m; ++i) block[i] = rng() % 4 ? 7 : static_cast<uint8_t>(rng() % c.alphabet);
    for (uint32_t primary : {uint32_t{0}, static_cast<uint32_t>(c.m / 2), static_cast<uint32_t>(c.m - 1)}) {
      for (int i = 0; i < 4; ++i) block[c.m + i] = static_cast<uint8_t>(primary >> (24 - 8 * i));
      EXPECT_EQ(Decode(DecodeBwt, block), ReferenceInverseBwt(block)) << c.m << " from " << primary;
    }
  }
}

TEST(PackStages, RoundTripEveryStageOnEverySample) {
  struct Stage {
    const char* name;
    Bytes (*encode)(const Bytes&);
    Decoder decode;
  } stages[] = {
      {"rank", [](const Bytes& b) { return packdat::EncodeRank(b.data(), b.size()); }, DecodeRank},
      {"range", [](const Bytes& b) { return packdat::EncodeRange(b.data(), b.size()); }, DecodeRange},
      {"lzss", [](const Bytes& b) { return packdat::EncodeLzss(b.data(), b.size()); }, DecodeLzss},
      {"bwt",
       [](const Bytes& b) {
         Bytes out;
         packdat::EncodeBwt(b.data(), b.size(), &out);
         return out;
       },
       DecodeBwt},
  };
  for (const auto& [name, data] : Samples()) {
    for (const Stage& st : stages) {
      int r = -1;
      EXPECT_EQ(Decode(st.decode, st.encode(data), &r), data) << st.name << " on " << name;
      EXPECT_EQ(r, PACK_DECODE_OK) << st.name << " on " << name;
    }
  }
}

TEST(PackStages, LzssCompressesRepeats) {
  Bytes data(100000, 'k');
  // 18 bytes a match in 17 bits.
  EXPECT_LT(packdat::EncodeLzss(data.data(), data.size()).size(), 100000u / 8);
}

TEST(PackScramble, InvertibleKeepsTailAndIsNotIdentity) {
  for (size_t size : {0u, 3u, 4u, 7u, 64u, 1001u}) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7);
    Bytes s = data;
    Scramble(s.data(), s.size());
    for (size_t i = size / 4 * 4; i < size; ++i) EXPECT_EQ(s[i], data[i]) << "tail of " << size;
    if (size >= 4) {
      EXPECT_NE(s, data) << size;
    }
    Unscramble(s.data(), s.size());
    EXPECT_EQ(s, data) << size;
  }
  // The same bytes scramble differently at another length.
  Bytes a(8, 1), b(12, 1);
  Scramble(a.data(), a.size());
  Scramble(b.data(), b.size());
  EXPECT_NE(Bytes(a.begin(), a.begin() + 8), Bytes(b.begin(), b.begin() + 8));
}

// Damaged streams stop cleanly under the sanitizers: never a write outside
// the output, and the output is the announced size or nothing.
TEST(PackStages, DamagedInputsAreRefused) {
  struct Case {
    const char* what;
    Decoder decode;
    Bytes in;
    int result;
    size_t outSize;
  } cases[] = {
      {"rank: no size", DecodeRank, B({0, 0}), PACK_DECODE_DAMAGED, 0},
      {"rank: size too big", DecodeRank, B({0x20, 0, 0, 0, 0}), PACK_DECODE_TOO_BIG, 0},
      {"rank: rank not listed", DecodeRank, B({0, 0, 0, 2, 0xC0}), PACK_DECODE_DAMAGED, 0},
      {"rank: rank past the list", DecodeRank, B({0, 0, 0, 2, 0x20, 0x50}), PACK_DECODE_DAMAGED, 1},
      {"rank: gamma prefix too long", DecodeRank, B({0, 0, 0, 1, 0x80, 0x00, 0x01}),
       PACK_DECODE_DAMAGED, 0},
      {"rank: stream ends early", DecodeRank, B({0, 0, 0, 4, 0x20}), PACK_DECODE_DAMAGED, 0},
      // Two bits an item at best: one byte cannot give five.
      {"rank: more than the input can give", DecodeRank, B({0, 0, 0, 5, 0xFF}), PACK_DECODE_DAMAGED, 0},
      {"range: size too big", DecodeRange, B({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
       PACK_DECODE_TOO_BIG, 0},
      {"range: search past the table", DecodeRange, B({0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}),
       PACK_DECODE_DAMAGED, 0},
      {"lzss: size too big", DecodeLzss, B({0x7F, 0, 0, 0}), PACK_DECODE_TOO_BIG, 0},
      {"lzss: no size", DecodeLzss, B({}), PACK_DECODE_DAMAGED, 0},
      // A flag byte and eight 18-byte matches from 17 bytes at most.
      {"lzss: more than the input can give", DecodeLzss, B({0, 0, 0, 10, 0x00}), PACK_DECODE_DAMAGED, 0},
      {"bwt: under 4 bytes", DecodeBwt, B({1, 2, 3}), PACK_DECODE_DAMAGED, 0},
      {"bwt: index outside", DecodeBwt, B({'a', 'b', 0, 0, 0, 2}), PACK_DECODE_DAMAGED, 2},
      {"bwt: index far outside", DecodeBwt, B({'a', 0xFF, 0xFF, 0xFF, 0xFF}), PACK_DECODE_DAMAGED, 1},
  };
  for (const Case& c : cases) {
    int r = -1;
    Bytes out = Decode(c.decode, c.in, &r);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(out.size(), c.outSize) << c.what;
  }
  // A short stream announcing the largest size reserves what its bytes
  // could give, not the size.
  Bytes huge = B({0x10, 0, 0, 0});
  huge.resize(64, 0xFF);
  for (Decoder d : {DecodeRank, DecodeRange, DecodeLzss}) {
    Bytes out;
    EXPECT_EQ(d(huge.data(), huge.size(), out), PACK_DECODE_DAMAGED);
    EXPECT_LT(out.capacity(), size_t{1} << 20);
  }
  // An over-large transform block is refused before anything is read.
  Bytes big(kBwtMaxBlock + 5, 0);
  int r = -1;
  EXPECT_TRUE(Decode(DecodeBwt, big, &r).empty());
  EXPECT_EQ(r, PACK_DECODE_TOO_BIG);
}

// LZSS as its definition reads: a ring, a write position, items until the
// input or the announced size runs out (a short result is a damaged stream).
Bytes ReferenceLzss(const Bytes& in) {
  uint32_t n = (uint32_t{in[0]} << 24) | (in[1] << 16) | (in[2] << 8) | in[3];
  Bytes out;
  uint8_t ring[4096] = {};
  uint32_t w = 4078;
  size_t p = 4;
  auto put = [&](uint8_t b) {
    out.push_back(b);
    ring[w] = b;
    w = (w + 1) & 4095;
  };
  while (out.size() < n && p < in.size()) {
    uint8_t flags = in[p++];
    for (int bit = 0; bit < 8 && out.size() < n; ++bit) {
      if (flags >> bit & 1) {
        if (p >= in.size()) break;
        put(in[p++]);
      } else {
        if (p + 2 > in.size()) break;
        uint32_t pos = in[p] | ((in[p + 1] & 0xF0u) << 4), len = (in[p + 1] & 0xF) + 3;
        p += 2;
        for (uint32_t k = 0; k < len && out.size() < n; ++k) put(ring[(pos + k) & 4095]);
      }
    }
  }
  return out;
}

TEST(PackStages, RandomDamageNeverBreaksBounds) {
  std::mt19937 rng(99);
  Bytes text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("damage test "[i % 12] + (i / 500)));
  Bytes bwt;
  ASSERT_TRUE(packdat::EncodeBwt(text.data(), text.size(), &bwt));
  std::pair<Decoder, Bytes> streams[] = {
      {DecodeRank, packdat::EncodeRank(text.data(), text.size())},
      {DecodeRange, packdat::EncodeRange(text.data(), text.size())},
      {DecodeLzss, packdat::EncodeLzss(text.data(), text.size())},
      {DecodeBwt, bwt},
  };
  for (auto& [decode, clean] : streams) {
    for (int round = 0; round < 200; ++round) {
      Bytes bad = clean;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f) bad[4 + rng() % (bad.size() - 4)] ^= static_cast<uint8_t>(1 + rng() % 255);
      if (round % 3 == 0) bad.resize(4 + rng() % (bad.size() - 4));
      Bytes out;
      int r = decode(bad.data(), bad.size(), out);
      if (decode == DecodeBwt) {
        EXPECT_TRUE(out.size() == bad.size() - 4 || r != PACK_DECODE_OK);
      } else if (decode == DecodeLzss) {
        // What a damaged stream did produce is kept; one announcing more
        // than its bytes can hold gives nothing.
        Bytes want = text.size() > 9 * (bad.size() - 4) ? Bytes() : ReferenceLzss(bad);
        EXPECT_EQ(out, want);
        EXPECT_EQ(r == PACK_DECODE_OK, out.size() == text.size());
      } else {
        EXPECT_TRUE(r == PACK_DECODE_OK ? out.size() == text.size() : out.size() <= text.size());
      }
    }
  }
}

}  // namespace
