/*
 * Holds one moment of a voice: either a rest or a set of notes, at most one per string, with its
 * stems, symbols and timing. Editing, hit testing and stem placement read the first and last note
 * as the top and bottom strings, so notes must stay in ascending string order; AddNote inserts in
 * place and the other paths call SortNotes when strings may change. Beam groups sit on events, and
 * later events find theirs by walking back through the voice. Write and Read mirror each other
 * field by field, while ImportOld converts an older record into the same state.
 */
#include "model/event.h"

#include <algorithm>
#include <utility>

#include "model/note.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/chord_text.h"
#include "model/symbols/slide_symbol.h"
#include "model/theory/bend_curve.h"
#include "model/theory/key_signature.h"
#include "model/theory/tuning.h"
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

// Makes new notes, so the two events share none. The owner is set after the assignment, so it is
// this event whatever the assignment brought along. A selection copy takes notes whose state is
// exactly 1.
void CEvent2::CopyNotes(const CEvent2& src, bool selectedOnly) {
  m_notes.clear();
  for (const CNotePtr& n : src.m_notes) {
    if (selectedOnly && n->GetSelected() != 1) continue;
    CNotePtr copy = CNote2::Make(n->GetString());
    *copy = *n;
    copy->SetEvent(this);
    m_notes.push_back(std::move(copy));
  }
}

// The part shared by full and selection copies. The document pointer is set first because the
// symbol copy uses it. Track, tuning, index in the voice, beam group and selection state stay
// those of the target.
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
  if (src.m_rest)
    m_notes.clear();
  else
    CopyNotes(src, false);
  return *this;
}

// Leaves the notation stem and bar index alone, unlike assignment. If no source note is selected,
// the result is an event with no notes that is still not a rest.
void CEvent2::CopySelectionFrom(const CEvent2& src) {
  if (&src == this) return;
  CopyCommon(src);
  if (src.m_rest)
    m_notes.clear();
  else
    CopyNotes(src, true);
}

void CEvent2::SetDuration(int ticks) { m_duration.Classify(ticks); }

void CEvent2::ShiftStart(int delta) {
  // The sum is done in 64 bits so a negative shift cannot wrap the unsigned tick: start 100 moved
  // by -240 becomes 0.
  std::int64_t t = static_cast<std::int64_t>(m_start) + delta;
  m_start = t < 0 ? 0 : static_cast<std::uint32_t>(t);
}

// Ranges that merely touch do not overlap. For an event from 480 to 600, a range starting at 600
// misses it, and so does one from 360 with length 120. Equal starts overlap even at length 0, and
// a rest never overlaps.
BOOL CEvent2::Overlaps(std::uint32_t tick, int length) const {
  if (m_rest) return FALSE;
  const std::uint32_t end = GetEndTick();
  if (tick == m_start) return TRUE;
  if (m_start < tick && tick < end) return TRUE;
  return (tick < m_start && m_start < tick + static_cast<std::uint32_t>(length)) ? TRUE : FALSE;
}

BOOL CEvent2::OverlapsEvent(const CEvent2& other, int offset) const {
  // A negative offset works through unsigned wraparound, as long as the shifted tick is not below
  // zero.
  return Overlaps(other.m_start + static_cast<std::uint32_t>(offset), other.GetDuration());
}

// Only the flag changes; notes already present are kept. Turning a rest off also drops its display
// offset.
void CEvent2::SetRest(BOOL rest) {
  m_rest = rest ? 1 : 0;
  if (!rest) m_displayOffset = 0;
}

void CEvent2::MakeRest(const std::uint32_t& start, std::int16_t ticks) {
  m_rest = 1;
  // Comes before the glyph test below, which must see the new length. A rest of 240 ticks gets a
  // display offset of 80; shorter ones get none.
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

// Appends without clearing the caller's list. The pointers are borrowed and end with the notes.
int CEvent2::CollectNotes(std::vector<CNote2*>* out) const {
  for (const CNotePtr& n : m_notes) out->push_back(n.get());
  return GetNoteCount();
}

// For a rest the position is in tenths of a string: 25 yields 2 here and 3 from GetBottomString.
// With no notes both give -1.
int CEvent2::GetTopString() const {
  if (m_rest) return m_restPosition / 10;
  return m_notes.empty() ? -1 : m_notes.front()->GetString();
}

int CEvent2::GetBottomString() const {
  if (m_rest) return m_restPosition / 10 + 1;
  return m_notes.empty() ? -1 : m_notes.back()->GetString();
}
// ---- notes ----

CNote2* CEvent2::AddNote(const CNote2& note) {
  // A string holds one note, so an existing one is overwritten in place and pointers to it stay
  // good. The argument may be that very note, hence the address test.
  if (CNote2* same = FindNoteOnString(note.GetString())) {
    if (same != &note) *same = note;
    same->SetEvent(this);
    return same;
  }
  CNotePtr copy = CNote2::Make(note.GetString());
  *copy = note;
  copy->SetEvent(this);
  // Inserting before the first note on a higher string keeps the order without a sort.
  auto at = std::find_if(m_notes.begin(), m_notes.end(),
                         [&](const CNotePtr& n) { return n->GetString() > note.GetString(); });
  return m_notes.insert(at, std::move(copy))->get();
}

CNote2* CEvent2::FindNoteOnString(int string) const {
  for (const CNotePtr& n : m_notes)
    if (n->GetString() == string) return n.get();
  return nullptr;
}

void CEvent2::DeleteNoteOnString(int string) {
  auto it = std::find_if(m_notes.begin(), m_notes.end(), [string](const CNotePtr& n) { return n->GetString() == string; });
  if (it != m_notes.end()) m_notes.erase(it);
}

// Returns TRUE when nothing is left to keep, so a rest reports TRUE untouched. Walking backwards
// means an erase never shifts a note still to be visited.
BOOL CEvent2::DeleteSelectedNotes(BOOL all) {
  if (m_rest) return TRUE;
  for (std::size_t i = m_notes.size(); i-- > 0;)
    if (all || m_notes[i]->GetSelected()) m_notes.erase(m_notes.begin() + static_cast<std::ptrdiff_t>(i));
  return m_notes.empty() ? TRUE : FALSE;
}

void CEvent2::SortNotes() {
  if (m_notes.size() < 2) return;
  // Exchange sort that restarts after each swap; the notes themselves never move.
  for (std::size_t i = 0; i + 1 < m_notes.size();) {
    if (m_notes[i + 1]->GetString() < m_notes[i]->GetString()) {
      std::swap(m_notes[i], m_notes[i + 1]);
      i = 0;
    } else {
      ++i;
    }
  }
}

// The search starts from 0, so steps below that are reported as 0; GetLowestStaffStep likewise
// starts from 100. An event with no notes gives -1 in both.
int CEvent2::GetHighestStaffStep() const {
  if (m_notes.empty()) return -1;
  int step = 0;
  for (const CNotePtr& n : m_notes) step = std::max(step, n->GetStaffStep());
  return step;
}

int CEvent2::GetLowestStaffStep() const {
  if (m_notes.empty()) return -1;
  int step = 100;
  for (const CNotePtr& n : m_notes) step = std::min(step, n->GetStaffStep());
  return step;
}

// Starts from the largest time offset present and lowers it by the step's size for each further
// note. With a maximum of 0 and step 5, three notes get 0, -5 and -10 from the first string down;
// step -5 gives the same values from the last note up.
void CEvent2::SetStrum(int step) {
  int d = -127;
  for (const CNotePtr& n : m_notes) d = std::max(d, n->GetTimeOffset());
  const int delta = step < 0 ? -step : step;
  auto give = [&](CNote2& n) {
    n.SetTimeOffset(d);
    d -= delta;
  };
  if (step >= 0)
    for (const CNotePtr& n : m_notes) give(*n);
  else
    for (auto it = m_notes.rbegin(); it != m_notes.rend(); ++it) give(**it);
}

void CEvent2::SetNotesTimeOffset(int offset) {
  for (const CNotePtr& n : m_notes) n->SetTimeOffset(offset);
}

void CEvent2::SetNotesDuration(int ticks) {
  for (const CNotePtr& n : m_notes) n->SetDuration(ticks);
}

// Matches by string and by the fret worked out from the open string, so it needs a tuning that has
// this string. FALSE means no note matched.
BOOL CEvent2::SetFingeringAt(int string, int fret, int character, BOOL right) {
  if (!m_pTuning || !m_pTuning->HasString(string)) return FALSE;
  BOOL any = FALSE;
  for (const CNotePtr& n : m_notes) {
    if (n->GetString() != string || n->FretFromOpenNote(m_pTuning->GetStringNote(string)) != fret) continue;
    n->GetMark(right ? CNote2::kRightMark : CNote2::kLeftMark).SetMark(static_cast<char>(character));
    any = TRUE;
  }
  return any;
}

void CEvent2::ApplyKeySignature(const CKeySignature* key) {
  if (!key) return;
  for (const CNotePtr& n : m_notes) n->Respell(*key);
}

// Without a rectangle every note takes the state. With one, a note on string 3 lies at y 30 and is
// hit only if the edges are strictly above and below it; notes outside keep their earlier state.
// The event's own state becomes the given one if a note was hit, otherwise 0.
int CEvent2::SelectNotesInRect(int state, const CRect* r) {
  m_selected = state;
  if (!r) {
    for (const CNotePtr& n : m_notes) n->SetSelected(state);
    return state;
  }
  if (m_rest && r->top < 25 && r->bottom > 35) return state;
  int s = 0;
  for (const CNotePtr& n : m_notes) {
    const int y = n->GetString() * 10;
    if (r->top < y && y < r->bottom) {
      n->SetSelected(state);
      s = state;
    }
  }
  m_selected = s;
  return s;
}

int CEvent2::SelectNoteOnString(int state, int string) {
  // A band of five either side covers one string only: string 3 gives 25 to 35, which contains 30
  // but neither 20 nor 40.
  const CRect r(0, string * 10 - 5, 0, string * 10 + 5);
  return SelectNotesInRect(state, &r);
}

void CEvent2::MoveSelection(std::int16_t dTicks, int dStrings, const CEventList* voice) {
  m_displayOffset = static_cast<std::int16_t>(m_displayOffset + dTicks);
  if (m_rest) {
    // Rests of 240 ticks or more move ten units per string, shorter ones a single unit.
    m_restPosition = static_cast<std::int8_t>(m_restPosition + (GetDuration() >= 240 ? dStrings * 10 : dStrings));
    return;
  }
  if (dStrings != 0) {
    bool moved = false;
    auto move = [&](CNote2& n) {
      if (n.GetSelected() && m_pTuning && n.MoveToString(*m_pTuning, dStrings)) moved = true;
    };
    // Moving to lower strings starts at the first note, moving to higher ones at the last.
    if (dStrings < 0)
      for (const CNotePtr& n : m_notes) move(*n);
    else
      for (auto it = m_notes.rbegin(); it != m_notes.rend(); ++it) move(**it);
    // The stem changes by 20 once per call, however many notes moved or strings were crossed.
    if (moved) m_tabStem.SetLength(m_tabStem.GetLength() + (dStrings < 0 ? -20 : 20));
    // Sorting must precede the beam update and the anchor reset, because the anchor reads the
    // first and last notes.
    SortNotes();
    if (voice) UpdateBeamGroup(1, *voice);
  }
  ResetTabStemAnchor(m_tabStem.GetDirection());
}

CObject* CEvent2::HitTest(int tick, int y) {
  // Marks are measured relative to the event, so start and display offset are taken off first.
  // Symbols of the event win over marks on its notes.
  tick -= static_cast<int>(m_start) + m_displayOffset;
  for (const auto& s : m_symbols) {
    s->SetOwner(this);
    if (s->GetNormalizedRect().PtInRect({tick, y})) return s.get();
  }
  for (const CNotePtr& n : m_notes)
    if (CQVXSymbol* hit = n->HitTestMarks(tick, y)) return hit;
  return nullptr;
}

// With no notes the box is centred on the start tick and ignores the display offset. With notes it
// runs from the first string to the last, so a single note gives a box of zero height.
void CEvent2::GetBoundingRect(CRect* out) const {
  const int s = static_cast<int>(m_start);
  if (m_notes.empty()) {
    *out = CRect(s - 2, 20, s + 2, 30);
    return;
  }
  const int x = GetDisplayTick();
  *out = CRect(x, m_notes.front()->GetString() * 10, x + 2, m_notes.back()->GetString() * 10);
}

void CEvent2::ResetNotationStem() {
  // The tablature test on the notation stem, as the drawing expects.
  if (m_notationStem.GetDirection() == -1)
    m_notationStem.SetAnchor((GetLowestStaffStep() - 38) * 10);
  else
    m_notationStem.SetAnchor((GetHighestStaffStep() - 38) * 10);
}

// For notes on strings 2 to 4, a positive direction anchors at 20 and any other at 54, which is 14
// below the bottom string.
void CEvent2::ResetTabStemAnchor(int direction) {
  if (direction > 0)
    m_tabStem.SetAnchor(GetTopString() * 10);
  else
    m_tabStem.SetAnchor(GetBottomString() * 10 + 14);
}

// Uses the event's own group if that has members, otherwise the nearest earlier one that has. This
// depends on the index in the voice being current; an index past the end is cut to the list's
// size.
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

// Bit 1 adjusts the tablature stems and bit 2 rebuilds the group, in that order when both are set.
// Unlike FindBeamGroup, the search also runs for rests.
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
  // A refused symbol is not moved from, so the caller still owns it after a null result.
  if (!s || m_symbols.GetCount() >= kMaxSymbols) return nullptr;
  return m_symbols.Add(std::move(s), this);
}

// The order and widths here are the stored format, so a change must be made in Read too. The
// duration word goes out as its low three bytes, lowest first, and a rest stores its position
// where other events store their notes. Returns 0 as soon as a note fails.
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
    ar.WriteU8(static_cast<std::uint8_t>(m_notes.size()));
    for (const CNotePtr& n : m_notes)
      if (!n->Write(ar)) return 0;
  }
  ar.WriteU8(static_cast<std::uint8_t>(m_symbols.GetCount()));
  m_symbols.Write(ar);
  return 1;
}

int CEvent2::Read(CArchive& ar) {
  // Stored bytes are masked, and the start tick below is capped, so a damaged record cannot bring
  // in values outside these limits.
  m_rest = ar.ReadU8() & kStoredRestBits;
  m_restStem = ar.ReadU8() & 1;
  std::uint32_t d = ar.ReadU8();
  d |= static_cast<std::uint32_t>(ar.ReadU8()) << 8;
  d |= static_cast<std::uint32_t>(ar.ReadU8()) << 16;
  m_duration.SetStoredBits(d);
  m_start = std::min(ar.ReadU32(), kMaxReadStartTick);
  m_beamNumber = ar.ReadU8();
  m_displayOffset = ar.ReadI16();
  m_tabStem.Read(ar);
  m_notationStem.Read(ar);
  if (m_rest) {
    m_restPosition = ar.ReadI8();
  } else {
    const std::uint8_t n = ar.ReadU8();
    // Checks that the stream can hold this many of the smallest records before any note is made.
    ar.CheckCount(n, CNote2::kMinRecordSize);
    m_notes.clear();
    for (int i = 0; i < n; ++i) {
      CNotePtr note = CNote2::Make();
      note->SetEvent(this);
      if (!note->Read(ar)) return 0;
      // Fret text depends on the tuning, so it is refreshed only if one was set before reading.
      if (m_pTuning) note->UpdateFretText(*m_pTuning);
      m_notes.push_back(std::move(note));
    }
  }
  const std::uint8_t m = ar.ReadU8();
  m_symbols.Read(ar, m, this, nullptr);
  return 1;
}

namespace {
// A string given as an ASCII digit; anything else is a damaged record.
int ReadOldString(CArchive& ar) {
  const int s = ar.ReadU8() - '0';
  if (s < 0 || s > 15) ar.ThrowBadData("string out of range in an older event");
  return s;
}

std::uint8_t DataByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }
}  // namespace

// Reads fields strictly in stored order: notes, chord name, timing, voice, bends, slides. Bytes
// whose values are not used must still be consumed, or everything after them would be misread.
int CEvent2::ImportOld(CArchive& ar) {
  const int n = ar.ReadI16();
  if (n < 0) ar.ThrowBadData("negative note count in an older event");
  ar.CheckCount(static_cast<std::uint64_t>(n), 1 + CNote2::kOldRecordSize);
  m_notes.clear();
  for (int i = 0; i < n; ++i) {
    const int string = ReadOldString(ar);
    CNotePtr note = CNote2::Make(string);
    note->SetEvent(this);
    if (!note->ReadOld(ar)) return 0;
    // A string given twice keeps its first note, so every mark has one owner.
    if (!FindNoteOnString(string)) m_notes.push_back(std::move(note));
  }
  // The record may list strings in any order, and the rest of the class expects them ascending.
  SortNotes();
  if (m_notes.size() > 1)
    for (const CNotePtr& note : m_notes) note->GetMark(CNote2::kLeftMark).SetState(0);

  const CString chordName = ar.ReadOldString();
  ar.ReadU8();
  m_duration.SetLetter(static_cast<char>(ar.ReadU8()));
  const int ticks = ar.ReadI16();
  m_duration.SetTicks(ticks);
  m_start = std::min(ar.ReadU32(), kMaxReadStartTick);
  ar.ReadBytes(4);
  int voice = ar.ReadU8();
  // The digit '1' is 49 and becomes 1, while a plain 0, 1 or 2 passes unchanged to the range
  // check.
  if (voice > 2) voice -= '0';  // later writers stored the voice as a digit
  if (voice < 0 || voice >= kVoiceCount) ar.ThrowBadData("voice out of range in an older event");
  SetVoice(voice);
  const bool showChord = ar.ReadU8() != 0;
  ar.ReadBytes(1 + 8 + 2);
  // Runs after the stored letter and ticks are set, so the length is classified from the ticks
  // last. The bend marks below take their width from it.
  SetDuration(ticks);
  if (showChord) AddSymbol(std::make_unique<CQVXChordText>(chordName));
  m_displayOffset = 0;

  const int bends = ar.ReadI16();
  if (bends < 0) ar.ThrowBadData("negative bend count in an older event");
  ar.CheckCount(static_cast<std::uint64_t>(bends), 6);
  for (int b = 0; b < bends; ++b) {
    const int string = ReadOldString(ar);
    // The stored size covers 3 extra bytes plus 4 per point: 11 means 2 points, and anything too
    // small counts as none.
    const int count = std::max(0, (ar.ReadI16() - 3) / 4);
    ar.ReadBytes(2);
    // Tens give the bend's kind and units its amount, which from 4 on is stored one short.
    const int a = ar.ReadU8() - 32;
    auto mark = std::make_unique<CQVXBendSymbol>();
    // For example, a stored byte of 47 gives 15 after the subtraction: kind 1 and amount 6.
    mark->SetCharCode(static_cast<std::uint8_t>(a < 4 ? a % 10 : a % 10 + 1));
    mark->SetBendKind(static_cast<std::uint8_t>(a / 10));
    mark->SetSize(CSize(GetDuration() - 20, 0));
    ar.CheckCount(static_cast<std::uint64_t>(count), 4);
    std::vector<BendPoint> points;
    for (int i = 0; i < count; ++i) {
      const int msb = ar.ReadU8();
      const int lsb = ar.ReadU8();
      ar.ReadU8();
      // The tick is the second of the two bytes only.
      points.emplace_back(DataByte(lsb), DataByte(msb), ar.ReadU8());
    }
    // A mark for a string without a note is dropped.
    if (CNote2* note = FindNoteOnString(string)) {
      note->SetBendPoints(count, points.data());
      note->AddSymbol(std::move(mark));
    }
  }

  const int slides = ar.ReadI16();
  if (slides < 0) ar.ThrowBadData("negative slide count in an older event");
  ar.CheckCount(static_cast<std::uint64_t>(slides), 4);
  for (int sl = 0; sl < slides; ++sl) {
    const int string = ReadOldString(ar);
    // Here the size is 1 plus 3 per point, so 7 means 2 points.
    const int count = std::max(0, (ar.ReadI16() - 1) / 3);
    ar.ReadU8();
    ar.CheckCount(static_cast<std::uint64_t>(count), 3);
    std::vector<BendPoint> points;
    for (int i = 0; i < count; ++i) {
      // The first byte is centred on 128: 128 gives pitch 64, 129 gives 96, and 130 would give 128
      // but is held at 127. The other two form a tick stored 256 too high, so 2 and 10 give 266.
      const int v = ar.ReadU8();
      const int h = ar.ReadU8();
      const int l = ar.ReadU8();
      // The pitch byte is limited at both ends: below 0 it would not be a data byte.
      points.emplace_back(1, DataByte((v - 128) * 32 + 64), h * 256 + l - 256);
    }
    CNote2* note = FindNoteOnString(string);
    // A slide without points adds no symbol, and the guard keeps the count passed on from becoming
    // -1.
    if (note && count > 0) {
      note->SetSlidePoints(count - 1, points.data());
      note->AddSymbol(std::make_unique<CQVXSlideSymbol>());
    }
  }
  // Leaves the stream just past this record, ready for whatever follows.
  ar.ReadBytes(4);
  return 1;
}
