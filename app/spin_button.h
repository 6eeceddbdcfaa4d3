#pragma once
// An up-down control: two arrow buttons over a position within a range, without a field of
// its own (its buddy shows the value).
#include <QWidget>
#include <functional>

class CSpinButton : public QWidget {
public:
  explicit CSpinButton(QWidget* parent = nullptr);
  void SetRange(int low, int high);
  int GetPos() const { return m_pos; }
  // Sets the position within the range; no notification.
  void SetPos(int pos);
  // Called with the new position after an arrow moved it.
  void SetOnMoved(std::function<void(int)> moved) { m_moved = std::move(moved); }
  // Moves by delta as an arrow click does.
  void Step(int delta);

private:
  int m_low = 0, m_high = 100, m_pos = 0;
  std::function<void(int)> m_moved;
};
