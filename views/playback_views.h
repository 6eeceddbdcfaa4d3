#pragma once
// What playback asks of a song window's views: the score view follows the playing song
// (lit notes, the play cursor, its first visible bar), the fretboard pane marks the notes
// of the current track. The views implement these; the transport finds them by class name.
class CNote2;

class IScorePlaybackView {
public:
  virtual ~IScorePlaybackView() = default;
  virtual int GetFirstVisibleBar() const = 0;
  virtual void SetFirstVisibleBar(int bar) = 0;
  // Scrolls so that bar is the first visible one (limited to the song's bars).
  virtual void ScrollToBar(int bar) = 0;
  // A note starts (sounding) or ends.
  virtual void ShowPlayingNote(CNote2* note, bool sounding) = 0;
  // A beat: tenths of ticks into the bar, and the bar.
  virtual void MovePlayCursor(int tickTenths, int bar) = 0;
  virtual void ErasePlayCursor() = 0;
};

class IFretPlaybackView {
public:
  virtual ~IFretPlaybackView() = default;
  virtual void ShowNoteMarker(CNote2* note, bool sounding) = 0;
  // Playback stopped or ended: the markers of notes still shown sounding go.
  virtual void EraseNoteMarkers() = 0;
};
