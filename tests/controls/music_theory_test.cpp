#include "controls/music_theory.h"

#include <gtest/gtest.h>

using Theory = qvxtools::CMusicTheory;

TEST(ModuleIntervalNaming, NamesAndSizesAboveTheRoot) {
  struct Case {
    const char* root;
    const char* token;
    const char* name;
    int semitones;
  };
  const Case cases[] = {
      {"C", "3", "E", 4},     {"C", "-3", "E-", 3},   {"C", "5", "G", 7},     {"C", "+5", "G+", 8},
      {"C", "--7", "B--", 9}, {"C", "9", "D", 2},     {"C", "-9", "D-", 1},   {"C", "13", "A", 9},
      {"C", "m3", "E-", 3},   {"C", "A4", "F+", 6},   {"C", "d5", "G-", 6},   {"C", "d7", "B--", 9},
      {"A", "3", "C+", 4},    {"G", "3", "B", 4},     {"F", "4", "B-", 5},    {"F+", "1", "F+", 0},
      {"Eb", "3", "G", 4},    {"C#", "3", "E+", 4},   {"c", "5", "G", 7},     {"b", "3", "D+", 4},
      {"C", "15", "C", 0},    {"C", "+11", "F+", 6},
      // No digit reads as degree 1; the size folds into the octave.
      {"C", "m", "C-", 11},   {"C", "d1", "C-", 11},  {"C", "+7", "B+", 0},
      // Nothing to name.
      {"", "3", "", 0},       {"C", "", "", 0},
      // A root that is no note name has no name; the size still stands.
      {"H", "3", "", 4},      {"1", "5", "", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " / " + c.token);
    auto step = Theory::TransposeNoteName(c.root, c.token);
    EXPECT_EQ(step.name, c.name);
    EXPECT_EQ(step.token, c.token);
    EXPECT_EQ(step.semitones, c.semitones);
  }
}
