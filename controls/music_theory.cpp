#include "controls/music_theory.h"

#include <cctype>

namespace qvxtools {
namespace {
// Major-scale sizes of the degrees 1-7.
constexpr int kDegreeSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Semitones of the letters A-G above the A below middle C's octave (C = 12).
constexpr int kLetterValue[7] = {9, 11, 12, 14, 16, 17, 19};

// The number in the token after its accidental or quality characters; 0 without a digit.
int DegreeNumber(const CString& token) {
  std::size_t i = 0;
  while (i < token.size() && !std::isdigit(static_cast<unsigned char>(token[i]))) ++i;
  int n = 0;
  for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i) {
    n = n * 10 + (token[i] - '0');
    if (n > 1000) break;  // longer runs name no interval anyone writes
  }
  return n;
}

int Alteration(const CString& token, int degree) {
  switch (token[0]) {
    case '+': return token.size() > 1 && token[1] == '+' ? 2 : 1;
    case '-': return token.size() > 1 && token[1] == '-' ? -2 : -1;
    case 'A': return 1;
    case 'm': return -1;
    case 'D':
    case 'd': return degree == 1 || degree == 4 || degree == 5 ? -1 : -2;
    default: return 0;
  }
}

int RootAccidental(const CString& root) {
  char last = root.back();
  if (last == '#' || last == '+' || last == '-') return last == '-' ? -1 : 1;
  if (last == 'b' && root.size() > 1) return -1;
  return 0;
}
}  // namespace

IntervalStep CMusicTheory::TransposeNoteName(const CString& root, const CString& token) {
  IntervalStep step;
  step.token = token;
  if (root.IsEmpty() || token.IsEmpty()) return step;

  int n = DegreeNumber(token);
  int degree = n >= 1 ? (n - 1) % 7 + 1 : 1;
  int semitones = kDegreeSemitones[degree - 1] + Alteration(token, degree);
  step.semitones = FloorMod(semitones, 12);

  int letter = std::toupper(static_cast<unsigned char>(root[0])) - 'A';
  if (letter < 0 || letter > 6) return step;
  int accidental = RootAccidental(root);
  int newLetter = (letter + degree - 1) % 7;
  int wraps = (letter + degree - 1) / 7;
  int x = kLetterValue[letter] + accidental + semitones - kLetterValue[newLetter] - 12 * wraps;
  step.name = CString(1, static_cast<char>('A' + newLetter));
  step.name += CString(static_cast<std::size_t>(x > 0 ? x : -x), x > 0 ? '+' : '-');
  return step;
}

}  // namespace qvxtools
