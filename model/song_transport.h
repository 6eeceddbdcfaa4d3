#pragma once
// A song's playback as the program provides it: the compiler with its play context, the
// main frame's output and input, and the song window's views. The document keeps the
// transport's state (playing flag, tempo, speed, metronome, loops and the play list) and
// hands the rest to the transport it is given; without one those commands do nothing.
#include <cstdint>

#include "platform/core/types.h"

class ISongTransport {
public:
  virtual ~ISongTransport() = default;
  // Play is a toggle: pressed while this song plays, it stops.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // The score view shows bar 0, or the last bar.
  virtual void Rewind() = 0;
  virtual void End() = 0;
  virtual void Record() = 0;
  // The song from firstBar into the compiler's lists; notesOnly compiles every bar as notes
  // without clicks.
  virtual void CompileSong(int firstBar, int notesOnly) = 0;
  // A position the playback thread reported; the note travels as its serial number.
  virtual void OnPlaybackPosition(DWORD position, std::uint64_t noteSerial) = 0;
  // The playback thread reached the end of its list, or another song took the output.
  virtual void OnPlaybackDone() = 0;
  // Before the score view plays a selection: registers the song and adds the song tempo.
  virtual void PreparePlayback() = 0;
  virtual void SetTempo(int microsecondsPerQuarter) = 0;
  virtual void SetNeedsCompile(int flag) = 0;
  // The score view starts at this bar.
  virtual void ShowBar(int bar) = 0;
};
