#pragma once
// The two event lists of a song and everything its playback thread reads: count-in, click,
// tempo, speed, start position, stop request, the device and the window that hears of
// positions. Filled on the UI thread; while a song thread plays, only the stop flag and the
// speed factor change.
#include <atomic>
#include <cstdint>
#include <vector>

#include "midi/midi_event.h"
#include "platform/core/messages.h"
#include "platform/core/object.h"

class IMidiOutDevice;

using MidiEventList = std::vector<MidiEvent>;

class CQVXMidiCollection : public CObject {
  QVX_DECLARE_CLASS(CQVXMidiCollection, CObject)
public:
  static constexpr int kMainGrowth = 1000;
  static constexpr int kSecondGrowth = 20;
  static constexpr int kDefaultClickNote = 37;

  // Reads the click note ("Settings"/"Metronome").
  CQVXMidiCollection();

  // Appends to the chosen list (inline: the compiler writes each record in place).
  void AddEvent(const MidiEvent& e, bool toSecondList) {
    if (toSecondList)
      Append(m_second, m_secondGrowth, e);
    else
      Append(m_main, m_mainGrowth, e);
  }
  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  // SortAndComputeDeltas on the chosen list.
  std::int32_t Sort(bool secondList) { return SortAndComputeDeltas(secondList ? m_second : m_main); }
  // Orders the list by tick and fills the deltas; returns the last record's tick (0 when empty).
  static std::int32_t SortAndComputeDeltas(MidiEventList& list);
  // The start index becomes the first record of the sorted main list at or after tick;
  // past the end, the last record.
  void FindStartIndex(std::int32_t tick);

  // Empties a list and sets the step it grows by.
  void ClearMain(int growth = kMainGrowth);
  void ClearSecond(int growth = kSecondGrowth);
  const MidiEventList& GetMainList() const { return m_main; }
  const MidiEventList& GetSecondList() const { return m_second; }
  MidiEventList& GetMainList() { return m_main; }
  MidiEventList& GetSecondList() { return m_second; }

  // The values the compiler and the output set.
  int m_countIn = 0;
  BYTE m_clickNote = kDefaultClickNote;
  int m_clickDuringPlay = 0;
  int m_ticksPerClick = 120;
  int m_startIndex = 0;
  int m_tempo = 0;  // microseconds per quarter at the start
  std::atomic<int> m_stop{0};
  std::atomic<float> m_speedFactor{1.0f};
  HWND m_window = nullptr;
  IMidiOutDevice* m_device = nullptr;  // not owned

private:
  static void Append(MidiEventList& list, int growth, const MidiEvent& e) {
    if (list.size() == list.capacity()) Grow(list, growth);
    list.push_back(e);
  }
  static void Grow(MidiEventList& list, int growth);

  MidiEventList m_main;
  MidiEventList m_second;
  int m_mainGrowth = kMainGrowth;
  int m_secondGrowth = kSecondGrowth;
  int m_mode = 0;
};
