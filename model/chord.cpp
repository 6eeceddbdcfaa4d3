/*
 * Implements the chord diagram symbol: it keeps a note and a finger for each string and can draw,
 * play, transpose, store and drag the chord or turn it into an event. Strings hold absolute note
 * numbers, not frets, so a fret is worked out against a tuning whenever it is needed. That tuning
 * comes from the track, then the song, then the standard one, and drawing can replace it for one
 * call. Editing and inserting go through two hooks shared by all chords, which must be set
 * beforehand to have an effect. The full body, the library record and the drag payload share one
 * body layout; the fixed record has its own.
 */
#include "model/chord.h"

#include <algorithm>
#include <cstdlib>

#include "model/bar_info.h"
#include "model/event.h"
#include "model/note.h"
#include "model/note_preview.h"
#include "model/song_part_host.h"
#include "model/theory/tuning.h"
#include "model/track_base.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXChord)

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSeveralColor = RGB(200, 159, 159);
constexpr int kMinNameHeight = 160;
constexpr BYTE kNoteOn = 0x90;

CQVXChord::EditHook gEditHook = nullptr;
CQVXChord::InsertHook gInsertHook = nullptr;

// The object lives for the rest of the program, so TrackTuning can return a reference to it.
const CQVXTuning& StandardTuning() {
  static const CQVXTuning standard;
  return standard;
}

void MakeFont(CFont& font, int charHeight, LONG weight, BYTE italic, const char* face) {
  LOGFONT lf;
  // A negative height asks the font mapper for a character height, not a cell height, so callers
  // may pass either sign.
  lf.lfHeight = -std::abs(charHeight);
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.SetFaceName(face);
  font.CreateFontIndirect(&lf);
}

// Clears the drawing tuning however the drawing ends.
struct OverrideScope {
  // Refers to the chord's own pointer, so the scope must end before the chord does. It resets the
  // pointer to null, not to an earlier value, so scopes on one chord must not nest.
  const CQVXTuning*& slot;
  OverrideScope(const CQVXTuning*& s, const CQVXTuning* t) : slot(s) { slot = t; }
  ~OverrideScope() { slot = nullptr; }
};
}  // namespace

CQVXChord::CQVXChord() : CQVXGraphic(static_cast<std::uint8_t>(SymbolType::Chord)), m_strings(kStringCount) {
  m_x = 0;
  m_y = 0;
  m_width = kSide;
  // Logical y grows upward, so a negative height makes top + height the lower edge. SetSize keeps
  // the same sign.
  m_height = -kSide;
  m_placementMode = 1;
}

CQVXChord::~CQVXChord() = default;

// Returns the previous hook so that a caller can put it back.
CQVXChord::EditHook CQVXChord::SetEditHook(EditHook hook) {
  EditHook old = gEditHook;
  gEditHook = hook;
  return old;
}

CQVXChord::InsertHook CQVXChord::SetInsertHook(InsertHook hook) {
  InsertHook old = gInsertHook;
  gInsertHook = hook;
  return old;
}

void CQVXChord::SetString(int string, const ChordString& s) {
  // Indexes outside the list are ignored. The list's size can differ from kStringCount after a
  // body is read from an archive.
  if (string >= 0 && string < static_cast<int>(m_strings.size())) m_strings[static_cast<std::size_t>(string)] = s;
}

const CQVXTuning& CQVXChord::TrackTuning() const {
  // Without a document there is nothing to look in; the standard tuning stands in.
  const ISongPartHost* song = SongPartHostOf(m_pDocument);
  if (!song) return StandardTuning();
  // The cast turns a negative track into 128 or more, -1 into 255, which skips the track lookup
  // and leads to the song's tuning. A missing track, or one without a tuning, ends there too.
  const int trackByte = static_cast<std::uint8_t>(m_track);
  if (trackByte < 128)
    if (CTrackBase* track = song->GetTrack(trackByte))
      if (const CQVXTuning* tuning = track->GetTuning()) return *tuning;
  return song->GetTuning();
}

const CQVXTuning& CQVXChord::DrawingTuning() const {
  return m_pTuningOverride ? *m_pTuningOverride : TrackTuning();
}

bool CQVXChord::HasPlayedString() const {
  return std::any_of(m_strings.begin(), m_strings.end(), [](const ChordString& s) { return s.note != 0; });
}

// A note of 67 on a string tuned to 64 gives fret 3. An unplayed string gives a negative number,
// so callers check the note first. The result follows the track's tuning even while a drawing
// tuning is set.
int CQVXChord::GetStringFret(int string) const {
  if (string < 0 || string >= static_cast<int>(m_strings.size())) return 0;
  return m_strings[static_cast<std::size_t>(string)].note - TrackTuning().GetStringNote(string);
}

int CQVXChord::GetLowestFret() const {
  int lowest = kLowestFretStart;
  for (int i = 0; i < static_cast<int>(m_strings.size()); ++i)
    if (m_strings[static_cast<std::size_t>(i)].note != 0) lowest = std::min(lowest, GetStringFret(i));
  // The start value doubles as the mark for nothing found, so -1 also results when every played
  // fret is at or above it.
  return lowest >= kLowestFretStart ? -1 : lowest;
}

int CQVXChord::Transpose(int semitones) {
  for (ChordString& s : m_strings)
    if (s.note != 0) s.note = static_cast<std::uint8_t>(s.note + semitones);
  return GetLowestFret();
}

void CQVXChord::Play() const {
  INotePreviewOutput* out = GetNotePreviewOutput();
  if (!out) return;
  for (const ChordString& s : m_strings) {
    if (s.note == 0) continue;
    // A short MIDI message has the status in the low byte, then the note, then the velocity: note
    // 64 gives 0x4090 before the velocity is added.
    const DWORD on = kNoteOn | (static_cast<DWORD>(s.note) << 8);
    out->AddEvent({on | (static_cast<DWORD>(kPlayVelocity) << 16), 0, 0, 0});
    // A note-on with velocity 0 acts as the note-off.
    out->AddEvent({on, kPlayTicks, 0, 0});
  }
  out->PlayList();
}

// Unplayed strings add no note, so a chord without played strings yields an event without notes.
// The caller owns the result.
std::unique_ptr<CEvent2> CQVXChord::MakeEvent(CQVX20Doc* doc, int duration) const {
  auto event = std::make_unique<CEvent2>();
  event->SetDuration(duration);
  const int n = std::min(kStringCount, static_cast<int>(m_strings.size()));
  for (int i = 0; i < n; ++i) {
    const ChordString& s = m_strings[static_cast<std::size_t>(i)];
    if (s.note == 0) continue;
    CNote2 note(i);
    note.SetMidiNote(s.note);
    // Notes end two ticks before the event does: 118 for an event of 120.
    note.SetDuration(duration - 2);
    note.SetFingering(s.finger, 0, "Left");
    event->AddNote(note);
  }
  event->SetDocument(doc);
  return event;
}

int CQVXChord::InsertNotesAt(CQVX20Doc* doc, int duration) {
  std::unique_ptr<CEvent2> event = MakeEvent(doc, duration);
  // Ownership of the event passes to the hook. Without a hook the event is dropped, and the result
  // is 1 either way.
  if (gInsertHook) gInsertHook(doc, std::move(event));
  return 1;
}

int CQVXChord::EditProperties(int, int, CWnd*) {
  // The hook gets the chord itself and can change it in place.
  if (gEditHook) gEditHook(*this, m_pDocument);
  return 0;
}

void CQVXChord::DrawWithTuning(CDC* dc, int x, int y, const CQVXTuning* tuning) {
  // The scope ends the replacement with this call, even if drawing throws. A null tuning leaves
  // the choice to TrackTuning.
  OverrideScope scope(m_pTuningOverride, tuning);
  Draw(dc, x, y, 1.0f, 1.0f);
}

void CQVXChord::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  const int width = m_width, height = m_height;
  const int pw = std::max(1, width / 400);

  // Frame: the position is scaled, the size is not.
  const int left = ox + TruncToInt(static_cast<float>(m_x) * sx);
  const int top = oy + TruncToInt(static_cast<float>(m_y) * sy);
  // The height is negative, so this rectangle has its bottom below its top in y and is not
  // normalized.
  const CRect frame(left, top, left + width, top + height);
  m_rectDrawn = frame;

  CPen pen;
  CBrush brush;
  switch (m_nSelectState) {
    case static_cast<int>(SelectState::Alone): {
      dc->SetTextColor(kRed);
      pen.CreatePen(PS_SOLID, pw, kRed);
      brush.CreateSolidBrush(kRed);
      m_nStyle = resizeOutside;
      CRect device = frame;
      dc->LPtoDP(&device);
      // The tracker draws in device coordinates, so it gets the converted rectangle while the
      // frame stays logical for the rest of the drawing.
      m_rect = device;
      CRectTracker::Draw(dc);
      break;
    }
    case static_cast<int>(SelectState::Chord): {
      pen.CreatePen(PS_SOLID, pw, kBlack);
      brush.CreateSolidBrush(kBlack);
      m_nStyle = solidLine;
      CRect device = frame;
      dc->LPtoDP(&device);
      // Device y runs down, so this adds 2 pixels above and 12 below.
      device.top -= 2;
      device.bottom += 12;
      m_rect = device;
      CRectTracker::Draw(dc);
      // The library hit-tests with this device rectangle.
      device.InflateRect(2, 2);
      m_rectDrawn = device;
      break;
    }
    case static_cast<int>(SelectState::Several):
      pen.CreatePen(PS_SOLID, pw, kSeveralColor);
      brush.CreateSolidBrush(kBlack);
      break;
    default:
      pen.CreatePen(PS_SOLID, pw, kBlack);
      brush.CreateSolidBrush(kBlack);
      break;
  }
  // The old pen and brush must be selected back on each way out, because the local ones are
  // destroyed on return and must not still be in use by the dc.
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);

  // The grid: n lines each way, rows running down.
  const int n = m_stringCount;
  // With a frame of 1000 by -1000 the grid runs from 100 to 750 across and from 250 to 1000 below
  // the frame's top.
  CRect grid(frame.left + width / 10, frame.top + height / 4, frame.left + TruncToInt(width * 0.75), frame.bottom);
  const int cw = grid.Width() / (n - 1);
  // Negative, because the grid's bottom is the smaller y; adding rh therefore moves down one row.
  // For the 1000-unit frame and six lines cw is 130 and rh is -150. The divisor needs n to be at
  // least 2.
  const int rh = grid.Height() / (n - 1);
  for (int i = 0; i < n; ++i) {
    dc->MoveTo(grid.left + i * cw, grid.top);
    dc->LineTo(grid.left + i * cw, grid.bottom);
    dc->MoveTo(grid.left, grid.top + i * rh);
    dc->LineTo(grid.right, grid.top + i * rh);
  }

  if (!HasPlayedString()) {
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // A selected empty chord leaves no red behind for the next drawing.
    dc->SetTextColor(kBlack);
    return;
  }

  CFont nameFont, fingerFont;
  MakeFont(nameFont, std::max(std::abs(height) / 5, kMinNameHeight), FW_NORMAL, 0, kMusicFontFace);
  // The style byte is taken from files as it is; an unknown value gets the default font here and
  // plain dots below.
  switch (static_cast<Style>(m_style)) {
    case Style::FingersOnly: MakeFont(fingerFont, std::abs(rh), FW_BOLD, 1, "Times New Roman"); break;
    case Style::FingersInDots: MakeFont(fingerFont, std::abs(rh), FW_BOLD, 0, "Times New Roman"); break;
    case Style::FingersBeside: MakeFont(fingerFont, std::abs(rh) / 2, FW_BOLD, 0, "Times New Roman"); break;
    default: MakeFont(fingerFont, std::abs(height) / 6, FW_NORMAL, 0, "Times New Roman"); break;
  }

  // The name, centred on its baseline above the grid.
  CFont* oldFont = dc->SelectObject(&nameFont);
  dc->SetTextAlign(TA_CENTER | TA_BASELINE);
  // Since rh is negative this lies below the frame's top: 135 units down in the 1000-unit example,
  // above the grid that starts at 250.
  dc->TextOut((grid.left + grid.right) / 2, frame.top + TruncToInt(0.9 * rh), std::string_view(m_name));

  // One mark per string, string 0 at the right; open and unplayed marks above the top line.
  dc->SelectObject(&fingerFont);
  dc->SetTextAlign(TA_CENTER | TA_TOP);
  const CQVXTuning& tuning = DrawingTuning();
  const int m = cw / 4;
  // Subtracting the negative rh puts these marks above the grid, 60 units for an rh of -150.
  const int y0 = grid.top - TruncToInt(rh / 2.5);
  for (int i = 0; i < static_cast<int>(m_strings.size()); ++i) {
    const ChordString& s = m_strings[static_cast<std::size_t>(i)];
    // Strings count from the right: string 0 lands on the sixth line and string 5 on the left
    // edge.
    const int x = grid.left + (5 - i) * cw;
    const int f = s.note - tuning.GetStringNote(i);
    const char finger[1] = {s.finger};
    const std::string_view fingerText(finger, 1);
    // Tested before the unplayed case, and by pitch: a string is open when its note equals its
    // tuning.
    if (f == 0) {
      CGdiObject* chordBrush = dc->SelectStockObject(WHITE_BRUSH);
      dc->Ellipse(x - m, y0 - m, x + m, y0 + m);
      dc->SelectObject(chordBrush);
    } else if (s.note == 0) {
      dc->MoveTo(x - m, y0 - m);
      dc->LineTo(x + m, y0 + m);
      dc->MoveTo(x - m, y0 + m);
      dc->LineTo(x + m, y0 - m);
    } else {
      // The row within the grid, counted from the base fret. With base fret 5, a note seven
      // semitones above the open string falls in row 2, the third one down.
      const int r = f - m_baseFret;
      const int cy = grid.top + r * rh + rh / 2;
      switch (static_cast<Style>(m_style)) {
        case Style::FingersOnly:
          if (s.finger != 0) dc->TextOut(x, grid.top + r * rh, fingerText);
          break;
        case Style::FingersInDots:
          dc->Ellipse(x - 2 * m, cy - 2 * m, x + 2 * m, cy + 2 * m);
          if (s.finger != 0) {
            // White keeps the finger readable on the filled dot; the old colour, red for a chord
            // selected alone, is put back afterwards.
            const COLORREF old = dc->SetTextColor(kWhite);
            dc->TextOut(x, grid.top + TruncToInt(rh * (r - 0.1)), fingerText);
            dc->SetTextColor(old);
          }
          break;
        default:
          dc->Ellipse(x - m, cy - m, x + m, cy + m);
          if (s.finger != 0 && m_style == static_cast<std::uint8_t>(Style::FingersBelow))
            dc->TextOut(x, grid.bottom, fingerText);
          else if (s.finger != 0 && m_style == static_cast<std::uint8_t>(Style::FingersBeside))
            dc->TextOut(x + cw / 3, cy, fingerText);
          break;
      }
    }
  }

  // The position: a nut, or the base fret written right of the top line.
  if (m_baseFret <= 1) {
    // The bar straddles the top line: with rh = -150 it starts 15 units above and has a height of
    // -30, so it ends 15 below.
    dc->FillSolidRect(grid.left - pw / 2, grid.top - rh / 10, grid.Width() + pw, rh / 5, kBlack);
  } else {
    CFont labelFont;
    MakeFont(labelFont, std::abs(rh), FW_NORMAL, 0, kMusicFontFace);
    dc->SelectObject(&labelFont);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(grid.right + cw / 2, grid.top, std::string_view(CString::Formatted("%d fr.", m_baseFret)));
  }

  dc->SelectObject(oldFont);
  dc->SetTextAlign(TA_CENTER | TA_TOP);
  // Undoes the red text colour of a chord selected alone.
  dc->SetTextColor(kBlack);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CQVXChord::CopyFrom(const CQVXSymbol& other) {
  // The common symbol part is copied whatever kind the other symbol is; the chord part follows
  // only when it is a chord too.
  CQVXSymbol::CopyFrom(other);
  const auto* c = dynamic_cast<const CQVXChord*>(&other);
  if (!c || c == this) return;
  m_name = c->m_name;
  m_strings = c->m_strings;
  m_family = c->m_family;
  m_baseFret = c->m_baseFret;
  m_keptA = c->m_keptA;
  m_keptB = c->m_keptB;
  m_keptE = c->m_keptE;
  m_keptF = c->m_keptF;
  m_keptG = c->m_keptG;
  m_keptC = c->m_keptC;
  m_style = c->m_style;
  m_pDocument = c->m_pDocument;
}

void CQVXChord::SetSize(CSize size) {
  // The smaller side wins, so the diagram stays square: 500 by -300 becomes 300 by -300. The cap
  // of 32767 is the largest value the 16-bit members hold.
  const long long side = std::min({std::llabs(size.cx), std::llabs(size.cy), 32767LL});
  m_width = static_cast<std::int16_t>(side);
  m_height = static_cast<std::int16_t>(-side);
}

// The argument is ignored; the size rectangle is always asked for with FALSE.
CRect CQVXChord::GetRect(BOOL) const { return CQVXSymbol::GetSizeRect(FALSE); }

// Reads into locals and assigns the members only at the end, so an exception part way leaves the
// old body in place. The field order must match WriteBody.
void CQVXChord::ReadBody(CArchive& ar, bool trailingByte) {
  const std::uint8_t a = ar.ReadU8();
  const std::uint8_t b = ar.ReadU8();
  const std::uint8_t family = ar.ReadU8();
  const std::uint8_t style = ar.ReadU8();
  const std::uint8_t baseFret = ar.ReadU8();
  const std::int32_t c = ar.ReadI32();
  CString name = ar.ReadString();
  const std::uint8_t d = ar.ReadU8();
  const std::uint8_t e = ar.ReadU8();
  std::array<std::uint8_t, 4> f{};
  ar.Read(f.data(), f.size());
  const std::uint8_t n = ar.ReadU8();
  // The count is checked before the list is sized from it.
  ar.CheckCount(n, kStringRecordSize);
  std::vector<ChordString> strings(n);
  for (ChordString& s : strings) {
    s.note = ar.ReadU8();
    s.finger = static_cast<char>(ar.ReadU8());
    s.kept = ar.ReadU8();
    s.spelling = ar.ReadI8();
  }
  // Full records end in one extra byte, which is read and dropped; library records have none.
  if (trailingByte) ar.ReadU8();
  m_keptA = a;
  m_keptB = b;
  m_family = family;
  m_style = style;
  m_baseFret = baseFret;
  m_keptC = c;
  m_name = std::move(name);
  m_keptD = d;
  m_keptE = e;
  m_keptF = f;
  m_strings = std::move(strings);
}

void CQVXChord::WriteBody(CArchive& ar) const {
  ar.WriteU8(m_keptA);
  ar.WriteU8(m_keptB);
  ar.WriteU8(m_family);
  ar.WriteU8(m_style);
  ar.WriteU8(m_baseFret);
  ar.WriteI32(m_keptC);
  ar.WriteString(m_name);
  ar.WriteU8(m_keptD);
  ar.WriteU8(m_keptE);
  ar.Write(m_keptF.data(), m_keptF.size());
  // The count is one byte: a chord never has more strings than that.
  const std::size_t n = std::min<std::size_t>(m_strings.size(), 255);
  ar.WriteU8(static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const ChordString& s = m_strings[i];
    ar.WriteU8(s.note);
    ar.WriteU8(static_cast<std::uint8_t>(s.finger));
    ar.WriteU8(s.kept);
    ar.WriteI8(s.spelling);
  }
}

BOOL CQVXChord::Load(CArchive& ar) {
  LoadHeader(ar);
  ReadBody(ar, true);
  return TRUE;
}

BOOL CQVXChord::Save(CArchive& ar) const {
  SaveHeader(ar);
  WriteBody(ar);
  // The trailing byte that Load expects after the body.
  ar.WriteU8(0);
  return TRUE;
}

int CQVXChord::WriteLibraryRecord(CArchive& ar) const {
  WriteBody(ar);
  return 1;
}

int CQVXChord::ReadLibraryRecord(CArchive& ar) {
  ReadBody(ar, false);
  return 1;
}

// Fetches the whole record first, then walks it with p. The style is not part of this layout and
// keeps its earlier value.
int CQVXChord::ReadFixedRecord(CArchive& ar) {
  const std::vector<std::uint8_t> raw = ar.ReadBytes(kFixedRecordSize);
  const std::uint8_t* p = raw.data();
  // The name may fill its field without a terminator, so the search stops at the field's end.
  // Trailing blanks go next: "Am" padded with spaces becomes "Am", and an all-blank field becomes
  // a single space.
  std::size_t len = 0;
  while (len < kFixedNameBytes && p[len] != 0) ++len;
  while (len > 0 && p[len - 1] == ' ') --len;
  CString name(std::string_view(reinterpret_cast<const char*>(p), len));
  if (name.IsEmpty()) name = " ";
  p += kFixedNameBytes;
  std::vector<ChordString> strings(kStringCount);
  for (ChordString& s : strings) {
    s.note = p[0];
    s.finger = static_cast<char>(p[1]);
    s.kept = p[2];
    s.spelling = static_cast<std::int8_t>(p[3]);
    p += kStringRecordSize;
  }
  m_name = std::move(name);
  m_strings = std::move(strings);
  // The order of these bytes differs from WriteBody: family, base fret, then the kept values.
  m_family = *p++;
  m_baseFret = *p++;
  m_keptE = *p++;
  m_keptB = *p++;
  m_keptA = *p++;
  std::copy(p, p + m_keptF.size(), m_keptF.begin());
  p += m_keptF.size();
  std::copy(p, p + m_keptG.size(), m_keptG.begin());
  return 1;
}

std::vector<std::uint8_t> CQVXChord::WriteDragPayload() const {
  CArchive ar;
  Save(ar);
  return ar.TakeBuffer();
}

std::unique_ptr<CQVXChord> CQVXChord::ReadDragPayload(const std::vector<std::uint8_t>& payload) {
  CArchive ar(payload);
  // Takes the type byte off the front before Load, which starts reading after it. Another type
  // throws before a chord is created.
  if (ar.ReadU8() != static_cast<std::uint8_t>(SymbolType::Chord)) ar.ThrowBadData("not a chord diagram");
  auto chord = std::make_unique<CQVXChord>();
  chord->Load(ar);
  return chord;
}
