#pragma once
// The base of the module's lesson controls: a dispatch object with a window of its own.
// The window paints through OnDraw, reports its size and key-ups to the control, and holds
// the control's child windows. A host creates the window once, moves it and destroys it.
#include <QPointer>
#include <QWidget>

#include "platform/com/dispatch.h"
#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"

class CDC;
class QDialog;

namespace qvxtools {

class COleControl;

// The control's window.
class CControlWnd : public QWidget {
public:
  explicit CControlWnd(COleControl& control, QWidget* parent);
  COleControl& Control() const { return m_control; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  COleControl& m_control;
};

class COleControl : public CDispatchObject {
public:
  ~COleControl() override;

  QWidget* CreateControlWindow(QWidget* parent, const CRect& rect) override;
  void MoveControlWindow(const CRect& rect) override;
  void DestroyControlWindow() override;

  // The window, or null before it is created and after it is destroyed.
  QWidget* GetWindow() const { return m_window.data(); }
  CSize GetInitialSize() const { return m_initialSize; }
  BOOL IsModified() const { return m_modified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
  // Repaints the control's own drawing (children repaint themselves).
  void InvalidateControl();

  // Drawing of the control's window into bounds (the client rectangle).
  virtual void OnDraw(CDC* dc, const CRect& bounds) {}
  // The control's about dialog: its type name and version, with an OK button; the caller
  // owns it. AboutBox shows it modally.
  QDialog* CreateAboutBox(QWidget* parent) const;
  void AboutBox();
  // The about dialog's own caption and text, in place of those made from the type name.
  void SetAboutText(CString caption, CString text) {
    m_aboutCaption = std::move(caption);
    m_aboutText = std::move(text);
  }

protected:
  // type name: the control's registered type name, shown in its about box.
  COleControl(CString typeName, CSize initialSize) : m_typeName(std::move(typeName)), m_initialSize(initialSize) {}

  // After the window exists (children go here); -1 fails the creation.
  virtual int OnCreate() { return 0; }
  virtual void OnSize(int cx, int cy) {}
  virtual void OnKeyUp(UINT key) {}
  virtual void OnKeyDown(UINT key) {}
  // Mouse buttons over the control's own area; flags are the MK_ key flags.
  virtual void OnLButtonDown(UINT flags, CPoint point) {}
  virtual void OnLButtonUp(UINT flags, CPoint point) {}
  // A second click in quick succession; by default a press like the first.
  virtual void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
  virtual void OnRButtonDown(UINT flags, CPoint point) {}
  virtual void OnContextMenu(CPoint point) {}
  // Before the window goes (it still exists).
  virtual void OnDestroy() {}

  friend class CControlWnd;

private:
  CString m_typeName;
  CString m_aboutCaption, m_aboutText;
  CSize m_initialSize;
  BOOL m_modified = FALSE;
  QPointer<CControlWnd> m_window;
};

// Windows virtual-key codes of the keys the controls look at.
constexpr UINT VK_TAB = 9;
constexpr UINT VK_RETURN = 13;
constexpr UINT VK_SPACE = 32;
// The virtual-key code of a Qt key (letters and digits as themselves), 0 for others.
UINT VirtualKeyOf(int qtKey);

}  // namespace qvxtools
