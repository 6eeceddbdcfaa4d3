#pragma once
// The table the standard chord library is made from: open chords as they stand, and
// movable shapes that are moved to every key (both names of each black key).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/chord.h"
#include "model/chord_library.h"

namespace chord_table {
// The chords of the table's text, in table order; a shape gives one chord per key name.
// Throws std::runtime_error naming the line of a bad entry.
std::vector<std::unique_ptr<CQVXChord>> ParseChords(std::string_view text);
// The standard library: its title, creator and description, the standard tuning and the
// table's chords.
CChordLibrary MakeLibrary(std::string_view text);
// The pitch class (0 = C) of a name's root: a letter and "+" or "-"; -1 when it has none.
int RootPitchClass(std::string_view name);
// The length of a name's root (1 or 2; 0 when it has none).
std::size_t RootLength(std::string_view name);
// The spelling column (0-3) that names a note of the chord by its letter above the root:
// the minor third of G is B flat, the major third of C sharp E sharp.
std::int8_t NoteSpelling(std::string_view name, int note);
}  // namespace chord_table
