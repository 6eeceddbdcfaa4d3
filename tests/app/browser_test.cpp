#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QKeyEvent>

#include "app/browser_frame.h"
#include "app/browser_view.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "fake_web_engine.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/placement.h"
#include "platform/ui/toolbar.h"
#include "platform/web/help_window.h"
#include "platform/web/store_address.h"
#include "platform/web/web_browser.h"
#include "res/command_ids.h"

namespace {
// The file dialogs answer with a chosen path and remember where they started.
class BrowserApp : public CQVX20App {
public:
  // Logs the request before answering. The tests here leave answer empty, so they check only the
  // filter and starting folder that were asked for.
  CString AskOpenFileName(const char* filter, const CString& folder) override {
    asked.push_back({filter, folder});
    return answer;
  }
  struct Asked {
    CString filter, folder;
  };
  std::vector<Asked> asked;
  CString answer;
};

// Runs one application per test. Members are destroyed in reverse order, so app must stay declared
// after dir and web, which it uses while it lives.
class BrowserTest : public ::testing::Test {
protected:
  // The profile path comes before WriteProfileInt, so that the value lands in the temporary file.
  // The driver and the modal hook must be in place before InitInstance; the hook ends any dialog
  // with IDCANCEL, so that none waits for a user.
  void SetUp() override {
    SetMidiDriver(midi);
    SetProfilePath(dir.filePath("profile.ini").toStdString());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    WriteProfileInt("Tip", "StartUp", 1);
    CDialog::s_modalHook = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    app = std::make_unique<BrowserApp>();
    app->SetCommandLine({"/n"});
    ASSERT_TRUE(app->InitInstance());
  }
  void TearDown() override {
    // The application goes first, while the driver, profile and hooks it ran with are still set.
    // Pending events run next, before those are cleared.
    app.reset();
    QApplication::processEvents();
    CDialog::s_modalHook = nullptr;
    CQVXBrowserView::s_trackMenu = nullptr;
    SetProfilePath("");
    SetMidiDriver(nullptr);
  }
  CMainFrame& Frame() { return *app->GetMainFrame(); }
  CQVXBrowserFrame* Browser() { return Frame().GetBrowserFrame(); }
  // Gives the control created last. It is null until a browser has been opened, so call this only
  // after that; a reopened browser has a new control with its own empty counts.
  FakeWebControl& Control() { return *web.last; }
  // The last address the browser was sent to, as the engine sees it.
  QString LastLoad() { return web.last && !web.last->loads.empty() ? web.last->loads.back().toString() : QString(); }
  // Finds a button by command id, whatever its position. The browser must be open, since its bar
  // is used without a check.
  QAction* Button(UINT id) {
    CToolBarEx* bar = Browser()->GetShortcutBar();
    return bar->GetItemAction(bar->CommandToIndex(id));
  }

  QTemporaryDir dir;
  // Its constructor installs it as the engine, so it is already in place when SetUp starts the
  // application.
  FakeWebEngine web;
  std::unique_ptr<BrowserApp> app;
  std::shared_ptr<CCaptureMidiDriver> midi =
      std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>(1));
};
}  // namespace

// The rows differ in extension, letter case and folder. A lesson in "Temp" has its folder
// remembered, while one in "temp", "Temporary Lessons" or the system's temporary folder does not,
// yet all of them become recent files. HTML pages are shown but leave neither trace.
TEST_F(BrowserTest, OpeningByKindGoesToTheBrowserAndRemembersRealFolders) {
  const QString tmp = QDir::tempPath();
  const struct {
    QString path;
    bool opened;
    QString address;  // what the browser is sent ("" none)
    QString lessons;  // "File Locations"/"Lessons" afterwards
    bool recent;
  } cases[] = {
      {"/home/u/Temp/a.pqn", true, "mk:@MSITStore:/home/u/Temp/a.pqn::/StartPage.htm", "/home/u/Temp", true},
      {"/home/u/temp/b.pqn", true, "mk:@MSITStore:/home/u/temp/b.pqn::/StartPage.htm", "", true},
      {"/d/Temporary Lessons/c.chm", true, "mk:@MSITStore:/d/Temporary Lessons/c.chm::/StartPage.htm", "", true},
      {tmp + "/d.pqn", true, "mk:@MSITStore:" + tmp + "/d.pqn::/StartPage.htm", "", true},
      {"/l/GUITAR.PQN", true, "mk:@MSITStore:/l/GUITAR.PQN::/StartPage.htm", "/l", true},
      {"/l/x y#1.Chm", true, "mk:@MSITStore:/l/x y#1.Chm::/StartPage.htm", "/l", true},
      {"/l/page.html", true, "/l/page.html", "", false},
      {"/l/page.HTM", true, "/l/page.HTM", "", false},
      {"/l/notes.txt", false, "", "", false},
      {"/l/noextension", false, "", "", false},
  };
  for (const auto& c : cases) {
    // The stored folder and the recent files are cleared for each row, so that a value left by the
    // row before cannot satisfy the checks. The recent list is copied first because the loop
    // removes entries from it.
    DeleteProfileKey("File Locations", "Lessons");
    std::vector<CString> before = app->GetRecentFiles();
    for (const CString& f : before) app->RemoveFromRecentFileList(f);
    CDocument* result = app->OpenDocumentFile(c.path.toStdString().c_str());
    EXPECT_EQ(result != nullptr, c.opened) << c.path.toStdString();
    if (c.opened) {
      // Success without a document is reported by one fixed non-null marker, which callers can
      // tell from the null of a failed open.
      EXPECT_EQ(result, CQVX20App::OpenedWithoutDocument());
    }
    std::vector<QUrl> sent;
    if (Browser()) sent = Control().loads;
    if (c.address.isEmpty()) {
      EXPECT_TRUE(!Browser() || sent.empty() || LastLoad() != c.address) << c.path.toStdString();
    } else {
      ASSERT_NE(Browser(), nullptr);
      // The rows hold the address as the program writes it, while the browser keeps the engine's
      // form, so the expected value goes through the same conversion.
      EXPECT_EQ(Browser()->GetBrowserView()->GetWebBrowser()->GetLastUrl(),
                qvx::web::EngineUrlForAddress(c.address))
          << c.path.toStdString();
    }
    EXPECT_EQ(QString::fromStdString(GetProfileString("File Locations", "Lessons")), c.lessons) << c.path.toStdString();
    // The emptiness test guards the index. As the list was cleared above, a first entry equal to
    // the path can only come from this open.
    EXPECT_EQ(!app->GetRecentFiles().empty() && app->GetRecentFiles()[0] == c.path.toStdString(), c.recent)
        << c.path.toStdString();
  }
  // One browser window served them all.
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 1);
}

TEST_F(BrowserTest, SongsRememberTheirFolderUnlessTemporary) {
  const struct {
    const char* folder;
    bool remembered;
  } cases[] = {{"Temp", true}, {"temp", false}, {"My Temporary Songs", false}, {"songs", true}};
  for (const auto& c : cases) {
    DeleteProfileKey("File Locations", "Tablature");
    QString folder = dir.filePath(c.folder);
    QDir().mkpath(folder);
    QString song = folder + "/s.gxw";
    // A saved new song to open again.
    CDocument* doc = app->OnFileNewDocument();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->OnSaveDocument(song.toStdString().c_str()));
    // Closed before it is opened again, because naming a song that is still open would only bring
    // its window forward.
    doc->OnCloseDocument();
    ASSERT_TRUE(app->OpenDocumentFile(song.toStdString().c_str())) << c.folder;
    // The test folder itself lies in the temporary folder on most machines.
    bool expected = c.remembered && CQVX20App::IsRememberedFolder(dir.path().toStdString());
    // Where the fixture's own folder is not a remembered one, the second condition is false and
    // every row expects no stored folder: "songs" gives true && false.
    EXPECT_EQ(GetProfileString("File Locations", "Tablature") == folder.toStdString(), expected) << c.folder;
    app->CloseAllDocuments();
  }
}

TEST_F(BrowserTest, ToolbarButtonsAndTheirStates) {
  ASSERT_TRUE(Frame().OnBrowser());
  CToolBarEx* bar = Browser()->GetShortcutBar();
  // Zeros are separators; the other values are the command ids in bar order.
  const UINT ids[] = {33012, 33013, 33011, 0, 33064, 0, 33015, 33009, 0, 33008, 33056};
  ASSERT_EQ(bar->GetCount(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(bar->GetItemID(i), ids[i]) << i;
    if (ids[i]) {
      // kButtonTexts is indexed by bar position, separators included: Open is the fourth button
      // but has index 4.
      EXPECT_EQ(bar->GetItemAction(i)->text(), CQVXBrowserFrame::kButtonTexts[i]) << i;
    }
  }
  EXPECT_EQ(Button(33011)->statusTip(), "Stops the browser");
  EXPECT_EQ(Button(33064)->statusTip(), "Open a guitar lesson");
  EXPECT_EQ(Button(33015)->toolTip(), "Startup Page");
  // Back and Fwd follow the control's events: 1 forward, 2 back, others ignored.
  const struct {
    long command;
    bool enable;
    bool back, forward;
  } events[] = {
      {0, false, false, false},  // the start: both disabled
      {2, true, true, false},    {1, true, true, true},    {3, false, true, true},
      {-1, false, true, true},   {2, false, false, true},  {1, false, false, false},
  };
  // The rows build on each other, since the state carries over. Enabling 2 and then 1 turns both
  // buttons on, 3 and -1 change nothing, and the last two rows turn Back and then Fwd off. Command
  // 0 sends no event and checks the starting state.
  for (const auto& e : events) {
    if (e.command) Control().onCommandStateChange(e.command, e.enable);
    Browser()->UpdateButtons();
    EXPECT_EQ(Button(33012)->isEnabled(), e.back) << e.command << " " << e.enable;
    EXPECT_EQ(Button(33013)->isEnabled(), e.forward) << e.command << " " << e.enable;
    EXPECT_EQ(Browser()->GetBrowserView()->IsBackEnabled(), e.back);
  }
  for (UINT id : {33011u, 33064u, 33015u, 33009u, 33008u, 33056u}) EXPECT_TRUE(Button(id)->isEnabled()) << id;
  // The buttons act on the control; Open reaches the application's Open Lesson.
  Control().onCommandStateChange(1, true);
  // The table above ended with both directions disabled, so both are enabled again before the
  // buttons are triggered.
  Control().onCommandStateChange(2, true);
  Button(33012)->trigger();
  Button(33013)->trigger();
  Button(33011)->trigger();
  EXPECT_EQ(Control().backs, 1);
  EXPECT_EQ(Control().forwards, 1);
  EXPECT_EQ(Control().stops, 1);
  Button(33064)->trigger();
  ASSERT_EQ(app->asked.size(), 1u);
  EXPECT_EQ(app->asked[0].filter, "Lesson Files (*.pqn);;All Files (*)");
  // This test stores no Lessons folder, and the dialog is expected to start in the program's own
  // lessons folder.
  EXPECT_EQ(app->asked[0].folder, gProgramDir + "lessons");
  Button(33015)->trigger();
  EXPECT_EQ(LastLoad(), QUrl::fromLocalFile(QString::fromStdString(gProgramDir + "startup/welcome.htm")).toString());
  Button(33056)->trigger();
  EXPECT_EQ(LastLoad(), QString(kMakerWebServer) + "/qvx20/Hlp/frames.htm");
}

TEST_F(BrowserTest, AddressBoxListsEveryEnteredAddressAndAChoiceNavigatesOnce) {
  ASSERT_TRUE(Frame().OnBrowser());
  QComboBox* box = Browser()->GetAddressBox();
  EXPECT_EQ(box->count(), 0);
  // Opening the browser may already have loaded a page, so loads are counted from here.
  std::size_t loads = Control().loads.size();
  for (const char* typed : {"www.example.com", "www.example.com", ""}) {
    box->lineEdit()->setText(typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &enter);
  }
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0), "");
  EXPECT_EQ(box->itemText(1), "www.example.com");
  EXPECT_EQ(box->itemText(2), "www.example.com");
  ASSERT_EQ(Control().loads.size(), loads + 3);
  EXPECT_EQ(Control().loads[loads].toString(), "http://www.example.com");
  EXPECT_EQ(LastLoad(), "about:blank");
  // Choosing an entry from the list: one navigation, the list unchanged.
  box->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
  // itself.
  emit box->activated(1);
  EXPECT_EQ(Control().loads.size(), loads + 4);
  EXPECT_EQ(LastLoad(), "http://www.example.com");
  EXPECT_EQ(box->count(), 3);
}

TEST_F(BrowserTest, ShortcutMenuGoesToTheMakersPages) {
  ASSERT_TRUE(Frame().OnBrowser());
  const struct {
    UINT chosen;
    QString load;  // "" no navigation
  } cases[] = {
      {35080, QString(kMakerWebServer) + "/qvx20/WhatsNew/index.htm"},
      {35074, QString(kMakerWebServer)},
      {35075, QString(kMakerWebServer) + "/qvx20"},
      {35077, QString(kMakerWebServer) + "/qvx20/lessons/"},
      {35078, QString(kMakerWebServer) + "/qvx20/help/"},
      {35079, QString(kMakerWebServer) + "/qvx20/updates/user_updates.htm"},
      {0, ""},  // dismissed
  };
  // The hook's lambda captures nothing, so the items it receives and the id it returns pass
  // through statics.
  static std::vector<CQVXBrowserView::MenuItem> shown;
  static UINT choice;
  // Takes the place of the popup menu: it records the items and returns the chosen id at once,
  // with 0 for a dismissed menu.
  CQVXBrowserView::s_trackMenu = [](const std::vector<CQVXBrowserView::MenuItem>& items) {
    shown = items;
    return choice;
  };
  for (const auto& c : cases) {
    choice = c.chosen;
    std::size_t loads = Control().loads.size();
    Button(33008)->trigger();
    ASSERT_EQ(shown.size(), 10u);
    if (c.load.isEmpty()) {
      EXPECT_EQ(Control().loads.size(), loads);
    } else {
      ASSERT_EQ(Control().loads.size(), loads + 1) << c.chosen;
      EXPECT_EQ(LastLoad(), QUrl(c.load).toString()) << c.chosen;
    }
  }
  // Zeros are separators, so the ten items hold seven commands. Songs is checked only here, by
  // position and text, and is not chosen above.
  const UINT order[] = {35080, 0, 35074, 35075, 0, 35076, 35077, 0, 35078, 35079};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(shown[i].id, order[i]) << i;
  EXPECT_STREQ(shown[5].text, "&Songs");
}

TEST_F(BrowserTest, HelpTopicsByContext) {
  const struct {
    unsigned context;
    const char* topic;
  } cases[] = {{0x840, "html/lesson_module.htm"},
               {0x20000, "html/page_view.htm"},
               {0x20081, "html/scroll_view.htm"},
               {0x200E2, "html/chord_library.htm"},
               {0x12345, ""}};
  // A context without a topic gives an empty string.
  for (const auto& c : cases) EXPECT_EQ(CQVX20App::HelpTopic(c.context), c.topic) << c.context;
  // Without the help file, Help says so.
  gProgramDir = (dir.path() + "/").toStdString();
  {
    // Collects the message box instead of showing it. The program folder now points at the
    // temporary one, which has no help file, so one message and no help window are expected.
    CCapturingMessageBox boxes;
    app->WinHelp(0x840, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The help file " + gProgramDir + "QVX20.chm could not be found.");
    EXPECT_EQ(GetHelpBrowser(), nullptr);
  }
  // The browser's Help opens the lesson topic of the program's help file in the help window.
  gProgramDir = (QCoreApplication::applicationDirPath() + "/../app/").toStdString();
  QString helpFile = QString::fromStdString(gProgramDir + "QVX20.chm");
  ASSERT_TRUE(QFile::exists(helpFile)) << "the help file is built beside the program";
  ASSERT_TRUE(Frame().OnBrowser());
  Button(33009)->trigger();
  ASSERT_NE(GetHelpBrowser(), nullptr);
  QUrl shown = GetHelpBrowser()->GetLastUrl();
  EXPECT_EQ(shown.scheme(), "chm");
  EXPECT_EQ(shown.path(), "/html/lesson_module.htm");
  std::string file;
  // The host of a chm URL is an id for the help file, not its name, so it has to be mapped back to
  // a path.
  ASSERT_TRUE(qvx::web::StoreFileForId(shown.host().toStdString(), file));
  // Canonical paths are compared because gProgramDir contains a ".." step, and the same file can
  // be spelled in two ways.
  EXPECT_EQ(QFileInfo(QString::fromStdString(file)).canonicalFilePath(), QFileInfo(helpFile).canonicalFilePath());
  GetHelpBrowser()->window()->close();
}

TEST_F(BrowserTest, ClosingKeepsThePlacementAndReopeningRestoresIt) {
  ASSERT_TRUE(Frame().OnBrowser());
  Frame().show();
  Browser()->GetSubWindow()->setGeometry(30, 40, 500, 380);
  // Read back rather than assumed, since the window may adjust the geometry it is given.
  QRect placed = Browser()->GetSubWindow()->geometry();
  Browser()->OnClose();
  // Closing finishes through the event loop, so events must run before the frame is expected to be
  // gone.
  QApplication::processEvents();
  EXPECT_EQ(Browser(), nullptr);
  EXPECT_FALSE(GetProfileString("WindowLocs", "Browser").empty());
  ASSERT_TRUE(Frame().OnBrowser());
  EXPECT_EQ(Browser()->GetSubWindow()->geometry(), placed);
}

TEST_F(BrowserTest, FileOpenStartsInTheLessonsFolderWhileTheBrowserIsActive) {
  WriteProfileString("File Locations", "Tablature", "/songs");
  WriteProfileString("File Locations", "Lessons", "/lessons");
  // Asked twice with the same profile: first with no browser open, which gives the Tablature
  // folder, then with the browser active, which gives the Lessons folder.
  app->OnFileOpen();
  ASSERT_TRUE(Frame().OnBrowser());
  app->OnFileOpen();
  ASSERT_EQ(app->asked.size(), 2u);
  EXPECT_EQ(app->asked[0].folder, "/songs");
  EXPECT_EQ(app->asked[1].folder, "/lessons");
  EXPECT_EQ(app->asked[1].filter, "All QVX Files (*.xrc *.gxw *.pqn);;QVX Exercises (*.xrc);;QVX Lesson (*.pqn);;All Files (*)");
  // The web commands' pages, from the one maker address.
  const std::pair<UINT, std::string> pages[] = {
      {cmd::WebSite, kMakerWebServer},
      {cmd::WebQvxPage, std::string(kMakerWebServer) + "/qvx20"},
      {cmd::WebUpdates, std::string(kMakerWebServer) + "/qvx20/updates"},
      {cmd::WebUpdates + 1, ""},
  };
  // The id just past WebUpdates has no page and must give an empty address.
  for (const auto& [id, address] : pages) EXPECT_EQ(CQVX20App::WebSiteAddress(id), address) << id;
}
