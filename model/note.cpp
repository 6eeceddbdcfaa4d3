/*
 * Keeps one note of a tablature event and turns it into preview MIDI records, tablature or
 * notation drawing, and archive bytes. Pitch and string are the stored truth: frets are worked out
 * from them with the tuning, and the staff step and accidental are a cached spelling that has to
 * be renewed when the pitch changes. A note reaches its tuning, bar and document through its event
 * pointer, so most methods have a fallback for a note without one. Live notes are also registered
 * under a serial number, which lets a preview record name a note without holding a pointer to it.
 * DrawTab leaves the fret text and position behind for DrawFretText, so it has to run first.
 */
#include "model/note.h"
#include "model/track_fonts.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "model/bar_info.h"
#include "model/song_part_host.h"
#include "model/theory/key_signature.h"
#include "model/theory/music_theory.h"
#include "model/theory/tuning.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CNote2)

namespace {

// Colours are stored with five bits a channel.
std::uint16_t PackColor(COLORREF c) {
  // Red takes the low five bits, green the next five, blue the top. The low three bits of each
  // channel are lost: red 255 is stored as 31 and comes back as 248, so a colour may change
  // slightly on its first save but not on later ones.
  return static_cast<std::uint16_t>((GetRValue(c) >> 3) | ((GetGValue(c) >> 3) << 5) | ((GetBValue(c) >> 3) << 10));
}
COLORREF UnpackColor(std::uint16_t w) {
  return RGB((w & 0x1F) * 8, ((w >> 5) & 0x1F) * 8, ((w >> 10) & 0x1F) * 8);
}

// Chooses the position formula in ApplyMarkCommand; the glyph alone does not decide it.
enum class MarkPlace { Stroke, Finger, Rasguedo, FretHand };
struct MarkCommandRow {
  int command;
  CNote2::Side side;
  unsigned char mark;
  MarkPlace place;
};
// One row for each command that can put a mark on a note. The side says which of the two marks is
// overwritten, so a stroke, a picking finger and a tap replace one another, while a fret-hand
// number can stand beside them.
constexpr MarkCommandRow gMarkCommands[] = {
    {kMarkDownStroke, CNote2::kRightMark, 207, MarkPlace::Stroke},
    {kMarkUpStroke, CNote2::kRightMark, 208, MarkPlace::Stroke},
    {kMarkPickThumb, CNote2::kRightMark, 'p', MarkPlace::Finger},
    {kMarkPickMiddle, CNote2::kRightMark, 'm', MarkPlace::Finger},
    {kMarkPickIndex, CNote2::kRightMark, 'i', MarkPlace::Finger},
    {kMarkPickRing, CNote2::kRightMark, 'a', MarkPlace::Finger},
    {kMarkPickPinky, CNote2::kRightMark, 'z', MarkPlace::Finger},
    {kMarkRasguedo, CNote2::kRightMark, 209, MarkPlace::Rasguedo},
    {kMarkFretIndex, CNote2::kLeftMark, '1', MarkPlace::FretHand},
    {kMarkFretIndex + 1, CNote2::kLeftMark, '2', MarkPlace::FretHand},
    {kMarkFretIndex + 2, CNote2::kLeftMark, '3', MarkPlace::FretHand},
    {kMarkFretIndex + 3, CNote2::kLeftMark, '4', MarkPlace::FretHand},
    {kMarkFretThumb, CNote2::kLeftMark, '5', MarkPlace::FretHand},
    {kMarkTapIndex, CNote2::kRightMark, 131, MarkPlace::Stroke},
    {kMarkTapIndex + 1, CNote2::kRightMark, 132, MarkPlace::Stroke},
    {kMarkTapIndex + 2, CNote2::kRightMark, 133, MarkPlace::Stroke},
    {kMarkTapIndex + 3, CNote2::kRightMark, 134, MarkPlace::Stroke},
    {kMarkTapThumb, CNote2::kRightMark, 137, MarkPlace::Stroke},
};

// Live notes by serial; notes are made and freed on the user-interface thread.
std::unordered_map<std::uint64_t, CNote2*>& LiveNotes() {
  // A static inside the function is built on first use, so a note constructed during program
  // start-up already finds the map.
  static std::unordered_map<std::uint64_t, CNote2*> notes;
  return notes;
}
// Starts at 1 so that serial 0 can stand for no note, as it does in the preview records of tied
// notes.
std::uint64_t gNextSerial = 1;

INotePreviewOutput* gPreviewOutput = nullptr;

constexpr DWORD kNoteOn = 0x90;
constexpr DWORD kPitchBend = 0xE0;
constexpr int kCentreMsb = 0x40;

// Packs status, first and second data byte from the low byte up. Note-on 0x90 with pitch 60 and
// velocity 100 gives 0x643C90. The masks keep a data byte from spilling into its neighbour.
DWORD ShortMessage(DWORD status, int data1, int data2) {
  return status | (static_cast<DWORD>(data1 & 0x7F) << 8) | (static_cast<DWORD>(data2 & 0x7F) << 16);
}

}  // namespace

// Hands back the former output so that a caller can restore it later. Only the pointer is swapped;
// the old output is not freed here. Null turns previews off.
INotePreviewOutput* SetNotePreviewOutput(INotePreviewOutput* output) {
  INotePreviewOutput* old = gPreviewOutput;
  gPreviewOutput = output;
  return old;
}

INotePreviewOutput* GetNotePreviewOutput() { return gPreviewOutput; }

// The other constructors delegate here, so each note is registered exactly once, under its own
// serial and address.
CNote2::CNote2() : m_serial(gNextSerial++) {
  LiveNotes()[m_serial] = this;
  m_leftMark.SetOwner(this);
  m_rightMark.SetOwner(this);
}

CNote2::CNote2(int string) : CNote2() { SetString(string); }

// The copy is a separate live note with a fresh serial; CopyFields leaves the serial alone.
CNote2::CNote2(const CNote2& other) : CNote2() { CopyFields(other); }

// The target keeps its own serial, so preview records that already name it still find it after the
// assignment.
CNote2& CNote2::operator=(const CNote2& other) {
  if (this != &other) CopyFields(other);
  return *this;
}

// Without this, FromSerial could return a pointer to a freed note. The counter only goes up, so a
// late lookup of the old serial gives null and not some newer note.
CNote2::~CNote2() { LiveNotes().erase(m_serial); }

CNote2* CNote2::FromSerial(std::uint64_t serial) {
  auto it = LiveNotes().find(serial);
  return it == LiveNotes().end() ? nullptr : it->second;
}

CNotePtr CNote2::Make(int string) {
  return CNotePtr(new CNote2(string), [](CNote2* n) { delete n; });
}

// Copies what belongs to the music plus the selection. The serial, the sounding flag, the cached
// fret text and the drawn places stay with each object. The event pointer is copied too, but
// nothing here adds the copy to that event's notes. A new stored field has to be added here as
// well as in Write and Read.
void CNote2::CopyFields(const CNote2& other) {
  m_symbols.CopyFrom(other.m_symbols, this, nullptr);
  m_pEvent = other.m_pEvent;
  m_string = other.m_string;
  m_midiNote = other.m_midiNote;
  m_timeOffset = other.m_timeOffset;
  m_velocity = other.m_velocity;
  m_duration = other.m_duration;
  m_kind = other.m_kind;
  m_instrument = other.m_instrument;
  m_alternate = other.m_alternate;
  m_deadMark = other.m_deadMark;
  m_kept = other.m_kept;
  m_staffStep = other.m_staffStep;
  m_spellingKind = other.m_spellingKind;
  // The user's colour goes with the note: copies, drags and pastes keep it.
  m_color = other.m_color;
  // The owner is set after each copy so that the mark ends up pointing at this note and not at the
  // source.
  m_leftMark.CopyFrom(other.m_leftMark);
  m_leftMark.SetOwner(this);
  m_rightMark.CopyFrom(other.m_rightMark);
  m_rightMark.SetOwner(this);
  m_bend.CopyFrom(other.m_bend);
  m_slide.CopyFrom(other.m_slide);
  m_selected = other.m_selected;
}

// The pitch has to be stored first, because Respell reads it from the note.
void CNote2::SetMidiNote(int note, const CKeySignature& key) {
  SetMidiNoteRaw(note);
  Respell(key);
}

void CNote2::SetMidiNote(int note) {
  SetMidiNoteRaw(note);
  const ISongPartHost* song = SongPartHostOf(GetDocument());
  const int bar = GetBarIndex();
  if (!song || bar < 0) return;
  const CKeySignature* key = nullptr;
  // Picks the signature with the latest start bar not after this one, whatever the order of the
  // list; with equal start bars the later entry wins. With signatures at bars 0, 8 and 16, a note
  // in bar 10 is spelled by the one at 8. If none applies, the old spelling stays.
  for (const auto& k : song->GetKeySignatures())
    if (k->GetStartBar() <= bar && (!key || k->GetStartBar() >= key->GetStartBar())) key = k.get();
  if (key) Respell(*key);
}

void CNote2::SetDuration(int ticks) {
  m_duration = static_cast<std::uint16_t>(std::clamp(ticks, kMinDuration, kMaxDuration));
}

void CNote2::SetVelocity(int v) { m_velocity = static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }

// The old state is tested before the mark is overwritten, since reviving needs to know that the
// note was dead. In an event of 120 ticks a revived note gets 118; without an event it keeps its
// one tick. SetDuration's lower limit covers very short events.
void CNote2::SetDeadMark(char c) {
  if (IsDead() && c != kDeadMark && m_pEvent) SetDuration(m_pEvent->GetDuration() - 2);
  m_deadMark = c;
  if (c == kDeadMark) SetDuration(1);
}

// The offset is signed, so a note may start before its event. Without an event the offset alone is
// the result.
int CNote2::GetAbsoluteStart() const {
  return (m_pEvent ? static_cast<int>(m_pEvent->GetStartTick()) : 0) + m_timeOffset;
}

// A note of zero length keeps its old curve, as there is no time to spread a shape over. For pitch
// 60 and base 0 the alternate byte becomes 63, which previews as pitch 62, two semitones up. The
// cap of 128 stands for pitch 127. Other bases leave the alternate byte as it was.
void CNote2::GenerateBendCurve(int shape, int range, int base) {
  if (m_duration == 0) return;
  std::vector<BendPoint> points = CBendCurve::GenerateShape(shape, range, base, m_duration);
  // Starting two or one semitone down, the note sounds that much higher so that the
  // lowest bend value lands on the written pitch. The byte holds pitch + 1.
  if (base == 0) m_alternate = static_cast<std::uint8_t>(std::min(m_midiNote + 3, 128));
  else if (base > 0 && base <= 32) m_alternate = static_cast<std::uint8_t>(std::min(m_midiNote + 2, 128));
  m_bend.SetPoints(std::move(points));
}

// Prefers the tuning over the cached fret, so a tuning change shows at once. A pitch below the
// open string gives a negative fret: 57 on an open 59 is -2.
int CNote2::GetFret() const {
  const CQVXTuning* tuning = m_pEvent ? m_pEvent->GetTuning() : nullptr;
  const int fret = tuning ? FretFromOpenNote(tuning->GetStringNote(m_string)) : m_fret;
  return static_cast<std::int8_t>(fret);
}

CString CNote2::FormatFret(std::uint8_t openNote) const {
  if (IsDead()) return CString(1, kDeadMark);
  return CString(std::to_string(FretFromOpenNote(openNote)));
}

// Fills the cache that GetFret falls back on and DrawFretText draws. Pitch 45 on an open 40 gives
// "5".
void CNote2::UpdateFretText(const CQVXTuning& tuning) {
  m_fret = m_midiNote - tuning.GetStringNote(m_string);
  m_fretText = CString(std::to_string(static_cast<int>(static_cast<std::int8_t>(m_fret))));
}

int CNote2::MoveToString(const CQVXTuning& tuning, int direction) {
  if (direction == 0) return 0;
  // The note's own string counts as occupied, which lets the search below start at the current
  // string and still never report a move to the same place.
  auto occupied = [&](int s) {
    if (s == m_string) return true;
    if (!m_pEvent) return false;
    for (int i = 0; i < m_pEvent->GetNoteCount(); ++i)
      if (m_pEvent->GetNoteAt(i)->GetString() == s) return true;
    return false;
  };
  const int step = direction < 0 ? -1 : 1;
  // Only strings the tuning has can take the note.
  const int last = direction < 0 ? 0 : std::min(tuning.GetStringCount(), 16) - 1;
  // At most 16 strings are searched because the string number has four bits in the record. With
  // open notes 64, 59 and 55 on strings 0 to 2, pitch 60 on string 1 moves up to string 2, fret 5;
  // downwards it stays, as string 0 is already tuned higher.
  for (int s = m_string; step < 0 ? s >= last : s <= last; s += step) {
    // An open note above the pitch would need a negative fret, so that string is skipped and the
    // search goes on to the next one.
    if (!tuning.HasString(s) || tuning.GetStringNote(s) > m_midiNote || occupied(s)) continue;
    m_string = static_cast<std::uint8_t>(s);
    return 1;
  }
  return 0;
}

int CNote2::MoveToString(int, int direction) {
  const CQVXTuning* tuning = m_pEvent ? m_pEvent->GetTuning() : nullptr;
  return tuning ? MoveToString(*tuning, direction) : 0;
}

// The event carries out the selection by string; this method does not touch the note's own flag,
// and does nothing for a note without an event.
void CNote2::Select(int state) {
  if (m_pEvent) m_pEvent->SelectNoteOnString(state, m_string);
}

// Spell gets the address of a copy, so the stored pitch cannot change through it. The step and
// kind have to be stored together, as they describe one spelling.
void CNote2::Respell(const CKeySignature& key) {
  int note = m_midiNote;
  BYTE step = 0, kind = 0;
  key.Spell(&note, &step, &kind);
  m_staffStep = step;
  m_spellingKind = static_cast<std::int8_t>(kind);
}

// Looks the same pitch up in the opposite column, so pitch 61 goes from C sharp to D flat and
// back. The kind is taken from the result, because some pitches have no accidental in the other
// column. The returned string is empty in either case.
CString CNote2::RespellEnharmonic() {
  const auto kind = static_cast<SpellingKind>(m_spellingKind);
  if (kind != SpellingKind::Sharp && kind != SpellingKind::Flat) return CString();
  const StaffStepResult r = CMusicTheory::PitchToStaffStep(
      static_cast<std::int8_t>(m_midiNote),
      kind == SpellingKind::Sharp ? CMusicTheory::kFlatColumn : CMusicTheory::kSharpColumn);
  m_staffStep = r.step;
  m_spellingKind = static_cast<std::int8_t>(r.accidental == '+'   ? SpellingKind::Sharp
                                            : r.accidental == '-' ? SpellingKind::Flat
                                                                  : SpellingKind::Natural);
  return CString();
}

// An unknown command leaves both marks alone. The position is stored even when the show state is
// 0, so a later SetMarkState can show the mark in the right place.
void CNote2::ApplyMarkCommand(int command, int showState) {
  const auto* row = std::find_if(std::begin(gMarkCommands), std::end(gMarkCommands),
                                 [&](const MarkCommandRow& r) { return r.command == command; });
  if (row == std::end(gMarkCommands)) return;
  const int s = m_string;
  // The distance to the side depends on whether the fret has one digit: fret 7 gives 25, fret 12
  // gives 20.
  const int f = GetFret() <= 9 ? 25 : 20;
  CPoint at;
  switch (row->place) {
    // Positions are relative to the note, whose anchor lies at 10 times its string. Subtracting
    // that again puts strokes at the same height for any string: on string 3 the offset is -50,
    // and 30 - 50 is -20.
    case MarkPlace::Stroke: at = CPoint(0, -10 * s - 20); break;
    case MarkPlace::Finger: at = CPoint(f, 5); break;
    case MarkPlace::Rasguedo: at = CPoint(f, -10 * s); break;
    case MarkPlace::FretHand:
      // In a chord the finger number goes beside its own note, since several numbers at the common
      // height of 90 would fall on top of each other.
      at = (m_pEvent && m_pEvent->GetNoteCount() > 1) ? CPoint(f, 5) : CPoint(0, 90 - 10 * s);
      break;
  }
  CQVXFinger& mark = GetMark(row->side);
  mark.SetMark(static_cast<char>(row->mark));
  mark.SetState(showState);
  mark.SetPosition(at.x, at.y);
}

void CNote2::SetFingering(char mark, int showState, const CString& side) {
  CQVXFinger& m = GetFingering(side);
  m.SetMark(mark);
  m.SetState(showState);
}

// Only the exact text "Right" selects the right mark; any other text gives the left one.
CQVXFinger& CNote2::GetFingering(const CString& side) {
  return side == "Right" ? m_rightMark : m_leftMark;
}

void CNote2::SetMarkState(int showState, int side) {
  (side == kRightMark ? m_rightMark : m_leftMark).SetState(showState);
}

// The limit is tested before the move, so a refused symbol is still the caller's. A 256th symbol
// would be written with a count byte of 0.
CQVXSymbol* CNote2::AddSymbol(std::unique_ptr<CQVXSymbol>&& s) {
  if (!s || m_symbols.GetCount() >= kMaxSymbols) return nullptr;
  return m_symbols.Add(std::move(s), this);
}

// Shifts the point into the note's own coordinates: on string 3, y 35 becomes 5. Marks are tried
// before symbols, and symbols in list order, so where boxes overlap the earlier one is returned.
// The owner is set before GetRect is called.
CQVXSymbol* CNote2::HitTestMarks(int x, int y) {
  const CPoint p(x, y - 10 * m_string);
  for (CQVXFinger* mark : {&m_leftMark, &m_rightMark}) {
    mark->SetOwner(this);
    if (mark->GetShowState() != 0 && mark->GetRect(FALSE).PtInRect(p)) return mark;
  }
  for (const auto& s : m_symbols) {
    s->SetOwner(this);
    if (s->GetRect(FALSE).PtInRect(p)) return s.get();
  }
  return nullptr;
}

CString CNote2::FormatPosition(const CBarInfo2& bar) const {
  const std::uint32_t start = m_pEvent ? m_pEvent->GetStartTick() : 0;
  return CString::Formatted("Start: %s  Offset: %d  Length: %d", bar.FormatPosition(start).c_str(),
                            static_cast<int>(m_timeOffset), static_cast<int>(m_duration));
}

// Times are ticks from the start of the preview, not song positions. A rest gives an empty list; a
// sounding note gives its start and end records first and the pitch bends after them, so the list
// is not sorted by time.
std::vector<NotePreviewEvent> CNote2::GetPreviewEvents(int transpose) const {
  std::vector<NotePreviewEvent> list;
  if (m_pEvent && m_pEvent->IsRest()) return list;
  const WORD start = NotePreviewEvent::kNoteKind | NotePreviewEvent::kStartBit;
  const WORD end = NotePreviewEvent::kNoteKind;
  const auto link = static_cast<LinkKind>(m_kind);
  // The first note of a tie or slur sounds for the whole linked time.
  if (link == LinkKind::TieEnd || link == LinkKind::TieMiddle || link == LinkKind::LinkEnd) {
    list.push_back({0, 0, start, 0});
    list.push_back({0, 0, end, 0});
    return list;
  }
  // The alternate byte holds pitch + 1, so one is taken off before transposing. A dead note then
  // overrides both pitch and length, and so ignores the transpose.
  int pitch = (m_alternate ? m_alternate - 1 : m_midiNote) + transpose;
  int length = m_duration;
  if (IsDead()) {
    length = 1;
    pitch = kDeadPreviewPitch;
  }
  pitch = std::clamp(pitch, 0, 127);  // a data byte above 127 would be read as a status
  // A silent note still gets records with its serial and length, but with no MIDI message in them.
  if (m_velocity == 0) {
    list.push_back({0, 0, start, m_serial});
    list.push_back({0, length, end, m_serial});
    return list;
  }
  list.push_back({ShortMessage(kNoteOn, pitch, m_velocity), 0, start, m_serial});
  // A note-on with velocity 0 is a note-off in MIDI.
  list.push_back({ShortMessage(kNoteOn, pitch, 0), length, end, m_serial});
  if (HasBend()) {
    int last = 0;
    for (const BendPoint& p : m_bend.GetPoints()) {
      last = p.GetTick();
      list.push_back({ShortMessage(kPitchBend, p.GetLsb(), p.GetMsb()), last, 0, 0});
    }
    // Bend messages act on the whole channel, so the wheel has to return to the centre or later
    // notes would sound out of tune. It does so after both the last point and the note-off: for
    // length 118 with a last point at 118, at tick 119.
    list.push_back({ShortMessage(kPitchBend, 0, kCentreMsb), std::max(last + 1, length + 1), 0, 0});
  }
  if (HasSlide()) {
    int last = 0;
    for (const BendPoint& p : m_slide.GetPoints()) {
      // Slide points go out one tick later than the curve has them. With a last point at 40 and
      // length 118, it is sent at 41 and the wheel is centred at 117, just before the note-off.
      last = p.GetTick() + 1;
      list.push_back({ShortMessage(kPitchBend, p.GetLsb(), p.GetMsb()), last, 0, 0});
    }
    list.push_back({ShortMessage(kPitchBend, 0, kCentreMsb), std::max(last + 1, length - 1), 0, 0});
  }
  return list;
}

void CNote2::Play(BOOL start) const {
  INotePreviewOutput* out = gPreviewOutput;
  if (!out || (m_pEvent && m_pEvent->IsRest())) return;
  const CQVXTuning* tuning = m_pEvent ? m_pEvent->GetTuning() : nullptr;
  for (const NotePreviewEvent& e : GetPreviewEvents(tuning ? tuning->GetTranspose() : 0)) out->AddEvent(e);
  // Silent previews play at once; a sounding note waits for the start flag.
  const auto link = static_cast<LinkKind>(m_kind);
  // This condition has to match the early returns of GetPreviewEvents for linked and silent notes;
  // change both together.
  const bool silent = link == LinkKind::TieEnd || link == LinkKind::TieMiddle || link == LinkKind::LinkEnd ||
                      m_velocity == 0;
  if (silent || start) out->PlayList();
}

// Refreshes the cached fret, text and position as well as drawing, so calling it has an effect on
// later GetFret and DrawFretText calls.
void CNote2::DrawTab(int x, int y, const float* tickScale, CDC* dc, std::uint8_t openNote, int grey) {
  if (!dc) return;
  const float scale = tickScale ? *tickScale : 1.0f;
  m_fret = FretFromOpenNote(openNote);
  m_fretText = FormatFret(openNote);
  const int textY = m_fretText == "x" ? y + 15 : y;
  bool colored = false;
  COLORREF old = 0;
  if (m_selected || m_sounding) {
    old = dc->SetTextColor(RGB(255, 0, 0));
    colored = true;
    dc->TextOut(x, textY, m_fretText);
    // A COLORREF has blue in its high byte, so this is blue. The marks and symbols of a selected
    // or sounding note are drawn in it, until the caller's colour is put back at the end.
    dc->SetTextColor(0xFF0000);
  } else {
    // With grey at 1 or more the text colour the caller has set is used in place of the note's
    // own.
    if (grey < 1) {
      old = dc->SetTextColor(m_color);
      colored = true;
    }
    dc->TextOut(x, textY, m_fretText);
  }
  // Keeps y without the shift for a dead note's x, because DrawFretText adds those 15 units
  // itself.
  m_ptDrawn = CPoint(x, y);

  ISongFonts* fonts = SongFontsOf(GetDocument());
  for (CQVXFinger* mark : {&m_leftMark, &m_rightMark}) {
    if (mark->GetShowState() == 0) continue;
    // Declared inside the loop so that it outlives the drawing and the reselection of the previous
    // font.
    CFont local;
    // Strokes and taps have glyphs from 128 up in the music face; finger letters and numbers are
    // ordinary text.
    const bool stroke = mark == &m_rightMark && mark->GetGlyph() >= 128;
    CFont* font = SongFont(fonts, stroke ? ISongFonts::kFontMusic240 : ISongFonts::kFontTextItalic, local);
    CFont* previous = dc->SelectObject(font);
    mark->Draw(dc, x, y, scale, 1.0f);
    if (previous) dc->SelectObject(previous);
  }
  if (!m_symbols.IsEmpty()) {
    CFont local;
    CFont* previous = dc->SelectObject(SongFont(fonts, ISongFonts::kFontMusic320, local));
    for (const auto& s : m_symbols) {
      s->SetOwner(this);
      s->Draw(dc, x, y, scale, -15.0f);
    }
    if (previous) dc->SelectObject(previous);
  }
  if (colored) dc->SetTextColor(old);
}

// Uses whatever colour, font and alignment the device context has, so the caller chooses how the
// text is lit.
void CNote2::DrawFretText(CDC* dc) {
  if (!dc) return;
  dc->TextOut(m_ptDrawn.x, m_fretText == "x" ? m_ptDrawn.y + 15 : m_ptDrawn.y, m_fretText);
}

void CNote2::DrawNotationHead(const CPoint* pos, const float*, CDC* dc, const CString* headGlyph, int grey) {
  if (!pos || !dc) return;
  // Step 38 lies exactly at the given y, and each step is 60 units: step 40 is drawn at y + 120.
  const int x = pos->x;
  // The music face centres its heads and accidentals on the baseline: a step's own line.
  const int y = pos->y - (38 - m_staffStep) * 60;
  dc->SetTextAlign(TA_BASELINE | TA_CENTER);
  bool colored = false;
  COLORREF old = 0;
  if (m_selected) {
    old = dc->SetTextColor(RGB(255, 0, 0));
    colored = true;
  } else if (grey < 1) {
    old = dc->SetTextColor(m_color);
    colored = true;
  }
  // Without a head glyph only the accidental is drawn.
  if (headGlyph) dc->TextOut(x, y, *headGlyph);
  unsigned char accidental = 0;
  switch (static_cast<SpellingKind>(m_spellingKind)) {
    case SpellingKind::Natural: accidental = kNaturalGlyph; break;
    case SpellingKind::Sharp: accidental = kSharpGlyph; break;
    case SpellingKind::Flat: accidental = kFlatGlyph; break;
    default: break;
  }
  if (accidental) {
    const char c = static_cast<char>(accidental);
    // The view carries its length, so the single character needs no terminating zero.
    dc->TextOut(x - 150, y, std::string_view(&c, 1));
  }
  if (colored) dc->SetTextColor(old);
}

int CNote2::Write(CArchive& ar) const {
  // The string takes bits 0 to 3, the spelling kind bits 4 to 6 and the staff step bits 7 to 14.
  // String 2, kind 1 and step 38 give 2 + 16 + 4864 = 4882.
  ar.WriteU16(static_cast<std::uint16_t>((m_string & 0x0F) | ((m_spellingKind & 7) << 4) | (m_staffStep << 7)));
  ar.WriteU8(m_midiNote);
  ar.WriteU8(m_alternate);
  ar.WriteU8(m_velocity);
  ar.WriteI8(m_timeOffset);
  ar.WriteU16(m_duration);
  ar.WriteU8(static_cast<std::uint8_t>(m_deadMark));
  ar.WriteU8(m_instrument);
  ar.WriteU8(m_kept);
  ar.WriteU8(m_kind);
  ar.WriteU16(PackColor(m_color));
  m_leftMark.Save(ar);
  m_rightMark.Save(ar);
  // The slide comes before the bend, and Read depends on that order. On failure the fields before
  // it are already in the archive.
  if (!m_slide.Write(ar) || !m_bend.Write(ar)) return 0;
  ar.WriteU8(static_cast<std::uint8_t>(m_symbols.GetCount()));
  m_symbols.Write(ar);
  ar.WriteU8(0);  // reserved
  return 1;
}

// Everything is read into locals first, so a curve that fails to load leaves the note as it was.
// The reads have to follow the order of Write exactly, since the record has no field tags.
int CNote2::Read(CArchive& ar) {
  const std::uint16_t word = ar.ReadU16();
  const std::uint8_t midi = ar.ReadU8();
  const std::uint8_t alternate = ar.ReadU8();
  const std::uint8_t velocity = ar.ReadU8();
  const std::int8_t offset = ar.ReadI8();
  const std::uint16_t duration = ar.ReadU16();
  const char dead = static_cast<char>(ar.ReadU8());
  const std::uint8_t instrument = ar.ReadU8();
  const std::uint8_t kept = ar.ReadU8();
  const std::uint8_t kind = ar.ReadU8();
  const std::uint16_t color = ar.ReadU16();
  CQVXFinger left, right;
  left.Load(ar);
  right.Load(ar);
  CSlideCurve slide;
  CBendCurve bend;
  if (!slide.Read(ar) || !bend.Read(ar)) return 0;
  const std::uint8_t count = ar.ReadU8();
  CSymbolList symbols;
  symbols.Read(ar, count, this, nullptr);
  ar.ReadU8();  // reserved

  m_string = static_cast<std::uint8_t>(word & 0x0F);
  m_spellingKind = static_cast<std::int8_t>((word >> 4) & 7);
  m_staffStep = static_cast<std::uint8_t>((word >> 7) & 0xFF);
  m_midiNote = midi;
  m_alternate = alternate;
  m_velocity = velocity;
  m_timeOffset = offset;
  m_duration = duration;
  m_deadMark = dead;
  m_instrument = instrument;
  m_kept = kept;
  m_kind = kind;
  m_color = UnpackColor(color);
  m_leftMark.CopyFrom(left);
  m_rightMark.CopyFrom(right);
  m_slide.CopyFrom(slide);
  m_bend.CopyFrom(bend);
  // The read symbols themselves, not copies: a copy would drop fields of their records.
  m_symbols = std::move(symbols);
  return 1;
}

// The string is not in this record, so it has to be set before the call: the left mark's position
// depends on it. The spelling and colour are not set here either.
int CNote2::ReadOld(CArchive& ar) {
  std::uint8_t r[kOldRecordSize];
  ar.Read(r, sizeof r);
  m_midiNote = r[0];
  m_timeOffset = static_cast<std::int8_t>(r[1]);  // only the low byte of the i16 counts
  m_velocity = r[3];
  // The low byte comes first: 0x78 and 0x00 give 120.
  m_duration = static_cast<std::uint16_t>(r[4] | (r[5] << 8));
  m_kind = r[6];
  m_instrument = r[9];
  m_alternate = r[10];
  const char leftMark = static_cast<char>(r[12]);
  m_deadMark = static_cast<char>(r[15]);
  const char rightMark = static_cast<char>(r[16]);
  m_kept = r[17];

  const auto link = static_cast<LinkKind>(m_kind);
  // The old record marks a tie or slur only by its kind, so a slur symbol is made for it. Its
  // width is half the length just read, 60 for a note of 120 ticks.
  if (link == LinkKind::TieStart || link == LinkKind::SlurStart) {
    std::unique_ptr<CQVXSymbol> slur = CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Slur));
    slur->SetOwner(this);
    slur->SetSize(CSize(m_duration / 2, 6));
    AddSymbol(std::move(slur));
  }
  m_leftMark.SetMark(leftMark);
  // A zero byte or a space means no finger, so the mark is not switched on. The position is the
  // one ApplyMarkCommand gives a fret-hand mark on a single note.
  if (leftMark != 0 && leftMark != ' ') {
    m_leftMark.SetState(1);
    m_leftMark.SetOwner(this);
    m_leftMark.SetPosition(0, 90 - 10 * m_string);
  }
  m_rightMark.SetMark(rightMark);
  return 1;
}
