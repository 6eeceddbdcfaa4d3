/*
 * Lets a test wait in place for asynchronous engine work: local event loops keep events flowing
 * until a callback or timer quits them.
 */
#include "tests/web_engine/page_script_support.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

QVariant RunPageScript(QWebEnginePage* page, const QString& script) {
  QVariant result;
  QEventLoop loop;
  page->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return result;
}

bool WaitUntil(const std::function<bool()>& condition, int limitMs, int stepMs) {
  for (int waited = 0; waited < limitMs && !condition(); waited += stepMs) {
    QEventLoop loop;
    QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Asked once more, so a condition met during the last step still counts.
  return condition();
}
