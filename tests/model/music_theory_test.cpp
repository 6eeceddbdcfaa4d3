/*
 * Tests the pitch arithmetic behind note names, staff steps and transposition. A name is a letter
 * with + or - signs, and pitch classes count semitones from C as 0 to 11. Tables give the known
 * answers, while the spelling test works each name out again with its own helper, independent of
 * the code it checks.
 */
#include "model/theory/music_theory.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The pitch class a spelling stands for, worked out from its letter and signs.
int SpelledPitchClass(const std::string& name) {
  static const int natural[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  int p = natural[name[0] - 'A'];
  for (std::size_t i = 1; i < name.size(); ++i) p += name[i] == '+' ? 1 : -1;
  // Adding 12 brings a negative remainder into range: C- gives -1 and ends as 11.
  return ((p % 12) + 12) % 12;
}

// 12 means the text is no note. Cb, E# and B+ are refused, as are double signs. A small b after
// the letter is a flat but a capital B is not, so Db is 1 and DB fails.
TEST(MusicTheory, ParseNoteName) {
  const struct {
    const char* name;
    int pc;
  } cases[] = {
      {"c", 0},   {"F#", 6},  {"c+", 1},  {"Db", 1},  {"D-", 1}, {"A-", 8},
      {"b", 11},  {"Cb", 12}, {"E#", 12}, {"B+", 12}, {"DB", 12}, {"", 12},
      {"H", 12},  {"C++", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(CMusicTheory::ParseNoteName(c.name), c.pc) << c.name;
}

TEST(MusicTheory, EverySpellingNamesItsPitchClass) {
  for (int pc = 0; pc < 12; ++pc) {
    for (int column = 0; column < CMusicTheory::kColumnCount; ++column) {
      CString name = CMusicTheory::GetNoteName(pc, column);
      ASSERT_FALSE(name.empty());
      EXPECT_EQ(SpelledPitchClass(name), pc) << name;
      // Higher octaves and the sharp and flat columns read back through the parser.
      EXPECT_EQ(CMusicTheory::GetNoteName(pc + 60, column), name);
      // Later columns hold double signs such as B++, which the parser does not take.
      if (column < 2) {
        EXPECT_EQ(CMusicTheory::ParseNoteName(name), pc) << name;
      }
    }
  }
  EXPECT_EQ(CMusicTheory::GetNoteName(61, 1), "D-");
  EXPECT_EQ(CMusicTheory::GetNoteName(61, 2), "B++");
  EXPECT_EQ(CMusicTheory::GetNoteName(72, 0), "C");
  EXPECT_EQ(CMusicTheory::GetNoteName(64, 3), "F-");
  // A negative pitch (a note byte read as signed) still names a pitch class.
  EXPECT_EQ(CMusicTheory::GetNoteName(-1, 0), "B");
  EXPECT_EQ(CMusicTheory::GetNoteName(-128, 1), "E");
  // Under a floor modulo INT_MIN leaves 4, as -128 does (-11 * 12 + 4), hence E for both.
  EXPECT_EQ(CMusicTheory::GetNoteName(INT_MIN, 0), "E");
  // C++ division cuts toward zero and INT_MIN / 12 has a remainder, so the floor is one lower.
  EXPECT_EQ(CMusicTheory::FloorDiv(INT_MIN, 12), INT_MIN / 12 - 1);
  EXPECT_EQ(CMusicTheory::FloorDiv(-12, 12), -1);
  EXPECT_EQ(CMusicTheory::FloorDiv(-13, 12), -2);
  EXPECT_EQ(CMusicTheory::FloorDiv(11, 12), 0);
  EXPECT_EQ(CMusicTheory::GetNoteName(60, 4), "");
  EXPECT_EQ(CMusicTheory::GetNoteName(60, -1), "");
}

// A step counts letters from C, seven to the octave. Note 61 is in octave 5: as C+ it is 5 * 7 =
// 35, as D- it is 36. Note 127 is the G of octave 10, so 70 + 4 = 74. Note -1 stands apart and
// gets 34.
TEST(MusicTheory, PitchToStaffStep) {
  const struct {
    int note, column, step;
    char accidental;
  } cases[] = {
      {-1, 0, 34, 0},  {60, 0, 35, 0},  {61, 0, 35, '+'}, {61, 1, 36, '-'},
      {127, 0, 74, 0}, {70, 1, 41, '-'}, {70, 0, 40, '+'}, {0, 0, 0, 0},
      {66, 7, 39, '-'},  // any column but 0 spells with flats
  };
  for (const auto& c : cases) {
    StaffStepResult r = CMusicTheory::PitchToStaffStep(static_cast<std::int8_t>(c.note),
                                                       static_cast<std::uint8_t>(c.column));
    EXPECT_EQ(r.step, c.step) << c.note << "/" << c.column;
    EXPECT_EQ(r.accidental, c.accidental) << c.note << "/" << c.column;
  }
  // Notes below 0 take the pitch class of a floor modulo: -2 is B flat.
  EXPECT_EQ(CMusicTheory::PitchToStaffStep(-2, 1).accidental, '-');
  // A+ is letter 5 in octave -1, so the step is -2, held in the unsigned byte as 254.
  EXPECT_EQ(CMusicTheory::PitchToStaffStep(-2, 0).step, static_cast<std::uint8_t>(5 - 7));
}

// The number moves the letter, and the semitones follow the major scale, changed by one for each
// sign. B up a 3 reaches the letter D, and 4 semitones above B is D+. C up --7 is 11 - 2 = 9,
// spelled B--. Intervals fold into one octave, so 9 gives 2 semitones and P8 gives 0.
TEST(MusicTheory, TransposeNoteName) {
  const struct {
    const char* note;
    const char* interval;
    int direction;
    const char* name;
    int semitones;
  } cases[] = {
      {"C", "3", 1, "E", 4},       {"C", "-3", 1, "E-", 3},   {"B", "3", 1, "D+", 4},
      {"F", "4", 1, "B-", 5},      {"C", "7", 1, "B", 11},    {"C", "--7", 1, "B--", 9},
      {"C", "d5", 1, "G-", 6},     {"C", "A4", 1, "F+", 6},   {"C", "9", 1, "D", 2},
      {"E-", "3", 1, "G", 4},      {"C", "5", -1, "F", -7},   {"A", "3", -1, "F", -4},
      {"C", "5", 1, "G", 7},       {"C", "+5", 1, "G+", 8},   {"C", "-9", 1, "D-", 1},
      {"C", "13", 1, "A", 9},      {"C", "m3", 1, "E-", 3},   {"C", "d7", 1, "B--", 9},
      {"A", "3", 1, "C+", 4},      {"G", "3", 1, "B", 4},     {"F+", "1", 1, "F+", 0},
      {"Eb", "3", 1, "G", 4},      {"c", "m", 1, "C-", -1},   {"D", "P8", 1, "D", 0},
      {"G", "P8", -1, "G", 0},     {"C", "3", -1, "A-", -4},  {"E", "++4", 1, "A++", 7},
      {"C", "15", 1, "C", 0},      {"b", "2", 1, "C+", 2},
      // Downwards by a unison a flat note stays itself.
      {"C-", "1", -1, "C-", 0},    {"C+", "1", -1, "C+", 0},
      // Long digit runs fold without overflow.
      {"C", "99999999999999999999", 1, "C", 0},
      {"C", "1000000000000000000000000000003", 1, "F", 5},
  };
  // The number counts modulo 7: the run of nines leaves 1 and acts as a unison, the longer number
  // leaves 4 and acts as a fourth. Without digits, as in m, it is a unison too.
  for (const auto& c : cases) {
    TransposedNote r = CMusicTheory::TransposeNoteName(c.note, c.interval, c.direction);
    EXPECT_EQ(r.name, c.name) << c.note << " " << c.interval << " " << c.direction;
    EXPECT_EQ(r.semitones, c.semitones) << c.note << " " << c.interval << " " << c.direction;
    EXPECT_EQ(r.interval, c.interval);
  }
}

TEST(MusicTheory, TransposeRefusesWhatIsNoNote) {
  for (const char* note : {"", "H", "1", "h+", "@"}) {
    TransposedNote r = CMusicTheory::TransposeNoteName(note, "3");
    EXPECT_TRUE(r.name.empty()) << note;
    // A unison gives 0 semitones as well, so only the empty name tells a refusal apart.
    EXPECT_EQ(r.semitones, 0);
  }
  EXPECT_TRUE(CMusicTheory::TransposeNoteName("C", "").name.empty());
}

}  // namespace
