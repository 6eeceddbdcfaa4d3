/*
 * Runs a metronome from a tool window. Slider actions are translated into tempo actions, NewTempo
 * works out the tempo, and ShowTempo writes the metronome's tempo back to the slider and the
 * number, so the metronome holds the one valid value. Light changes come in through a callback,
 * are stored in m_light and reach the screen through a queued repaint.
 */
#include "dialogs/metronome_dlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "midi/midi_output.h"
#include "platform/ui/dialog_controls.h"

namespace {
QColor LightColor(MetronomeLight light) {
  switch (light) {
    case MetronomeLight::Accent: return QColor(255, 0, 0);
    case MetronomeLight::Beat: return QColor(0, 200, 0);
    case MetronomeLight::Dark: break;
  }
  return QColor(64, 64, 64);
}

// Line and page actions become the same single step. What is not listed counts as the end of a
// scroll and changes nothing.
CMetronomeDlg::TempoAction ActionOf(int sliderAction) {
  using A = CMetronomeDlg::TempoAction;
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub: return A::StepDown;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd: return A::StepUp;
    case QAbstractSlider::SliderMove: return A::Move;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: return A::ToEnd;
    default: return A::EndScroll;
  }
}
}  // namespace

int CMetronomeDlg::NewTempo(TempoAction action, int tempo, int position) {
  switch (action) {
    case TempoAction::StepDown: return MetronomeTempo::StepDown(tempo);
    case TempoAction::StepUp: return MetronomeTempo::StepUp(tempo);
    // A position of 0 is not taken as a tempo; the current one stays.
    case TempoAction::Move: return position != 0 ? position : tempo;
    case TempoAction::ToEnd:
    case TempoAction::EndScroll: break;
  }
  return tempo;
}

CMetronomeDlg::CMetronomeDlg(QWidget* owner) : CToolWindowDlg(IDD, kPlacementKey, owner) {
  // The thread only stores the light; the window repaints on its own thread.
  m_metronome.m_onLight = [this](MetronomeLight light) {
    m_light = static_cast<int>(light);
    QMetaObject::invokeMethod(this, [this] { update(kLight); }, Qt::QueuedConnection);
  };
}

// Stops the metronome while the window that its light callback captured still exists.
CMetronomeDlg::~CMetronomeDlg() { m_metronome.Stop(); }

bool CMetronomeDlg::Create() {
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_BEATS_SPIN))) {
    spin->SetRange(kMinBeats, kMaxBeats);
    spin->SetBuddy(GetDlgItem(IDC_BEATS));
    spin->SetBuddyInteger(true);
    spin->SetPos(kInitialBeats);
    spin->m_onChanged = [this](int pos) { m_metronome.SetBeats(pos); };
  }
  // Set directly because the spin button's handler is attached only after SetPos, and so that the
  // beats are also right when there is no spin button.
  m_metronome.SetBeats(kInitialBeats);
  if (auto* number = qobject_cast<QLabel*>(GetDlgItem(IDC_TEMPO))) number->setFont(ArialFont(18));
  if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(IDC_TEMPO_SLIDER))) {
    slider->setRange(MetronomeTempo::kMin, MetronomeTempo::kMax);
    slider->setPageStep(1);
    slider->setValue(GetTempo());
    QObject::connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider](int action) {
      OnTempoAction(ActionOf(action), slider->sliderPosition());
    });
  }
  OnCommand(IDC_START, [this] { OnStartStop(); });
  ShowTempo();
  ShowAtSavedPlace();
  return true;
}

void CMetronomeDlg::OnStartStop() {
  CMidiOutput* output = m_getOutput ? m_getOutput() : nullptr;
  if (!m_metronome.IsRunning()) {
    // Opened before the metronome starts and, further down, closed only after it has stopped, so
    // the device is open for the whole run. With no output the metronome is still started, with
    // null.
    if (output) output->Open();
    m_metronome.Start(output);
    SetWindowText(GetDlgItem(IDC_START), "Stop");
    if (QWidget* slider = GetDlgItem(IDC_TEMPO_SLIDER)) slider->setFocus();
    return;
  }
  m_metronome.Stop();
  // The output is shared: a song or preview that plays keeps its device.
  if (output && !output->IsPlaying()) output->Close();
  SetWindowText(GetDlgItem(IDC_START), "Start");
}

void CMetronomeDlg::OnTempoAction(TempoAction action, int position) {
  if (action == TempoAction::EndScroll) return;
  // For ToEnd the tempo stays the same, but the ShowTempo that follows is still needed: Qt has
  // already moved the thumb to the end, and this brings it back.
  m_metronome.SetTempo(NewTempo(action, GetTempo(), position));
  ShowTempo();
}

void CMetronomeDlg::ShowTempo() {
  if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(IDC_TEMPO_SLIDER))) {
    // Setting the position can itself raise actionTriggered, which would lead back into
    // OnTempoAction; blocking the signals prevents that.
    const QSignalBlocker quiet(slider);
    slider->setSliderPosition(GetTempo());
  }
  SetWindowText(GetDlgItem(IDC_TEMPO), CString::Formatted("%d", GetTempo()));
}

void CMetronomeDlg::paintEvent(QPaintEvent* event) {
  // The base class paints first, so that the light lies on top of the window's background.
  CToolWindowDlg::paintEvent(event);
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(LightColor(GetLight()));
  p.drawEllipse(kLight);
}
