#pragma once
// A grid of colour cells, optionally followed by a no-colour cell, that reports a click on
// a cell to its owner. Colours are 0x00BBGGRR; the no-colour cell and empty cells report
// kNoColor.
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/core/types.h"

class CColorPalette : public QWidget {
public:
  static constexpr UINT WM_PALETTE_PICK = 1117;
  static constexpr UINT WM_PALETTE_RIGHT_PICK = 1118;
  static constexpr COLORREF kNoColor = 0x1000000;

  explicit CColorPalette(QWidget* parent = nullptr);

  // The palette keeps its own copy of the colours.
  void SetColors(const COLORREF* colors, int count, bool showNone);
  // Rows and columns of at least 1.
  void SetGrid(int rows, int columns);
  int GetLastPicked() const { return m_lastPicked; }

  // The cell under a client point (cells are at least one pixel), and its colour.
  int CellAt(QPoint p) const;
  COLORREF CellColor(int index) const;
  QRect CellRect(int index) const;

  // Told of every pick: the message (left or right pick), the colour and the key state.
  std::function<void(UINT message, COLORREF color, Qt::KeyboardModifiers keys)> m_onPick;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

private:
  QSize CellSize() const;
  std::vector<COLORREF> m_colors;
  bool m_showNone = false;
  int m_rows = 1, m_columns = 1;
  int m_lastPicked = -1;
};

// 0x00BBGGRR and back.
QColor ColorFromRef(COLORREF c);
COLORREF RefFromColor(const QColor& c);
