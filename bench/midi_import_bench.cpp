// Speed goal: importing a MIDI file grows linearly with its bars and events.
// - BM_ImportFarApartNotes: six tracks, each a note at the start and one near the last bar
//   (the import makes that many bars and fills them all with rests); well under a second at
//   4000 bars.
// - BM_ImportDenseNotes: six tracks of eighth notes over the same bars.
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/midi_file_event.h"

namespace {
CMidiFileEvent Note(int track, std::int32_t tick) {
  CMidiFileEvent e;
  e.m_status = static_cast<std::int16_t>(0x90 + track);
  e.m_data1 = static_cast<std::uint8_t>(52 + track);
  e.m_data2 = 100;
  e.m_track = static_cast<std::uint8_t>(track + 1);
  e.m_tick = tick;
  e.m_duration = 60;
  return e;
}

void Import(benchmark::State& state, const std::vector<CMidiFileEvent>& events) {
  for (auto _ : state) {
    CQVX20Doc doc;
    doc.OnNewDocument();
    doc.ImportMidiEvents(events);
    benchmark::DoNotOptimize(doc.GetBarCount());
  }
}
}  // namespace

static void BM_ImportFarApartNotes(benchmark::State& state) {
  const int bars = static_cast<int>(state.range(0));
  std::vector<CMidiFileEvent> events;
  for (int t = 0; t < 6; ++t) {
    events.push_back(Note(t, 0));
    events.push_back(Note(t, (bars - 1) * 480 + 200));
  }
  Import(state, events);
}
BENCHMARK(BM_ImportFarApartNotes)->ArgName("bars")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

static void BM_ImportDenseNotes(benchmark::State& state) {
  const int bars = static_cast<int>(state.range(0));
  std::vector<CMidiFileEvent> events;
  for (int t = 0; t < 6; ++t)
    for (std::int32_t tick = 0; tick < bars * 480; tick += 60) events.push_back(Note(t, tick));
  Import(state, events);
}
BENCHMARK(BM_ImportDenseNotes)->ArgName("bars")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
