#pragma once
// One record of the compiled event lists and the position word that playback posts for it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/types.h"

// The position word: kind in bits 0-1. A note word names its note by track (bits 8-15),
// voice (bits 5-6) and index in its event (bits 2-4), with bit 7 set at the note's start;
// a beat word holds its tick in the bar / 10 (bits 2-9) and the bar index (bits 10-31).
namespace PositionWord {
enum class Kind : DWORD { None = 0, Note = 1, Beat = 2, RestartLoop = 3 };
constexpr DWORD kKindMask = 0x3;
constexpr DWORD kNoteStartBit = 0x80;

constexpr DWORD Note(int track, int voice, int index, bool start) {
  return static_cast<DWORD>(Kind::Note) | ((static_cast<DWORD>(index) & 0x7) << 2) |
         ((static_cast<DWORD>(voice) & 0x3) << 5) | (start ? kNoteStartBit : 0) |
         ((static_cast<DWORD>(track) & 0xFF) << 8);
}
constexpr DWORD Beat(int tickInBar, int bar) {
  return static_cast<DWORD>(Kind::Beat) | ((static_cast<DWORD>(tickInBar / 10) & 0xFF) << 2) |
         ((static_cast<DWORD>(bar) & 0x3FFFFF) << 10);
}
constexpr Kind KindOf(DWORD word) { return static_cast<Kind>(word & kKindMask); }
constexpr int NoteIndex(DWORD word) { return static_cast<int>((word >> 2) & 0x7); }
constexpr int NoteVoice(DWORD word) { return static_cast<int>((word >> 5) & 0x3); }
constexpr bool IsNoteStart(DWORD word) { return (word & kNoteStartBit) != 0; }
constexpr int NoteTrack(DWORD word) { return static_cast<int>((word >> 8) & 0xFF); }
constexpr int BeatTenths(DWORD word) { return static_cast<int>((word >> 2) & 0xFF); }
constexpr int BeatBar(DWORD word) { return static_cast<int>(word >> 10); }
}  // namespace PositionWord

struct MidiEvent {
  static constexpr BYTE kTempoStatus = 0xFF;
  static constexpr BYTE kTempoType = 0x51;

  DWORD message = 0;             // status, data 1 << 8, data 2 << 16; 0 is a silent marker
  std::uint64_t sourceNote = 0;  // the note's serial (CNote2::FromSerial), 0 for none
  BYTE track = 0;
  DWORD delta = 0;               // ticks since the previous record, filled by the sort
  std::int32_t tick = 0;
  DWORD position = 0;            // the position word; for a tempo record microseconds per quarter

  static constexpr DWORD Pack(BYTE status, BYTE data1, BYTE data2) {
    return status | (static_cast<DWORD>(data1) << 8) | (static_cast<DWORD>(data2) << 16);
  }
  static MidiEvent Make(BYTE status, BYTE data1, BYTE data2, std::int32_t tick, DWORD position = 0,
                        std::uint64_t sourceNote = 0, BYTE track = 0) {
    MidiEvent e;
    e.message = Pack(status, data1, data2);
    e.tick = tick;
    e.position = position;
    e.sourceNote = sourceNote;
    e.track = track;
    return e;
  }
  static MidiEvent Tempo(std::int32_t microsecondsPerQuarter, std::int32_t tick) {
    return Make(kTempoStatus, kTempoType, 0, tick, static_cast<DWORD>(microsecondsPerQuarter));
  }

  BYTE Status() const { return static_cast<BYTE>(message & 0xFF); }
  BYTE Data1() const { return static_cast<BYTE>((message >> 8) & 0xFF); }
  BYTE Data2() const { return static_cast<BYTE>((message >> 16) & 0xFF); }
  bool IsSilent() const { return message == 0; }
  bool IsTempo() const { return Status() == kTempoStatus && Data1() == kTempoType; }

  bool operator==(const MidiEvent&) const = default;
};

// Sorting records by tick, stably, so that records of one tick keep the order they were
// added in (a note's end before the next note's start), and filling each record's delta.
namespace midi_sort {
inline std::uint32_t Key(const MidiEvent& e) { return static_cast<std::uint32_t>(e.tick) ^ 0x80000000u; }

inline void FillDeltas(MidiEvent* data, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    data[i].delta = static_cast<DWORD>(data[i].tick) - static_cast<DWORD>(data[i - 1].tick);
}

// What the sort of a range reuses from range to range.
struct Work {
  std::vector<std::uint32_t> start, fill, at;
  std::vector<MidiEvent> scratch;
};

// Sorts data[0, n) and fills the deltas of records 1 .. n - 1. Long ranges go by counting:
// first into buckets of neighbouring ticks, then each bucket, small enough for the cache,
// by its remaining low bits.
inline void SortRange(MidiEvent* data, std::size_t n, Work& w) {
  if (n < 2) return;
  std::uint32_t low = 0xFFFFFFFFu, high = 0, previous = 0;
  bool sorted = true;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = Key(data[i]);
    sorted = sorted && previous <= k;
    previous = k;
    low = std::min(low, k);
    high = std::max(high, k);
  }
  const std::size_t span = static_cast<std::size_t>(high - low);
  // About 32 records a bucket; buckets at most 2^12 ticks wide.
  int shift = 0;
  while (shift < 32 && (static_cast<std::uint64_t>(span) >> shift) > n / 32) ++shift;
  if (sorted) {
  } else if (n >= 64 && span < (std::size_t{1} << 16) && span <= 4 * n) {
    // Few ticks for the records: one count per tick.
    w.start.assign(span + 2, 0);
    for (std::size_t i = 0; i < n; ++i) ++w.start[Key(data[i]) - low + 1];
    for (std::size_t t = 1; t <= span; ++t) w.start[t] += w.start[t - 1];
    if (w.scratch.size() < n) w.scratch.resize(n);
    MidiEvent* const scratch = w.scratch.data();
    std::copy(data, data + n, scratch);
    for (std::size_t i = 0; i < n; ++i) data[w.start[Key(scratch[i]) - low]++] = scratch[i];
  } else if (n < 256 || shift > 12) {
    std::stable_sort(data, data + n, [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  } else {
    const std::size_t buckets = (static_cast<std::size_t>(high - low) >> shift) + 1;
    w.start.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++w.start[((Key(data[i]) - low) >> shift) + 1];
    for (std::size_t b = 1; b <= buckets; ++b) w.start[b] += w.start[b - 1];
    w.fill.assign(w.start.begin(), w.start.end() - 1);
    if (w.scratch.size() < n) w.scratch.resize(n);
    MidiEvent* const scratch = w.scratch.data();
    for (std::size_t i = 0; i < n; ++i) scratch[w.fill[(Key(data[i]) - low) >> shift]++] = data[i];
    // Each bucket back by the bits below the bucket's.
    const std::uint32_t mask = (1u << shift) - 1;
    w.at.resize(static_cast<std::size_t>(mask) + 2);
    for (std::size_t b = 0; b < buckets; ++b) {
      const std::uint32_t from = w.start[b], to = w.start[b + 1];
      if (to - from <= 1 || mask == 0) {
        std::copy(scratch + from, scratch + to, data + from);
      } else {
        std::fill(w.at.begin(), w.at.end(), 0);
        for (std::uint32_t i = from; i < to; ++i) ++w.at[((Key(scratch[i]) - low) & mask) + 1];
        w.at[0] = from;
        for (std::size_t d = 1; d < w.at.size(); ++d) w.at[d] += w.at[d - 1];
        for (std::uint32_t i = from; i < to; ++i) data[w.at[(Key(scratch[i]) - low) & mask]++] = scratch[i];
      }
      FillDeltas(data, std::max<std::size_t>(from, 1), to);  // while the bucket is in the cache
    }
    return;
  }
  FillDeltas(data, 1, n);
}

// Records a block, sorted in the cache before the blocks are merged.
constexpr std::size_t kBlock = 4096;

// Sorts each of the blocks [firstBlock, lastBlock) of data[0, n) on its own; blocks don't
// touch each other, so ranges of them may be sorted at once.
inline void SortBlocks(MidiEvent* data, std::size_t n, std::size_t firstBlock, std::size_t lastBlock, Work& w) {
  for (std::size_t b = firstBlock; b < lastBlock && b * kBlock < n; ++b)
    SortRange(data + b * kBlock, std::min(kBlock, n - b * kBlock), w);
}

// With every block of data[0, n) sorted: merges each block with the records before it
// where their ticks overlap, which for a song is a few records at each block's edge. When
// the blocks overlap much (records added far from their place) the whole list is sorted at
// once.
inline void MergeBlocks(MidiEvent* data, std::size_t n, Work& w) {
  // The records merged so far; beyond a quarter of the list, sorting it whole is cheaper.
  std::size_t merged = 0;
  std::vector<MidiEvent>& buffer = w.scratch;
  auto byTick = [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; };
  for (std::size_t s = kBlock; s < n; s += kBlock) {
    const std::size_t e = std::min(s + kBlock, n);
    if (data[s - 1].tick <= data[s].tick) {
      FillDeltas(data, s, s + 1);
      continue;
    }
    // Records before the block that sort after its first, and records of the block that
    // sort before the last record before it.
    MidiEvent* lo = std::upper_bound(data, data + s, data[s], byTick);
    MidiEvent* hi = std::lower_bound(data + s, data + e, data[s - 1], byTick);
    const std::size_t size = static_cast<std::size_t>(hi - lo);
    merged += size;
    if (merged > n / 4) {
      SortRange(data, n, w);
      break;
    }
    if (buffer.size() < size) buffer.resize(size);
    std::merge(lo, data + s, data + s, hi, buffer.data(), byTick);
    std::copy(buffer.data(), buffer.data() + size, lo);
    const std::size_t first = static_cast<std::size_t>(lo - data);
    FillDeltas(data, std::max<std::size_t>(first, 1), std::min(first + size + 1, e));
  }
  data[0].delta = 0;
}
}  // namespace midi_sort

// Sorts the list by tick, stably, and fills the deltas. A compiled song's records come bar
// by bar, so a long list is sorted in blocks that fit the cache, then merged where the
// blocks' ticks overlap. Linear in the length of the list.
inline void SortByTick(std::vector<MidiEvent>& list) {
  using namespace midi_sort;
  const std::size_t n = list.size();
  if (n == 0) return;
  MidiEvent* const data = list.data();
  Work w;
  if (n < 4 * kBlock) {
    SortRange(data, n, w);
    data[0].delta = 0;
    return;
  }
  SortBlocks(data, n, 0, (n + kBlock - 1) / kBlock, w);
  MergeBlocks(data, n, w);
}
