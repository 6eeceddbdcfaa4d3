#pragma once
// A named loop region of a song. Loop 0 of every song is the unsaved "Default" loop.
#include <cstdint>

#include "platform/core/bytestring.h"
#include "platform/core/object.h"

class CArchive;
class CQVX20Doc;

class CQVXRepeat : public CObject {
  QVX_DECLARE_CLASS(CQVXRepeat, CObject)
public:
  static constexpr int kUnsetStart = -1;
  static constexpr int kUnsetEnd = 479;  // last tick of a first 4/4 bar

  CQVXRepeat() = default;
  explicit CQVXRepeat(CQVX20Doc* doc) : m_pDoc(doc) {}

  CString GetTitle() const { return m_title; }
  void SetTitle(const CString& t) { m_title = t; }
  CString GetDescription() const { return m_description; }
  void SetDescription(const CString& d) { m_description = d; }
  void SetStart(const int& tick) { m_start = tick; }
  void SetEnd(const int& tick) { m_end = tick; }
  int GetStart() const { return m_start; }
  int GetEnd() const { return m_end; }
  CQVX20Doc* GetDocument() const { return m_pDoc; }

  // Copies texts, ticks and the reserved fields; the document, R5 and R13 stay.
  void CopyFrom(const CQVXRepeat& other);

  int Write(CArchive& ar) const;
  int Read(CArchive& ar);
  // The older single-track files' loop record.
  int ReadOld(CArchive& ar);

  // Reserved fields: kept, copied and stored, used by nothing else.
  struct Reserved {
    std::int16_t old1 = 0, old2 = 0, old3 = 0;  // only the older record fills these
    std::int16_t r4 = 0;
    std::int32_t r5 = 0;
    std::int16_t r6 = 0, r7 = 0, r8 = 0, r9 = 0;
    float r10 = 0, r11 = 0;
    std::int16_t r12 = 0, r13 = 0;
    bool operator==(const Reserved&) const = default;
  };
  Reserved m_reserved;

private:
  CQVX20Doc* m_pDoc = nullptr;  // not owned
  std::int32_t m_start = kUnsetStart;
  std::int32_t m_end = kUnsetEnd;
  CString m_title;
  CString m_description;
};
