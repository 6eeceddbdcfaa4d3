#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "midi/midi_output.h"
#include "midi/system_midi_device.h"
#include "platform/core/clock.h"
#include "platform/midi/capture_driver.h"

// How late the song thread sends, against the times its tempo and speed give: a record
// every 24 ticks at 120 beats per minute (100 ms apart; at speed 100, 50 ms).
static void BM_SongThreadTiming(benchmark::State& state) {
  auto driver = std::make_shared<CCaptureMidiDriver>();
  SetMidiDriver(driver);
  UseSystemMidiDevices();
  const int speed = static_cast<int>(state.range(0));
  const double factor = (speed + 100) / 100.0;
  constexpr int kRecords = 20;
  double worst = 0, total = 0;
  int measured = 0;
  for (auto _ : state) {
    driver->Clear();
    CMidiOutput out;
    out.SetSpeed(speed);
    out.Open();
    CQVXMidiCollection song;
    song.m_tempo = 500000;
    for (int i = 0; i < kRecords; ++i) song.AddEvent(MidiEvent::Make(0x90, 60, i ? 100 : 1, i * 24), false);
    song.Sort(false);
    out.PlayCollection(song);
    while (out.IsPlaying()) Sleep(5);
    std::vector<CapturedMidi> events = driver->Events();
    DWORD first = 0;
    int n = 0;
    for (const CapturedMidi& e : events) {
      if (e.kind != CapturedMidi::Kind::Short) continue;
      if (n == 0) first = e.timeMs;
      const double due = n * 24 * (500000 / 120000.0) / factor;
      const double late = std::abs(static_cast<double>(e.timeMs - first) - due);
      worst = std::max(worst, late);
      total += late;
      ++measured;
      ++n;
    }
    out.Stop();
  }
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = measured ? total / measured : 0;
  CMidiOutput::SetDeviceFactory(nullptr);
  SetMidiDriver(nullptr);
}
BENCHMARK(BM_SongThreadTiming)->Arg(0)->Arg(100)->Arg(-50)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
