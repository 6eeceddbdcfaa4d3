# Libraries of the benchmarks that need more than platform_core.
set(QVX_BENCH_DEPS_synth_bench platform_midi)
set(QVX_BENCH_DEPS_playback_bench midi model platform_midi)
set(QVX_BENCH_DEPS_score_view_bench qvx_app)
set(QVX_BENCH_SOURCES_score_view_bench ${PROJECT_SOURCE_DIR}/tests/views/song_fixture_support.cpp)
set(QVX_BENCH_DEPS_page_draw_bench model platform_gdi Qt6::Gui)
set(QVX_BENCH_DEPS_midi_import_bench model)
