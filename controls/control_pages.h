#pragma once
// The property pages ("General") of the scale-step quiz, the MIDI file player and the
// placeholder controls: the quiz's page edits its properties with the page's checks (tempo
// 20-500, a root of at most 2 characters); the player's and the placeholders' pages change
// nothing (the note panel's shows twelve interval buttons that do nothing).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "controls/property_frame.h"

namespace qvxtools {

class CQVXTool9Ctrl;

class CQVXTool9PropPage : public CPropertyPageWnd {
public:
  explicit CQVXTool9PropPage(CQVXTool9Ctrl& control);
  bool Apply() override;

  QLineEdit* m_tempo;      // 217
  QLineEdit* m_root;       // 218
  QLineEdit* m_steps;      // 219
  QCheckBox* m_autoCheck;  // 207
  QCheckBox* m_showNotes;  // 208
  QCheckBox* m_showSteps;  // 209

private:
  void Read();
  CQVXTool9Ctrl& m_control;
};

// A page with nothing to change; the note panel's holds its interval buttons.
class CEmptyPropPage : public CPropertyPageWnd {
public:
  CEmptyPropPage();
  bool Apply() override { return true; }
};

class CQVXTool5PropPage : public CPropertyPageWnd {
public:
  static constexpr int kFirstIntervalId = 207;
  CQVXTool5PropPage();
  bool Apply() override { return true; }
  std::vector<QPushButton*> m_intervals;  // "P1" to "d6"
};

// The property frame of control n with its one page; the caller owns it.
QDialog* CreatePropertyFrame(int control, CPropertyPageWnd* page, QWidget* parent);

}  // namespace qvxtools
