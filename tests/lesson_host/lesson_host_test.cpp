/*
 * Tests the host that lets lesson pages use registered controls, by playing the page's part. A
 * page is attached and gets a script and a token; JSON requests then go in through Handle, Serve
 * or Call, and the reply carries the result along with any events and changed pictures. What
 * happens outside a request reaches the page later as a script passed to RunScript, so those tests
 * must run an event loop before they look. The fixture registers its classes in a store inside a
 * temporary folder before any request is sent.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/com/class_table.h"
#include "platform/com/registration_store.h"
#include "platform/web/lesson_controls.h"

using qvx::web::CLessonControlHost;

namespace {
// The three ids differ in their last digit and stand for three outcomes: kCounter can be created,
// kUnsafe is registered without the safe categories, and kMissing is registered like kCounter but
// its module has no such class.
constexpr const char* kCounter = "{0B6C2F3E-1A2B-4C5D-8E9F-A0B1C2D3E4F5}";
constexpr const char* kUnsafe = "{0B6C2F3E-1A2B-4C5D-8E9F-A0B1C2D3E4F6}";
constexpr const char* kMissing = "{0B6C2F3E-1A2B-4C5D-8E9F-A0B1C2D3E4F7}";

// Plays the browser page: scripts are kept in order instead of being run, so a test can count
// pushes and read them.
class FakePage : public qvx::web::ILessonPage {
public:
  void RunScript(const QString& script) override { scripts.push_back(script); }
  QPoint MapToGlobal(const QPoint& p) const override { return p + QPoint(1000, 500); }
  std::vector<QString> scripts;
};

// Adds a class to the store as a control. With safe set it joins both categories, scripting and
// initializing; a class in neither is refused to pages.
void RegisterControl(CRegistrationStore& store, const char* clsid, bool safe) {
  ClassRegistration reg;
  reg.clsid = clsid;
  reg.typeName = "Counter";
  reg.modulePath = QVX_TEST_CONTROLS_MODULE;
  reg.control = true;
  ASSERT_TRUE(SUCCEEDED(store.RegisterClass(reg)));
  if (safe) {
    store.RegisterCategory(kCatidSafeForScripting, "Controls safely scriptable");
    store.RegisterCategory(kCatidSafeForInitializing, "Controls safely initializable from persistent data");
    store.AddClassToCategory(clsid, kCatidSafeForScripting);
    store.AddClassToCategory(clsid, kCatidSafeForInitializing);
  }
}

class LessonHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The variable has to be set before the store object is made, so that registration goes to the
    // test's own file.
    qputenv("QVX20_CLASS_STORE", dir.filePath("classes.ini").toUtf8());
    CRegistrationStore store;
    RegisterControl(store, kCounter, true);
    RegisterControl(store, kUnsafe, false);
    RegisterControl(store, kMissing, true);
    script = host.AttachPage(&page);
    token = host.TokenOf(&page);
  }
  // Members are destroyed in reverse order, so page goes before host. Detaching here keeps the
  // host from outliving a page that it knows by pointer.
  void TearDown() override { host.DetachPage(&page); }

  // Sends one request as the attached page. The doc value names the document that the request
  // comes from, and a control answers only to the one it was created under; "another document"
  // below passes a different name.
  QJsonObject Send(QJsonObject message, const QString& doc = "doc1") {
    message["doc"] = doc;
    QByteArray answer = host.Handle(token, QJsonDocument(message).toJson());
    return QJsonDocument::fromJson(answer).object();
  }
  QJsonObject Create(const QString& classid, QJsonArray params = {}, int w = 100, int h = 20) {
    return Send({{"op", "create"}, {"classid", classid}, {"params", params}, {"width", w}, {"height", h}});
  }
  QJsonObject Invoke(int ctl, const char* kind, const char* name, QJsonArray args = {}) {
    return Send({{"op", "invoke"}, {"ctl", ctl}, {"kind", kind}, {"name", name}, {"args", args}});
  }
  QJsonObject Input(int ctl, QJsonObject event) {
    event["op"] = "input";
    event["ctl"] = ctl;
    return Send(event);
  }
  // Runs a nested event loop for the given time so that timers and queued calls are delivered.
  // Nothing is pushed to the page while a test merely waits without a loop.
  static void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  static QJsonArray Events(const QJsonObject& reply) { return reply["events"].toArray(); }
  // The picture of the answer's first update.
  static QJsonObject Image(const QJsonObject& reply) {
    return reply["updates"].toArray().at(0).toObject().value("image").toObject();
  }

  QTemporaryDir dir;
  CLessonControlHost host;
  FakePage page;
  QString script, token;
};
}  // namespace

TEST_F(LessonHostTest, ScriptCarriesThePagesToken) {
  EXPECT_EQ(token.size(), 32);
  EXPECT_TRUE(script.contains("/__qvx_controls__/" + token));
  EXPECT_TRUE(script.contains("location.protocol !== 'chm:'"));
  // A second page on the same host must get a token of its own, since the token alone tells Handle
  // which page is speaking.
  FakePage other;
  host.AttachPage(&other);
  EXPECT_NE(host.TokenOf(&other), token);
  host.DetachPage(&other);
}

TEST_F(LessonHostTest, CreateLoadsStoredNamesAndCallsAnswerAtOnce) {
  // mid(1, 36) takes the id out of its braces and toLower changes its case. Other tests pass it
  // with braces and in capitals, so both spellings must be accepted.
  QJsonObject r = Create(QString("clsid:") + QString(kCounter).mid(1, 36).toLower(),
                         {QJsonArray{"start count", "3"}, QJsonArray{"Label", "x"}, QJsonArray{"Count", "9"}});
  ASSERT_TRUE(r["ok"].toBool()) << r["error"].toString().toStdString();
  int ctl = r["ctl"].toInt();
  EXPECT_EQ(r["width"].toInt(), 100);
  std::vector<QString> names;
  for (const QJsonValue& m : r["members"].toArray()) names.push_back(m["name"].toString());
  EXPECT_EQ(names, (std::vector<QString>{"Count", "Label", "Add", "Later", "Cell"}));
  // The first picture is all of it.
  QJsonObject u = r["updates"].toArray().at(0).toObject();
  EXPECT_EQ(u["size"].toArray(), (QJsonArray{100, 20}));
  EXPECT_EQ(Image(r)["w"].toInt(), 100);
  // The picture travels as base64 with four bytes to the pixel: 100 x 20 x 4 = 8000 bytes.
  EXPECT_EQ(QByteArray::fromBase64(Image(r)["data"].toString().toLatin1()).size(), 100 * 20 * 4);
  // Loaded by stored name only ("Count" is no stored name).
  EXPECT_EQ(Invoke(ctl, "get", "Count")["value"].toInt(), 3);
  // The property is called "Label", so this get also shows that names are matched without regard
  // to case.
  EXPECT_EQ(Invoke(ctl, "get", "label")["value"].toString(), "x");
  // A put is read back clamped; its event comes with the answer.
  r = Invoke(ctl, "put", "Count", {25});
  ASSERT_TRUE(r["ok"].toBool());
  EXPECT_EQ(Events(r), (QJsonArray{QJsonObject{{"ctl", ctl}, {"name", "Changed"}, {"args", QJsonArray{10}}}}));
  EXPECT_EQ(Invoke(ctl, "get", "Count")["value"].toInt(), 10);
  // A method's result; only the changed part of the picture comes (bands 7-9 went).
  r = Invoke(ctl, "call", "Add", {-3});
  EXPECT_EQ(r["value"].toInt(), 7);
  QJsonObject image = Image(r);
  EXPECT_EQ(image["x"].toInt(), 70);
  EXPECT_EQ(image["w"].toInt(), 28);
  // Nothing changed: no picture.
  EXPECT_FALSE(Invoke(ctl, "get", "Count").contains("updates"));
  // A property with an index argument reads with it and is set with one more.
  EXPECT_EQ(Invoke(ctl, "get", "Cell", {2})["value"].toInt(), 0);
  // The index comes first and the new value last: this puts 5 into cell 2. Index 9 is refused.
  EXPECT_TRUE(Invoke(ctl, "put", "Cell", {2, 5})["ok"].toBool());
  EXPECT_EQ(Invoke(ctl, "get", "Cell", {2})["value"].toInt(), 5);
  EXPECT_FALSE(Invoke(ctl, "get", "Cell", {9})["ok"].toBool());
  EXPECT_EQ(host.ControlCount(&page), 1);
}

TEST_F(LessonHostTest, BadRequestsGiveErrorsNeverACrash) {
  int ctl = Create(QString("clsid:") + QString(kCounter).mid(1, 36))["ctl"].toInt();
  ASSERT_GT(ctl, 0);
  struct Case {
    const char* what;
    std::function<QJsonObject()> send;
    const char* error;
  };
  // The cases are stored as functions, so each request is sent in the loop below, next to the
  // check of its own error text. They capture ctl, a control that exists, so the failures come
  // from the request and not from a missing control, save where ctl + 7 asks for one. A put of 1e9
  // is an overflow error, unlike 25, which is accepted and clamped to 10.
  const std::vector<Case> cases = {
      {"no class id", [&] { return Create("notepad.exe"); }, "Not a class id."},
      {"a path for a class id", [&] { return Create("clsid:/usr/lib/libc.so"); }, "Not a class id."},
      {"unknown class", [&] { return Create("clsid:11111111-2222-3333-4444-555555555555"); },
       "The class is no control that pages may use."},
      {"not safe for scripting", [&] { return Create(QString("clsid:") + kUnsafe); },
       "The class is no control that pages may use."},
      {"module lacks the class", [&] { return Create(QString("clsid:") + kMissing); }, "The control cannot be made."},
      {"unknown member", [&] { return Invoke(ctl, "get", "Nope"); }, "Nope: no such member (0x80020006)"},
      {"text for a number", [&] { return Invoke(ctl, "put", "Count", {"abc"}); },
       "Count: a value of the wrong type (0x80020005)"},
      {"out of range", [&] { return Invoke(ctl, "put", "Count", {1e9}); }, "Count: a value out of range (0x8002000a)"},
      {"an object", [&] { return Invoke(ctl, "call", "Add", {QJsonObject{}}); },
       "Add: a value of the wrong type (0x80020005)"},
      {"missing argument", [&] { return Invoke(ctl, "call", "Add"); },
       "Add: the wrong number of arguments (0x8002000e)"},
      {"method put", [&] { return Invoke(ctl, "put", "Add", {1}); },
       "Add: not available this way (read-only, or not a method) (0x80020003)"},
      {"no such control", [&] { return Invoke(ctl + 7, "get", "Count"); }, "No such control."},
      {"unknown operation", [&] { return Send({{"op", "format"}, {"ctl", ctl}}); }, "The request is not understood."},
      {"another document", [&] { return Send({{"op", "invoke"}, {"ctl", ctl}, {"name", "Count"}}, "old"); },
       "The control belongs to a page that has gone."},
  };
  for (const Case& c : cases) {
    QJsonObject r = c.send();
    EXPECT_FALSE(r["ok"].toBool()) << c.what;
    EXPECT_EQ(r["error"].toString().toStdString(), c.error) << c.what;
  }
  // Broken JSON from a known page and a request under an unknown token get different errors, and
  // both still come back as JSON.
  QJsonObject garbage = QJsonDocument::fromJson(host.Handle(token, "{\"op\":")).object();
  EXPECT_EQ(garbage["error"].toString(), "The request is not understood.");
  EXPECT_EQ(QJsonDocument::fromJson(host.Handle("nobody", "{}")).object()["error"].toString(), "No such page.");
  // Sizes: none or nonsense give the class's, too large is cut.
  QJsonObject r = Create(QString("clsid:") + kCounter, {}, -5, 0);
  EXPECT_EQ(r["width"].toInt(), 120);
  EXPECT_EQ(r["height"].toInt(), 20);
  r = Create(QString("clsid:") + kCounter, {}, 100000, 3);
  EXPECT_EQ(r["width"].toInt(), CLessonControlHost::kMaxSide);
  // The pictures of a page's controls stay bounded together.
  EXPECT_TRUE(Create(QString("clsid:") + kCounter, {}, 4096, 2048)["ok"].toBool());
  EXPECT_EQ(Create(QString("clsid:") + kCounter, {}, 4096, 4096)["error"].toString(), "The page's controls are too large.");
  // Thousands of calls, and a bounded number of controls.
  for (int i = 0; i < 2000; ++i) Invoke(ctl, "call", "Add", {i % 2 ? -1 : 1});
  EXPECT_EQ(Invoke(ctl, "get", "Count")["value"].toInt(), 0);
  // The fillers are 10 x 10 so that the limit on the number of controls is reached before the
  // limit on their total size.
  while (host.ControlCount(&page) < CLessonControlHost::kMaxControlsPerPage)
    ASSERT_TRUE(Create(QString("clsid:") + kCounter, {}, 10, 10)["ok"].toBool()) << host.ControlCount(&page);
  EXPECT_EQ(Create(QString("clsid:") + kCounter)["error"].toString(), "The page has too many controls.");
}

TEST_F(LessonHostTest, InputReachesTheControlAndItsPictureComesBack) {
  int ctl = Create(QString("clsid:") + kCounter)["ctl"].toInt();
  // A left press raises the count to 1 and then reports the click, in that order. One more lit
  // band means a picture 8 pixels wide. Button 0 is the left one, 2 the right.
  QJsonObject r = Input(ctl, {{"type", "down"}, {"x", 5}, {"y", 6}, {"button", 0}, {"buttons", 1}, {"cx", 20}, {"cy", 30}});
  EXPECT_TRUE(r["value"].toBool());
  EXPECT_EQ(Events(r), (QJsonArray{QJsonObject{{"ctl", ctl}, {"name", "Changed"}, {"args", QJsonArray{1}}},
                                   QJsonObject{{"ctl", ctl}, {"name", "Clicked"}, {"args", QJsonArray{5, 6}}}}));
  EXPECT_EQ(Image(r)["w"].toInt(), 8);
  Input(ctl, {{"type", "up"}, {"x", 5}, {"y", 6}, {"button", 0}, {"buttons", 0}});
  // Keys go to the control that took the focus with the click.
  r = Input(ctl, {{"type", "keydown"}, {"key", 65}, {"text", "a"}});
  EXPECT_EQ(Events(r), (QJsonArray{QJsonObject{{"ctl", ctl}, {"name", "Key"}, {"args", QJsonArray{Qt::Key_A}}}}));
  // A right click runs its menu after the answer; what follows is pushed to the page.
  r = Input(ctl, {{"type", "down"}, {"x", 5}, {"y", 6}, {"button", 2}, {"buttons", 2}});
  EXPECT_FALSE(r.contains("events"));
  // Clearing first makes the size check below count only what is pushed after the answer.
  page.scripts.clear();
  // Waits in steps of 10 ms and stops at the first push, giving up after 400 ms, so a fast run is
  // quick and a failing one still ends.
  for (int i = 0; i < 40 && page.scripts.empty(); ++i) Spin(10);
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_TRUE(page.scripts[0].contains(R"("name":"Changed")"));
  // The menu's effect is a count back at 0, and its event and picture arrive together in the one
  // script.
  EXPECT_TRUE(page.scripts[0].contains(R"("args":[0])"));
  EXPECT_TRUE(page.scripts[0].contains(R"("image")"));
  // The script tests for the bridge object before using it, so a push into a page that has not set
  // it up does nothing.
  EXPECT_TRUE(page.scripts[0].startsWith("window.__qvxLessonBridge && window.__qvxLessonBridge.push({"));
}

TEST_F(LessonHostTest, RepaintsAndEventsOutsideACallArePushed) {
  int ctl = Create(QString("clsid:") + kCounter)["ctl"].toInt();
  // The call returns before the count changes, so its answer has no events; the change comes from
  // the event loop afterwards.
  QJsonObject r = Invoke(ctl, "call", "Later");
  EXPECT_FALSE(r.contains("events"));
  for (int i = 0; i < 40 && page.scripts.empty(); ++i) Spin(10);
  ASSERT_EQ(page.scripts.size(), 1u);
  QString s = page.scripts[0];
  // Takes the JSON out of the script: mid skips past "push(", which is five characters, and
  // chopped drops the two that close the call.
  QJsonObject pushed = QJsonDocument::fromJson(s.mid(s.indexOf("push(") + 5).chopped(2).toUtf8()).object();
  EXPECT_EQ(Events(pushed), (QJsonArray{QJsonObject{{"ctl", ctl}, {"name", "Changed"}, {"args", QJsonArray{1}}}}));
  EXPECT_EQ(Image(pushed)["w"].toInt(), 8);
}

TEST_F(LessonHostTest, ServeChecksThePageAndItsOrigin) {
  // The request travels in the URL's query. Percent-encoding keeps characters of the JSON such as
  // quotes and braces from breaking the URL.
  QString message = QString::fromUtf8(QUrl::toPercentEncoding(
      QJsonDocument(QJsonObject{{"op", "create"}, {"doc", "d"}, {"classid", QString("clsid:") + kCounter}}).toJson(
          QJsonDocument::Compact)));
  QUrl url("chm://abc/__qvx_controls__/" + token + "?" + message);
  ASSERT_TRUE(CLessonControlHost::IsBridgeRequest(url));
  EXPECT_FALSE(CLessonControlHost::IsBridgeRequest(QUrl("chm://abc/page.htm")));
  using Status = qvx::web::StoreReply::Status;
  EXPECT_EQ(host.Serve(url, QUrl("http://abc")).status, Status::Denied);
  EXPECT_EQ(host.Serve(url, QUrl("chm://other")).status, Status::Denied);
  EXPECT_EQ(host.Serve(url, QUrl()).status, Status::Denied);
  EXPECT_EQ(host.Serve(QUrl("chm://abc/__qvx_controls__/0123?{}"), QUrl("chm://abc")).status, Status::Denied);
  qvx::web::StoreReply ok = host.Serve(url, QUrl("chm://abc"));
  ASSERT_EQ(ok.status, Status::Ok);
  EXPECT_EQ(ok.mimeType, "application/json");
  EXPECT_TRUE(QJsonDocument::fromJson(ok.body).object()["ok"].toBool());
  // A count of 1 shows that the denied requests, which carried the same create message, made
  // nothing.
  EXPECT_EQ(host.ControlCount(&page), 1);
  // The prompt's way: the same checks of the origin.
  QString request = QJsonDocument(QJsonObject{{"op", "invoke"}, {"doc", "d"}, {"ctl", 1}, {"kind", "get"}, {"name", "Count"}})
                        .toJson(QJsonDocument::Compact);
  QJsonObject answer = QJsonDocument::fromJson(host.Call(&page, QUrl("chm://abc"), request).toUtf8()).object();
  EXPECT_TRUE(answer["ok"].toBool());
  EXPECT_EQ(answer["value"].toInt(), 0);
  // Call is given the page itself in place of a token and answers a refusal with empty text rather
  // than a JSON error. A page that was never attached is refused even with the right origin.
  EXPECT_EQ(host.Call(&page, QUrl("http://abc"), request), "");
  EXPECT_EQ(host.Call(&page, QUrl(), request), "");
  FakePage stranger;
  EXPECT_EQ(host.Call(&stranger, QUrl("chm://abc"), request), "");
  // A new document of the page, or a navigation, ends the old controls.
  host.ResetPage(&page);
  EXPECT_EQ(host.ControlCount(&page), 0);
}

TEST_F(LessonHostTest, APageClosedWhileItsControlRunsAMenuGoesAfterTheMenu) {
  int ctl = Create(QString("clsid:") + kCounter)["ctl"].toInt();
  // The right click only queues the menu, which opens once an event loop runs. The timer is queued
  // behind it and so fires while the menu is open.
  Input(ctl, {{"type", "down"}, {"x", 5}, {"y", 6}, {"button", 2}, {"buttons", 2}});
  // Runs inside the menu's own loop.
  QTimer::singleShot(0, [&] { host.DetachPage(&page); });
  Spin(50);
  // The page must be unknown at once, to TokenOf as well as to a request that still carries its
  // old token.
  EXPECT_EQ(host.TokenOf(&page), "");
  EXPECT_EQ(QJsonDocument::fromJson(host.Handle(token, "{}")).object()["error"].toString(), "No such page.");
  host.AttachPage(&page);  // for TearDown
}

TEST_F(LessonHostTest, AControlThatRunsEventsWhileItGoesLeavesThePageWithoutIt) {
  int first = Create(QString("clsid:") + kCounter)["ctl"].toInt();
  int second = Create(QString("clsid:") + kCounter)["ctl"].toInt();
  // This label makes the control run an event loop while it is being destroyed, so other events
  // can come in halfway through ResetPage.
  ASSERT_TRUE(Invoke(first, "put", "Label", {"loop on close"})["ok"].toBool());
  // The second control changes while the first one's loop runs: its push looks at the page.
  Invoke(second, "call", "Later");
  host.ResetPage(&page);
  EXPECT_EQ(host.ControlCount(&page), 0);
  // Gives late timers and pushes a chance to run after the reset; none of them may bring a control
  // back.
  Spin(30);
  EXPECT_EQ(host.ControlCount(&page), 0);
}
