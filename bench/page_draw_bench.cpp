// Drawing one full page of six staves at 100 % zoom, as the page view draws it: the page's
// mapping (75 pixels an inch), the headings, the staves with their notes and the symbols.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "model/document.h"
#include "model/page_drawing.h"
#include "model/pages/page.h"
#include "model/tab_track.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/painter_device.h"

namespace {
constexpr int kPixelsPerInch = 75;

// A one-track song with notation and tablature whose first page holds six systems.
void BuildSong(CQVX20Doc& doc) {
  doc.OnNewDocument();
  CTrackBase* t = doc.GetTrack(0);
  CStaffWord n = t->GetNotationStaff();
  n.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  n.SetOffset(-350);
  t->SetNotationStaff(n);
  CStaffWord tab = t->GetTabStaff();
  tab.SetOffset(-1050);
  t->SetTabStaff(tab);
  t->SetHeight(-2050);
  if (auto* tt = dynamic_cast<CTabTrack*>(t)) tt->SetFretTextHalfHeight(100);
  for (int i = 0; i < 6 * 3 * 4 + 8; ++i) doc.InsertNoteAt(i % 6, (i * 5) % 12, 1, CQVX20Doc::kInsertNote, nullptr);
  doc.EnsureLayout();
  doc.SetStaveHeights(-2050);
  doc.LayoutStavesAndPages(1, 1);
}

void BM_DrawFullPageAt100Percent(benchmark::State& state) {
  CQVX20Doc doc;
  BuildSong(doc);
  const PageRenderSource source = SourceOf(doc);
  QImage image(638, 825, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    CImageDC dc(&image, kPixelsPerInch);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1440, -1440);
    dc.SetViewportExt(kPixelsPerInch, kPixelsPerInch);
    DrawLayoutPage(&dc, source, 0);
    benchmark::DoNotOptimize(image.constBits());
  }
  if (const char* out = std::getenv("QVX_BENCH_PAGE_PNG")) image.save(QString::fromLocal8Bit(out));
  state.counters["bars"] = doc.GetBarCount();
  state.counters["staves"] = source.pages.empty() ? 0 : static_cast<double>(source.pages[0]->GetStaves().size());
}
BENCHMARK(BM_DrawFullPageAt100Percent)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  qvx::LoadMusicFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
