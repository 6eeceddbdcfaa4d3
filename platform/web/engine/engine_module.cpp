// The web engine module: the browser control over Qt WebEngine, and the store scheme's
// handler, which asks the program for each request. Loaded when the first browser or help
// window opens.
#include <QBuffer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "platform/web/web_engine_api.h"

namespace {
using namespace qvx::web;

class StoreSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
  StoreSchemeHandler(IStoreSource* source, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_source(source) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    StoreReply reply = m_source->Serve(job->requestUrl(), job->initiator());
    // A failure with a page of its own shows that page.
    if (reply.status == StoreReply::Status::Failed && !reply.body.isEmpty()) reply.status = StoreReply::Status::Ok;
    switch (reply.status) {
      case StoreReply::Status::Ok: {
        auto* buffer = new QBuffer(job);
        buffer->setData(reply.body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(reply.mimeType, buffer);
        return;
      }
      case StoreReply::Status::Redirect: job->redirect(reply.redirect); return;
      case StoreReply::Status::NotFound: job->fail(QWebEngineUrlRequestJob::UrlNotFound); return;
      case StoreReply::Status::Denied: job->fail(QWebEngineUrlRequestJob::RequestDenied); return;
      case StoreReply::Status::Failed: job->fail(QWebEngineUrlRequestJob::RequestFailed); return;
    }
  }

private:
  IStoreSource* m_source;
};

// Lesson pages embed the lesson controls as <object classid="clsid:..."> elements. The
// program's control host answers the script it gives each page; that script acts in
// store-scheme documents only, never in web pages shown in the same view.
void AttachLessonControls(QWebEnginePage* page, ILessonControlHost* host, ILessonPage* lessonPage) {
  if (!host) return;
  QWebEngineScript script;
  script.setName(QStringLiteral("qvx-lesson-controls"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(host->AttachPage(lessonPage));
  page->scripts().insert(script);
}

class BrowserPage : public QWebEnginePage, public ILessonPage {
public:
  BrowserPage(QWebEngineProfile* profile, QWidget* view, ILessonControlHost* host)
      : QWebEnginePage(profile, view), m_view(view), m_host(host) {
    AttachLessonControls(this, host, this);
    if (m_host)
      QObject::connect(this, &QWebEnginePage::loadStarted, this, [this] {
        // A jump inside the same document keeps its controls.
        if (!m_pending.isValid() || !m_pending.adjusted(QUrl::RemoveFragment).matches(url(), QUrl::RemoveFragment))
          m_host->ResetPage(this);
        m_pending = QUrl();
      });
  }
  ~BrowserPage() override {
    if (m_host) m_host->DetachPage(this);
  }

  void RunScript(const QString& script) override { runJavaScript(script, QWebEngineScript::MainWorld); }
  QPoint MapToGlobal(const QPoint& viewPoint) const override { return m_view->mapToGlobal(viewPoint); }

protected:
  // The lesson-control script's calls come as a prompt with the host's text; the script
  // waits for the answer. Other prompts are the page's own.
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& value, QString* result) override {
    if (m_host && msg == QLatin1String(kLessonCallPrompt)) {
      *result = m_host->Call(this, origin, value);
      return true;
    }
    return QWebEnginePage::javaScriptPrompt(origin, msg, value, result);
  }
  // Only what the browser shows itself; other schemes (mail, external programs) never
  // leave the page.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    static const QStringList kShown = {QString::fromLatin1(kStoreScheme), "http", "https", "file", "about", "data"};
    bool shown = kShown.contains(url.scheme());
    if (shown && isMainFrame) m_pending = url;
    return shown;
  }
  // Pages that open a window show it in the same browser.
  QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
  QWidget* m_view;
  ILessonControlHost* m_host;
  QUrl m_pending;  // the main frame's next document
};

class BrowserControl : public IWebControl {
public:
  BrowserControl(QWebEngineProfile* profile, ILessonControlHost* host, QWidget* parent)
      : m_view(new QWebEngineView(parent)) {
    auto* page = new BrowserPage(profile, m_view, host);
    m_view->setPage(page);
    QObject::connect(page->action(QWebEnginePage::Back), &QAction::changed, m_view, [this, page] {
      Report(kNavigateBack, page->action(QWebEnginePage::Back)->isEnabled(), m_back);
    });
    QObject::connect(page->action(QWebEnginePage::Forward), &QAction::changed, m_view, [this, page] {
      Report(kNavigateForward, page->action(QWebEnginePage::Forward)->isEnabled(), m_forward);
    });
    QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
      if (onLoadFinished) onLoadFinished(ok);
    });
  }
  ~BrowserControl() override { delete m_view; }

  QWidget* Widget() override { return m_view; }
  void Load(const QUrl& url) override { m_view->load(url); }
  void GoBack() override { m_view->history()->back(); }
  void GoForward() override { m_view->history()->forward(); }
  void Stop() override { m_view->stop(); }
  QUrl Url() const override { return m_view->url(); }

private:
  // The engine reports many action changes; the control reports changes of the state.
  void Report(long command, bool enable, int& last) {
    if (last == static_cast<int>(enable)) return;
    last = enable;
    if (onCommandStateChange) onCommandStateChange(command, enable);
  }
  QWebEngineView* m_view;
  int m_back = 0, m_forward = 0;
};

class Engine : public IWebEngine {
public:
  explicit Engine(IStoreSource* source) : m_host(source->ControlHost()) {
    QWebEngineUrlScheme scheme(kStoreScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Pages may fetch from their own file; other origins are refused by the store itself.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    // Off the record: nothing of the pages is kept on disk.
    m_profile = new QWebEngineProfile();
    m_profile->installUrlSchemeHandler(kStoreScheme, new StoreSchemeHandler(source, m_profile));
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    // Downloads are not offered: a song or lesson link opens nothing.
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
  }

  std::unique_ptr<IWebControl> CreateControl(QWidget* parent) override {
    return std::make_unique<BrowserControl>(m_profile, m_host, parent);
  }

private:
  QWebEngineProfile* m_profile;  // lives as long as the process
  ILessonControlHost* m_host;
};
}  // namespace

extern "C" Q_DECL_EXPORT IWebEngine* qvx_create_web_engine(IStoreSource* source) {
  static Engine engine(source);
  return &engine;
}
