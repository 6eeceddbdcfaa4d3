#pragma once
// The interactive fretboard's property page ("General"): tempo, rhythm, scale (17 entries
// of the module's table), custom steps, first fret, fret count, root, AutoCheck and chord
// mode, with the checks of the page: tempo 20-500, rhythm up to 8 letters, fret 0-20,
// count 3-24.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "controls/property_frame.h"

namespace qvxtools {

class CQVXTool8Ctrl;

class CQVXTool8PropPage : public CPropertyPageWnd {
public:
  explicit CQVXTool8PropPage(CQVXTool8Ctrl& control);
  bool Apply() override;

  QComboBox* m_scale;
  QLineEdit* m_steps;
  QSpinBox* m_fret;
  QSpinBox* m_count;
  QLineEdit* m_root;
  QLineEdit* m_tempo;
  QLineEdit* m_rhythm;
  QCheckBox* m_autoCheck;
  QCheckBox* m_chordMode;

private:
  struct Values {
    float tempo = 0;
    CString rhythm;
    int scale = -1;
    CString steps;
    int fret = 0, count = 0;
    CString root;
    bool autoCheck = false, chordMode = false;
  };
  void Read();
  CQVXTool8Ctrl& m_control;
  Values m_read;  // as the page found them
};

}  // namespace qvxtools
