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
// in (a note's end before the next note's start), and fills each record's delta. A radix
// sort on the tick (11 bits a pass, passes that change nothing left out): linear in the
// length of the list, where a long song has hundreds of thousands of records.
inline void SortByTick(std::vector<MidiEvent>& list) {
  const std::size_t n = list.size();
  if (n < 256) {
    std::stable_sort(list.begin(), list.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  } else {
    constexpr int kBits = 11;
    constexpr std::uint32_t kDigits = 1u << kBits;
    constexpr int kPasses = 3;
    // Signed ticks as unsigned keys in the same order.
    auto key = [](const MidiEvent& e) { return static_cast<std::uint32_t>(e.tick) ^ 0x80000000u; };
    std::vector<std::size_t> counts(kPasses * kDigits);
    for (const MidiEvent& e : list) {
      const std::uint32_t k = key(e);
      for (int p = 0; p < kPasses; ++p) ++counts[p * kDigits + ((k >> (p * kBits)) & (kDigits - 1))];
    }
    std::allocator<MidiEvent> alloc;
    MidiEvent* const scratch = alloc.allocate(n);
    MidiEvent* src = list.data();
    MidiEvent* dst = scratch;
    for (int p = 0; p < kPasses; ++p) {
      std::size_t* c = &counts[static_cast<std::size_t>(p) * kDigits];
      const int shift = p * kBits;
      if (c[(key(src[0]) >> shift) & (kDigits - 1)] == n) continue;  // one digit for all
      std::size_t at = 0;
      for (std::uint32_t d = 0; d < kDigits; ++d) {
        const std::size_t count = c[d];
        c[d] = at;
        at += count;
      }
      for (std::size_t i = 0; i < n; ++i) new (&dst[c[(key(src[i]) >> shift) & (kDigits - 1)]++]) MidiEvent(src[i]);
      std::swap(src, dst);
    }
    if (src != list.data()) std::copy(src, src + n, list.data());
    alloc.deallocate(scratch, n);
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i].delta = i == 0 ? 0 : static_cast<DWORD>(list[i].tick) - static_cast<DWORD>(list[i - 1].tick);
}
