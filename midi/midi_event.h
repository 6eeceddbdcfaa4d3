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

// Sorts records by tick, stably, so that records of one tick keep the order they were added
// in (a note's end before the next note's start), and fills each record's delta. Long
// lists (a long song has hundreds of thousands of records, added bar by bar) go by
// counting: first into buckets of neighbouring ticks, then each bucket, small enough for
// the cache, by its remaining low bits. Linear in the length of the list.
inline void SortByTick(std::vector<MidiEvent>& list) {
  const std::size_t n = list.size();
  // Signed ticks as unsigned keys in the same order.
  auto key = [](const MidiEvent& e) { return static_cast<std::uint32_t>(e.tick) ^ 0x80000000u; };
  std::uint32_t low = 0xFFFFFFFFu, high = 0;
  for (const MidiEvent& e : list) {
    low = std::min(low, key(e));
    high = std::max(high, key(e));
  }
  // About 32 records a bucket; buckets at most 2^12 ticks wide.
  int shift = 0;
  while (shift < 32 && (static_cast<std::uint64_t>(high - low) >> shift) > n / 32) ++shift;
  auto fillDeltas = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      list[i].delta = i == 0 ? 0 : static_cast<DWORD>(list[i].tick) - static_cast<DWORD>(list[i - 1].tick);
  };
  if (n < 256 || shift > 12) {
    std::stable_sort(list.begin(), list.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    fillDeltas(0, n);
  } else {
    const std::size_t buckets = (static_cast<std::size_t>(high - low) >> shift) + 1;
    std::vector<std::uint32_t> start(buckets + 1);
    for (const MidiEvent& e : list) ++start[((key(e) - low) >> shift) + 1];
    for (std::size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    std::allocator<MidiEvent> alloc;
    MidiEvent* const scratch = alloc.allocate(n);
    for (const MidiEvent& e : list) new (&scratch[fill[(key(e) - low) >> shift]++]) MidiEvent(e);
    // Each bucket back into the list by the bits below the bucket's.
    const std::uint32_t mask = (1u << shift) - 1;
    std::vector<std::uint32_t> at(static_cast<std::size_t>(mask) + 2);
    for (std::size_t b = 0; b < buckets; ++b) {
      const std::uint32_t from = start[b], to = start[b + 1];
      if (to - from <= 1 || mask == 0) {
        std::copy(scratch + from, scratch + to, list.data() + from);
      } else {
        std::fill(at.begin(), at.end(), 0);
        for (std::uint32_t i = from; i < to; ++i) ++at[((key(scratch[i]) - low) & mask) + 1];
        at[0] = from;
        for (std::size_t d = 1; d < at.size(); ++d) at[d] += at[d - 1];
        for (std::uint32_t i = from; i < to; ++i) list[at[(key(scratch[i]) - low) & mask]++] = scratch[i];
      }
      fillDeltas(from, to);  // while the bucket is in the cache
    }
    alloc.deallocate(scratch, n);
  }
}
