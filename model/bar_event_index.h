#pragma once
// The song's bar/event index: under each key of BarEventKey (bar, track, voice) the index of
// the bar's first event in that voice's list. Kept densely by bar, voice and track, so a
// bar's keys lie side by side and a look-up needs no search.
#include <cstddef>
#include <cstdint>
#include <vector>

class CBarEventIndex {
public:
  // False when the key is absent.
  bool Find(std::uint32_t key, std::uint32_t* value) const {
    const std::size_t slot = SlotOf(key);
    if (slot >= m_present.size() || !m_present[slot]) return false;
    if (value) *value = m_values[slot];
    return true;
  }
  // The value under key; throws std::out_of_range when it is absent.
  std::uint32_t at(std::uint32_t key) const;
  // The value under key, 0 put in first when it is absent.
  std::uint32_t& operator[](std::uint32_t key);
  void clear();
  // Removes every key of one track.
  void EraseTrack(int track);
  std::size_t size() const { return m_count; }
  // The same keys with the same values.
  bool operator==(const CBarEventIndex& other) const;

private:
  static constexpr std::uint32_t kTrackMask = 0x3F;
  static constexpr int kVoices = 4;
  static int TrackOf(std::uint32_t key) { return static_cast<int>(key & kTrackMask); }
  static int VoiceOf(std::uint32_t key) { return static_cast<int>((key >> 6) & 0x3); }
  static std::size_t BarOf(std::uint32_t key) { return key >> 8; }
  // Past the end for a track beyond the stride.
  std::size_t SlotOf(std::uint32_t key) const {
    if (TrackOf(key) >= m_tracks) return m_present.size();
    return (BarOf(key) * kVoices + static_cast<std::size_t>(VoiceOf(key))) * static_cast<std::size_t>(m_tracks) +
           static_cast<std::size_t>(TrackOf(key));
  }
  // Makes room for key, widening the stride when its track lies beyond it.
  void Reserve(std::uint32_t key);

  int m_tracks = 0;  // the stride: tracks 0 .. m_tracks - 1 have slots
  std::vector<std::uint32_t> m_values;
  std::vector<std::uint8_t> m_present;
  std::size_t m_count = 0;
};
