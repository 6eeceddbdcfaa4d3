#pragma once
// What the song asks of the program around it: the main frame's MIDI output for program
// changes, the copy buffer, the "Note Length Control" setting, the song window's tempo
// bar and score view, and the track dialogs. The application installs its own; without
// one, every call does nothing and the length control is on.
#include "platform/core/bytestring.h"
#include "platform/core/types.h"

#include <memory>
#include <vector>

class CClipBuffer;
class CMidiFileEvent;
class CQVX20Doc;
class ISongTransport;

class CSongServices {
public:
  virtual ~CSongServices() = default;
  virtual void SendProgramChange(BYTE program, BYTE channel) {}
  virtual int GetLengthControl() const { return 1; }
  // Null when there is none.
  virtual CClipBuffer* GetCopyBuffer() { return nullptr; }
  // The note length chosen in the main frame, in ticks.
  virtual int GetNoteDuration() const { return 120; }
  // The score view's caret goes to (string, tick) of the track, scrolling it into view.
  virtual void SetScoreCaret(CQVX20Doc& doc, int string, int tick, int track) {}
  // The fretboard pane counts one note more (delta 1) or less (-1) at (string, fret).
  virtual void CountFretNote(CQVX20Doc& doc, int string, int fret, int delta) {}
  // The song window's tempo box shows tempoText and its speed buttons take the presets.
  virtual void ShowTempo(CQVX20Doc& doc, const CString& tempoText, float preset0, float preset1) {}
  // The score view may scroll as far as this bar.
  virtual void SetLastBar(CQVX20Doc& doc, int bar) {}
  // The modal track chooser with *track preselected; false when it was cancelled.
  virtual bool RunSelectTrackDialog(CQVX20Doc& doc, int* track) { return false; }
  // The modal "Track Settings" sheet: its three pages, or the tuning page alone. The
  // pages apply their changes themselves.
  virtual void RunTrackSettings(CQVX20Doc& doc, bool tuningPageOnly) {}
  // The modal "File Information", "Playback Settings" and page setup sheets and the
  // Tempos dialog; each applies its changes to the song itself.
  virtual void RunFileInformation(CQVX20Doc& doc) {}
  virtual void RunPlaybackSettings(CQVX20Doc& doc) {}
  virtual void RunPageSetup(CQVX20Doc& doc) {}
  virtual void RunTempos(CQVX20Doc& doc) {}
  // Save As: the file dialog with the proposed name; false when cancelled.
  virtual bool AskSaveAsPath(CQVX20Doc& doc, const CString& proposed, CString& path) { return false; }
  // Export Midi: the file dialog; false when cancelled.
  virtual bool AskExportMidiPath(CQVX20Doc& doc, CString& path) { return false; }
  // Writes the song as a MIDI file, asking for its type; false when cancelled or failed
  // (a failure has been reported).
  virtual bool ExportMidiFile(CQVX20Doc& doc, const CString& path) { return false; }
  // "Read In Midi Files": after OK, the file's events with their note-offs paired.
  virtual bool RunReadMidiDialog(CQVX20Doc& doc, std::vector<CMidiFileEvent>& events) { return false; }
  // "Import Midi Files": a new song from the file chosen.
  virtual void RunImportMidi() {}
  // "Import ASCII Tablature" for the song.
  virtual void RunImportTabDialog(CQVX20Doc& doc) {}
  // The song's playback engine; null: the transport commands do nothing.
  virtual std::unique_ptr<ISongTransport> CreateTransport(CQVX20Doc& doc);
};

// Installs the program's services (null: the defaults); returns the previous ones.
CSongServices* SetSongServices(CSongServices* services);
// Never null.
CSongServices& GetSongServices();
