#pragma once
// The song window's transport bar: Rewind, Stop, Play, End, Metronome, Loops and Piano Roll
// View from toolbar 139, then the tempo box and the two speed presets, each a toggle
// button showing its factor with a spin control beside it.
#include <QString>
#include <array>
#include <vector>

#include "platform/ui/toolbar.h"

class QComboBox;
class QPushButton;
class CChildFrame;
class CSpinButtonCtrl;

// The speed presets without their widgets. Speed is whole percent added to normal speed.
struct CSpeedPresets {
  static constexpr int kMinSpin = 20, kMaxSpin = 200;
  std::array<bool, 2> pressed{false, false};
  std::array<int, 2> spin{50, 150};

  // The click has toggled button i: the other is released; the speed that results.
  int Clicked(int i);
  // Spin i moved to pos: the speed to apply now, or no change (-1000) when i is not down.
  int SpinMoved(int i, int pos);
  // The factor limited to 0.2 .. 2.0 and its spin position (rounded to the nearest).
  static float LimitFactor(float factor);
  static int SpinOf(float factor);
  static QString FactorText(float factor);
  static constexpr int kNoChange = -1000;
};

// The tempo box's list: 39 tempi from 40 to 208, as "%.1f".
std::vector<QString> TempoListTexts();

class CTempoSpeedBar : public CToolBarEx {
public:
  static constexpr UINT kResourceId = 139, kBarId = 0xE8DF;
  static constexpr UINT kTempoBox = 1045, kSpin0 = 1046, kSpin1 = 1047, kPreset0 = 1048, kPreset1 = 1049;

  explicit CTempoSpeedBar(QWidget* parent = nullptr);
  // Loads toolbar 139 into the frame and puts the controls over its separators 9-15.
  bool Create(CChildFrame* frame);

  // Shows a preset factor (limited to 0.2 .. 2.0) on its button and spin.
  void SetSpeedPreset(int index, float factor);
  QComboBox* GetTempoBox() const { return m_tempo; }
  QPushButton* GetPresetButton(int i) const { return m_presets[static_cast<std::size_t>(i & 1)]; }
  CSpinButtonCtrl* GetSpin(int i) const { return m_spins[static_cast<std::size_t>(i & 1)]; }
  const CSpeedPresets& GetPresets() const { return m_state; }

  void OnPresetClicked(int index);
  void OnSpinMoved(int index, int pos);

private:
  void ApplySpeed(int speed);

  CChildFrame* m_frame = nullptr;
  QComboBox* m_tempo = nullptr;
  std::array<QPushButton*, 2> m_presets{};
  std::array<CSpinButtonCtrl*, 2> m_spins{};
  CSpeedPresets m_state;
};
