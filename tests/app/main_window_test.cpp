// The main window and its song windows: activation and the main title, where new windows
// go, the File menu's recent files, help by F1, the focus after a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "fake_web_engine.h"
#include "model/document.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/web/help_window.h"
#include "platform/web/web_browser.h"
#include "res/command_ids.h"
#include "views/score_view.h"

namespace {
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetMidiDriver(midi);
    SetProfilePath(dir.filePath("profile.ini").toStdString());
    WriteProfileInt("Tip", "StartUp", 0);
    CDialog::s_modalHook = [](CDialog& d) {
      if (d.GetTemplateId() == CStartupDlg::IDD) d.EndDialog(IDCANCEL);
    };
    Start({});
  }
  void Start(std::vector<std::string> args) {
    app.reset();
    QApplication::processEvents();
    app = std::make_unique<CQVX20App>();
    app->SetCommandLine(std::move(args));
    ASSERT_TRUE(app->InitInstance());
    Frame().activateWindow();
    QApplication::processEvents();
    QObject::connect(Area(), &QMdiArea::subWindowActivated, [this](QMdiSubWindow*) { ++activations; });
  }
  void TearDown() override {
    app.reset();
    QApplication::processEvents();
    CDialog::s_modalHook = nullptr;
    SetProfilePath("");
    SetMidiDriver(nullptr);
  }
  CMainFrame& Frame() { return *app->GetMainFrame(); }
  QMdiArea* Area() { return Frame().GetMdiArea(); }
  CChildFrame* ActiveSong() { return dynamic_cast<CChildFrame*>(Frame().MDIGetActive()); }
  std::string SaveSong(const char* name) {
    CQVX20Doc doc;
    doc.OnNewDocument();
    std::string path = dir.filePath(name).toStdString();
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
    return path;
  }
  // Opens a song file and lets the windows settle.
  CChildFrame* Open(const std::string& path) {
    EXPECT_TRUE(app->OpenDocumentFile(path.c_str()));
    QApplication::processEvents();
    return ActiveSong();
  }
  // Ctrl+Tab as the keyboard gives it: the press, then Ctrl let go.
  void CtrlTab() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(Area()->activeSubWindow(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(Area()->activeSubWindow(), &release);
    QApplication::processEvents();
  }
  // The File menu as it shows when opened: its item texts, "-" for a separator.
  QStringList OpenFileMenu() {
    QMenu* file = Frame().menuBar()->actions().front()->menu();
    emit file->aboutToShow();
    QStringList texts;
    for (QAction* a : file->actions()) texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
  }
  // Every song window lies wholly inside the main window's client area.
  void ExpectAllInside() {
    const QRect client(QPoint(0, 0), Area()->viewport()->size());
    for (QMdiSubWindow* sub : Area()->subWindowList())
      EXPECT_TRUE(client.contains(sub->geometry())) << sub->windowTitle().toStdString() << " at "
                                                     << sub->x() << "," << sub->y() << " " << sub->width() << "x"
                                                     << sub->height() << " in " << client.width() << "x" << client.height();
  }
  bool AnyMaximized() {
    for (QMdiSubWindow* sub : Area()->subWindowList())
      if (sub->isMaximized()) return true;
    return false;
  }

  // F1 where no window takes it: at the main window itself.
  void PressF1(QWidget* at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, modifiers);
    QApplication::sendEvent(at, &press);
  }
  QString HelpShown() { return GetHelpBrowser() ? GetHelpBrowser()->GetLastUrl().path() : QString("(none)"); }

  QTemporaryDir dir;
  FakeWebEngine web;
  int activations = 0;  // changes of the active song window
  std::unique_ptr<CQVX20App> app;
  std::shared_ptr<CCaptureMidiDriver> midi = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1));
};
}  // namespace

TEST_F(MainWindowTest, AMaximisedSongSwitchedWithCtrlTabAndTiledIsActivatedOncePerChange) {
  CChildFrame* a = Open(SaveSong("a.gxw"));
  CChildFrame* b = Open(SaveSong("b.gxw"));
  ASSERT_TRUE(a && b && a != b);
  ASSERT_EQ(ActiveSong(), b);
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - b.gxw");
  // Its maximise button: the title names the song once, as the maximised window shows it.
  b->GetSubWindow()->showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - [b.gxw]");

  activations = 0;
  CtrlTab();
  EXPECT_EQ(ActiveSong(), a);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(a->GetSubWindow()->isMaximized());
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - [a.gxw]");
  EXPECT_TRUE(a->isAncestorOf(QApplication::focusWidget()));

  // Window > Tile: both come back to their normal state, the active song stays.
  Frame().SendCommand(cmd::WindowTileHorz);
  QApplication::processEvents();
  EXPECT_EQ(ActiveSong(), a);
  EXPECT_LE(activations, 1);
  EXPECT_FALSE(AnyMaximized());
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - a.gxw");
}

TEST_F(MainWindowTest, NewOpenAndReopenWhileASongIsMaximisedActivateTheirWindowOnce) {
  CChildFrame* a = Open(SaveSong("a.gxw"));
  const std::string bPath = SaveSong("b.gxw");
  a->GetSubWindow()->showMaximized();
  QApplication::processEvents();

  activations = 0;
  Frame().SendCommand(cmd::FileNew);
  QApplication::processEvents();
  CChildFrame* fresh = ActiveSong();
  ASSERT_NE(fresh, a);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - [Tablature 1]");

  activations = 0;
  CChildFrame* b = Open(bPath);
  ASSERT_NE(b, fresh);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(b->GetSubWindow()->isMaximized());
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - [b.gxw]");

  // An open song named again only comes forward.
  activations = 0;
  EXPECT_EQ(Open(dir.filePath("a.gxw").toStdString()), a);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - [a.gxw]");
  EXPECT_EQ(app->GetOpenDocuments().size(), 3u);

  // Restored: the title names the song itself.
  a->GetSubWindow()->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(Frame().windowTitle(), "QVX20 - a.gxw");
}

TEST_F(MainWindowTest, TheRecentFilesStayTogetherAboveExitHoweverOftenTheMenuOpens) {
  Open(SaveSong("a.gxw"));
  const QString a = dir.filePath("a.gxw");
  QStringList menu = OpenFileMenu();
  ASSERT_GE(menu.size(), 3);
  EXPECT_EQ(menu.mid(menu.size() - 3), (QStringList{"&1 " + a, "-", "E&xit"}));
  // Two more songs saved under new names (Save As, the command line) between openings.
  app->AddToRecentFileList(Utf8ToCp1252(dir.filePath("b.gxw").toStdString()));
  app->AddToRecentFileList(Utf8ToCp1252(dir.filePath("c.gxw").toStdString()));
  const QStringList tail = {"&1 " + dir.filePath("c.gxw"), "&2 " + dir.filePath("b.gxw"), "&3 " + a, "-", "E&xit"};
  for (int opening = 0; opening < 3; ++opening) {
    menu = OpenFileMenu();
    EXPECT_EQ(menu.mid(menu.size() - 5), tail) << opening;
    EXPECT_EQ(menu.count("E&xit"), 1);
  }
}

TEST_F(MainWindowTest, NewSongWindowsAreCascadedInsideTheClientArea) {
  std::vector<QPoint> corners;
  for (int i = 0; i < 5; ++i) {
    Frame().SendCommand(cmd::FileNew);
    QApplication::processEvents();
    ExpectAllInside();
    corners.push_back(ActiveSong()->GetSubWindow()->pos());
  }
  // Each one a step further down and right, so every title bar shows.
  for (std::size_t i = 1; i < corners.size(); ++i) {
    EXPECT_GT(corners[i].x(), corners[i - 1].x()) << i;
    EXPECT_EQ(corners[i].x(), corners[i].y()) << i;
  }
  // A song window larger than the client area was closed last: the next one fits.
  WriteProfileString("WindowLocs", "TabFrame", "0,1,-300,-200,2700,2200");
  CChildFrame* big = Open(SaveSong("big.gxw"));
  // As large as the area lets it be (the area's scroll bars may come and go meanwhile).
  const QSize size = big->GetSubWindow()->size();
  EXPECT_GT(size.width(), Area()->viewport()->width() - 50);
  EXPECT_GT(size.height(), Area()->viewport()->height() - 50);
  ExpectAllInside();
}

TEST_F(MainWindowTest, ASongNamedOnTheCommandLineIsPlacedInsideTheRestoredMainWindow) {
  const std::string song = SaveSong("start.gxw");
  WriteProfileString("WindowLocs", "MainFrm", "0,1,20,20,820,620");
  WriteProfileString("WindowLocs", "TabFrame", "0,1,0,0,1000,700");
  Start({song});
  ASSERT_EQ(Frame().GetChildFrames().size(), 1u);
  EXPECT_EQ(Frame().size(), QSize(800, 600));
  ExpectAllInside();
  // Reopened after it was closed, it is inside again.
  ActiveSong()->OnClose();
  QApplication::processEvents();
  Open(song);
  ExpectAllInside();
}

TEST_F(MainWindowTest, F1ShowsTheHelpOfTheActiveFrameWithoutTheEnginesPageMenu) {
  gProgramDir = (QCoreApplication::applicationDirPath() + "/../app/").toStdString();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(gProgramDir + "QVX20.chm"))) << "the help file is built beside the program";
  ASSERT_EQ(Frame().GetChildFrames().size(), 0u);
  // No song open: the help file's default topic.
  PressF1(&Frame());
  ASSERT_NE(GetHelpBrowser(), nullptr);
  EXPECT_EQ(HelpShown(), "/");
  EXPECT_EQ(GetHelpBrowser()->GetControl()->Widget()->contextMenuPolicy(), Qt::PreventContextMenu);
  // Shift+F1 and the help finder likewise, with no song.
  for (UINT id : {ID_CONTEXT_HELP, ID_HELP_FINDER, ID_DEFAULT_HELP}) {
    GetHelpBrowser()->Navigate("about:blank");
    Frame().SendCommand(id);
    EXPECT_EQ(HelpShown(), "/") << id;
  }
  // A song window's help is the score's topic, from wherever F1 reaches the main window.
  Open(SaveSong("a.gxw"));
  PressF1(&Frame());
  EXPECT_EQ(HelpShown(), "/html/scroll_view.htm");
  GetHelpBrowser()->window()->close();
  QApplication::processEvents();
}

TEST_F(MainWindowTest, AfterAModalDialogTheWindowThatHadTheFocusHasItAgain) {
  CChildFrame* a = Open(SaveSong("a.gxw"));
  a->GetScoreView()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &Frame());
  // Dialogs really shown, one over the other, each closed from inside its own loop.
  CDialog::s_modalHook = nullptr;
  CDialog outer(0, &Frame());
  QWidget* activeInOuter = nullptr;
  QTimer::singleShot(50, &outer, [&] {
    QLineEdit* edit = new QLineEdit(&outer);
    edit->setFocus();
    CDialog inner(0, &outer);
    QTimer::singleShot(50, &inner, [&] { inner.EndDialog(IDOK); });
    inner.DoModal();
    QApplication::processEvents();
    activeInOuter = QApplication::activeWindow();
    outer.EndDialog(IDOK);
  });
  outer.DoModal();
  QApplication::processEvents();
  EXPECT_EQ(activeInOuter, &outer);
  // The main window is active again, so its Ctrl shortcuts work, and the score has the keys.
  EXPECT_EQ(QApplication::activeWindow(), &Frame());
  EXPECT_EQ(QApplication::focusWidget(), a->GetScoreView());
}
