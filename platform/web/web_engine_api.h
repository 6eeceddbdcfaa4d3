#pragma once
// The boundary between the program and the web-engine module, which is loaded when the
// first browser window opens. Header only: both sides see the same classes, and the module
// calls the program only through the store source it is given.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace qvx::web {

// The scheme under which compiled help and lesson files are shown: chm://<file id>/<topic>.
inline constexpr const char* kStoreScheme = "chm";

// The answer to one request of the store scheme.
struct StoreReply {
  enum class Status { Ok, Redirect, NotFound, Denied, Failed };
  Status status = Status::NotFound;
  QByteArray mimeType;  // with a charset when the page declares none
  QByteArray body;
  QUrl redirect;
};

// One browser page as the lesson-control host sees it (the module implements it).
class ILessonPage {
public:
  virtual ~ILessonPage() = default;
  // Runs a script in the page's own world, without waiting for it.
  virtual void RunScript(const QString& script) = 0;
  // A point of the page's view in screen coordinates.
  virtual QPoint MapToGlobal(const QPoint& viewPoint) const = 0;
};

// The program's host of lesson controls in store-scheme pages (see lesson_controls.h).
class ILessonControlHost {
public:
  virtual ~ILessonControlHost() = default;
  // A page starts: the script to inject into each of its documents.
  virtual QString AttachPage(ILessonPage* page) = 0;
  // The page shows another document: its controls go.
  virtual void ResetPage(ILessonPage* page) = 0;
  // The page is going away.
  virtual void DetachPage(ILessonPage* page) = 0;
  // A call of the page's script, made while the script waits; origin is the document's.
  virtual QString Call(ILessonPage* page, const QUrl& origin, const QString& request) = 0;
};

// The text of the script's prompt() that carries a call to the control host.
inline constexpr const char* kLessonCallPrompt = "\x01qvx-lesson-controls";

// The program's side of the store scheme. initiator is the origin of the page that asked
// (empty for addresses the program or the user gave).
class IStoreSource {
public:
  virtual ~IStoreSource() = default;
  virtual StoreReply Serve(const QUrl& url, const QUrl& initiator) = 0;
  // The host of lesson controls, or null when the program hosts none.
  virtual ILessonControlHost* ControlHost() { return nullptr; }
};

// One web-browser control: a widget showing pages, with history.
class IWebControl {
public:
  // Navigation commands whose availability the control reports.
  static constexpr long kNavigateForward = 1, kNavigateBack = 2;

  virtual ~IWebControl() = default;
  virtual QWidget* Widget() = 0;
  virtual void Load(const QUrl& url) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Stop() = 0;
  virtual QUrl Url() const = 0;

  // (command, enable) each time going back or forward becomes possible or not.
  std::function<void(long command, bool enable)> onCommandStateChange;
  // Each finished load, with its success.
  std::function<void(bool ok)> onLoadFinished;
};

class IWebEngine {
public:
  virtual ~IWebEngine() = default;
  virtual std::unique_ptr<IWebControl> CreateControl(QWidget* parent) = 0;
};

// The module's one export.
using CreateEngineFunction = IWebEngine* (*)(IStoreSource* source);
inline constexpr const char* kCreateEngineSymbol = "qvx_create_web_engine";

}  // namespace qvx::web
