// Playback timing and the song compile.
// - BM_SendTimeError: how far from its scheduled time the song thread sends each record
//   (microseconds, p50 / p99 / max), idle and with every core busy.
// - BM_SendTimeErrorSong: the same while the first 10 s of a compiled six-track song of
//   1000 bars play, positions posted to a window that a UI thread serves.
// - BM_StopLatency: how long Stop takes while a count-in waits.
// - BM_CompileSong: compiling a dense six-track song of 50, 1000 and 4000 bars to its event
//   list, and with the sort before playing, 100 times each (milliseconds, p50 / p99; goal:
//   1000 bars in 8 ms, growing linearly).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/midi_output.h"
#include "midi/qvx_midi.h"
#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/clock.h"

namespace {
using Clock = std::chrono::steady_clock;

// A device that notes when each message arrives.
class TimingDevice : public IMidiOutDevice {
public:
  explicit TimingDevice(std::vector<Clock::time_point>* times, std::mutex* mutex) : m_times(times), m_mutex(mutex) {
    std::lock_guard lock(*m_mutex);
    m_times->reserve(1 << 20);
  }
  bool Open(int) override { return true; }
  void Close() override {}
  void SendShort(DWORD) override {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(*m_mutex);
    m_times->push_back(now);
  }
  void Reset() override {}

private:
  std::vector<Clock::time_point>* m_times;
  std::mutex* m_mutex;
};

// Keeps every core busy while it lives.
class BusyCores {
public:
  explicit BusyCores(bool on) {
    if (!on) return;
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      m_threads.emplace_back([this] {
        volatile double x = 1;
        while (!m_stop.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
      });
  }
  ~BusyCores() {
    m_stop = true;
    for (auto& t : m_threads) t.join();
  }

private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}
}  // namespace

// 200 records 12 ticks apart at 120 beats per minute (50 ms apart): the error of each
// against the first one's time plus its schedule.
static void BM_SendTimeError(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  std::vector<Clock::time_point> times;
  std::mutex mutex;
  CMidiOutput::SetDeviceFactory([&](int) { return std::make_unique<TimingDevice>(&times, &mutex); });
  constexpr int kRecords = 200;
  constexpr double kMsApart = 12 * (500000 / 120000.0);
  std::vector<double> errors;
  for (auto _ : state) {
    BusyCores load(busy);
    {
      std::lock_guard lock(mutex);
      times.clear();
    }
    CMidiOutput out;
    out.Open();
    CQVXMidiCollection song;
    song.m_tempo = 500000;
    for (int i = 0; i < kRecords; ++i) song.AddEvent(MidiEvent::Make(0x90, 60, 100, i * 12), false);
    song.Sort(false);
    out.PlayCollection(song);
    while (out.IsPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    out.Stop();
    std::lock_guard lock(mutex);
    for (std::size_t i = 1; i < times.size(); ++i) {
      const double at = std::chrono::duration<double, std::micro>(times[i] - times[0]).count();
      errors.push_back(std::abs(at - static_cast<double>(i) * kMsApart * 1000.0));
    }
  }
  state.counters["p50_us"] = Percentile(errors, 0.50);
  state.counters["p99_us"] = Percentile(errors, 0.99);
  state.counters["max_us"] = Percentile(errors, 1.0);
  CMidiOutput::SetDeviceFactory(nullptr);
}
BENCHMARK(BM_SendTimeError)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A window that counts the positions it is sent.
class PositionCounter : public CMessageTarget {
public:
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override {
    ++count;
    return 0;
  }
  int count = 0;
};

// A song of bars x six tracks, each bar with eight eighth notes of three strings.
std::unique_ptr<CQVX20Doc> MakeSong(int bars) {
  auto doc = std::make_unique<CQVX20Doc>();
  doc->OnNewDocument();
  while (doc->GetTrackCount() < 6) doc->OnTrackAdd();
  while (doc->GetBarCount() < bars) doc->AppendMeasure(-1);
  for (int t = 0; t < 6; ++t) {
    auto* track = dynamic_cast<CTabTrack*>(doc->GetTrack(t));
    track->GetVoice(0)->clear();
    for (int b = 0; b < bars; ++b)
      for (int i = 0; i < 8; ++i) {
        auto e = std::make_unique<CEvent2>(track, doc.get());
        e->SetStartTick(static_cast<std::uint32_t>(b * 480 + i * 60));
        e->SetDuration(60);
        for (int s = 0; s < 3; ++s) {
          CNote2 n(s);
          n.SetMidiNoteRaw(track->GetTrackTuning().GetStringNote(s) + (i + b) % 5);
          n.SetDuration(58);
          e->AddNote(n);
        }
        track->InsertEvent(0, std::move(e));
      }
  }
  doc->RebuildBarEventIndex();
  return doc;
}

static void BM_SendTimeErrorSong(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  std::vector<Clock::time_point> times;
  std::mutex mutex;
  CMidiOutput::SetDeviceFactory([&](int) { return std::make_unique<TimingDevice>(&times, &mutex); });
  const std::unique_ptr<CQVX20Doc> doc = MakeSong(1000);
  CQVXMidi midi;
  midi.SetDocument(doc.get());
  constexpr double kMsPerTick = 500000 / 120000.0;
  std::vector<double> errors;
  int posted = 0;
  for (auto _ : state) {
    midi.CompileSong(0, 1, true, nullptr);
    CQVXMidiCollection& song = midi.GetCollection();
    song.Sort(false);
    song.m_tempo = 500000;
    song.m_startIndex = 0;
    // When each message should go out, in the order the song thread sends them.
    std::vector<double> due;
    for (const MidiEvent& r : song.GetMainList())
      if (r.message) due.push_back(r.tick * kMsPerTick * 1000.0);
    BusyCores load(busy);
    {
      std::lock_guard lock(mutex);
      times.clear();
    }
    PositionCounter window;
    CMidiOutput out;
    out.SetOwner(window.GetSafeHwnd());
    out.Open();
    out.PlayCollection(song);
    // The UI thread: serves the posted positions as an event loop would.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      qvx::DispatchPostedMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    out.Stop();
    qvx::DispatchPostedMessages();
    posted += window.count;
    std::lock_guard lock(mutex);
    for (std::size_t i = 1; i < times.size() && i < due.size(); ++i) {
      const double at = std::chrono::duration<double, std::micro>(times[i] - times[0]).count();
      errors.push_back(std::abs(at - (due[i] - due[0])));
    }
  }
  state.counters["p50_us"] = Percentile(errors, 0.50);
  state.counters["p99_us"] = Percentile(errors, 0.99);
  state.counters["max_us"] = Percentile(errors, 1.0);
  state.counters["sent"] = static_cast<double>(errors.size());
  state.counters["posted"] = posted;
  CMidiOutput::SetDeviceFactory(nullptr);
}
BENCHMARK(BM_SendTimeErrorSong)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Stop while a count-in of four slow clicks waits.
static void BM_StopLatency(benchmark::State& state) {
  CMidiOutput::SetDeviceFactory([](int) { return std::make_unique<CNullMidiOutDevice>(); });
  std::vector<double> waits;
  for (auto _ : state) {
    CMidiOutput out;
    out.Open();
    CQVXMidiCollection song;
    song.m_tempo = 1000000;
    song.m_countIn = 4;
    song.m_ticksPerClick = 120;
    song.AddEvent(MidiEvent::Make(0x90, 60, 100, 0), false);
    song.Sort(false);
    out.PlayCollection(song);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Clock::time_point before = Clock::now();
    out.Stop();
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  state.counters["p50_ms"] = Percentile(waits, 0.5);
  state.counters["max_ms"] = Percentile(waits, 1.0);
  CMidiOutput::SetDeviceFactory(nullptr);
}
BENCHMARK(BM_StopLatency)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_CompileSong(benchmark::State& state) {
  const std::unique_ptr<CQVX20Doc> doc = MakeSong(static_cast<int>(state.range(0)));
  CQVXMidi midi;
  midi.SetDocument(doc.get());
  const bool sort = state.range(1) != 0;
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point before = Clock::now();
    midi.CompileSong(0, 1, true, nullptr);
    if (sort) midi.GetCollection().Sort(false);
    benchmark::DoNotOptimize(midi.GetCollection().GetMainList().size());
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  state.counters["p50_ms"] = Percentile(times, 0.50);
  state.counters["p99_ms"] = Percentile(times, 0.99);
  state.counters["records"] = static_cast<double>(midi.GetCollection().GetMainList().size());
}
// 100 compiles each (milliseconds, p50 / p99 over them).
BENCHMARK(BM_CompileSong)
    ->ArgNames({"bars", "sorted"})
    ->ArgsProduct({{50, 1000, 4000}, {0, 1}})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
