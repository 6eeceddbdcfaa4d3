// The round trip of a click on a lesson control's canvas: from the page's mouse event to
// the control's new picture on the canvas, with the sample lesson's interactive fretboard.
// - BM_PageClickToPicture: measured inside the page (the script's own timer) in the real
//   web engine, from the mousedown that toggles a mark until the canvas shows the new mark
//   (the mouseup follows, untimed); median and p99 are reported as counters (goal: both
//   under 16 ms, one frame).
// - BM_HostClickToPicture: the program's side of the same (request in, answer with the
//   changed picture out), without the engine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <memory>

#include "platform/com/com_library.h"
#include "platform/web/lesson_controls.h"
#include "platform/web/web_browser.h"

namespace {
constexpr const char* kBoardId = "clsid:D8C11838-3DC7-40DB-A12C-A33F6BA7D314";

// Made by Prepare and deleted by main after the benchmarks, because the compiled lesson inside it
// is needed while they run.
QTemporaryDir* gDir = nullptr;

// Registers the control module and compiles the sample lesson, all inside the temporary directory.
// The class store is redirected before the registration.
bool Prepare() {
  gDir = new QTemporaryDir();
  qputenv("QVX20_CLASS_STORE", gDir->filePath("classes.ini").toUtf8());
  auto module = CComLibrary::Load(QVX_TOOLS_MODULE);
  if (!module || module->RegisterServer() != S_OK) return false;
  QString stage = gDir->filePath("stage");
  // Works on a copy, so the compiled lesson is written next to that copy and not into the source
  // tree.
  if (QProcess::execute("cp", {"-r", QStringLiteral(QVX_SOURCE_DIR "/res/lessons/getting_started"), stage}) != 0) return false;
  QProcess p;
  p.setWorkingDirectory(stage);
  p.start(QStandardPaths::findExecutable("chmcmd"), {"--no-html-scan", "lesson.hhp"});
  // Success is judged by the output file, not by the exit code.
  return p.waitForFinished(60000) && QFile::exists(stage + "/lesson.chm");
}

// Makes the asynchronous script call synchronous by spinning a local event loop until the answer
// arrives. After 10 seconds it gives up and returns an invalid value, which reads as an empty
// string or 0.
QVariant Run(QWebEngineView* view, const QString& script) {
  QVariant result;
  QEventLoop loop;
  view->page()->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return result;
}

void Report(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  // For 200 samples these are the sorted entries 100 and 198. The list is taken by value because
  // it gets sorted.
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_PageClickToPicture(benchmark::State& state) {
  CWebBrowser browser;
  browser.resize(800, 600);
  browser.show();
  if (!browser.Create()) return state.SkipWithError("the web engine does not start");
  auto* view = qobject_cast<QWebEngineView*>(browser.GetControl()->Widget());
  QEventLoop loaded;
  // Set before Navigate so that the end of loading is not missed; the timer ends the wait after 20
  // seconds at the latest.
  browser.GetControl()->onLoadFinished = [&](bool) { loaded.quit(); };
  browser.Navigate("mk:@MSITStore:" + gDir->filePath("stage/lesson.chm") + "::/html/interactive_fretboard.htm");
  QTimer::singleShot(20000, &loaded, &QEventLoop::quit);
  loaded.exec();
  // Also catches a page that did not load in time.
  if (Run(view, "board.tagName").toString() != "CANVAS") return state.SkipWithError("the page shows no control");
  // Defines a helper that makes one click and returns the time in milliseconds. The clock stops
  // before the mouseup is sent.
  Run(view, "board.Play = false; window.clickAt = function (x, y) {"
            " var r = board.getBoundingClientRect(); var t0 = performance.now();"
            " var at = { clientX: r.left + x, clientY: r.top + y, bubbles: true, button: 0, buttons: 1, detail: 1 };"
            " board.dispatchEvent(new MouseEvent('mousedown', at));"
            " board.getContext('2d').getImageData(x, y, 1, 1);"  // the new picture is on the canvas
            " var ms = performance.now() - t0; at.buttons = 0;"
            " board.dispatchEvent(new MouseEvent('mouseup', at)); return ms; };");
  std::vector<double> samples;
  for (auto _ : state) {
    double ms = Run(view, "clickAt(175, 80)").toDouble();
    samples.push_back(ms);
    // The benchmark library expects seconds, and with manual time it counts only this value.
    state.SetIterationTime(ms / 1000.0);
  }
  Report(state, samples);
}
BENCHMARK(BM_PageClickToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Stands in for a page: scripts are dropped and points come back unchanged.
class NoPage : public qvx::web::ILessonPage {
public:
  void RunScript(const QString&) override {}
  QPoint MapToGlobal(const QPoint& p) const override { return p; }
};

void BM_HostClickToPicture(benchmark::State& state) {
  qvx::web::CLessonControlHost host;
  NoPage page;
  host.AttachPage(&page);
  QString token = host.TokenOf(&page);
  // Stamps each request with the same document name and token, so create and input address the
  // same control.
  auto send = [&](QJsonObject m) {
    m["doc"] = "bench";
    return host.Handle(token, QJsonDocument(m).toJson(QJsonDocument::Compact));
  };
  QByteArray created = send({{"op", "create"}, {"classid", kBoardId}, {"width", 460}, {"height", 170},
                             {"params", QJsonArray{QJsonArray{"Size", "4"}, QJsonArray{"FretCount", "7"},
                                                   QJsonArray{"Play", "false"}}}});
  // A missing or unreadable number also reads as 0, so one test covers each kind of failure.
  int ctl = QJsonDocument::fromJson(created).object()["ctl"].toInt();
  if (ctl == 0) return state.SkipWithError("the control cannot be made");
  std::vector<double> samples;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // Press and release are both inside the timing, as is the building of the JSON.
    send({{"op", "input"}, {"ctl", ctl}, {"type", "down"}, {"x", 175}, {"y", 80}, {"button", 0}, {"buttons", 1}});
    QByteArray answer =
        send({{"op", "input"}, {"ctl", ctl}, {"type", "up"}, {"x", 175}, {"y", 80}, {"button", 0}, {"buttons", 0}});
    benchmark::DoNotOptimize(answer);
    samples.push_back(timer.nsecsElapsed() / 1e6);
  }
  Report(state, samples);
  // The page is declared after the host and so is destroyed first; the host has to let go of it
  // before that.
  host.DetachPage(&page);
}
BENCHMARK(BM_HostClickToPicture)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen when QApplication is built, so this has to come first. A value already
  // set is respected.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) {
    std::fprintf(stderr, "The sample lesson or the control module could not be prepared.\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete gDir;
  return 0;
}
