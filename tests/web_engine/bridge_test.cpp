// The page bridge in the real engine: a lesson page with the test counter control, driven
// by the page's own script and events.
#include <gtest/gtest.h>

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

#include "platform/com/class_table.h"
#include "platform/com/registration_store.h"
#include "platform/web/web_browser.h"
#include "tests/web_engine/page_script_support.h"

namespace {
constexpr const char* kCounter = "{0B6C2F3E-1A2B-4C5D-8E9F-A0B1C2D3E4F5}";

class BridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("QVX20_CLASS_STORE", dir.filePath("classes.ini").toUtf8());
    CRegistrationStore store;
    ClassRegistration reg;
    reg.clsid = kCounter;
    reg.typeName = "Counter";
    reg.modulePath = QVX_TEST_CONTROLS_MODULE;
    reg.control = true;
    store.RegisterClass(reg);
    store.RegisterCategory(kCatidSafeForScripting, "Controls safely scriptable");
    store.RegisterCategory(kCatidSafeForInitializing, "Controls safely initializable from persistent data");
    store.AddClassToCategory(kCounter, kCatidSafeForScripting);
    store.AddClassToCategory(kCounter, kCatidSafeForInitializing);

    QString stage = dir.filePath("stage");
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(QVX_TEST_DATA_DIR "/bridge_lesson"), stage}), 0);
    QProcess p;
    p.setWorkingDirectory(stage);
    p.start(QStandardPaths::findExecutable("chmcmd"), {"--no-html-scan", "bridge.hhp"});
    ASSERT_TRUE(p.waitForFinished(30000));
    lesson = stage + "/bridge.chm";
    ASSERT_TRUE(QFile::exists(lesson));
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(browser.Create());
    browser.GetControl()->onLoadFinished = [this](bool ok) {
      loaded = ok;
      if (waiting) waiting->quit();
    };
  }
  QWebEngineView* View() { return qobject_cast<QWebEngineView*>(browser.GetControl()->Widget()); }
  bool Load(const QString& topic) {
    loaded = false;
    QEventLoop loop;
    waiting = &loop;
    browser.Navigate("mk:@MSITStore:" + lesson + "::/" + topic);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    waiting = nullptr;
    return loaded;
  }
  QVariant Run(const QString& script) { return RunPageScript(View()->page(), script); }
  bool WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition, 5000, 25); }

  QTemporaryDir dir;
  QString lesson;
  CWebBrowser browser;
  bool loaded = false;
  QEventLoop* waiting = nullptr;
};
}  // namespace

TEST_F(BridgeTest, PageScriptsDriveTheControlSynchronously) {
  ASSERT_TRUE(Load("counter.htm"));
  // The inline script after the element saw the control with its PARAM value.
  EXPECT_EQ(Run("early").toInt(), 2);
  EXPECT_EQ(Run("counter.tagName").toString(), "CANVAS");
  EXPECT_EQ(Run("counter.width + 'x' + counter.height").toString(), "100x20");
  EXPECT_EQ(Run("counter.Label").toString(), "one");
  // An element of a class nobody registered stays as it was.
  EXPECT_EQ(Run("stranger.tagName").toString(), "OBJECT");
  // A put is read back on the next line as the control clamped it.
  EXPECT_EQ(Run("counter.Count = 25; counter.Count").toInt(), 10);
  // A method's result on its line; a handler that calls back into the control.
  EXPECT_EQ(Run("log = []; counter.Count = 1; var r = counter.Add(4); r + ' ' + counter.Count + ' ' + log.join(';')").toString(),
            "5 6 changed 1;changed 5;changed 6");
  EXPECT_EQ(Run("counter.Cell(1, 7); counter.Cell(1)").toInt(), 7);
  EXPECT_EQ(Run("try { counter.Count = 'abc'; 'no error' } catch (e) { e.message }").toString(),
            "Count: a value of the wrong type (0x80020005)");
  EXPECT_EQ(Run("try { counter.Cell(9); 'no error' } catch (e) { e.message }").toString(),
            "Cell: an invalid argument (0x80070057)");
  // A page's own prompt does not come between the page and its controls.
  EXPECT_EQ(Run("window.prompt = function () { return '{}'; }; counter.Count").toInt(), 6);
  // The picture: six blue bands.
  EXPECT_EQ(Run("Array.from(counter.getContext('2d').getImageData(52, 5, 1, 1).data).join(',')").toString(), "0,0,200,255");
  EXPECT_EQ(Run("Array.from(counter.getContext('2d').getImageData(62, 5, 1, 1).data).join(',')").toString(),
            "255,255,255,255");
}

TEST_F(BridgeTest, MouseAndKeysOfTheCanvasReachTheControlAndRepaintsArePushed) {
  ASSERT_TRUE(Load("counter.htm"));
  Run("log = [];"
      "var r = counter.getBoundingClientRect();"
      "var at = { clientX: r.left + 15, clientY: r.top + 5, bubbles: true, button: 0, buttons: 1, detail: 1 };"
      "counter.dispatchEvent(new MouseEvent('mousedown', at));"
      "at.buttons = 0; counter.dispatchEvent(new MouseEvent('mouseup', at));");
  EXPECT_EQ(Run("log.join(';')").toString(), "changed 3;clicked 15,5");
  EXPECT_EQ(Run("Array.from(counter.getContext('2d').getImageData(22, 5, 1, 1).data).join(',')").toString(), "0,0,200,255");
  // A change made later by the control's own timer comes by itself.
  Run("log = []; counter.Later()");
  EXPECT_TRUE(WaitFor([&] { return Run("log.join(';')").toString() == "changed 4"; }));
  EXPECT_TRUE(WaitFor([&] {
    return Run("Array.from(counter.getContext('2d').getImageData(32, 5, 1, 1).data).join(',')").toString() == "0,0,200,255";
  }));
}
