/*
 * Shows one page of a song on a scrollable, zoomable workspace and carries out the page, stave and
 * symbol commands on it. OnPrepareDC derives the mapping from zoom, print scale and m_scroll, and
 * the coordinate conversions reuse it, so hits match the picture. The scroll bars mirror m_scroll,
 * with m_inScrollUpdate stopping their signals from coming back. The selection frame is held in
 * device pixels, so scrolling has to move it, and zooming or changing the page hides it.
 * OpenPageView builds the frame and view, and InstallPageViewHooks connects diagram editing to
 * them.
 */
#include "views/page_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "dialogs/settings_sheets.h"
#include "dialogs/symbol_dialogs.h"
#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/page_drawing.h"
#include "model/pages/page.h"
#include "model/pages/stave.h"
#include "model/symbols/fbd_symbol.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printer_dc.h"
#include "platform/ui/mouse_loop.h"
#include "res/command_ids.h"
#include "widgets/fbd_edit_wnd.h"
#include "views/page_frame.h"
#include "views/song_printing.h"
#include "views/track_loops.h"

QVX_IMPLEMENT_DYNCREATE(CQVX20PageView)

// ---- CPageTracker

void CPageTracker::OnChangedRect(const CRect& oldRect) {
  // In mode 1 the height is fixed: top and bottom are put back after a drag, so just the left and
  // right edges can change.
  if (m_mode != 1) return;
  m_rect.top = oldRect.top;
  m_rect.bottom = oldRect.bottom;
}

UINT CPageTracker::GetHandleMask() const { return m_mode == 1 ? 0xEC : 0xFF; }

// ---- the tools

namespace {
// One override shared by the page views; while it is null, a view uses its own tools. The pointer
// is not owned here.
CPageViewTools* g_tools = nullptr;

COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
}  // namespace

// Without an editor the tools fall back to plain selection, with no prototype symbol and no clip
// buffer.
ToolKind CPageViewTools::GetToolKind() { return m_editor ? m_editor->GetToolKind() : ToolKind::Select; }

std::unique_ptr<CQVXSymbol> CPageViewTools::ClonePrototypeSymbol() {
  return m_editor ? m_editor->ClonePrototypeSymbol() : nullptr;
}

CClipBuffer* CPageViewTools::GetClipBuffer() { return m_editor ? &m_editor->GetClipBuffer() : nullptr; }

CPageViewTools* CPageViewTools::GetOverride() { return g_tools; }

CPageViewTools* CQVX20PageView::GetTools() {
  if (CPageViewTools* tools = CPageViewTools::GetOverride()) return tools;
  // The editor is looked up at each call, so the tools follow a change of editor.
  m_tools.SetEditor(GetEditor());
  return &m_tools;
}

void CPageViewTools::Set(CPageViewTools* tools) { g_tools = tools; }

// ---- CQVX20PageView

CQVX20PageView::CQVX20PageView() {
  setAcceptDrops(true);
  setMouseTracking(true);
  RegisterCommands();
}

CQVX20PageView::~CQVX20PageView() {
  // The editor is a child window; it must not call back into a view that is going.
  if (m_editor) {
    CFbdEditWnd* editor = m_editor;
    // The member is cleared before the editor is detached and deleted, so code reached during the
    // teardown finds no editor.
    m_editor = nullptr;
    editor->Detach();
    delete editor;
  }
}

void CQVX20PageView::RegisterCommands() {
  // The ranges depend on the numeric order of the command ids. An id added inside one reaches its
  // handler: OnPageCommand does nothing but repaint for an unknown id, while OnZoom takes it as
  // actual size and OnMeasureCommand as adding a measure.
  m_commandMap.OnRange(cmd::PageAddMeasure, cmd::PageRemoveMeasure, [this](UINT id) { OnMeasureCommand(id); });
  m_commandMap.OnRange(cmd::SpaceEvenly, cmd::PreviousPage, [this](UINT id) { OnPageCommand(id); });
  m_commandMap.OnUpdateRange(cmd::SpaceEvenly, cmd::PreviousPage, [this](CCmdUI& ui) { OnUpdatePageCommand(ui); });
  m_commandMap.OnRange(cmd::ZoomIn, cmd::ActualSize, [this](UINT id) { OnZoom(id); });
  m_commandMap.On(cmd::EditSymbol, [this] { OnEditSymbol(); });
  m_commandMap.OnRange(cmd::AlignLeft, cmd::CenterHorizontal, [this](UINT id) { OnAlign(id); });
  m_commandMap.OnRange(cmd::SameHeight, cmd::SameSize, [this](UINT id) { OnSameSize(id); });
  auto several = [this](CCmdUI& ui) {
    CQVX20Doc* doc = GetSong();
    // Aligning and matching sizes compare symbols with one another, so at least two have to be
    // selected.
    ui.Enable(doc && doc->GetSelectedSymbols().size() > 1);
  };
  m_commandMap.OnUpdateRange(cmd::AlignLeft, cmd::CenterHorizontal, several);
  m_commandMap.OnUpdateRange(cmd::SameHeight, cmd::SameSize, several);
  // Delete and Paste are enabled by the song, only while editing.
  auto whileEditing = [this](CCmdUI& ui) { ui.Enable(IsEditing()); };
  // The handler tests for editing itself, so a command that arrives without its enabled state
  // being asked still does nothing outside editing.
  m_commandMap.On(cmd::EditDelete, [this] { if (IsEditing()) OnDeleteSymbols(); });
  m_commandMap.OnUpdate(cmd::EditDelete, whileEditing);
  m_commandMap.On(cmd::EditPaste, [this] { if (IsEditing()) OnPasteSymbols(); });
  m_commandMap.OnUpdate(cmd::EditPaste, whileEditing);
  m_commandMap.OnUpdate(cmd::FretboardDiagram, [](CCmdUI& ui) { ui.Enable(true); });
  m_commandMap.On(cmd::FilePrint, [this] { OnPrint(); });
  m_commandMap.On(cmd::FilePrintPreview, [this] { OnPrintPreview(); });
}

CQVX20Doc* CQVX20PageView::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

CQVX20PageFrame* CQVX20PageView::GetPageFrame() const { return dynamic_cast<CQVX20PageFrame*>(GetParentFrame()); }

bool CQVX20PageView::IsEditing() const {
  CQVX20Doc* doc = GetSong();
  return doc && doc->IsEditing();
}

void CQVX20PageView::MarkModified() {
  if (CQVX20Doc* doc = GetSong()) doc->SetModifiedFlag();
}

CQVXPage* CQVX20PageView::GetCurrentPageObject() const {
  CQVX20Doc* doc = GetSong();
  // The page count can shrink under m_currentPage, so the index is checked at every use; callers
  // must expect null.
  if (!doc || m_currentPage < 0 || m_currentPage >= doc->GetPageCount()) return nullptr;
  return doc->GetPage(m_currentPage);
}

// ---- coordinates

void CQVX20PageView::OnPrepareDC(CDC* dc, CPrintInfo*) {
  const CQVX20Doc* doc = GetSong();
  const int s = doc ? SongPrintScale(*doc) : 100;
  // A smaller print scale puts more units into an inch: at 50 percent an inch holds 2880 instead
  // of 1440, and the page appears at half size.
  const int logicalInch = kTwipsPerInch * 100 / s;
  const int pixels = std::max(1, TruncToInt(kPixelsPerInch * static_cast<double>(m_zoom)));
  dc->SetMapMode(MM_ISOTROPIC);
  // The negative height makes y grow upwards, so points further down the sheet have smaller y
  // values.
  dc->SetWindowExt(logicalInch, -logicalInch);
  dc->SetViewportExt(pixels, pixels);
  dc->SetWindowOrg(0, 0);
  // The scroll position is in pixels and is applied as the viewport origin, so it does not depend
  // on the print scale.
  dc->SetViewportOrg(-m_scroll.x, -m_scroll.y);
}

CPoint CQVX20PageView::DeviceToLogical(CPoint p) const {
  CDC dc;
  // OnPrepareDC is not const, but it changes nothing except the DC it is given.
  const_cast<CQVX20PageView*>(this)->OnPrepareDC(&dc, nullptr);
  dc.DPtoLP(&p);
  return p;
}

CPoint CQVX20PageView::DeviceToPage(CPoint p) const {
  CPoint l = DeviceToLogical(p);
  CRect m = CQVX20Doc::kMargins;
  if (CQVX20Doc* doc = GetSong()) doc->GetMargins(&m);
  // Page coordinates start at the top left corner of the margins, not of the sheet; PageToDevice
  // adds the same offset back.
  return CPoint(l.x - m.left, l.y - m.top);
}

CRect CQVX20PageView::PageToDevice(const CRect& r) const {
  CRect m = CQVX20Doc::kMargins;
  if (CQVX20Doc* doc = GetSong()) doc->GetMargins(&m);
  CRect d = r;
  d.OffsetRect(m.left, m.top);
  CDC dc;
  const_cast<CQVX20PageView*>(this)->OnPrepareDC(&dc, nullptr);
  dc.LPtoDP(&d);
  // The flipped y axis can leave top and bottom swapped after the conversion.
  d.NormalizeRect();
  return d;
}

// ---- zoom and scrolling

void CQVX20PageView::SetZoom(float zoom) {
  // NaN would pass through std::clamp unchanged, since its comparisons are false, and would then
  // spoil the mapping.
  if (!std::isfinite(zoom)) zoom = 1.0f;
  m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void CQVX20PageView::OnZoom(UINT id) {
  // The two steps are inverse: 1.0 goes to 1.33 and back to 1.0, unless a zoom limit cut one of
  // them short.
  if (id == cmd::ZoomIn) SetZoom(m_zoom * 4 / 3);
  else if (id == cmd::ZoomOut) SetZoom(m_zoom * 3 / 4);
  else SetZoom(1.0f);
  SetPageScrollSizes(kScrollTotal, CSize(2880, 2880), CSize(360, 360));
  HideTracker();
  Invalidate();
}

// Half a window of extra room on both sides lets either edge of the area reach the middle: a
// client of 600 and a total of 2000 give -300 to 1700.
std::pair<int, int> CQVX20PageView::ScrollRange(int client, int total) {
  return {-(client / 2), std::abs(total) - client / 2};
}

void CQVX20PageView::SetPageScrollSizes(CSize total, CSize page, CSize line) {
  // The screen mapping without the print scale.
  CDC dc;
  const int pixels = std::max(1, TruncToInt(kPixelsPerInch * static_cast<double>(m_zoom)));
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(kTwipsPerInch, -kTwipsPerInch);
  dc.SetViewportExt(pixels, pixels);
  // Sizes come out of the flipped mapping with a negative height, hence the absolute values.
  auto toPixels = [&dc](CSize s) {
    dc.LPtoDP(&s);
    return CSize(std::abs(s.cx), std::abs(s.cy));
  };
  m_total = toPixels(total);
  m_pageSize = toPixels(page);
  m_lineSize = toPixels(line);
  // Changing a range can move a bar's value and signal it; the flag keeps ScrollTo from running
  // while just one bar is up to date.
  m_inScrollUpdate = true;
  if (m_hBar) {
    auto [lo, hi] = ScrollRange(m_client.cx, m_total.cx);
    m_hBar->setRange(lo, std::max(lo, hi));
    // A page size of 0 means one window's worth, and a step is at least 1 pixel.
    m_hBar->setPageStep(std::max(1, m_pageSize.cx ? m_pageSize.cx : m_client.cx));
    m_hBar->setSingleStep(std::max(1, m_lineSize.cx));
  }
  if (m_vBar) {
    auto [lo, hi] = ScrollRange(m_client.cy, m_total.cy);
    m_vBar->setRange(lo, std::max(lo, hi));
    m_vBar->setPageStep(std::max(1, m_pageSize.cy ? m_pageSize.cy : m_client.cy));
    m_vBar->setSingleStep(std::max(1, m_lineSize.cy));
  }
  m_inScrollUpdate = false;
  // Keep the position inside the new ranges.
  const CPoint pos = m_scroll;
  // m_scroll first takes what the new ranges left in the bars. The old position is then set again
  // within the limits and read back, so view and bars end up equal; an axis without a bar keeps
  // its old value.
  m_scroll = CPoint(m_hBar ? m_hBar->value() : pos.x, m_vBar ? m_vBar->value() : pos.y);
  if (m_hBar) m_hBar->setValue(std::clamp(pos.x, m_hBar->minimum(), m_hBar->maximum()));
  if (m_vBar) m_vBar->setValue(std::clamp(pos.y, m_vBar->minimum(), m_vBar->maximum()));
  m_scroll = CPoint(m_hBar ? m_hBar->value() : pos.x, m_vBar ? m_vBar->value() : pos.y);
  Invalidate();
}

void CQVX20PageView::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
  m_hBar = horizontal;
  m_vBar = vertical;
  for (QScrollBar* bar : {horizontal, vertical}) {
    if (!bar) continue;
    connect(bar, &QScrollBar::valueChanged, this, [this](int) {
      if (m_inScrollUpdate) return;
      ScrollTo(CPoint(m_hBar ? m_hBar->value() : m_scroll.x, m_vBar ? m_vBar->value() : m_scroll.y));
    });
  }
}

bool CQVX20PageView::ScrollTo(CPoint pos) {
  if (m_hBar) pos.x = std::clamp(pos.x, m_hBar->minimum(), m_hBar->maximum());
  if (m_vBar) pos.y = std::clamp(pos.y, m_vBar->minimum(), m_vBar->maximum());
  if (pos == m_scroll) return false;
  // The selection frame stays on its symbols: through logical units and back.
  CRect frame = m_tracker.m_rect;
  CDC before;
  OnPrepareDC(&before, nullptr);
  before.DPtoLP(&frame);
  // The position changes between the two DCs on purpose: the first converts the frame with the old
  // scroll, the second with the new one. Scrolling 40 pixels down thus moves the frame 40 pixels
  // up.
  m_scroll = pos;
  CDC after;
  OnPrepareDC(&after, nullptr);
  after.LPtoDP(&frame);
  // Style 0 means no frame is shown, so its rectangle is left alone.
  if (m_tracker.m_nStyle != 0) m_tracker.m_rect = frame;
  m_inScrollUpdate = true;
  if (m_hBar) m_hBar->setValue(pos.x);
  if (m_vBar) m_vBar->setValue(pos.y);
  m_inScrollUpdate = false;
  Invalidate();
  return true;
}

void CQVX20PageView::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch reports 120, which scrolls 24 pixels; turning the wheel forward moves
  // towards the top.
  ScrollTo(CPoint(m_scroll.x, m_scroll.y - event->angleDelta().y() / 5));
  event->accept();
}

void CQVX20PageView::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  // The client size has to be stored first, because the scroll ranges are computed from it.
  m_client = CSize(width(), height());
  SetPageScrollSizes(kScrollTotal, kScrollTotal, CSize(1440, 1440));
}

// ---- pages

void CQVX20PageView::HideTracker() {
  m_tracker.m_nStyle = 0;
  m_tracker.m_rect = CRect();
}

void CQVX20PageView::StepPage(int step) {
  CQVX20Doc* doc = GetSong();
  const int count = doc ? doc->GetPageCount() : 0;
  // The index stops at the first and last page and is 0 for a song without pages. The status bar
  // counts from 1.
  m_currentPage = std::clamp(m_currentPage + step, 0, std::max(0, count - 1));
  HideTracker();
  Invalidate();
  if (CQVX20PageFrame* f = GetPageFrame()) f->SetPageNumber(m_currentPage + 1);
}

void CQVX20PageView::DeselectStave() {
  if (!m_selectedStave) return;
  m_selectedStave->Select(0);
  m_selectedStave = nullptr;
}

void CQVX20PageView::OnPageCommand(UINT id) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  CQVXPage* page = GetCurrentPageObject();
  switch (id) {
    case cmd::SpaceEvenly:
      if (page) {
        page->DistributeStaveHeights();
        MarkModified();
      }
      break;
    case cmd::AddStave:
    case cmd::RemoveStave:
      if (page) {
        // The selected stave may be the one that goes, so the pointer to it is dropped before the
        // page changes its staves.
        DeselectStave();
        page->AddOrRemoveStave(id == cmd::AddStave ? "add" : "remove");
        doc->LayoutStavesAndPages(0, 0);
        MarkModified();
      }
      break;
    case cmd::EditMargins:
      RunPageSetupSheet(*doc);
      doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
      break;
    case cmd::EditTitleInfo:
      RunPageInformationSheet(*doc, m_currentPage + 1);
      doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
      break;
    case cmd::NextPage:
    case cmd::PreviousPage: {
      const bool next = id == cmd::NextPage;
      // At either end of the song nothing is changed, so the selection survives there. Otherwise
      // it is cleared first, since it belongs to the page being left.
      if (next ? m_currentPage < doc->GetPageCount() - 1 : m_currentPage > 0) {
        doc->ClearSymbolSelection();
        DeselectStave();
        m_currentPage += next ? 1 : -1;
        m_tracker.m_nStyle = 0;
        if (CQVX20PageFrame* f = GetPageFrame()) f->SetPageNumber(m_currentPage + 1);
      }
      break;
    }
    default:
      break;
  }
  Invalidate();
}

void CQVX20PageView::OnUpdatePageCommand(CCmdUI& ui) {
  CQVX20Doc* doc = GetSong();
  const int count = doc ? doc->GetPageCount() : 0;
  // These are the same limits OnPageCommand applies, so an enabled command has a page to go to.
  if (ui.m_nID == cmd::NextPage) ui.Enable(m_currentPage < count - 1);
  else if (ui.m_nID == cmd::PreviousPage) ui.Enable(m_currentPage > 0);
  else ui.Enable(doc != nullptr);
}

void CQVX20PageView::OnMeasureCommand(UINT id) {
  if (!m_selectedStave) return;
  const int bars = m_selectedStave->GetBarCount();
  if (id == cmd::PageRemoveMeasure) {
    // A stave keeps at least one bar, so the last one is refused with a message before anything
    // changes.
    if (bars <= 1) {
      AfxMessageBox("You must have at least one measure in each stave", MB_ICONEXCLAMATION);
      return;
    }
    m_selectedStave->SetBarCount(bars - 1);
  } else {
    m_selectedStave->SetBarCount(bars + 1);
  }
  if (CQVX20Doc* doc = GetSong()) {
    // A different bar count in one stave shifts the bars that follow, so the layout is done again
    // before the repaint.
    doc->LayoutStavesAndPages(0, 0);
    doc->SetModifiedFlag();
  }
  Invalidate();
}

// ---- drawing

void CQVX20PageView::OnInitialUpdate() {
  m_currentPage = 0;
  // The layout has to exist before the first paint asks for pages.
  if (CQVX20Doc* doc = GetSong()) doc->EnsureLayout();
  m_client = CSize(width(), height());
  // Sizes of 0 select the fallbacks: a page step of one window and a line step of 1 pixel.
  SetPageScrollSizes(kScrollTotal, CSize(0, 0), CSize(0, 0));
  if (CQVX20PageFrame* f = GetPageFrame()) f->SetPageNumber(1);
}

void CQVX20PageView::OnUpdate(CViewLink*, LPARAM hint, CObject*) {
  // Transport changes do not alter the page, so they cause no repaint.
  if (hint == static_cast<LPARAM>(UpdateHint::Transport)) return;
  Invalidate();
}

void CQVX20PageView::focusInEvent(QFocusEvent* event) {
  CView::focusInEvent(event);
  // Edits made in another window are laid out by the time this one is used.
  if (CQVX20Doc* doc = GetSong()) doc->LayoutStavesAndPages(0, 0);
}

void CQVX20PageView::OnDraw(CDC* dc) {
  CQVX20Doc* doc = GetSong();
  // The workspace around the sheet.
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  dc->FillSolidRect(CRect(0, 0, width(), height()), ToColorRef(palette().color(QPalette::Dark)));
  dc->RestoreDC(saved);
  if (!doc) return;

  const CSize sheet = doc->GetPageSize();
  // A pen of width 0 stays one pixel wide at any zoom.
  CPen sheetPen(PS_SOLID, 0, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&sheetPen);
  // The white brush fills the sheet and the margin rectangle alike, so both have to be drawn
  // before the page's contents.
  CGdiObject* oldBrush = dc->SelectStockObject(WHITE_BRUSH);
  dc->Rectangle(0, 0, sheet.cx, sheet.cy);

  CRect margins;
  doc->GetMargins(&margins);
  CPen marginPen(PS_DOT, 1, kMarginColor);
  dc->SelectObject(&marginPen);
  dc->Rectangle(margins);
  // The old pen goes back before the local pens are destroyed, since a GDI object must not be
  // deleted while selected.
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);

  const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
  DrawLayoutPage(dc, SourceOf(*doc), m_currentPage);
  dc->SetTextAlign(oldAlign);

  // The selection frame comes last so that it lies over the symbols.
  m_tracker.Draw(dc);
}

void CQVX20PageView::PrintPage(CDC* dc, int dpi, int page) {
  if (CQVX20Doc* doc = GetSong()) PrintSongPage(dc, *doc, dpi, page);
}

void CQVX20PageView::PrintPages(QPrinter* printer, int first, int last) {
  if (CQVX20Doc* doc = GetSong()) PrintSongPages(*doc, printer, first, last);
}

void CQVX20PageView::OnPrint() {
  if (CQVX20Doc* doc = GetSong()) RunSongPrintDialog(*doc, this, m_currentPage);
}

void CQVX20PageView::OnPrintPreview() {
  if (CQVX20Doc* doc = GetSong()) RunSongPrintPreview(*doc, this);
}

// ---- opening

CQVX20PageFrame* OpenPageView(CQVX20Doc* doc, IEditorContext* editor) {
  CMDIFrameWnd* main = editor ? editor->GetPopupTarget() : nullptr;
  if (!main || !doc) return nullptr;
  auto* frame = new CQVX20PageFrame;
  CCreateContext context;
  context.m_pCurrentDoc = doc;
  // The view gets its editor context inside the factory, so it is set before the frame receives
  // the view.
  context.m_newView = [editor] {
    auto* view = new CQVX20PageView;
    view->SetSongContext(editor, nullptr);
    return view;
  };
  if (!frame->LoadFrame(main, res::SongTemplate, context)) {
    // A frame that failed to load is still owned here and has to be deleted.
    delete frame;
    return nullptr;
  }
  // The initial update sets the layout, scroll ranges and page number before the window is brought
  // up.
  frame->InitialUpdateViews();
  frame->OnUpdateFrameTitle();
  frame->ActivateFrame();
  return frame;
}

namespace {
void EditDiagramInPlace(CQVXFbdSymbol& diagram, CWnd* parent) {
  // The window given may lie deep inside the view, so the parents are climbed to the nearest page
  // view; if there is none, nothing happens.
  for (QWidget* w = ToWidget(parent); w; w = w->parentWidget())
    if (auto* view = dynamic_cast<CQVX20PageView*>(w)) {
      view->EditFbdSymbol(&diagram);
      return;
    }
}
}  // namespace

// The hooks are shared by the whole program and have to be set before a diagram is opened for
// editing.
void InstallPageViewHooks() {
  InstallTrackLoops();
  CQVXFbdSymbol::SetEditHook(&EditDiagramInPlace);
  CFbdEditWnd::SetDotLabelRunner([](FbdDot& dot, QWidget* parent, QPoint screen, bool* colorChanged, bool* textChanged) {
    CDotLabelDlg dlg(parent);
    dlg.SetDot(&dot);
    dlg.SetPosition(screen);
    const bool ok = dlg.DoModal() == IDOK;
    // Both flags are reported after Cancel too, and a caller that does not need one may pass null.
    if (colorChanged) *colorChanged = dlg.m_colorChosen;
    if (textChanged) *textChanged = dlg.m_textChanged;
    return ok;
  });
}
