#pragma once
// The page view: one page of the song's layout at a time, as it prints: the sheet, the
// margins, the headings, the staves and the page symbols. The user zooms, pages, scrolls,
// selects, moves, sizes, aligns, deletes, pastes and drags page symbols, places the current
// symbol tool on the page, edits staves and opens the fretboard-diagram editor in place.
// Page coordinates are twips from the margins' top-left corner, y up; logical points are
// twips from the paper's top-left corner; device points are client pixels.
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/symbols/rect_tracker.h"
#include "platform/ui/view.h"
#include "res/command_ids.h"
#include "views/song_context.h"
#include "views/tool_state.h"
#include "widgets/fbd_edit_wnd.h"

class CClipBuffer;
class CFbdEditWnd;
class CQVX20Doc;
class CQVX20PageFrame;
class CQVXFbdSymbol;
class CQVXPage;
class CQVXStave;
class CQVXSymbol;
class QMimeData;
class QPrinter;
class QScrollBar;

// The selection frame of the page view. Mode 1 lets only the horizontal extent change.
class CPageTracker : public CRectTracker {
public:
  void OnChangedRect(const CRect& oldRect) override;
  UINT GetHandleMask() const override;
  int m_mode = 0;
};

// What the page view asks of the program's editing tools: its editor's by default.
class CPageViewTools {
public:
  virtual ~CPageViewTools() = default;
  // Without an editor: the select tool, no prototype, no copy buffer.
  virtual ToolKind GetToolKind();
  // A new symbol of the current tool (the caller owns it), or null.
  virtual std::unique_ptr<CQVXSymbol> ClonePrototypeSymbol();
  virtual CClipBuffer* GetClipBuffer();
  void SetEditor(IEditorContext* editor) { m_editor = editor; }
  // Tools that every page view uses in place of its editor's; tests put their own (null: none).
  static CPageViewTools* GetOverride();
  static void Set(CPageViewTools* tools);

private:
  IEditorContext* m_editor = nullptr;
};

class CQVX20PageView : public CView, public CSongPane, public IFbdEditorHost {
  QVX_DECLARE_CLASS(CQVX20PageView, CView)
public:
  static constexpr float kMinZoom = 0.25f, kMaxZoom = 8.0f;
  // kPixelsPerInch (at zoom 1) and kTwipsPerInch: the page's scale, from IFbdEditorHost.
  static constexpr int kArrowStep = 35;
  static constexpr int kFrameGrow = 2;         // pixels around a framed group
  static constexpr int kMinBand = 10;          // pixels: a smaller band places nothing
  static constexpr CSize kScrollTotal{12240, 15840};
  static constexpr CSize kPasteOffset{360, -360};
  static constexpr COLORREF kMarginColor = RGB(150, 150, 255);
  // Tracker styles.
  static constexpr UINT kGroupStyle = CRectTracker::hatchedBorder;
  static constexpr UINT kSingleStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;

  CQVX20PageView();
  ~CQVX20PageView() override;

  CQVX20Doc* GetSong() const;
  CQVX20PageFrame* GetPageFrame() const;

  // ---- Coordinates, zoom and scrolling
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
  CPoint DeviceToLogical(CPoint p) const;
  CPoint DeviceToPage(CPoint p) const;
  // A rectangle in page coordinates as the client pixels it covers.
  CRect PageToDevice(const CRect& r) const override;
  float GetZoom() const override { return m_zoom; }
  void SetZoom(float zoom);
  void OnZoom(UINT id);
  // Scroll range of one direction: half a client beyond each edge of the total.
  static std::pair<int, int> ScrollRange(int client, int total);
  // Totals in twips, as pixels at the current zoom; sets the bars' ranges.
  void SetPageScrollSizes(CSize total, CSize page, CSize line);
  void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
  CPoint GetScrollPosition() const { return m_scroll; }
  // Scrolls to the position (clamped to the ranges); false when nothing changed.
  bool ScrollTo(CPoint pos);

  // ---- Pages
  int GetCurrentPage() const { return m_currentPage; }
  CQVXPage* GetCurrentPageObject() const;
  void StepPage(int step);
  void OnPageCommand(UINT id);
  void OnUpdatePageCommand(CCmdUI& ui);
  void OnMeasureCommand(UINT id);

  // ---- Drawing
  void OnInitialUpdate() override;
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  // Draws page index `page` for printing on a DC whose device units are printer dots at
  // dpi from the paper's top-left corner.
  void PrintPage(CDC* dc, int dpi, int page);
  // Prints pages first..last (0-based) on the printer; selected notes print unmarked.
  void PrintPages(QPrinter* printer, int first, int last);
  CPageTracker& GetTracker() { return m_tracker; }
  CQVXStave* GetSelectedStave() const { return m_selectedStave; }

  // ---- Editing (flags are MK_SHIFT and MK_CONTROL)
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  // The popup a right click at the point shows: 4 stave edit, 5 page edit, 6 page standard,
  // 7 symbol edit; with trimmed set the symbol menu leaves out "Edit...".
  int ChoosePopup(CPoint point, bool* trimmed) const;
  // Sets the cursor for the client point; true when a tracker's cursor was used.
  bool OnSetCursor(CPoint point);
  void OnKeyDown(int key);
  void OnEditSymbol();
  void OnAlign(UINT id);
  void OnSameSize(UINT id);
  void OnDeleteSymbols();
  void OnPasteSymbols();
  // Frames the song's selected symbols with the style (0 hides the frame).
  void FrameSelection(UINT style);

  // ---- Drag and drop
  // The QVX_PAGEDATA record of the selection, anchored at the frame's top-left corner.
  std::vector<std::uint8_t> WriteSelectionData() const;
  // The effect a drag over the view would have: 0 none, 1 copy, 2 move.
  int DragEffect(bool offered, UINT keyState) const;
  // Drops: true when something was placed. The point is in client pixels.
  bool DropPageData(const std::vector<std::uint8_t>& bytes, CPoint point);
  bool DropChord(const std::vector<std::uint8_t>& bytes, CPoint point);

  // ---- The in-place fretboard-diagram editor
  void EditFbdSymbol(CQVXFbdSymbol* diagram);
  void OnFbdEditorClosed() override;
  // IFbdEditorHost: the editor lies in this window and places symbols of the current tool.
  QWidget* GetEditorParent() override { return this; }
  bool IsGraphicToolChosen() override { return GetTools()->GetToolKind() == ToolKind::Graphic; }
  std::unique_ptr<CQVXSymbol> ClonePrototypeSymbol() override { return GetTools()->ClonePrototypeSymbol(); }
  CFbdEditWnd* GetFbdEditor() const;

  static constexpr const char* kPageDataFormat = "QVX_PAGEDATA";
  static constexpr const char* kChordFormat = "QVX_CHORD";

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

public:
  // The tools of this view: the tests' when they set theirs, else its editor's.
  CPageViewTools* GetTools();

private:
  CPageViewTools m_tools;
  void RegisterCommands();
  void SetFrameRect(const CRect& pageRect, UINT style);
  void HideTracker();
  bool IsEditing() const;
  std::vector<CQVXSymbol*> SelectedPageSymbols() const;
  void DeselectStave();
  void ApplyStaveRect(const CRect& pageRect, CQVXStave* stave);
  bool PlaceNewSymbol(UINT flags, CPoint point, CPoint pagePoint, CQVXPage* page);
  void DragSelectionOut();
  void ShowPopup(int popup, bool trimmed, CPoint point);
  void OnPrint();
  void OnPrintPreview();
  void RepaintDiagram(CQVXFbdSymbol* diagram);
  void MarkModified();

  float m_zoom = 1.0f;
  CPageTracker m_tracker;
  CQVXStave* m_selectedStave = nullptr;  // not owned
  CSize m_total, m_pageSize, m_lineSize;  // pixels
  CPoint m_scroll;
  QPointer<QScrollBar> m_hBar, m_vBar;
  QPointer<CFbdEditWnd> m_editor;  // the editor deletes itself when it closes
  int m_currentPage = 0;
  CSize m_client;
  bool m_inScrollUpdate = false;
};

// Opens one more page window on the song in the editor's frame; null when it could not be made.
CQVX20PageFrame* OpenPageView(CQVX20Doc* doc, IEditorContext* editor);
// Installs the fretboard diagram's in-place editor hook and the tracking loops.
void InstallPageViewHooks();
