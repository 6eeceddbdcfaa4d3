#include "model/theory/duration_word.h"

#include <algorithm>

namespace {
struct DurationRow {
  int below;  // the row matches lengths below this
  int ticks;
  char letter;
  bool dotted;
};

// Triplet lengths 20 and 40 keep their own tick counts; every other length snaps down.
constexpr DurationRow kRows[] = {
    {20, 15, 'z', false},  {30, 20, 's', false},  {40, 30, 's', false},
    {45, 40, 'e', false},  {60, 45, 's', true},   {90, 60, 'e', false},
    {120, 90, 'e', true},  {180, 120, 'q', false}, {240, 180, 'q', true},
    {360, 240, 'h', false}, {480, 360, 'h', true}, {720, 480, 'w', false},
    {800, 720, 'w', true},
};
}  // namespace

int CDurationWord::LongestWithin(int ticks) {
  int best = 0;
  for (const DurationRow& row : kRows)
    if (row.ticks <= ticks) best = std::max(best, row.ticks);
  return best;
}

void CDurationWord::Classify(int ticks) {
  SetDotted(false);
  for (const DurationRow& row : kRows) {
    if (ticks < row.below) {
      SetTicks(row.ticks);
      SetLetter(row.letter);
      SetDotted(row.dotted);
      return;
    }
  }
  SetTicks(480);
  SetLetter('w');
}
