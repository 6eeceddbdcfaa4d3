#pragma once
// The metronome tool window: a tempo slider with its number, Start/Stop, the beats per
// group and a light that flashes with every click. The clicks run on their own thread
// through the main frame's output; the light is painted from the state the thread posts.
#include <atomic>
#include <functional>

#include "midi/metronome.h"
#include "dialogs/tool_window_dlg.h"

class CMidiOutput;

class CMetronomeDlg : public CToolWindowDlg {
public:
  static constexpr UINT IDD = 218;
  enum : UINT { IDC_TEMPO_SLIDER = 1104, IDC_START = 1105, IDC_TEMPO = 1106, IDC_BEATS = 1108, IDC_BEATS_SPIN = 1109 };
  static constexpr const char* kPlacementKey = "Met";
  static constexpr int kMinBeats = 1, kMaxBeats = 16, kInitialBeats = 4;
  static constexpr QRect kLight{140, 20, 20, 20};

  // The slider's actions as the tempo sees them.
  enum class TempoAction { StepDown, StepUp, Move, ToEnd, EndScroll };
  // The tempo after an action (position: the slider's for Move; 0 changes nothing).
  static int NewTempo(TempoAction action, int tempo, int position);

  explicit CMetronomeDlg(QWidget* owner = nullptr);
  // The click thread ends before the window goes.
  ~CMetronomeDlg() override;

  // The output the clicks go to, asked for at every Start and Stop.
  std::function<CMidiOutput*()> m_getOutput;

  // Makes the modeless window: controls set up, the saved place; then shows it.
  bool Create();
  void OnStartStop();
  void OnTempoAction(TempoAction action, int position = 0);
  bool IsRunning() const { return m_metronome.IsRunning(); }
  int GetTempo() const { return m_metronome.GetTempo(); }
  int GetBeats() const { return m_metronome.GetBeats(); }
  MetronomeLight GetLight() const { return static_cast<MetronomeLight>(m_light.load()); }
  CMetronome& GetMetronome() { return m_metronome; }

protected:
  // The clicks stop; the output stays open for whoever uses it next.
  void OnClosing() override { m_metronome.Stop(); }
  void paintEvent(QPaintEvent* event) override;

private:
  void ShowTempo();

  CMetronome m_metronome;
  std::atomic<int> m_light{static_cast<int>(MetronomeLight::Dark)};
};
