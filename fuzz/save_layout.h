// How the save target lays a record out as its input: the game state first,
// then the few fields after the backlog, then the backlog texts; the
// thumbnail, which no reader checks, is left out. Mutations then land on
// what the restore reads instead of on 200 KiB of picture and text.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "screens/save_record.h"

namespace fuzz {

struct RecordSpan {
  size_t from, to;
};

inline constexpr RecordSpan kSaveInputSpans[] = {
    {offsetof(SSaveRecord, scriptOffset), offsetof(SSaveRecord, backlogText)},
    {offsetof(SSaveRecord, layerBounds), sizeof(SSaveRecord)},
    {offsetof(SSaveRecord, backlogText), offsetof(SSaveRecord, layerBounds)},
};

// The record an input stands for: what the input does not reach is zero.
inline void RecordFromInput(const uint8_t* data, size_t size, uint8_t* record) {
  std::memset(record, 0, sizeof(SSaveRecord));
  size_t at = 0;
  for (const RecordSpan& s : kSaveInputSpans) {
    const size_t n = std::min(s.to - s.from, size - std::min(size, at));
    if (n) std::memcpy(record + s.from, data + at, n);
    at += s.to - s.from;
  }
}

inline std::vector<uint8_t> InputFromRecord(const uint8_t* record) {
  std::vector<uint8_t> out;
  for (const RecordSpan& s : kSaveInputSpans) out.insert(out.end(), record + s.from, record + s.to);
  return out;
}

}  // namespace fuzz
