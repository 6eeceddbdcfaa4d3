#pragma once
// The MIDI file player's document: the tracks of a Standard MIDI File as notes and tempo
// events (120 ticks to the quarter), a grid of four-quarter bars over them, and the times of
// the note starts and of the user's taps recorded while it plays. Tracks and bars queue
// their records onto the module's output and draw themselves on a staff.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/activex_doc_control.h"
#include "model/midi_file_event.h"
#include "platform/midi/smf.h"

class CDC;

namespace qvxtools {

class CMidiDoc;
class CMidiOutput;

// Percussion records of the count-in and the bar clicks.
constexpr BYTE kCountInStatus = 0x99;
constexpr BYTE kClickStatus = 0x9A;
constexpr BYTE kClickNote = 37;
constexpr int kClickLength = 15;
// Info words of a note's records.
constexpr DWORD kNoteStartInfo = 1;
constexpr DWORD kNoteEndInfo = 2;

class CMidiBar {
public:
  static constexpr int kWidth = 3200;   // logical drawing units
  static constexpr int kLength = 480;   // ticks: four quarters, whatever the file says

  // A negative tick becomes 0.
  void SetStart(std::int32_t tick) { m_start = tick < 0 ? 0 : tick; }
  std::int32_t GetStart() const { return m_start; }
  std::int32_t GetEnd() const { return m_start + m_length; }
  int m_width = kWidth;
  std::int32_t m_length = kLength;

  // A click on each quarter (the first accented), each 15 ticks long, at offset + the start.
  void QueueClicks(CMidiOutput& output, std::int32_t offset) const;

private:
  std::int32_t m_start = 0;
};

class CMidiTrack {
public:
  void AddNote(const CMidiFileEvent& note) { m_notes.push_back(note); }
  void AddOtherEvent(const CMidiFileEvent& event) { m_others.push_back(event); }
  void SetDocument(CMidiDoc* doc) { m_document = doc; }
  CMidiDoc* GetDocument() const { return m_document; }
  // Tick + duration of the last note added, 0 without notes.
  std::int32_t GetEndTick() const;
  const std::vector<CMidiFileEvent>& GetNotes() const { return m_notes; }
  const std::vector<CMidiFileEvent>& GetOtherEvents() const { return m_others; }

  // Every note at its tick + offset (velocity 0 when muted, info 1) and its end (info 2),
  // then the tempo events at their tick + offset; a tempo at tick 0 also at 0, so that it
  // sets the count-in's tempo too.
  void QueueTo(CMidiOutput& output, std::int32_t offset, bool mute) const;
  // One bar of the track's staff with the note heads that start in it, from origin.
  void DrawBar(CDC& dc, const CMidiBar& bar, CPoint origin) const;

  CString m_name;

private:
  CMidiDoc* m_document = nullptr;
  std::vector<CMidiFileEvent> m_notes;
  std::vector<CMidiFileEvent> m_others;
};

// Where a note head goes in a bar drawn from x with its row's top line at y.
int NoteHeadX(int barX, const CMidiBar& bar, std::int32_t tick);
int NoteHeadY(int note, int rowY);

// A tap compared with the note starts of the same playback.
struct TapTiming {
  int note = -1;        // index of the nearest note start, -1 without note starts
  long offsetMs = 0;    // tap time - that note start's time (negative: early)
};
std::vector<TapTiming> CompareTaps(const std::vector<DWORD>& noteTimes, const std::vector<DWORD>& tapTimes);

class CMidiDoc : public CControlDocument {
public:
  static constexpr std::int32_t kTicksPerQuarter = 120;
  // Notes after this many bars are left out, so that a file cannot make the grid endless.
  static constexpr int kMaxBars = 4000;
  static constexpr std::int32_t kMaxTick = kMaxBars * CMidiBar::kLength;
  static constexpr UINT kCmdMetronome = 32807;

  ~CMidiDoc() override;

  // Replaces the tracks and bars with the file's; a file that cannot be read leaves the
  // document empty with one bar and says so in a message box. False then.
  bool LoadMidiFile(const std::string& path);
  // The same from a file already read (the tests' and the fuzzer's way in).
  void LoadMidiFile(const SmfFile& file);
  void DeleteContents() override;
  // Bars from the end of the last bar on until the last note has ended; at least one.
  void BuildBars();
  // 4 x bars clicks on the percussion channel (the first of each bar accented), each 15 ticks.
  void QueueCountIn(CMidiOutput& output, int bars) const;

  bool OnCommand(UINT id, bool run) override { return id == kCmdMetronome; }

  const std::vector<std::unique_ptr<CMidiTrack>>& GetTracks() const { return m_tracks; }
  const std::vector<std::unique_ptr<CMidiBar>>& GetBars() const { return m_bars; }

  std::vector<DWORD> m_noteTimes;  // clock readings of the note starts while playing
  std::vector<DWORD> m_tapTimes;   // clock readings of the user's taps

private:
  std::vector<std::unique_ptr<CMidiTrack>> m_tracks;
  std::vector<std::unique_ptr<CMidiBar>> m_bars;
};

}  // namespace qvxtools
