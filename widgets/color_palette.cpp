/*
 * Lays out colour cells row by row and reports the clicked one through m_onPick. CellRect and
 * CellAt share CellSize, so painting and clicking use the same grid. The no-colour cell has no
 * entry in m_colors; it takes the index after the last one, for which CellColor returns kNoColor.
 */
#include "widgets/color_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

QColor ColorFromRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Red goes in the low byte: red 10, green 20, blue 30 give 0x1E140A. Alpha is dropped.
COLORREF RefFromColor(const QColor& c) {
  return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
         (static_cast<COLORREF>(c.blue()) << 16);
}

CColorPalette::CColorPalette(QWidget* parent) : QWidget(parent) {}

void CColorPalette::SetColors(const COLORREF* colors, int count, bool showNone) {
  m_colors.assign(colors, colors + std::max(count, 0));
  m_showNone = showNone;
  update();
}

void CColorPalette::SetGrid(int rows, int columns) {
  m_rows = std::max(rows, 1);
  m_columns = std::max(columns, 1);
  update();
}

QSize CColorPalette::CellSize() const {
  // CellAt divides by both sizes, so neither may be 0 in a very small widget.
  return QSize(std::max(width() / m_columns, 1), std::max(height() / m_rows, 1));
}

QRect CColorPalette::CellRect(int index) const {
  QSize s = CellSize();
  return QRect((index % m_columns) * s.width(), (index / m_columns) * s.height(), s.width(), s.height());
}

int CColorPalette::CellAt(QPoint p) const {
  QSize s = CellSize();
  // With 8 columns and cells of 12 by 12 pixels, point (30, 15) is 2 + 1 * 8 = 10.
  return p.x() / s.width() + (p.y() / s.height()) * m_columns;
}

COLORREF CColorPalette::CellColor(int index) const {
  return index >= 0 && index < static_cast<int>(m_colors.size()) ? m_colors[static_cast<std::size_t>(index)]
                                                                 : kNoColor;
}

void CColorPalette::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  for (int i = 0; i < static_cast<int>(m_colors.size()); ++i) {
    p.setBrush(ColorFromRef(m_colors[static_cast<std::size_t>(i)]));
    // The one-pixel outline of drawRect reaches a pixel past the given size, hence the -1.
    p.drawRect(CellRect(i).adjusted(0, 0, -1, -1));
  }
  if (m_showNone) {
    QRect r = CellRect(static_cast<int>(m_colors.size())).adjusted(0, 0, -1, -1);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
  }
}

void CColorPalette::mousePressEvent(QMouseEvent* e) {
  UINT message = e->button() == Qt::RightButton ? WM_PALETTE_RIGHT_PICK : WM_PALETTE_PICK;
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return QWidget::mousePressEvent(e);
  // Set before the callback, so the owner can ask GetLastPicked from inside it.
  m_lastPicked = CellAt(e->position().toPoint());
  if (m_onPick) m_onPick(message, CellColor(m_lastPicked), e->modifiers());
  QWidget::mousePressEvent(e);
}
