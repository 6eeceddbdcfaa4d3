/*
 * Paints the numbered list of track names and lets the mouse or keyboard choose the current track.
 * It keeps no scroll position: drawing and hit testing both ask the overview for its first track,
 * which keeps the two panes' rows level. TrackAt must stay the inverse of the row positions used
 * in OnDraw.
 */
#include "views/track_list_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "model/document.h"
#include "platform/gdi/dc.h"
#include "views/pane_support.h"
#include "views/track_view.h"

namespace {
constexpr COLORREF kGridColour = CQVX20TrackView::kGridColour;
constexpr COLORREF kHeaderColour = CQVX20TrackView::kHeaderColour;
}  // namespace

CQVX20InfoView::CQVX20InfoView() { setMinimumSize(0, 0); }

// Null when no document of this class is attached, so callers test the result.
CQVX20Doc* CQVX20InfoView::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

int CQVX20InfoView::GetFirstTrack() const {
  CQVX20Doc* doc = GetSong();
  // The overview may be gone while the side pane is rebuilt.
  auto* overview = doc ? dynamic_cast<CQVX20TrackView*>(doc->FindView("CQVX20TrackView")) : nullptr;
  return overview ? overview->GetFirstTrack() : 0;
}

void CQVX20InfoView::OnUpdate(CViewLink*, LPARAM hint, CObject*) {
  if (hint == 0 || hint == static_cast<LPARAM>(UpdateHint::CurrentTrack) ||
      hint == static_cast<LPARAM>(UpdateHint::TrackView))
    Invalidate();
}

void CQVX20InfoView::OnDraw(CDC* dc) {
  CQVX20Doc* doc = GetSong();
  const int first = GetFirstTrack();
  const int w = width(), h = height();
  CPen grid(PS_SOLID, 1, kGridColour);
  CPen* oldPen = dc->SelectObject(&grid);
  dc->FillSolidRect(0, 0, w, kRow, kHeaderColour);
  dc->MoveTo(0, kRow);
  dc->LineTo(w, kRow);
  int x = 0;
  for (int cw : kColumnWidths) {
    x += cw;
    dc->MoveTo(x, 0);
    dc->LineTo(x, h);
  }
  CFont font;
  font.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(TA_CENTER | TA_TOP);
  const int current = doc ? doc->GetCurrentTrackIndex() : -1;
  // Here y is the line below a row: row 0 lies between 15 and 30. Going 20 past the height
  // includes a last row that is only partly visible, as its number sits above its line.
  for (int row = 0, y = 2 * kRow; y < h + 20; ++row, y += kRow) {
    dc->MoveTo(0, y);
    dc->LineTo(w, y);
    // Numbers start at 1: with first = 3 the top row shows 4 and stands for track index 3.
    const int n = row + first + 1;
    // The fill starts one pixel below the upper line and stops above the lower one, so the grid
    // stays visible. Without a document current is -1, which matches no row.
    if (n - 1 == current) dc->FillSolidRect(0, y - 14, kColumnWidths[0], 14, kHeaderColour);
    if (n <= kLastNumber) dc->TextOut(7, y - 13, std::to_string(n));
  }
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  for (int t = first; doc && t < doc->GetTrackCount(); ++t)
    if (CTrackBase* track = doc->GetTrack(t)) dc->TextOut(17, kRow * (t - first + 1) + 1, std::string(track->GetName()));
  // The font and pen are locals, so the old objects must be selected again before these are
  // destroyed.
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
}

void CQVX20InfoView::OnDoubleClick(CPoint p) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  const int t = TrackAt(p.y, GetFirstTrack());
  // The header row needs its own test: in a scrolled list it maps to firstTrack - 1, which is an
  // existing track.
  if (p.y < kRow || t < 0 || t >= doc->GetTrackCount()) return;
  doc->SetCurrentTrack(t);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// From the keyboard the pointer's place means nothing, so the current track is kept.
bool CQVX20InfoView::PrepareContextMenu(CPoint p, bool fromKeyboard) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return false;
  if (!fromKeyboard) doc->SetCurrentTrack(TrackAt(p.y, GetFirstTrack()));
  return true;
}

void CQVX20InfoView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnDoubleClick(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CQVX20InfoView::contextMenuEvent(QContextMenuEvent* e) {
  const bool keyboard = e->reason() == QContextMenuEvent::Keyboard;
  if (!PrepareContextMenu(CPoint(e->pos().x(), e->pos().y()), keyboard)) return;
  QPoint at = e->globalPos();
  if (keyboard) {
    // From the keyboard the menu opens at the current track's row.
    CQVX20Doc* doc = GetSong();
    // The added 1 skips the header: track 5 with first track 3 is row 3, and the menu opens at y =
    // 3 * 15 + 7 = 52.
    const int row = (doc ? doc->GetCurrentTrackIndex() : 0) - GetFirstTrack() + 1;
    at = mapToGlobal(QPoint(kColumnWidths[0], row * kRow + kRow / 2));
  }
  PanePopupMenu(this, CQVX20TrackView::kMenu, 1, at);
}

// Accepting the event keeps it from going on to the parent widget; this list moves only with the
// overview.
void CQVX20InfoView::wheelEvent(QWheelEvent* e) { e->accept(); }
