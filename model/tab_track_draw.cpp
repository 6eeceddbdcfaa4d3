// One bar of a tablature track: the tablature staff, the notation staff, the piano-roll
// lane and the velocity lane.
#include <algorithm>
#include <string>

#include "model/bar_geometry.h"
#include "model/bar_info.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/track_fonts.h"
#include "model/track_host.h"
#include "platform/gdi/dc.h"

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = 0xA0A0A0;
constexpr COLORREF kLaneLine = 0xDCDCDC;
constexpr COLORREF kCurrentVelocity = 0x00DC00FF;
constexpr COLORREF kSecondVoiceCell = 0x005A5AB4;
constexpr int kPenWidth = 10;
constexpr int kTabTimeSignatureHeight = 450, kNotationTimeSignatureHeight = 350;
constexpr int kEditedVoices = 2;

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// Regroups a voice's events of one bar by beam number while they are drawn: a group lives
// in its first member's event. finish(group) is called once for each group, after all its
// members were drawn.
class BeamRegrouper {
public:
  // Beam numbers 1, 1, 2, 2 run like this: the first event leads, the second joins its group, the
  // third makes Flush finish group 1 and becomes the new leader, and the fourth joins it. An event
  // outside any beam has its own group cleared but does not close the open one. The last group
  // stays open until the caller calls Flush.
  template <typename Finish>
  void Add(CEvent2* e, Finish finish) {
    if (!IsBeamMember(*e)) {
      if (e != m_leader) e->GetBeamGroup()->Clear();
      return;
    }
    if (m_leader && m_leader->GetBeamNumber() == e->GetBeamNumber()) {
      e->GetBeamGroup()->Clear();
      m_leader->GetBeamGroup()->AddMember(e);
      return;
    }
    Flush(finish);
    m_leader = e;
    e->GetBeamGroup()->AddMember(e, TRUE);
  }
  template <typename Finish>
  void Flush(Finish finish) {
    if (m_leader) finish(m_leader->GetBeamGroup());
    m_leader = nullptr;
  }

private:
  CEvent2* m_leader = nullptr;
};

// A font of the music face at a height and weight for the time signature.
void MakeTimeSignatureFont(CFont& font, int height) {
  LOGFONT lf = GetMusicLogFont();
  // A negative height asks for the character height without the internal leading, a positive one
  // for the cell height.
  lf.lfHeight = -height;
  lf.lfWeight = FW_BOLD;
  font.CreateFontIndirect(&lf);
}

// A solid bar; the background colour that filling sets is put back.
void Block(CDC* dc, const CRect& r) {
  const COLORREF oldBk = dc->GetBkColor();
  dc->FillSolidRect(r, kBlack);
  dc->SetBkColor(oldBk);
}

// box is a copy, so shifting it for the second dot leaves the caller's rectangle alone. The black
// brush fills the dots and the previous brush is put back.
void RepeatDots(CDC* dc, CRect box, CSize step) {
  CGdiObject* old = dc->SelectStockObject(BLACK_BRUSH);
  dc->Ellipse(box);
  box.OffsetRect(step.cx, step.cy);
  dc->Ellipse(box);
  if (old) dc->SelectObject(old);
}

// Left and right barlines of a staff from top to bottom; dots give the repeat boxes.
void LeftBarline(CDC* dc, int type, int w, int top, int bottom, CRect dots, CSize step) {
  // Only double and repeat lines are drawn on the left; for the other kinds the bar starts without
  // a line of its own. With w 1000 a repeat gives a block from 975 to 1025 and a thin line at
  // 1050.
  switch (static_cast<BarlineKind>(type)) {
    case BarlineKind::Double:
      Line(dc, w, top, w, bottom);
      Line(dc, w + 50, top, w + 50, bottom);
      break;
    case BarlineKind::Repeat:
      Line(dc, w + 50, top, w + 50, bottom);
      Block(dc, CRect(w - 25, top, w + 25, bottom));
      RepeatDots(dc, dots, step);
      break;
    default: break;
  }
}

void RightBarline(CDC* dc, int type, int xr, int top, int bottom, CRect dots, CSize step) {
  switch (static_cast<BarlineKind>(type)) {
    case BarlineKind::Double: Line(dc, xr - 60, top, xr - 60, bottom); break;
    case BarlineKind::Repeat:
      Line(dc, xr - 60, top, xr - 60, bottom);
      Block(dc, CRect(xr - 25, top, xr + 25, bottom));
      RepeatDots(dc, dots, step);
      break;
    case BarlineKind::Final:
      Line(dc, xr - 60, top, xr - 60, bottom);
      Block(dc, CRect(xr - 25, top, xr + 25, bottom));
      break;
    default: break;
  }
  // The plain line at the bar's edge is drawn for every kind, unknown ones included. The other
  // parts lie to its left, apart from the block, which is centred on it.
  Line(dc, xr, top, xr, bottom);
}

// Selects the colours of a voice; returns the grey argument of the events: -1 unchanged
// (not editing, or printing), 0 black, 1 grey.
int ColourVoice(const CTrackHost* host, int voice, CDC* dc, bool tablature, CPen* greyPen, CBrush* greyBrush,
                CPen* startPen, CBrush* startBrush) {
  if (!host || !host->IsEditing() || dc->IsPrinting()) return -1;
  const int current = host->GetCurrentVoice();
  if (voice == current || current == CTrackHost::kAllVoices) {
    if (tablature) {
      dc->SelectStockObject(BLACK_PEN);
      dc->SelectStockObject(BLACK_BRUSH);
    } else {
      if (startPen) dc->SelectObject(startPen);
      if (startBrush) dc->SelectObject(startBrush);
    }
    dc->SetTextColor(kBlack);
    return 0;
  }
  // The grey objects belong to the caller, which must select its starting ones again before these
  // are destroyed.
  dc->SelectObject(greyPen);
  dc->SelectObject(greyBrush);
  dc->SetTextColor(kGrey);
  return 1;
}
}  // namespace

// Draws the string lines, then each voice with its beam groups, then barlines, ruler, time
// signature and symbols. Nothing is drawn without a bar or a dc. y runs upwards, so the negative
// string spacing leads down: at the default -150 the last line lies 750 below top.
void CTabTrack::DrawTabBar(int bar, CDC* dc, int x, int y, BOOL ruler, float scale, BOOL keyChange) {
  CBarInfo2* b = Bar(bar);
  if (!b || !dc) return;
  const CBarGeometry g = CBarGeometry::Of(*b, bar, x, y, scale, keyChange, nullptr, GetNotationStaff().IsShown());
  const int sp = m_stringSpacing;
  const int top = y - m_fretTextHalfHeight;
  const int bottom = top + 5 * sp;
  const float t = g.tickScale;
  const bool stems = GetTabStaff().AreStemsShown();

  dc->SetTextAlign(TA_CENTER | TA_TOP);
  CPen greyPen(PS_SOLID, kPenWidth, kGrey);
  CBrush greyBrush;
  greyBrush.CreateSolidBrush(kGrey);
  CPen* startPen = dc->GetCurrentPen();
  CBrush* startBrush = dc->GetCurrentBrush();

  for (int j = 0; j < 6; ++j) Line(dc, x, top + j * sp, g.right, top + j * sp);

  CFont localRest, localBeam;
  // Build runs here and not while members are added, because the group is complete only when
  // BeamRegrouper hands it over.
  auto drawGroup = [&](CBeamGroup* group) {
    if (!stems) return;
    CFont* old = dc->SelectObject(SongFont(m_pDoc, ISongFonts::kFontMusic400, localBeam));
    group->Build();
    group->AdjustTabStems();
    group->DrawTab(dc, t);
    if (old) dc->SelectObject(old);
  };
  for (int v = 0; v < kEditedVoices; ++v) {
    const int grey = ColourVoice(m_pHost, v, dc, true, &greyPen, &greyBrush, startPen, startBrush);
    const CEventList& list = m_voices[v];
    const int first = b->FindFirstEvent(m_index, v);
    if (first < 0) continue;
    BeamRegrouper groups;
    // The loop ends at the first event that starts at or after the bar's end; one that starts
    // inside and lasts longer is still drawn here.
    for (std::size_t i = static_cast<std::size_t>(first); i < list.size() && list[i]->GetStartTick() < g.endTick; ++i) {
      CEvent2* e = list[i].get();
      // Comes before the test for hidden rests, so that a skipped rest still passes through the
      // regrouping.
      groups.Add(e, drawGroup);
      if (e->IsRest()) {
        if (m_hideRests[v]) continue;
        CFont* old = dc->SelectObject(SongFont(m_pDoc, ISongFonts::kFontMusic340, localRest));
        e->DrawTab(g.firstTickX, y, t, static_cast<int>(b->GetStartTick()), dc, grey);
        if (old) dc->SelectObject(old);
      } else {
        e->DrawTab(g.firstTickX, y, t, static_cast<int>(b->GetStartTick()), dc, grey);
      }
    }
    // A run still open at the bar's end is drawn as well.
    groups.Flush(drawGroup);
  }
  // The grey pen and brush are local, so they must be out of dc before they are destroyed; the
  // barlines below also need the starting pen.
  if (startPen) dc->SelectObject(startPen);
  if (startBrush) dc->SelectObject(startBrush);

  // At spacing -150 the first dot starts at y - 120 - 210 = y - 330 and the second two spacings
  // lower, at y - 630.
  const int dotsY = TruncToInt(y - 120 + 1.4 * sp);
  const CSize dotStep(0, 2 * sp);
  const int w = x + b->GetTimeSignatureWidth();
  LeftBarline(dc, b->GetLeftBarline(), w, top, bottom, CRect(w + 90, dotsY, w + 120, dotsY - 30), dotStep);
  dc->SetTextColor(kBlack);
  RightBarline(dc, b->GetRightBarline(), g.right, top, bottom,
               CRect(g.right - 110, dotsY, g.right - 80, dotsY - 30), dotStep);

  if (ruler) {
    const CString number = std::to_string(bar + 1);
    // At the view's top; x stays, as the view draws each bar from an origin of its own.
    const CPoint oldOrigin = dc->SetWindowOrg(dc->GetWindowOrg().x, 0);
    const int xt = g.firstTickX;
    // The text is centred on its x, so moving it left by its whole width leaves half a width free
    // before the tick: a number 100 wide spans xt - 150 to xt - 50.
    dc->TextOut(xt - dc->GetTextExtent(number).cx, 0, number);
    Line(dc, xt, -200, xt, -50);
    int numerator = 0, denominator = 0;
    b->GetTimeSignature(&numerator, &denominator);
    // A whole note is 480 ticks. In 4/4 with t at 2 a beat is 120 * 2 = 240 wide, which gives
    // short marks at 240, 480 and 720 after the long one at xt. A denominator of 0 or a step that
    // truncates to 0 gives no marks.
    const int d = denominator > 0 ? TruncToInt((480 / denominator) * t) : 0;
    for (int l = 1; l < numerator && d > 0; ++l) Line(dc, xt + l * d, -200, xt + l * d, -150);
    dc->SetWindowOrg(oldOrigin);
  }

  if (b->IsTimeSignatureShown()) {
    CFont font;
    MakeTimeSignatureFont(font, kTabTimeSignatureHeight);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextAlign(TA_BASELINE | TA_CENTER);
    const int cx = x + b->GetTimeSignatureWidth() / 2;
    dc->TextOut(cx, y - 490, b->GetNumeratorGlyphs());
    dc->TextOut(cx, y - 815, b->GetDenominatorGlyphs());
    if (old) dc->SelectObject(old);
    dc->SetTextAlign(TA_CENTER | TA_TOP);
  }

  if (!b->GetSymbols().IsEmpty()) {
    CFont local;
    CFont* old = dc->SelectObject(SongFont(m_pDoc, ISongFonts::kFontMusic320, local));
    // A symbol with track -1 appears on every track's tablature. Positions count ticks across and
    // steps of 15 down: a text at 120, 10 with t at 2 lands 240 right of g.firstTickX and 150
    // below y.
    for (const auto& s : b->GetSymbols())
      if (s->GetTrack() == m_index || s->GetTrack() == -1) s->Draw(dc, g.firstTickX, y, t, -15.0f);
    if (old) dc->SelectObject(old);
  }
}

// Follows the same course as DrawTabBar without ruler, symbols and stem switch. Five lines at 120
// apart make the staff 480 high, and finished beam groups are drawn in every case.
void CTabTrack::DrawNotationBar(int bar, CDC* dc, int x, int y, int, float scale, BOOL keyChange) {
  CBarInfo2* b = Bar(bar);
  if (!b || !dc) return;
  const CBarGeometry g = CBarGeometry::Of(*b, bar, x, y, scale, keyChange, dc, false);
  const int top = y, bottom = y - 480;
  const float t = g.tickScale;
  CPen* startPen = dc->GetCurrentPen();
  CBrush* startBrush = dc->GetCurrentBrush();
  dc->SetTextAlign(TA_BASELINE | TA_CENTER);
  CPen greyPen(PS_SOLID, kPenWidth, kGrey);
  CBrush greyBrush;
  greyBrush.CreateSolidBrush(kGrey);

  for (int j = 0; j < 5; ++j) Line(dc, x, y - 120 * j, g.right, y - 120 * j);

  CFont localRest, localHead, localBeam;
  auto drawGroup = [&](CBeamGroup* group) {
    CFont* old = dc->SelectObject(SongFont(m_pDoc, ISongFonts::kFontMusic400, localBeam));
    group->Build();
    group->DrawNotation(dc, t);
    if (old) dc->SelectObject(old);
  };
  for (int v = 0; v < kEditedVoices; ++v) {
    // The starting pen and brush are passed for the voice being edited, because the previous voice
    // may have left the grey ones selected.
    const int grey = ColourVoice(m_pHost, v, dc, false, &greyPen, &greyBrush, startPen, startBrush);
    const CEventList& list = m_voices[v];
    const int first = b->FindFirstEvent(m_index, v);
    // A voice without events here leaves the other voice to be drawn.
    if (first < 0) continue;
    BeamRegrouper groups;
    for (std::size_t i = static_cast<std::size_t>(first); i < list.size() && list[i]->GetStartTick() < g.endTick; ++i) {
      CEvent2* e = list[i].get();
      groups.Add(e, drawGroup);
      if (e->IsRest() && m_hideRests[v]) continue;
      CFont* old = dc->SelectObject(e->IsRest() ? SongFont(m_pDoc, ISongFonts::kFontMusic340, localRest)
                                                : SongFont(m_pDoc, ISongFonts::kFontMusic460, localHead));
      e->DrawNotation(g.firstTickX, y, t, static_cast<int>(b->GetStartTick()), dc, grey);
      if (old) dc->SelectObject(old);
    }
    groups.Flush(drawGroup);
  }
  if (startPen) dc->SelectObject(startPen);
  if (startBrush) dc->SelectObject(startBrush);

  const int w = x + b->GetTimeSignatureWidth();
  // The dots are centred at y - 180 and y - 300, in the two spaces beside the middle line at y -
  // 240.
  LeftBarline(dc, b->GetLeftBarline(), w, top, bottom, CRect(w + 90, y - 165, w + 120, y - 195), CSize(0, -120));
  // The last voice may have left the text colour grey.
  dc->SetTextColor(kBlack);
  RightBarline(dc, b->GetRightBarline(), g.right, top, bottom, CRect(g.right - 120, y - 165, g.right - 90, y - 195),
               CSize(0, -120));

  if (b->IsTimeSignatureShown()) {
    CFont font;
    MakeTimeSignatureFont(font, kNotationTimeSignatureHeight);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextAlign(TA_BASELINE | TA_CENTER);
    const int cx = x + g.keyWidth + b->GetTimeSignatureWidth() / 2;
    // The numerator stands on the middle staff line, the denominator on the bottom one.
    dc->TextOut(cx, y - 240, b->GetNumeratorGlyphs());
    dc->TextOut(cx, y - 480, b->GetDenominatorGlyphs());
    if (old) dc->SelectObject(old);
    dc->SetTextAlign(TA_CENTER | TA_TOP);
  }
}

void CTabTrack::DrawPianoRollLane(int bar, CDC* dc, int x, int y, float scale) {
  CBarInfo2* b = Bar(bar);
  // The length is a divisor below, so a bar without length is not drawn.
  if (!b || !dc || b->GetLength() <= 0) return;
  // Drawing units per tick: a bar 2400 wide and 480 long at scale 1 gives 5.
  const float t = static_cast<float>(b->GetWidth()) * scale / static_cast<float>(b->GetLength());
  const int w = TruncToInt(static_cast<float>(b->GetWidth()) * scale);
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  Line(dc, x + w, y - 100, x + w, y - 1050);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  CBrush* startBrush = dc->GetCurrentBrush();
  CBrush second;
  second.CreateSolidBrush(kSecondVoiceCell);
  for (int v = 0; v < kEditedVoices; ++v) {
    // Voice 1 uses the brush found in dc; voice 2 gets its own and, drawn later, lies on top where
    // cells overlap.
    if (v == 1) dc->SelectObject(&second);
    const int first = b->FindFirstEvent(m_index, v);
    if (first < 0) continue;
    const CEventList& list = m_voices[v];
    for (std::size_t i = static_cast<std::size_t>(first); i < list.size() && list[i]->GetStartTick() < b->GetEndTick(); ++i)
      if (!list[i]->IsRest()) list[i]->DrawPianoRoll(x, y, t, static_cast<int>(b->GetStartTick()), dc);
  }
  if (startBrush) dc->SelectObject(startBrush);
  if (oldPen) dc->SelectObject(oldPen);
}

void CTabTrack::DrawVelocityLane(int bar, CDC* dc, int x, int y, int height, float scale) {
  CBarInfo2* b = Bar(bar);
  if (!b || !dc || b->GetLength() <= 0) return;
  const int w = TruncToInt(static_cast<float>(b->GetWidth()) * scale);
  const float t = static_cast<float>(b->GetWidth()) * scale / static_cast<float>(b->GetLength());
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  CPen lane(PS_SOLID, kPenWidth, kLaneLine);
  CPen current(PS_SOLID, kPenWidth, kCurrentVelocity);
  CPen other(PS_SOLID, kPenWidth, kGrey);
  // The first SelectObject returns the starting pen, which goes back at the end because all three
  // pens here are local.
  CPen* startPen = dc->SelectObject(&lane);
  Line(dc, x + w, y, x + w, y + height);
  // Without a host the first voice counts as current.
  const int currentVoice = m_pHost ? m_pHost->GetCurrentVoice() : 0;
  for (int v = 0; v < kEditedVoices; ++v) {
    dc->SelectObject(v == currentVoice ? &current : &other);
    const int first = b->FindFirstEvent(m_index, v);
    if (first < 0) continue;
    const CEventList& list = m_voices[v];
    for (std::size_t i = static_cast<std::size_t>(first); i < list.size() && list[i]->GetStartTick() < b->GetEndTick(); ++i)
      if (!list[i]->IsRest()) list[i]->DrawVelocity(x, y, t, height, static_cast<int>(b->GetStartTick()), dc);
  }
  if (startPen) dc->SelectObject(startPen);
}
