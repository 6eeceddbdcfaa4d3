/*
 * Runs the chord library window against real files in a temporary folder, with file dialogs, modal
 * dialogs and message boxes answered by hooks. The fixture puts a standard library of three chords
 * and a user library of two in that folder, so a chord count tells which one is loaded. The
 * profile remembers the last library under Files/ChordLibrary, and a newly opened window starts
 * from that entry or else from the standard library. Answers must be in place before the command
 * that asks for them.
 */
#include "dialogs/chord_library_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>

#include "dialogs/chord_library_wnd.h"
#include "platform/core/data_files.h"
#include "platform/core/file.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/resources.h"

namespace {
// Serialises through the library's own Write, so the bytes are what a saved file holds and a test
// can damage them on purpose.
std::vector<std::uint8_t> LibraryBytes(std::initializer_list<const char*> names) {
  CChordLibrary lib;
  for (const char* n : names) {
    auto c = std::make_unique<CQVXChord>();
    c->SetName(n);
    lib.AddChord(std::move(c));
  }
  return lib.Write();
}

class ChordLibraryWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // The dialog resources are shared by the process, so they are loaded only if an earlier test
    // has not done so.
    if (!CResources::Get().GetDialog(CChordLibraryDlg::IDD)) CResources::Get().LoadFolder(":/res/ui");
    ASSERT_TRUE(dir.isValid());
    standard = Path("QvxStandard.clb");
    SafeSaveFile(standard, LibraryBytes({"C", "G", "Am"}));
    mine = Path("mine.clb");
    SafeSaveFile(mine, LibraryBytes({"E", "D"}));
    // Sends the search for the standard library to the temporary folder. This has to happen before
    // a window is opened.
    qvx::OverrideDataFolders(std::vector<std::string>{dir.path().toStdString() + "/"});
    // A profile of its own: tests of this folder run side by side in other processes.
    SetProfilePath(Path("profile.ini"));
  }
  // These settings are static and outlive the fixture. The profile path has to be dropped before
  // the temporary folder it points into is removed with the fixture's members.
  void TearDown() override {
    SetProfilePath("");
    CChordLibraryDlg::s_fileDialogHook = nullptr;
    CDialog::s_modalHook = nullptr;
    qvx::OverrideDataFolders(std::nullopt);
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // A window as the main frame opens it.
  std::unique_ptr<CChordLibraryDlg> Open() {
    auto dlg = std::make_unique<CChordLibraryDlg>();
    dlg->Create();
    return dlg;
  }
  // Stands in for the file dialog until the next Answer. The argument is ignored, so open, append
  // and save as all get the same path; an empty path means the user cancelled.
  void Answer(std::string path) {
    CChordLibraryDlg::s_fileDialogHook = [path](bool) { return path; };
  }

  QTemporaryDir dir;
  std::string standard, mine;
};
}  // namespace

TEST_F(ChordLibraryWindow, OpensTheStandardLibraryWithItsLists) {
  auto dlg = Open();
  EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 3);
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Chord Library (" + standard + ")");
  auto* roots = qobject_cast<QListWidget*>(dlg->GetDlgItem(CChordLibraryDlg::IDC_ROOTS));
  ASSERT_NE(roots, nullptr);
  EXPECT_EQ(roots->count(), 18);
  EXPECT_EQ(roots->item(3)->text(), "D-");
  // No root is chosen at first, so the grid is not narrowed to one.
  EXPECT_EQ(roots->currentRow(), -1);
  auto* family = qobject_cast<QComboBox*>(dlg->GetDlgItem(CChordLibraryDlg::IDC_FAMILY));
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->currentText(), "All");
  // Choosing root A shows only Am.
  roots->setCurrentRow(14);
  // Changing the row is enough to refilter the grid. Of C, G and Am, one has the root A.
  EXPECT_EQ(dlg->GetGrid()->GetShown().size(), 1u);
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(ChordLibraryWindow, AppendThenCloseAsksToSave) {
  auto dlg = Open();
  Answer(mine);
  dlg->OnCommand(cmd::LibraryAppend);
  // Append adds the two chords of the second file to the three already there, and keeps the window
  // on the standard library.
  EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 5);
  EXPECT_TRUE(dlg->GetGrid()->IsModified());
  CCapturingMessageBox boxes;
  // Cancel, then Yes (refused: OK), then No.
  boxes.answers = {IDCANCEL, IDYES, IDOK, IDNO};
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the question has been asked and answered by
  // the next line.
  QApplication::sendEvent(dlg.get(), &escape);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Changes have been made to this library. Do you want to save it?");
  EXPECT_TRUE(dlg->isVisible());
  // Yes on the standard library: refused, the window stays.
  dlg->OnClose();
  // This close raised two boxes, the question answered Yes and then the refusal answered OK, so
  // the last one is checked.
  EXPECT_EQ(boxes.shown.back().text, "You cannot make changes to the standard chord library.");
  EXPECT_TRUE(dlg->isVisible());
  dlg->OnClose();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(GetProfileString("WindowLocs", "ChordLib").empty());
}

// New and Open each ask first, and Cancel must stop both. The file answer is already set for the
// cancelled Open, so ignoring the Cancel would load the user's library and change the count from 3
// to 2. The third answer, No, lets the same command through.
TEST_F(ChordLibraryWindow, NewAndOpenAskBeforeDroppingChanges) {
  auto dlg = Open();
  dlg->GetGrid()->SetModified();
  CCapturingMessageBox boxes;
  boxes.answers = {IDCANCEL, IDCANCEL, IDNO};
  dlg->OnCommand(cmd::LibraryNew);
  Answer(mine);
  dlg->OnCommand(cmd::LibraryOpen);
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 3);
  dlg->OnCommand(cmd::LibraryOpen);
  EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 2);
  EXPECT_EQ(dlg->GetFileName(), mine);
  EXPECT_EQ(GetProfileString("Files", "ChordLibrary"), mine);
  // A cancelled file dialog changes nothing.
  Answer("");
  dlg->OnCommand(cmd::LibraryOpen);
  EXPECT_EQ(dlg->GetFileName(), mine);
}

TEST_F(ChordLibraryWindow, AFileThatDoesNotLoadIsNotRemembered) {
  auto dlg = Open();
  CCapturingMessageBox boxes;
  const std::string bad = Path("bad.clb");
  SafeSaveFile(bad, {1, 2, 3, 4, 5, 6});
  Answer(bad);
  dlg->OnCommand(cmd::LibraryOpen);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The library could not be opened.");
  EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 3);
  // The path is stored after a successful load, so a bad file does not become the library of the
  // next start.
  EXPECT_TRUE(GetProfileString("Files", "ChordLibrary").empty());
}

TEST_F(ChordLibraryWindow, AFailedOpenKeepsTheFileAndSaveStillGoesThere) {
  std::vector<std::uint8_t> truncated = LibraryBytes({"A", "B"});
  // One missing byte at the end is enough to make the file damaged.
  truncated.pop_back();
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool exists;
  } cases[] = {
      {"random bytes", {0x7A, 0x13, 0xC4, 0x01, 0x99, 0x5E, 0x20, 0xFF}, true},
      {"empty file", {}, true},
      {"damaged version 2", truncated, true},
      {"missing file", {}, false},
  };
  for (const auto& c : cases) {
    // The previous case left the user's library in the profile. Without this the next window would
    // not start from the standard one.
    DeleteProfileKey("Files", "ChordLibrary");
    auto dlg = Open();
    const std::string bad = Path("bad.clb");
    // The previous case's file has to go, or the missing file would exist.
    QFile::remove(QString::fromStdString(bad));
    if (c.exists) SafeSaveFile(bad, c.bytes);
    CCapturingMessageBox boxes;
    // From the standard library: Save is still refused after the failed open.
    Answer(bad);
    dlg->OnCommand(cmd::LibraryOpen);
    ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
    EXPECT_EQ(dlg->GetFileName(), standard) << c.what;
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Chord Library (" + standard + ")") << c.what;
    EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 3) << c.what;
    dlg->OnCommand(cmd::FileSave);
    EXPECT_EQ(boxes.shown.back().text, "You cannot make changes to the standard chord library.") << c.what;
    // From a library of the user's: Save writes that one and leaves the bad file alone.
    Answer(mine);
    dlg->OnCommand(cmd::LibraryOpen);
    Answer(bad);
    dlg->OnCommand(cmd::LibraryOpen);
    EXPECT_EQ(dlg->GetFileName(), mine) << c.what;
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Chord Library (" + mine + ")") << c.what;
    EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 2) << c.what;
    // There is no click before this: the delete relies on the grid having a chord selected after
    // the library was opened.
    dlg->GetGrid()->OnCommand(cmd::ChordDelete);
    dlg->OnCommand(cmd::FileSave);
    EXPECT_FALSE(dlg->GetGrid()->IsModified()) << c.what;
    if (c.exists) EXPECT_EQ(ReadFileBytes(bad), c.bytes) << c.what;
    else EXPECT_FALSE(FileExists(bad)) << c.what;
    CChordLibrary saved;
    // Reads the file back from disk, so the check covers what Save wrote and not what the grid
    // holds.
    ASSERT_EQ(saved.ReadLibraryFile(mine, true), CChordLibrary::ReadResult::Read) << c.what;
    EXPECT_EQ(saved.GetChordCount(), 1) << c.what;
    EXPECT_EQ(GetProfileString("Files", "ChordLibrary"), mine) << c.what;
    dlg->OnClose();
    // Save has reduced this file to one chord, and the next case expects two again.
    SafeSaveFile(mine, LibraryBytes({"E", "D"}));
  }
}

TEST_F(ChordLibraryWindow, ALibraryThatDoesNotReadAtStartIsNotSavedOver) {
  const std::string bad = Path("bad.clb");
  const std::vector<std::uint8_t> bytes = {0x7A, 0x13, 0xC4, 0x01, 0x99, 0x5E};
  SafeSaveFile(bad, bytes);
  WriteProfileString("Files", "ChordLibrary", bad);
  // In place before the window opens, so that a message raised during the load is captured.
  CCapturingMessageBox boxes;
  auto dlg = Open();
  // With no file name kept, Save has to ask for one and cannot write over the file that failed to
  // load.
  EXPECT_EQ(dlg->GetFileName(), "");
  EXPECT_EQ(dlg->windowTitle().toStdString(), CChordLibraryDlg::kCaption);
  dlg->GetGrid()->SetModified();
  // Save asks where to; cancelled, nothing is written.
  Answer("");
  dlg->OnCommand(cmd::FileSave);
  EXPECT_EQ(ReadFileBytes(bad), bytes);
}

TEST_F(ChordLibraryWindow, SaveAsFollowsTheNewFileAndReopens) {
  auto dlg = Open();
  CChordLibraryWnd* grid = dlg->GetGrid();
  grid->resize(320, 300);
  grid->ClickAt(QPoint(5, 5));
  // Copying a chord opens a modal dialog; the hook presses OK in it, so it has to be set first.
  CDialog::s_modalHook = [](CDialog& d) { d.PressButton(IDOK); };
  grid->OnCopyChord();
  const std::string copy = Path("copy.clb");
  Answer(copy);
  dlg->OnCommand(cmd::FileSaveAs);
  // Saving clears the modified mark, so the close below has nothing to ask.
  EXPECT_FALSE(grid->IsModified());
  EXPECT_EQ(dlg->GetFileName(), copy);
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Chord Library (" + copy + ")");
  EXPECT_EQ(GetProfileString("Files", "ChordLibrary"), copy);
  dlg->OnClose();
  auto again = Open();
  // The new window finds the copy through the profile: three chords plus the copied one.
  EXPECT_EQ(again->GetGrid()->Library().GetChordCount(), 4);
  EXPECT_EQ(again->GetFileName(), copy);
}

TEST_F(ChordLibraryWindow, LibrariesUnderAnyNameSaveOpenAndComeBackFromTheProfile) {
  for (const char* name : {"Dossier été/ü.clb", "Аккорды/мои.clb", "和弦/我的.clb"}) {
    const QString qpath = dir.filePath(QString::fromUtf8(name));
    // The names include a folder, which must exist before Save As can create the file.
    QDir().mkpath(QFileInfo(qpath).path());
    const std::string path = qpath.toStdString();
    DeleteProfileKey("Files", "ChordLibrary");
    auto dlg = Open();
    Answer(path);
    dlg->OnCommand(cmd::FileSaveAs);
    EXPECT_TRUE(QFileInfo(qpath).isFile()) << name;
    EXPECT_EQ(dlg->windowTitle(), "Chord Library (" + qpath + ")") << name;
    // The profile file holds the path itself.
    EXPECT_EQ(QSettings(QString::fromStdString(GetProfilePath()), QSettings::IniFormat).value("Files/ChordLibrary").toString(), qpath)
        << name;
    dlg->OnClose();
    auto again = Open();
    EXPECT_EQ(again->GetFileName(), path) << name;
    EXPECT_EQ(again->GetGrid()->Library().GetChordCount(), 3) << name;
    again->OnClose();
  }
}

TEST_F(ChordLibraryWindow, MenuDeleteReachesTheGrid) {
  auto dlg = Open();
  dlg->GetGrid()->resize(320, 300);
  dlg->GetGrid()->ClickAt(QPoint(5, 5));
  // The command goes to the window, which has to pass it on to the grid where the chord was
  // clicked.
  dlg->OnCommand(cmd::ChordDelete);
  EXPECT_EQ(dlg->GetGrid()->Library().GetChordCount(), 2);
  EXPECT_TRUE(dlg->GetGrid()->IsModified());
}
