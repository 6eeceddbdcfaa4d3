/*
 * Parses the chord text file and checks every entry against a separate table of intervals, the
 * frets and fingers a diagram can show, and the expected note spellings. TableText supplies the
 * real data, while the error test feeds its own two-line strings. The interval test splits a name
 * into root and suffix, looks the suffix up in Formulas and compares sets of intervals, so a new
 * suffix in the text file needs a row there too.
 */
#include "res/chords/chord_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "model/theory/music_theory.h"

namespace {
// A file that cannot be opened gives an empty string and no error here; a wrong path shows up only
// in the tests that use the text.
std::string TableText() {
  std::ifstream in(QVX_TEST_DATA_DIR "/../../res/chords/standard_chords.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Intervals above the root: the tones a chord may hold and those it must hold.
struct Formula {
  // Semitones above the root, folded into one octave: a ninth is 2, an eleventh 5, a thirteenth 9.
  // Several chords may leave out the fifth, so 7 is then allowed but not required.
  std::set<int> allowed, required;
};
// Keyed by what follows the root in a chord name; a plain major chord has the empty key.
const std::map<std::string, Formula>& Formulas() {
  static const std::map<std::string, Formula> f = {
      {"", {{0, 4, 7}, {0, 4}}},
      {"m", {{0, 3, 7}, {0, 3}}},
      {"7", {{0, 4, 7, 10}, {0, 4, 10}}},
      {"m7", {{0, 3, 7, 10}, {0, 3, 10}}},
      {"maj7", {{0, 4, 7, 11}, {0, 4, 11}}},
      {"6", {{0, 4, 7, 9}, {0, 4, 9}}},
      {"m6", {{0, 3, 7, 9}, {0, 3, 9}}},
      {"9", {{0, 4, 7, 10, 2}, {0, 4, 10, 2}}},
      {"11", {{0, 4, 7, 10, 2, 5}, {0, 10, 5}}},
      {"13", {{0, 4, 7, 10, 2, 9}, {0, 4, 10, 9}}},
      {"add9", {{0, 4, 7, 2}, {0, 4, 2}}},
      {"sus2", {{0, 2, 7}, {0, 2, 7}}},
      {"sus4", {{0, 5, 7}, {0, 5, 7}}},
      {"aug", {{0, 4, 8}, {0, 4, 8}}},
      {"dim7", {{0, 3, 6, 9}, {0, 3, 6, 9}}},
      {"m7-5", {{0, 3, 6, 10}, {0, 3, 6, 10}}},
  };
  return f;
}
}  // namespace

TEST(StandardChords, EveryShapeSoundsItsName) {
  const auto chords = chord_table::ParseChords(TableText());
  // Without a minimum count, a table cut short would pass the loop below unnoticed.
  ASSERT_GT(chords.size(), 300u);
  for (const auto& c : chords) {
    const std::string name = c->GetName();
    const int root = chord_table::RootPitchClass(name);
    ASSERT_GE(root, 0) << name;
    const auto formula = Formulas().find(name.substr(chord_table::RootLength(name)));
    ASSERT_NE(formula, Formulas().end()) << name;
    std::set<int> tones;
    int bass = 999;
    for (const ChordString& s : c->GetStrings())
      if (s.note != 0) {
        // Adding 120 keeps the sum positive before the remainder: note 52 over root 7 gives 165 %
        // 12 = 9.
        tones.insert((s.note - root + 120) % 12);
        // Starts above every real note, so the first sounding string replaces it. Muted strings
        // have note 0 and are skipped.
        bass = std::min<int>(bass, s.note);
      }
    for (int t : tones) EXPECT_TRUE(formula->second.allowed.count(t)) << name << " holds interval " << t;
    for (int t : formula->second.required) EXPECT_TRUE(tones.count(t)) << name << " lacks interval " << t;
    EXPECT_EQ(bass % 12, root) << name << ": the root is not in the bass";
  }
}

TEST(StandardChords, DiagramsFitTheirFiveFretsAndFingers) {
  const CQVXTuning standard;
  for (const auto& c : chord_table::ParseChords(TableText())) {
    // A base fret below 1 counts as 1. With base fret 5 the diagram holds frets 5 to 9.
    const int top = std::max<int>(1, c->GetBaseFret());
    for (int i = 0; i < CQVXChord::kStringCount; ++i) {
      const ChordString& s = c->GetStrings()[static_cast<std::size_t>(i)];
      if (s.note == 0) continue;
      // A note lower than its open string gives a negative fret, which the lower bound below
      // reports.
      const int fret = s.note - standard.GetStringNote(i);
      if (fret == 0) {
        // Compares with the number zero, not with the character '0'.
        EXPECT_EQ(s.finger, 0) << c->GetName();
        EXPECT_EQ(c->GetBaseFret(), 1) << c->GetName() << ": a chord with open strings sits at the nut";
        continue;
      }
      EXPECT_GE(fret - top, 0) << c->GetName();
      EXPECT_LE(fret - top, 4) << c->GetName();
      EXPECT_NE(std::string("1234T").find(s.finger), std::string::npos) << c->GetName();
    }
  }
}

// 17 roots with 7 suffixes make 119 names; pairs such as C+ and D- sound alike but each needs its
// own entry.
TEST(StandardChords, EveryKeyHasItsBarreChords) {
  const auto chords = chord_table::ParseChords(TableText());
  const char* roots[] = {"C", "C+", "D-", "D", "D+", "E-", "E", "F", "F+", "G-", "G", "G+", "A-", "A", "A+", "B-", "B"};
  for (const char* root : roots)
    for (const char* suffix : {"", "m", "7", "m7", "maj7", "dim7", "aug"}) {
      const std::string name = std::string(root) + suffix;
      EXPECT_TRUE(std::any_of(chords.begin(), chords.end(), [&](const auto& c) { return c->GetName() == name; })) << name;
    }
}

TEST(StandardChords, NotesAreSpelledByTheirPlaceInTheChord) {
  const auto chords = chord_table::ParseChords(TableText());
  const struct {
    const char* chord;
    std::set<std::string> names;
  } cases[] = {
      {"Gm7", {"G", "B-", "D", "F"}},    {"A7", {"A", "C+", "E", "G"}},    {"E-", {"E-", "G", "B-"}},
      {"C+", {"C+", "E+", "G+"}},        {"A-m", {"A-", "C-", "E-"}},      {"Cdim7", {"C", "E-", "G-", "B--"}},
      {"G+aug", {"G+", "B+", "D++"}},    {"Bm7-5", {"B", "D", "F", "A"}},  {"F", {"F", "A", "C"}},
      {"D-maj7", {"D-", "F", "A-", "C"}}, {"E9", {"E", "G+", "B", "D", "F+"}},
  };
  for (const auto& c : cases) {
    int found = 0;
    for (const auto& chord : chords) {
      if (chord->GetName() != c.chord) continue;
      ++found;
      for (const ChordString& s : chord->GetStrings())
        if (s.note != 0) {
          // The pitch alone cannot tell A from B--, so the spelling stored with the string decides
          // the name, as in Cdim7.
          const std::string name = CMusicTheory::GetNoteName(s.note, s.spelling);
          EXPECT_TRUE(c.names.count(name)) << c.chord << " names a note " << name;
        }
    }
    // A chord absent from the table would otherwise pass without a single note compared.
    EXPECT_GT(found, 0) << c.chord;
  }
}

TEST(StandardChords, BadEntriesNameTheirLine) {
  for (const char* bad : {"open C Major x3201 -32-1-", "open C Sharp x32010 -32-1-", "move F Major 133200 134211",
                          "open H Major x32010 -32-1-", "open C Major x32010 -32-9-", "bend C Major x32010 -32-1-"}) {
    try {
      chord_table::ParseChords(std::string("# first\n") + bad);
      // Reached only if the parser accepted the entry.
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

TEST(StandardChords, LibraryReadsBack) {
  const CChordLibrary lib = chord_table::MakeLibrary(TableText());
  CChordLibrary back;
  ASSERT_EQ(back.Read(lib.Write(), true), CChordLibrary::ReadResult::Read);
  EXPECT_EQ(back.GetChordCount(), lib.GetChordCount());
  EXPECT_EQ(back.m_title, "QVX Standard Chords");
}
