#pragma once
// The fretboard-diagram editor: a small window laid over the page view on one diagram. It
// shows the diagram enlarged; its two scroll bars set the start fret and the fret count,
// a double click adds or removes a dot, a click selects dots, a right click labels and
// colours them, and the current graphic tool places symbols of the diagram's own, which
// can be moved, sized, edited, reordered and deleted. Every change goes straight into the
// diagram and marks the song modified.
#include <QPointer>
#include <functional>

#include "platform/ui/view.h"
#include "res/command_ids.h"
#include "views/tool_state.h"

class CQVX20Doc;
class CQVX20PageView;
class CQVXFbdSymbol;
class CQVXSymbol;
class FbdDot;
class QPushButton;
class QScrollBar;

class CFbdEditWnd : public CView {
public:
  static constexpr UINT kWindowId = 4096;
  static constexpr UINT kStartFretBar = 1000, kFretCountBar = 1001;
  static constexpr int kMaxFret = 24;
  static constexpr int kGrow = 30, kGrowBottom = 20;  // around the diagram, pixels
  static constexpr int kOriginMargin = 200;           // twips left of and above the diagram
  static constexpr int kMinBand = 10;
  // Scroll codes.
  static constexpr int SB_LINELEFT = 0, SB_LINERIGHT = 1, SB_PAGELEFT = 2, SB_PAGERIGHT = 3, SB_THUMBTRACK = 5;

  // The dot label dialog: edits the dot when confirmed and reports which of colour and
  // label changed; false when cancelled. Installed by the dialog layer.
  using DotLabelRunner = std::function<bool(FbdDot& dot, QWidget* parent, QPoint screen, bool* colorChanged,
                                            bool* textChanged)>;
  static void SetDotLabelRunner(DotLabelRunner runner);

  CFbdEditWnd();
  ~CFbdEditWnd() override;

  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }
  // Opens over the diagram as a child of the view: the diagram's rectangle on the page
  // view grown by kGrow on every side and kGrowBottom more at the bottom.
  void Create(CQVX20PageView* view, CQVXFbdSymbol* diagram);
  CQVXFbdSymbol* GetDiagram() const { return m_diagram; }
  // The view forgets the editor without being called back.
  void Detach() { m_view = nullptr; }

  void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
  void OnDraw(CDC* dc) override;
  CPoint DeviceToLogical(CPoint p) const;
  // A logical point as child units of the diagram (relative to its position).
  CPoint LogicalToChild(CPoint p) const;

  void OnHScroll(UINT barId, int code);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnCommand(UINT id);
  void OnOk();
  CQVXSymbol* GetContextChild() const { return m_contextChild; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // The page view's tool; select without a view.
  ToolKind ToolKindNow() const;
  // False (and the editor closes) when the diagram is no longer on a page of the song.
  bool DiagramAlive();
  void Changed();
  // A symbol of the diagram takes a rectangle of client pixels, in child units.
  void PlaceChild(CQVXSymbol& child, const CRect& deviceRect);
  void ShowChildMenu(CPoint point);
  void SyncBars();

  CQVXFbdSymbol* m_diagram = nullptr;  // not owned
  float m_zoom = 1.0f;
  QScrollBar* m_fretCountBar = nullptr;
  QScrollBar* m_startFretBar = nullptr;
  CQVXSymbol* m_contextChild = nullptr;  // not owned
  CQVX20Doc* m_pDoc = nullptr;           // not owned
  CSize m_windowExt{1440, -1440};
  QPointer<CQVX20PageView> m_view;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_closing = false;
};
