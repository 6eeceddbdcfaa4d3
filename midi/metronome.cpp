/*
 * Steps a tempo along a fixed table and plays a steady click from a worker thread. Start launches
 * Run, which polls a local schedule against the millisecond clock until Stop clears the shared
 * running flag. Tempo and beats are reloaded at each poll, so a change takes effect within the
 * current beat.
 */
#include "midi/metronome.h"

#include <algorithm>
#include <iterator>

#include "midi/midi_output.h"
#include "platform/core/clock.h"

namespace MetronomeTempo {
int StepDown(int tempo) {
  const int* first = std::lower_bound(std::begin(kSteps), std::end(kSteps), tempo);
  // A tempo between steps drops to the one beneath: 101 finds 104 and gives 100, while 100 finds
  // itself and gives 96.
  return first == std::begin(kSteps) ? kSteps[0] : *(first - 1);
}

int StepUp(int tempo) {
  const int* after = std::upper_bound(std::begin(kSteps), std::end(kSteps), tempo);
  return after == std::end(kSteps) ? std::end(kSteps)[-1] : *after;
}
}  // namespace MetronomeTempo

void CClickSchedule::Begin(DWORD now) {
  m_last = now;
  m_count = 0;
  m_sounding = false;
}

void CClickSchedule::Poll(DWORD now, int tempo, int beats, const Send& send, const Light& light) {
  const DWORD period = 60000u / static_cast<DWORD>(std::max(tempo, 1));
  // Unsigned differences keep the schedule right across the clock's wrap.
  if (now - m_last >= period && now - m_last < 0x80000000u) {
    const unsigned group = beats < 2 ? 1u : static_cast<unsigned>(beats);
    const bool accent = m_count % group == 0;
    send(Message(accent ? kAccentVelocity : kBeatVelocity));
    light(accent ? MetronomeLight::Accent : MetronomeLight::Beat);
    m_sounding = true;
    // Advancing by the period, not to now, keeps late polls from adding up: at tempo 100 a click
    // polled at 603 ms still puts the next at 1200.
    m_last += period;
    ++m_count;
  }
  if (m_sounding && now - m_last >= kClickLength && now - m_last < 0x80000000u) Silence(send, light);
}

void CClickSchedule::Silence(const Send& send, const Light& light) {
  if (!m_sounding) return;
  send(Message(0));
  light(MetronomeLight::Dark);
  m_sounding = false;
}

CMetronome::CMetronome() = default;

CMetronome::~CMetronome() { Stop(); }

DWORD CMetronome::Now() const { return m_clock ? m_clock() : timeGetTime(); }

void CMetronome::Start(CMidiOutput* output) {
  Stop();
  m_running = true;
  m_thread.Start([this, output] { Run(output); }, ThreadPriority::Highest);
}

void CMetronome::Stop() {
  // Cleared before the join, since Run's loop ends only on this flag.
  m_running = false;
  m_thread.Join();
}

void CMetronome::Run(CMidiOutput* output) {
  auto send = [output](DWORD message) {
    if (output) output->SendShortMessage(message);
  };
  auto light = [this](MetronomeLight l) {
    if (m_onLight) m_onLight(l);
  };
  CClickSchedule schedule;
  light(MetronomeLight::Dark);
  schedule.Begin(Now());
  while (m_running.load()) {
    schedule.Poll(Now(), m_tempo.load(), m_beats.load(), send, light);
    if (m_sleep) m_sleep(kPollMs);
    else Sleep(kPollMs);
  }
  // Runs before the thread ends, so Stop returns with the last click's note ended.
  schedule.Silence(send, light);
}
