/*
 * Keeps one bar's timing, signature, barlines, width and symbols, and works on the events inside
 * it, which stay in the context's voice lists. Event work takes one path: FindFirstEvent looks up
 * where the bar begins in a voice's list, CountEvents walks from there to the bar's end tick, and
 * the method loops over that range. This needs lists in order of start tick and an index that fits
 * them. Write and Read mirror each other field by field, while ReadOld takes a different layout
 * and fills fewer fields.
 */
#include "model/bar_info.h"

#include <algorithm>
#include <cmath>

#include "platform/core/archive.h"

QVX_IMPLEMENT_DYNCREATE(CBarInfo2)

CBarInfo2::CBarInfo2(const CBarInfo2& other) : CObject(), CSymbolOwner() { *this = other; }

// Copies timing, signature, barlines and widths, but clears the text, repeat count, return target
// and endings, so a copied bar does not repeat the other's jumps. The bar's own index and symbols
// are left as they are.
CBarInfo2& CBarInfo2::operator=(const CBarInfo2& other) {
  if (&other == this) return *this;
  m_pDoc = other.m_pDoc;
  m_pContext = other.m_pContext;
  m_start = other.m_start;
  m_length = other.m_length;
  m_numerator = other.m_numerator;
  m_denominator = other.m_denominator;
  m_flags = other.m_flags;
  m_barlines = other.m_barlines;
  m_width = other.m_width;
  m_tsWidth = other.m_tsWidth;
  m_text.Empty();
  m_repeatCount = 0;
  m_returnTo = 0;
  m_endings = 0;
  return *this;
}

BOOL CBarInfo2::GetTimeSignature(int* numerator, int* denominator) const {
  if (numerator) *numerator = m_numerator;
  if (denominator) *denominator = m_denominator;
  return IsTimeSignatureShown();
}

void CBarInfo2::SetTimeSignature(int numerator, int denominator) {
  m_numerator = static_cast<std::uint8_t>(numerator);
  m_denominator = static_cast<std::uint8_t>(denominator);
  m_flags |= kShownFlag;
  m_tsWidth = kTimeSignatureWidth;
  // A whole note has 480 ticks, so a beat has 480 / denominator: 3/4 and 6/8 both give 360.
  // Another denominator leaves the length as it was.
  switch (denominator) {
    case 2: m_length = static_cast<std::uint16_t>(numerator * 240); break;
    case 4: m_length = static_cast<std::uint16_t>(numerator * 120); break;
    case 8: m_length = static_cast<std::uint16_t>(numerator * 60); break;
    case 16: m_length = static_cast<std::uint16_t>(numerator * 30); break;
    case 32: m_length = static_cast<std::uint16_t>(numerator * 15); break;
    default: break;
  }
  // The width follows the musical length at 3200 per whole note, so 3/4 gets 2400. A denominator
  // of 0 keeps the old width.
  if (denominator != 0)
    m_width = static_cast<std::uint16_t>(TruncToInt(numerator * 3200.0 / denominator));
}

void CBarInfo2::ShowTimeSignature(BOOL show) {
  m_flags = show ? (m_flags | kShownFlag) : (m_flags & ~kShownFlag);
  m_tsWidth = show ? kTimeSignatureWidth : 0;
  if (show && (m_numerator > 9 || m_denominator > 9)) m_tsWidth = kWideTimeSignatureWidth;
}

// Digits are the characters from 0xF0 on, so 12 becomes 0xF1 0xF2. There is room for two digits,
// so n must lie in 0..99.
CString CBarInfo2::NumberGlyphs(int n) {
  CString s;
  if (n <= 9) {
    s.push_back(static_cast<char>(0xF0 + n));
  } else {
    s.push_back(static_cast<char>(0xF0 + n / 10));
    s.push_back(static_cast<char>(0xF0 + n % 10));
  }
  return s;
}

int CBarInfo2::GetFirstTickX() const {
  return m_tsWidth + kLeadSpace + (GetLeftBarline() != 0 ? kBarlineWidth : 0);
}

// Spreads over the bar's ticks what the time signature, lead space and barlines that are not plain
// leave of the width. The zero test avoids a division by zero.
float CBarInfo2::GetTickScale() const {
  if (m_length == 0) return 0;
  const int fixed = GetFirstTickX() + (GetRightBarline() != 0 ? kBarlineWidth : 0);
  return static_cast<float>(m_width - fixed) / static_cast<float>(m_length);
}

int CBarInfo2::GetLeadInWidth() const {
  return (m_tsWidth + GetLeftBarline()) != 0 ? kBarlineWidth : 0;
}

// With absolute set, tick counts from the song's start, otherwise from the bar's. The 64-bit
// subtraction keeps a tick before the bar negative, where unsigned arithmetic would wrap.
int CBarInfo2::TickToX(int tick, BOOL absolute) const {
  // Single precision, as the layout has always been computed.
  const float t = absolute ? static_cast<float>(static_cast<std::int64_t>(tick) - m_start) : static_cast<float>(tick);
  return TruncToInt(GetTickScale() * t + static_cast<float>(static_cast<std::int16_t>(GetFirstTickX())));
}

// Only the part after the time signature stretches: with a width of 2400, a signature of 200 and f
// = 1.5, the result before the limit is 200 + 3300 = 3500.
int CBarInfo2::GetScaledWidth(float f) const {
  // No wider than a page, so that a system's bars add up in range whatever its stretch.
  const int w = TruncToInt(static_cast<float>(m_tsWidth) + static_cast<float>(m_width - m_tsWidth) * f);
  return std::clamp(w, -kMaxReadCoordinate, kMaxReadCoordinate);
}

BOOL CBarInfo2::IsInTimeSignature(int x) const {
  return (m_tsWidth != 0 && x >= 0 && x < m_tsWidth) ? TRUE : FALSE;
}

BOOL CBarInfo2::ContainsTick(std::uint32_t tick) const {
  return (m_start <= tick && tick < GetEndTick()) ? TRUE : FALSE;
}

// Gives bar, beat and tick within the beat, with bar and beat counted from 1. In a 3/4 bar of
// index 4 that starts at 1440, tick 1590 is 150 ticks in and reads 5:2:030.
CString CBarInfo2::FormatPosition(std::uint32_t tick) const {
  const int d = static_cast<int>(tick - m_start);
  int b = m_denominator ? 480 / m_denominator : 0;
  if (b == 0) b = 120;  // a bar without a usable denominator counts quarter beats
  return CString::Formatted("%d:%d:%.3d", m_nIndex + 1, d / b + 1, d % b);
}

CBarInfo2* CBarInfo2::FindRepeatStart() {
  if (GetLeftBarline() == static_cast<int>(BarlineKind::Repeat) || m_nIndex == 0 || !m_pContext) return this;
  for (int n = m_nIndex - 1; n >= 0; --n) {
    CBarInfo2* bar = m_pContext->GetBarAt(n);
    if (!bar) continue;
    // The right barline is tested first: a bar that closes a repeat ends the section before, so
    // the search stops at the bar after it even if the closing bar also opens a repeat. With no
    // repeat sign on the way back, the section starts at bar 0.
    if (bar->GetRightBarline() == static_cast<int>(BarlineKind::Repeat)) {
      CBarInfo2* next = m_pContext->GetBarAt(n + 1);
      return next ? next : this;
    }
    if (bar->GetLeftBarline() == static_cast<int>(BarlineKind::Repeat)) return bar;
  }
  CBarInfo2* first = m_pContext->GetBarAt(0);
  return first ? first : this;
}

// Passes count from 1, one bit each. With endings 1 and 2 set (0x03), pass 2 gives 1 and pass 3
// gives -1, meaning the bar is not for this pass. A bar without endings gives 0 on every pass.
int CBarInfo2::TestEnding(int pass) const {
  if (pass == 0) return 0;
  const int b = (pass >= 1 && pass <= 8) ? (m_endings >> (pass - 1)) & 1 : 0;
  if (m_endings != 0 && b == 0) return -1;
  return b;
}

CEventList* CBarInfo2::Voice(int track, int voice) const {
  return m_pContext ? m_pContext->GetVoiceEvents(track, voice) : nullptr;
}

// Returns a position in the voice's list with the marker bit masked off, or -1 when the index has
// no entry for the bar.
int CBarInfo2::FindFirstEvent(int track, int voice) const {
  std::uint32_t value = 0;
  if (!m_pContext || !m_pContext->LookupBarEvent(BarEventKey(m_nIndex, track, voice), &value)) return -1;
  return static_cast<int>(value & ~kBarEventExists);
}

int CBarInfo2::CountEvents(int track, int voice) const {
  const CEventList* list = Voice(track, voice);
  if (!list || list->empty()) return 0;
  const int last = static_cast<int>(list->size()) - 1;
  const int first = FindFirstEvent(track, voice);
  // An index entry past the end of the list counts as no events. Since -1 also gives 0, loops from
  // first to first + n do not run for an empty bar.
  if (first < 0 || first > last) return 0;
  int n = 0;
  // An event belongs to the bar it starts in, even if it sounds beyond the end. The walk stops at
  // the first later start, so it relies on the list's order.
  for (int i = first; i <= last && (*list)[static_cast<std::size_t>(i)]->GetStartTick() < GetEndTick(); ++i) ++n;
  return n;
}

// A negative track shifts the events of all tracks; otherwise only the given track's events
// follow, though the bar itself moves either way.
std::uint32_t CBarInfo2::MoveBy(int delta, int track) {
  const int tracks = m_pContext ? m_pContext->GetTrackCount() : 0;
  for (int t = (track < 0 ? 0 : track); t < (track < 0 ? tracks : track + 1); ++t) {
    for (int v = 0; v < kEditedVoices; ++v) {
      CEventList* list = Voice(t, v);
      const int first = FindFirstEvent(t, v);
      const int n = CountEvents(t, v);
      for (int i = first; list && i < first + n; ++i) (*list)[static_cast<std::size_t>(i)]->ShiftStart(delta);
    }
  }
  // The start changes last, because CountEvents compares the events with the bar's end tick. A
  // negative delta works through unsigned wrap-around.
  m_start += static_cast<std::uint32_t>(delta);
  return m_start;
}

BOOL CBarInfo2::HasEventsInBothVoices(int track) const {
  return (CountEvents(track, 0) > 0 && CountEvents(track, 1) > 0) ? TRUE : FALSE;
}

BOOL CBarInfo2::HasNotes(int track) const {
  if (!m_pContext || !m_pContext->IsTablatureTrack(track)) return FALSE;
  for (int v = 0; v < kEditedVoices; ++v) {
    const CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int n = CountEvents(track, v);
    for (int i = first; list && i < first + n; ++i)
      if (!(*list)[static_cast<std::size_t>(i)]->IsRest()) return TRUE;
  }
  return FALSE;
}

void CBarInfo2::CollectNotes(std::vector<CNote2*>* out, int track, int voice) const {
  const CEventList* list = Voice(track, voice);
  const int first = FindFirstEvent(track, voice);
  const int n = CountEvents(track, voice);
  for (int i = first; list && i < first + n; ++i) (*list)[static_cast<std::size_t>(i)]->CollectNotes(out);
}

int CBarInfo2::DeleteEvents(int track) {
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int n = CountEvents(track, v);
    // Later events of the voice move down by n, and the index is not updated here, so positions
    // looked up before for later bars no longer fit.
    if (list && n > 0) list->erase(list->begin() + first, list->begin() + first + n);
  }
  return 1;
}

void CBarInfo2::SelectEvents(int track) {
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int n = CountEvents(track, v);
    // The context needs no test of its own: without one Voice returns null and the loop does not
    // run.
    for (int i = first; list && i < first + n; ++i) m_pContext->SelectEvent((*list)[static_cast<std::size_t>(i)].get());
  }
}

int CBarInfo2::CopyEventsToClipboard(int track) {
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int n = CountEvents(track, v);
    for (int i = first; list && i < first + n; ++i) {
      const CEvent2& src = *(*list)[static_cast<std::size_t>(i)];
      CEvent2 copy(src.GetTrack(), src.GetDocument());
      copy.CopySelectionFrom(src);
      m_pContext->AddEventToCopyBuffer(copy);
    }
  }
  return 1;
}

int CBarInfo2::AutoStrum(int track, int strum, int unit) {
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int n = CountEvents(track, v);
    if (!list || n == 0) continue;
    int u = unit;
    // Without a given unit, the shortest event that is not a rest sets it, with 60 ticks as the
    // upper limit.
    if (u == 0) {
      u = 60;
      for (int i = first; i < first + n; ++i) {
        const CEvent2& e = *(*list)[static_cast<std::size_t>(i)];
        if (!e.IsRest()) u = std::min(u, e.GetDuration());
      }
    }
    // Events of no length, only from damaged files, give no unit to count in.
    if (u < 1) u = 1;
    for (int i = first; i < first + n; ++i) {
      CEvent2& e = *(*list)[static_cast<std::size_t>(i)];
      const std::int64_t r = static_cast<std::int64_t>(e.GetStartTick()) - m_start;
      // Strokes alternate by position, not by count: with a unit of 60, events at 0 and 120 get
      // strum, those at 60 and 180 get its opposite, and so does anything off the grid.
      e.SetStrum(r % (2 * u) == 0 ? strum : -strum);
    }
  }
  return 0;
}

int CBarInfo2::Shuffle(int percent, int, int track) {
  // Beyond 0..100 the offset leaves its signed byte and lengths go below a tick.
  percent = std::clamp(percent, 0, 100);
  // f is where the second eighth falls within a beat of 120 ticks. At 67 percent f is 80: the
  // event at 60 is delayed by 20 and lasts 38, the one on the beat lasts 78. Events elsewhere in
  // the beat stay unchanged.
  const int f = static_cast<int>(percent * 120.0 / 100.0);
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int n = CountEvents(track, v);
    for (int i = first; list && i < first + n; ++i) {
      CEvent2& e = *(*list)[static_cast<std::size_t>(i)];
      const std::int64_t r = (static_cast<std::int64_t>(e.GetStartTick()) - m_start) % 120;
      if (r == 60) {
        e.SetNotesTimeOffset(f - 60);
        e.SetNotesDuration(120 - f - 2);
      } else if (r == 0) {
        e.SetNotesDuration(f - 2);
      }
    }
  }
  return 0;
}

void CBarInfo2::RegroupBeams(int track) {
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    const int end = first + CountEvents(track, v);
    for (int i = first; list && i < end;) {
      CEvent2* head = (*list)[static_cast<std::size_t>(i)].get();
      CBeamGroup* group = head->GetBeamGroup();
      // Cleared before the member test, so an event that no longer belongs under a beam loses its
      // old group too.
      group->Clear();
      if (!IsBeamMember(*head)) {
        ++i;
        continue;
      }
      group->AddMember(head);
      int j = i + 1;
      for (; j < end; ++j) {
        CEvent2* e = (*list)[static_cast<std::size_t>(j)].get();
        // A run ends at a non-member, at another beam number or at the bar's end: numbers 1, 1, 2,
        // 2 make two groups.
        if (!IsBeamMember(*e) || e->GetBeamNumber() != head->GetBeamNumber()) break;
        e->GetBeamGroup()->Clear();  // a run lives in its first event's group only
        group->AddMember(e);
      }
      group->Build();
      i = j;
    }
  }
}

CObject* CBarInfo2::HitTest(CPoint p, int track) {
  // Symbols come before events, and the last added is tried first, so it wins where symbols
  // overlap.
  for (int i = m_symbols.GetCount() - 1; i >= 0; --i)
    if (m_symbols.GetAt(i)->HitTest(p, FALSE)) return m_symbols.GetAt(i);
  // For events p.x is a tick offset from the bar's start, so it is turned into a song tick.
  const int tick = p.x + static_cast<int>(m_start);
  for (int v = 0; v < kEditedVoices; ++v) {
    CEventList* list = Voice(track, v);
    const int first = FindFirstEvent(track, v);
    if (!list || first < 0) continue;
    for (std::size_t i = static_cast<std::size_t>(first); i < list->size(); ++i) {
      CEvent2* e = (*list)[i].get();
      if (CObject* hit = e->HitTest(tick, p.y)) return hit;
      if (e->GetStartTick() > GetEndTick()) break;
    }
  }
  return nullptr;
}

// Returns null for a null symbol or a full bar; a refused symbol is not moved from and remains the
// caller's. Write stores the count in one byte, so kMaxSymbols must not exceed 255.
CQVXSymbol* CBarInfo2::AddSymbol(std::unique_ptr<CQVXSymbol>&& s) {
  if (!s || m_symbols.GetCount() >= kMaxSymbols) return nullptr;
  return m_symbols.Add(std::move(s), this);
}

// A length or denominator of 0 would leave the bar without a tick scale or beat, so both readers
// replace them with those of a 4/4 bar.
void CBarInfo2::RepairTiming() {
  if (m_denominator == 0) m_denominator = 4;
  if (m_length == 0) m_length = 480;
}

// The order and sizes here are the stored format, so any change must be made in Read as well.
int CBarInfo2::Write(CArchive& ar) const {
  ar.WriteU32(m_start);
  ar.WriteU16(m_length);
  ar.WriteU8(m_numerator);
  ar.WriteU8(m_denominator);
  ar.WriteU8(static_cast<std::uint8_t>(m_flags));
  ar.WriteU8(static_cast<std::uint8_t>(m_barlines));
  ar.WriteU16(m_width);
  ar.WriteU16(m_tsWidth);
  ar.WriteU8(m_repeatCount);
  ar.WriteI32(m_returnTo);
  ar.WriteString(m_text);
  ar.WriteU8(m_endings);
  ar.WriteU8(static_cast<std::uint8_t>(m_symbols.GetCount()));
  m_symbols.Write(ar);
  for (int i = 0; i < kTrailingBytes; ++i) ar.WriteU8(0);
  return 1;
}

int CBarInfo2::Read(CArchive& ar) {
  m_start = std::min(ar.ReadU32(), kMaxReadStartTick);
  m_length = ar.ReadU16();
  m_numerator = ar.ReadU8();
  m_denominator = ar.ReadU8();
  // Only the low bytes are stored; the upper bits of both words stay.
  m_flags = (m_flags & ~0xFFu) | ar.ReadU8();
  m_barlines = (m_barlines & ~0xFFu) | ar.ReadU8();
  m_width = ar.ReadU16();
  m_tsWidth = ar.ReadU16();
  m_repeatCount = ar.ReadU8();
  m_returnTo = ar.ReadI32();
  m_text = ar.ReadString();
  m_endings = ar.ReadU8();
  const std::uint8_t n = ar.ReadU8();
  m_symbols.Clear();
  m_symbols.Read(ar, n, this, m_pDoc);
  ar.ReadBytes(kTrailingBytes);
  RepairTiming();
  return 1;
}

int CBarInfo2::ReadOld(CArchive& ar) {
  m_start = std::min(ar.ReadU32(), kMaxReadStartTick);
  m_length = ar.ReadU16();
  ar.ReadBytes(2 + 2 + 4 + 8);
  m_numerator = static_cast<std::uint8_t>(ar.ReadU16());
  m_denominator = static_cast<std::uint8_t>(ar.ReadU16());
  const std::uint32_t left = ar.ReadU16() & 0x0F;
  const std::uint32_t right = ar.ReadU16() & 0x0F;
  // Both barline kinds share the low byte, left in the lower four bits and right in the upper:
  // left 1 and right 2 give 0x21.
  m_barlines = (m_barlines & ~0xFFu) | left | (right << 4);
  m_width = ar.ReadU16();
  m_tsWidth = ar.ReadU16();
  // This layout has no flag for a shown time signature, so a width other than 0 stands for it.
  m_flags = m_tsWidth != 0 ? (m_flags | kShownFlag) : (m_flags & ~kShownFlag);
  ar.ReadBytes(2 + 2 + 1 + 2 + 3);
  RepairTiming();
  // Must follow RepairTiming, which rules out a length of 0: a bar of 480 ticks then gets a width
  // of 3840.
  if (m_width == 0) m_width = static_cast<std::uint16_t>(m_length * 8);
  return 1;
}
