#include "midi/midi_collection.h"

#include <algorithm>

#include "midi/parallel_tasks.h"
#include "platform/core/profile.h"

QVX_IMPLEMENT_DYNCREATE(CQVXMidiCollection)

CQVXMidiCollection::CQVXMidiCollection() {
  const int note = GetProfileInt("Settings", "Metronome", kDefaultClickNote);
  // A data byte: out-of-range settings fall back to the default note.
  m_clickNote = static_cast<BYTE>(note >= 0 && note <= 127 ? note : kDefaultClickNote);
  m_main.reserve(kMainGrowth);
}

// The growth step is the least a list grows by; it doubles beyond that, so a long song
// compiles in linear time. Every record is kept, whatever its tick: the sort before playing
// puts it in place.
void CQVXMidiCollection::Grow(MidiEventList& list, int growth) {
  list.reserve(list.capacity() + std::max(static_cast<std::size_t>(std::max(growth, 1)), list.capacity()));
}

// A long list's blocks are sorted on a few threads at once, at least this many blocks a
// thread; the merge at their edges follows on the calling thread. The order is the same.
namespace {
constexpr std::size_t kLeastBlocksPerTask = 8;
}

std::int32_t CQVXMidiCollection::SortAndComputeDeltas(MidiEventList& list) {
  if (list.empty()) return 0;
  using namespace midi_sort;
  const std::size_t n = list.size();
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  const std::size_t tasks = std::min(midi_tasks::MostTasks(), blocks / kLeastBlocksPerTask);
  if (n < 4 * kBlock || tasks <= 1) {
    SortByTick(list);
  } else {
    MidiEvent* const data = list.data();
    midi_tasks::RunTasks(tasks, [&](std::size_t i) {
      Work w;
      SortBlocks(data, n, blocks * i / tasks, blocks * (i + 1) / tasks, w);
    });
    Work w;
    MergeBlocks(data, n, w);
  }
  return list.back().tick;
}

void CQVXMidiCollection::FindStartIndex(std::int32_t tick) {
  if (m_main.empty()) {
    m_startIndex = 0;
    return;
  }
  const DWORD from = static_cast<DWORD>(tick);
  for (std::size_t i = 0; i < m_main.size(); ++i) {
    if (static_cast<DWORD>(m_main[i].tick) >= from) {
      m_startIndex = static_cast<int>(i);
      return;
    }
  }
  m_startIndex = static_cast<int>(m_main.size()) - 1;
}

void CQVXMidiCollection::ClearMain(int growth) {
  m_main.clear();
  m_mainGrowth = growth;
}

void CQVXMidiCollection::ClearSecond(int growth) {
  m_second.clear();
  m_secondGrowth = growth;
}
