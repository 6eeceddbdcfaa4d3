/*
 * Draws the song's staves bar by bar, scrolls and zooms them, and turns mouse gestures into
 * selections and play ranges. Relayout passes the current first bar, zoom and scroll to the layout
 * and takes back the clamped first bar; drawing, hit tests and caret placement then read that
 * layout. A paint of the whole window is remembered as a picture, so that a horizontal scroll can
 * shift its pixels and draw just the differing areas. Where that isn't possible, the views are
 * repainted. The play cursor, drag guide and caret are laid over the bars afterwards.
 */
#include "views/score_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>

#include "midi/midi_output.h"
#include "model/bar_geometry.h"
#include "model/document.h"
#include "model/note.h"
#include "model/repeat.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "platform/gdi/dc.h"
#include "views/fret_view.h"
#include "views/pane_support.h"

QVX_IMPLEMENT_DYNCREATE(CQVX20View)

namespace {
constexpr int kPenWidth = 10;
constexpr int kLoopPenWidth = 30;
constexpr int kLoopLineLength = 10000;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBand = RGB(192, 192, 192);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kCurrentTrackName = 0xC800C8;
constexpr unsigned char kTrebleClef = 178;
constexpr int kClefX = 220, kTabLettersX = 350;
constexpr int kMinZoom = 10, kMaxZoom = 1000;
constexpr int kCaretScrollLeft = 40;  // pixels: a caret nearer the left edge pages back
constexpr int kNameStrip = 60;        // pixels of the track-name strip
constexpr int kWheelStep = 120;
using Columns = CQVX20View::Columns;
constexpr int kBandRows = CQVX20View::kBandRows;

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// Widens columns to hold others.
void Join(Columns* into, const Columns& more) {
  if (more.Empty()) return;
  if (into->Empty()) *into = more;
  else *into = {std::min(into->left, more.left), std::max(into->right, more.right)};
}

// Notes the columns each call reaches, band by band, less shift.
class BandSink : public CBoundsSink {
public:
  BandSink(std::vector<Columns>* reach, int shift) : m_reach(reach), m_shift(shift) {}
  void Add(const CRect& box) override {
    if (box.IsRectEmpty() || box.bottom <= 0) return;
    // box.bottom is exclusive, so a box ending on a band's border doesn't count for the band
    // below, and rows above the window count for the first band. The shift subtracted below makes
    // a bar's columns relative to its left edge, so the record holds wherever the bar is drawn.
    const int first = std::max(0, box.top) / kBandRows, last = (box.bottom - 1) / kBandRows;
    if (static_cast<int>(m_reach->size()) <= last) m_reach->resize(static_cast<std::size_t>(last) + 1);
    for (int i = first; i <= last; ++i) Join(&(*m_reach)[static_cast<std::size_t>(i)], {box.left - m_shift, box.right - m_shift});
  }

private:
  std::vector<Columns>* m_reach;
  int m_shift;
};

void Widen(std::vector<Columns>* into, const std::vector<Columns>& from) {
  if (into->size() < from.size()) into->resize(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) Join(&(*into)[i], from[i]);
}

// Whether a reach placed at x meets one of the rectangles.
bool Reaches(const std::vector<Columns>& reach, int x, const std::vector<CRect>& areas) {
  for (std::size_t i = 0; i < reach.size(); ++i) {
    if (reach[i].Empty()) continue;
    const CRect r(x + reach[i].left, static_cast<int>(i) * kBandRows, x + reach[i].right,
                  static_cast<int>(i + 1) * kBandRows);
    for (const CRect& a : areas)
      if (r.left < a.right && a.left < r.right && r.top < a.bottom && a.top < r.bottom) return true;
  }
  return false;
}

qint64 NowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}
}  // namespace

CQVX20View::CQVX20View() {
  setMinimumSize(0, 0);
  setFocusPolicy(Qt::StrongFocus);
  RegisterPrintCommands();
  RegisterEditCommands();
  m_hbar = new QScrollBar(Qt::Horizontal, this);
  m_vbar = new QScrollBar(Qt::Vertical, this);
  m_hbar->setRange(0, 99);
  m_vbar->setRange(0, kVScrollMax);
  m_vbar->setSingleStep(kVScrollLine);
  m_vbar->setPageStep(kVScrollPage);
  m_hbar->setSingleStep(1);
  m_hbar->setPageStep(3);
  m_hbar->installEventFilter(this);
  // Qt emits actionTriggered with the slider position moved but the value not yet changed.
  // OnHScroll picks the bar by its own steps, and putting the slider position back to that bar at
  // the end keeps Qt's own step from being applied as well.
  connect(m_hbar, &QAbstractSlider::actionTriggered, this, [this](int action) {
    if (m_syncing) return;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: OnHScroll(HScroll::LineRight); break;
      case QAbstractSlider::SliderSingleStepSub: OnHScroll(HScroll::LineLeft); break;
      case QAbstractSlider::SliderPageStepAdd: OnHScroll(HScroll::PageRight); break;
      case QAbstractSlider::SliderPageStepSub: OnHScroll(HScroll::PageLeft); break;
      case QAbstractSlider::SliderMove: OnHScroll(HScroll::ThumbTrack, m_hbar->sliderPosition()); break;
      default: return;
    }
    m_hbar->setSliderPosition(m_firstVisibleBar);
  });
  connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) {
    if (!m_syncing) OnVScroll(v);
  });
  // The flash time covers one on and one off phase, so half of it is one toggle: 1000 ms give 500.
  // The floor of 100 keeps the timer from firing without pause where the system reports 0 for no
  // blinking.
  m_caretBlink.setInterval(std::max(100, QApplication::styleHints()->cursorFlashTime() / 2));
  connect(&m_caretBlink, &QTimer::timeout, this, [this] {
    m_caretBlinkOn = !m_caretBlinkOn;
    InvalidateCaret();
  });
  m_commandMap.On(cmd::ZoomIn, [this] { OnZoom(cmd::ZoomIn); });
  m_commandMap.On(cmd::ZoomOut, [this] { OnZoom(cmd::ZoomOut); });
  m_commandMap.On(cmd::ActualSize, [this] { OnZoom(cmd::ActualSize); });

  LOGFONT lf;
  lf.SetFaceName("Times New Roman");
  // A negative height asks for the character height without the internal leading. It is in logical
  // units, so the digits grow with the zoom.
  lf.lfHeight = -210;
  lf.lfWidth = 75;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = 1;
  lf.lfOutPrecision = 2;
  lf.lfClipPrecision = 1;
  m_tabFont.CreateFontIndirect(&lf);
}



CQVX20Doc* CQVX20View::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

CSize CQVX20View::GetClientSize() const {
  const int w = width() - (m_vbar->isVisible() ? m_vbar->width() : 0);
  const int h = height() - (m_hbar->isVisible() ? m_hbar->height() : 0);
  return CSize(std::max(0, w), std::max(0, h));
}

const CScoreLayout& CQVX20View::Relayout() {
  // Compute limits the first bar to the song, and the result is stored back so that later page
  // steps start from the bar that was laid out. Without a document the last layout stays.
  if (CQVX20Doc* doc = GetSong()) {
    m_layout.Compute(*doc, m_firstVisibleBar, GetClientSize(), GetMapping(), m_fretHalfHeight);
    m_firstVisibleBar = m_layout.GetFirstVisibleBar();
  }
  return m_layout;
}

// ---- bars and scrolling

void CQVX20View::SetFirstVisibleBar(int bar) { m_firstVisibleBar = std::clamp(bar, 0, std::max(0, m_lastBar)); }

void CQVX20View::SetLastBar(int bar) {
  // The last bar comes from the document's present count, 0 for an empty or missing song.
  // SetFirstVisibleBar clamps against it, so callers refresh it before moving, or bars added since
  // would stay out of reach.
  const CQVX20Doc* doc = GetSong();
  const int songLast = doc ? std::max(0, doc->GetBarCount() - 1) : 0;
  m_lastBar = std::clamp(bar, 0, songLast);
}

void CQVX20View::ScrollToBar(int bar) {
  SetLastBar(GetSong() ? GetSong()->GetBarCount() - 1 : 0);
  SetFirstVisibleBar(bar);
  SyncScrollBars();
  UpdateAllViews(static_cast<LPARAM>(UpdateHint::Transport));
}

void CQVX20View::OnHScroll(HScroll code, int pos) {
  // The kept band rectangle is in device pixels and would lie over other notes once the bars move.
  m_tracker.m_rect = CRect();
  SetLastBar(GetSong() ? GetSong()->GetBarCount() - 1 : 0);
  const int max = m_lastBar;
  int step = 0;
  switch (code) {
    case HScroll::LineLeft: step = m_firstVisibleBar > 0 ? -1 : 0; break;
    case HScroll::LineRight: step = m_firstVisibleBar < max ? 1 : 0; break;
    // A page is three bars however many are visible; the clamp absorbs the excess, so PageLeft
    // from bar 1 asks for -2 and gets 0.
    case HScroll::PageLeft: step = -3; break;
    case HScroll::PageRight: step = 3; break;
    case HScroll::ThumbPosition:
    case HScroll::ThumbTrack:
      SetFirstVisibleBar(pos);
      SyncScrollBars();
      ScrollOrRedraw();
      return;
  }
  if (step == 0) return;
  SetFirstVisibleBar(m_firstVisibleBar + step);
  SyncScrollBars();
  ScrollOrRedraw();
  // The caret keeps its tick while its pixel place changes. It is set after the bars have moved
  // and without scrolling, since paging to it would undo the step just made.
  if (CQVX20Doc* doc = GetSong(); doc && doc->IsEditing()) SetCaret(m_caretString, doc->GetInsertTick(), m_caretTrack, false);
}

bool CQVX20View::OnScrollBy(int bars, bool doScroll) {
  if (!doScroll) return false;
  SetLastBar(GetSong() ? GetSong()->GetBarCount() - 1 : 0);
  const int before = m_firstVisibleBar;
  SetFirstVisibleBar(m_firstVisibleBar + bars);
  // Nothing is redrawn at either end of the song, yet the result is true all the same. A caller
  // that must know whether bars moved compares the first visible bar itself, as mouseMoveEvent
  // does.
  if (m_firstVisibleBar != before) {
    // As a scroll bar step: the piano roll and velocity lane follow, the caret stays on its tick.
    SyncScrollBars();
    ScrollOrRedraw();
    if (CQVX20Doc* doc = GetSong(); doc && doc->IsEditing()) SetCaret(m_caretString, doc->GetInsertTick(), m_caretTrack, false);
  }
  return true;
}

void CQVX20View::ScrollOrRedraw() {
  // MovePicture paints this view itself when it succeeds. Passing this as the sender then keeps
  // the view out of the round, as in MFC; its OnUpdate would drop the picture that the next scroll
  // needs.
  if (!MovePicture()) {
    UpdateAllViews(static_cast<LPARAM>(UpdateHint::RedrawAll));
    return;
  }
  // The picture moved: the other views follow.
  if (CQVX20Doc* doc = GetSong()) doc->UpdateAllViews(this, static_cast<LPARAM>(UpdateHint::RedrawAll));
}

void CQVX20View::OnVScroll(int position) {
  const int v = std::clamp(position, 0, kVScrollMax);
  if (v == m_vscroll) return;
  m_vscroll = v;
  ForgetPicture();  // what is known of the picture lies in bands of rows
  SyncScrollBars();
  Invalidate();
}

void CQVX20View::SyncScrollBars() {
  // Setting a range or value can emit signals at once. The flag makes the two handlers connected
  // in the constructor ignore them, so an update from code isn't taken for one from the user.
  m_syncing = true;
  m_hbar->setRange(0, std::max(0, m_lastBar));
  m_hbar->setValue(m_firstVisibleBar);
  m_vbar->setValue(m_vscroll);
  m_syncing = false;
}

void CQVX20View::UpdateAllViews(LPARAM hint) {
  if (CQVX20Doc* doc = GetSong()) doc->UpdateAllViews(nullptr, hint);
  else OnUpdate(nullptr, hint, nullptr);
}

// ---- zoom

void CQVX20View::SetZoom(int zoom) {
  const int z = std::clamp(zoom, kMinZoom, kMaxZoom);
  // The remembered reaches are pixel columns at one zoom and mean nothing at another.
  if (z != m_zoom) ForgetPicture();
  m_zoom = z;
}

void CQVX20View::OnZoom(UINT command) {
  // The caret is hidden while the layout still holds the old zoom, so the rectangle repainted is
  // the one it occupied.
  ShowInsertCaret(false);
  // The steps are in integers: 100 zooms in to 133, and 133 zooms out to 99. SetZoom holds the
  // result between 10 and 1000.
  if (command == cmd::ZoomIn) SetZoom(m_zoom * 4 / 3);
  else if (command == cmd::ZoomOut) SetZoom(m_zoom * 3 / 4);
  else SetZoom(kDefaultZoom);
  UpdateAllViews(static_cast<LPARAM>(UpdateHint::RedrawAll));
  UpdateCaretShape();
  if (CQVX20Doc* doc = GetSong(); doc && doc->IsEditing())
    SetCaret(m_caretString, doc->GetInsertTick(), doc->GetCurrentTrackIndex(), true);
}

// ---- caret

int CQVX20View::SetCaret(int string, int tick, int track, bool scroll) {
  CQVX20Doc* doc = GetSong();
  if (!doc || doc->GetTrackCount() == 0) return 0;
  m_caretTick = tick;
  if (string > -1) m_caretString = string;
  m_caretTrack = std::clamp(track, 0, doc->GetTrackCount() - 1);
  SetLastBar(doc->GetBarCount() - 1);
  Relayout();
  CPoint p = m_layout.CaretPosition(m_caretString, m_caretTick, m_caretTrack);
  if (scroll) {
    // Pages by the visible bar count until the caret shows: a caret several pages away (a
    // paste far from the view) is brought into view, not only one page nearer.
    const int start = m_firstVisibleBar;
    int direction = 0;  // once paging one way it never turns back (a window narrower than a bar)
    // With four whole bars of equal width visible, a caret in bar 9 takes the view from bar 0 to 4
    // and then 8. The layout is made again after each page, since the number of whole bars can
    // differ, and the number of steps is bounded by the song's bars.
    for (int steps = 0; steps <= doc->GetBarCount(); ++steps) {
      const int page = std::max(1, m_layout.GetVisibleBarCount());
      int bar = m_firstVisibleBar;
      // A tick before the first visible bar stands at the bars' left x, which lies right of
      // the 40 pixels once a key signature or a larger zoom widens the staff's start.
      const CBarInfo2* first = doc->GetBarAt(m_firstVisibleBar);
      const bool before = first && m_caretTick < static_cast<int>(first->GetStartTick());
      if (p.x > GetClientSize().cx) bar = std::min(m_firstVisibleBar + page, m_lastBar);
      else if (p.x < kCaretScrollLeft || before) bar = std::max(m_firstVisibleBar - page, 0);
      const int way = bar > m_firstVisibleBar ? 1 : bar < m_firstVisibleBar ? -1 : 0;
      if (way == 0 || way == -direction) break;
      direction = way;
      SetFirstVisibleBar(bar);
      Relayout();
      p = m_layout.CaretPosition(m_caretString, m_caretTick, m_caretTrack);
    }
    if (m_firstVisibleBar != start) {
      SyncScrollBars();
      Invalidate();
    }
  }
  // The old place is marked for repainting before m_caretPos changes; otherwise the last caret
  // would stay on the screen.
  InvalidateCaret();
  m_caretPos = p;
  ShowInsertCaret(true);
  return 1;
}

void CQVX20View::UpdateCaretShape() {
  const CQVX20Doc* doc = GetSong();
  ShowInsertCaret(doc && doc->IsEditing());
}

void CQVX20View::ShowInsertCaret(bool show) {
  // Asking for the present state again does nothing, except that a shown caret whose timer has
  // stopped is started anew.
  if (show == m_caretShown && (!show || m_caretBlink.isActive())) return;
  // GetCaretRect is empty while the caret is hidden, so this call covers hiding and the one at the
  // end covers showing.
  InvalidateCaret();
  m_caretShown = show;
  m_caretBlinkOn = true;
  if (show) m_caretBlink.start();
  else m_caretBlink.stop();
  InvalidateCaret();
}

CRect CQVX20View::GetCaretRect() const {
  if (!m_caretShown) return CRect();
  const CSize s = m_layout.CaretSize();
  return CRect(m_caretPos.x, m_caretPos.y, m_caretPos.x + s.cx, m_caretPos.y + s.cy);
}

void CQVX20View::InvalidateCaret() {
  const CRect r = GetCaretRect();
  if (!r.IsRectEmpty()) update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void CQVX20View::PointToEditPosition(CPoint* point, int* bar, int* tick, int* string) {
  // The caller must have a current layout. The string under the point becomes the caret's string
  // even when no result for it is wanted, and the three result pointers may be null.
  const int s = m_layout.StringAtPoint(*point);
  m_caretString = s;
  const int t = m_layout.TrackAtPoint(*point);
  const int tabOffset = t >= 0 ? m_layout.GetTracks()[static_cast<std::size_t>(t)].tabOffset : 0;
  if (string) *string = s;
  if (bar) *bar = m_layout.BarAtPoint(*point);
  if (tick) *tick = m_layout.TickAtPoint(*point);
  // The y comes back on the string's line, counted from the track's origin: string 2 with a
  // tabOffset of -1000 gives -1300.
  point->y = tabOffset - 150 * s;
}

// ---- selection

bool CQVX20View::IsSelectTool() const {
  IEditorContext* editor = GetEditor();
  return editor && editor->GetToolKind() == ToolKind::Select;
}

int CQVX20View::SelectInRect(const CRect& deviceRect, int remove) {
  CQVX20Doc* doc = GetSong();
  if (!doc || !IsSelectTool()) return 0;
  Relayout();
  const CPoint tl = m_layout.GetMapping().ToLogical(deviceRect.TopLeft());
  const CPoint br = m_layout.GetMapping().ToLogical(deviceRect.BottomRight());
  // From here on x is in ticks and y in tenths of a string spacing. Corners in different tracks
  // count from different first lines, so top can exceed bottom until NormalizeRect swaps them.
  CRect range(m_layout.TickAtPoint(tl), m_layout.TabPositionAtPoint(tl), m_layout.TickAtPoint(br),
              m_layout.TabPositionAtPoint(br));
  range.NormalizeRect();
  int hits = 0;

  // Symbols on the bars, last drawn first.
  const int barLeft = std::min(m_layout.BarAtPoint(tl), m_layout.BarAtPoint(br));
  const int barRight = std::max(m_layout.BarAtPoint(tl), m_layout.BarAtPoint(br));
  for (int b = barLeft; b <= barRight; ++b) {
    CBarInfo2* bar = doc->GetBarAt(b);
    if (!bar) continue;
    CRect rel = range;
    // Symbol positions count from their bar, so the range is moved instead: for a bar starting at
    // 960, ticks 1000 to 1200 become 40 to 240.
    rel.OffsetRect(-static_cast<int>(bar->GetStartTick()), 0);
    // Going backwards keeps the indexes still to come valid when RemoveSymbol takes one out.
    for (int i = bar->GetSymbols().GetCount() - 1; i >= 0; --i) {
      CQVXSymbol* s = bar->GetSymbols().GetAt(i);
      if (!rel.PtInRect(s->GetPosition(FALSE))) continue;
      ++hits;
      if (remove) bar->RemoveSymbol(s);
      else doc->SelectSymbol(s, 0);
    }
  }

  // Notes, per track and voice.
  auto* fret = dynamic_cast<CFretView*>(doc->FindFretView());
  const int firstTrack = std::min(m_layout.TrackAtPoint(tl), m_layout.TrackAtPoint(br));
  const int lastTrack = std::max(m_layout.TrackAtPoint(tl), m_layout.TrackAtPoint(br));
  const int voice = doc->GetCurrentVoice();
  const CBarInfo2* left = doc->GetBarAt(barLeft);
  for (int t = std::max(0, firstTrack); t <= lastTrack && left; ++t) {
    auto* track = dynamic_cast<CTabTrack*>(doc->GetTrack(t));
    if (!track) continue;
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      if (voice != CTrackHost::kAllVoices && v != voice) continue;
      // The band's lines are measured again for this track, because the vertical distance from a
      // corner to the first tablature line differs from track to track.
      m_selectionRange = CRect(range.left, m_layout.TabPositionAtPoint(tl, t), range.right,
                               m_layout.TabPositionAtPoint(br, t));
      m_selectionRange.NormalizeRect();
      CRect band = m_selectionRange;
      band.bottom -= 7;  // a string's line counts once 0.7 of a spacing lies above the edge
      const int first = left->FindFirstEvent(t, v);
      const CEventList* list = track->GetVoice(v);
      if (first < 0 || !list) continue;
      // The scan begins at the left bar's first event and stops at the first one starting at or
      // past the right edge, which relies on the voice being ordered by start tick.
      for (std::size_t i = static_cast<std::size_t>(first);
           i < list->size() && static_cast<int>((*list)[i]->GetStartTick()) < range.right; ++i) {
        CEvent2* e = (*list)[i].get();
        const int at = e->GetDisplayTick();
        if (!(band.left < at && at < band.right)) continue;
        ++hits;
        if (!e->SelectNotesInRect(1, &band)) continue;
        e->SetTrackIndex(t);
        doc->AddToEventSelection(e);
        if (fret) fret->ShowEventNotes(e, 1);
      }
    }
  }
  return hits;
}

void CQVX20View::SelectPlayRegion(int left, int top, int right, int bottom, bool highlightOnly) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  // The play list holds plain pointers to events that the voices' smart pointers hold, so it is
  // emptied before it is filled anew; highlightOnly leaves it as it is.
  if (!highlightOnly) doc->GetPlayList().clear();
  m_selectionRange = CRect(left, top, right, bottom);
  m_selectionRange.NormalizeRect();
  const CRect& r = m_selectionRange;
  // A negative left tick is raised to 0, and a failed search falls back to bar 0, so the scan has
  // a bar to start from unless the song is empty.
  const int barIndex = std::max(0, doc->FindBarAtTick(static_cast<std::uint32_t>(std::max(0, r.left))));
  const CBarInfo2* bar = doc->GetBarAt(barIndex);
  auto* fret = dynamic_cast<CFretView*>(doc->FindFretView());
  auto inside = [&r](CPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; };
  CClientDC dc(this);
  OnPrepareDC(&dc, nullptr);
  dc.SelectObject(&m_tabFont);
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 255));
  for (int t = 0; t < doc->GetTrackCount() && bar; ++t) {
    auto* track = dynamic_cast<CTabTrack*>(doc->GetTrack(t));
    if (!track) continue;
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      const int first = bar->FindFirstEvent(t, v);
      const CEventList* list = track->GetVoice(v);
      if (first < 0 || !list) continue;
      for (std::size_t i = static_cast<std::size_t>(first);
           i < list->size() && static_cast<int>((*list)[i]->GetStartTick()) < r.right; ++i) {
        CEvent2* e = (*list)[i].get();
        e->SetIndex(static_cast<int>(i));
        CRect box;
        e->GetBoundingRect(&box);
        if (!inside(box.TopLeft()) || !inside(box.BottomRight())) continue;
        if (!highlightOnly) doc->GetPlayList().push_back(e);
        for (int n = 0; n < e->GetNoteCount(); ++n) e->GetNoteAt(n)->DrawFretText(&dc);
        if (fret) fret->ShowEventNotes(e, 0);
      }
    }
  }
  IEditorContext* editor = GetEditor();
  if (CMidiOutput* out = editor ? editor->GetMidiOutput() : nullptr) {
    out->Stop();
    out->Open();
  }
  doc->PreparePlayback();
  doc->SetTempo(doc->GetTempo());
}

// ---- hints

CRect CQVX20View::HintRegion(LPARAM hint, CSize client, int nameRight) {
  // A change of the current track repaints the left strip alone: with names reaching to column 95
  // it is 95 wide, with shorter ones 60.
  switch (static_cast<UpdateHint>(hint)) {
    // The names are drawn from x = 200 twips on and may reach past the marker strip.
    case UpdateHint::CurrentTrack: return CRect(0, 0, std::max(kNameStrip, nameRight), client.cy);
    default: return CRect(0, 0, client.cx, client.cy);
  }
}

void CQVX20View::OnUpdate(CViewLink*, LPARAM hint, CObject*) {
  // The song or its showing changed: what a scroll knew of the bars is drawn anew.
  ForgetPicture();
  // Editing switched: the caret comes or goes with it.
  if (static_cast<UpdateHint>(hint) == UpdateHint::Editing) {
    UpdateCaretShape();
    if (CQVX20Doc* doc = GetSong(); doc && doc->IsEditing())
      SetCaret(m_caretString, doc->GetInsertTick(), doc->GetCurrentTrackIndex(), false);
  }
  CSize client(width(), height());
  const CRect r = HintRegion(hint, client, m_nameRight);
  Invalidate(&r);
}

// ---- CView

void CQVX20View::OnInitialUpdate() {
  m_firstVisibleBar = 0;
  m_vscroll = 0;
  SetLastBar(GetSong() ? GetSong()->GetBarCount() - 1 : 0);
  SyncScrollBars();
  CView::OnInitialUpdate();
}

void CQVX20View::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  if (!info) GetMapping().Prepare(dc);
}

void CQVX20View::OnDraw(CDC* dc) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  SetLastBar(doc->GetBarCount() - 1);
  if (m_hbar->maximum() != m_lastBar) SyncScrollBars();
  // The tablature font's half height places the fret digits on their lines.
  {
    CFont* old = dc->SelectObject(&m_tabFont);
    TEXTMETRIC tm{};
    if (dc->GetTextMetrics(&tm) && tm.tmHeight > 0) m_fretHalfHeight = tm.tmHeight / 2;
    if (old) dc->SelectObject(old);
  }
  Relayout();
  // A paint of the whole window is a picture a scroll may move.
  const std::optional<CRect> clip = dc->GetState().clip;
  // A clipped paint, a scroll's areas or a measuring run touches part of the window or none of it,
  // and must not be recorded as a full picture.
  const bool whole = !m_drawAreas && !m_measuring &&
                     (!clip || (clip->left <= 0 && clip->top <= 0 && clip->right >= width() && clip->bottom >= height()));
  CUnionBounds band;
  Reach fixed;
  BandSink fixedSink(&fixed, 0);
  // What the calls reach is noted while parts are drawn; a scroll measures a whole
  // picture's reach when it first needs it, so whole paints go without.
  const bool boundable = dc->SetBoundsSink(nullptr);
  m_bounded = boundable && !whole;
  if (m_bounded) dc->SetBoundsSink(&band);
  CGdiObject* oldBrush = dc->SelectStockObject(BLACK_BRUSH);
  dc->SetBkMode(TRANSPARENT);
  const int right = m_layout.GetClientRight();
  // The band and its line go to a sink of their own. They look alike along their length, so
  // MovePicture has to redraw just their moved end.
  dc->FillSolidRect(CRect(0, CScoreMapping::kTopY, right, CScoreLayout::kBandBottom), kBand);
  {
    CPen pen(PS_SOLID, kPenWidth, kBlack);
    CPen* old = dc->SelectObject(&pen);
    Line(dc, 0, 0, right, 0);
    if (old) dc->SelectObject(old);
  }
  // DrawBar puts a sink of its own in place for one bar and then goes back to m_boundsSink, so
  // clef, key, names and staff starts gather in fixed, apart from the bars.
  m_boundsSink = m_bounded ? &fixedSink : nullptr;
  if (m_bounded) dc->SetBoundsSink(&fixedSink);
  m_nameRight = 0;
  const auto& tracks = m_layout.GetTracks();
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (tracks[t].notation) DrawNotationStaff(dc, static_cast<int>(t), tracks[t].notationY);
    if (tracks[t].tab) DrawTabStaff(dc, static_cast<int>(t), tracks[t].tabY);
  }
  if (m_bounded) dc->SetBoundsSink(nullptr);
  m_boundsSink = nullptr;
  if (m_tracker.m_nStyle != 0) {
    dc->SelectStockObject(BLACK_PEN);
    m_tracker.Draw(dc);
  }
  if (doc->IsLoopPlay()) DrawLoopMarkers(dc);
  if (oldBrush) dc->SelectObject(oldBrush);

  // A measuring run stores the fixed part when asked and leaves, so the remembered bars and scroll
  // position stay those of the picture on the screen.
  if (m_measuring) {
    if (m_measureFixed) {
      m_picture.fixed = fixed;
      m_picture.band = band.Box();
      m_picture.measured = true;
    }
    return;
  }
  if (!boundable) {
    ForgetPicture();
    return;
  }
  if (!whole && m_picture.measured) Widen(&m_picture.fixed, fixed);
  if (whole) {
    // Tracker and loop markers are drawn over the bars where they stand: such a picture is
    // drawn again whole.
    m_picture.valid = m_tracker.m_nStyle == 0 && !doc->IsLoopPlay();
    m_picture.first = m_layout.GetFirstVisibleBar();
    m_picture.zoom = m_zoom;
    m_picture.vscroll = m_vscroll;
    m_picture.barsLeft = m_layout.GetBarsLeft();
    const CBarInfo2* b = doc->GetBarAt(m_picture.first);
    m_picture.key = b && m_layout.GetKeyWidth() > 0 ? b->GetKeySignature() : nullptr;
    m_picture.size = CSize(width(), height());
    m_picture.bars = m_layout.GetBars();
  }
}

int CQVX20View::BarKey(int bar, int first) const {
  // A bar is drawn otherwise as the first one only where a key signature starts at it.
  const CQVX20Doc* doc = GetSong();
  const CBarInfo2* b = doc ? doc->GetBarAt(bar) : nullptr;
  // Two keys per bar give the two appearances separate records: bar 7 is 14, or 15 when it stands
  // first and a key starts at it.
  return bar * 2 + (bar == first && b && CBarGeometry::StartsKey(*b, bar) ? 1 : 0);
}

template <class Draw>
void CQVX20View::DrawBar(CDC* dc, const CScoreLayout::Bar& b, Draw&& draw) {
  const int key = BarKey(b.index, m_layout.GetFirstVisibleBar());
  if (m_measuring && std::find(m_measureBars.begin(), m_measureBars.end(), b.index) == m_measureBars.end()) return;
  if (m_drawAreas) {
    // The areas of a scroll: a bar known to stay out of them is left out.
    const auto known = m_barReach.find(key);
    if (known != m_barReach.end() && !Reaches(known->second, b.device, *m_drawAreas)) return;
  }
  std::optional<BandSink> sink;
  if (m_bounded) {
    // Indexing creates the entry even if the bar then draws nothing, and the empty record marks it
    // as measured.
    sink.emplace(&m_barReach[key], b.device);
    dc->SetBoundsSink(&*sink);
  }
  const int saved = dc->SaveDC();
  // Moving both origins makes logical b.x fall exactly on pixel b.device, so rounding inside the
  // bar is the same wherever it stands. Without it, a shifted bar could differ by a pixel from one
  // drawn fresh.
  dc->SetWindowOrg(b.x, dc->GetWindowOrg().y);
  dc->SetViewportOrg(b.device, dc->GetViewportOrg().y);
  draw();
  dc->RestoreDC(saved);
  if (m_bounded) dc->SetBoundsSink(m_boundsSink);
}

void CQVX20View::ForgetPicture() {
  // Reaches are dropped along with the picture because they were measured for the same song, zoom
  // and vertical scroll.
  m_picture.valid = false;
  m_picture.measured = false;
  m_picture.fixed.clear();
  m_barReach.clear();
}

void CQVX20View::MeasureBars(const std::vector<int>& bars, bool fixed) {
  // Drawn with every call left out: only the columns each would reach are noted.
  m_measureBars = bars;
  m_measureFixed = fixed;
  m_measuring = true;
  DrawAreasNow({});
  m_measuring = false;
  m_measureFixed = false;
  m_measureBars.clear();
}

bool CQVX20View::MovePicture() {
  CQVX20Doc* doc = GetSong();
  // Pixels can be reused while they still show the picture on record. The tracker and loop markers
  // stand over the bars and would be dragged along, so either of them rules the move out.
  if (!doc || !m_picture.valid || !IsPictureCurrent() || m_tracker.m_nStyle != 0 || doc->IsLoopPlay()) return false;
  if (m_picture.zoom != m_zoom || m_picture.vscroll != m_vscroll || m_picture.size != CSize(width(), height()))
    return false;
  const std::vector<CScoreLayout::Bar> before = m_picture.bars;
  const int beforeFirst = m_picture.first;
  // The reach of the picture as it stands is measured once, when a scroll first needs it.
  std::vector<int> unmeasured;
  for (const CScoreLayout::Bar& b : before)
    if (!m_barReach.count(BarKey(b.index, beforeFirst))) unmeasured.push_back(b.index);
  if (!unmeasured.empty() || !m_picture.measured) {
    // The old first bar is put back for the measuring run, because OnDraw lays out from
    // m_firstVisibleBar and must meet the bars on the screen. If the fixed part is still
    // unmeasured afterwards, the scroll falls back to a repaint.
    const int now = m_firstVisibleBar;
    m_firstVisibleBar = beforeFirst;
    MeasureBars(unmeasured, !m_picture.measured);
    m_firstVisibleBar = now;
    if (!m_picture.measured) return false;
  }
  Relayout();
  const CBarInfo2* firstBar = doc->GetBarAt(m_layout.GetFirstVisibleBar());
  const void* key = firstBar && m_layout.GetKeyWidth() > 0 ? firstBar->GetKeySignature() : nullptr;
  // Another key signature or another start of the bars changes the fixed part at the left, which
  // isn't moved, so the views are repainted.
  if (m_layout.GetBarsLeft() != m_picture.barsLeft || key != m_picture.key) return false;
  const std::vector<CScoreLayout::Bar>& after = m_layout.GetBars();
  const int first = m_layout.GetFirstVisibleBar();
  if (after.empty() || before.empty()) return false;
  // Every bar in both pictures moves by the same whole pixels.
  std::optional<int> shift;
  for (const CScoreLayout::Bar& a : after)
    for (const CScoreLayout::Bar& b : before)
      if (a.index == b.index) {
        // A bar at pixel 178 in the old picture and at 39 in the new one gives a shift of -139.
        // The other shared bars must agree, since their pixels are moved by one common distance.
        if (shift && *shift != a.device - b.device) return false;
        shift = a.device - b.device;
      }
  const int w = width(), h = height();
  // Without a shared bar there is nothing to reuse. A shift over half the width is turned down as
  // well: at 800 pixels, 400 is taken and 401 is not.
  if (!shift || *shift == 0 || std::abs(*shift) * 2 > w) return false;
  const int dx = *shift;

  std::vector<int> unknown;
  for (const CScoreLayout::Bar& a : after)
    if (!m_barReach.count(BarKey(a.index, first))) unknown.push_back(a.index);
  for (const CScoreLayout::Bar& b : before)
    if (!m_barReach.count(BarKey(b.index, beforeFirst))) return false;
  // Bars new to the view are measured before the move, so their columns are known when the dirty
  // areas are gathered. At this point the layout already stands at the new first bar.
  if (!unknown.empty()) MeasureBars(unknown, false);

  const int bands = (h + kBandRows - 1) / kBandRows;
  auto reachOf = [&](const CScoreLayout::Bar& b, int firstIndex) -> const Reach* {
    const auto it = m_barReach.find(BarKey(b.index, firstIndex));
    return it == m_barReach.end() ? nullptr : &it->second;
  };
  // A bar cut by the image's edge is drawn otherwise than whole (lines are clipped where
  // they meet the edge), so it counts as changed in both pictures.
  auto cut = [&](const CScoreLayout::Bar& b, int barFirst) {
    const Reach* r = reachOf(b, barFirst);
    if (!r) return true;
    for (const Columns& c : *r)
      if (!c.Empty() && (b.device + c.left < 0 || b.device + c.right > w)) return true;
    return false;
  };
  auto sameIn = [&](const std::vector<CScoreLayout::Bar>& bars, const CScoreLayout::Bar& b, int barFirst, int otherFirst) {
    if (cut(b, barFirst)) return false;
    for (const CScoreLayout::Bar& o : bars)
      if (o.index == b.index) return BarKey(b.index, barFirst) == BarKey(o.index, otherFirst) && !cut(o, otherFirst);
    return false;
  };

  // In each band only what lies right of the first bar's reach moves: left of it the
  // staves' fixed start stays as it is. A band no bar reaches stays whole.
  std::vector<int> from(static_cast<std::size_t>(bands), w);
  for (const auto* bars : {&before, &after})
    for (const CScoreLayout::Bar& b : *bars)
      if (const Reach* r = reachOf(b, bars == &before ? beforeFirst : first))
        for (std::size_t i = 0; i < r->size() && i < from.size(); ++i)
          if (!(*r)[i].Empty()) from[i] = std::clamp(b.device + (*r)[i].left, 0, from[i]);

  // The columns to draw again, band by band: what the old picture brings along that the
  // new one lacks, and what the new one has that the old one lacked.
  std::vector<std::vector<Columns>> dirty(static_cast<std::size_t>(bands));
  auto add = [&](std::size_t i, int left, int right) {
    left = std::max(from[i], left);
    right = std::min(w, right);
    if (left < right) dirty[i].push_back({left, right});
  };
  auto addReach = [&](const Reach& r, int x) {
    for (std::size_t i = 0; i < r.size() && i < dirty.size(); ++i)
      if (!r[i].Empty()) add(i, x + r[i].left, x + r[i].right);
  };
  // The fixed part is marked twice: at its own place, where moved pixels may have covered it, and
  // shifted by dx, where the move has carried a copy of it.
  addReach(m_picture.fixed, 0);
  addReach(m_picture.fixed, dx);
  // An old bar that changed is marked where its pixels land, at b.device + dx, so that leftovers
  // are drawn over. New bars are marked at their final place below.
  for (const CScoreLayout::Bar& b : before)
    if (!sameIn(after, b, beforeFirst, first)) {
      const Reach* r = reachOf(b, beforeFirst);
      if (!r) return false;
      addReach(*r, b.device + dx);
    }
  for (const CScoreLayout::Bar& a : after)
    if (!sameIn(before, a, first, beforeFirst)) {
      const Reach* r = reachOf(a, first);
      if (!r) return false;
      addReach(*r, a.device);
    }
  for (std::size_t i = 0; i < dirty.size(); ++i) {
    if (from[i] >= w) continue;
    // The grey band is the same along its length: only its moved end differs.
    const int top = static_cast<int>(i) * kBandRows;
    if (m_picture.band.top < top + kBandRows && top < m_picture.band.bottom) {
      // With a shift of -139 and the band ending at 800, columns 657 to 804 are marked, as far as
      // they lie in the window. The 4 pixels on either side are a margin around its old and new
      // end.
      if (dx < 0) add(i, m_picture.band.right + dx - 4, m_picture.band.right + 4);
      else add(i, m_picture.band.right - 4, m_picture.band.right + dx + 4);
    }
    // What the move uncovers.
    if (dx < 0) add(i, w + dx, w);
    else add(i, from[i], from[i] + dx);
  }

  // Rectangles: the columns of each band joined where near, and equal ones of
  // neighbouring bands as one.
  std::vector<CRect> areas, moved;
  auto place = [](std::vector<CRect>& rects, int left, int right, int top, int bottom) {
    for (std::size_t k = 0; k < rects.size(); ++k)
      if (rects[k].left == left && rects[k].right == right && rects[k].bottom == top) {
        rects[k].bottom = bottom;
        return;
      }
    rects.emplace_back(left, top, right, bottom);
  };
  for (std::size_t i = 0; i < dirty.size(); ++i) {
    const int top = static_cast<int>(i) * kBandRows, bottom = std::min(h, top + kBandRows);
    std::vector<Columns>& d = dirty[i];
    // Joining looks at the last range alone, so the ranges must be in order of their left edge. 10
    // to 50 and 60 to 90 become one, since 60 is within 50 + 16.
    std::sort(d.begin(), d.end(), [](const Columns& a, const Columns& b) { return a.left < b.left; });
    std::vector<Columns> joined;
    for (const Columns& c : d) {
      constexpr int kJoin = 16;  // pixels: nearer columns are drawn as one
      if (!joined.empty() && c.left <= joined.back().right + kJoin) joined.back().right = std::max(joined.back().right, c.right);
      else joined.push_back(c);
    }
    for (const Columns& c : joined) place(areas, c.left, c.right, top, bottom);
    if (from[i] < w) place(moved, from[i], w, top, bottom);
  }
  // OnDraw records a picture for whole paints alone, so the new state is stored here. The areas
  // are passed on in m_drawAreas for DrawBar and must be reset afterwards, or later paints
  // wouldn't count as whole.
  m_picture.first = first;
  m_picture.bars = after;
  m_drawAreas = areas;
  const bool done = ScrollPictureAndDraw(dx, moved, areas);
  m_drawAreas.reset();
  return done;
}

void CQVX20View::DrawNotationStaff(CDC* dc, int t, int y) {
  CQVX20Doc* doc = GetSong();
  CTrackBase* track = doc->GetTrack(t);
  if (!track) return;
  CPen pen(PS_SOLID, kPenWidth, kBlack);
  CPen* oldPen = dc->SelectObject(&pen);
  LOGFONT lf = GetMusicLogFont();
  lf.lfHeight = -1000;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = 1;
  lf.lfOutPrecision = 2;
  lf.lfClipPrecision = 1;
  CFont music;
  music.CreateFontIndirect(&lf);
  CFont* oldFont = dc->SelectObject(&music);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(TA_BASELINE);
  // The baseline of the clef lies on the lowest of the five lines: y - 480 is four line spacings
  // of 120 down.
  dc->TextOut(kClefX, y - 480, std::string(1, static_cast<char>(kTrebleClef)));
  if (oldFont) dc->SelectObject(oldFont);

  const int first = m_layout.GetFirstVisibleBar();
  if (m_layout.GetKeyWidth() > 0)
    if (const CBarInfo2* b = doc->GetBarAt(first))
      if (const CKeySignature* key = b->GetKeySignature()) key->Draw(dc, CScoreLayout::kBarsLeft, y);
  const int barsLeft = m_layout.GetBarsLeft();
  for (int k = 0; k < 5; ++k)
    Line(dc, CScoreLayout::kStaffLeft, y - CScoreLayout::kLineSpacing * k, barsLeft, y - CScoreLayout::kLineSpacing * k);

  dc->SetTextAlign(TA_CENTER);
  for (const CScoreLayout::Bar& b : m_layout.GetBars())
    DrawBar(dc, b, [&] { track->DrawNotationBar(b.index, dc, b.x, y, 0, 1.0f, b.index != first ? TRUE : FALSE); });
  if (oldPen) dc->SelectObject(oldPen);
}

void CQVX20View::DrawTabStaff(CDC* dc, int t, int y) {
  CQVX20Doc* doc = GetSong();
  CTrackBase* track = doc->GetTrack(t);
  if (!track) return;
  CPen pen(PS_SOLID, kPenWidth, kBlack);
  CPen* oldPen = dc->SelectObject(&pen);
  CFont* oldFont = dc->SelectObject(&m_tabFont);
  const int h = m_fretHalfHeight;
  if (auto* tab = dynamic_cast<CTabTrack*>(track)) tab->SetFretTextHalfHeight(h);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(TA_LEFT | TA_TOP);

  const bool current = t == doc->GetCurrentTrackIndex();
  dc->SetTextColor(current ? kCurrentTrackName : kBlack);
  const CString name = track->GetName();
  dc->TextOut(CScoreLayout::kStaffLeft, y + 3 * h, name);
  const int nameEnd = CScoreLayout::kStaffLeft + dc->GetTextExtent(name).cx;
  // The furthest name end is kept in device pixels for HintRegion; the extra 1 makes it an
  // exclusive right edge.
  m_nameRight = std::max(m_nameRight, m_layout.GetMapping().ToDevice(CPoint(nameEnd, 0)).x + 1);
  dc->SetTextColor(kBlack);

  const int barsLeft = m_layout.GetBarsLeft();
  // Text drawn from its top at y has its middle at y - h, so the lines are lowered by h. With h =
  // 105 they run from y - 105 to y - 855, 150 apart.
  const int top = y - h;
  for (int i = 0; i < 6; ++i) Line(dc, CScoreLayout::kStaffLeft, top - 150 * i, barsLeft, top - 150 * i);
  Line(dc, CScoreLayout::kStaffLeft, top, CScoreLayout::kStaffLeft, top - 750);

  if (current) {
    CBrush magenta;
    magenta.CreateSolidBrush(kMagenta);
    CBrush* oldBrush = dc->SelectObject(&magenta);
    // The marker points right from the second line to the fourth, its tip level with the third, in
    // the space left of the staff at x = 200.
    const CPoint marker[3] = {{25, top - 150}, {175, top - 300}, {25, top - 450}};
    dc->Polygon(marker, 3);
    if (oldBrush) dc->SelectObject(oldBrush);
  }

  dc->SetTextAlign(TA_CENTER);
  LOGFONT lf = GetMusicLogFont();
  lf.SetFaceName("Times New Roman");
  lf.lfHeight = 300;
  CFont letters;
  if (letters.CreateFontIndirect(&lf)) {
    CFont* old = dc->SelectObject(&letters);
    dc->TextOut(kTabLettersX, y - h, "T");
    dc->TextOut(kTabLettersX, y - 325, "A");
    dc->TextOut(kTabLettersX, y - 575, "B");
    dc->SelectObject(old ? old : &m_tabFont);
  }
  dc->SelectObject(&m_tabFont);

  const int first = m_layout.GetFirstVisibleBar();
  for (const CScoreLayout::Bar& b : m_layout.GetBars())
    DrawBar(dc, b, [&] { track->DrawTabBar(b.index, dc, b.x, y, TRUE, 1.0f, b.index != first ? TRUE : FALSE); });
  if (oldFont) dc->SelectObject(oldFont);
  if (oldPen) dc->SelectObject(oldPen);
}

void CQVX20View::DrawLoopMarkers(CDC* dc) {
  CQVX20Doc* doc = GetSong();
  const CQVXRepeat* loop = doc ? doc->GetCurrentLoop() : nullptr;
  if (!loop) return;
  OnPrepareDC(dc, nullptr);
  CPen pen(PS_SOLID, kLoopPenWidth, kMagenta);
  CPen* old = dc->SelectObject(&pen);
  for (int tick : {loop->GetStart(), loop->GetEnd()}) {
    // Track -1 leaves out the widening by a key signature on notation tracks. A tick before the
    // first visible bar gives the bars' left x, so a loop start scrolled out of view stands there.
    const int x = m_layout.PointFromTick(tick, 0, true, -1).x;
    Line(dc, x, CScoreMapping::kTopY, x, CScoreMapping::kTopY - kLoopLineLength);
  }
  if (old) dc->SelectObject(old);
}

// ---- playback

void CQVX20View::ShowPlayingNote(CNote2* note, bool sounding) {
  if (!note) return;
  const CEvent2* e = note->GetEvent();
  CQVX20Doc* doc = GetSong();
  if (!e || !doc) return;
  note->SetSounding(sounding);
  // Serials are kept, not pointers, so ErasePlayCursor can pass over a note that has been deleted
  // since and doesn't reach into freed memory.
  if (sounding) m_sounding.insert(note->GetSerial());
  else m_sounding.erase(note->GetSerial());
  const int bar = doc->FindBarAtTick(e->GetStartTick());
  const int visible = std::max(1, m_layout.GetVisibleBarCount());
  // A sounding note outside the whole bars brings its bar to the front. The scroll's update
  // repaints the note, so no box is needed.
  if (sounding && bar >= 0 && (bar < m_firstVisibleBar || bar >= m_firstVisibleBar + visible)) {
    HidePlayCursor();
    ScrollToBar(bar);
    return;
  }
  // Only the fret text is drawn again.
  const CPoint at = m_layout.GetMapping().ToDevice(note->GetDrawnPosition());
  // The half side is a fifth of the zoom, at least 12 pixels: zoom 100 gives 20 and zoom 50 gives
  // 12.
  const int r = std::max(12, m_zoom / 5);
  const CRect box(at.x - r, at.y - r, at.x + r, at.y + r);
  Invalidate(&box);
}

void CQVX20View::MovePlayCursor(int tickTenths, int bar) {
  const int visible = std::max(1, m_layout.GetVisibleBarCount());
  if (bar < m_firstVisibleBar || bar >= m_firstVisibleBar + visible) {
    // Past the visible bars: the next page, with the cursor parked until it is drawn again.
    HidePlayCursor();
    // Forwards the view goes one page at most: with first bar 4 and three whole bars, bar 7 and
    // bar 12 both bring 7 to the front. Backwards it goes straight to the bar.
    ScrollToBar(bar < m_firstVisibleBar ? bar : std::min(bar, m_firstVisibleBar + visible));
    Relayout();
    if (bar < m_firstVisibleBar || bar >= m_firstVisibleBar + std::max(1, m_layout.GetVisibleBarCount())) return;
  }
  const auto& table = m_layout.GetVisibleTable();
  const std::size_t i = static_cast<std::size_t>(bar - m_firstVisibleBar);
  if (i >= table.size()) return;
  // tickTenths counts steps of ten ticks: a value of 12 at 2 twips per tick lies 240 twips after
  // the bar's lead-in.
  const int x = table[i].x + static_cast<int>(static_cast<float>(tickTenths * 10) * table[i].twipsPerTick);
  const int device = m_layout.GetMapping().ToDevice(CPoint(x, 0)).x;
  if (device == m_playCursorX) return;
  HidePlayCursor();
  m_playCursorX = device;
  update(QRect(m_playCursorX - 1, 0, 3, GetClientSize().cy));
}

void CQVX20View::ErasePlayCursor() {
  HidePlayCursor();
  // Playback stopped or ended: no note is left lit.
  if (m_sounding.empty()) return;
  for (std::uint64_t serial : m_sounding)
    if (CNote2* n = CNote2::FromSerial(serial)) n->SetSounding(false);
  m_sounding.clear();
  Invalidate();
}

void CQVX20View::HidePlayCursor() {
  if (m_playCursorX == kNoPlayCursor) return;
  update(QRect(m_playCursorX - 1, 0, 3, GetClientSize().cy));
  m_playCursorX = kNoPlayCursor;
}

void CQVX20View::ForwardKeyDown(int key, int repeat, UINT flags) { OnKeyDown(key, repeat, flags); }

// ---- widget events

void CQVX20View::paintEvent(QPaintEvent* event) {
  CView::paintEvent(event);
  // The cursor, guide and caret are in device pixels and come after the base paint, which would
  // cover them. The caret comes last, since its check leaves the function.
  if (m_playCursorX != kNoPlayCursor) {
    QPainter p(this);
    p.setPen(QPen(Qt::red, 1));
    p.drawLine(m_playCursorX, 0, m_playCursorX, GetClientSize().cy);
  }
  if (m_guideX != kNoGuide) {
    QPainter p(this);
    p.setPen(QPen(QColor(0x7F, 0x7F, 0x7F), 4));
    p.drawLine(m_guideX, 0, m_guideX, GetClientSize().cy + 5);
  }
  const CRect caret = GetCaretRect();
  if (caret.IsRectEmpty() || !m_caretBlinkOn || !hasFocus()) return;
  QPainter p(this);
  // Xor with white inverts what lies below, so the caret shows on light and dark ground alike.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(QRect(caret.left, caret.top, caret.Width(), caret.Height()), Qt::white);
}

void CQVX20View::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m_hbar->setGeometry(0, height() - bar, std::max(0, width() - bar), bar);
  m_vbar->setGeometry(width() - bar, 0, bar, std::max(0, height() - bar));
}

void CQVX20View::wheelEvent(QWheelEvent* event) {
  // Towards the user (a negative delta) goes to later bars. Fine-grained wheels send parts
  // of a step; a bar moves per whole step.
  m_wheelPending -= event->angleDelta().y();
  while (std::abs(m_wheelPending) >= kWheelStep) {
    OnScrollBy(m_wheelPending > 0 ? 1 : -1);
    m_wheelPending -= m_wheelPending > 0 ? kWheelStep : -kWheelStep;
  }
  event->accept();
}

bool CQVX20View::eventFilter(QObject* watched, QEvent* event) {
  // Over the horizontal scroll bar the wheel steps bars as over the score.
  if (watched == m_hbar && event->type() == QEvent::Wheel) {
    // Returning true stops the event here, so QScrollBar doesn't step by its own wheel handling
    // too.
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return CView::eventFilter(watched, event);
}

void CQVX20View::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    setFocus();
    const QPoint q = event->position().toPoint();
    // The tool gets the first say on a left press. What it doesn't take is offered to the loop
    // markers outside editing, and then starts the band.
    if (LeftPressForTool(CPoint(q.x(), q.y()), event->modifiers() & Qt::ShiftModifier)) return;
  }
  if (event->button() == Qt::RightButton) {
    const QPoint q = event->position().toPoint();
    OnRButtonDown(MouseFlags(event), CPoint(q.x(), q.y()));
    // What the press left alone goes to the context menu at once.
    if (!m_handledRight) OnContextMenu(CPoint(q.x(), q.y()), false);
    m_handledRight = true;
    return;
  }
  const bool editing = GetSong() && GetSong()->IsEditing();
  if (event->button() == Qt::LeftButton && !editing) {
    const QPoint q = event->position().toPoint();
    if (LoopMarkerPress(MouseFlags(event), CPoint(q.x(), q.y()))) return;
  }
  // The select tool's band; outside editing the band picks a range to play.
  if (event->button() != Qt::LeftButton || (editing && !IsSelectTool())) {
    CView::mousePressEvent(event);
    return;
  }
  setFocus();
  m_tracking = true;
  m_bandStart = CPoint(event->position().toPoint().x(), event->position().toPoint().y());
  m_tracker.m_rect = CRect(m_bandStart.x, m_bandStart.y, m_bandStart.x, m_bandStart.y);
  if (!m_band) m_band = new QRubberBand(QRubberBand::Rectangle, this);
  m_band->setGeometry(QRect(event->position().toPoint(), QSize()));
  m_band->show();
}

void CQVX20View::mouseMoveEvent(QMouseEvent* event) {
  if (m_drag == ScoreDrag::LoopStart || m_drag == ScoreDrag::LoopEnd) {
    m_guideX = event->position().toPoint().x();
    update();
    return;
  }
  if (!m_tracking) {
    CView::mouseMoveEvent(event);
    return;
  }
  const QPoint q = event->position().toPoint();
  const CSize client = GetClientSize();
  m_tracker.OnPointerMoved(CPoint(q.x(), q.y()), CRect(0, 0, client.cx, client.cy), NowMs(),
                           [this](int d) {
                             const int before = m_firstVisibleBar;
                             OnScrollBy(d);
                             return m_firstVisibleBar != before;
                           });
  m_tracker.m_rect = CRect(m_bandStart.x, m_bandStart.y, q.x(), q.y());
  // The rubber band needs a positive size, so it gets a sorted copy while the tracker's rectangle
  // keeps its direction from press to pointer.
  CRect r = m_tracker.m_rect;
  r.NormalizeRect();
  if (m_band) m_band->setGeometry(QRect(r.left, r.top, r.Width(), r.Height()));
}

void CQVX20View::mouseReleaseEvent(QMouseEvent* event) {
  // A note-entry click ends with its button.
  if (m_drag == ScoreDrag::NoteEntry && event->button() == Qt::LeftButton) m_drag = ScoreDrag::None;
  if (m_drag == ScoreDrag::BarLine && event->button() == Qt::LeftButton) {
    const QPoint q = event->position().toPoint();
    EndBarLineDrag(CPoint(q.x(), q.y()));
    return;
  }
  if ((m_drag == ScoreDrag::LoopStart || m_drag == ScoreDrag::LoopEnd) && event->button() == Qt::LeftButton) {
    const QPoint q = event->position().toPoint();
    EndLoopMarkerDrag(CPoint(q.x(), q.y()));
    return;
  }
  if (!m_tracking || event->button() != Qt::LeftButton) {
    CView::mouseReleaseEvent(event);
    return;
  }
  m_tracking = false;
  if (m_band) m_band->hide();
  CRect r = m_tracker.m_rect;
  r.NormalizeRect();
  // The band's rectangle stays: a right click inside it opens the selection's menus.
  m_tracker.m_rect = r;
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  if (!doc->IsEditing()) {
    if (!r.IsRectEmpty()) SelectPlayRange(r);
    return;
  }
  // Too small for a band: the press picks the note under it.
  constexpr int kMinBand = 10;
  // A band of 10 by 10 pixels still counts as a click, while 11 by 3 is a band.
  if (r.Width() <= kMinBand && r.Height() <= kMinBand) {
    SelectNoteClick(m_bandStart);
    return;
  }
  // A new band replaces the selection; with Shift it adds to it.
  if (!(event->modifiers() & Qt::ShiftModifier)) {
    doc->ClearEventSelection(1);
    doc->ClearSymbolSelection();
  }
  SelectInRect(r, 0);
  UpdateAllViews(static_cast<LPARAM>(UpdateHint::Notes));
  setFocus();
}

void CQVX20View::focusInEvent(QFocusEvent* event) {
  CView::focusInEvent(event);
  CQVX20Doc* doc = GetSong();
  if (doc && doc->IsEditing()) {
    UpdateCaretShape();
    SetCaret(m_caretString, doc->GetInsertTick(), m_caretTrack, false);
  }
}

void CQVX20View::focusOutEvent(QFocusEvent* event) {
  CView::focusOutEvent(event);
  // The caret stays marked as shown and its timer runs on; paintEvent leaves it out without focus,
  // so its rectangle is repainted here to remove it.
  InvalidateCaret();
}
