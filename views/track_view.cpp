/*
 * Draws a song as a grid of bars by tracks, with a block of cells to select, drag, delete or
 * shuffle. CellAt turns mouse points into cells for m_selection, and OnDraw leaves the block's
 * pixels in m_drawnFrame, which the next press tests to tell a drag from a new selection.
 * Scrolling changes m_firstBar and m_firstTrack, on which drawing and hit testing both depend.
 * Dragged bytes carry m_identity, so DropData can tell this view's own block, moved by deleting
 * and pasting, from another's.
 */
#include "views/track_view.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>
#include <atomic>

#include "dialogs/small_dialogs.h"
#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/qvx_data.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "model/voice_snapshot.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/ui/drag_data.h"
#include "platform/ui/mouse_loop.h"
#include "views/pane_support.h"
#include "views/score_view.h"

namespace {
constexpr COLORREF kBarlineColour = 0xBB00BB;  // red 187, green 0, blue 187
constexpr const char* kDataFormat = "QVX_DATA";
constexpr int kDot = 11;

// A view identity no other view of any process is likely to carry.
std::int32_t NewIdentity() {
  // The salt is drawn once per process, and multiplying the counter by an odd number is one-to-one
  // in 32 bits, so views of one process get different products until the counter wraps.
  static const std::uint32_t salt = QRandomGenerator::global()->generate();
  static std::atomic<std::uint32_t> counter{0};
  const std::uint32_t id = salt ^ (++counter * 0x9E3779B1u);
  return static_cast<std::int32_t>(id == 0 ? 1 : id);
}

// Puts the rows in order and leaves left and right as they are. Since bottom is the last row
// itself, a block one row high has a Height of 0.
CRect Normalized(const CRect& r) {
  CRect n = r;
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return n;
}
}  // namespace

// The header takes the first kCell pixels, hence the - 1. With firstBar 4 and firstTrack 2, point
// (37, 50) gives bar 4 + 2 = 6 and track 2 + 3 - 1 = 4. The result can be negative or past the
// song's end.
CQVX20TrackView::Cell CQVX20TrackView::CellAt(CPoint p, int firstBar, int firstTrack) {
  return {firstBar + p.x / kCell, firstTrack + p.y / kCell - 1};
}

// The top allows one row for the header, the bottom a second one because the last track is
// included. Unscrolled, left 2, top 1, right 5, bottom 3 gives pixels 30, 30, 75, 75. A block
// scrolled out of view gets a zero or negative width or height.
CRect CQVX20TrackView::FrameRect(const CRect& s, int firstBar, int firstTrack, CSize client) {
  return CRect(std::max(0, s.left - firstBar) * kCell, (std::max(0, s.top - firstTrack) + 1) * kCell,
               std::min<int>(client.cx, (s.right - firstBar) * kCell),
               std::min<int>(client.cy, (s.bottom - firstTrack + 2) * kCell));
}

CQVX20TrackView::CQVX20TrackView() : m_identity(NewIdentity()) {
  setMinimumSize(0, 0);
  setAcceptDrops(true);
  m_hbar = new QScrollBar(Qt::Horizontal, this);
  m_vbar = new QScrollBar(Qt::Vertical, this);
  m_hbar->setRange(0, kHScrollMax);
  m_vbar->setRange(0, kVScrollMax);
  QObject::connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) {
    if (!m_syncing) OnHScroll(Scroll::Thumb, v);
  });
  QObject::connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) {
    if (!m_syncing) OnVScroll(Scroll::Thumb, v);
  });
  m_autoScroll.setInterval(100);
  QObject::connect(&m_autoScroll, &QTimer::timeout, this, [this] {
    if (m_autoScrollStep) OnHScroll(m_autoScrollStep < 0 ? Scroll::LineBack : Scroll::LineOn);
  });
  m_commandMap.On(cmd::EditDelete, [this] { OnDelete(); });
  m_commandMap.On(cmd::Shuffle, [this] { OnShuffle(); });
}

CQVX20TrackView::~CQVX20TrackView() = default;

CQVX20Doc* CQVX20TrackView::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

CSize CQVX20TrackView::ClientSize() const {
  return CSize(std::max(0, width() - m_vbar->sizeHint().width()), std::max(0, height() - m_hbar->sizeHint().height()));
}

void CQVX20TrackView::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  const int bw = m_vbar->sizeHint().width(), bh = m_hbar->sizeHint().height();
  m_hbar->setGeometry(0, height() - bh, std::max(0, width() - bw), bh);
  m_vbar->setGeometry(width() - bw, 0, bw, std::max(0, height() - bh));
  SyncScrollBars();
}

void CQVX20TrackView::SyncScrollBars() {
  // setValue emits valueChanged when the value differs; with m_syncing up, the constructor's
  // handlers don't take that for a thumb move and scroll again.
  m_syncing = true;
  const CSize c = ClientSize();
  m_hbar->setPageStep(std::max<int>(1, c.cx / kCell));
  m_vbar->setPageStep(std::max<int>(1, c.cy / kCell));
  m_hbar->setValue(m_firstBar);
  m_vbar->setValue(m_firstTrack);
  m_syncing = false;
}

// ---- drawing

void CQVX20TrackView::OnUpdate(CViewLink*, LPARAM, CObject*) { Invalidate(); }

// Later layers cover earlier ones, and the inversion comes last because it has to work on the
// finished picture.
void CQVX20TrackView::OnDraw(CDC* dc) {
  CQVX20Doc* doc = GetSong();
  const CSize c = ClientSize();
  const int w = c.cx, h = c.cy;
  CPen grid(PS_SOLID, 1, kGridColour);
  CPen* oldPen = dc->SelectObject(&grid);
  // Counts the inner vertical lines, so the cells run from 0 to columns, the last perhaps cut off.
  // A width of 50 has lines at 15, 30 and 45: columns is 3, and there are four cells.
  int columns = 0;
  for (int x = kCell; x < w; x += kCell, ++columns) {
    dc->MoveTo(x, kCell);
    dc->LineTo(x, h);
  }
  for (int y = 2 * kCell; y < h; y += kCell) {
    dc->MoveTo(0, y);
    dc->LineTo(w, y);
  }
  dc->FillSolidRect(0, 0, w, kCell, kHeaderColour);
  dc->MoveTo(0, kCell);
  dc->LineTo(w, kCell);

  CFont font;
  font.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetTextAlign(TA_CENTER | TA_TOP);
  dc->SetBkMode(TRANSPARENT);

  const int bars = doc ? doc->GetBarCount() : 0;
  CPen barline(PS_SOLID, 3, kBarlineColour);
  dc->SelectObject(&barline);
  for (int col = 0; col <= columns; ++col) {
    const CBarInfo2* b = doc ? doc->GetBarAt(m_firstBar + col) : nullptr;
    // The view can be scrolled past the song's last bar, so a null bar ends the loop.
    if (!b) break;
    for (int edge : {0, 1}) {
      if ((edge ? b->GetRightBarline() : b->GetLeftBarline()) == 0) continue;
      const int x = (col + edge) * kCell;
      dc->MoveTo(x, 0);
      dc->LineTo(x, h);
    }
  }
  for (int col = 0; col <= columns && m_firstBar + col < bars; ++col)
    if ((m_firstBar + col) % 4 == 0) dc->TextOut(col * kCell + kCell / 2, 2, std::to_string(m_firstBar + col + 1));

  dc->SelectObject(&grid);
  for (int t = m_firstTrack; doc && t < doc->GetTrackCount(); ++t) {
    const int cy = 22 + kCell * (t - m_firstTrack) + 1;
    if (cy - kCell > h) break;
    for (int col = 0; col <= columns && m_firstBar + col < bars; ++col) {
      if (!doc->GetBarAt(m_firstBar + col)->HasNotes(t)) continue;
      const int cx = col * kCell + kCell / 2 + 1;
      // An ellipse leaves out its right and bottom edge, so the extra 1 gives 5 + 1 + 5 = kDot
      // pixels.
      dc->Ellipse(cx - kDot / 2, cy - kDot / 2, cx + kDot / 2 + 1, cy + kDot / 2 + 1);
    }
  }
  // The font and pens are locals, so the old ones go back before these are destroyed.
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);

  // The selection shows inverted.
  m_drawnFrame = CRect();
  if (m_selection.Width() > 0) {
    m_drawnFrame = FrameRect(Normalized(m_selection), m_firstBar, m_firstTrack, c);
    if (m_drawnFrame.Width() > 0 && m_drawnFrame.Height() > 0) dc->InvertRect(m_drawnFrame);
  }
}

// ---- selecting

void CQVX20TrackView::OnLButtonDown(CPoint p, bool shift) {
  CQVX20Doc* doc = GetSong();
  const Cell c = CellAt(p, m_firstBar, m_firstTrack);
  // Shift stretches the block's bars to the clicked one and leaves its tracks alone: with bars 2
  // to 4 selected, a click on bar 7 sets right to 8.
  if (shift) {
    if (c.bar < m_selection.left) m_selection.left = c.bar;
    else if (c.bar >= m_selection.right) m_selection.right = c.bar + 1;
    Invalidate();
    return;
  }
  // Tested before anything is cleared, so a press inside the block as last drawn keeps the
  // selection that is to be dragged.
  if (!m_drawnFrame.IsRectEmpty() && m_drawnFrame.PtInRect(p)) {
    StartDrag();
    return;
  }
  if (doc) {
    doc->ClearEventSelection(1);
    doc->ClearSymbolSelection();
  }
  m_tracking = true;
  m_drawnFrame = CRect();
  m_selection = CRect(c.bar, c.track, c.bar, c.track);
  m_anchor = c;
  Invalidate();
}

void CQVX20TrackView::OnMouseMoveTo(CPoint p) {
  if (!m_tracking) return;
  const Cell c = CellAt(p, m_firstBar, m_firstTrack);
  // Dragged left or up, the block still runs from its smaller edge to its larger one.
  m_selection.left = std::min(m_anchor.bar, c.bar);
  // right is the bar after the last, but bottom is the last track: from bar 6, track 3 to bar 4,
  // track 5 gives left 4, right 7, top 3, bottom 5.
  m_selection.right = std::max(m_anchor.bar, c.bar) + 1;
  m_selection.top = std::min(m_anchor.track, c.track);
  m_selection.bottom = std::max(m_anchor.track, c.track);
  Invalidate();
}

void CQVX20TrackView::OnLButtonUp(CPoint) {
  m_tracking = false;
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  if (CClipBuffer* buffer = GetSongServices().GetCopyBuffer()) buffer->Clear();
  const CRect s = Normalized(m_selection);
  // Cuts off negative cells, which come from the header row or from left of the grid, and bars and
  // tracks the song doesn't have.
  for (int b = std::max(0, s.left); b < s.right && b < doc->GetBarCount(); ++b)
    for (int t = std::max(0, s.top); t <= s.bottom && t < doc->GetTrackCount(); ++t) {
      CBarInfo2* bar = doc->GetBarAt(b);
      bar->SelectEvents(t);
      bar->CopyEventsToClipboard(t);
    }
  if (s.Width() > 0)
    if (auto* score = dynamic_cast<CQVX20View*>(doc->FindView("CQVX20View"))) score->SetFirstVisibleBar(s.left);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20TrackView::OnRButtonDown(CPoint p) {
  // Inside the frame the block is kept for the menu. OnLButtonDown's drag branch can't be reached
  // from here, since it needs the opposite of this test.
  if (m_drawnFrame.IsRectEmpty() || !m_drawnFrame.PtInRect(p)) OnLButtonDown(p, false);
}

void CQVX20TrackView::mousePressEvent(QMouseEvent* e) {
  const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
  if (e->button() == Qt::LeftButton) OnLButtonDown(p, e->modifiers() & Qt::ShiftModifier);
  else if (e->button() == Qt::RightButton) OnRButtonDown(p);
}

void CQVX20TrackView::mouseMoveEvent(QMouseEvent* e) {
  OnMouseMoveTo(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CQVX20TrackView::mouseReleaseEvent(QMouseEvent* e) {
  const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
  if (e->button() == Qt::LeftButton) {
    OnLButtonUp(p);
  } else if (e->button() == Qt::RightButton) {
    // The selection is finished before the menu opens, so its commands find the final block.
    OnLButtonUp(p);
    PanePopupMenu(this, kMenu, 0, e->globalPosition().toPoint());
  }
}

void CQVX20TrackView::wheelEvent(QWheelEvent* e) { e->accept(); }

// ---- scrolling

namespace {
// The first cell after a scroll of a line, a page (of whole cells) or to the thumb's pos.
int Scrolled(CQVX20TrackView::Scroll code, int pos, int first, int pixels, int max) {
  using Scroll = CQVX20TrackView::Scroll;
  const int page = std::max<int>(1, pixels / CQVX20TrackView::kCell);
  switch (code) {
    case Scroll::LineBack: first -= 1; break;
    case Scroll::LineOn: first += 1; break;
    case Scroll::PageBack: first -= page; break;
    case Scroll::PageOn: first += page; break;
    case Scroll::Thumb: first = pos; break;
  }
  return std::clamp(first, 0, max);
}
}  // namespace

void CQVX20TrackView::OnHScroll(Scroll code, int pos) {
  m_firstBar = Scrolled(code, pos, m_firstBar, ClientSize().cx, kHScrollMax);
  SyncScrollBars();
  Invalidate();
}

void CQVX20TrackView::OnVScroll(Scroll code, int pos) {
  m_firstTrack = Scrolled(code, pos, m_firstTrack, ClientSize().cy, kVScrollMax);
  SyncScrollBars();
  if (CQVX20Doc* doc = GetSong()) doc->UpdateAllViews(this, UpdateHint::TrackView);
  Invalidate();
}

// ---- drag and drop

std::vector<std::uint8_t> CQVX20TrackView::DragPayload() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return {};
  // The block's top row is its base, so every row of it lands below the drop row.
  return doc->WriteSelectionData(m_identity, std::max(0, Normalized(m_selection).top));
}

// The payload is written before the drag begins. The drag's result isn't used: DropData carries
// out a move within this view, so nothing is deleted here.
void CQVX20TrackView::StartDrag() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  // A drop taken elsewhere has pasted its copy there; the block stays where it is.
  DoDragDrop(this, kDataFormat, DragPayload(), DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

bool CQVX20TrackView::DropData(const std::vector<std::uint8_t>& bytes, CPoint point, bool copy) {
  CQVX20Doc* doc = GetSong();
  std::int32_t source = 0;
  if (!doc || !doc->IsEditing() || !ReadQvxDataSource(bytes, &source)) return false;
  const Cell c = CellAt(point, m_firstBar, m_firstTrack);
  if (c.track < 0 || !doc->TrySetCurrentTrack(c.track)) {
    AfxMessageBox(kNoTrackMessage);
    return false;
  }
  // The limit bounds how many measures the loop below can add. A drop on index 12 of a ten-bar
  // song appends three, with indices 10 to 12.
  const int bar = std::clamp(c.bar, 0, kHScrollMax + 200);
  while (doc->GetBarCount() <= bar) doc->AppendMeasure(-1);
  doc->SetInsertTick(static_cast<int>(doc->GetBarAt(bar)->GetStartTick()));

  const bool selfMove = source == m_identity && !copy;
  std::unique_ptr<CVoiceSnapshot> before;
  if (selfMove) {
    // Taken before the deletion, since it is what brings the block back if the paste fails. The
    // paste reads bytes written when the drag began, so it doesn't need the deleted cells.
    before = std::make_unique<CVoiceSnapshot>(*doc);
    DeleteBlock();
  }
  CDropData drop;
  drop.SetData(CQVX20Doc::GetDataFormat(), bytes);
  doc->SetCurrentTrack(c.track);
  if (!doc->PasteData(&drop)) {
    // Refused or cut short: the block stays where it was.
    if (before) before->Restore(*doc);
    doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
    return false;
  }
  const CRect s = Normalized(m_selection);
  // The block keeps its size at the new place: left 2, top 1, right 5, bottom 3 dropped on bar 10,
  // track 4 becomes 10, 4, 13, 6.
  m_selection = CRect(bar, c.track, bar + s.Width(), c.track + s.Height());
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  return true;
}

int CQVX20TrackView::DragOver(CPoint point, bool ctrl) {
  const int w = ClientSize().cx;
  m_autoScrollStep = point.x < kEdge ? -1 : point.x > w - kEdge ? 1 : 0;
  // Touching an edge scrolls at once and starts the timer; while it runs, further drag moves add
  // no steps, so the speed doesn't depend on how often they come.
  if (m_autoScrollStep && !m_autoScroll.isActive()) {
    OnHScroll(m_autoScrollStep < 0 ? Scroll::LineBack : Scroll::LineOn);
    m_autoScroll.start();
  } else if (!m_autoScrollStep) {
    m_autoScroll.stop();
  }
  return ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

namespace {
bool OffersData(const QMimeData* d) { return d && d->hasFormat(DragFormatMimeType(kDataFormat)); }
}  // namespace

void CQVX20TrackView::dragEnterEvent(QDragEnterEvent* e) {
  if (!OffersData(e->mimeData())) {
    e->ignore();
    return;
  }
  if (ISongWindow* window = GetSongWindow()) window->ActivateSongWindow();
  AnswerDrag(e, e->modifiers() & Qt::ControlModifier ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
}

void CQVX20TrackView::dragMoveEvent(QDragMoveEvent* e) {
  if (!OffersData(e->mimeData())) {
    e->ignore();
    return;
  }
  const QPoint p = e->position().toPoint();
  AnswerDrag(e, DragOver(CPoint(p.x(), p.y()), e->modifiers() & Qt::ControlModifier));
}

// m_autoScrollStep keeps its last value, so without this stop, and the one in dropEvent, the grid
// would go on scrolling.
void CQVX20TrackView::dragLeaveEvent(QDragLeaveEvent*) { m_autoScroll.stop(); }

void CQVX20TrackView::dropEvent(QDropEvent* e) {
  m_autoScroll.stop();
  std::vector<std::uint8_t> bytes;
  if (GetDragData(e->mimeData(), kDataFormat, bytes)) {
    const QPoint p = e->position().toPoint();
    DropData(bytes, CPoint(p.x(), p.y()), e->modifiers() & Qt::ControlModifier);
  }
  // The source is told that nothing was dropped.
  e->setDropAction(Qt::IgnoreAction);
  e->accept();
}

// ---- the block's commands

void CQVX20TrackView::DeleteBlock() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  // Both selections are emptied before any event is deleted, so they don't keep one that is gone.
  doc->GetSelectedEvents().clear();
  doc->GetSelectedSymbols().clear();
  const CRect s = Normalized(m_selection);
  for (int t = std::max(0, s.top); t <= s.bottom && t < doc->GetTrackCount(); ++t) {
    // Goes from the last bar back: events are found by position in one list per voice, and
    // removing a later bar's events doesn't shift those of earlier bars.
    for (int b = std::min(s.right, doc->GetBarCount()) - 1; b >= std::max(0, s.left); --b) {
      CBarInfo2* bar = doc->GetBarAt(b);
      // The play list must not keep what goes.
      for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
        CEventList* list = doc->GetVoiceEvents(t, v);
        // The bar's events are a run in the voice's list: first 12 and n 3 mean positions 12, 13
        // and 14. The play list is searched by address, so this has to precede DeleteEvents.
        const int first = bar->FindFirstEvent(t, v);
        const int n = bar->CountEvents(t, v);
        for (int i = first; list && n > 0 && i < first + n; ++i)
          std::erase(doc->GetPlayList(), (*list)[static_cast<std::size_t>(i)].get());
      }
      bar->DeleteEvents(t);
    }
    if (auto* tab = dynamic_cast<CTabTrack*>(doc->GetTrack(t)))
      for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) tab->RenumberEvents(v, 0);
    doc->RebuildBarEventIndex(t);
  }
}

void CQVX20TrackView::OnDelete() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  // DeleteBlock neither marks the song as modified nor repaints, since DropData also uses it
  // halfway through a move.
  DeleteBlock();
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// percent is passed on unchecked; OnShuffle limits it to 0 to 100 before calling.
void CQVX20TrackView::ShuffleBlock(int percent) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  const CRect s = Normalized(m_selection);
  for (int b = std::max(0, s.left); b < s.right && b < doc->GetBarCount(); ++b)
    for (int t = std::max(0, s.top); t <= s.bottom && t < doc->GetTrackCount(); ++t)
      doc->GetBarAt(b)->Shuffle(percent, 0, t);
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20TrackView::OnShuffle() {
  CInputDlg dlg(this);
  dlg.SetPrompt(kShufflePrompt);
  dlg.SetText("66");
  if (dlg.DoModal() != IDOK) return;
  const int percent = dlg.GetInt();
  if (percent < 0 || percent > 100) {
    AfxMessageBox("Please enter an integer between 0 and 100.");
    return;
  }
  ShuffleBlock(percent);
}
