#pragma once
// The metronome's clicks: the schedule, stepped by a millisecond clock, and the thread
// that runs it and sends through an output. The tempo and the beats per group are atomic
// values the window sets as its controls change, so the thread never waits on the window.
#include <atomic>
#include <functional>

#include "platform/core/thread.h"
#include "platform/core/types.h"

class CMidiOutput;

// The light beside the tempo: dark at rest, red on an accent, green on the other clicks.
enum class MetronomeLight : int { Dark = 0, Accent = 1, Beat = 2 };

// The tempo slider's key steps, in beats per minute.
namespace MetronomeTempo {
constexpr int kMin = 40, kMax = 300, kInitial = 100;
constexpr int kSteps[] = {40,  42,  44,  46,  48,  50,  52,  54,  56,  58,  60,  63,  66,  69,  72,  76,
                          80,  84,  88,  92,  96,  100, 104, 108, 112, 116, 120, 126, 132, 138, 144, 152,
                          160, 168, 176, 184, 192, 200, 208, 220, 232, 244, 256, 272, 288, 300};
// The step just below the first step not below tempo (the lowest stays).
int StepDown(int tempo);
// The step just above the last step not above tempo (the highest stays).
int StepUp(int tempo);
}  // namespace MetronomeTempo

// When the clicks and their ends are due. Poll is called every few milliseconds.
class CClickSchedule {
public:
  static constexpr BYTE kStatus = 0x99;  // note-on, percussion channel
  static constexpr BYTE kNote = 37;
  static constexpr BYTE kAccentVelocity = 127, kBeatVelocity = 80;
  static constexpr DWORD kClickLength = 150;  // ms from a click to its end

  using Send = std::function<void(DWORD message)>;
  using Light = std::function<void(MetronomeLight light)>;

  // The first click comes one period after now.
  void Begin(DWORD now);
  // Sends what is due at now: a click when a period has passed (the first of every group
  // of beats accented; beats below 2 accent every click), its end 150 ms after it.
  void Poll(DWORD now, int tempo, int beats, const Send& send, const Light& light);
  // Ends a click that still sounds.
  void Silence(const Send& send, const Light& light);
  bool IsSounding() const { return m_sounding; }

  static constexpr DWORD Message(BYTE velocity) {
    return kStatus | (static_cast<DWORD>(kNote) << 8) | (static_cast<DWORD>(velocity) << 16);
  }

private:
  DWORD m_last = 0;  // the time of the last click (of Begin before the first)
  unsigned m_count = 0;
  bool m_sounding = false;
};

class CMetronome {
public:
  static constexpr DWORD kPollMs = 5;

  CMetronome();
  // Joins the thread: nothing it uses may go first.
  ~CMetronome();
  CMetronome(const CMetronome&) = delete;
  CMetronome& operator=(const CMetronome&) = delete;

  // Clicks on output (opened by the caller) from a thread of highest priority.
  void Start(CMidiOutput* output);
  // Ends the thread and waits for it; a click that sounds is ended.
  void Stop();
  bool IsRunning() const { return m_running.load(); }

  void SetTempo(int bpm) { m_tempo = bpm < 1 ? 1 : bpm; }
  int GetTempo() const { return m_tempo.load(); }
  void SetBeats(int beats) { m_beats = beats; }
  int GetBeats() const { return m_beats.load(); }

  // Told of every change of the light, on the click thread.
  std::function<void(MetronomeLight)> m_onLight;
  // Tests: the clock in milliseconds (null: the system's) and the pause between polls.
  std::function<DWORD()> m_clock;
  std::function<void(DWORD ms)> m_sleep;

private:
  void Run(CMidiOutput* output);
  DWORD Now() const;

  std::atomic<int> m_tempo{MetronomeTempo::kInitial};
  std::atomic<int> m_beats{4};
  std::atomic<bool> m_running{false};
  CWorkerThread m_thread;
};
