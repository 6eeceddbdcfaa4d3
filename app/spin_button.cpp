/*
 * Keeps a position inside a range and moves it by one per arrow click, where Step alone reports a
 * change to the callback.
 */
#include "app/spin_button.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

CSpinButton::CSpinButton(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int d : {1, -1}) {
    auto* b = new QToolButton(this);
    b->setArrowType(d > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRepeat(true);
    b->setFixedHeight(11);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, [this, d] { Step(d); });
    layout->addWidget(b);
  }
}

// The bounds may come in either order: 200 and 20 give 20 to 200.
void CSpinButton::SetRange(int low, int high) {
  m_low = std::min(low, high);
  m_high = std::max(low, high);
  m_pos = std::clamp(m_pos, m_low, m_high);
}

void CSpinButton::SetPos(int pos) { m_pos = std::clamp(pos, m_low, m_high); }

void CSpinButton::Step(int delta) {
  // At a limit nothing changes and nothing is reported, even while a held arrow repeats.
  const int pos = std::clamp(m_pos + delta, m_low, m_high);
  if (pos == m_pos) return;
  m_pos = pos;
  if (m_moved) m_moved(m_pos);
}
