#pragma once
// A named tuning: the MIDI note of each open string (string 0 sounds highest), and a
// transpose in semitones added when notes are played.
//
// Depends on nothing of the model but the note names: the lesson control module builds
// this file again.
#include <cstdint>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;

class CQVXTuning : public CObject {
  QVX_DECLARE_CLASS(CQVXTuning, CObject)
public:
  static constexpr int kStandardStringCount = 6;
  // E B G D A E, string 0 first; the older record stores offsets from these.
  static constexpr std::uint8_t kStandardNotes[kStandardStringCount] = {64, 59, 55, 50, 45, 40};
  static constexpr std::size_t kOldRecordSize = 34;
  static constexpr int kOldNameBytes = 16;
  static constexpr int kMaxOldTranspose = 12;

  CQVXTuning();
  ~CQVXTuning() override = default;

  // Name, notes and transpose; the two further texts stay.
  void CopyFrom(const CQVXTuning& other);
  // Same string count and notes; name and transpose are not compared.
  BOOL IsSameNotes(const CQVXTuning& other) const;

  int GetStringCount() const { return static_cast<int>(m_notes.size()); }
  bool HasString(int string) const { return string >= 0 && string < GetStringCount(); }
  // The open note of a string; 0 for a string the tuning does not have.
  std::uint8_t GetStringNote(int string) const;
  // Ignored for a string the tuning does not have.
  void SetStringNote(int string, int note);

  CString GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  std::int16_t GetTranspose() const { return m_transpose; }
  void SetTranspose(const short& t) { m_transpose = t; }

  // The lowest fret at or above lowestFret on the string that sounds the named pitch
  // class; -1 for an empty or unknown name or a missing string.
  int FindFret(int string, const CString& name, int lowestFret) const;
  // The name of open note + fret in a spelling column 0-3 (empty for a missing string).
  CString GetNoteName(int string, int fret, int column) const;

  // The current record; returns 1.
  virtual int Write(CArchive& ar) const;
  virtual int Read(CArchive& ar);
  // The 34-byte older record (also the record of the alternative tunings file). It fills
  // the first six strings.
  void ReadOld(CArchive& ar);

  // The texts the record carries and nothing else uses.
  CString m_text1;
  CString m_text2;

private:
  std::vector<std::uint8_t> m_notes;
  CString m_name;
  std::int16_t m_transpose = 0;
};
