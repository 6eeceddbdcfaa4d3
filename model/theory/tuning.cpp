/*
 * Holds a tuning's open-string notes, converts between note names and frets, and loads and saves
 * the tuning. Pitch questions add a fret to the open note and leave spelling to CMusicTheory.
 * Write and Read must keep the same field order, while ReadOld decodes a fixed-size record into
 * the same members.
 */
#include "model/theory/tuning.h"

#include <cstring>

#include "model/theory/music_theory.h"
#include "platform/core/archive.h"

QVX_IMPLEMENT_DYNCREATE(CQVXTuning)

CQVXTuning::CQVXTuning()
    : m_notes(std::begin(kStandardNotes), std::end(kStandardNotes)), m_name("Standard") {}

void CQVXTuning::CopyFrom(const CQVXTuning& other) {
  m_name = other.m_name;
  m_notes = other.m_notes;
  m_transpose = other.m_transpose;
}

BOOL CQVXTuning::IsSameNotes(const CQVXTuning& other) const {
  return m_notes == other.m_notes ? TRUE : FALSE;
}

std::uint8_t CQVXTuning::GetStringNote(int string) const {
  return HasString(string) ? m_notes[static_cast<std::size_t>(string)] : 0;
}

void CQVXTuning::SetStringNote(int string, int note) {
  if (HasString(string)) m_notes[static_cast<std::size_t>(string)] = static_cast<std::uint8_t>(note);
}

int CQVXTuning::FindFret(int string, const CString& name, int lowestFret) const {
  if (name.empty() || !HasString(string)) return -1;
  const int pc = CMusicTheory::ParseNoteName(name);
  if (pc == CMusicTheory::kNotAPitchClass) return -1;
  // Wide arithmetic keeps open + lowestFret from overflowing an int.
  const long long open = GetStringNote(string);
  // The first pitch of that class at or above the lowest fret.
  const long long lowest = open + lowestFret;
  long long p = pc;
  // Rounds the gap up to whole octaves: for C (0) on open note 64 from fret 0, (64 + 11) / 12 = 6
  // gives pitch 72, fret 8.
  if (p < lowest) p += 12 * ((lowest - p + 11) / 12);
  return static_cast<int>(p - open);
}

CString CQVXTuning::GetNoteName(int string, int fret, int column) const {
  if (!HasString(string)) return CString();
  return CMusicTheory::GetNoteName(GetStringNote(string) + fret, column);
}

int CQVXTuning::Write(CArchive& ar) const {
  ar.WriteString(m_name);
  ar.WriteU8(static_cast<std::uint8_t>(m_notes.size()));
  ar.Write(m_notes.data(), m_notes.size());
  ar.WriteI16(m_transpose);
  ar.WriteString(m_text1);
  ar.WriteString(m_text2);
  return 1;
}

int CQVXTuning::Read(CArchive& ar) {
  CString name = ar.ReadString();
  const std::uint8_t count = ar.ReadU8();
  std::vector<std::uint8_t> notes = ar.ReadBytes(count);
  const std::int16_t transpose = ar.ReadI16();
  CString text1 = ar.ReadString();
  CString text2 = ar.ReadString();
  // Members change only once every field has been read, so a read that throws leaves the tuning as
  // it was.
  m_name = std::move(name);
  m_notes = std::move(notes);
  m_transpose = transpose;
  m_text1 = std::move(text1);
  m_text2 = std::move(text2);
  return 1;
}

void CQVXTuning::ReadOld(CArchive& ar) {
  std::uint8_t rec[kOldRecordSize];
  ar.Read(rec, sizeof rec);
  // The record always describes six strings; a tuning with fewer grows to six.
  if (m_notes.size() < kStandardStringCount) m_notes.resize(kStandardStringCount);
  // Strings past the sixth keep their notes. An offset of -2 on string 5 turns 40 into 38.
  for (int s = 0; s < kStandardStringCount; ++s) {
    // Only the low byte of each i16 counts, as a signed offset.
    const auto offset = static_cast<std::int8_t>(rec[2 * s]);
    m_notes[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(kStandardNotes[s] + offset);
  }
  const char* name = reinterpret_cast<const char*>(rec + 12);
  // Takes at most 15 bytes, so a name without a terminator still ends inside its field.
  m_name.assign(name, strnlen(name, kOldNameBytes - 1));
  std::int16_t transpose = static_cast<std::int16_t>(rec[30] | (rec[31] << 8));
  // An out-of-range transpose becomes 0 instead of being limited to 12.
  if (transpose > kMaxOldTranspose || transpose < -kMaxOldTranspose) transpose = 0;
  m_transpose = transpose;
}
