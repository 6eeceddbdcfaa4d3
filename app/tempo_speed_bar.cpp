/*
 * Turns the two preset buttons and their spins into one playing speed for the song and the MIDI
 * output. CSpeedPresets keeps the pressed flags and spin positions without widgets; the click and
 * spin handlers update it, then pass its result to ApplySpeed. Create has to succeed before those
 * handlers run, as they use the preset buttons directly. A value has two forms: the factor 1.50 is
 * spin position 150 and speed offset 50.
 */
#include "app/tempo_speed_bar.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "midi/metronome.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "platform/ui/dialog_controls.h"

// The caller stores the new state of button i in pressed before the call. A pressed preset at 150
// gives 50, one at 50 gives -50, and a released one gives 0, normal speed. Masking the index with
// 1 keeps it inside the arrays.
int CSpeedPresets::Clicked(int i) {
  i &= 1;
  pressed[static_cast<std::size_t>(1 - i)] = false;
  return pressed[static_cast<std::size_t>(i)] ? spin[static_cast<std::size_t>(i)] - 100 : 0;
}

// The position is kept even when the button is up, ready for its next press. Offsets run from -80
// to 100 and 0 is a real speed (spin at 100), so "no change" needs a value outside that range.
int CSpeedPresets::SpinMoved(int i, int pos) {
  i &= 1;
  spin[static_cast<std::size_t>(i)] = std::clamp(pos, kMinSpin, kMaxSpin);
  return pressed[static_cast<std::size_t>(i)] ? spin[static_cast<std::size_t>(i)] - 100 : kNoChange;
}

float CSpeedPresets::LimitFactor(float factor) {
  if (!(factor >= 0.2f)) return 0.2f;  // also a factor that is not a number
  return std::min(factor, 2.0f);
}

// Rounded: a stored 0.53 is 52.99... in binary and would show "0.53" while playing at 0.52.
int CSpeedPresets::SpinOf(float factor) { return static_cast<int>(std::lround(LimitFactor(factor) * 100.0)); }

QString CSpeedPresets::FactorText(float factor) { return QString::asprintf("%.2f", static_cast<double>(factor)); }

std::vector<QString> TempoListTexts() {
  // The metronome's tempo steps up to 208.
  constexpr int kLastListed = 208;
  std::vector<QString> out;
  for (int t : MetronomeTempo::kSteps)
    if (t <= kLastListed) out.push_back(QString::asprintf("%.1f", static_cast<double>(t)));
  return out;
}

CTempoSpeedBar::CTempoSpeedBar(QWidget* parent) : CToolBarEx(parent) {}

bool CTempoSpeedBar::Create(CChildFrame* frame) {
  m_frame = frame;
  if (!CreateEx(static_cast<CFrameWnd*>(frame), kBarId) || !LoadToolBar(kResourceId)) return false;
  setWindowTitle("Tablature");
  setMovable(false);
  const QFontMetrics fm(font());
  // Widths below are multiples of the average character width, held at 1 or more.
  const int w = std::max(1, fm.averageCharWidth());

  auto gap = [&](int width) {
    auto* g = new QWidget(this);
    g->setFixedWidth(width);
    return g;
  };
  m_tempo = new QComboBox(this);
  m_tempo->setEditable(true);
  m_tempo->setFixedWidth(12 * w + 24);
  m_tempo->setMaxVisibleItems(16);
  // A tempo typed by the user is not added to the list.
  m_tempo->setInsertPolicy(QComboBox::NoInsert);
  for (const QString& t : TempoListTexts()) m_tempo->addItem(t);
  // The first item added becomes current; the selection is cleared so that the box starts with its
  // own text instead.
  m_tempo->setCurrentIndex(-1);
  m_tempo->setEditText("100.0");

  for (int i = 0; i < 2; ++i) {
    auto* b = new QPushButton(CSpeedPresets::FactorText(i == 0 ? 0.5f : 1.5f), this);
    b->setCheckable(true);
    b->setFixedWidth(6 * w + 8);
    connect(b, &QPushButton::clicked, this, [this, i] { OnPresetClicked(i); });
    m_presets[static_cast<std::size_t>(i)] = b;
    auto* s = new CSpinButtonCtrl(this);
    s->SetRange(CSpeedPresets::kMinSpin, CSpeedPresets::kMaxSpin);
    s->SetPos(m_state.spin[static_cast<std::size_t>(i)]);
    s->setFixedSize(std::max(16, 2 * w), 22);
    s->m_onChanged = [this, i](int pos) { OnSpinMoved(i, pos); };
    m_spins[static_cast<std::size_t>(i)] = s;
  }
  // Separators 9 to 15 hold the controls.
  QWidget* controls[] = {gap(4 * w), m_tempo, gap(4 * w), m_presets[0], m_spins[0], m_presets[1], m_spins[1]};
  for (int k = 0; k < 7; ++k)
    if (!SetSeparatorWidget(9 + k, controls[k])) return false;
  // Play, Metronome and Loops stay down while on.
  for (int index : {2, 5, 6}) SetButtonStyle(index, TBBS_CHECKBOX);
  return true;
}

// May be called before Create: the state is stored, and widgets that do not exist yet are passed
// over. A factor of 3.0 is shown as 2.00 with the spin at 200.
void CTempoSpeedBar::SetSpeedPreset(int index, float factor) {
  index &= 1;
  const float f = CSpeedPresets::LimitFactor(factor);
  m_state.spin[static_cast<std::size_t>(index)] = CSpeedPresets::SpinOf(f);
  if (QPushButton* b = m_presets[static_cast<std::size_t>(index)]) b->setText(CSpeedPresets::FactorText(f));
  if (CSpinButtonCtrl* s = m_spins[static_cast<std::size_t>(index)]) s->SetPos(m_state.spin[static_cast<std::size_t>(index)]);
}

void CTempoSpeedBar::OnPresetClicked(int index) {
  index &= 1;
  // A checkable button has already toggled when clicked arrives, so isChecked gives the new state.
  m_state.pressed[static_cast<std::size_t>(index)] = m_presets[static_cast<std::size_t>(index)]->isChecked();
  const int speed = m_state.Clicked(index);
  // setChecked does not emit clicked, so releasing the other button does not call this handler
  // again.
  m_presets[static_cast<std::size_t>(1 - index)]->setChecked(false);
  ApplySpeed(speed);
}

void CTempoSpeedBar::OnSpinMoved(int index, int pos) {
  index &= 1;
  const int speed = m_state.SpinMoved(index, pos);
  // The text comes from the limited spin value, not from pos: a pos of 250 shows 2.00. The song is
  // given the factor whether or not the button is down.
  const float factor = static_cast<float>(m_state.spin[static_cast<std::size_t>(index)]) / 100.0f;
  m_presets[static_cast<std::size_t>(index)]->setText(CSpeedPresets::FactorText(factor));
  if (auto* doc = m_frame ? dynamic_cast<CQVX20Doc*>(m_frame->GetActiveDocument()) : nullptr)
    doc->SetSpeedPreset(index, factor);
  if (speed != CSpeedPresets::kNoChange) ApplySpeed(speed);
}

void CTempoSpeedBar::ApplySpeed(int speed) {
  auto* doc = m_frame ? dynamic_cast<CQVX20Doc*>(m_frame->GetActiveDocument()) : nullptr;
  // The song gets its speed before the checks below, so it is kept even when the output is left
  // alone. Offsets from the presets fit easily in 16 bits.
  if (doc) doc->SetSpeedOffset(static_cast<std::int16_t>(speed));
  auto* main = m_frame ? dynamic_cast<CMainFrame*>(m_frame->GetMDIFrame()) : nullptr;
  if (!main || !main->GetMidiOutput()) return;
  // Another song that is playing keeps its own speed; this song's is used when it plays.
  CQVX20Doc* playing = main->IsPlaybackTargetRegistered() ? main->GetPlaybackDocument() : nullptr;
  if (playing && playing != doc && playing->IsPlaying()) return;
  main->GetMidiOutput()->SetSpeed(speed);
}
