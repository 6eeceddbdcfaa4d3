#pragma once
// The data files of the track pages, beside the program: "alt.tun", the alternative
// tunings (34-byte older tuning records, no header), and "General.ins", the names of the
// 128 MIDI programs (profile file, section "General Midi", keys "0" to "127"). The program
// only reads them; a user may edit them, so whatever part makes sense is kept.
#include <string>
#include <vector>

#include "model/theory/tuning.h"
#include "platform/core/bytestring.h"

constexpr const char* kAltTuningsFile = "alt.tun";
constexpr const char* kInstrumentsFile = "General.ins";
constexpr int kProgramCount = 128;

// The tunings of the file's whole records (trailing bytes are ignored); false when the
// file cannot be opened for reading.
bool ReadAlternativeTunings(const std::string& path, std::vector<CQVXTuning>& tunings);
// The tunings of whole records in bytes.
std::vector<CQVXTuning> ParseAlternativeTunings(const std::vector<std::uint8_t>& bytes);
// 128 names, empty where the file (or the key) has none.
std::vector<CString> ReadInstrumentNames(const std::string& path);
