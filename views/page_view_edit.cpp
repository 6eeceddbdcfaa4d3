// The page view's editing: clicks, keys, the symbol commands, the context menus, drag and
// drop, and the in-place fretboard-diagram editor.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "model/chord.h"
#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/pages/page.h"
#include "model/pages/page_data.h"
#include "model/pages/stave.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/graphic.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/ui/drag_data.h"
#include "platform/ui/mouse_loop.h"
#include "widgets/fbd_edit_wnd.h"
#include "views/page_frame.h"
#include "views/page_view.h"
#include "views/pane_support.h"

namespace {
// Client pixels added on each side of a dropped chord's rectangle before that area is invalidated.
constexpr int kChordDropGrow = 20;
// The Windows virtual-key codes of the arrow keys. keyPressEvent translates Qt's key values into
// these, because OnKeyDown understands no others.
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

// Hit testing, band selection, deleting, pasting and dropping all pass these two types over, so a
// page's layers are not handled like ordinary symbols.
bool IsLayerMarker(const CQVXSymbol* s) {
  return s->GetType() == static_cast<std::uint8_t>(SymbolType::StavesLayer) ||
         s->GetType() == static_cast<std::uint8_t>(SymbolType::OwnerDraw);
}

// Compares by identity: a text symbol counts as a heading only if it is the very object the song
// holds.
bool IsHeading(CQVX20Doc* doc, const CQVXSymbol* s) {
  return s == doc->GetTitleText() || s == doc->GetAuthorText() || s == doc->GetPerformanceNotesText();
}
}  // namespace

// Returns a copy of the list, so a caller can go through it while the song's own selection
// changes. The pointers are not owned and are dead once a symbol is deleted. Code that must change
// the selection takes the reference from GetSelectedSymbols instead.
std::vector<CQVXSymbol*> CQVX20PageView::SelectedPageSymbols() const {
  CQVX20Doc* doc = GetSong();
  return doc ? doc->GetSelectedSymbols() : std::vector<CQVXSymbol*>();
}

// ---- the selection frame

void CQVX20PageView::SetFrameRect(const CRect& pageRect, UINT style) {
  // The frame is kept in client pixels, so it has to be set again whenever its symbols move. A
  // rectangle covering 100 to 200 pixels across gets a frame from 98 to 202.
  CRect d = PageToDevice(pageRect);
  d.InflateRect(kFrameGrow, kFrameGrow);
  m_tracker.m_rect = d;
  m_tracker.m_nStyle = style;
  m_tracker.m_mode = 0;
}

// Puts one frame around the union of the selected rectangles. Callers pass the tracker's present
// style to refresh the frame: a hidden frame has style 0 and so stays hidden.
void CQVX20PageView::FrameSelection(UINT style) {
  const std::vector<CQVXSymbol*> sel = SelectedPageSymbols();
  if (sel.empty() || style == 0) {
    HideTracker();
    return;
  }
  CRect u = sel.front()->GetNormalizedRect();
  for (CQVXSymbol* s : sel) u.UnionRect(u, s->GetNormalizedRect());
  SetFrameRect(u, style);
}

namespace {
// A device rectangle as page coordinates, corner for corner.
CRect DeviceRectToPage(const CQVX20PageView& view, const CRect& r) {
  // Device y grows downwards and page y upwards, so a normalized device rectangle comes back with
  // top greater than bottom and a negative Height(). Symbol sizes use the same sign, which is why
  // callers hand Height() straight to SetSize.
  const CPoint a = view.DeviceToPage(r.TopLeft()), b = view.DeviceToPage(r.BottomRight());
  return CRect(a, b);
}
}  // namespace

// The first stave's top also sets the page's top offset. Both values must be stored before the
// layout runs, since the layout works the staves and pages out afresh.
void CQVX20PageView::ApplyStaveRect(const CRect& pageRect, CQVXStave* stave) {
  CQVXPage* page = GetCurrentPageObject();
  if (page && page->IsFirstStave(stave)) page->SetTopOffset(pageRect.top);
  stave->SetFromRect(pageRect);
  if (CQVX20Doc* doc = GetSong()) doc->LayoutStavesAndPages(0, 0);
}

// ---- left button

void CQVX20PageView::OnLButtonDown(UINT flags, CPoint point) {
  // Offers the click in turn to the selected stave, the selection frame, the handles of selected
  // symbols, stave headers, page symbols, headings and finally the current tool. A stage that uses
  // the click returns; one that is missed clears its own state and lets the click go on, so one
  // click can drop an old selection and make a new one.
  CQVX20Doc* doc = GetSong();
  CQVXPage* page = GetCurrentPageObject();
  if (!doc || !page) return;
  const bool shift = flags & MK_SHIFT, ctrl = flags & MK_CONTROL;
  CWnd* wnd = ToCWnd(this);
  CRect m;
  doc->GetMargins(&m);
  const CPoint logical = DeviceToLogical(point);
  // Page coordinates start at the margins' corner: with a left margin of 1440, a logical x of 2000
  // becomes 560. StaveIndexAtPoint takes the logical point instead.
  const CPoint pagePt(logical.x - m.left, logical.y - m.top);
  const int staveIndex = page->StaveIndexAtPoint(logical.x, logical.y);

  // The selected stave: its tracker moves and stretches it.
  if (m_selectedStave) {
    // A negative hit means the point is outside. The stave is then deselected, but the click is
    // still free to select something else below.
    if (m_selectedStave->HitTestHandles(point) < 0) {
      DeselectStave();
      Invalidate();
    } else if (m_selectedStave->Track(wnd, point, FALSE, nullptr)) {
      // Track leaves the new rectangle in m_rect in client pixels, so it is converted before the
      // stave takes it.
      ApplyStaveRect(DeviceRectToPage(*this, m_selectedStave->m_rect), m_selectedStave);
      MarkModified();
      Invalidate();
      return;
    }
  }

  // The selection frame: Ctrl drags the symbols out, Shift goes on to add or remove.
  if (m_tracker.m_nStyle != 0) {
    if (m_tracker.HitTest(point) < 0) {
      DeselectStave();
      HideTracker();
      Invalidate();
    } else if (ctrl) {
      DragSelectionOut();
      return;
    } else if (!shift) {
      // Track overwrites m_rect, so the old frame is saved first. Both are normalized so that
      // their top-left corners can be compared even if the user pulled the frame inside out.
      CRect before = m_tracker.m_rect;
      before.NormalizeRect();
      if (!m_tracker.Track(wnd, point, TRUE, nullptr)) return;
      CRect after = m_tracker.m_rect;
      after.NormalizeRect();
      const CRect oldPage = DeviceRectToPage(*this, before), newPage = DeviceRectToPage(*this, after);
      // The movement is that of the frame's top-left corner, in twips: from left 1000 to left 1360
      // gives a dx of 360.
      const int dx = newPage.left - oldPage.left, dy = newPage.top - oldPage.top;
      if (m_selectedStave) {
        ApplyStaveRect(newPage, m_selectedStave);
      } else {
        const std::vector<CQVXSymbol*> sel = SelectedPageSymbols();
        if (sel.size() == 1) {
          // The frame stands a little outside the symbol: it takes the change of size only.
          const CSize s = sel.front()->GetSize();
          // A symbol 1000 wide in a frame of 1060 that is stretched to 1260 becomes 1200 wide.
          sel.front()->SetSize(CSize(s.cx + newPage.Width() - oldPage.Width(), s.cy + newPage.Height() - oldPage.Height()));
        }
        // Several symbols only move; a single one has already been resized above and is shifted
        // here as well.
        for (CQVXSymbol* s : sel) s->Offset(dx, dy);
      }
      MarkModified();
      Invalidate();
      return;
    }
  }

  // A handle of a selected symbol: the tracked symbol takes the new rectangle; the other
  // selected symbols move with its corner. Shift goes on to add or remove symbols.
  for (CQVXSymbol* s : shift ? std::vector<CQVXSymbol*>() : SelectedPageSymbols()) {
    // Style 0 means the symbol shows no handles of its own, as when a group frame stands for it.
    if (s->m_nStyle == 0 || s->HitTestHandles(point) < 0) continue;
    // Taken before Track changes m_rect; the other symbols' movement is measured from this corner.
    const CRect start = DeviceRectToPage(*this, s->m_rect);
    if (!s->Track(wnd, point, TRUE, nullptr)) return;
    const CRect r = DeviceRectToPage(*this, s->m_rect);
    if (m_selectedStave) {
      ApplyStaveRect(r, m_selectedStave);
    } else {
      s->SetSize(CSize(r.Width(), r.Height()));
      s->SetPosition(r.left, r.top, FALSE);
      // The tracked symbol already has its final position, so it is left out of the shift.
      for (CQVXSymbol* other : SelectedPageSymbols())
        if (other != s) other->Offset(r.left - start.left, r.top - start.top);
    }
    MarkModified();
    Invalidate();
    return;
  }

  // Reached only when no tracker used the click. Shift keeps the old selection so that the click
  // can add to it or take from it.
  if (!shift) doc->ClearSymbolSelection();

  // Outside editing a click can do no more than clear the selection.
  if (IsEditing()) {
    // A stave's header box selects the stave.
    if (staveIndex >= 0)
      if (CQVXStave* stave = doc->GetStaveAt(staveIndex);
          stave && stave->HitTestArea(CPoint(logical.x - m.left, logical.y)) == 1) {
        m_selectedStave = stave;
        stave->Select(1);
        Invalidate();
        return;
      }

    // Page symbols, topmost first.
    std::vector<CQVXSymbol*>& sel = doc->GetSelectedSymbols();
    // sel is the song's own list, not a copy, so the changes below take effect at once. The loop
    // ends at the first symbol under the point.
    for (int i = page->GetSymbolCount() - 1; i >= 0; --i) {
      CQVXSymbol* s = page->GetSymbol(i);
      if (IsLayerMarker(s)) continue;
      // Symbols passed over on the way down lose their mark too.
      if (!shift) s->Select(0);
      if (!s->GetNormalizedRect().PtInRect(pagePt)) continue;
      if (!shift) sel.clear();
      auto it = std::find(sel.begin(), sel.end(), s);
      // Shift on a selected symbol takes it out again. Without Shift the list was just emptied, so
      // the symbol is always added.
      if (it != sel.end()) {
        sel.erase(it);
        s->Select(0);
      } else {
        sel.push_back(s);
        s->Select(1);
      }
      // Several symbols share one group frame; a single one shows its own handles and the frame is
      // hidden. If A and B are selected and Shift-click removes B, A gets its handles back.
      if (sel.size() > 1) {
        for (CQVXSymbol* t : sel) t->Select(static_cast<int>(SelectState::Several));
        FrameSelection(kGroupStyle);
      } else {
        if (sel.size() == 1) sel.front()->Select(1);
        HideTracker();
      }
      Invalidate();
      return;
    }

    // The headings of the first page.
    if (m_currentPage == 0)
      for (CQVXSymbol* h : {static_cast<CQVXSymbol*>(doc->GetTitleText()),
                            static_cast<CQVXSymbol*>(doc->GetPerformanceNotesText()),
                            static_cast<CQVXSymbol*>(doc->GetAuthorText())}) {
        if (!h || !h->GetNormalizedRect().PtInRect(pagePt)) continue;
        // A heading is selected alone, even with Shift, and is framed by the view's tracker
        // instead of being marked through Select.
        doc->ClearSymbolSelection();
        sel.push_back(h);
        SetFrameRect(h->GetNormalizedRect(), kSingleStyle);
        Invalidate();
        return;
      }

    // False means the click placed nothing that has been redrawn yet, so the view is invalidated
    // here.
    if (PlaceNewSymbol(flags, point, pagePt, page)) return;
    Invalidate();
  }
}

bool CQVX20PageView::PlaceNewSymbol(UINT flags, CPoint point, CPoint pagePt, CQVXPage* page) {
  CQVX20Doc* doc = GetSong();
  CPageViewTools* tools = GetTools();
  CWnd* wnd = ToCWnd(this);
  const ToolKind kind = tools->GetToolKind();
  // The tool kind decides first, so a click that only selects leaves the tool as it was.
  if (kind == ToolKind::NoteEntry || kind == ToolKind::Select) {
    // Ctrl-click puts a new fretboard diagram with its corner at the point, without asking the
    // tool for a prototype.
    if (flags & MK_CONTROL) {
      auto diagram = std::make_unique<CQVXFbdSymbol>();
      diagram->SetOwner(page);
      diagram->SetDocument(doc);
      diagram->SetPosition(pagePt.x, pagePt.y, FALSE);
      if (page->AddSymbol(std::move(diagram))) MarkModified();
      return false;
    }
    CRectTracker band;
    if (!band.TrackRubberBand(wnd, point, TRUE)) return false;
    // A completed band replaces the whole selection, including symbols that Shift had kept until
    // now.
    doc->ClearSymbolSelection();
    CRect b = DeviceRectToPage(*this, band.m_rect);
    // Both rectangles must be normalized for the plain comparisons below, because the converted
    // band has its top above its bottom in value.
    b.NormalizeRect();
    for (int i = 0; i < page->GetSymbolCount(); ++i) {
      CQVXSymbol* s = page->GetSymbol(i);
      if (IsLayerMarker(s)) continue;
      const CRect r = s->GetNormalizedRect();
      // Only symbols lying wholly inside count, edges included: with a band from 0 to 1000, a
      // symbol from 200 to 1000 is taken and one from 200 to 1001 is not.
      if (r.left >= b.left && r.right <= b.right && r.top >= b.top && r.bottom <= b.bottom) {
        doc->SelectSymbol(s, 0);
        s->Select(static_cast<int>(SelectState::Several));
      }
    }
    // If the band caught nothing, this hides the frame.
    FrameSelection(kGroupStyle);
    Invalidate();
    return true;
  }

  // The clone is owned here until it is handed to the page, so every early return below discards
  // it.
  std::unique_ptr<CQVXSymbol> clone = tools->ClonePrototypeSymbol();
  if (!clone) {
    Invalidate();
    return true;
  }
  // Takes the symbol over and passes it on to the page; from then on only the pointer returned by
  // AddSymbol may be used. The new symbol becomes the whole selection.
  auto place = [&](std::unique_ptr<CQVXSymbol> s, const CRect& r) {
    s->SetDocument(doc);
    s->SetSize(CSize(r.Width(), r.Height()));
    s->SetPosition(r.left, r.top, FALSE);
    s->SetOwner(page);
    CQVXSymbol* placed = page->AddSymbol(std::move(s));
    doc->ClearSymbolSelection();
    if (placed) {
      placed->Select(1);
      doc->GetSelectedSymbols().push_back(placed);
    }
    MarkModified();
    Invalidate();
  };
  if (dynamic_cast<CQVXText*>(clone.get())) {
    CRectTracker band;
    if (!band.TrackRubberBand(wnd, point, TRUE)) return false;
    CRect d = band.m_rect;
    d.NormalizeRect();
    // The band is refused only when it is small both ways: 9 by 9 pixels places nothing, while 200
    // by 5 does.
    if (d.Width() < kMinBand && d.Height() < kMinBand) return true;
    auto* text = static_cast<CQVXText*>(clone.get());
    // The defaults are loaded before the dialog opens, so they cannot overwrite what the user
    // chooses there.
    text->LoadFontDefaults();
    // The text is placed whichever button closes the dialog.
    text->EditProperties(0, 0, wnd);
    place(std::move(clone), DeviceRectToPage(*this, d));
    // The frame is laid on the band itself, without the extra pixels SetFrameRect would add.
    m_tracker.m_rect = d;
    m_tracker.m_nStyle = kSingleStyle;
    return true;
  }
  if (dynamic_cast<CQVXGraphic*>(clone.get())) {
    // A graphic tracks its own band, so the result is in the clone's m_rect. The width and height
    // may be negative here, hence the absolute values in the size test.
    if (!clone->TrackRubberBand(wnd, point, TRUE)) return false;
    CRect d = clone->m_rect;
    if (std::abs(d.Width()) < kMinBand && std::abs(d.Height()) < kMinBand) return true;
    // A line keeps its direction; every other shape takes the band's top-left corner.
    if (!dynamic_cast<CQVXLine*>(clone.get())) d.NormalizeRect();
    place(std::move(clone), DeviceRectToPage(*this, d));
    return true;
  }
  AfxMessageBox("This symbol isn't supported in the page view at this time.", MB_ICONINFORMATION);
  return true;
}

// ---- right button and cursor

int CQVX20PageView::ChoosePopup(CPoint point, bool* trimmed) const {
  *trimmed = false;
  // Handles of symbols and of the stave are tried before the frame. Nothing here changes the
  // selection: the menu depends on what was selected before the right click.
  for (CQVXSymbol* s : SelectedPageSymbols())
    if (s->m_nStyle != 0 && s->HitTestHandles(point) >= 0) return 7;
  if (m_selectedStave && m_selectedStave->HitTestHandles(point) >= 0) return 4;
  if (m_tracker.m_nStyle == 0 || m_tracker.HitTest(point) < 0) return IsEditing() ? 5 : 6;
  if (m_selectedStave) return 4;
  *trimmed = SelectedPageSymbols().size() > 1;
  return 7;
}

void CQVX20PageView::OnRButtonDown(UINT, CPoint point) {
  bool trimmed = false;
  const int popup = ChoosePopup(point, &trimmed);
  ShowPopup(popup, trimmed, point);
}

void CQVX20PageView::ShowPopup(int popup, bool trimmed, CPoint point) {
  // For several symbols Symbol Edit leaves out "Edit..." and the separator after it.
  constexpr UINT kPopupMenu = 170;
  PanePopupMenu(this, kPopupMenu, popup, mapToGlobal(QPoint(point.x, point.y)), trimmed ? 2 : 0);
}

bool CQVX20PageView::OnSetCursor(CPoint point) {
  CWnd* wnd = ToCWnd(this);
  if (IsEditing()) {
    // A tracker's cursor counts only if its SetCursor reports success; otherwise the next
    // candidate is tried, from frame to stave to symbols.
    if (m_tracker.m_nStyle != 0 && m_tracker.HitTest(point) >= 0 && m_tracker.SetCursor(wnd, CRectTracker::kHtClient))
      return true;
    if (m_selectedStave && m_selectedStave->SetCursor(wnd, CRectTracker::kHtClient)) return true;
    for (CQVXSymbol* s : SelectedPageSymbols())
      if (s->m_nStyle != 0 && s->SetCursor(wnd, CRectTracker::kHtClient)) return true;
  }
  // The plain cursor follows the tool. False is returned although a cursor was set, since the
  // result only tells whether a tracker chose it.
  setCursor(GetTools()->GetToolKind() == ToolKind::Graphic ? Qt::CrossCursor : Qt::ArrowCursor);
  return false;
}

// ---- keys and the symbol commands

void CQVX20PageView::OnKeyDown(int key) {
  // Outside editing the page view changes nothing in the song.
  if (!IsEditing()) return;
  // The step is in page twips, so it is the same distance on paper at every zoom: 35 of 1440 twips
  // is about a fortieth of an inch.
  int dx = 0, dy = 0;
  switch (key) {
    case kVkLeft: dx = -kArrowStep; break;
    case kVkRight: dx = kArrowStep; break;
    case kVkUp: dy = kArrowStep; break;  // y grows upwards
    case kVkDown: dy = -kArrowStep; break;
    default: return;
  }
  const std::vector<CQVXSymbol*> sel = SelectedPageSymbols();
  if (sel.empty()) return;
  for (CQVXSymbol* s : sel) s->Offset(dx, dy);
  // The frame follows its symbols.
  if (m_tracker.m_nStyle != 0) FrameSelection(m_tracker.m_nStyle);
  MarkModified();
  Invalidate();
}

void CQVX20PageView::OnEditSymbol() {
  CQVX20Doc* doc = GetSong();
  const std::vector<CQVXSymbol*> sel = SelectedPageSymbols();
  if (!doc || sel.empty()) return;
  // Only the first selected symbol is edited, however many are selected.
  sel.front()->EditProperties(0, 0, ToCWnd(this));
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  // The fretboard-diagram editor works in place and marks the song itself.
  if (!dynamic_cast<CQVXFbdSymbol*>(sel.front())) MarkModified();
}

void CQVX20PageView::OnAlign(UINT id) {
  const std::vector<CQVXSymbol*> sel = SelectedPageSymbols();
  if (sel.size() < 2) return;
  // Centre Vertical and Centre Horizontal line the centres up on the reference's.
  const CRect ref = sel.back()->GetRect(FALSE);
  for (CQVXSymbol* s : sel) {
    const CRect r = s->GetRect(FALSE);
    CPoint p = s->GetPosition(FALSE);
    switch (id) {
      case cmd::AlignLeft: p.x = ref.left; break;
      case cmd::AlignRight: p.x = ref.right - r.Width(); break;
      case cmd::AlignTop: p.y = ref.top; break;
      // Position means the left and top edges, so the height is taken off the bottom edge. With a
      // reference bottom of -1000 and a height of -300, top becomes -700 and the bottoms meet at
      // -1000.
      case cmd::AlignBottom: p.y = ref.bottom - r.Height(); break;
      // A reference from -100 to -500 has its centre at -300; a symbol of height -200 gets top
      // -200 and spans to -400, with the same centre.
      case cmd::CenterVertical: p.y = (ref.top + ref.bottom) / 2 - r.Height() / 2; break;
      case cmd::CenterHorizontal: p.x = (ref.left + ref.right) / 2 - r.Width() / 2; break;
      default: break;
    }
    s->SetPosition(p.x, p.y, FALSE);
  }
  FrameSelection(m_tracker.m_nStyle);
  MarkModified();
  Invalidate();
}

void CQVX20PageView::OnSameSize(UINT id) {
  const std::vector<CQVXSymbol*> sel = SelectedPageSymbols();
  if (sel.size() < 2) return;
  // As in OnAlign, the last selected symbol is the model. Sizes change while positions are kept.
  const CSize ref = sel.back()->GetSize();
  for (CQVXSymbol* s : sel) {
    const CSize own = s->GetSize();
    if (id == cmd::SameHeight) s->SetSize(CSize(own.cx, ref.cy));
    else if (id == cmd::SameWidth) s->SetSize(CSize(ref.cx, own.cy));
    else s->SetSize(ref);
  }
  FrameSelection(m_tracker.m_nStyle);
  MarkModified();
  Invalidate();
}

void CQVX20PageView::OnDeleteSymbols() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  std::vector<CQVXSymbol*>& sel = doc->GetSelectedSymbols();
  if (sel.empty()) return;
  // A diagram in the editor goes: the editor closes first.
  if (m_editor && std::find(sel.begin(), sel.end(), m_editor->GetDiagram()) != sel.end()) m_editor->close();
  // The list is copied and the song's selection emptied first, so the song is not left pointing at
  // deleted symbols.
  const std::vector<CQVXSymbol*> doomed = sel;
  sel.clear();
  bool changed = false;
  for (CQVXSymbol* s : doomed) {
    // The headings stay, and so do the staves: their layer is the page's own.
    if (IsHeading(doc, s) || IsLayerMarker(s)) {
      s->Select(0);
      continue;
    }
    // The |= operator always evaluates its right side, so every symbol is deleted even after
    // changed is true. The pointer must not be used afterwards.
    changed |= s->DeleteFromOwner();
  }
  HideTracker();
  if (changed) MarkModified();
  Invalidate();
}

void CQVX20PageView::OnPasteSymbols() {
  CQVX20Doc* doc = GetSong();
  CQVXPage* page = GetCurrentPageObject();
  CClipBuffer* clip = GetTools()->GetClipBuffer();
  if (!doc || !page || !clip) return;
  doc->ClearSymbolSelection();
  bool pasted = false;
  for (const auto& src : clip->GetSymbols()) {
    if (!src || IsLayerMarker(src.get())) continue;
    // The buffer keeps its originals and the page gets fresh copies, so the same content can be
    // pasted again.
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(src->GetType());
    s->CopyFrom(*src);
    const CPoint p = src->GetPosition(FALSE);
    // A quarter inch right and down: (1000, -2000) becomes (1360, -2360). The offset is taken from
    // the buffer's symbol, so a second paste lands on the same spot as the first.
    s->SetPosition(p.x + kPasteOffset.cx, p.y + kPasteOffset.cy, FALSE);
    s->SetDocument(doc);
    s->SetOwner(page);
    CQVXSymbol* placed = page->AddSymbol(std::move(s));
    // The first refusal ends the paste; symbols already placed stay on the page and selected.
    if (!placed) break;
    placed->Select(1);
    doc->GetSelectedSymbols().push_back(placed);
    pasted = true;
  }
  if (pasted) MarkModified();
  Invalidate();
}

// ---- drag and drop

std::vector<std::uint8_t> CQVX20PageView::WriteSelectionData() const {
  // The frame's corner is stored as the anchor, and DropPageData measures each symbol's place from
  // it. The frame must therefore be up to date before the record is written.
  CRect frame = m_tracker.m_rect;
  frame.NormalizeRect();
  return WritePageData(DeviceToPage(frame.TopLeft()), SelectedPageSymbols());
}

void CQVX20PageView::DragSelectionOut() {
  // Whatever the target answers, the dragged symbols stay where they are.
  DoDragDrop(this, kPageDataFormat, WriteSelectionData(), DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

int CQVX20PageView::DragEffect(bool offered, UINT keyState) const {
  if (!offered || !IsEditing()) return 0;
  // Other bits are masked off and the rest must match exactly: the left button alone moves, with
  // Ctrl it copies, and Shift or the right button gives no effect.
  const UINT buttons = keyState & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL);
  if (buttons == MK_LBUTTON) return 2;
  if (buttons == (MK_LBUTTON | MK_CONTROL)) return 1;
  return 0;
}

bool CQVX20PageView::DropPageData(const std::vector<std::uint8_t>& bytes, CPoint point) {
  CQVX20Doc* doc = GetSong();
  CQVXPage* page = GetCurrentPageObject();
  if (!doc || !page || !IsEditing()) return false;
  PageDataPayload payload;
  // The record is read before the selection is touched, so unreadable data leaves both page and
  // selection as they were.
  if (!ReadPageData(bytes, doc, page, &payload)) return false;
  const CPoint at = DeviceToPage(point);
  doc->ClearSymbolSelection();
  for (auto& s : payload.symbols) {
    if (IsLayerMarker(s.get())) continue;  // a page has one staves layer
    // Keeps the symbols' arrangement. With the anchor at (1000, -1000) and a drop at (1500,
    // -1200), a symbol at (1100, -1050) goes to (1600, -1250).
    s->Offset(at.x - payload.anchor.x, at.y - payload.anchor.y);
    CQVXSymbol* placed = page->AddSymbol(std::move(s));
    if (!placed) break;
    doc->GetSelectedSymbols().push_back(placed);
  }
  FrameSelection(kGroupStyle);
  MarkModified();
  Invalidate();
  return true;
}

bool CQVX20PageView::DropChord(const std::vector<std::uint8_t>& bytes, CPoint point) {
  CQVX20Doc* doc = GetSong();
  CQVXPage* page = GetCurrentPageObject();
  if (!doc || !page || !IsEditing()) return false;
  auto chord = std::make_unique<CQVXChord>();
  try {
    CArchive ar(bytes);
    // The record starts with a type byte, followed by the chord's own data. A wrong type, a failed
    // load or an exception while reading refuses the drop before the page changes.
    if (ar.ReadU8() != static_cast<std::uint8_t>(SymbolType::Chord) || !chord->Load(ar)) return false;
  } catch (const std::exception&) {
    return false;
  }
  const CPoint at = DeviceToPage(point);
  // Three quarters of an inch each way; the negative height makes the chord extend downwards from
  // the drop point.
  chord->SetSize(CSize(1080, -1080));
  chord->SetDocument(doc);
  chord->SetOwner(page);
  chord->SetPosition(at.x, at.y, FALSE);
  CQVXSymbol* placed = page->AddSymbol(std::move(chord));
  if (!placed) return false;
  MarkModified();
  CRect area = PageToDevice(placed->GetRect(FALSE));
  area.InflateRect(kChordDropGrow, kChordDropGrow);
  Invalidate(&area);
  // Draws at once instead of waiting for the event loop to handle the invalidated area.
  repaint();
  return true;
}

namespace {
// Qt's drag enter and move events derive from QDropEvent, so one function serves both.
UINT DragKeyState(const QDropEvent* e) { return KeyStateFlagsOf(e->modifiers(), e->buttons()); }

bool Offers(const QMimeData* d) {
  return d && (d->hasFormat(DragFormatMimeType(CQVX20PageView::kPageDataFormat)) ||
               d->hasFormat(DragFormatMimeType(CQVX20PageView::kChordFormat)));
}
}  // namespace

void CQVX20PageView::dragEnterEvent(QDragEnterEvent* e) { AnswerDrag(e, DragEffect(Offers(e->mimeData()), DragKeyState(e))); }

// The effect is worked out again on each move, so pressing or releasing Ctrl during the drag
// changes the answer.
void CQVX20PageView::dragMoveEvent(QDragMoveEvent* e) { AnswerDrag(e, DragEffect(Offers(e->mimeData()), DragKeyState(e))); }

void CQVX20PageView::dropEvent(QDropEvent* e) {
  const QMimeData* d = e->mimeData();
  const QPoint p = e->position().toPoint();
  std::vector<std::uint8_t> bytes;
  // The chord format is tried first, so data offering both formats is dropped as a chord.
  if (GetDragData(d, kChordFormat, bytes)) DropChord(bytes, CPoint(p.x(), p.y()));
  else if (GetDragData(d, kPageDataFormat, bytes)) DropPageData(bytes, CPoint(p.x(), p.y()));
  // The source is told that nothing was dropped, so it keeps what it dragged.
  e->setDropAction(Qt::IgnoreAction);
  e->accept();
}

// ---- Qt input

void CQVX20PageView::mousePressEvent(QMouseEvent* event) {
  // While the diagram editor is open the page takes no clicks of its own.
  if (m_editor) return;
  // The view needs the focus for the arrow keys to reach keyPressEvent.
  setFocus();
  const QPoint p = event->position().toPoint();
  const UINT flags = KeyStateFlagsOf(event->modifiers(), event->button());
  if (event->button() == Qt::LeftButton) OnLButtonDown(flags, CPoint(p.x(), p.y()));
  else if (event->button() == Qt::RightButton) OnRButtonDown(flags, CPoint(p.x(), p.y()));
}

void CQVX20PageView::mouseMoveEvent(QMouseEvent* event) {
  // Only the cursor is handled here; dragging runs inside the Track and TrackRubberBand calls made
  // from the button press.
  const QPoint p = event->position().toPoint();
  OnSetCursor(CPoint(p.x(), p.y()));
}

void CQVX20PageView::keyPressEvent(QKeyEvent* event) {
  // While the diagram editor is open, arrow keys must not move the selected symbols underneath it.
  if (m_editor) {
    CView::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left: OnKeyDown(kVkLeft); break;
    case Qt::Key_Right: OnKeyDown(kVkRight); break;
    case Qt::Key_Up: OnKeyDown(kVkUp); break;
    case Qt::Key_Down: OnKeyDown(kVkDown); break;
    default: CView::keyPressEvent(event); return;
  }
  event->accept();
}

// The right button press has already shown the menu, so the event is accepted to keep it from
// going on to a parent widget.
void CQVX20PageView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// ---- the fretboard-diagram editor

void CQVX20PageView::EditFbdSymbol(CQVXFbdSymbol* diagram) {
  if (!diagram) return;
  if (m_editor) {
    // An editor still open is replaced. m_editor is cleared first, and deleteLater leaves the old
    // window valid for the hide() call that follows.
    CFbdEditWnd* old = m_editor;
    m_editor = nullptr;
    old->Detach();
    RepaintDiagram(old->GetDiagram());
    old->deleteLater();
    old->hide();
  }
  auto* editor = new CFbdEditWnd;
  editor->SetDocument(GetSong());
  // Set before Create, so the view already counts as having an editor while the window is being
  // made. m_editor does not own it.
  m_editor = editor;
  editor->Create(this, diagram);
}

CFbdEditWnd* CQVX20PageView::GetFbdEditor() const { return m_editor; }

void CQVX20PageView::OnFbdEditorClosed() {
  // The diagram is fetched before m_editor is cleared; after that the page takes clicks and arrow
  // keys again.
  CQVXFbdSymbol* diagram = m_editor ? m_editor->GetDiagram() : nullptr;
  m_editor = nullptr;
  setEnabled(true);
  RepaintDiagram(diagram);
  setFocus();
}

void CQVX20PageView::RepaintDiagram(CQVXFbdSymbol*) {
  // The editor covered the diagram and more: the page is drawn again.
  Invalidate();
}
