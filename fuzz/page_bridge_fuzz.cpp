// The page bridge's input as lesson pages send it: each line of the input is one request
// (JSON: "create" with a class id, a size and PARAM values, "invoke" of a member with its
// arguments, "input" events), answered as a page's calls are; the page's controls are
// released after each input. The control module is registered in a class store of the
// scratch folder; its controls find no sound device, and the message box that says so is
// closed at once.
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QMetaObject>

#include "fuzz/fuzz_support.h"
#include "platform/com/com_library.h"
#include "platform/web/lesson_controls.h"

namespace {
class Page : public qvx::web::ILessonPage {
public:
  void RunScript(const QString&) override {}
  QPoint MapToGlobal(const QPoint& p) const override { return p; }
};
// Closes every dialog and menu as soon as it is shown, from inside its own loop.
class CloseDialogs : public QObject {
public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QDialog*>(object)) QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
      if (auto* menu = qobject_cast<QMenu*>(object)) QMetaObject::invokeMethod(menu, "close", Qt::QueuedConnection);
    }
    return false;
  }
};
constexpr int kMaxRequests = 32;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  static int argc = 1;
  static char name[] = "page_bridge_fuzz";
  static char* argv[] = {name, nullptr};
  static qvx::web::CLessonControlHost* host = [] {
    // No sound font: the module's output never opens (and says so in a box that closes).
    qputenv("QVX20_AUDIO_DRIVER", "none");
    qputenv("QVX20_SOUNDFONT", "/nonexistent/none.sf2");
    qputenv("QVX20_CLASS_STORE", QByteArray::fromStdString(fuzz::WriteScratchFile("classes.ini", nullptr, 0)));
    auto* app = new QApplication(argc, argv);
    app->installEventFilter(new CloseDialogs());
    static auto module = CComLibrary::Load(QVX_TOOLS_MODULE);
    if (!module || module->RegisterServer() != S_OK) std::abort();
    return new qvx::web::CLessonControlHost();
  }();
  static Page page;
  host->AttachPage(&page);
  const QString token = host->TokenOf(&page);
  const QList<QByteArray> requests = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\n');
  int sent = 0;
  for (const QByteArray& request : requests) {
    if (++sent > kMaxRequests) break;
    (void)host->Handle(token, request);
  }
  // What comes after the calls: right-button input (and its menus), timers, pushed pictures.
  QCoreApplication::processEvents();
  host->DetachPage(&page);
  return 0;
}
