/*
 * Turns plain member data into stored bytes and gathers them behind a header and entry table in
 * one archive image. WriteArchive calls BuildArchive, which runs EncodeMember on the members in
 * turn; that chains the stage encoders, each taking the whole output of the stage before it. Rank,
 * range and LZSS streams open with a big-endian length and the transform ends with a big-endian
 * index, while the archive's own fields are little-endian. No state outlives a call.
 */
#include "packdat/encode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/pack_decode.h"

namespace packdat {
namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Most significant bit first; the last byte is padded with zeros.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Writes the low k bits of value and ignores higher ones; k = 0 writes nothing, which EncodeRank
  // relies on for list index 0.
  void Bits(uint32_t value, int k) {
    for (int i = k - 1; i >= 0; --i) {
      acc_ = static_cast<uint8_t>((acc_ << 1) | ((value >> i) & 1));
      if (++count_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  // Needed once after the last Bits call, or up to seven pending bits are lost; on a byte boundary
  // it adds nothing.
  void Flush() {
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - count_)));
    acc_ = 0;
    count_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint8_t acc_ = 0;
  int count_ = 0;
};

}  // namespace

// Move-to-front coding over the 15 latest distinct bytes. A listed byte costs 2 to 8 bits
// depending on its index, an unlisted one 9.
std::vector<uint8_t> EncodeRank(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  PutBe32(out, static_cast<uint32_t>(size));
  BitWriter bits(out);
  uint8_t recent[16];
  uint32_t listed = 0;
  for (size_t k = 0; k < size; ++k) {
    uint8_t v = data[k];
    uint32_t at = listed;
    for (uint32_t i = 0; i < listed; ++i) {
      if (recent[i] == v) {
        at = i;
        break;
      }
    }
    if (at < listed) {
      // The index is coded plus one because the code cannot express 0: z zeros, a one, then the
      // low z bits. Index 4 gives g = 5 (binary 101), z = 2, so after the hit bit come 00, 1, 01.
      uint32_t g = at + 1;
      int z = 0;
      while ((g >> (z + 1)) != 0) ++z;
      bits.Bits(1, 1);
      bits.Bits(0, z);
      bits.Bits(1, 1);
      bits.Bits(g & ((1u << z) - 1), z);
    } else {
      bits.Bits(0, 1);
      bits.Bits(v, 8);
      // While the list grows, all entries shift; once 15 are held, only the first 14 do, which
      // drops the oldest.
      at = listed < 15 ? listed++ : 14;
    }
    std::memmove(recent + 1, recent, at);
    recent[0] = v;
  }
  bits.Flush();
  return out;
}

// Adaptive range coder: every symbol starts at frequency 1 and gains one after each use, so a
// decoder can rebuild the same tables. As a first symbol, 65 has r = 0xFF00FF, giving low =
// 0x40BF40BF and range = 0xFF00FF; the top byte can still change, so nothing is output yet.
std::vector<uint8_t> EncodeRangeSymbols(uint32_t announced, const std::vector<int>& symbols) {
  std::vector<uint8_t> out;
  PutBe32(out, announced);
  uint32_t freq[257];
  uint32_t cum[258];
  for (int s = 0; s < 257; ++s) freq[s] = 1;
  for (int s = 0; s <= 257; ++s) cum[s] = static_cast<uint32_t>(s);
  uint32_t low = 0, range = 0xFFFFFFFFu;
  for (int s : symbols) {
    // Never zero: range is at least 65536 here and the frequency total stays below that.
    uint32_t r = range / cum[257];
    low += cum[s] * r;
    range = freq[s] * r;
    // The end symbol skips the model update, and symbols after it are ignored.
    if (s == 256) break;
    ++freq[s];
    for (int i = s + 1; i <= 257; ++i) ++cum[i];
    if (cum[257] >= 65536) {
      cum[0] = 0;
      for (int i = 0; i < 257; ++i) {
        // Roughly halves the count but keeps it at least 1, so every symbol stays codable: 1 stays
        // 1, 5 becomes 3.
        freq[i] = (freq[i] | 2) >> 1;
        cum[i + 1] = cum[i] + freq[i];
      }
    }
    while (((low ^ (low + range)) >> 24) == 0) {
      out.push_back(static_cast<uint8_t>(low >> 24));
      low <<= 8;
      range <<= 8;
    }
    while (range < 65536) {
      // Cuts range at the next 64K boundary of low, so no carry can reach bytes already written.
      // Must be computed before low shifts: low = 0x12FFFF80 leaves 0x80, scaled to 0x8000, and
      // the loop runs again.
      range = 16777216u - ((low & 0xFFFF) << 8);
      out.push_back(static_cast<uint8_t>(low >> 24));
      low <<= 8;
    }
  }
  // Any value in [low, low + range) decodes the last symbol; low itself does.
  PutBe32(out, low);
  return out;
}

std::vector<uint8_t> EncodeRange(const uint8_t* data, size_t size) {
  std::vector<int> symbols(data, data + size);
  return EncodeRangeSymbols(static_cast<uint32_t>(size), symbols);
}

// Greedy matching. Each flag byte covers up to eight items, lowest bit first: a set bit marks a
// literal byte, a clear one a two-byte match of 3 to 18 bytes.
std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size) {
  constexpr size_t kWindow = 4096;
  constexpr size_t kMaxLen = 18;
  constexpr int kChain = 48;
  std::vector<uint8_t> out;
  PutBe32(out, static_cast<uint32_t>(size));
  // Hash chains over three-byte prefixes.
  std::vector<int32_t> head(1 << 15, -1);
  std::vector<int32_t> prev(size, -1);
  auto hash = [&](size_t i) {
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << 15) - 1);
  };
  size_t inserted = 0;
  auto insertUpTo = [&](size_t k) {
    for (; inserted < k; ++inserted) {
      // The last two positions lack a full three-byte prefix to hash, but still count as inserted.
      if (inserted + 3 > size) continue;
      int h = hash(inserted);
      prev[inserted] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
  };
  size_t flagAt = 0;
  int item = 8;
  size_t k = 0;
  while (k < size) {
    if (item == 8) {
      flagAt = out.size();
      out.push_back(0);
      item = 0;
    }
    // Also catches up on positions inside the previous match. Position k itself stays out, so
    // every distance is at least 1.
    insertUpTo(k);
    size_t bestLen = 0, bestDist = 0;
    size_t limit = std::min(kMaxLen, size - k);
    if (limit >= 3) {
      // Before the first byte the ring holds zeros: a run of zeros at the
      // start can be copied from there.
      if (k < kWindow) {
        size_t z = 0;
        while (z < limit && k + z < kWindow && data[k + z] == 0) ++z;
        if (z >= 3) {
          bestLen = z;
          bestDist = kWindow;  // a slot not written yet
        }
      }
      int chain = kChain;
      for (int32_t j = head[hash(k)]; j >= 0 && chain-- > 0; j = prev[j]) {
        size_t dist = k - static_cast<size_t>(j);
        // Chains run from newest to oldest, so all later candidates are farther still.
        if (dist > kWindow) break;
        // A match may run past k into its own output: distance 1 repeats one byte.
        size_t len = 0;
        while (len < limit && data[j + len] == data[k + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == limit) break;
        }
      }
    }
    if (bestLen >= 3) {
      // The slot the match starts at: dist bytes behind the write slot.
      uint32_t w = static_cast<uint32_t>((4078 + k) & 4095);
      // For k = 10, distance 3 and length 5: w = 4088, pos = 0xFF5, stored as F5 F2.
      uint32_t pos = (w - static_cast<uint32_t>(bestDist)) & 4095;
      out.push_back(static_cast<uint8_t>(pos & 0xFF));
      out.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (bestLen - 3)));
      k += bestLen;
    } else {
      out[flagAt] |= static_cast<uint8_t>(1u << item);
      out.push_back(data[k]);
      ++k;
    }
    ++item;
  }
  return out;
}

// Outputs the last byte of each sorted rotation, then the row of the unrotated block: "banana"
// gives "nnbaaa" and 3.
bool EncodeBwt(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  if (size > kBwtMaxBlock) return false;
  out->clear();
  size_t n = size;
  if (n == 0) {
    PutBe32(*out, 0);
    return true;
  }
  // Sort the rotations by prefix doubling with counting sorts.
  std::vector<uint32_t> sa(n), rank(n), tmp(n), cnt(std::max<size_t>(n, 256) + 1);
  for (size_t i = 0; i < n; ++i) ++cnt[data[i]];
  for (size_t c = 1; c < 256; ++c) cnt[c] += cnt[c - 1];
  for (size_t i = n; i-- > 0;) sa[--cnt[data[i]]] = static_cast<uint32_t>(i);
  rank[sa[0]] = 0;
  uint32_t classes = 1;
  for (size_t k = 1; k < n; ++k) {
    if (data[sa[k]] != data[sa[k - 1]]) ++classes;
    rank[sa[k]] = classes - 1;
  }
  // Each pass doubles the compared length. Periodic data such as "abab" never reaches n classes,
  // so h also ends the loop; the tied rotations are identical.
  for (size_t h = 1; classes < n && h < n; h <<= 1) {
    // By second key: the rotations h further on are already in order.
    for (size_t k = 0; k < n; ++k) tmp[k] = static_cast<uint32_t>((sa[k] + n - h) % n);
    std::fill(cnt.begin(), cnt.begin() + classes + 1, 0);
    for (size_t k = 0; k < n; ++k) ++cnt[rank[tmp[k]]];
    for (uint32_t c = 1; c < classes; ++c) cnt[c] += cnt[c - 1];
    for (size_t k = n; k-- > 0;) sa[--cnt[rank[tmp[k]]]] = tmp[k];
    // New classes from the pairs.
    tmp[sa[0]] = 0;
    classes = 1;
    for (size_t k = 1; k < n; ++k) {
      uint32_t a = sa[k], b = sa[k - 1];
      // rank must keep the old classes until the whole pass is done, hence the separate tmp and
      // the swap afterwards.
      if (rank[a] != rank[b] || rank[(a + h) % n] != rank[(b + h) % n]) ++classes;
      tmp[a] = classes - 1;
    }
    rank.swap(tmp);
  }
  out->resize(n);
  uint32_t primary = 0;
  for (size_t k = 0; k < n; ++k) {
    if (sa[k] == 0) primary = static_cast<uint32_t>(k);
    (*out)[k] = data[(sa[k] + n - 1) % n];
  }
  PutBe32(*out, primary);
  return true;
}

bool EncodeMember(const std::vector<uint8_t>& data, uint32_t flags, std::vector<uint8_t>* stored,
                  std::string* error) {
  std::vector<uint8_t> cur = data;
  uint32_t stages = flags & PACK_STAGE_MASK;
  if (stages & PACK_BWT) {
    std::vector<uint8_t> next;
    if (!EncodeBwt(cur.data(), cur.size(), &next)) {
      if (error) *error = "block too large for the transform";
      return false;
    }
    cur.swap(next);
  }
  if (stages & PACK_LZSS) cur = EncodeLzss(cur.data(), cur.size());
  if (stages & PACK_RANGE) cur = EncodeRange(cur.data(), cur.size());
  if (stages & PACK_RANK) cur = EncodeRank(cur.data(), cur.size());
  // Comes last and works in place, so it covers the length fields the earlier stages wrote.
  if (stages & PACK_SCRAMBLED) Scramble(cur.data(), cur.size());
  if (cur.size() > kPackMaxSize) {
    if (error) *error = "member too large";
    return false;
  }
  *stored = std::move(cur);
  return true;
}

bool BuildArchive(const std::vector<SMember>& members, std::vector<uint8_t>* archive,
                  std::string* error) {
  if (members.empty()) {
    if (error) *error = "an archive needs at least one member";
    return false;
  }
  size_t headerSize = 16 + 48 * members.size();
  std::vector<uint8_t>& out = *archive;
  out.assign(headerSize, 0);
  std::memcpy(out.data(), "PACKDAT.", 8);
  PutLe32(out.data() + 8, 0);
  PutLe32(out.data() + 12, static_cast<uint32_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    const SMember& m = members[i];
    if (m.name.empty() || m.name.size() > 32) {
      if (error) *error = "member name \"" + m.name + "\" must be 1 to 32 bytes";
      return false;
    }
    std::vector<uint8_t> stored;
    std::string why;
    if (!EncodeMember(m.data, m.flags, &stored, &why)) {
      if (error) *error = m.name + ": " + why;
      return false;
    }
    if (out.size() + stored.size() > 0xFFFFFFFFu) {
      if (error) *error = "archive larger than 4 GiB";
      return false;
    }
    // Recomputed for each member, since the insert below may move the buffer.
    uint8_t* e = out.data() + 16 + 48 * i;
    // A 32-byte name fills its field with no closing zero; shorter ones keep the zero padding from
    // assign.
    std::memcpy(e, m.name.data(), m.name.size());
    // Read before the insert, so it is the member's start: with two members the first begins at
    // 112.
    PutLe32(e + 32, static_cast<uint32_t>(out.size()));
    PutLe32(e + 36, m.flags);
    PutLe32(e + 40, static_cast<uint32_t>(m.data.size()));
    PutLe32(e + 44, static_cast<uint32_t>(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return true;
}

bool WriteArchive(const std::string& hostPath, const std::vector<SMember>& members,
                  std::string* error) {
  std::vector<uint8_t> archive;
  // Building first means a rejected member leaves an existing file at hostPath untouched.
  if (!BuildArchive(members, &archive, error)) return false;
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (f == nullptr) {
    if (error) *error = "cannot create " + hostPath;
    return false;
  }
  bool ok = std::fwrite(archive.data(), 1, archive.size(), f) == archive.size();
  // fclose stands first so it runs even after a short write; buffered data may also fail only
  // here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error) *error = "cannot write " + hostPath;
  return ok;
}

}  // namespace packdat
