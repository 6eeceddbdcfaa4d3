#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <map>

#include "platform/web/store_address.h"
#include "platform/web/web_browser.h"
#include "tests/web_engine/page_script_support.h"

namespace {
// The sample lesson, compiled from its sources into a folder whose name holds a space and
// a '#'.
class WebEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    QString src = QStringLiteral(QVX_TEST_DATA_DIR "/../../res/lessons/getting_started");
    QString stage = dir.filePath("stage");
    ASSERT_EQ(QProcess::execute("cp", {"-r", src, stage}), 0);
    QString chmcmd = QStandardPaths::findExecutable("chmcmd");
    ASSERT_FALSE(chmcmd.isEmpty()) << "chmcmd (fp-utils) is needed";
    QProcess p;
    p.setWorkingDirectory(stage);
    p.start(chmcmd, {"--no-html-scan", "lesson.hhp"});
    ASSERT_TRUE(p.waitForFinished(30000));
    QDir().mkpath(dir.filePath("my #1 lessons"));
    lesson = dir.filePath("my #1 lessons/Getting Started.pqn");
    ASSERT_TRUE(QFile::copy(stage + "/lesson.chm", lesson));
    browser.resize(640, 480);
    browser.show();
    ASSERT_TRUE(browser.Create());
    browser.GetControl()->onLoadFinished = [this](bool ok) {
      loads.push_back(ok);
      if (waiting) waiting->quit();
    };
    browser.onCommandStateChange = [this](long command, bool enable) { states.push_back({command, enable}); };
  }
  QWebEngineView* View() { return qobject_cast<QWebEngineView*>(browser.GetControl()->Widget()); }
  // Waits for the next finished load; its success.
  bool WaitForLoad(const std::function<void()>& start) {
    std::size_t before = loads.size();
    QEventLoop loop;
    waiting = &loop;
    start();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (loads.size() == before) loop.exec();
    waiting = nullptr;
    return loads.size() > before && loads.back();
  }
  QVariant Run(const QString& script) { return RunPageScript(View()->page(), script); }
  // Lets the engine work until the condition holds (false after 20 s).
  static bool WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition, 20000, 50); }
  // What a request of the address from the page gives: "read", "no" or "refused".
  QString Fetch(const QString& address) {
    Run(QString("window.fetched = ''; var x = new XMLHttpRequest(); x.onload = () => window.fetched = x.status == 200 ? 'read' : 'no';"
                "x.onerror = () => window.fetched = 'refused'; x.open('GET', '%1'); x.send();").arg(address));
    WaitFor([&] { return !Run("window.fetched").toString().isEmpty(); });
    return Run("window.fetched").toString();
  }
  bool ShowsPath(const QString& path) {
    return WaitFor([&] { return View()->url().path() == path && !View()->page()->isLoading(); });
  }
  QString Address(const QString& topic) { return "mk:@MSITStore:" + lesson + "::/" + topic; }

  QTemporaryDir dir;
  QString lesson;
  CWebBrowser browser;
  std::vector<bool> loads;
  std::vector<std::pair<long, bool>> states;
  QEventLoop* waiting = nullptr;
};
}  // namespace

TEST_F(WebEngineTest, LessonPagesLinksImagesScriptsAndHistory) {
  ASSERT_TRUE(WaitForLoad([&] { browser.Navigate(Address("StartPage.htm")); }));
  EXPECT_EQ(View()->title(), "Getting Started with the Guitar");
  EXPECT_TRUE(states.empty());  // nothing to go back or forward to yet
  // The style sheet and the image of the start page came from the same file.
  EXPECT_EQ(Run("getComputedStyle(document.querySelector('.banner')).backgroundColor").toString(), "rgb(47, 111, 63)");
  EXPECT_EQ(Run("document.images[0].naturalWidth").toInt(), 420);
  // Following a link into the subfolder; its script, style and image by "../" paths.
  ASSERT_TRUE(WaitForLoad([&] { Run("document.getElementById('step1').click()"); }));
  EXPECT_EQ(View()->url().path(), "/html/reading_tab.htm");
  EXPECT_EQ(Run("typeof answer").toString(), "function");
  EXPECT_EQ(Run("document.images[0].naturalWidth").toInt(), 420);
  ASSERT_EQ(states, (std::vector<std::pair<long, bool>>{{2, true}}));
  // A page that links by a root path ("/lesson.css", "/StartPage.htm").
  ASSERT_TRUE(WaitForLoad([&] { Run("document.getElementById('next').click()"); }));
  EXPECT_EQ(View()->title(), "Your first chords");
  EXPECT_EQ(Run("getComputedStyle(document.querySelector('.banner')).backgroundColor").toString(), "rgb(47, 111, 63)");
  EXPECT_EQ(Run("document.images[0].naturalWidth").toInt(), 140);
  // Back twice, then forward.
  browser.GoBack();
  ASSERT_TRUE(ShowsPath("/html/reading_tab.htm"));
  browser.GoBack();
  ASSERT_TRUE(ShowsPath("/StartPage.htm"));
  browser.GoForward();
  ASSERT_TRUE(ShowsPath("/html/reading_tab.htm"));
  // The events say: both ways open now; going back was closed once, at the start page.
  std::map<long, bool> now;
  for (auto [command, enable] : states) now[command] = enable;
  EXPECT_EQ(now, (std::map<long, bool>{{1, true}, {2, true}}));
  EXPECT_EQ(std::count(states.begin(), states.end(), std::pair<long, bool>{2, false}), 1);
}

TEST_F(WebEngineTest, DamagedLessonsMissingTopicsAndOtherFilesFail) {
  QString cut = dir.filePath("cut.pqn");
  QFile in(lesson);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QFile out(cut);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(in.readAll().left(600));
  out.close();
  // A damaged lesson shows a page that says so, in place of its own.
  ASSERT_TRUE(WaitForLoad([&] { browser.Navigate("mk:@MSITStore:" + cut + "::/StartPage.htm"); }));
  EXPECT_EQ(View()->title(), "The lesson file cut.pqn is damaged and cannot be shown.");
  EXPECT_FALSE(WaitForLoad([&] { browser.Navigate(Address("no such page.htm")); }));
  // A page of one file cannot fetch from another file the program opened.
  ASSERT_TRUE(WaitForLoad([&] { browser.Navigate(Address("StartPage.htm")); }));
  QUrl other = qvx::web::EngineUrlForAddress("mk:@MSITStore:" + cut + "::/StartPage.htm");
  EXPECT_EQ(Fetch(other.toString()), "refused");
  EXPECT_EQ(Fetch("lesson.css"), "read");
  EXPECT_EQ(Fetch("file:///etc/hostname"), "refused");
}
