#include "model/event.h"

#include <algorithm>

#include "platform/core/archive.h"

CEvent2::CEvent2() {
  m_duration.SetTicks(120);
  m_duration.SetLetter('q');
}

CEvent2::CEvent2(CTrackBase* track, CQVX20Doc* doc) : CEvent2() {
  m_pTrack = track;
  m_pDoc = doc;
}

CEvent2::~CEvent2() = default;

void CEvent2::CopyCommon(const CEvent2& src) {
  m_pDoc = src.m_pDoc;
  m_trackIndex = src.m_trackIndex;
  m_symbols.CopyFrom(src.m_symbols, this, m_pDoc);
  m_tabStem.CopyFrom(src.m_tabStem);
  m_start = src.m_start;
  m_displayOffset = src.m_displayOffset;
  m_duration = src.m_duration;
  m_restPosition = src.m_restPosition;
  m_voice = src.m_voice;
  m_restStem = src.m_restStem;
  m_rest = src.m_rest;
}

CEvent2& CEvent2::operator=(const CEvent2& src) {
  if (&src == this) return *this;
  CopyCommon(src);
  m_notationStem.CopyFrom(src.m_notationStem);
  m_barIndex = src.m_barIndex;
  // A rest holds no notes: a copy of one must not keep the target's.
  m_notes.clear();
  return *this;
}

void CEvent2::CopySelectionFrom(const CEvent2& src) {
  if (&src == this) return;
  CopyCommon(src);
  m_notes.clear();
}

void CEvent2::SetDuration(int ticks) { m_duration.Classify(ticks); }

void CEvent2::ShiftStart(int delta) {
  std::int64_t t = static_cast<std::int64_t>(m_start) + delta;
  m_start = t < 0 ? 0 : static_cast<std::uint32_t>(t);
}

BOOL CEvent2::Overlaps(std::uint32_t tick, int length) const {
  if (m_rest) return FALSE;
  const std::uint32_t end = GetEndTick();
  if (tick == m_start) return TRUE;
  if (m_start < tick && tick < end) return TRUE;
  return (tick < m_start && m_start < tick + static_cast<std::uint32_t>(length)) ? TRUE : FALSE;
}

BOOL CEvent2::OverlapsEvent(const CEvent2& other, int offset) const {
  return Overlaps(other.m_start + static_cast<std::uint32_t>(offset), other.GetDuration());
}

void CEvent2::SetRest(BOOL rest) {
  m_rest = rest ? 1 : 0;
  if (!rest) m_displayOffset = 0;
}

void CEvent2::MakeRest(const std::uint32_t& start, std::int16_t ticks) {
  m_rest = 1;
  SetDuration(ticks);
  m_restPosition = kDefaultRestPosition;
  if (ticks >= 240) {
    m_displayOffset = static_cast<std::int16_t>(ticks / 3);
    if (GetGlyphLetter() == 'h') m_restPosition = kHalfRestPosition;
  } else {
    m_displayOffset = 0;
  }
  m_start = start;
}

int CEvent2::CollectNotes(std::vector<CNote2*>* out) const {
  for (const CNotePtr& n : m_notes) out->push_back(n.get());
  return GetNoteCount();
}

int CEvent2::GetTopString() const {
  if (m_rest) return m_restPosition / 10;
  return -1;
}

int CEvent2::GetBottomString() const {
  if (m_rest) return m_restPosition / 10 + 1;
  return -1;
}

int CEvent2::SelectNotesInRect(int state, const CRect* r) {
  m_selected = state;
  if (!r) return state;
  if (m_rest && r->top < 25 && r->bottom > 35) return state;
  m_selected = 0;
  return 0;
}

void CEvent2::MoveSelection(std::int16_t dTicks, int dStrings) {
  m_displayOffset = static_cast<std::int16_t>(m_displayOffset + dTicks);
  if (m_rest) {
    m_restPosition = static_cast<std::int8_t>(m_restPosition + (GetDuration() >= 240 ? dStrings * 10 : dStrings));
    return;
  }
  ResetTabStemAnchor(m_tabStem.GetDirection());
}

CObject* CEvent2::HitTest(int tick, int y) {
  tick -= static_cast<int>(m_start) + m_displayOffset;
  for (const auto& s : m_symbols) {
    s->SetOwner(this);
    if (s->GetNormalizedRect().PtInRect({tick, y})) return s.get();
  }
  return nullptr;
}

void CEvent2::GetBoundingRect(CRect* out) const {
  const int s = static_cast<int>(m_start);
  *out = CRect(s - 2, 20, s + 2, 30);
}

void CEvent2::ResetTabStemAnchor(int direction) {
  if (direction > 0)
    m_tabStem.SetAnchor(GetTopString() * 10);
  else
    m_tabStem.SetAnchor(GetBottomString() * 10 + 14);
}

CBeamGroup* CEvent2::FindBeamGroup(const CEventList& voice) {
  if (m_rest) return nullptr;  // any rest byte, 0x10 and 0x11 included
  if (m_beamGroup.GetMemberCount() > 0) return &m_beamGroup;
  int i = std::min(m_nIndex, static_cast<int>(voice.size())) - 1;
  for (; i >= 0; --i) {
    CBeamGroup* g = voice[static_cast<std::size_t>(i)]->GetBeamGroup();
    if (g->GetMemberCount() > 0) return g;
  }
  return nullptr;
}

void CEvent2::UpdateBeamGroup(int what, const CEventList& voice) {
  CBeamGroup* g = nullptr;
  if (m_beamGroup.GetMemberCount() > 0) {
    g = &m_beamGroup;
  } else {
    for (int i = std::min(m_nIndex, static_cast<int>(voice.size())) - 1; i >= 0 && !g; --i) {
      CBeamGroup* c = voice[static_cast<std::size_t>(i)]->GetBeamGroup();
      if (c->GetMemberCount() > 0) g = c;
    }
  }
  if (!g) return;
  if (what & 1) g->AdjustTabStems();
  if (what & 2) g->Build();
}

CQVXSymbol* CEvent2::AddSymbol(std::unique_ptr<CQVXSymbol>&& s) {
  if (!s || m_symbols.GetCount() >= kMaxSymbols) return nullptr;
  return m_symbols.Add(std::move(s), this);
}

int CEvent2::Write(CArchive& ar) const {
  ar.WriteU8(m_rest);
  ar.WriteU8(m_restStem);
  const std::uint32_t d = m_duration.GetWord();
  ar.WriteU8(static_cast<std::uint8_t>(d));
  ar.WriteU8(static_cast<std::uint8_t>(d >> 8));
  ar.WriteU8(static_cast<std::uint8_t>(d >> 16));
  ar.WriteU32(m_start);
  ar.WriteU8(m_beamNumber);
  ar.WriteI16(m_displayOffset);
  m_tabStem.Write(ar);
  m_notationStem.Write(ar);
  if (m_rest) {
    ar.WriteI8(m_restPosition);
  } else {
    // Note records are the note class's; until it writes them an event keeps none.
    if (!m_notes.empty()) return 0;
    ar.WriteU8(0);
  }
  ar.WriteU8(static_cast<std::uint8_t>(m_symbols.GetCount()));
  m_symbols.Write(ar);
  return 1;
}

int CEvent2::Read(CArchive& ar) {
  m_rest = ar.ReadU8() & kStoredRestBits;
  m_restStem = ar.ReadU8() & 1;
  std::uint32_t d = ar.ReadU8();
  d |= static_cast<std::uint32_t>(ar.ReadU8()) << 8;
  d |= static_cast<std::uint32_t>(ar.ReadU8()) << 16;
  m_duration.SetStoredBits(d);
  m_start = ar.ReadU32();
  m_beamNumber = ar.ReadU8();
  m_displayOffset = ar.ReadI16();
  m_tabStem.Read(ar);
  m_notationStem.Read(ar);
  if (m_rest) {
    m_restPosition = ar.ReadI8();
  } else {
    const std::uint8_t n = ar.ReadU8();
    if (n > 0) return 0;  // note records are read by the note class
  }
  const std::uint8_t m = ar.ReadU8();
  m_symbols.Read(ar, m, this, nullptr);
  return 1;
}
