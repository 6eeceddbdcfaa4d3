/*
 * Measures what the built-in synthesizer costs: the time and resident memory to create one, and
 * the time to hand it a note on and off.
 */
#include <benchmark/benchmark.h>

#include <fstream>

#include "platform/midi/synthesizer.h"

namespace {
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  // The second field of statm counts resident pages, taken here as 4096 bytes each, so 256 pages
  // give 1 MB.
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}
}  // namespace

// Creating the built-in synthesizer with the full GM sound font (samples loaded on use).
static void BM_SynthesizerCreate(benchmark::State& state) {
  SynthesizerOptions options;
  options.audioDrivers = {"none"};
  double grown = 0;
  for (auto _ : state) {
    const double before = ResidentMb();
    MidiResult result = MidiResult::Ok;
    auto synth = CSynthesizer::Create(options, result);
    if (!synth) {
      state.SkipWithError("no synthesizer");
      break;
    }
    // Read while the synthesizer still lives; each pass overwrites the value, so the counter shows
    // the last creation.
    grown = ResidentMb() - before;
    benchmark::DoNotOptimize(synth.get());
  }
  state.counters["resident_MB"] = grown;
}
BENCHMARK(BM_SynthesizerCreate)->Unit(benchmark::kMillisecond)->Iterations(5);

// One note on and off, as the playback threads send them.
static void BM_SynthesizerShortMessage(benchmark::State& state) {
  SynthesizerOptions options;
  options.audioDrivers = {"none"};
  MidiResult result = MidiResult::Ok;
  auto synth = CSynthesizer::Create(options, result);
  if (!synth) {
    state.SkipWithError("no synthesizer");
    return;
  }
  for (auto _ : state) {
    // The status sits in the low byte: 0x90, then note 0x3C (60), then velocity 0x64 (100).
    synth->SendShort(0x643C90);
    synth->SendShort(0x003C80);
  }
}
BENCHMARK(BM_SynthesizerShortMessage);

BENCHMARK_MAIN();
