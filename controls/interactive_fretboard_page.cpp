/*
 * Edits a fretboard control's scale, range, playback and mode settings through a form built in
 * code. Opening the page copies the control's values into a snapshot and into the fields. Apply
 * checks the limited fields first, then hands back the values that differ from that snapshot, and
 * finally reads the control again so that the next Apply compares with what was really stored.
 * Text crosses between the control's Windows-1252 strings and Qt's Unicode on the way in and out.
 */
#include "controls/interactive_fretboard_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "controls/interactive_fretboard.h"
#include "platform/core/msgbox.h"

namespace qvxtools {

namespace {
// The position in this table is the scale type number: Read selects by it and Apply passes the
// selected index to SetScaleType. Reordering or inserting entries would change which scale each
// stored number shows; "Dorian", for example, is 11.
const char* const kScaleItems[] = {"Chromatic Scale", "Major Scale", "Minor Scale", "Major Pentatonic",
                                   "Minor Pentatonic", "Harmonic Minor", "Melodic Minor", "Whole Tone",
                                   "HW Diminished", "WH Diminished", "Ionian", "Dorian", "Phrygian",
                                   "Lydian", "Mixolydian", "Aeolian", "Locrian"};

QString Q(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
CString C(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

// Returns false so that a check in Apply can report, focus the offending field and leave in one
// statement.
bool Refuse(QWidget* field, const std::string& message) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  field->setFocus();
  return false;
}
}  // namespace

// The page keeps a reference to the control, so the control must outlive it.
CQVXTool8PropPage::CQVXTool8PropPage(CQVXTool8Ctrl& control) : CPropertyPageWnd("General"), m_control(control) {
  m_scale = new QComboBox(this);
  for (const char* item : kScaleItems) m_scale->addItem(QString::fromLatin1(item));
  m_steps = new QLineEdit(this);
  m_fret = new QSpinBox(this);
  // The box lets 21 through, one more than Apply takes, so that entry meets the message there; the
  // count box stops at its limits by itself.
  m_fret->setRange(0, 21);
  m_count = new QSpinBox(this);
  m_count->setRange(3, 24);
  m_count->setGroupSeparatorShown(false);
  m_root = new QLineEdit(this);
  m_tempo = new QLineEdit(this);
  m_rhythm = new QLineEdit(this);
  m_autoCheck = new QCheckBox("Auto Check", this);
  m_chordMode = new QCheckBox("Chord Mode", this);

  auto* left = new QFormLayout();
  left->addRow("Scale:", m_scale);
  left->addRow("Custom Scale:", m_steps);
  left->addRow("Fret:", m_fret);
  left->addRow("Count:", m_count);
  left->addRow("Root Note:", m_root);
  auto* playback = new QGroupBox("Playback", this);
  auto* form = new QFormLayout(playback);
  form->addRow("Tempo", m_tempo);
  form->addRow("Rhythm", m_rhythm);
  form->addRow(new QLabel("q:quarter; e:eighth  s:sixteenth", playback));
  auto* right = new QVBoxLayout();
  right->addWidget(playback);
  right->addWidget(m_autoCheck);
  right->addWidget(m_chordMode);
  right->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right);
  // Has to come last, since it fills the widgets created above.
  Read();
}

void CQVXTool8PropPage::Read() {
  // The values are matched by position, so this order must follow the members of Values.
  m_read = {m_control.m_Tempo,    m_control.m_PlaybackRhythm, m_control.m_ScaleType, m_control.m_ScaleSteps,
            m_control.m_Fret,     m_control.m_FretCount,      m_control.m_RootNote,  m_control.m_AutoCheck != 0,
            m_control.m_ChordMode != 0};
  m_tempo->setText(QString::number(m_read.tempo, 'g', 6));
  m_rhythm->setText(Q(m_read.rhythm));
  // Entries past the list (and a scale given by steps) select nothing.
  m_scale->setCurrentIndex(m_read.scale >= 0 && m_read.scale < m_scale->count() ? m_read.scale : -1);
  m_steps->setText(Q(m_read.steps));
  m_fret->setValue(m_read.fret);
  m_count->setValue(m_read.count);
  m_root->setText(Q(m_read.root));
  m_autoCheck->setChecked(m_read.autoCheck);
  m_chordMode->setChecked(m_read.chordMode);
}

bool CQVXTool8PropPage::Apply() {
  bool ok = false;
  // An empty field fails the conversion too, and the decimal separator is a point whatever the
  // locale.
  float tempo = m_tempo->text().trimmed().toFloat(&ok);
  if (!ok) return Refuse(m_tempo, "Please enter a number.");
  if (tempo < 20.0f || tempo > 500.0f) return Refuse(m_tempo, "Please enter a number between 20 and 500.");
  CString rhythm = C(m_rhythm->text());
  if (rhythm.size() > 8) return Refuse(m_rhythm, "Please enter no more than 8 characters.");
  // Every check precedes the first put below, so a refused page leaves the control untouched.
  int fret = m_fret->value();
  if (fret < 0 || fret > 20) return Refuse(m_fret, "Please enter an integer between 0 and 20.");
  int count = m_count->value();
  if (count < 3 || count > 24) return Refuse(m_count, "Please enter an integer between 3 and 24.");

  // Only what the user changed goes back: writing an untouched list would turn a scale
  // given by steps into entry 0.
  CQVXTool8Ctrl& c = m_control;
  if (tempo != m_read.tempo) c.SetTempo(tempo);
  if (rhythm != m_read.rhythm) c.SetRhythm(rhythm);
  if (C(m_steps->text()) != m_read.steps) c.SetScaleSteps(C(m_steps->text()));
  if (fret != m_read.fret) c.SetFret(fret);
  if (count != m_read.count) c.SetFretCount(count);
  if (C(m_root->text()) != m_read.root) c.SetRootNote(C(m_root->text()));
  if (m_autoCheck->isChecked() != m_read.autoCheck) c.m_AutoCheck = m_autoCheck->isChecked();
  if (m_chordMode->isChecked() != m_read.chordMode) c.m_ChordMode = m_chordMode->isChecked();
  int scale = m_scale->currentIndex();
  // Repeats the selection rule of Read: with 17 entries a stored type of 17 or -1 shows as -1, so
  // an untouched list compares equal and is not written.
  int shown = m_read.scale >= 0 && m_read.scale < m_scale->count() ? m_read.scale : -1;
  if (scale != shown && scale >= 0) c.SetScaleType(scale);
  c.SetModifiedFlag();
  Read();
  return true;
}

}  // namespace qvxtools
