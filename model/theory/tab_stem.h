#pragma once
// One stem of an event: a signed 10-bit anchor and a signed 14-bit length packed in one
// word. The same class serves the tablature and the notation staff.
#include <cstdint>

#include "platform/core/object.h"

class CArchive;

class CTabStem : public CObject {
  QVX_DECLARE_CLASS(CTabStem, CObject)
public:
  static constexpr int kAnchorMin = -256, kAnchorMax = 255;
  static constexpr int kLengthMin = -8192, kLengthMax = 8191;
  static constexpr int kRecordSize = 3;

  CTabStem() = default;

  int GetAnchor() const;
  void SetAnchor(int anchor);  // limited to -256..255
  int GetLength() const;
  void SetLength(int length);  // limited to -8192..8191

  // Tablature staff: 1 = the free end lies above the anchor (stem up), else -1.
  int GetDirection() const { return GetLength() < 5 * GetAnchor() ? 1 : -1; }
  // Notation staff: 1 = the free end lies below the note (stem down), else -1.
  int GetNotationDirection() const { return GetLength() < 2 * GetAnchor() ? 1 : -1; }

  void CopyFrom(const CTabStem& other) { m_word = other.m_word; }
  std::uint32_t GetWord() const { return m_word; }

  // The low 24 bits of the word, least significant byte first; reading keeps bits 24-31.
  int Write(CArchive& ar) const;
  int Read(CArchive& ar);

private:
  std::uint32_t m_word = 0;
};
