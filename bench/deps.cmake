# Libraries of the benchmarks that need more than platform_core.
set(QVX_BENCH_DEPS_synth_bench platform_midi)
set(QVX_BENCH_DEPS_playback_bench midi model platform_midi)
