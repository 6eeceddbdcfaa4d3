#pragma once
// Note names, staff steps and intervals. Names are a letter A-G followed by "+" for each
// sharp and "-" for each flat; input may also use "#" and "b".
//
// Uses only header-level types of platform/core and the standard library: the lesson
// control module builds this file again.
#include <cstdint>

#include "platform/core/bytestring.h"
#include "platform/core/object.h"

// The result of a transposition.
struct TransposedNote {
  CString name;      // the resulting note name
  CString interval;  // the interval token as given
  int semitones = 0; // the interval's size times the direction (negative downwards)
};

// A staff step and the accidental of the spelling ('\0', '+' or '-').
struct StaffStepResult {
  std::uint8_t step = 0;
  char accidental = '\0';
};

class CMusicTheory : public CObject {
  QVX_DECLARE_CLASS(CMusicTheory, CObject)
public:
  // Spelling columns of the name table.
  enum Column { kSharpColumn = 0, kFlatColumn = 1, kLowerLetterColumn = 2, kHigherLetterColumn = 3 };
  static constexpr int kColumnCount = 4;
  static constexpr int kNotAPitchClass = 12;  // what ParseNoteName gives for other text
  static constexpr int kNoPitch = -1;         // a MIDI note that stands for no pitch
  static constexpr std::uint8_t kNoPitchStep = 34;

  CMusicTheory() = default;
  ~CMusicTheory() override = default;

  // The pitch class 0-11 of a name in the sharp or flat spelling, or 12.
  static int ParseNoteName(const CString& name);
  // The name of pitch class pitch mod 12 in a column 0-3 (empty for another column).
  static CString GetNoteName(int pitch, int column);
  // The staff step (letter + 7 x octave, middle C = 35) and accidental of a MIDI note in
  // the sharp (0) or flat (1) spelling; -1 gives step 34 with no accidental.
  static StaffStepResult PitchToStaffStep(std::int8_t midiNote, std::uint8_t column);
  // The note an interval token ("3", "-3", "m3", "A4", "d5", "--7", "9") above (direction
  // +1) or below (-1) a note. An empty or unreadable name or an empty token gives an
  // empty result.
  static TransposedNote TransposeNoteName(const CString& note, const CString& interval,
                                          int direction = 1);

  // Remainder and quotient that round towards minus infinity, for pitches below 0.
  static constexpr int FloorMod(int v, int m) { return ((v % m) + m) % m; }
  static constexpr int FloorDiv(int v, int m) { return v / m - (v % m < 0 ? 1 : 0); }
};
