// The score view's painting at 1920x1080 (zoom 100) of a dense six-track song of 50 and
// 1000 bars, in milliseconds:
// - BM_FullRepaint: the whole client area drawn again, as after hint 0;
// - BM_ScrollOneBar: one bar on (or back) and the repaint that follows.
// Painting lays out and draws only the visible bars, so both lengths should cost the same.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "model/document.h"
#include "platform/core/profile.h"
#include "platform/gdi/client_dc.h"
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
  }
  void Paint() {
    const CRect all(0, 0, view.width(), view.height());
    CWindowImage* image = view.GetWindowImage();
    image->Erase(all, RGB(255, 255, 255));
    CPaintDC dc(image, &all);
    view.OnPrepareDC(&dc, nullptr);
    view.OnDraw(&dc);
  }
  CQVX20Doc doc;
  CQVX20View view;
};



void BM_FullRepaint(benchmark::State& state) {
  Score s(static_cast<int>(state.range(0)));
  for (auto _ : state) s.Paint();
  state.counters["bars drawn"] = static_cast<double>(s.view.GetLayout().GetBars().size());
}

void BM_ScrollOneBar(benchmark::State& state) {
  Score s(static_cast<int>(state.range(0)));
  int step = 1;
  for (auto _ : state) {
    s.view.OnScrollBy(step);
    step = -step;
    s.Paint();
  }
}
}  // namespace

BENCHMARK(BM_FullRepaint)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneBar)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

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
