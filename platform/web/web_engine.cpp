#include "platform/web/web_engine.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QOpenGLContext>

#include "platform/web/lesson_controls.h"
#include "platform/web/store_address.h"

// The engine shares textures with the program's windows through the global share context.
// It is made here, when the engine starts, instead of at start-up for every run.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();

namespace qvx::web {
namespace {
class StoreSource : public IStoreSource {
public:
  StoreReply Serve(const QUrl& url, const QUrl& initiator) override {
    if (CLessonControlHost::IsBridgeRequest(url)) return CLessonControlHost::Instance().Serve(url, initiator);
    return ServeStoreRequest(url, initiator);
  }
  ILessonControlHost* ControlHost() override { return &CLessonControlHost::Instance(); }
};

IWebEngine* g_testEngine = nullptr;
IWebEngine* g_engine = nullptr;
bool g_tried = false;
QString g_error;

void PrepareProcess() {
  // Chromium refuses to run as root with its sandbox; only then does it go without.
  if (geteuid() == 0) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
  }
  if (!qt_gl_global_share_context()) {
    // Without a display that has OpenGL the context stays invalid: the engine then draws
    // in software.
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
  }
}

IWebEngine* LoadModule() {
  static StoreSource source;
  const QString name = QStringLiteral("qvx_webengine.so");
  QStringList candidates = {QDir(QCoreApplication::applicationDirPath()).filePath(name)};
#ifdef QVX_WEB_ENGINE_MODULE
  candidates << QStringLiteral(QVX_WEB_ENGINE_MODULE);
#endif
  for (const QString& path : candidates) {
    if (!QFile::exists(path)) continue;
    PrepareProcess();
    QLibrary library(path);
    if (!library.load()) {
      g_error = library.errorString();
      return nullptr;
    }
    auto create = reinterpret_cast<CreateEngineFunction>(library.resolve(kCreateEngineSymbol));
    if (!create) {
      g_error = QStringLiteral("%1 is not the web engine module.").arg(path);
      return nullptr;
    }
    return create(&source);
  }
  g_error = QStringLiteral("The web engine module %1 was not found beside the program.").arg(name);
  return nullptr;
}
}  // namespace

IWebEngine* GetWebEngine(QString* error) {
  if (g_testEngine) return g_testEngine;
  if (!g_tried) {
    g_tried = true;
    g_engine = LoadModule();
  }
  if (!g_engine && error) *error = g_error;
  return g_engine;
}

void SetWebEngine(IWebEngine* engine) { g_testEngine = engine; }

bool IsWebEngineLoaded() { return g_engine != nullptr; }

}  // namespace qvx::web
