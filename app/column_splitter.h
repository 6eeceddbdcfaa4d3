#pragma once
// A splitter whose panes are given ideal sizes, laid out in order (the last pane takes what
// is left), and one of whose columns can be hidden and shown again without destroying it.
#include <QSplitter>
#include <vector>

// Sizes of the panes of one splitter direction: each pane in turn gets its ideal size while
// room is left, the last one the rest; a pane that would get less than its minimum gets
// nothing and its room goes to the pane before it.
std::vector<int> SplitterPaneSizes(int total, const std::vector<int>& ideal, const std::vector<int>& minimum);

class CColumnSplitter : public QSplitter {
public:
  explicit CColumnSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Puts w into pane i (replacing what was there) with an ideal size along the splitter.
  void SetPane(int i, QWidget* w, int idealSize);
  QWidget* GetPane(int i) const;
  // Removes and deletes pane i's widget, keeping its place (and size) for the next one.
  void DeletePane(int i);
  void SetPaneInfo(int i, int idealSize, int minimumSize);
  int GetIdealSize(int i) const;
  // The current size of pane i along the splitter (0 when hidden).
  int GetCurrentSize(int i) const;
  // Lays the panes out again from their ideal sizes.
  void RecalcLayout();

  // Hides column i (nothing with one pane or a column hidden already); its width is kept.
  void HideColumn(int column);
  // Shows the hidden column again with the width it had (nothing when none is hidden).
  void ShowColumn();
  int GetHiddenColumn() const { return m_hidden; }
  // While set, every resize lays the panes out from their ideal sizes; otherwise a resize
  // goes to the panes with a stretch factor.
  void SetLayoutByIdeal(bool on) { m_layoutByIdeal = on; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Info {
    int ideal = 0;
    int minimum = 0;
  };
  Info& InfoAt(int i);
  std::vector<Info> m_info;
  int m_hidden = -1;
  int m_hiddenSize = 0;
  bool m_layoutByIdeal = true;
};
