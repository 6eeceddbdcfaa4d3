#pragma once
// The boundary between the program and the web-engine module, which is loaded when the
// first browser window opens. Header only: both sides see the same classes, and the module
// calls the program only through the store source it is given.
#include <QByteArray>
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

// The program's side of the store scheme. initiator is the origin of the page that asked
// (empty for addresses the program or the user gave).
class IStoreSource {
public:
  virtual ~IStoreSource() = default;
  virtual StoreReply Serve(const QUrl& url, const QUrl& initiator) = 0;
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
