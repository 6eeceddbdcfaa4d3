#pragma once
// The MIDI-file object the song reads and writes Standard MIDI Files through: properties
// select a track and an event of an open file and give its fields, or describe an event to
// append to the file being written. Reading events into the song's time base, pairing
// note-ons with their note-offs and writing a compiled song sit beside it.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_event.h"
#include "model/midi_file_event.h"
#include "platform/core/types.h"
#include "platform/midi/smf.h"

class CMidiOutput;
class CQVX20Doc;
class CQVXMidiCollection;

class CMidifile {
public:
  enum Action : short { kOpen = 1, kClose = 2 };
  static constexpr short kSongDivision = 120;

  // kOpen reads the file named by FileName (on failure the file has no tracks and
  // GetLastError tells why); kClose forgets it.
  void SetAction(short action);
  SmfError GetLastError() const { return m_error; }
  void SetFileName(const std::string& path) { m_fileName = path; }

  short GetDivision() const { return static_cast<short>(m_file.division); }
  void SetDivision(short division);
  short GetTrackCount() const;
  // From 1; any other number selects no track.
  void SetTrack(short track);
  std::int32_t GetEventCount() const;
  // From 1 within the current track; any other number selects no event.
  void SetEventIndex(std::int32_t index);

  // Fields of the current event when reading, of the event to add when writing.
  short GetStatus() const;
  short GetData1() const;
  short GetData2() const;
  std::int32_t GetDeltaTime() const;
  std::int32_t GetTempo() const;
  void SetStatus(short status) { m_status = status; }
  void SetData1(short data1) { m_data1 = data1; }
  void SetData2(short data2) { m_data2 = data2; }
  void SetDeltaTime(std::int32_t delta) { m_delta = delta; }
  void SetTempo(std::int32_t tempo) { m_tempo = tempo; }

  // Starts the track events are added to; events added before the first start belong to it.
  void StartTrack();
  // Appends the event described by Status, Data1, Data2, DeltaTime (and Tempo for a tempo
  // event). An event no file can hold is left out, its time kept for the next event.
  void AddEvent();
  // Writes the tracks started so far (one: format 0, more: format 1); false on failure,
  // and the previous file stays.
  bool SaveFile();
  // Ends the work on the written file.
  void CloseFile();

  const SmfFile& File() const { return m_file; }

private:
  const SmfEvent* Current() const;

  std::string m_fileName;
  SmfFile m_file{0, kSongDivision, {}};
  SmfError m_error = SmfError::None;
  int m_track = 0;   // from 1, 0 for none
  int m_event = 0;   // from 1, 0 for none
  bool m_trackStarted = false;
  DWORD m_carriedDelta = 0;
  short m_status = 0, m_data1 = 0, m_data2 = 0;
  std::int32_t m_delta = 0, m_tempo = 0;
};

// The highest track number an event record can hold; later tracks are not read.
constexpr int kMaxMidiFileTracks = 255;

// Replaces events with every event of the file (meta events included), ticks rescaled to
// 120 per quarter. False when the file cannot be read; events are then left as they were.
bool ReadMidiFile(const std::string& path, CMidifile& control, std::vector<CMidiFileEvent>& events);
// Gives each sounding note-on the length to the first later note-off of its track, channel
// and note, and removes that note-off.
void PairNoteOffs(std::vector<CMidiFileEvent>& events);

// A read event as a record of the output's list: its status, data, tick, and its tempo as
// the position word.
MidiEvent ToPlayRecord(const CMidiFileEvent& event);
// Every event, in array order, onto the output's list, which then plays.
void PlayMidiFileEvents(const std::vector<CMidiFileEvent>& events, CMidiOutput& output);

enum class MidiFileType : int { Type0 = 0, Type1 = 1 };
// Writes the song's tempo event and, for type 0, the tracks' channel set-up and the sorted
// main list of the play context as one track. False when the file cannot be written.
bool WriteSongMidiFile(CMidifile& control, const std::string& path, const CQVX20Doc& doc,
                       CQVXMidiCollection& context, MidiFileType type);
