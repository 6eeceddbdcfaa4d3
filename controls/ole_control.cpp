/*
 * Gives a control a Qt window and passes the window's events on as Windows-style calls with
 * virtual keys, mouse flags and points. CreateControlWindow makes the window and runs OnCreate,
 * then OnSize, before showing it; DestroyControlWindow runs OnDestroy while the window still
 * exists. The control holds the window through a QPointer, which becomes null by itself when a Qt
 * parent deletes the window first.
 */
#include "controls/ole_control.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/gdi/music_font.h"
#include "platform/gdi/painter_device.h"

namespace qvxtools {

CControlWnd::CControlWnd(COleControl& control, QWidget* parent) : QWidget(parent), m_control(control) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void CControlWnd::paintEvent(QPaintEvent*) {
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The DC must be gone before the image is drawn to the widget, hence the inner scope.
    CImageDC dc(&image);
    m_control.OnDraw(&dc, CRect(0, 0, width(), height()));
  }
  QPainter(this).drawImage(0, 0, image);
}

void CControlWnd::resizeEvent(QResizeEvent*) { m_control.OnSize(width(), height()); }

void CControlWnd::keyReleaseEvent(QKeyEvent* event) {
  // Qt sends releases for a held key as it repeats; only the real one is reported. Repeated
  // presses do reach OnKeyDown.
  if (!event->isAutoRepeat()) m_control.OnKeyUp(VirtualKeyOf(event->key()));
  QWidget::keyReleaseEvent(event);
}

void CControlWnd::keyPressEvent(QKeyEvent* event) {
  m_control.OnKeyDown(VirtualKeyOf(event->key()));
  QWidget::keyPressEvent(event);
}

namespace {
// The buttons are those still held after the event: a left press with Shift gives 0x1 + 0x4 = 0x5,
// and the matching release only 0x4.
UINT MouseFlags(const QMouseEvent* e) {
  UINT f = 0;
  if (e->buttons() & Qt::LeftButton) f |= 0x1;
  if (e->buttons() & Qt::RightButton) f |= 0x2;
  if (e->modifiers() & Qt::ShiftModifier) f |= 0x4;
  if (e->modifiers() & Qt::ControlModifier) f |= 0x8;
  if (e->buttons() & Qt::MiddleButton) f |= 0x10;
  return f;
}
CPoint MousePoint(const QMouseEvent* e) { return CPoint(e->position().toPoint().x(), e->position().toPoint().y()); }
}  // namespace

void CControlWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_control.OnLButtonDown(MouseFlags(event), MousePoint(event));
  else if (event->button() == Qt::RightButton) m_control.OnRButtonDown(MouseFlags(event), MousePoint(event));
  QWidget::mousePressEvent(event);
}

void CControlWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_control.OnLButtonUp(MouseFlags(event), MousePoint(event));
  QWidget::mouseReleaseEvent(event);
}

void CControlWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_control.OnLButtonDblClk(MouseFlags(event), MousePoint(event));
  else QWidget::mouseDoubleClickEvent(event);
}

void CControlWnd::contextMenuEvent(QContextMenuEvent* event) {
  m_control.OnContextMenu(CPoint(event->pos().x(), event->pos().y()));
}

// OnDestroy is not called from here, as the derived part of the control is already gone; use
// DestroyControlWindow for that.
COleControl::~COleControl() { delete m_window.data(); }

QWidget* COleControl::CreateControlWindow(QWidget* parent, const CRect& rect) {
  // A second call returns the existing window and ignores the new parent and rectangle.
  if (m_window) return m_window;
  qvx::LoadMusicFont();
  auto* window = new CControlWnd(*this, parent);
  // Stored before OnCreate so that GetWindow already works when child windows are made there.
  m_window = window;
  window->setGeometry(rect.left, rect.top, rect.Width() > 0 ? rect.Width() : m_initialSize.cx,
                      rect.Height() > 0 ? rect.Height() : m_initialSize.cy);
  // Deleting the window also clears m_window, so creation can be tried again; OnDestroy is not
  // called on this path.
  if (OnCreate() == -1) {
    delete window;
    return nullptr;
  }
  // Qt holds back the resize event of a hidden widget, so the size is reported directly to lay out
  // children before the window shows.
  OnSize(window->width(), window->height());
  window->show();
  return window;
}

void COleControl::MoveControlWindow(const CRect& rect) {
  if (m_window) m_window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

void COleControl::DestroyControlWindow() {
  if (!m_window) return;
  OnDestroy();
  delete m_window.data();
}

void COleControl::InvalidateControl() {
  if (m_window) m_window->update();
}

QDialog* COleControl::CreateAboutBox(QWidget* parent) const {
  auto* dialog = new QDialog(parent);
  const QString name = QString::fromStdString(Cp1252ToUtf8(m_typeName));
  auto* layout = new QVBoxLayout(dialog);
  // The caption decides: without one, a text given to SetAboutText is not shown.
  if (!m_aboutCaption.empty()) {
    dialog->setWindowTitle(QString::fromStdString(Cp1252ToUtf8(m_aboutCaption)));
    layout->addWidget(new QLabel(QString::fromStdString(Cp1252ToUtf8(m_aboutText)), dialog));
  } else {
    dialog->setWindowTitle("About " + name);
    layout->addWidget(new QLabel(name + " Version 1.0", dialog));
    layout->addWidget(new QLabel("Part of the QVXTools1 lesson control module", dialog));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  layout->addWidget(buttons);
  return dialog;
}

void COleControl::AboutBox() {
  QDialog* dialog = CreateAboutBox(GetWindow());
  dialog->exec();
  delete dialog;
}

UINT VirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Backspace: return 8;
    default: break;
  }
  // Qt's codes for these keys equal the Windows ones, as with 65 for A, so they pass unchanged.
  // Keys not covered reach the control as 0.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<UINT>(key);
  return 0;
}

}  // namespace qvxtools
