/*
 * Builds a chord library from a text table with one shape per line. ParseChords checks each line's
 * fields, then MakeChord turns frets and fingers into strings with notes and spellings. An "open"
 * line gives one chord; a "move" line is shifted through twelve keys and gives one chord for each
 * key name. Any bad line throws with its number, so no partly filled library is returned.
 */
#include "res/chords/chord_table.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "model/theory/music_theory.h"
#include "model/theory/tuning.h"

namespace chord_table {
namespace {
constexpr int kStrings = CQVXChord::kStringCount;
constexpr int kKeys = 12;
constexpr const char* kFamilies[] = {"Major", "Minor", "Dominant", "Augmented", "Diminished"};
// The names of each pitch class, sharp name first for the black keys.
const std::vector<std::vector<std::string>> kKeyNames = {
    {"C"}, {"C+", "D-"}, {"D"}, {"D+", "E-"}, {"E"}, {"F"}, {"F+", "G-"}, {"G"}, {"G+", "A-"}, {"A"}, {"A+", "B-"}, {"B"}};

// The five words of a line in their order, as in "move F Major 133211 134211". Frets and fingers
// have one character per string, low string first.
struct Entry {
  std::string kind, name, family, frets, fingers;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("chord table line " + std::to_string(line) + ": " + what);
}

// Frets from the low string up: -1 for a string not played.
std::vector<int> ParseFrets(const std::string& text, int line) {
  if (text.size() != kStrings) Fail(line, "six frets expected");
  std::vector<int> frets;
  for (char c : text) {
    if (c == 'x') frets.push_back(-1);
    else if (c >= '0' && c <= '9') frets.push_back(c - '0');
    else Fail(line, "bad fret");
  }
  return frets;
}

// How many letters a chord tone lies above the root, from its interval in semitones: the
// thirds, fifths and sevenths of the chord's name, seconds and sixths for the added tones.
int LetterSteps(int interval, std::string_view suffix) {
  // Indexed by semitones above the root. Over C, 4 semitones give 2 letters, an E. In "Caug" 8
  // semitones give 4 letters, so the note is a raised G and not an A.
  static constexpr int kSteps[kKeys] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
  if (interval == 8 && suffix == "aug") return 4;  // the raised fifth
  if (interval == 9 && suffix.substr(0, 3) == "dim") return 6;  // the diminished seventh
  return kSteps[interval];
}
}  // namespace

// Returns the GetNoteName column whose name starts with the letter the chord calls for, so the
// same key can be spelled differently in two chords. A name without a root gives column 0.
std::int8_t NoteSpelling(std::string_view name, int note) {
  static constexpr std::string_view kLetters = "CDEFGAB";
  const int root = RootPitchClass(name);
  if (root < 0) return 0;
  const std::size_t rootLetter = kLetters.find(name[0]);
  const int interval = ((note - root) % kKeys + kKeys) % kKeys;
  // Letters wrap after B: for an A chord and the note C+, the interval is 4, the index is 5 + 2 =
  // 7, and 7 % 7 leads back to C.
  const char letter = kLetters[(rootLetter + static_cast<std::size_t>(LetterSteps(interval, name.substr(RootLength(name))))) % 7];
  for (int column = 0; column < CMusicTheory::kColumnCount; ++column)
    if (CMusicTheory::GetNoteName(note, column).front() == letter) return static_cast<std::int8_t>(column);
  // No column has the wanted letter: flat roots fall back to column 1, others to column 0.
  return name.find('-') == 1 ? 1 : 0;
}

namespace {
std::unique_ptr<CQVXChord> MakeChord(const std::string& name, int family, const std::vector<int>& frets,
                                     const std::string& fingers, int line) {
  static const CQVXTuning standard;
  auto chord = std::make_unique<CQVXChord>();
  chord->SetName(name);
  chord->SetFamily(static_cast<std::uint8_t>(family));
  chord->SetStyle(static_cast<std::uint8_t>(CQVXChord::Style::FingersBelow));
  // 99 means that no fretted string has been seen. Open strings are noted apart, since fret 0 must
  // not count as the lowest fret.
  int lowest = 99;
  bool open = false;
  for (int i = 0; i < kStrings; ++i) {
    const int fret = frets[static_cast<std::size_t>(i)];
    const char f = fingers[static_cast<std::size_t>(i)];
    // Checked before unplayed strings are skipped, so a wrong character under an 'x' is reported
    // too.
    if (f != '-' && std::string_view("1234T").find(f) == std::string_view::npos) Fail(line, "bad finger");
    if (fret < 0) continue;
    if (fret > 0) lowest = std::min(lowest, fret);
    else open = true;
    // The table runs from the low string, the chord from the high one.
    const int string = kStrings - 1 - i;
    ChordString s;
    s.note = static_cast<std::uint8_t>(standard.GetStringNote(string) + fret);
    s.finger = f == '-' ? 0 : f;
    s.spelling = NoteSpelling(name, s.note);
    chord->SetString(string, s);
  }
  // At the nut when a string sounds open, else from the lowest fret.
  chord->SetBaseFret(static_cast<std::uint8_t>(open || lowest == 99 || lowest <= 1 ? 1 : lowest));
  return chord;
}
}  // namespace

// Splits a name into root and suffix: "B-7" gives 2, leaving "7". It gives 0 when the first
// character is not a capital A to G.
std::size_t RootLength(std::string_view name) {
  if (name.empty() || name[0] < 'A' || name[0] > 'G') return 0;
  return name.size() > 1 && (name[1] == '+' || name[1] == '-') ? 2 : 1;
}

int RootPitchClass(std::string_view name) {
  static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  const std::size_t n = RootLength(name);
  if (n == 0) return -1;
  int pc = kLetters[name[0] - 'A'];
  if (n == 2) pc += name[1] == '+' ? 1 : -1;
  // Adding 12 first keeps C- from going negative: 0 - 1 becomes 11. B+ goes from 12 to 0.
  return (pc + kKeys) % kKeys;
}

std::vector<std::unique_ptr<CQVXChord>> ParseChords(std::string_view text) {
  std::vector<std::unique_ptr<CQVXChord>> chords;
  std::istringstream in{std::string(text)};
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    // Comments and blank lines are counted as well, so the number in an error matches the text.
    ++line;
    if (raw.empty() || raw[0] == '#') continue;
    std::istringstream fields(raw);
    Entry e;
    if (!(fields >> e.kind)) continue;
    if (!(fields >> e.name >> e.family >> e.frets >> e.fingers)) Fail(line, "five fields expected");
    const auto family = std::find(std::begin(kFamilies), std::end(kFamilies), e.family);
    if (family == std::end(kFamilies)) Fail(line, "unknown family");
    const int familyIndex = static_cast<int>(family - std::begin(kFamilies));
    if (e.fingers.size() != kStrings) Fail(line, "six fingers expected");
    const std::vector<int> frets = ParseFrets(e.frets, line);
    const int root = RootPitchClass(e.name);
    if (root < 0) Fail(line, "name without a root");
    if (e.kind == "open") {
      chords.push_back(MakeChord(e.name, familyIndex, frets, e.fingers, line));
    } else if (e.kind == "move") {
      int lowest = 99;
      for (int f : frets)
        if (f == 0) Fail(line, "a movable shape has no open strings");
        else if (f > 0) lowest = std::min(lowest, f);
      if (lowest == 99) Fail(line, "a shape without notes");
      const std::string suffix = e.name.substr(RootLength(e.name));
      // Each of the twelve moves that keep the shape at or above the first fret.
      for (int shift = 1 - lowest; shift < 1 - lowest + kKeys; ++shift) {
        std::vector<int> moved = frets;
        for (int& f : moved)
          if (f > 0) f += shift;
        // Black keys give two chords with the same frets, spelled from the sharp and the flat
        // name. F moved by 1 gives F+ and G-, and a whole "move" line gives 17 chords. Adding 24
        // keeps the index from going negative for downward shifts.
        for (const std::string& key : kKeyNames[static_cast<std::size_t>((root + shift + 2 * kKeys) % kKeys)])
          chords.push_back(MakeChord(key + suffix, familyIndex, moved, e.fingers, line));
      }
    } else {
      Fail(line, "unknown kind");
    }
  }
  return chords;
}

// An error in the text passes through to the caller as std::runtime_error.
CChordLibrary MakeLibrary(std::string_view text) {
  CChordLibrary lib;
  lib.m_title = "QVX Standard Chords";
  lib.m_creator = "QVX20";
  lib.m_description = "Open chords, and barre and movable shapes in every key.";
  for (auto& c : ParseChords(text)) lib.AddChord(std::move(c));
  return lib;
}
}  // namespace chord_table
