#pragma once
// The host of lesson controls in pages of the store scheme (the page bridge).
//
// The browser injects BridgeScript into each document of a page. In a store-scheme document
// the script asks the host, for each <object classid="clsid:..."> element, to create that
// control: the class must be a control in the registration store, marked safe for
// scripting and for initialising; its module is the one the store names (never a path of
// the page). The control is made through platform/com, its PARAM values are loaded under
// their stored names (CDispatchObject::Load), and its window is made with the element's
// size (or the class's) inside a container that is never shown on screen. The canvas that
// takes the element's place shows the container's rendering, and the canvas gets the
// control's members: plain properties as JavaScript properties, methods and properties
// with index arguments as functions (such a property is set with one more argument, the
// value). Events reach handler properties ("quiz.onCorrectAns = function (s, name) {}")
// and <script for="quiz" event="CorrectAns(s, name)"> elements.
//
// Calls are synchronous: the script passes the request (JSON) to prompt() with the text
// kLessonCallPrompt, which the browser page answers at once on the UI thread through Call,
// while the script waits. Where that gives no answer the script sends a synchronous GET
// request to its own origin, chm://<file id>/__qvx_controls__/<page token>?<JSON>, which the
// store scheme hands to Serve. Either way only a store-scheme document of the page reaches
// its controls. The answer carries the result, the events fired during the call and the
// control's new picture (the rectangle that changed, as RGBA). Events and repaints that
// happen outside a call (timers, playback, menus) are pushed to the page with
// ILessonPage::RunScript.
//
// What a control of a module needs, to be hosted (nothing else):
//  - a class entry with a create function and a dispatch interface (members, events and
//    stored property names, see CDispatchBuilder);
//  - CreateControlWindow(parent, rect): its QWidget as a child of parent, of rect's size;
//    DestroyControlWindow to remove it;
//  - FireEvent(id, args) for its events, repaints with QWidget::update as usual;
//  - it receives Qt mouse, wheel and key events on its widgets, and a context-menu event
//    after a right-button release; right-button input arrives after the page's call has
//    returned, so a popup menu may run its own loop; popups open at mapToGlobal as usual
//    (the container sits where the canvas is on screen).
//
// The controls of a page are created as the parser passes their elements (inline scripts
// after an element already see its members), and released when the page shows another
// document.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <vector>

#include "platform/web/web_engine_api.h"

namespace qvx::web {

inline constexpr const char* kControlBridgePath = "/__qvx_controls__/";

class CLessonControlHost : public QObject, public ILessonControlHost {
public:
  CLessonControlHost();
  ~CLessonControlHost() override;
  // The host the program's browser pages use.
  static CLessonControlHost& Instance();

  QString AttachPage(ILessonPage* page) override;
  void ResetPage(ILessonPage* page) override;
  void DetachPage(ILessonPage* page) override;
  QString Call(ILessonPage* page, const QUrl& origin, const QString& request) override;

  static bool IsBridgeRequest(const QUrl& url);
  // Answers a bridge request; Denied for a page or origin the host does not know.
  StoreReply Serve(const QUrl& url, const QUrl& initiator);
  // The same for a request's JSON text, from the page with the token (tests, benchmarks).
  QByteArray Handle(const QString& token, const QByteArray& request);

  static QString BridgeScript(const QString& token);
  // The token of an attached page (empty: none).
  QString TokenOf(ILessonPage* page) const;
  int ControlCount(ILessonPage* page) const;

  static constexpr int kMaxControlsPerPage = 64;
  static constexpr int kMaxSide = 4096;
  static constexpr qint64 kMaxPageArea = 16 * 1024 * 1024;  // pixels of all a page's controls

private:
  struct Page;
  struct Control;
  class Sink;
  friend class Sink;

  Page* FindPage(const QString& token) const;
  QByteArray Dispatch(Page& page, const QByteArray& request);
  void Create(Page& page, const class QJsonObject& message, class QJsonObject& reply);
  void InvokeMember(Control& control, const class QJsonObject& message, class QJsonObject& reply);
  void Input(Page& page, Control& control, const class QJsonObject& message, class QJsonObject& reply);
  void RunDeferred(const QString& token, int id);
  bool Deliver(Control& control, const class QJsonObject& message);
  void Collect(Page& page, class QJsonObject& reply);
  void SchedulePush(Page& page);
  void Push(const QString& token);
  void DropControls(Page& page);
  void Bury(std::unique_ptr<Control> control);
  void Sweep();

  std::map<QString, std::unique_ptr<Page>> m_pages;  // by token
  std::vector<std::unique_ptr<Control>> m_graveyard;  // dropped while a call ran
  std::vector<std::unique_ptr<Page>> m_deadPages;      // detached while a call ran
  int m_depth = 0;                                     // calls running
};

}  // namespace qvx::web
