# Libraries of the benchmarks that need more than platform_core.
set(QVX_BENCH_DEPS_synth_bench platform_midi)
set(QVX_BENCH_DEPS_playback_bench midi model platform_midi)
set(QVX_BENCH_DEPS_score_view_bench qvx_app)
set(QVX_BENCH_SOURCES_score_view_bench ${PROJECT_SOURCE_DIR}/tests/views/song_fixture_support.cpp)
set(QVX_BENCH_DEPS_page_draw_bench model platform_gdi Qt6::Gui)
set(QVX_BENCH_DEPS_midi_import_bench model)
# The page bridge's round trip: the real engine, the control module and the sample lesson's
# sources (compiled with chmcmd when the benchmark starts).
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
add_library(qvx_bench_source_dir INTERFACE)
target_compile_definitions(qvx_bench_source_dir INTERFACE QVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set(QVX_BENCH_DEPS_lesson_bridge_bench platform_web platform_com Qt6::WebEngineWidgets qvxtools_module_path
    qvx_bench_source_dir)
set(QVX_BENCH_DEPS_print_bench qvx_app)
set(QVX_BENCH_SOURCES_print_bench ${PROJECT_SOURCE_DIR}/tests/views/song_fixture_support.cpp)
set(QVX_BENCH_DEPS_drop_bench model)
