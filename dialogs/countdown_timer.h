#pragma once
// The countdown timer: a small modeless tool window that counts minutes and seconds down
// to zero, keyed in on its digit pad or taken from a preset, beeping on the last values.
// It counts on the window's own timer from a monotonic clock, so hiding, showing or
// minimising the window never disturbs the count.
#include <QTimer>
#include <functional>

#include "dialogs/tool_window_dlg.h"

class CCountdownTimerDlg : public CToolWindowDlg {
public:
  static constexpr UINT IDD = 220;
  enum : UINT { IDC_PRESET2 = 1000, IDC_PRESET15 = 1003, IDC_DISPLAY = 1110, IDC_DIGIT0 = 1111, IDC_DIGIT9 = 1120,
                IDC_START = 1121, IDC_RESET = 1122 };
  enum class State { Idle, Counting, Closing };
  static constexpr int kPresetMinutes[4] = {2, 5, 10, 15};
  static constexpr int kBeepBelow = 6;
  static constexpr const char* kCaption = "Countdown Timer";
  static constexpr const char* kPlacementKey = "T";

  explicit CCountdownTimerDlg(QWidget* owner = nullptr);
  ~CCountdownTimerDlg() override;

  // Makes the modeless window: fonts, digits 0, the saved place; then shows it.
  bool Create();

  // The four digits (tens of minutes, minutes, tens of seconds, seconds) as seconds,
  // taken as typed: 0 0 9 0 is 90 seconds.
  static int DigitsValue(const int digits[4]);
  // "%d%d:%d%d" of the remaining seconds' digits (tens of minutes may pass 9).
  static CString FormatDigits(const int digits[4]);
  CString GetTimeText() const { return FormatDigits(m_digits); }
  State GetState() const { return m_state; }
  const int* GetDigits() const { return m_digits; }

  // One look at the clock while counting (the window's timer calls it).
  void OnTimerTick();

  // Tests: the clock in milliseconds and the beep (null: the system's).
  static inline std::function<DWORD()> s_clock;
  static inline std::function<void()> s_beep;

protected:
  void changeEvent(QEvent* event) override;
  void OnClosing() override;

private:
  void OnDigit(int digit);
  void OnReset();
  void OnStartStop();
  void OnPreset(int minutes);
  void StartCount();
  void StopCount();
  void ShowTime();
  static DWORD Now();

  int m_digits[4] = {0, 0, 0, 0};
  int m_totalSeconds = 0;
  DWORD m_startTime = 0;
  int m_elapsed = 0;   // whole seconds shown so far
  int m_nextStep = 0;  // the second of the next step
  State m_state = State::Idle;
  QTimer m_timer;
};
