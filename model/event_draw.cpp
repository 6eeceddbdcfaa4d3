// An event drawn on the tablature staff, the notation staff, the piano-roll lane and the
// velocity lane.
#include <algorithm>
#include <cctype>

#include "model/event.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/theory/tuning.h"
#include "model/track_fonts.h"
#include "platform/gdi/dc.h"

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kTabLineSpacing = 150;   // twips between tablature lines
constexpr int kStepHeight = 60;        // twips per notation staff step
// Step 38 lies at y0 and even steps are lines, so the five staff lines run from step 38 down to
// step 30 at y0 - 480.
constexpr int kTopLineStep = 38;
constexpr int kRestWidth = 180;
constexpr int kDotHalfSide = 30;
constexpr unsigned char kQuarterRest = 0xA8, kEighthRest = 0xA9, kSixteenthRest = 0xAA, kThirtySecondRest = 0xAB;
constexpr unsigned char kHeadBlack = 0xAF, kHeadHalf = 0xB0, kHeadWhole = 0xB1;

unsigned char RestGlyph(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'e': case 't': return kEighthRest;
    case 'q': case 'y': return kQuarterRest;
    case 's': case 'x': return kSixteenthRest;
    case 'z': case 'r': return kThirtySecondRest;
    default: return 'N';
  }
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

void Glyph(CDC* dc, int x, int y, unsigned char g) {
  const char c = static_cast<char>(g);
  dc->TextOut(x, y, std::string_view(&c, 1));
}

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// An augmentation dot: a black disc drawn over an opaque background.
void Dot(CDC* dc, int cx, int cy) {
  const int oldMode = dc->SetBkMode(OPAQUE);
  CGdiObject* oldBrush = dc->SelectStockObject(BLACK_BRUSH);
  dc->Ellipse(cx - kDotHalfSide, cy - kDotHalfSide, cx + kDotHalfSide, cy + kDotHalfSide);
  if (oldBrush) dc->SelectObject(oldBrush);
  dc->SetBkMode(oldMode);
}

// A solid block; the background colour that filling sets is put back.
void Block(CDC* dc, int x, int y, int cx, int cy, COLORREF c) {
  const COLORREF oldBk = dc->GetBkColor();
  dc->FillSolidRect(x, y, cx, cy, c);
  dc->SetBkColor(oldBk);
}

// Single precision, as the layout computes ticks to x.
int XOf(int x0, float scale, double ticks) { return x0 + TruncToInt(static_cast<float>(ticks) * scale); }
}  // namespace

// Rests and notes take separate branches, then the event's own symbols are drawn for both. The
// stem end is recorded even when stems are hidden; the note branch replaces its y, which here is
// the value for a rest.
void CEvent2::DrawTab(int x0, int y0, float scale, int originTick, CDC* dc, int option) {
  if (!dc) return;
  // The unsigned start goes to double before originTick is taken off, so an event before the
  // origin gets a negative distance instead of a wrapped one. Start 960, origin 1920, scale 0.5
  // and no display offset give x0 - 480.
  const int x = XOf(x0, scale, static_cast<double>(m_start) - originTick + m_displayOffset);
  const CTabTrack* tab = dynamic_cast<const CTabTrack*>(m_pTrack);
  const bool stems = !m_pTrack || m_pTrack->GetTabStaff().AreStemsShown();
  m_ptTabStemEnd = CPoint(x, y0 + TruncToInt(-7.5 * m_tabStem.GetLength()));
  const char letter = Lower(GetGlyphLetter());

  if (m_rest) {
    COLORREF c = kBlack;
    COLORREF oldText = dc->GetTextColor();
    if (m_selected) {
      dc->SetTextColor(kRed);
      c = kRed;
    }
    const int sp = tab ? tab->GetStringSpacing() : CTabTrack::kDefaultStringSpacing;
    const int hh = tab ? tab->GetFretTextHalfHeight() : 0;
    const int top = y0 + m_restPosition * sp / 10 - hh;
    int dotY = 0;
    if (letter == 'h') {
      // With y upwards, a positive height fills above top, while the negative height of the whole
      // rest fills below it.
      Block(dc, x, top, kRestWidth, 65, c);
      dotY = top + 35;
    } else if (letter == 'w') {
      Block(dc, x, top, kRestWidth, -75, c);
      dotY = top - 30;
    } else {
      const unsigned char g = RestGlyph(letter);
      Glyph(dc, x, y0 - 15 * m_restPosition, g);
      if ((g == kEighthRest || g == kSixteenthRest || g == kThirtySecondRest) && m_restStem)
        Line(dc, x, y0 - 15 * m_tabStem.GetAnchor(), x, y0 - 15 * m_tabStem.GetLength());
    }
    if (IsDotted() && stems) {
      if (letter == 'h' || letter == 'w')
        Dot(dc, x + 260, dotY);
      else
        Dot(dc, x + TruncToInt(25.0 * scale), y0 - 15 * m_restPosition - 200);
    }
    dc->SetTextColor(oldText);
  } else {
    m_ptTabStemEnd.y = y0 - 3 * m_tabStem.GetLength();
    for (const CNotePtr& n : m_notes) {
      const int k = n->GetString();
      n->SetEvent(this);
      // Without a tuning the standard strings stand in, and the remainder keeps the index within
      // six: string 7 uses entry 1.
      const std::uint8_t open = m_pTuning ? m_pTuning->GetStringNote(k) : CQVXTuning::kStandardNotes[k % 6];
      n->DrawTab(x, y0 - kTabLineSpacing * k, &scale, dc, open, option);
      if (stems && IsDotted()) Dot(dc, x + TruncToInt(20.0 * scale), y0 - kTabLineSpacing * k - 80);
    }
    if (stems) {
      // The anchor counts tenths of the 150-twip line spacing, the length units of 3 twips. The
      // end e must equal the y recorded above, or beams would miss the stems.
      const int a = y0 - 15 * m_tabStem.GetAnchor();
      const int e = y0 - 3 * m_tabStem.GetLength();
      const int d = GetDuration();
      // The stem's look tells the duration: one line below 240 ticks, a pair from 240 to 479, a
      // hollow box from 480. A duration of 360 gets the pair.
      if (d < 240) {
        Line(dc, x, a, x, e);
      } else if (d < 480) {
        Line(dc, x - 25, a, x - 25, e);
        Line(dc, x + 25, a, x + 25, e);
      } else {
        // Polyline does not close a figure, so the first corner is repeated.
        const CPoint box[5] = {{x - 25, a}, {x + 25, a}, {x + 25, e}, {x - 25, e}, {x - 25, a}};
        dc->Polyline(box, 5);
      }
    }
  }

  if (!m_symbols.IsEmpty()) {
    CFont local;
    // The old font goes back before local leaves scope, since a font must not be destroyed while a
    // device context holds it.
    CFont* old = dc->SelectObject(SongFont(m_pDoc, ISongFonts::kFontMusic320, local));
    for (const auto& s : m_symbols) {
      s->SetOwner(this);
      // The negative vertical scale makes symbol y grow downwards: for a symbol that multiplies y
      // by it, 2 lands 30 twips below y0.
      s->Draw(dc, x, y0, scale, -15.0f);
    }
    if (old) dc->SelectObject(old);
  }
}

// Only a note event shorter than 480 ticks updates the notation stem end. Rests return early and
// longer notes get no stem, so for them the point keeps its former value.
void CEvent2::DrawNotation(int x0, int y0, float scale, int originTick, CDC* dc, int option) {
  if (!dc) return;
  const int x = XOf(x0, scale, static_cast<double>(m_start) - originTick + m_displayOffset);
  const char letter = Lower(GetGlyphLetter());
  auto stepY = [y0](int s) { return y0 + (s - kTopLineStep) * kStepHeight; };

  if (m_rest) {
    if (letter == 'h') {
      // Both blocks start at the middle line, step 34 at y0 - 240; the half rest stands on it and
      // the whole rest hangs from it.
      Block(dc, x, y0 - 240, kRestWidth, 60, kBlack);
    } else if (letter == 'w') {
      Block(dc, x, y0 - 240, kRestWidth, -60, kBlack);
    } else {
      Glyph(dc, x, y0 - 12 * m_restPosition, RestGlyph(letter));
    }
    if (IsDotted()) {
      // The dot of a half or whole rest sits in the space beside its block.
      if (letter == 'h')
        Dot(dc, x + 260, y0 - 210);
      else if (letter == 'w')
        Dot(dc, x + 260, y0 - 270);
      else
        Dot(dc, x + TruncToInt(25.0 * scale), y0 - 12 * m_restPosition - 200);
    }
    return;
  }

  const unsigned char head = letter == 'h' ? kHeadHalf : letter == 'w' ? kHeadWhole : kHeadBlack;
  const CString headGlyph(1, static_cast<char>(head));
  int highest = 14, lowest = 63;
  int previous = 0;
  bool first = true;
  std::vector<std::pair<int, int>> heads;  // x and step of each head
  for (const CNotePtr& n : m_notes) {
    const int s = n->GetStaffStep();
    n->SetEvent(this);
    // Heads less than two steps apart would overlap, so the later one moves right by 140 twips:
    // steps 36 and 35 give x and x + 140, while 36 and 34 both stay at x.
    const int hx = (!first && previous - s < 2) ? x + 140 : x;
    const CPoint at(hx, y0);
    n->DrawNotationHead(&at, &scale, dc, &headGlyph, option);
    heads.emplace_back(hx, s);
    highest = std::max(highest, s);
    lowest = std::min(lowest, s);
    previous = s;
    first = false;
  }
  // Steps 39 and 29 touch the outer staff lines and need no ledger line. Ledger lines fall on even
  // steps, so a highest step of 43 draws them at 40 and 42.
  if (highest > 39)
    for (int s = 40; s <= highest; s += 2) Line(dc, x - 120, stepY(s), x + 120, stepY(s));
  if (lowest < 29)
    for (int s = 28; s >= lowest; s -= 2) Line(dc, x - 120, stepY(s), x + 120, stepY(s));
  if (IsDotted()) {
    // Notes on a line carry their dot in the space above.
    for (auto [hx, s] : heads) Dot(dc, hx + 200, stepY(s) + (s % 2 == 0 ? kStepHeight / 2 : 0));
  }
  if (GetDuration() < 480) {
    const int sx = m_notationStem.GetNotationDirection() == -1 ? x + 63 : x - 63;
    m_ptNotationStemEnd = CPoint(sx, y0 + 3 * m_notationStem.GetLength());
    Line(dc, sx, y0 + 6 * m_notationStem.GetAnchor(), m_ptNotationStemEnd.x, m_ptNotationStemEnd.y);
  }
}

void CEvent2::DrawPianoRoll(int x0, int y0, float scale, int originTick, CDC* dc) {
  if (!dc || m_rest) return;
  const int x = XOf(x0, scale, static_cast<double>(m_start) - originTick);
  for (const CNotePtr& n : m_notes) {
    const int k = n->GetString();
    const std::uint8_t open = m_pTuning ? m_pTuning->GetStringNote(k) : CQVXTuning::kStandardNotes[k % 6];
    n->DrawPianoRollCell(x, y0 - 190 * k, &scale, dc, open);
  }
}

void CEvent2::DrawVelocity(int x0, int y0, float scale, int height, int originTick, CDC* dc) {
  if (!dc || m_rest) return;
  const int x = XOf(x0, scale, static_cast<double>(m_start) - originTick + m_displayOffset);
  const int b = y0 + height;
  for (const CNotePtr& n : m_notes) {
    // Each bar shifts by its note's time offset, so the notes of a strummed chord stand side by
    // side instead of covering each other.
    const int nx = x + TruncToInt(n->GetTimeOffset() * static_cast<double>(scale));
    // Velocity 127 spans the full height and ends at y0. With height 600, velocity 64 gives a bar
    // of 302 twips.
    Line(dc, nx, b, nx, b - TruncToInt(n->GetVelocity() / 127.0 * height));
  }
}

void CEvent2::DrawNoteTexts(CDC* dc, COLORREF colour) {
  if (!dc) return;
  dc->SetTextColor(colour);
  for (const CNotePtr& n : m_notes) n->DrawFretText(dc);
}
