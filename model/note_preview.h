#pragma once
// What a note preview hands to the MIDI output: finished records, timed in ticks from 0.
// A record names its note by serial number (CNote2::FromSerial), never by pointer, so an
// edit during playback cannot leave the output holding a freed note.
#include <cstdint>

#include "platform/core/types.h"

struct NotePreviewEvent {
  static constexpr WORD kNoteKind = 1;      // position word kind: a note starts or ends
  static constexpr WORD kStartBit = 0x80;   // set on the note's start

  DWORD message = 0;           // status, data 1 << 8, data 2 << 16; 0 is a silent marker
  int tick = 0;
  WORD position = 0;
  std::uint64_t sourceNote = 0;  // the note's serial, 0 for none

  bool operator==(const NotePreviewEvent&) const = default;
};

// The program's MIDI output as the model sees it.
class INotePreviewOutput {
public:
  virtual ~INotePreviewOutput() = default;
  virtual void AddEvent(const NotePreviewEvent& event) = 0;
  // Plays what was added on the output's own thread.
  virtual void PlayList() = 0;
};

// The output previews go to (none: previews are dropped); returns the previous one.
INotePreviewOutput* SetNotePreviewOutput(INotePreviewOutput* output);
INotePreviewOutput* GetNotePreviewOutput();
