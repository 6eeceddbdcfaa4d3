#include "model/theory/music_theory.h"

#include <string_view>

namespace {

// Four spellings per pitch class: sharp, flat, from the letter below, from the letter above.
constexpr std::string_view gNoteSpellings[12][CMusicTheory::kColumnCount] = {
    {"C", "C", "B+", "D--"},   {"C+", "D-", "B++", "D-"}, {"D", "D", "C++", "E--"},
    {"D+", "E-", "D+", "F--"}, {"E", "E", "D++", "F-"},   {"F", "F", "E+", "G--"},
    {"F+", "G-", "E++", "G-"}, {"G", "G", "F++", "A--"},  {"G+", "A-", "G+", "A-"},
    {"A", "A", "G++", "B--"},  {"A+", "B-", "A+", "C--"}, {"B", "B", "A++", "C-"},
};

struct StaffSpelling {
  std::uint8_t letter;  // 0 C, 1 D, 2 E, 3 F, 4 G, 5 A, 6 B
  char accidental;
};

// Per pitch class, the sharp spelling and the flat spelling.
constexpr StaffSpelling gStaffSpellings[12][2] = {
    {{0, 0}, {0, 0}},     {{0, '+'}, {1, '-'}}, {{1, 0}, {1, 0}},     {{1, '+'}, {2, '-'}},
    {{2, 0}, {2, 0}},     {{3, 0}, {3, 0}},     {{3, '+'}, {4, '-'}}, {{4, 0}, {4, 0}},
    {{4, '+'}, {5, '-'}}, {{5, 0}, {5, 0}},     {{5, '+'}, {6, '-'}}, {{6, 0}, {6, 0}},
};

// Pitch of each letter A..G, counted so that A and B lie below C = 12.
constexpr int gLetterPitch[7] = {9, 11, 12, 14, 16, 17, 19};

// Semitones of the plain intervals 1..7.
constexpr int gIntervalSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The interval number of a token's trailing digits folded into 1..7 (compound intervals
// fold into the octave; no digits or 0 is a unison). Worked digit by digit modulo 7, so
// any length of digits is fine.
int FoldedIntervalNumber(std::string_view token) {
  std::size_t first = token.size();
  while (first > 0 && IsDigit(token[first - 1])) --first;
  int mod7 = 0;
  bool nonZero = false;
  for (std::size_t i = first; i < token.size(); ++i) {
    int digit = token[i] - '0';
    nonZero = nonZero || digit != 0;
    mod7 = (mod7 * 10 + digit) % 7;
  }
  if (!nonZero) return 1;
  return mod7 == 0 ? 7 : mod7;
}

int QualifiedSemitones(std::string_view token, int plain) {
  const char q = token[0];
  const char q2 = token.size() > 1 ? token[1] : '\0';
  switch (q) {
    case '+': return plain + (q2 == '+' ? 2 : 1);
    case '-': return plain - (q2 == '-' ? 2 : 1);
    case 'A': return plain + 1;
    case 'm': return plain - 1;
    case 'D':
    case 'd':  // a diminished second, third, sixth or seventh is two below the major one
      return (plain == 2 || plain == 4 || plain == 9 || plain == 11) ? plain - 2 : plain - 1;
    default: return plain;
  }
}

}  // namespace

int CMusicTheory::ParseNoteName(const CString& name) {
  std::string s = name;
  if (s.size() == 2) {
    if (s[1] == '#') s[1] = '+';
    else if (s[1] == 'b') s[1] = '-';
  }
  for (char& c : s) c = AsciiUpper(c);
  for (int column = 0; column < 2; ++column)
    for (int pc = 0; pc < 12; ++pc)
      if (gNoteSpellings[pc][column] == s) return pc;
  return kNotAPitchClass;
}

CString CMusicTheory::GetNoteName(int pitch, int column) {
  if (column < 0 || column >= kColumnCount) return CString();
  return CString(gNoteSpellings[FloorMod(pitch, 12)][column]);
}

StaffStepResult CMusicTheory::PitchToStaffStep(std::int8_t midiNote, std::uint8_t column) {
  if (midiNote == kNoPitch) return {kNoPitchStep, '\0'};
  const StaffSpelling& s = gStaffSpellings[FloorMod(midiNote, 12)][column == 0 ? 0 : 1];
  return {static_cast<std::uint8_t>(s.letter + 7 * FloorDiv(midiNote, 12)), s.accidental};
}

TransposedNote CMusicTheory::TransposeNoteName(const CString& note, const CString& interval,
                                               int direction) {
  if (note.empty() || interval.empty()) return {};
  const int L = AsciiUpper(note[0]) - 'A';
  if (L < 0 || L > 6) return {};
  const int d = direction < 0 ? -1 : 1;

  TransposedNote result;
  result.interval = interval;
  const int n = FoldedIntervalNumber(interval);
  const int S = QualifiedSemitones(interval, gIntervalSemitones[n - 1]);

  // Only a single accidental of the note counts, read from its last character.
  int a = 0;
  if (note.size() > 1) {
    const char last = note.back();
    if (last == '#' || last == '+') a = 1;
    else if (last == '-' || last == 'b') a = -1;
  }

  int t = L + (n - 1) * d;
  int o = 0;
  if (t < 0) {
    t += 7;
    o = -12;
  }
  const int letter = t % 7;
  const int target = gLetterPitch[letter] + o + 12 * (t / 7);
  const int from = gLetterPitch[L] + a;
  // e: how far the plain target letter is from the exact note (positive: it needs sharps).
  const int e = d < 0 ? (from - target) - S : S - (target - from);

  result.name.push_back(static_cast<char>('A' + letter));
  for (int i = 0; i < (e < 0 ? -e : e); ++i) result.name.push_back(e > 0 ? '+' : '-');
  result.semitones = S * d;
  return result;
}
