/*
 * Counts minutes and seconds down from four digits that are both the input and the display. The
 * pad shifts digits in, a preset overwrites them, and StartCount turns them into a total. From
 * then on OnTimerTick compares the clock with the start time and writes the remaining time back
 * into the same digits, so a stopped count goes on from where it was at the next start. The state
 * decides whether a button acts and whether a tick does anything.
 */
#include "dialogs/countdown_timer.h"

#include <QApplication>
#include <QLabel>

#include "platform/core/clock.h"
#include "platform/ui/dialog_controls.h"

namespace {
// The window's timer looks at the clock this often, so a step is never a tick late.
constexpr int kPollMs = 100;
}  // namespace

CCountdownTimerDlg::CCountdownTimerDlg(QWidget* owner) : CToolWindowDlg(IDD, kPlacementKey, owner) {
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  m_timer.setInterval(kPollMs);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
}

CCountdownTimerDlg::~CCountdownTimerDlg() { m_timer.stop(); }

DWORD CCountdownTimerDlg::Now() { return s_clock ? s_clock() : timeGetTime(); }

int CCountdownTimerDlg::DigitsValue(const int d[4]) { return d[0] * 600 + d[1] * 60 + d[2] * 10 + d[3]; }

CString CCountdownTimerDlg::FormatDigits(const int d[4]) {
  return CString::Formatted("%d%d:%d%d", d[0], d[1], d[2], d[3]);
}

bool CCountdownTimerDlg::Create() {
  if (auto* display = qobject_cast<QLabel*>(GetDlgItem(IDC_DISPLAY))) {
    display->setFont(ArialFont(30));
    display->setAlignment(Qt::AlignCenter);
    display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display->setAutoFillBackground(true);
  }
  for (UINT id = IDC_DIGIT0; id <= IDC_DIGIT9; ++id) {
    if (QWidget* b = GetDlgItem(id)) b->setFont(ArialFont(14));
    OnCommand(id, [this, id] { OnDigit(static_cast<int>(id - IDC_DIGIT0)); });
  }
  OnCommand(IDC_START, [this] { OnStartStop(); });
  OnCommand(IDC_RESET, [this] { OnReset(); });
  for (UINT i = 0; i < 4; ++i) OnCommand(IDC_PRESET2 + i, [this, i] { OnPreset(kPresetMinutes[i]); });
  std::fill(std::begin(m_digits), std::end(m_digits), 0);
  ShowTime();
  ShowAtSavedPlace();
  return true;
}

void CCountdownTimerDlg::OnDigit(int digit) {
  if (m_state == State::Counting) return;
  // Digits enter from the right and the leftmost drops out: 0 0 0 5 followed by 3 gives 0 0 5 3,
  // shown as 00:53.
  m_digits[0] = m_digits[1];
  m_digits[1] = m_digits[2];
  m_digits[2] = m_digits[3];
  m_digits[3] = digit;
  ShowTime();
  if (QWidget* start = GetDlgItem(IDC_START)) start->setFocus();
}

void CCountdownTimerDlg::OnReset() {
  if (m_state == State::Counting) return;
  std::fill(std::begin(m_digits), std::end(m_digits), 0);
  ShowTime();
}

void CCountdownTimerDlg::OnStartStop() {
  if (m_state == State::Counting) StopCount();
  else StartCount();
}

void CCountdownTimerDlg::OnPreset(int minutes) {
  // Unlike the pad and Reset, a preset also works during a count and replaces it.
  if (m_state == State::Counting) StopCount();
  m_digits[0] = minutes / 10;
  m_digits[1] = minutes % 10;
  m_digits[2] = m_digits[3] = 0;
  StartCount();
}

void CCountdownTimerDlg::StartCount() {
  // Read before the first tick, which writes the remaining time over the digits. 0 0 9 0 gives 90,
  // which that tick shows as 01:30.
  m_totalSeconds = DigitsValue(m_digits);
  SetWindowText(GetDlgItem(IDC_START), "Stop");
  m_startTime = Now();
  m_elapsed = 0;
  m_nextStep = 0;
  m_state = State::Counting;
  // Started before the first tick because a total of 0 makes that tick call StopCount at once; in
  // the other order the timer would keep running while idle.
  m_timer.start();
  OnTimerTick();
}

void CCountdownTimerDlg::StopCount() {
  m_timer.stop();
  m_state = State::Idle;
  m_totalSeconds = DigitsValue(m_digits);
  SetWindowText(GetDlgItem(IDC_START), "Start");
}

void CCountdownTimerDlg::OnTimerTick() {
  if (m_state != State::Counting) return;
  // The unsigned difference stays right when the millisecond clock wraps around between start and
  // now.
  const int since = static_cast<int>((Now() - m_startTime) / 1000);
  if (since < m_nextStep) return;
  // A step: the count ends one second after it showed its last value.
  if (m_elapsed >= m_totalSeconds) {
    StopCount();
    return;
  }
  // Taken from the clock and not counted up by one, so a late tick skips values instead of
  // stretching the count. A count from 2 shows 2, 1 and 0 at seconds 0, 1 and 2, then stops at
  // second 3.
  m_elapsed = since;
  m_nextStep = since + 1;
  const int remaining = std::max(0, m_totalSeconds - m_elapsed);
  m_digits[0] = remaining / 600;
  m_digits[1] = remaining % 600 / 60;
  m_digits[2] = remaining % 60 / 10;
  m_digits[3] = remaining % 10;
  ShowTime();
  if (remaining < kBeepBelow) {
    if (s_beep) s_beep();
    else QApplication::beep();
  }
}

void CCountdownTimerDlg::ShowTime() {
  const CString text = GetTimeText();
  if (QWidget* display = GetDlgItem(IDC_DISPLAY)) qobject_cast<QLabel*>(display)->setText(QString::fromLatin1(text.c_str()));
  if (isMinimized()) setWindowTitle(QString::fromLatin1(("Timer - " + text).c_str()));
}

void CCountdownTimerDlg::changeEvent(QEvent* event) {
  CDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // ShowTime puts the time in the title only while minimised, so the plain caption has to be put
  // back here.
  if (isMinimized()) ShowTime();
  else setWindowTitle(kCaption);
}

void CCountdownTimerDlg::OnClosing() {
  m_timer.stop();
  m_state = State::Closing;
}
