/*
 * Lays out a row or column of panes from remembered ideal sizes, and can take one pane out of the
 * layout and put it back. The size table is kept by pane index apart from the widgets, so a
 * replaced pane keeps its minimum. Moving a handle rewrites the ideals from what is on screen;
 * RecalcLayout goes the other way and turns the ideals into sizes. The hidden index is -1 when no
 * pane is hidden, and the layout skips the pane it names.
 */
#include "app/column_splitter.h"

#include <QApplication>
#include <QResizeEvent>
#include <algorithm>

std::vector<int> SplitterPaneSizes(int total, const std::vector<int>& ideal, const std::vector<int>& minimum) {
  const std::size_t n = ideal.size();
  std::vector<int> sizes(n, 0);
  int left = std::max(0, total);
  for (std::size_t i = 0; i < n; ++i) {
    const int min = i < minimum.size() ? minimum[i] : 0;
    int size = i + 1 == n ? left : std::min(left, std::max(0, ideal[i]));
    // With total 100, ideals 60 and 0 and minimums 0 and 50, pane 0 takes 60 and the last pane is
    // offered 40. That is under 50, so pane 0 grows to 100 and the last gets 0. Pane 0 has no pane
    // before it, so its own minimum is not applied.
    if (size < min && i > 0) {
      sizes[i - 1] += size;  // too small to be seen
      left -= size;
      size = 0;
    }
    sizes[i] = size;
    left -= size;
  }
  return sizes;
}

CColumnSplitter::CColumnSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  setChildrenCollapsible(true);
  setHandleWidth(4);
  // A pane the user sizes keeps that size as its ideal one.
  connect(this, &QSplitter::splitterMoved, this, [this] {
    for (int i = 0; i < count(); ++i)
      if (i != m_hidden) InfoAt(i).ideal = GetCurrentSize(i);
  });
}

// Grows the table on demand, so the reference is good only until a later call makes it grow again.
CColumnSplitter::Info& CColumnSplitter::InfoAt(int i) {
  if (static_cast<int>(m_info.size()) <= i) m_info.resize(static_cast<std::size_t>(i) + 1);
  return m_info[static_cast<std::size_t>(i)];
}

void CColumnSplitter::SetPane(int i, QWidget* w, int idealSize) {
  if (i < count()) {
    QWidget* old = widget(i);
    replaceWidget(i, w);
    // replaceWidget leaves the old widget without a parent, so it has to be deleted here.
    delete old;
  } else {
    insertWidget(i, w);
  }
  InfoAt(i).ideal = idealSize;
  setStretchFactor(i, 0);
  if (m_hidden == i) w->hide();
}

QWidget* CColumnSplitter::GetPane(int i) const { return i >= 0 && i < count() ? widget(i) : nullptr; }

void CColumnSplitter::DeletePane(int i) {
  QWidget* old = GetPane(i);
  if (!old) return;
  // A placeholder keeps the pane's place until the next view arrives.
  auto* placeholder = new QWidget;
  replaceWidget(i, placeholder);
  delete old;
}

void CColumnSplitter::SetPaneInfo(int i, int idealSize, int minimumSize) {
  InfoAt(i) = {idealSize, minimumSize};
}

int CColumnSplitter::GetIdealSize(int i) const {
  return i >= 0 && i < static_cast<int>(m_info.size()) ? m_info[static_cast<std::size_t>(i)].ideal : 0;
}

int CColumnSplitter::GetCurrentSize(int i) const {
  if (i < 0 || i >= count() || !widget(i)->isVisibleTo(this) || i == m_hidden) return 0;
  const QList<int> s = sizes();
  return i < s.size() ? s[i] : 0;
}

void CColumnSplitter::RecalcLayout() {
  const int n = count();
  if (n == 0) return;
  std::vector<int> ideal, minimum;
  std::vector<int> shown;
  for (int i = 0; i < n; ++i) {
    if (i == m_hidden) continue;
    shown.push_back(i);
    ideal.push_back(GetIdealSize(i));
    minimum.push_back(i < static_cast<int>(m_info.size()) ? m_info[static_cast<std::size_t>(i)].minimum : 0);
  }
  // Handles take room too, one fewer than the panes shown: two panes in 500 pixels with a handle
  // of 4 leave 496 to share.
  const int handles = handleWidth() * std::max(0, static_cast<int>(shown.size()) - 1);
  const int total = (orientation() == Qt::Horizontal ? width() : height()) - handles;
  const std::vector<int> got = SplitterPaneSizes(total, ideal, minimum);
  QList<int> all(n, 0);
  for (std::size_t k = 0; k < shown.size(); ++k) all[shown[k]] = got[k];
  setSizes(all);
}

void CColumnSplitter::HideColumn(int column) {
  if (count() <= 1 || m_hidden >= 0 || column < 0 || column >= count()) return;
  m_hiddenSize = GetCurrentSize(column);
  if (m_hiddenSize <= 0) m_hiddenSize = GetIdealSize(column);
  m_hidden = column;
  QWidget* w = widget(column);
  // The focus moves to the next column (the first when the last one goes).
  if (w->isAncestorOf(QApplication::focusWidget()) || w == QApplication::focusWidget()) {
    const int next = column + 1 < count() ? column + 1 : 0;
    if (next != column) widget(next)->setFocus();
  }
  w->hide();
  RecalcLayout();
}

void CColumnSplitter::ShowColumn() {
  if (m_hidden < 0) return;
  const int column = m_hidden;
  m_hidden = -1;
  // The columns to its right keep their widths; the shown one gets the width it had.
  for (int i = column + 1; i < count(); ++i) InfoAt(i).ideal = GetCurrentSize(i);
  InfoAt(column).ideal = m_hiddenSize;
  widget(column)->show();
  RecalcLayout();
}

void CColumnSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  if (m_layoutByIdeal) RecalcLayout();
}
