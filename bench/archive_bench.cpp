/*
 * Times writing 1000 equal strings into a CArchive and reading them back from its buffer, for
 * strings of 8 and 300 characters.
 */
#include <benchmark/benchmark.h>

#include "platform/core/archive.h"

static void BM_ArchiveStringsRoundTrip(benchmark::State& state) {
  std::string text(static_cast<std::size_t>(state.range(0)), 'g');
  for (auto _ : state) {
    CArchive out;
    for (int i = 0; i < 1000; ++i) out.WriteString(text);
    CArchive in(out.TakeBuffer());
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(in.ReadString());
  }
}
BENCHMARK(BM_ArchiveStringsRoundTrip)->Arg(8)->Arg(300);

BENCHMARK_MAIN();
