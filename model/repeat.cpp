#include "model/repeat.h"

#include "platform/core/archive.h"

QVX_IMPLEMENT_DYNCREATE(CQVXRepeat)

namespace {
// One less, wrapping rather than overflowing on damaged data.
std::int32_t Less1(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - 1u); }
}

void CQVXRepeat::CopyFrom(const CQVXRepeat& o) {
  m_title = o.m_title;
  m_description = o.m_description;
  m_reserved.r12 = o.m_reserved.r12;
  m_start = o.m_start;
  m_end = o.m_end;
  m_reserved.r8 = o.m_reserved.r8;
  m_reserved.r9 = o.m_reserved.r9;
  m_reserved.r10 = o.m_reserved.r10;
  m_reserved.r11 = o.m_reserved.r11;
  m_reserved.r4 = o.m_reserved.r4;
  m_reserved.r6 = o.m_reserved.r6;
  m_reserved.r7 = o.m_reserved.r7;
}

// Record: title, description, start, end, R4, R13, R6, R7, R8, R9, R12, R10, R11, R5.
int CQVXRepeat::Write(CArchive& ar) const {
  const Reserved& r = m_reserved;
  ar << m_title << m_description << m_start << m_end;
  ar << r.r4 << r.r13 << r.r6 << r.r7 << r.r8 << r.r9 << r.r12 << r.r10 << r.r11 << r.r5;
  return 1;
}

int CQVXRepeat::Read(CArchive& ar) {
  Reserved& r = m_reserved;
  ar >> m_title >> m_description >> m_start >> m_end;
  ar >> r.r4 >> r.r13 >> r.r6 >> r.r7 >> r.r8 >> r.r9 >> r.r12 >> r.r10 >> r.r11 >> r.r5;
  return 1;
}

int CQVXRepeat::ReadOld(CArchive& ar) {
  Reserved& r = m_reserved;
  // Start, end and the first two older fields are stored one higher than kept.
  m_start = Less1(ar.ReadI32());
  m_end = Less1(ar.ReadI32());
  r.old1 = static_cast<std::int16_t>(ar.ReadI16() - 1);
  r.old2 = static_cast<std::int16_t>(ar.ReadI16() - 1);
  r.old3 = ar.ReadI16();
  r.r4 = ar.ReadI16();
  r.r5 = ar.ReadI16();  // widened with its sign
  r.r6 = ar.ReadI16();
  r.r7 = ar.ReadI16();
  r.r8 = ar.ReadI16();
  r.r9 = ar.ReadI16();
  r.r10 = ar.ReadFloat();
  r.r11 = ar.ReadFloat();
  r.r12 = ar.ReadI16();
  r.r13 = ar.ReadI16();
  m_title = ar.ReadOldString();
  m_description = ar.ReadOldString();
  ar.ReadBytes(10);
  return 1;
}
