/*
 * Keeps the index as a flat table of rows, one per bar and voice, with one slot per track in each
 * row. A presence byte beside each value tells an absent key from a stored 0. Writing goes through
 * Reserve first, since widening the stride moves the slots; a reference from operator[] therefore
 * holds only until the next growth or clear.
 */
#include "model/bar_event_index.h"

#include <algorithm>
#include <stdexcept>

std::uint32_t CBarEventIndex::at(std::uint32_t key) const {
  std::uint32_t value = 0;
  if (!Find(key, &value)) throw std::out_of_range("CBarEventIndex::at");
  return value;
}

std::uint32_t& CBarEventIndex::operator[](std::uint32_t key) {
  Reserve(key);
  const std::size_t slot = SlotOf(key);
  if (!m_present[slot]) {
    m_present[slot] = 1;
    m_values[slot] = 0;
    ++m_count;
  }
  return m_values[slot];
}

void CBarEventIndex::Reserve(std::uint32_t key) {
  const int tracks = TrackOf(key) + 1;
  if (tracks > m_tracks) {
    // Lays the slots out again at the wider stride.
    const std::size_t rows = m_tracks > 0 ? m_present.size() / static_cast<std::size_t>(m_tracks) : 0;
    std::vector<std::uint32_t> values(rows * static_cast<std::size_t>(tracks));
    std::vector<std::uint8_t> present(values.size());
    for (std::size_t r = 0; r < rows; ++r)
      for (int t = 0; t < m_tracks; ++t) {
        const std::size_t from = r * static_cast<std::size_t>(m_tracks) + static_cast<std::size_t>(t);
        const std::size_t to = r * static_cast<std::size_t>(tracks) + static_cast<std::size_t>(t);
        values[to] = m_values[from];
        present[to] = m_present[from];
      }
    m_values.swap(values);
    m_present.swap(present);
    m_tracks = tracks;
  }
  // Whole bars are allotted: with 3 tracks, a key in bar 2 needs (2 + 1) * 4 * 3 = 36 slots.
  const std::size_t need = (BarOf(key) + 1) * kVoices * static_cast<std::size_t>(m_tracks);
  if (need > m_present.size()) {
    m_values.resize(need);
    m_present.resize(need);
  }
}

void CBarEventIndex::clear() {
  m_tracks = 0;
  m_values.clear();
  m_present.clear();
  m_count = 0;
}

void CBarEventIndex::EraseTrack(int track) {
  if (track < 0 || track >= m_tracks) return;
  // Stepping by the stride meets this track once per row. Old values may stay, because operator[]
  // zeroes a slot when its key comes back.
  for (std::size_t slot = static_cast<std::size_t>(track); slot < m_present.size(); slot += static_cast<std::size_t>(m_tracks)) {
    m_count -= m_present[slot];
    m_present[slot] = 0;
  }
}

bool CBarEventIndex::operator==(const CBarEventIndex& other) const {
  if (m_count != other.m_count) return false;
  // Every key of this index under the same value in the other; equal counts do the rest.
  for (std::size_t slot = 0; slot < m_present.size(); ++slot) {
    if (!m_present[slot]) continue;
    const std::size_t row = slot / static_cast<std::size_t>(m_tracks);
    // The strides of the two indexes may differ, so the key is rebuilt from the slot: with stride
    // 3, slot 17 is track 2, voice 1, bar 1, which gives 2 | 64 | 256 = 322.
    const auto key = static_cast<std::uint32_t>(
        (slot % static_cast<std::size_t>(m_tracks)) | ((row % kVoices) << 6) | ((row / kVoices) << 8));
    std::uint32_t value = 0;
    if (!other.Find(key, &value) || value != m_values[slot]) return false;
  }
  return true;
}
