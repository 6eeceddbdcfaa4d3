/*
 * Paints one line of bold text centred on a solid ground. paintEvent lets Draw fill an off-screen
 * image and copies that to the widget, while resizeEvent refreshes the cached size Draw works
 * from.
 */
#include "controls/label_wnd.h"

#include <QPainter>

#include "platform/gdi/dc.h"
#include "platform/gdi/painter_device.h"

namespace qvxtools {

BOOL CLabelWnd::Create(const CString& text, const CRect& rect, COLORREF textColor, COLORREF backColor,
                       QWidget* parent) {
  m_text = text;
  m_textColor = textColor;
  m_backColor = backColor;
  setParent(parent);
  // Qt then skips erasing the background, which works because Draw fills the whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  m_width = rect.Width();
  m_height = rect.Height();
  show();
  raise();
  return TRUE;
}

void CLabelWnd::Draw(CDC& dc) const {
  dc.FillSolidRect(CRect(0, 0, m_width, m_height), m_backColor);
  CFont font;
  // Leaves 4 units above and below: a label 24 high gets a 16-high font.
  font.CreateFont(m_height - 8, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_textColor);
  dc.SetTextAlign(TA_CENTER);
  dc.TextOut(m_width / 2, 4, m_text);
  dc.SelectObject(old);
}

void CLabelWnd::paintEvent(QPaintEvent*) {
  // At least 1 x 1, since a painter cannot draw on an empty image.
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  {
    CImageDC dc(&image);
    Draw(dc);
  }
  QPainter(this).drawImage(0, 0, image);
}

void CLabelWnd::resizeEvent(QResizeEvent*) {
  m_width = width();
  m_height = height();
}

}  // namespace qvxtools
