// Paths whose names hold letters beyond ASCII: songs, lessons and the command line keep the
// system's own bytes from the dialog or argument to the file, the titles, the recent-file
// list and the profile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include "app/browser_frame.h"
#include "app/browser_view.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "dialogs/midi_file_dialogs.h"
#include "fake_web_engine.h"
#include "model/document.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/action_cmd_ui.h"
#include "platform/ui/dialog.h"
#include "platform/web/store_address.h"
#include "platform/web/web_browser.h"
#include "res/command_ids.h"

namespace {
struct Name {
  const char* what;
  const char* folder;  // "" for none
  const char* file;    // without its extension
};
const Name kNames[] = {
    {"accented folder and file", "Dossier été", "ü"},
    {"accent in the file name", "", "fugueü"},
    {"Cyrillic", "Песни", "песня"},
    {"CJK", "歌曲", "练习曲"},
};

// Each test gets its own temporary folder for the songs, the profile and the data folder. Members
// are destroyed in reverse order, so app goes before web, profile and dir; TearDown resets it
// earlier still. A new member that the application uses belongs above app.
class SystemPathsTest : public ::testing::Test {
protected:
  // The profile path and the data folder are set here, before any application exists, because
  // Start builds and initialises one that may read them at once.
  void SetUp() override {
    SetMidiDriver(midi);
    profile = dir.filePath("profile.ini").toStdString();
    SetProfilePath(profile);
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    // Every modal dialog is ended with IDCANCEL, so a test never waits for a user.
    CDialog::s_modalHook = [](CDialog& d) { d.EndDialog(IDCANCEL); };
  }
  // The application goes first, while the driver, the profile and the hooks are still in place,
  // and pending events run before the hooks are cleared.
  void TearDown() override {
    app.reset();
    QApplication::processEvents();
    // The hook set by the song test refers to variables of that test's loop, so it must not
    // outlive the test.
    g_fileDialogHook = nullptr;
    CDialog::s_modalHook = nullptr;
    SetProfilePath("");
    SetMidiDriver(nullptr);
  }
  // The old application is destroyed before the new one is made: a plain assignment from
  // make_unique would have both alive for a moment. A failed start is reported by EXPECT because
  // ASSERT cannot be used in a function that returns a value. A reference from an earlier Start is
  // dead after the next one.
  CQVX20App& Start(std::vector<std::string> args = {"/n"}) {
    app.reset();
    app = std::make_unique<CQVX20App>();
    app->SetCommandLine(std::move(args));
    EXPECT_TRUE(app->InitInstance());
    return *app;
  }
  CMainFrame& Frame() { return *app->GetMainFrame(); }
  // The path of a name with the extension, its folder made.
  std::string PathOf(const Name& n, const char* extension) {
    // The literals are decoded as UTF-8 and toStdString encodes them as UTF-8 again, so the result
    // holds the bytes of the literals. For the second name and ".gxw" that is the temporary folder
    // plus "/fugueü.gxw".
    QString folder = dir.path();
    if (*n.folder) folder += "/" + QString::fromUtf8(n.folder);
    QDir().mkpath(folder);
    return (folder + "/" + QString::fromUtf8(n.file) + extension).toStdString();
  }
  // What the profile file itself holds under a key.
  QString ProfileValue(const char* key) { return QSettings(QString::fromStdString(profile), QSettings::IniFormat).value(key).toString(); }
  // The File menu's first recent-file entry as the menu shows it.
  QString FirstRecentItem() {
    // The entries are refreshed first, as the menu has not been opened here and could still hold
    // older texts.
    Frame().UpdateRecentFileItems(Frame().menuBar());
    for (QAction* a : Frame().menuBar()->findChildren<QAction*>())
      if (ActionCommandId(a) == cmd::RecentFileFirst) return a->text();
    // With no such entry the text is empty, which no expected text equals, so the comparison fails
    // instead of crashing.
    return {};
  }

  QTemporaryDir dir;
  std::string profile;
  FakeWebEngine web;
  std::unique_ptr<CQVX20App> app;
  std::shared_ptr<CCaptureMidiDriver> midi =
      std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>(1));
};
}  // namespace

TEST_F(SystemPathsTest, SongsSaveOpenAndAreListedUnderTheirOwnNames) {
  // One application serves all the names, so from the second name on the recent-file list already
  // has entries and each song has to move to its head.
  Start();
  for (const Name& n : kNames) {
    const std::string path = PathOf(n, ".gxw");
    const QString file = QString::fromUtf8(n.file) + ".gxw";
    CCapturingMessageBox boxes;
    // Save As from the program's own file dialog.
    auto* doc = dynamic_cast<CQVX20Doc*>(app->OnFileNewDocument());
    ASSERT_NE(doc, nullptr);
    // Stands in for the user's choice in the file dialog. It refers to this round's path, and the
    // next round replaces it before saving.
    g_fileDialogHook = [&](const FileRequest&, QString& chosen) {
      chosen = QString::fromStdString(path);
      return true;
    };
    doc->OnCmdMsg(cmd::FileSaveAs, nullptr);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isFile()) << n.what;
    EXPECT_EQ(doc->GetPathName(), path) << n.what;
    // The saved document is closed so that the open below starts from the file and not from a
    // document still on screen.
    doc->OnCloseDocument();

    // Opened again, it shows its name in both titles and heads the recent-file list.
    CDocument* again = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(again, nullptr) << n.what;
    EXPECT_TRUE(boxes.shown.empty()) << n.what << ": " << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(again->GetTitle(), file.toStdString()) << n.what;
    ASSERT_NE(Frame().MDIGetActive(), nullptr);
    EXPECT_EQ(Frame().MDIGetActive()->windowTitle(), file) << n.what;
    EXPECT_TRUE(Frame().windowTitle().endsWith(" - " + file)) << n.what << ": " << Frame().windowTitle().toStdString();
    ASSERT_FALSE(app->GetRecentFiles().empty());
    EXPECT_EQ(app->GetRecentFiles()[0], path) << n.what;
    EXPECT_EQ(FirstRecentItem(), "&1 " + QString::fromStdString(path)) << n.what;

    // The profile holds the path itself, and gives it back to the next start.
    EXPECT_EQ(ProfileValue("Recent File List/File1"), QString::fromStdString(path)) << n.what;
    // Reads the list again from the profile, so the check below covers the way back from the file
    // as well as the list in memory.
    app->LoadStdProfileSettings(8);
    ASSERT_FALSE(app->GetRecentFiles().empty());
    EXPECT_EQ(app->GetRecentFiles()[0], path) << n.what;
    // With nothing open, the single document counted below can only come from the recent-file
    // command.
    app->CloseAllDocuments();
    app->OnCmdMsg(cmd::RecentFileFirst, nullptr);
    ASSERT_EQ(app->GetOpenDocuments().size(), 1u) << n.what;
    EXPECT_EQ(app->GetOpenDocuments()[0]->GetPathName(), path) << n.what;
    app->CloseAllDocuments();
  }
}

TEST_F(SystemPathsTest, TheCommandLineNamesASongByItsOwnBytes) {
  for (const Name& n : kNames) {
    const std::string path = PathOf(n, ".gxw");
    // This first application only writes the song. Start(args) below destroys it, so the second
    // one begins with no document and must find the song through its argument.
    Start();
    CDocument* song = app->OnFileNewDocument();
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(song->OnSaveDocument(path.c_str())) << n.what;
    // The program name is dropped: two entries go in and one comes out.
    const std::vector<std::string> args = CWinApp::CommandLineArguments({"QVX20", QString::fromStdString(path)});
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], path) << n.what;
    // Capturing starts after the song is saved, so a box in the list belongs to the start with the
    // argument.
    CCapturingMessageBox boxes;
    Start(args);
    EXPECT_TRUE(boxes.shown.empty()) << n.what << ": " << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    ASSERT_EQ(app->GetOpenDocuments().size(), 1u) << n.what;
    EXPECT_EQ(app->GetOpenDocuments()[0]->GetPathName(), path) << n.what;
    EXPECT_EQ(Frame().MDIGetActive()->windowTitle(), QString::fromUtf8(n.file) + ".gxw") << n.what;
  }
}

TEST_F(SystemPathsTest, LessonsOpenUnderTheirOwnNamesAndTheirFolderIsKept) {
  Start();
  // A name without a folder gets "x", so the second one becomes "/lessons/x/fugueü.pqn". The test
  // creates none of these files; it checks only the address, the titles' bytes in the profile and
  // the folder.
  for (const Name& n : kNames) {
    // Any folder under the temporary one is forgotten: these lie beside it.
    const std::string path = "/lessons/" + std::string(*n.folder ? n.folder : "x") + "/" + n.file + ".pqn";
    const QString qpath = QString::fromStdString(path);
    // A lesson opens in the browser frame and has no document, so a special value tells success
    // apart from a null result.
    ASSERT_EQ(app->OpenDocumentFile(path.c_str()), CQVX20App::OpenedWithoutDocument()) << n.what;
    ASSERT_NE(Frame().GetBrowserFrame(), nullptr);
    EXPECT_EQ(Frame().GetBrowserFrame()->GetBrowserView()->GetWebBrowser()->GetLastUrl(),
              qvx::web::EngineUrlForAddress("mk:@MSITStore:" + qpath + "::/StartPage.htm"))
        << n.what;
    // The host part of the browser's URL is an id for the lesson file. Turning it back must give
    // the same bytes, or the engine would look for a file of another name.
    std::string stored;
    ASSERT_TRUE(qvx::web::StoreFileForId(
        Frame().GetBrowserFrame()->GetBrowserView()->GetWebBrowser()->GetLastUrl().host().toStdString(), stored));
    EXPECT_EQ(stored, path) << n.what;
    // Only the folder is kept here, "/lessons/x" for the second name, while the recent-file list
    // holds the full path.
    EXPECT_EQ(ProfileValue("File Locations/Lessons"), QFileInfo(qpath).path()) << n.what;
    EXPECT_EQ(ProfileValue("Recent File List/File1"), qpath) << n.what;
  }
}
