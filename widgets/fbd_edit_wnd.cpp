/*
 * Edits one fretboard diagram in place, in a child window over the page view. Mouse events become
 * client-pixel points with key flags, DeviceToLogical carries the points into twips through the
 * mapping that OnPrepareDC sets up for drawing, and the handlers then change the diagram directly
 * and call Changed. Diagram, document and view are borrowed pointers, so the press, scroll and
 * command handlers first ask DiagramAlive, which looks the diagram up on the document's pages.
 * That check fails until SetDocument has supplied a document. Closing tells the view and schedules
 * the window's own deletion.
 */
#include "widgets/fbd_edit_wnd.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "model/document.h"
#include "model/pages/page.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/layer_symbols.h"
#include "platform/gdi/dc.h"
#include "platform/ui/mouse_loop.h"

namespace {
CFbdEditWnd::DotLabelRunner& Runner() {
  static CFbdEditWnd::DotLabelRunner runner;
  return runner;
}

// Clicks pass over symbols of this type: they are not selected or dragged, and open no menu.
bool IsMarker(const CQVXSymbol* s) { return s->GetType() == static_cast<std::uint8_t>(SymbolType::OwnerDraw); }

// A device rectangle as a logical one, corner for corner.
CRect ToLogical(const CFbdEditWnd& w, const CRect& r) {
  // Logical y grows upwards, so the result's top exceeds its bottom and Height() is negative: at
  // zoom 1, 75 pixels of height become -1440 twips.
  return CRect(w.DeviceToLogical(r.TopLeft()), w.DeviceToLogical(r.BottomRight()));
}
}  // namespace

void CFbdEditWnd::SetDotLabelRunner(DotLabelRunner runner) { Runner() = std::move(runner); }

bool CFbdEditWnd::GraphicToolNow() const {
  IFbdEditorHost* view = View();
  return view && view->IsGraphicToolChosen();
}

CFbdEditWnd::CFbdEditWnd() {
  setMouseTracking(true);
  m_ok = new QPushButton(QStringLiteral("O&k"), this);
  m_cancel = new QPushButton(QStringLiteral("C&ancel"), this);
  m_startFretBar = new QScrollBar(Qt::Horizontal, this);
  m_fretCountBar = new QScrollBar(Qt::Horizontal, this);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(12);
  for (QPushButton* b : {m_ok, m_cancel}) {
    b->setFont(font);
    b->setFixedSize(40, 20);
  }
  m_startFretBar->setRange(0, kMaxFret);
  m_fretCountBar->setRange(1, kMaxFret);
  m_startFretBar->setPageStep(3);
  m_fretCountBar->setPageStep(3);
  connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });
  // Edits apply at once, so Cancel closes as OK does.
  connect(m_cancel, &QPushButton::clicked, this, [this] { OnOk(); });
  // Turns slider actions into scroll codes. Dragging the thumb and jumping to an end fall to the
  // default, whose code has step 0 in OnHScroll, so they change nothing in the diagram.
  auto hook = [this](QScrollBar* bar, UINT id) {
    connect(bar, &QScrollBar::actionTriggered, this, [this, id](int action) {
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnHScroll(id, SB_LINELEFT); break;
        case QAbstractSlider::SliderSingleStepAdd: OnHScroll(id, SB_LINERIGHT); break;
        case QAbstractSlider::SliderPageStepSub: OnHScroll(id, SB_PAGELEFT); break;
        case QAbstractSlider::SliderPageStepAdd: OnHScroll(id, SB_PAGERIGHT); break;
        default: OnHScroll(id, SB_THUMBTRACK); break;
      }
    });
    // The thumb changes nothing: the bar goes back to the diagram's value.
    connect(bar, &QScrollBar::sliderReleased, this, [this] { SyncBars(); });
  };
  hook(m_startFretBar, kStartFretBar);
  hook(m_fretCountBar, kFretCountBar);
}

CFbdEditWnd::~CFbdEditWnd() = default;

void CFbdEditWnd::Create(IFbdEditorHost* view, CQVXFbdSymbol* diagram) {
  m_view = view;
  m_viewWindow = view ? view->GetEditorParent() : nullptr;
  m_diagram = diagram;
  if (!view || !diagram) return;
  // Read only here, so the editor keeps the scale it was opened at.
  m_zoom = view->GetZoom();
  m_windowExt = CSize(IFbdEditorHost::kTwipsPerInch, -IFbdEditorHost::kTwipsPerInch);
  diagram->Select(0);
  CRect r = view->PageToDevice(diagram->GetNormalizedRect());
  // A diagram of 100 by 150 pixels gets a window of 160 by 230: 30 on each side, then 20 more at
  // the bottom.
  r.InflateRect(kGrow, kGrow);
  r.bottom += kGrowBottom;
  // Qt hides a widget when its parent changes and takes its geometry relative to the new parent,
  // so setGeometry and show have to follow.
  setParent(view->GetEditorParent());
  setGeometry(r.left, r.top, r.Width(), r.Height());
  SyncBars();
  show();
  raise();
  setFocus();
}

void CFbdEditWnd::SyncBars() {
  if (!m_diagram) return;
  const QSignalBlocker a(m_startFretBar), b(m_fretCountBar);
  m_startFretBar->setValue(m_diagram->GetStartFret());
  m_fretCountBar->setValue(m_diagram->GetFretCount());
}

// Compares addresses without dereferencing m_diagram, so a diagram that has been deleted can still
// be looked for. If it is not found, both borrowed symbol pointers are dropped and later calls
// fail at the first test. Without a document the result is false, but the window stays open.
bool CFbdEditWnd::DiagramAlive() {
  if (!m_diagram || !m_pDoc) return false;
  for (int p = 0; p < m_pDoc->GetPageCount(); ++p) {
    CQVXPage* page = m_pDoc->GetPage(p);
    for (int i = 0; page && i < page->GetSymbolCount(); ++i)
      if (page->GetSymbol(i) == m_diagram) return true;
  }
  m_diagram = nullptr;
  m_contextChild = nullptr;
  // Queued, because the caller is still inside one of this window's handlers.
  if (!m_closing) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  return false;
}

void CFbdEditWnd::Changed() {
  if (m_pDoc) m_pDoc->SetModifiedFlag();
  Invalidate();
}

// ---- coordinates and drawing

void CFbdEditWnd::OnPrepareDC(CDC* dc, CPrintInfo*) {
  // Maps 1440 twips to 75 pixels times the zoom, so zoom 2 gives 150. The minimum of 1 keeps the
  // extent from reaching zero, which could not be mapped back.
  const int pixels = std::max(1, TruncToInt(IFbdEditorHost::kPixelsPerInch * static_cast<double>(m_zoom)));
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(m_windowExt);
  dc->SetViewportExt(pixels, pixels);
  const CPoint at = m_diagram ? m_diagram->GetPosition(FALSE) : CPoint();
  // Puts the diagram's position 200 twips in from the left and top edges, about 10 pixels at zoom
  // 1. The margin is added to y because y grows upwards.
  dc->SetWindowOrg(at.x - kOriginMargin, at.y + kOriginMargin);
  dc->SetViewportOrg(0, 0);
}

CPoint CFbdEditWnd::DeviceToLogical(CPoint p) const {
  CDC dc;
  // Using the drawing's own mapping keeps hit tests in step with the picture. The cast is needed
  // for the non-const signature; the call writes to the scratch DC and to no member.
  const_cast<CFbdEditWnd*>(this)->OnPrepareDC(&dc, nullptr);
  dc.DPtoLP(&p);
  return p;
}

CPoint CFbdEditWnd::LogicalToChild(CPoint p) const {
  if (!m_diagram) return p;
  const CPoint at = m_diagram->GetPosition(FALSE);
  CPoint c(p.x - at.x, p.y - at.y);
  m_diagram->PointToChildUnits(&c);
  return c;
}

void CFbdEditWnd::OnDraw(CDC* dc) {
  const int w = width(), h = height();
  // The fill works in pixels; RestoreDC then brings back the mapping the DC came with, in which
  // the diagram is drawn.
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  dc->FillSolidRect(CRect(0, 0, w, h), RGB(255, 255, 255));
  dc->RestoreDC(saved);
  if (DiagramAlive()) {
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    m_diagram->Draw(dc, 0, 0, 1.0f, 1.0f);
    dc->SetBkMode(oldMode);
  }
  // The band under the controls, their captions and the border, in pixels.
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  dc->FillSolidRect(CRect(0, h - 25, w, h), RGB(192, 192, 192));
  LOGFONT lf;
  lf.lfHeight = 11;
  lf.SetFaceName("MS Sans Serif");
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = dc->SelectObject(&font);
  const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->TextOut(65, h - 20, "Start");
  dc->TextOut(160, h - 20, "Fret Count");
  dc->SetBkMode(oldMode);
  dc->SetTextAlign(oldAlign);
  dc->SelectObject(oldFont);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  dc->Rectangle(0, 0, w, h);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CFbdEditWnd::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  // These places go with the captions in OnDraw: the bars end at x 60 and 154, the captions start
  // at 65 and 160. Move them together.
  const int w = width(), y = height() - 20;
  m_ok->move(w - 80, y);
  m_cancel->move(w - 40, y);
  m_startFretBar->setGeometry(0, y, 60, 15);
  m_fretCountBar->setGeometry(94, y, 60, 15);
}

// ---- scroll bars

void CFbdEditWnd::OnHScroll(UINT barId, int code) {
  if (!DiagramAlive()) return;
  int step = 0;
  switch (code) {
    case SB_LINELEFT: step = -1; break;
    case SB_LINERIGHT: step = 1; break;
    case SB_PAGELEFT: step = -3; break;
    case SB_PAGERIGHT: step = 3; break;
    default: break;  // the thumb and the rest change nothing
  }
  if (step != 0) {
    // The limit applies after the step: a page right from 23 gives 26, cut to 24. The fret count
    // stops at 1, the start fret at 0.
    if (barId == kFretCountBar)
      m_diagram->SetFretCount(std::clamp(m_diagram->GetFretCount() + step, 1, kMaxFret));
    else if (barId == kStartFretBar)
      m_diagram->SetStartFret(std::clamp(m_diagram->GetStartFret() + step, 0, kMaxFret));
    Changed();
  }
  // Qt emits actionTriggered before the bar takes its new value, so a direct SyncBars would be
  // overwritten. Queued, it runs afterwards and shows the clamped value.
  QMetaObject::invokeMethod(this, [this] { SyncBars(); }, Qt::QueuedConnection);
}

// ---- mouse

void CFbdEditWnd::PlaceChild(CQVXSymbol& child, const CRect& deviceRect) {
  // deviceRect can be the child's own m_rect, as after a drag, so it is read into r before the
  // setters change the child.
  const CRect r = ToLogical(*this, deviceRect);
  const CPoint at = m_diagram->GetPosition(FALSE);
  CPoint pos(r.left - at.x, r.top - at.y);
  m_diagram->PointToChildUnits(&pos);
  CSize size(r.Width(), r.Height());
  m_diagram->SizeToChildUnits(&size);
  child.SetPosition(pos.x, pos.y, FALSE);
  child.SetSize(size);
  child.SetDocument(m_pDoc);
}

void CFbdEditWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (!DiagramAlive()) return;
  CWnd* wnd = ToCWnd(this);
  const CPoint logical = DeviceToLogical(point);

  // The graphic tools place a symbol of the diagram's own.
  if (GraphicToolNow()) {
    std::unique_ptr<CQVXSymbol> clone = (View() ? View()->ClonePrototypeSymbol() : nullptr);
    if (!clone) return;
    if (!clone->TrackRubberBand(wnd, point, TRUE)) return;
    const CRect band = clone->m_rect;
    // Both sides must be under 10 for the band to be dropped: 5 by 5 goes, and the clone with it,
    // while a flat line of 100 by 0 stays.
    if (std::abs(band.Width()) < kMinBand && std::abs(band.Height()) < kMinBand) return;
    PlaceChild(*clone, band);
    clone->SetOwner(m_diagram);
    m_diagram->AddChild(std::move(clone));
    Changed();
    return;
  }

  // The diagram's symbols, topmost first: a tracker moves or sizes its symbol, a click
  // inside selects it.
  const CPoint child = LogicalToChild(logical);
  for (int i = m_diagram->GetChildCount() - 1; i >= 0; --i) {
    CQVXSymbol* s = m_diagram->GetChild(i);
    if (IsMarker(s)) continue;
    // Handles are tested in client pixels, but the inside of a symbol, further down, in child
    // units. A symbol that is passed without a hit is deselected on the way.
    if (s->m_nStyle != 0 && s->HitTestHandles(point) >= 0) {
      if (s->Track(wnd, point, TRUE, nullptr)) {
        PlaceChild(*s, s->m_rect);
        Changed();
      }
      Invalidate();
      return;
    }
    s->Select(0);
    if (s->GetNormalizedRect().PtInRect(child)) {
      s->Select(1);
      Invalidate();
      return;
    }
  }

  // The dots: a click flips the dot under it; Shift or Ctrl keeps the others.
  if (!(flags & (MK_SHIFT | MK_CONTROL))) m_diagram->SelectAllDots(FALSE);
  int string = 0, fret = 0;
  // A plain click has already cleared the selection, so it leaves the dot selected even if it was
  // before. With Shift or Ctrl the same click turns a selected dot off.
  if (m_diagram->HitTestGrid(logical, &string, &fret))
    if (FbdDot* dot = m_diagram->FindDot(fret, string)) dot->SetSelected(!dot->IsSelected());
  Invalidate();
}

void CFbdEditWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!DiagramAlive()) return;
  if ((flags & MK_SHIFT) && (flags & MK_CONTROL)) m_diagram->SelectAllDots(FALSE);
  int string = 0, fret = 0;
  if (!m_diagram->HitTestGrid(DeviceToLogical(point), &string, &fret)) return;
  // Dots are matched by note and string, not by fret: with an open string at note 64, fret 3 looks
  // for 67.
  const int note = m_diagram->GetTuning().GetStringNote(string) + fret;
  const std::vector<FbdDot>& dots = m_diagram->GetDots();
  auto it = std::find_if(dots.begin(), dots.end(), [&](const FbdDot& d) { return d.Matches(note, string); });
  if (it != dots.end()) {
    m_diagram->RemoveDot(static_cast<int>(it - dots.begin()));
  } else {
    FbdDot dot(static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(string));
    dot.SetFillColor(RGB(0, 0, 0));
    dot.SetLabelColor(RGB(0, 0, 0));
    m_diagram->AddDot(dot);
  }
  Changed();
}

void CFbdEditWnd::OnRButtonDown(UINT, CPoint point) {
  if (!DiagramAlive()) return;
  for (int i = m_diagram->GetChildCount() - 1; i >= 0; --i) {
    CQVXSymbol* s = m_diagram->GetChild(i);
    if (IsMarker(s) || s->m_nStyle == 0 || s->HitTestHandles(point) < 0) continue;
    m_contextChild = s;
    ShowChildMenu(point);
    return;
  }
  int string = 0, fret = 0;
  if (!m_diagram->HitTestGrid(DeviceToLogical(point), &string, &fret)) return;
  FbdDot* dot = m_diagram->FindDot(fret, string);
  if (!dot) {
    const int note = m_diagram->GetTuning().GetStringNote(string) + fret;
    FbdDot fresh(static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(string));
    // The new dot goes in before the dialog opens and remains if the dialog is cancelled. Being
    // selected, it also takes part in later changes to the selected dots.
    fresh.SetSelected(1);
    dot = m_diagram->AddDot(fresh);
    if (!dot) return;
  }
  bool colorChanged = false, textChanged = false;
  const QPoint screen = QCursor::pos() - QPoint(5, 5);
  // The dot is fetched again by index after the dialog, once DiagramAlive has confirmed the
  // diagram, instead of trusting a pointer held across it. The subtraction needs the dots to lie
  // in one contiguous array.
  const int index = static_cast<int>(dot - &m_diagram->GetDot(0));
  if (Runner() && Runner()(*dot, this, screen, &colorChanged, &textChanged) && DiagramAlive()) {
    const FbdDot& edited = m_diagram->GetDot(index);
    for (int i = 0; i < m_diagram->GetDotCount(); ++i) {
      FbdDot& other = m_diagram->GetDot(i);
      if (i == index || !other.IsSelected()) continue;
      if (colorChanged) other.SetFillColor(edited.GetFillColor());
      if (textChanged) other.SetLabel(edited.GetLabel());
    }
  }
  Changed();
}

void CFbdEditWnd::ShowChildMenu(CPoint point) {
  QMenu menu(this);
  auto add = [&menu](UINT id, const char* text, bool enabled) {
    QAction* a = menu.addAction(QString::fromLatin1(text));
    a->setData(id);
    a->setEnabled(enabled);
  };
  add(cmd::EditSymbol, "Edit...", true);
  menu.addSeparator();
  add(cmd::BringToFront, "Bring to &Front", true);
  add(cmd::SendToBack, "Send to &Back", true);
  menu.addSeparator();
  // Alignment, sizes and the copy buffer are for page symbols; the diagram's own have none.
  menu.addMenu(QStringLiteral("&Align"))->setEnabled(false);
  menu.addMenu(QStringLiteral("&Size"))->setEnabled(false);
  menu.addSeparator();
  add(0, "&Copy", false);
  add(0, "Cu&t", false);
  add(cmd::EditDelete, "&Delete", true);
  QAction* chosen = menu.exec(mapToGlobal(QPoint(point.x, point.y)));
  // Disabled entries carry 0 and a dismissed menu returns null, so neither reaches OnCommand.
  if (chosen && chosen->data().toUInt()) OnCommand(chosen->data().toUInt());
}

void CFbdEditWnd::OnCommand(UINT id) {
  if (!DiagramAlive() || !m_contextChild) return;
  CQVXSymbol* child = m_contextChild;
  switch (id) {
    case cmd::EditSymbol:
      child->EditProperties(0, 0, nullptr);
      Changed();
      break;
    case cmd::BringToFront:
    case cmd::SendToBack:
      child->ReorderInOwner(id == cmd::BringToFront);
      Changed();
      break;
    case cmd::EditDelete:
      // Cleared first, so that m_contextChild never points at a symbol the diagram has given up.
      m_contextChild = nullptr;
      if (m_diagram->RemoveChild(child)) Changed();
      break;
    default:
      break;
  }
}

void CFbdEditWnd::OnOk() {
  // The selection is kept in the symbols, which stay with the diagram after the window is gone, so
  // it is cleared here.
  if (m_diagram && DiagramAlive())
    for (int i = 0; i < m_diagram->GetChildCount(); ++i) m_diagram->GetChild(i)->Select(0);
  close();
}

void CFbdEditWnd::closeEvent(QCloseEvent* event) {
  event->accept();
  // A repeated close, such as one queued by DiagramAlive during OnOk, ends here: the view is told
  // once and deletion is scheduled once.
  if (m_closing) return;
  m_closing = true;
  hide();
  if (IFbdEditorHost* view = View()) {
    // Detaching before the callback means View() is already null if the host calls back into the
    // editor; the local pointer still reaches the host.
    Detach();
    view->OnFbdEditorClosed();
  }
  // Deletion waits for the event loop, since this runs inside the window's own event.
  deleteLater();
}

void CFbdEditWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const UINT flags = KeyStateFlagsOf(event->modifiers(), event->button());
  if (event->button() == Qt::LeftButton) OnLButtonDown(flags, CPoint(p.x(), p.y()));
  else if (event->button() == Qt::RightButton) OnRButtonDown(flags, CPoint(p.x(), p.y()));
}

void CFbdEditWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    OnLButtonDblClk(KeyStateFlagsOf(event->modifiers(), event->button()), CPoint(p.x(), p.y()));
}

void CFbdEditWnd::mouseMoveEvent(QMouseEvent* event) {
  if (m_diagram) {
    for (int i = 0; i < m_diagram->GetChildCount(); ++i) {
      CQVXSymbol* s = m_diagram->GetChild(i);
      // The first selected symbol that sets a cursor ends the search, or the tool cursor below
      // would replace it.
      if (s->m_nStyle != 0 && s->SetCursor(ToCWnd(this), CRectTracker::kHtClient)) return;
    }
  }
  setCursor(GraphicToolNow() ? Qt::CrossCursor : Qt::ArrowCursor);
  CView::mouseMoveEvent(event);
}
