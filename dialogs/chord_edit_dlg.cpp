/*
 * Edits a working copy of a chord in a modal dialog and copies it back when the user accepts.
 * Fretboard presses and the two scroll bars change the copy at once, while name, family and style
 * are collected from their controls in OnOK. SetTuning and SetChord should be called before the
 * dialog runs, since OnInitDialog fills the controls from what they store. InstallChordDialogs
 * registers the dialog as the chord editor.
 */
#include "dialogs/chord_edit_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QScrollBar>
#include <algorithm>

#include "dialogs/chord_name_dlg.h"
#include "model/document.h"
#include "model/track_base.h"
#include "platform/core/msgbox.h"
#include "platform/ui/dialog_controls.h"
#include "widgets/chord_fret_wnd.h"

namespace {
constexpr int kTransposeMiddle = 50;
}  // namespace

CChordEditDlg::CChordEditDlg(QWidget* parent) : CDialog(IDD, parent), m_fretboard(new CChordFretWnd(this)) {
  m_fretboard->setGeometry(5, 3, std::max(10, width() - 10), 110);
  // The fretboard is given the address of the working copy, so later edits change that object in
  // place and then ask for a redraw.
  m_fretboard->SetChord(&m_working);
  m_fretboard->m_onPress = [this](int string, int fret, bool right) { OnFretboardPress(string, fret, right); };
  OnCommand(IDC_PLAY, [this] { m_working.Play(); });
  if (auto* notes = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_SHOW_NOTES)))
    connect(notes, &QAbstractButton::clicked, this, [this] { SetDisplay(0); });
  if (auto* fingers = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_SHOW_FINGERS)))
    connect(fingers, &QAbstractButton::clicked, this, [this] { SetDisplay(1); });
  if (auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(IDC_BASE_FRET))) {
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
      // Page steps and thumb drags become 0, which changes no fret but still lets the handler put
      // the thumb back.
      OnBaseFretScroll(action == QAbstractSlider::SliderSingleStepSub   ? -1
                       : action == QAbstractSlider::SliderSingleStepAdd ? 1
                                                                        : 0);
    });
  }
  if (auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(IDC_TRANSPOSE))) {
    // Keeping the thumb at 50 in a range of 0 to 100 leaves room for both arrows.
    bar->setRange(0, 2 * kTransposeMiddle);
    bar->setValue(kTransposeMiddle);
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
      if (action == QAbstractSlider::SliderSingleStepSub) OnTranspose(-1);
      else if (action == QAbstractSlider::SliderSingleStepAdd) OnTranspose(1);
      // The bar only gives arrows: its thumb stays in the middle.
      bar->setSliderPosition(kTransposeMiddle);
    });
  }
}

CChordEditDlg::~CChordEditDlg() = default;

// The chord is dereferenced here and must not be null; its pointer is kept for OnOK, so it must
// outlive the dialog.
void CChordEditDlg::SetChord(CQVXChord* chord) {
  m_pChord = chord;
  m_working.CopyFrom(*chord);
  m_working.SetStyle(chord->GetStyle());
  // Base fret 1 becomes 0, which OnOK turns back into 1, and values above 24 are cut to 24.
  m_baseFret = chord->GetBaseFret() == 1 ? 0 : std::min<int>(chord->GetBaseFret(), kMaxBaseFret);
  m_showStyle = true;
}

void CChordEditDlg::SetTuning(const CQVXTuning& tuning) {
  m_tuning = tuning;
  m_fretboard->SetTuning(tuning);
}

BOOL CChordEditDlg::OnInitDialog() {
  if (auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(IDC_BASE_FRET))) {
    bar->setRange(0, kMaxBaseFret);
    bar->setValue(m_baseFret);
  }
  m_fretboard->SetFirstFret(m_baseFret);
  m_fretboard->Redraw();
  if (auto* text = qobject_cast<QLabel*>(GetDlgItem(IDC_BASE_FRET_TEXT))) text->setText(QString::number(m_baseFret));
  if (!m_showStyle) {
    if (QWidget* w = GetDlgItem(IDC_STYLE)) w->hide();
    if (QWidget* w = GetDlgItem(IDC_STYLE_LABEL)) w->hide();
  }
  // An index beyond the list selects nothing (-1), which OnOK takes as a sign to keep the chord's
  // own value. The style below works the same way.
  if (auto* family = qobject_cast<QComboBox*>(GetDlgItem(IDC_FAMILY))) family->setCurrentIndex(m_working.GetFamily() < family->count() ? m_working.GetFamily() : -1);
  if (auto* style = qobject_cast<QComboBox*>(GetDlgItem(IDC_STYLE))) style->setCurrentIndex(m_working.GetStyle() < style->count() ? m_working.GetStyle() : -1);
  m_strName = m_working.GetName();
  m_nDisplay = 0;
  UpdateData(false);
  SetDisplay(0);
  return TRUE;
}

void CChordEditDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NAME, m_strName);
  DDX_Radio(dx, IDC_SHOW_NOTES, m_nDisplay);
}

// Member, fretboard labels and radio button are changed together, so the dialog looks the same
// whether a click or OnInitDialog chose the display.
void CChordEditDlg::SetDisplay(int display) {
  m_nDisplay = display;
  m_fretboard->SetLabelMode(display == 1 ? CFretboardWnd::LabelFingers : CFretboardWnd::LabelNotes);
  m_fretboard->ShowChord();
  if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(display == 1 ? IDC_SHOW_FINGERS : IDC_SHOW_NOTES)))
    radio->setChecked(true);
}

void CChordEditDlg::OnFretboardPress(int string, int fret, bool right) {
  if (right) return;
  const auto& strings = m_working.GetStrings();
  if (string < 0 || string >= static_cast<int>(strings.size())) return;
  ChordString s = strings[static_cast<std::size_t>(string)];
  const int open = m_tuning.GetStringNote(string);
  // On a string whose open note is 40, fret 3 means note 43. The first press sets it, and further
  // presses step the spelling through 0, 1, 2, 3 and back to 0.
  const int pressed = open + fret;
  // Note 0 marks an unplayed string. This test comes first, so pressing a sounding open string
  // silences it and does not change its spelling.
  if (fret == 0 && s.note == open) s.note = 0;
  else if (s.note == pressed) s.spelling = static_cast<std::int8_t>((s.spelling + 1) % 4);
  else s.note = static_cast<std::uint8_t>(std::clamp(pressed, 0, 127));
  m_working.SetString(string, s);
  m_fretboard->DrawNote(string, fret, "", 0);
}

void CChordEditDlg::OnBaseFretScroll(int step) {
  const int value = std::clamp(m_baseFret + step, 0, kMaxBaseFret);
  if (value != m_baseFret) {
    m_baseFret = value;
    m_fretboard->SetFirstFret(m_baseFret);
    m_fretboard->Redraw();
  }
  // Done even when the fret did not change, so the thumb returns to the real value after a drag or
  // a step past either end.
  if (auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(IDC_BASE_FRET))) bar->setSliderPosition(m_baseFret);
  if (auto* text = qobject_cast<QLabel*>(GetDlgItem(IDC_BASE_FRET_TEXT))) text->setText(QString::number(m_baseFret));
  m_working.SetBaseFret(static_cast<std::uint8_t>(m_baseFret));
}

void CChordEditDlg::OnTranspose(int semitones) {
  // Every played string is checked before anything moves, so the chord shifts as a whole or not at
  // all: with notes 40 and 127, a step up would need 128 and is dropped. Unplayed strings do not
  // count.
  for (const ChordString& s : m_working.GetStrings()) {
    if (s.note == 0) continue;
    const int moved = s.note + semitones;
    if (moved < kLowestNote || moved > kHighestNote) return;
  }
  m_working.Transpose(semitones);
  m_fretboard->Redraw();
}

void CChordEditDlg::OnOK() {
  // If the exchange fails, the dialog stays open and the caller's chord is untouched.
  if (!UpdateData(true)) return;
  if (m_baseFret == 0) m_working.SetBaseFret(1);
  // A family or style the lists do not show stays as it was.
  if (auto* family = qobject_cast<QComboBox*>(GetDlgItem(IDC_FAMILY)); family && family->currentIndex() >= 0)
    m_working.SetFamily(static_cast<std::uint8_t>(family->currentIndex()));
  if (auto* style = qobject_cast<QComboBox*>(GetDlgItem(IDC_STYLE)); style && style->currentIndex() >= 0)
    m_working.SetStyle(static_cast<std::uint8_t>(style->currentIndex()));
  m_working.SetName(m_strName);
  if (m_pChord) {
    // The only place where the caller's chord is written. The style is set separately after the
    // copy, as in SetChord.
    m_pChord->CopyFrom(m_working);
    m_pChord->SetStyle(m_working.GetStyle());
  }
  EndDialog(IDOK);
}

void InstallChordDialogs() {
  // The dialog is modal and local to the hook, so the chord reference is used only until DoModal
  // returns.
  CQVXChord::SetEditHook([](CQVXChord& chord, CQVX20Doc* doc) {
    CChordEditDlg dlg;
    dlg.SetDocument(doc);
    CQVXTuning tuning;
    if (doc) {
      CTrackBase* track = doc->GetCurrentTrack();
      // The current track's tuning comes first, then the document's; with no document the
      // default-constructed tuning is used.
      tuning = track && track->GetTuning() ? *track->GetTuning() : doc->GetTuning();
    }
    dlg.SetTuning(tuning);
    dlg.SetChord(&chord);
    dlg.DoModal();
  });
  InstallChordNameEditor();
}
