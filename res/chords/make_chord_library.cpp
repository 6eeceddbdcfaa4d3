// Makes the standard chord library file from the chord table:
//   make_chord_library TABLE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/file.h"
#include "res/chords/chord_table.h"

// Reads the whole table into memory, builds the library from it and saves that to the output path.
// Returns 2 for a wrong argument count and 1 when a std::exception is caught, after printing its
// message.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_chord_library TABLE OUTPUT\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    SafeSaveFile(argv[2], chord_table::MakeLibrary(text.str()).Write());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_chord_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
