/*
 * Runs controls of registered classes off screen and serves them to browser pages as pictures and
 * JSON messages. A request enters through Serve or Call with the page's token; Dispatch routes it
 * to create a control, call a member or deliver input, and Collect adds changed pixels and queued
 * events to the answer. Changes that arise between requests go out through SchedulePush and Push.
 * Since a call can run a nested event loop that closes its own page, m_depth counts the running
 * calls, and controls and pages dropped meanwhile wait in m_graveyard and m_deadPages until Sweep
 * finds it at zero.
 */
#include "platform/web/lesson_controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/com/class_table.h"
#include "platform/com/com_library.h"
#include "platform/com/dispatch.h"
#include "platform/com/registration_store.h"
#include "platform/core/bytestring.h"

namespace qvx::web {

namespace {
// Create() reads this many param pairs and passes over the rest without an error.
constexpr int kMaxParams = 256;
// InvokeMember() refuses a call with more arguments than this before it converts the first one.
constexpr int kMaxArgs = 32;

CComLibraries& Libraries() {
  static auto* libraries = new CComLibraries();  // modules stay loaded for the process
  return *libraries;
}

// String values cross between the page's Unicode and the controls' code page 1252 through this
// pair. Member and event names do not: they are passed as UTF-8.
QString Text(const std::string& bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }
std::string Bytes(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

QJsonValue ToJson(const CVariant& v) {
  switch (v.Type()) {
    case VarType::Empty: return QJsonValue();
    case VarType::Bool: return v.AsBool();
    case VarType::I2: return v.AsI2();
    case VarType::I4: return v.AsI4();
    case VarType::R4: return static_cast<double>(v.AsR4());
    case VarType::R8: return v.AsR8();
    case VarType::BStr: return Text(v.AsStr());
    case VarType::Color: return static_cast<qint64>(v.AsColor());
  }
  return QJsonValue();
}

bool FromJson(const QJsonValue& j, CVariant& out) {
  switch (j.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out = CVariant(); return true;
    case QJsonValue::Bool: out = CVariant::Bool(j.toBool()); return true;
    // JSON has one number type, so whole values that fit 32 bits become I4 and the others R8: 3
    // and 3.0 give I4, while 3.5 and 2147483648 give R8.
    case QJsonValue::Double: {
      double d = j.toDouble();
      if (std::isfinite(d) && d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0)
        out = CVariant::I4(static_cast<std::int32_t>(d));
      else
        out = CVariant::R8(d);
      return true;
    }
    case QJsonValue::String: out = CVariant::Str(Bytes(j.toString())); return true;
    // Arrays and objects have no counterpart among the variants; InvokeMember reports them as a
    // value of the wrong type.
    default: return false;
  }
}

QString ErrorText(HRESULT hr) {
  const char* what = "the call failed";
  switch (hr) {
    case DISP_E_UNKNOWNNAME: what = "no such member"; break;
    case DISP_E_MEMBERNOTFOUND: what = "not available this way (read-only, or not a method)"; break;
    case DISP_E_TYPEMISMATCH: what = "a value of the wrong type"; break;
    case DISP_E_OVERFLOW: what = "a value out of range"; break;
    case DISP_E_BADPARAMCOUNT: what = "the wrong number of arguments"; break;
    case E_INVALIDARG: what = "an invalid argument"; break;
    default: break;
  }
  // The unsigned cast keeps a negative HRESULT at eight digits: E_INVALIDARG gives "an invalid
  // argument (0x80070057)".
  return QStringLiteral("%1 (0x%2)").arg(QLatin1String(what)).arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

// Maps the browser's keyCode to a Qt key. Letters and digits have the same number in both;
// function keys are shifted, so 115 becomes Key_F1 + 3, which is F4. A code without a case gives
// Key_unknown, but the event still carries the typed text.
int QtKey(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
  if (code >= 112 && code <= 123) return Qt::Key_F1 + (code - 112);
  switch (code) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    case 107: case 187: return Qt::Key_Plus;
    case 109: case 189: return Qt::Key_Minus;
    case 188: return Qt::Key_Comma;
    case 190: return Qt::Key_Period;
    default: return Qt::Key_unknown;
  }
}

// The bits are those that mods() in the page script sets: Ctrl with Shift arrives as 3.
Qt::KeyboardModifiers Modifiers(int bits) {
  Qt::KeyboardModifiers m;
  if (bits & 1) m |= Qt::ShiftModifier;
  if (bits & 2) m |= Qt::ControlModifier;
  if (bits & 4) m |= Qt::AltModifier;
  if (bits & 8) m |= Qt::MetaModifier;
  return m;
}

// Page buttons: 0 left, 1 middle, 2 right; the page's button masks: 1 left, 2 right, 4 middle.
Qt::MouseButton Button(int b) {
  switch (b) {
    case 0: return Qt::LeftButton;
    case 1: return Qt::MiddleButton;
    case 2: return Qt::RightButton;
    default: return Qt::NoButton;
  }
}

Qt::MouseButtons Buttons(int mask) {
  Qt::MouseButtons b;
  if (mask & 1) b |= Qt::LeftButton;
  if (mask & 2) b |= Qt::RightButton;
  if (mask & 4) b |= Qt::MiddleButton;
  return b;
}

// Accepts the digits in either case, with or without braces, and returns them in upper case inside
// one pair of braces, so that the lookups in Create get a single spelling. Text of another shape
// gives nullopt.
std::optional<CLSID> ParseClassId(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*clsid:\\s*\\{?([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\}?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return "{" + m.captured(1).toUpper().toStdString() + "}";
}

void Fail(QJsonObject& reply, const QString& error) {
  reply[QStringLiteral("ok")] = false;
  reply[QStringLiteral("error")] = error;
}
}  // namespace

// What the host keeps for one browser page, found by its token. The browser pointer turns null in
// DetachPage, while a running call may still hold this record.
struct CLessonControlHost::Page {
  ILessonPage* page = nullptr;
  QString token;
  QString doc;   // the document whose controls live
  QString host;  // its file id
  std::map<int, std::unique_ptr<Control>> controls;
  // Ids grow and are not used again within the page, so a late message or timer for a dropped
  // control finds nothing instead of a newer control.
  int next = 1;
  QJsonArray events;
  bool pushScheduled = false;
};

// Listens to one control from both sides: as its event sink, and as a Qt event filter on its
// container and window. It holds plain references, so the control owns it and cuts it off in
// Disconnect() before either goes away.
class CLessonControlHost::Sink : public QObject, public IEventSink {
public:
  Sink(CLessonControlHost& host, Control& control) : m_host(host), m_control(control) {}
  void OnEvent(DISPID, const std::string& name, const std::vector<CVariant>& args) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  CLessonControlHost& m_host;
  Control& m_control;
};

// One hosted control with its off-screen widgets. It owns one reference to the object, which the
// destructor releases, so a Control must have its object set before it is destroyed.
struct CLessonControlHost::Control {
  int id = 0;
  Page* page = nullptr;
  CDispatchObject* object = nullptr;
  std::unique_ptr<QWidget> container;
  QPointer<QWidget> window;
  QPointer<QWidget> grab;  // the widget that has the mouse while a button is held
  QImage shown;            // what the canvas shows
  bool dirty = true;
  std::deque<QJsonObject> deferred;  // input delivered after the call that brought it
  std::unique_ptr<Sink> sink;

  // Runs in Bury() and again in the destructor, and also for a control whose creation stopped
  // halfway; hence the tests for a container and a window that may not exist.
  void Disconnect() {
    object->SetEventSink(nullptr);
    if (container) container->removeEventFilter(sink.get());
    if (window) window->removeEventFilter(sink.get());
  }
  // The order matters: the sink is cut off first so that teardown raises nothing through it, the
  // control's window goes before the container that is its parent, and the object's reference is
  // given up last.
  ~Control() {
    Disconnect();
    object->DestroyControlWindow();
    container.reset();
    object->Release();
  }
};

void CLessonControlHost::Sink::OnEvent(DISPID, const std::string& name, const std::vector<CVariant>& args) {
  Page* page = m_control.page;
  // Bury() has cleared the page: the control is on its way out and its events have no receiver.
  if (!page) return;
  QJsonArray values;
  for (const CVariant& a : args) values.append(ToJson(a));
  page->events.append(QJsonObject{{"ctl", m_control.id}, {"name", QString::fromStdString(name)}, {"args", values}});
  // During a call the event just waits in the queue, because Collect puts it into that call's
  // answer. Outside a call there is no answer to ride on, so a push is scheduled.
  if (m_host.m_depth == 0) m_host.SchedulePush(*page);
}

bool CLessonControlHost::Sink::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends UpdateRequest to the top-level widget when something inside it needs repainting, so
  // watching the container covers the control's child widgets too.
  if (watched == m_control.container.get() && event->type() == QEvent::UpdateRequest) {
    m_control.dirty = true;
    if (m_host.m_depth == 0 && m_control.page) m_host.SchedulePush(*m_control.page);
  } else if (watched == m_control.window && event->type() == QEvent::Resize) {
    // The control asked for another size: the canvas follows, within the host's limits.
    QSize size = m_control.window->size().boundedTo(QSize(kMaxSide, kMaxSide));
    // Resizing here sends a nested Resize event through this same filter; that one finds the size
    // within the limit and does not resize the window again.
    if (size != m_control.window->size()) m_control.window->resize(size);
    m_control.container->resize(size);
    m_control.dirty = true;
    if (m_host.m_depth == 0 && m_control.page) m_host.SchedulePush(*m_control.page);
  }
  // The filter just observes: the widgets still get the events.
  return false;
}

CLessonControlHost::CLessonControlHost() = default;

CLessonControlHost::~CLessonControlHost() {
  for (auto& [token, page] : m_pages) page->controls.clear();
  m_graveyard.clear();
}

CLessonControlHost& CLessonControlHost::Instance() {
  static auto* host = new CLessonControlHost();  // lives as long as the process
  return *host;
}

QString CLessonControlHost::AttachPage(ILessonPage* page) {
  auto p = std::make_unique<Page>();
  p->page = page;
  quint64 words[2];
  QRandomGenerator::system()->fillRange(words);
  // Two 64-bit random words, each padded to 16 hexadecimal digits, give a token of 32 characters
  // whatever the values are.
  p->token = QStringLiteral("%1%2").arg(words[0], 16, 16, QLatin1Char('0')).arg(words[1], 16, 16, QLatin1Char('0'));
  QString token = p->token;
  m_pages[token] = std::move(p);
  return BridgeScript(token);
}

// Drops the controls but keeps the page's entry and token, so the script made by AttachPage goes
// on working for the next document.
void CLessonControlHost::ResetPage(ILessonPage* page) {
  for (auto& [token, p] : m_pages)
    if (p->page == page) {
      DropControls(*p);
      p->doc.clear();
    }
}

void CLessonControlHost::DetachPage(ILessonPage* page) {
  for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
    if (it->second->page == page) {
      DropControls(*it->second);
      // Code that still holds this record, such as Input, tests this pointer before it uses the
      // browser.
      it->second->page = nullptr;
      // A call may still hold the page (a dialog's loop closed it): it goes after the call.
      if (m_depth > 0) m_deadPages.push_back(std::move(it->second));
      m_pages.erase(it);
      return;
    }
}

QString CLessonControlHost::TokenOf(ILessonPage* page) const {
  for (const auto& [token, p] : m_pages)
    if (p->page == page) return token;
  return {};
}

int CLessonControlHost::ControlCount(ILessonPage* page) const {
  for (const auto& [token, p] : m_pages)
    if (p->page == page) return static_cast<int>(p->controls.size());
  return 0;
}

// Returns null for an unknown token. Code that may run a nested event loop keeps the token and
// asks here again afterwards, since a Page pointer may have lost its entry by then.
CLessonControlHost::Page* CLessonControlHost::FindPage(const QString& token) const {
  auto it = m_pages.find(token);
  return it == m_pages.end() ? nullptr : it->second.get();
}

bool CLessonControlHost::IsBridgeRequest(const QUrl& url) {
  return url.scheme() == QLatin1String(kStoreScheme) && url.path().startsWith(QLatin1String(kControlBridgePath));
}

StoreReply CLessonControlHost::Serve(const QUrl& url, const QUrl& initiator) {
  StoreReply reply;
  reply.status = StoreReply::Status::Denied;
  // The rest of the path after the fixed prefix is the token, as the page script builds it.
  QString token = url.path().mid(static_cast<int>(std::strlen(kControlBridgePath)));
  Page* page = FindPage(token);
  // Only the page's own store-scheme document speaks for it.
  if (!page || initiator.scheme() != QLatin1String(kStoreScheme) || initiator.host() != url.host()) return reply;
  if (!page->host.isEmpty() && page->host != url.host() && !page->controls.empty()) {
    // A document of another file: the old file's controls go first.
    DropControls(*page);
    page->doc.clear();
  }
  page->host = url.host();
  reply.status = StoreReply::Status::Ok;
  reply.mimeType = "application/json";
  reply.body = Handle(token, QByteArray::fromPercentEncoding(url.query(QUrl::FullyEncoded).toLatin1()));
  return reply;
}

// Answers the script's prompt by building the same address that its synchronous request would use,
// so both ways pass through the checks in Serve. It returns straight from inside the loop, because
// Serve may have erased entries of m_pages and the iteration could not go on. A refusal or an
// unknown page gives a null string.
QString CLessonControlHost::Call(ILessonPage* lessonPage, const QUrl& origin, const QString& request) {
  for (auto& [token, page] : m_pages) {
    if (page->page != lessonPage) continue;
    QUrl url;
    url.setScheme(QLatin1String(kStoreScheme));
    url.setHost(origin.host());
    url.setPath(QLatin1String(kControlBridgePath) + token);
    url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(request)));
    StoreReply reply = Serve(url, origin);
    return reply.status == StoreReply::Status::Ok ? QString::fromUtf8(reply.body) : QString();
  }
  return {};
}

QByteArray CLessonControlHost::Handle(const QString& token, const QByteArray& request) {
  Page* page = FindPage(token);
  if (!page) return R"({"ok":false,"error":"No such page."})";
  return Dispatch(*page, request);
}

QByteArray CLessonControlHost::Dispatch(Page& page, const QByteArray& request) {
  QJsonObject reply{{"ok", true}};
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(request, &error);
  // A copy, since the page's entry may be gone when the token is needed again after the call.
  QString token = page.token;
  if (!doc.isObject()) {
    Fail(reply, QStringLiteral("The request is not understood."));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
  }
  QJsonObject message = doc.object();
  QString op = message.value("op").toString();
  QString docId = message.value("doc").toString();
  // From here until the matching decrement, dropped controls and pages are kept alive, so the
  // references used below stay valid through a nested loop.
  ++m_depth;
  if (op == QLatin1String("create")) {
    if (docId != page.doc) {
      // A new document of the page: the old one's controls go.
      DropControls(page);
      page.doc = docId;
    }
    Create(page, message, reply);
  } else if (docId.isEmpty() || docId != page.doc) {
    Fail(reply, QStringLiteral("The control belongs to a page that has gone."));
  } else {
    // A missing or non-numeric id reads as 0, which matches no control because ids start at 1.
    auto it = page.controls.find(message.value("ctl").toInt());
    if (it == page.controls.end())
      Fail(reply, QStringLiteral("No such control."));
    else if (op == QLatin1String("invoke"))
      InvokeMember(*it->second, message, reply);
    else if (op == QLatin1String("input"))
      Input(page, *it->second, message, reply);
    else
      Fail(reply, QStringLiteral("The request is not understood."));
  }
  // The call may have dropped the page (a nested loop of a dialog).
  if (Page* p = FindPage(token)) Collect(*p, reply);
  // The count falls after Collect, so events and repaints raised while the pictures are drawn do
  // not schedule a push of their own. Sweep then frees what was dropped, if this was the outermost
  // call.
  --m_depth;
  Sweep();
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Makes a control in steps that can each refuse. The registration is checked before the module is
// opened: the class must be marked as a control and carry both safety categories. The object gets
// its params before its window exists, and the control joins the page at the very end.
void CLessonControlHost::Create(Page& page, const QJsonObject& message, QJsonObject& reply) {
  std::optional<CLSID> clsid = ParseClassId(message.value("classid").toString());
  if (!clsid) return Fail(reply, QStringLiteral("Not a class id."));
  if (static_cast<int>(page.controls.size()) >= kMaxControlsPerPage)
    return Fail(reply, QStringLiteral("The page has too many controls."));
  CRegistrationStore store;
  std::optional<ClassRecord> record = store.FindClass(*clsid);
  if (!record || !record->control || !store.ImplementsCategory(*clsid, kCatidSafeForScripting) ||
      !store.ImplementsCategory(*clsid, kCatidSafeForInitializing))
    return Fail(reply, QStringLiteral("The class is no control that pages may use."));
  CComLibrary* library = Libraries().Open(record->modulePath);
  const CComClassEntry* entry = library ? FindClassEntry(library->Table(), *clsid) : nullptr;
  CDispatchObject* object = nullptr;
  if (!entry || FAILED(Libraries().CreateObject(store, *clsid, &object)) || !object)
    return Fail(reply, QStringLiteral("The control cannot be made."));

  auto control = std::make_unique<Control>();
  // From here the Control owns the reference, so each early return below destroys the window and
  // releases the object.
  control->object = object;
  std::map<std::string, std::string> values;
  const QJsonArray params = message.value("params").toArray();
  for (int i = 0; i < params.size() && i < kMaxParams; ++i) {
    QJsonArray pair = params[i].toArray();
    if (pair.size() != 2) continue;
    values.emplace(Bytes(pair[0].toString()), Bytes(pair[1].toString()));  // the first of a name counts
  }
  object->Load(values);

  auto side = [](const QJsonValue& v, int fallback) {
    // A missing, fractional or non-numeric size reads as 0 and takes the class's own size, at
    // least 1; a positive one is cut to kMaxSide.
    int n = v.toInt(0);
    return n <= 0 ? std::max(fallback, 1) : std::min(n, kMaxSide);
  };
  int w = side(message.value("width"), entry->width);
  int h = side(message.value("height"), entry->height);
  // Each control's picture is kept: the page's pictures together stay bounded.
  qint64 area = qint64(w) * h;
  for (const auto& [id, c] : page.controls) area += qint64(c->container->width()) * c->container->height();
  if (area > kMaxPageArea) return Fail(reply, QStringLiteral("The page's controls are too large."));
  control->container = std::make_unique<QWidget>();
  // The container counts as shown, so its contents are laid out and painted, but no window appears
  // on the screen.
  control->container->setAttribute(Qt::WA_DontShowOnScreen);
  control->container->resize(w, h);
  control->window = object->CreateControlWindow(control->container.get(), CRect(0, 0, w, h));
  if (!control->window) return Fail(reply, QStringLiteral("The control has no window."));
  control->id = page.next++;
  control->page = &page;
  control->sink = std::make_unique<Sink>(*this, *control);
  object->SetEventSink(control->sink.get());
  control->container->installEventFilter(control->sink.get());
  // Both filters are needed: the container reports repaints, the window reports that the control
  // changed its size.
  control->window->installEventFilter(control->sink.get());
  control->container->show();

  QJsonArray members;
  for (const DispatchMember& m : object->Interface().Members())
    members.append(QJsonObject{{"name", QString::fromStdString(m.info.name)},
                               {"method", m.info.kind == MemberKind::Method},
                               {"params", static_cast<int>(m.info.params.size())},
                               {"readOnly", m.info.readOnly}});
  // The canvas shows the control's own pointer.
  switch (control->window->cursor().shape()) {
    case Qt::PointingHandCursor: reply["cursor"] = "pointer"; break;
    case Qt::CrossCursor: reply["cursor"] = "crosshair"; break;
    case Qt::IBeamCursor: reply["cursor"] = "text"; break;
    default: break;
  }
  // These fields drive host() in the page script: the id keys its table, the size shapes the
  // canvas and the members become its properties. The first picture is not set here; dirty starts
  // true, so Collect adds it to this same answer.
  reply["ctl"] = control->id;
  reply["width"] = control->container->width();
  reply["height"] = control->container->height();
  reply["members"] = members;
  int id = control->id;
  page.controls[id] = std::move(control);
}

// Looks the member up by name, converts the arguments and calls it. The first failure ends the
// call with the member's name and a reason, which the page script throws as an error.
void CLessonControlHost::InvokeMember(Control& control, const QJsonObject& message, QJsonObject& reply) {
  QString name = message.value("name").toString();
  QString kind = message.value("kind").toString();
  DISPID id = 0;
  if (FAILED(control.object->GetIDsOfNames(name.toStdString(), id)))
    return Fail(reply, QStringLiteral("%1: %2").arg(name, ErrorText(DISP_E_UNKNOWNNAME)));
  const QJsonArray list = message.value("args").toArray();
  if (list.size() > kMaxArgs) return Fail(reply, QStringLiteral("%1: %2").arg(name, ErrorText(DISP_E_BADPARAMCOUNT)));
  std::vector<CVariant> args;
  for (const QJsonValue& v : list) {
    CVariant a;
    if (!FromJson(v, a)) return Fail(reply, QStringLiteral("%1: %2").arg(name, ErrorText(DISP_E_TYPEMISMATCH)));
    args.push_back(std::move(a));
  }
  // Any kind other than "put" or "get" is treated as a method call.
  WORD flags = kind == QLatin1String("put")   ? DISPATCH_PROPERTYPUT
               : kind == QLatin1String("get") ? DISPATCH_PROPERTYGET
                                              : DISPATCH_METHOD;
  CVariant result;
  HRESULT hr = control.object->Invoke(id, flags, args, &result);
  if (FAILED(hr)) return Fail(reply, QStringLiteral("%1: %2").arg(name, ErrorText(hr)));
  reply["value"] = ToJson(result);
}

void CLessonControlHost::Input(Page& page, Control& control, const QJsonObject& message, QJsonObject& reply) {
  // The container sits where the canvas is, so that the control's popups open there.
  if (page.page && message.contains("cx"))
    control.container->move(page.page->MapToGlobal(QPoint(message.value("cx").toInt(), message.value("cy").toInt())));
  // Presses, double clicks and releases of the right button are deferred; a move is not, and a
  // message without a button reads as -1.
  bool right = message.value("button").toInt(-1) == 2 && message.value("type").toString() != QLatin1String("move");
  // Once something waits, later input queues behind it too, or a key could overtake the click that
  // came before it.
  if (right || !control.deferred.empty()) {
    // A right click may open a menu with a loop of its own: it runs after this call.
    control.deferred.push_back(message);
    // A length of 1 means the queue was empty, so a single timer is started and its run takes
    // whatever is added later.
    if (control.deferred.size() == 1) {
      QString token = page.token;
      int id = control.id;
      QTimer::singleShot(0, this, [this, token, id] { RunDeferred(token, id); });
    }
    // The outcome is not known yet; false leaves the browser's own handling of a key in place.
    reply["value"] = false;
    return;
  }
  reply["value"] = Deliver(control, message);
}

// Delivers the waiting input one message at a time, looking up the page and the control afresh
// each round, because handling a message may close either.
void CLessonControlHost::RunDeferred(const QString& token, int id) {
  for (;;) {
    Page* page = FindPage(token);
    if (!page) return;
    auto it = page->controls.find(id);
    if (it == page->controls.end() || it->second->deferred.empty()) return;
    // The message is copied but stays at the front while it is handled. Input that arrives in a
    // nested loop then finds the queue occupied and does not start a second run.
    QJsonObject message = it->second->deferred.front();
    ++m_depth;
    Deliver(*it->second, message);
    --m_depth;
    // The page or the control may have gone meanwhile.
    if (!(page = FindPage(token))) return Sweep();
    if ((it = page->controls.find(id)) != page->controls.end()) it->second->deferred.pop_front();
    Sweep();
    // No request is waiting for these changes, so they have to be pushed.
    SchedulePush(*page);
  }
}

// Turns one page message into a Qt event, sends it at once and tells whether it was accepted.
// Positions arrive relative to the canvas, which are coordinates of the control's window, and are
// mapped to the widget that gets the event.
bool CLessonControlHost::Deliver(Control& control, const QJsonObject& m) {
  QWidget* window = control.window;
  if (!window) return false;
  QString type = m.value("type").toString();
  Qt::KeyboardModifiers mods = Modifiers(m.value("mods").toInt());
  QPoint pos(m.value("x").toInt(), m.value("y").toInt());
  if (type == QLatin1String("keydown") || type == QLatin1String("keyup")) {
    QWidget* target = control.container->focusWidget();
    if (!target) target = window;
    QKeyEvent event(type == QLatin1String("keydown") ? QEvent::KeyPress : QEvent::KeyRelease,
                    QtKey(m.value("key").toInt()), mods, m.value("text").toString().left(1));
    // Starts as ignored, so a widget has to accept the key explicitly; a true answer makes the
    // page script cancel the browser's own action.
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }
  if (type == QLatin1String("wheel")) {
    QWidget* target = window->childAt(pos);
    if (!target) target = window;
    QPointF local = target->mapFrom(window, QPointF(pos));
    // The page sends just the sign of the scroll, which becomes one notch of 120. The sign flips
    // because the page counts down as positive: dy of 1 gives -120.
    QWheelEvent event(local, window->mapToGlobal(QPointF(pos)), QPoint(),
                      QPoint(-m.value("dx").toInt() * 120, -m.value("dy").toInt() * 120),
                      Buttons(m.value("buttons").toInt()), mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }
  QEvent::Type kind;
  if (type == QLatin1String("down")) kind = QEvent::MouseButtonPress;
  else if (type == QLatin1String("dblclick")) kind = QEvent::MouseButtonDblClick;
  else if (type == QLatin1String("up")) kind = QEvent::MouseButtonRelease;
  else if (type == QLatin1String("move")) kind = QEvent::MouseMove;
  else return false;
  bool press = kind == QEvent::MouseButtonPress || kind == QEvent::MouseButtonDblClick;
  // Between press and release, events go to the widget that was pressed, even when the pointer has
  // left it. A press always picks its target anew.
  QWidget* target = press ? nullptr : control.grab.data();
  if (!target) {
    if (kind == QEvent::MouseMove) return false;  // no hovering without a button
    target = window->childAt(pos);
    if (!target) target = window;
  }
  if (press) {
    control.grab = target;
    if (target->focusPolicy() & Qt::ClickFocus) target->setFocus(Qt::MouseFocusReason);
  }
  Qt::MouseButton button = kind == QEvent::MouseMove ? Qt::NoButton : Button(m.value("button").toInt());
  Qt::MouseButtons buttons = Buttons(m.value("buttons").toInt());
  // Qt expects the held buttons to include the one being pressed and to exclude the one being
  // released, whatever mask the page sent.
  if (press) buttons |= button;
  if (kind == QEvent::MouseButtonRelease) buttons &= ~button;
  QPointF local = target->mapFrom(window, QPointF(pos));
  // The second position is relative to the container, hence the window's offset; the third is on
  // the screen.
  QMouseEvent event(kind, local, QPointF(pos) + window->pos(), window->mapToGlobal(QPointF(pos)), button, buttons, mods);
  // The handler may delete the widget, so it is tested before the menu event is sent to it.
  QPointer<QWidget> guard(target);
  QApplication::sendEvent(target, &event);
  bool accepted = event.isAccepted();
  // The grab lasts until the last button is up: releasing left while right is held keeps it.
  if (kind == QEvent::MouseButtonRelease && buttons == Qt::NoButton) control.grab = nullptr;
  if (kind == QEvent::MouseButtonRelease && button == Qt::RightButton && guard) {
    // As the system does after a right click.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), window->mapToGlobal(pos), mods);
    QApplication::sendEvent(guard, &menu);
  }
  return accepted;
}

// Adds to the reply the picture changes since the last one and the queued events, then marks both
// as handled. Each control is drawn in full and compared with the image kept from last time, so
// just the rectangle that differs is sent.
void CLessonControlHost::Collect(Page& page, QJsonObject& reply) {
  QJsonArray updates;
  for (auto& [id, c] : page.controls) {
    if (!c->container) continue;
    // Repaints asked for during the call are seen now, not in the next loop.
    QCoreApplication::sendPostedEvents(c->container.get(), QEvent::UpdateRequest);
    if (!c->dirty) continue;
    // Cleared before drawing, so that a repaint asked for while painting marks the control again.
    c->dirty = false;
    // This byte order is the one putImageData() takes, so the page copies the bytes without
    // conversion.
    QImage now(c->container->size(), QImage::Format_RGBA8888);
    now.fill(Qt::white);
    c->container->render(&now);
    QJsonObject u{{"ctl", id}};
    QRect changed;
    // Also true the first time, when no picture is kept yet. Setting a canvas's size clears it, so
    // the whole picture goes along.
    if (c->shown.size() != now.size()) {
      u["size"] = QJsonArray{now.width(), now.height()};
      changed = now.rect();
    } else {
      // Finds the smallest rectangle around the differing pixels: changes at (10, 4) and (30, 6)
      // give left 10, top 4, right 30 and bottom 6, which is 21 by 3.
      int top = -1, bottom = -1, left = now.width(), right = -1;
      for (int y = 0; y < now.height(); ++y) {
        auto* a = reinterpret_cast<const quint32*>(now.constScanLine(y));
        auto* b = reinterpret_cast<const quint32*>(c->shown.constScanLine(y));
        // Equal rows are skipped; in the others at least one pixel differs, which is what stops
        // the two searches below inside the row.
        if (std::memcmp(a, b, static_cast<std::size_t>(now.width()) * 4) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int l = 0, r = now.width() - 1;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
      }
      if (top >= 0) changed = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    if (!changed.isEmpty()) {
      QImage part = now.copy(changed);
      // The copied part has 4 bytes a pixel and no padding between rows, so its length is the
      // width times height times 4 that the page's ImageData requires.
      QByteArray bytes(reinterpret_cast<const char*>(part.constBits()), static_cast<int>(part.sizeInBytes()));
      u["image"] = QJsonObject{{"x", changed.x()}, {"y", changed.y()}, {"w", changed.width()}, {"h", changed.height()},
                               {"data", QString::fromLatin1(bytes.toBase64())}};
    }
    c->shown = std::move(now);
    // A repaint that changed no pixel leaves just the id, and nothing is sent for it.
    if (u.contains("image") || u.contains("size")) updates.append(u);
  }
  if (!updates.isEmpty()) reply["updates"] = updates;
  if (!page.events.isEmpty()) {
    reply["events"] = page.events;
    page.events = QJsonArray();
  }
}

// Many changes in one turn of the event loop share a single push. The timer carries the token, not
// the page, which may be gone when it fires.
void CLessonControlHost::SchedulePush(Page& page) {
  if (page.pushScheduled) return;
  page.pushScheduled = true;
  QString token = page.token;
  QTimer::singleShot(0, this, [this, token] { Push(token); });
}

void CLessonControlHost::Push(const QString& token) {
  Page* page = FindPage(token);
  if (!page) return;
  // Cleared before the returns below, so that a later change can schedule a push again.
  page->pushScheduled = false;
  if (m_depth > 0) return;  // the running call's answer carries it
  QJsonObject reply;
  Collect(*page, reply);
  if (reply.isEmpty() || !page->page) return;
  // The script does nothing in a document where the bridge is not installed.
  page->page->RunScript(QStringLiteral("window.__qvxLessonBridge && window.__qvxLessonBridge.push(%1);")
                            .arg(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))));
}

void CLessonControlHost::DropControls(Page& page) {
  // Off the page first: burying a control may run events that look at the page's controls.
  std::map<int, std::unique_ptr<Control>> controls;
  controls.swap(page.controls);
  // Queued events name controls that are going away, so they go too.
  page.events = QJsonArray();
  for (auto& [id, c] : controls) Bury(std::move(c));
}

// Cuts the control off at once but destroys it later if a call is running, since that call may be
// inside the control's own code.
void CLessonControlHost::Bury(std::unique_ptr<Control> control) {
  control->Disconnect();
  control->page = nullptr;
  if (m_depth > 0)
    m_graveyard.push_back(std::move(control));  // its call is still running
  else
    control.reset();
}

// Frees what was set aside, but inside a nested call it leaves that to the outermost one.
void CLessonControlHost::Sweep() {
  if (m_depth > 0) return;
  m_graveyard.clear();
  m_deadPages.clear();
}

}  // namespace qvx::web
