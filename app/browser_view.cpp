/*
 * Turns the browser's commands into actions of the web control that fills the view, and keeps the
 * back and forward state which that control reports. The constructor wires the commands and the
 * control's event, then OnInitialUpdate creates the control and loads the start page. Toolbar
 * commands act at once, except that the Web button opens a menu whose choice is sent through
 * OnCmdMsg and turned into an address by ShortcutAddress.
 */
#include "app/browser_view.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QResizeEvent>

#include "app/browser_frame.h"
#include "app/qvx20_app.h"
#include "platform/ui/ui_text.h"
#include "platform/web/web_browser.h"
#include "res/command_ids.h"

// The order here is the menu's order. A new entry also needs a case in ShortcutAddress, since a
// command with an empty address navigates nowhere.
const CQVXBrowserView::MenuItem CQVXBrowserView::kShortcutMenu[10] = {
    {browser::MenuWhatsNew, "What's &New for QVX"},
    {0, nullptr},
    {browser::MenuHomePage, "&Veskar Home Page"},
    {browser::MenuQvxSite, "&QVX 2.0 Site"},
    {0, nullptr},
    {browser::MenuSongs, "&Songs"},
    {browser::MenuLessons, "&Lessons"},
    {0, nullptr},
    {browser::MenuOnlineHelp, "&On-Line Help"},
    {browser::MenuUpdates, "QVX &Updates"},
};

namespace {
// The path is joined as it stands, so it brings its own leading slash; an empty path gives the
// server's bare address.
CString Maker(const char* path) { return CString(kMakerWebServer) + path; }
}  // namespace

CQVXBrowserView::CQVXBrowserView() {
  // These handlers use m_browser, which is set further down. That works because they read it when
  // a command arrives, not while they are being registered.
  m_commandMap.OnRange(browser::CommandFirst, browser::CommandLast, [this](UINT id) {
    switch (id) {
      case browser::Back: m_browser->GoBack(); break;
      case browser::Forward: m_browser->GoForward(); break;
      case browser::Stop: m_browser->Stop(); break;
      case browser::Start: Navigate(StartPagePath()); break;
      case browser::Help:
        if (CQVX20App* app = GetQVX20App()) app->WinHelp(browser::HelpContext, 0);
        break;
      case browser::Web: OnWebMenu(); break;
      case browser::OnlineHelp: Navigate(Maker("/qvx20/Hlp/frames.htm")); break;
      default: break;
    }
  });
  // Open (33064) lies outside the range: it travels on to the application.
  m_commandMap.OnUpdateRange(browser::CommandFirst, browser::Forward, [this](CCmdUI& ui) {
    // Both states start at 0, so Back and Forward stay disabled until the control reports
    // otherwise.
    if (ui.m_nID == browser::Back) ui.Enable(m_backEnabled != 0);
    else if (ui.m_nID == browser::Forward) ui.Enable(m_forwardEnabled != 0);
    else ui.Enable(true);
  });
  m_commandMap.OnRange(browser::MenuHomePage, browser::MenuLast, [this](UINT id) {
    CString address = ShortcutAddress(id);
    if (!address.empty()) Navigate(address);
  });
  m_browser = new CWebBrowser(this);
  m_browser->onCommandStateChange = [this](long command, bool enable) { OnCommandStateChange(command, enable); };
  setFocusProxy(m_browser);
}

CQVXBrowserView::~CQVXBrowserView() = default;

void CQVXBrowserView::OnInitialUpdate() {
  m_browser->Create();
  CString start = StartPagePath();
  // A missing start page causes no navigation here, and the view still becomes the active one
  // below.
  if (QFileInfo(PathToUi(start)).isFile()) Navigate(start);
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
}

// Addresses hold paths, so they are the system's text like paths.
void CQVXBrowserView::Navigate(const CString& address) { m_browser->Navigate(PathToUi(address)); }

void CQVXBrowserView::OnCommandStateChange(long command, bool enable) {
  if (command == qvx::web::IWebControl::kNavigateForward) m_forwardEnabled = enable;
  else if (command == qvx::web::IWebControl::kNavigateBack) m_backEnabled = enable;
  else return;
  // The new state has to be stored before this call, because it runs the update handlers that read
  // it.
  if (auto* frame = dynamic_cast<CQVXBrowserFrame*>(GetParentFrame())) frame->UpdateButtons();
}

// No slash is added between the parts, so gProgramDir has to end with one.
CString CQVXBrowserView::StartPagePath() { return gProgramDir + "startup/welcome.htm"; }

CString CQVXBrowserView::ShortcutAddress(UINT id) {
  switch (id) {
    case browser::MenuWhatsNew: return Maker("/qvx20/WhatsNew/index.htm");
    case browser::MenuHomePage: return Maker("");
    case browser::MenuQvxSite: return Maker("/qvx20");
    case browser::MenuSongs: return kSongsFtpFolder;
    case browser::MenuLessons: return Maker("/qvx20/lessons/");
    case browser::MenuOnlineHelp: return Maker("/qvx20/help/");
    case browser::MenuUpdates: return Maker("/qvx20/updates/user_updates.htm");
    default: return {};
  }
}

void CQVXBrowserView::OnWebMenu() {
  // Both branches work from this one list and leave chosen at 0 when the menu is dismissed.
  std::vector<MenuItem> items(std::begin(kShortcutMenu), std::end(kShortcutMenu));
  UINT chosen = 0;
  if (s_trackMenu) {
    chosen = s_trackMenu(items);
  } else {
    // Built anew each time, shown at the mouse position.
    QMenu menu(this);
    for (const MenuItem& item : items) {
      if (!item.id) menu.addSeparator();
      else menu.addAction(QString::fromLatin1(item.text))->setData(item.id);
    }
    if (QAction* a = menu.exec(QCursor::pos())) chosen = a->data().toUInt();
  }
  // A null ui asks for the command to be carried out, not for its state.
  if (chosen) OnCmdMsg(chosen, nullptr);
}

void CQVXBrowserView::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  // No layout places the control, so each resize has to stretch it over the view.
  m_browser->setGeometry(rect());
}

void CQVXBrowserView::focusInEvent(QFocusEvent* event) {
  CView::focusInEvent(event);
  m_browser->setFocus();
}
