#pragma once
// The fretboard-diagram editor: a small window laid over the page view on one diagram. It
// shows the diagram enlarged; its two scroll bars set the start fret and the fret count,
// a double click adds or removes a dot, a click selects dots, a right click labels and
// colours them, and the current graphic tool places symbols of the diagram's own, which
// can be moved, sized, edited, reordered and deleted. Every change goes straight into the
// diagram and marks the song modified.
#include <QPointer>
#include <functional>

#include <memory>

#include "platform/core/geometry.h"
#include "platform/ui/view.h"
#include "res/command_ids.h"

class CQVX20Doc;
class CQVXFbdSymbol;
class CQVXSymbol;
class FbdDot;
class QPushButton;
class QScrollBar;
class QWidget;

// What the editor asks of the page view it lies over; the page view implements it.
class IFbdEditorHost {
public:
  // The page's scale on screen, which the view and the editor share.
  static constexpr int kPixelsPerInch = 75;  // at zoom 1
  static constexpr int kTwipsPerInch = 1440;

  virtual ~IFbdEditorHost() = default;
  // The window the editor is a child of.
  virtual QWidget* GetEditorParent() = 0;
  virtual float GetZoom() const = 0;
  // A rectangle of page coordinates as client pixels of the view.
  virtual CRect PageToDevice(const CRect& r) const = 0;
  // Whether the program's current tool is a graphic tool (text box, line, rectangle, ...).
  virtual bool IsGraphicToolChosen() = 0;
  // A new symbol of the current tool (the caller owns it), or null.
  virtual std::unique_ptr<CQVXSymbol> ClonePrototypeSymbol() = 0;
  // The editor closed; it deletes itself.
  virtual void OnFbdEditorClosed() = 0;
};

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
  void Create(IFbdEditorHost* view, CQVXFbdSymbol* diagram);
  CQVXFbdSymbol* GetDiagram() const { return m_diagram; }
  // The view forgets the editor without being called back.
  void Detach() {
    m_view = nullptr;
    m_viewWindow = nullptr;
  }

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
  // Whether the page view's tool is a graphic tool; false without a view.
  bool GraphicToolNow() const;
  // The view while its window lives; null once it is gone or detached.
  IFbdEditorHost* View() const { return m_viewWindow ? m_view : nullptr; }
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
  IFbdEditorHost* m_view = nullptr;  // not owned
  QPointer<QWidget> m_viewWindow;    // the view's window, which tells when it goes
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_closing = false;
};
