/*
 * Builds Qt property pages and the frame that shows one of them. The page with fields copies the
 * control's values into its widgets, and on Apply checks the input, writes back what differs and
 * reads the control again. Text crosses between the control's CP1252 strings and Qt's Unicode at
 * that boundary. The other pages only lay out labels or buttons.
 */
#include "controls/control_pages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/scale_step_quiz.h"
#include "platform/core/msgbox.h"

namespace qvxtools {

namespace {
// Q and C are a pair: control text goes through Q to reach a widget, and widget text through C
// before it is compared with or stored in the control.
QString Q(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
CString C(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

// The result is false in all cases, so Apply can show the message, move the focus to the bad field
// and give up in one return statement.
bool Refuse(QWidget* field, const std::string& message) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  field->setFocus();
  return false;
}

// The numeric id becomes the Qt object name, so the widget can be found by number with findChild.
QLineEdit* Field(QWidget* parent, int id) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::number(id));
  return e;
}

QCheckBox* Check(const char* text, QWidget* parent, int id) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::number(id));
  return c;
}
}  // namespace

CQVXTool9PropPage::CQVXTool9PropPage(CQVXTool9Ctrl& control) : CPropertyPageWnd("General"), m_control(control) {
  m_tempo = Field(this, 217);
  m_root = Field(this, 218);
  m_steps = Field(this, 219);
  m_autoCheck = Check("Auto Check", this, 207);
  m_showNotes = Check("Show Notes", this, 208);
  m_showSteps = Check("Show Steps", this, 209);
  auto* form = new QFormLayout();
  form->addRow("Tempo:", m_tempo);
  form->addRow("Root Note:", m_root);
  auto* group = new QGroupBox("Interval Steps", this);
  auto* steps = new QVBoxLayout(group);
  steps->addWidget(m_steps);
  auto* hint = new QLabel("for example, a Major Chord is 1,3,5 and a Minor Chord is 1,-3,5", group);
  hint->setWordWrap(true);
  steps->addWidget(hint);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(m_autoCheck);
  layout->addWidget(m_showNotes);
  layout->addWidget(m_showSteps);
  layout->addStretch();
  // Read writes to all six widgets, so it must come after they are created.
  Read();
}

void CQVXTool9PropPage::Read() {
  CVariant tempo;
  m_control.GetProperty("Tempo", tempo);
  // Six significant digits without trailing zeros: 120.0 shows as "120" and 92.5 as "92.5".
  m_tempo->setText(QString::number(tempo.AsR4(), 'g', 6));
  m_root->setText(Q(m_control.GetRootNote()));
  m_steps->setText(Q(m_control.GetIntSteps()));
  m_autoCheck->setChecked(m_control.GetAutoCheck());
  m_showNotes->setChecked(m_control.GetShowNotes() != 0);
  m_showSteps->setChecked(m_control.GetShowSteps());
}

// All checks come before the first write, so a refused page leaves the control untouched.
bool CQVXTool9PropPage::Apply() {
  bool ok = false;
  const float tempo = m_tempo->text().trimmed().toFloat(&ok);
  if (!ok) return Refuse(m_tempo, "Please enter a number.");
  // Both limits are themselves accepted: 20 and 500 pass, 19.9 does not.
  if (tempo < 20.0f || tempo > 500.0f) return Refuse(m_tempo, "Please enter a number between 20 and 500.");
  // The length is counted after conversion to CP1252, where a character takes one byte: "Bb"
  // passes and "Bbb" is refused.
  const CString root = C(m_root->text());
  if (root.size() > 2) return Refuse(m_root, "Please enter no more than 2 characters.");
  CQVXTool9Ctrl& c = m_control;
  CVariant old;
  c.GetProperty("Tempo", old);
  // From here on a setter runs only for a value that differs, so applying an unchanged page does
  // not touch the matching property.
  if (tempo != old.AsR4()) c.PutProperty("Tempo", CVariant::R4(tempo));
  if (root != c.GetRootNote()) c.SetRootNote(root);
  if (C(m_steps->text()) != c.GetIntSteps()) c.SetIntSteps(C(m_steps->text()));
  if (m_autoCheck->isChecked() != (c.GetAutoCheck() != 0)) c.SetAutoCheck(m_autoCheck->isChecked());
  if (m_showNotes->isChecked() != (c.GetShowNotes() != 0)) c.SetShowNotes(m_showNotes->isChecked() ? 1 : 0);
  if (m_showSteps->isChecked() != (c.GetShowSteps() != 0)) c.SetShowSteps(m_showSteps->isChecked());
  // Shows what the control holds after its setters have run, which need not be the text typed.
  Read();
  return true;
}

CEmptyPropPage::CEmptyPropPage() : CPropertyPageWnd("General") {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Place controls to manipulate properties of the control on this dialog.", this));
  layout->addStretch();
}

CQVXTool5PropPage::CQVXTool5PropPage() : CPropertyPageWnd("General") {
  static const char* const kIntervals[] = {"P1", "m2", "M2", "A2", "m3", "M3", "P4", "A4", "d5", "P5", "A5", "d6"};
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 12; ++i) {
    auto* b = new QPushButton(kIntervals[i], this);
    b->setObjectName(QString::number(kFirstIntervalId + i));
    // Two rows of six: i = 7 lands in row 1, column 1.
    grid->addWidget(b, i / 6, i % 6);
    m_intervals.push_back(b);
  }
}

QDialog* CreatePropertyFrame(int control, CPropertyPageWnd* page, QWidget* parent) {
  auto* frame = new CPropertyFrame(parent, CString::Formatted(control == 10 ? "QVXTools%d Control Properties"
                                                                             : "QVXTool%d Control Properties",
                                                              control));
  frame->AddPage(page);
  return frame;
}

}  // namespace qvxtools
