#pragma once
// The module's note-name theory: the shared spelling table, and its own interval naming
// (always upward, two arguments), which names every step of the module's scales.
#include "model/theory/music_theory.h"

namespace qvxtools {

// A note an interval above a root.
struct IntervalStep {
  CString name;       // the note's name, empty when it has none
  CString token;      // the interval token as given
  int semitones = 0;  // the interval's size within the octave, 0 to 11
};

class CMusicTheory : public ::CMusicTheory {
public:
  // The note an interval token ("3", "-3", "+5", "--7", "9", "m3", "A4", "d5") lies above
  // root. An empty root or token gives an empty name, the token and 0; a root that does not
  // start with a letter A-G gives an empty name.
  static IntervalStep TransposeNoteName(const CString& root, const CString& token);
};

}  // namespace qvxtools
