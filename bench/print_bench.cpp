// Printing the six-track fixture song of 1000 bars to a PDF file through the path of
// File > Print with "Print to File" (the song's paper, every page), in milliseconds:
// - BM_PrintPdf/pages:1, /pages:40 and /pages:0 (every page): the first pages;
// - the counters give the fixed cost (one page) and the cost of each further page
//   (goal: at most 50 ms fixed, 5 ms a page).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>

#include "model/document.h"
#include "platform/core/profile.h"
#include "platform/gdi/music_font.h"
#include "tests/views/song_fixture_support.h"
#include "views/song_printing.h"

namespace {
using Clock = std::chrono::steady_clock;

// Pages first..last into a fresh PDF file as the print dialog's "Print to File" does.
double PrintMs(CQVX20Doc& doc, const QString& path, int last) {
  const Clock::time_point start = Clock::now();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  UseSongPaper(printer, doc);
  PrintSongPages(doc, &printer, 0, last);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_PrintPdf(benchmark::State& state) {
  CQVX20Doc doc;
  BuildFixtureSong(doc, 1000, 6);
  doc.EnsureLayout();
  const int pages = doc.GetPageCount();
  const int last = state.range(0) == 0 ? pages - 1 : static_cast<int>(state.range(0)) - 1;
  QTemporaryDir dir;
  // QVX_BENCH_PDF keeps the last file written (every page) for a look.
  const QString kept = qEnvironmentVariable("QVX_BENCH_PDF");
  const QString path = kept.isEmpty() || state.range(0) != 0 ? dir.filePath("song.pdf") : kept;
  double one = 0, all = 0;
  int runs = 0;
  for (auto _ : state) {
    const double ms = PrintMs(doc, path, last);
    state.PauseTiming();
    one += PrintMs(doc, dir.filePath("first.pdf"), 0);
    all += ms;
    ++runs;
    state.ResumeTiming();
  }
  state.counters["pages"] = last + 1;
  if (last > 0 && runs > 0) {
    state.counters["fixed_ms"] = one / runs;
    state.counters["per_page_ms"] = (all - one) / runs / last;
  }
}
}  // namespace

BENCHMARK(BM_PrintPdf)->ArgName("pages")->Arg(1)->Arg(40)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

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
