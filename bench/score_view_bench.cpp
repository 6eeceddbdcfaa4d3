// The score view's painting at 1920x1080 (zoom 100) of a dense six-track song of 50 and
// 1000 bars, in milliseconds, as the view paints after an update (what is invalid is drawn
// into the window image):
// - BM_FullRepaint: the whole client area drawn again, as after hint 0;
// - BM_ScrollOneBar: one bar on (or back) and the drawing that follows.
// Each case times every iteration on its own and reports median_ms and p99_ms (goal: a full
// repaint at most 4 ms median and 8 ms p99, a scroll at most 2 ms median).
// Painting lays out and draws only the visible bars, so both lengths should cost the same.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "model/document.h"
#include "platform/core/profile.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/window_image.h"
#include "tests/views/song_fixture_support.h"
#include "views/score_view.h"

namespace {
struct Score {
  explicit Score(int bars) {
    BuildFixtureSong(doc, bars, 6);
    view.SetDocument(&doc);
    view.resize(1920, 1080);
    view.OnInitialUpdate();
    view.ScrollToBar(bars / 2);
    Draw();
  }
  void Draw() { view.DrawInvalid(QRegion(view.rect())); }
  CQVX20Doc doc;
  CQVX20View view;
};

constexpr int kIterations = 300;

template <typename Step>
void Timed(benchmark::State& state, Step step) {
  std::vector<double> ms;
  ms.reserve(kIterations);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_FullRepaint(benchmark::State& state) {
  Score s(static_cast<int>(state.range(0)));
  Timed(state, [&] {
    s.view.Invalidate();
    s.Draw();
  });
  state.counters["bars drawn"] = static_cast<double>(s.view.GetLayout().GetBars().size());
}

void BM_ScrollOneBar(benchmark::State& state) {
  Score s(static_cast<int>(state.range(0)));
  int step = 1;
  Timed(state, [&] {
    s.view.OnScrollBy(step);
    step = -step;
    s.Draw();
  });
}
}  // namespace

BENCHMARK(BM_FullRepaint)->Arg(50)->Arg(1000)->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneBar)->Arg(50)->Arg(1000)->Iterations(kIterations)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qvx::LoadMusicFont();
  SetProfilePath("/dev/null");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
