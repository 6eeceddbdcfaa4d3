#pragma once
// A song's playback: its compiler and play context, played through the main frame's
// output; the score view follows the positions the playback thread reports.
#include <memory>

#include "midi/qvx_midi.h"
#include "model/song_transport.h"

class CChildFrame;
class CMidiInput;
class CMidiOutput;
class CQVX20Doc;
class IScorePlaybackView;
class IFretPlaybackView;

// What the transport needs of the main frame.
class ITransportHost {
public:
  virtual ~ITransportHost() = default;
  virtual CMidiOutput* GetMidiOutput() = 0;
  virtual CMidiInput* GetMidiInput() = 0;
  virtual void SetPlaybackTarget(CQVX20Doc* doc, CChildFrame* frame) = 0;
  // The registered song, or null.
  virtual CQVX20Doc* GetPlaybackTarget() = 0;
  // Forgets doc when it is the registered song.
  virtual void ReleasePlaybackTarget(CQVX20Doc* doc) = 0;
};

// The program's main frame as the host.
ITransportHost* MainFrameTransportHost();

class CSongTransport : public ISongTransport {
public:
  CSongTransport(CQVX20Doc& doc, ITransportHost* host);
  ~CSongTransport() override;

  void Play() override;
  void Stop() override;
  void Rewind() override;
  void End() override;
  void Record() override;
  void CompileSong(int firstBar, int notesOnly) override;
  void OnPlaybackPosition(DWORD position, std::uint64_t noteSerial) override;
  void OnPlaybackDone() override;
  void PreparePlayback() override;
  void SetTempo(int microsecondsPerQuarter) override { m_midi.SetTempo(microsecondsPerQuarter); }
  void SetNeedsCompile(int flag) override { m_midi.SetNeedsCompile(flag); }
  void ShowBar(int bar) override;

  CQVXMidi& GetMidi() { return m_midi; }

private:
  // The song's score view, or null.
  IScorePlaybackView* ScoreView() const;
  // Registers the song, and the song window of view, as the one that plays.
  void Register(IScorePlaybackView* view);
  // The play cursor and every note still lit, in the score view and on the fretboard pane.
  void EraseLitNotes();
  CMidiOutput* Output() const;

  CQVX20Doc& m_doc;
  ITransportHost* m_host;
  CQVXMidi m_midi;
  bool m_toldCutShort = false;  // the user hears once that the song's repeats were cut short
};
