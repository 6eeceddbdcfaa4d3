/*
 * Reads the two data files into vectors: tunings cut from fixed-size binary records, and program
 * names whose index is the MIDI program number.
 */
#include "dialogs/data_files.h"

#include <fstream>
#include <iterator>

#include "platform/core/archive.h"
#include "platform/core/ini_file.h"

std::vector<CQVXTuning> ParseAlternativeTunings(const std::vector<std::uint8_t>& bytes) {
  std::vector<CQVXTuning> tunings;
  // The division drops an incomplete last record; an empty file gives an empty list, which still
  // counts as success.
  const std::size_t count = bytes.size() / CQVXTuning::kOldRecordSize;
  tunings.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Each record gets an archive over its own bytes, so record i starts at its fixed offset
    // however much ReadOld took from the one before.
    CArchive ar(bytes.data() + i * CQVXTuning::kOldRecordSize, CQVXTuning::kOldRecordSize);
    tunings[i].ReadOld(ar);
  }
  return tunings;
}

bool ReadAlternativeTunings(const std::string& path, std::vector<CQVXTuning>& tunings) {
  // Read only: the file is never written, and may lie in a folder the user cannot write.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tunings = ParseAlternativeTunings(bytes);
  return true;
}

std::vector<CString> ReadInstrumentNames(const std::string& path) {
  CIniFile ini;
  ini.Load(path);
  std::vector<CString> names;
  for (int i = 0; i < kProgramCount; ++i) names.push_back(ini.GetString("General Midi", std::to_string(i)));
  return names;
}
