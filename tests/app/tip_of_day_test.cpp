/*
 * Checks how the tip dialog picks its text, remembers its place and keeps the start-up choice.
 * Constructing a dialog reads one tip, and the "Tip" section of the profile carries the position
 * and the file's time stamp to the next dialog. Tests therefore write tips.txt first and then open
 * dialogs one after another, each continuing from the last. The current directory, profile path,
 * data folders and modal hook are shared by the whole process, so the fixture redirects them
 * before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/tip_of_day_dialog.h"
#include "platform/core/data_files.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/resources.h"

namespace {
class TipOfDayTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The resources stay loaded for the whole process, so only the first test that finds the
    // dialog missing loads them.
    if (!CResources::Get().GetDialog(CTipOfDayDialog::IDD)) CResources::Get().LoadFolder(":/res/ui");
    SetProfilePath(dir.filePath("profile.ini").toStdString());
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The program's own tips stay out of the way unless a test names a folder.
    qvx::OverrideDataFolders(std::vector<std::string>{});
  }
  // The current directory is changed back before the member dir is destroyed and its folder
  // removed. For the data folders nullopt lifts the override, whereas the empty list in SetUp
  // means that there are none.
  void TearDown() override {
    CDialog::s_modalHook = nullptr;
    qvx::OverrideDataFolders(std::nullopt);
    QDir::setCurrent(previousDir);
    SetProfilePath("");
  }
  // The file is opened without text translation, so "\r\n" and "\n" reach the disk as written and
  // byte positions can be worked out from the string.
  void WriteTips(const std::string& text) {
    QFile f(dir.filePath("tips.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  // The tip of one opening of the dialog.
  std::string NextOpening() {
    // The dialog is never run: the constructor already holds the tip, and the position is in the
    // profile by the time the function returns.
    CTipOfDayDialog dlg;
    return dlg.m_strTip;
  }

  QTemporaryDir dir;
  QString previousDir;
};
}  // namespace

TEST_F(TipOfDayTest, EachOpeningShowsTheNextTipLineAndWrapsAround) {
  // Lines that start with a semicolon, space, tab or line end are passed over, including the bare
  // "\r\n". That leaves three tips, so the fourth opening meets the end of the file and starts
  // again with "A". Each tip keeps its own line end.
  WriteTips("; a comment\n blank first\n\ttab first\n\nA\r\n\r\nSecond tip\n;x\nThird\n");
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(NextOpening());
  EXPECT_EQ(seen, (std::vector<std::string>{"A\r\n", "Second tip\n", "Third\n", "A\r\n", "Second tip\n"}));
  EXPECT_EQ(GetProfileString("Tip", "TimeStamp"), FileCreationTimeText("tips.txt"));
}

TEST_F(TipOfDayTest, ANewTimeStampStartsOverAndTheSameKeepsThePosition) {
  WriteTips("One\nTwo\nThree\n");
  EXPECT_EQ(NextOpening(), "One\n");
  EXPECT_EQ(NextOpening(), "Two\n");
  // Without this line the next opening would give "Three". The "Two" that follows shows that the
  // file's real stamp was stored again; otherwise every opening would start over.
  WriteProfileString("Tip", "TimeStamp", "Mon Jan 01 00:00:00 1990");  // another file's
  EXPECT_EQ(NextOpening(), "One\n");
  EXPECT_EQ(NextOpening(), "Two\n");
}

TEST_F(TipOfDayTest, MissingEmptyLongAndUnreadableFiles) {
  {
    CTipOfDayDialog dlg;  // no tips.txt
    EXPECT_FALSE(dlg.IsFileOpen());
    EXPECT_EQ(dlg.m_strTip, "Tips file does not exist in the prescribed directory");
    CDialog::s_modalHook = [](CDialog& d) { EXPECT_FALSE(d.GetDlgItem(CTipOfDayDialog::IDC_NEXTTIP)->isEnabled()); };
    dlg.DoModal();
  }
  // Getting the default back shows that no position was stored when there was no file.
  EXPECT_EQ(GetProfileInt("Tip", "FilePos", -7), -7);

  WriteTips("; nothing but comments\n\n   \n");
  // A file without a single tip must end in an empty text and not in an endless search after
  // wrapping round.
  EXPECT_EQ(NextOpening(), "");

  // A line of 1500 characters comes in pieces of 999 (the file is rewritten within the
  // same second, so the position is cleared by hand).
  WriteTips(std::string(1500, 'x') + "\nLast\n");
  DeleteProfileKey("Tip", "FilePos");
  EXPECT_EQ(NextOpening(), std::string(999, 'x'));
  // The second piece starts in the middle of the line: 1500 - 999 leaves 501 characters, and only
  // this piece carries the line end.
  EXPECT_EQ(NextOpening(), std::string(501, 'x') + "\n");
  EXPECT_EQ(NextOpening(), "Last\n");

  CCapturingMessageBox boxes;
  WriteProfileInt("Tip", "FilePos", -5);
  // The stamp has to match the file, or the bad position would be dropped for a fresh start and
  // the read error would not occur.
  WriteProfileString("Tip", "TimeStamp", FileCreationTimeText("tips.txt"));
  EXPECT_EQ(NextOpening(), "");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Trouble reading the tips file");
}

TEST_F(TipOfDayTest, CloseStoresTheCheckBoxEscStoresNothing) {
  WriteTips("Tip\n");
  const struct {
    // The stored value is the reverse of the box: 0 or an absent key shows it checked, 1 shows it
    // clear.
    int stored;    // "Tip"/"StartUp" before; -1 absent
    bool checked;  // as the user leaves the box
    bool close;    // Close, else Esc
    int expected;
  } cases[] = {
      {-1, false, true, 1}, {0, true, true, 0}, {1, true, true, 0}, {0, false, false, 0}, {1, true, false, 1},
  };
  for (const auto& c : cases) {
    // Removes what the previous case left, so that -1 really means an absent key.
    DeleteProfileKey("Tip", "StartUp");
    if (c.stored >= 0) WriteProfileInt("Tip", "StartUp", c.stored);
    CTipOfDayDialog dlg;
    EXPECT_EQ(dlg.m_bStartup != 0, c.stored <= 0);
    CDialog::s_modalHook = [&](CDialog& d) {
      auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(CTipOfDayDialog::IDC_STARTUP));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->isChecked(), c.stored <= 0);
      box->setChecked(c.checked);
      // When the hook returns without pressing a button, DoModal gives IDCANCEL, which plays the
      // part of Esc.
      if (c.close) d.PressButton(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), c.close ? IDOK : IDCANCEL);
    EXPECT_EQ(GetProfileInt("Tip", "StartUp", 0), c.expected) << c.stored << c.checked << c.close;
  }
}

TEST_F(TipOfDayTest, NextTipShowsTheFollowingTipAndThePositionIsKept) {
  WriteTips("First\nSecond\nThird\n");
  {
    CTipOfDayDialog dlg;
    CDialog::s_modalHook = [](CDialog& d) {
      auto* tip = qobject_cast<QLabel*>(d.GetDlgItem(CTipOfDayDialog::IDC_TIPSTRING));
      ASSERT_NE(tip, nullptr);
      // The label shows the tip without its line end, while m_strTip keeps it.
      EXPECT_EQ(tip->text(), "First");
      d.PressButton(CTipOfDayDialog::IDC_NEXTTIP);
      EXPECT_EQ(tip->text(), "Second");
    };
    dlg.DoModal();
    EXPECT_EQ(dlg.m_strTip, "Second\n");
  }
  // "First\n" has 6 bytes and "Second\n" has 7, so the third tip starts at 13.
  EXPECT_EQ(GetProfileInt("Tip", "FilePos", 0), 13);
  EXPECT_EQ(NextOpening(), "Third\n");
}

TEST(TipTimeStamp, ClassicCalendarText) {
  QTemporaryDir dir;
  QFile f(dir.filePath("t.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QString text = QString::fromStdString(FileCreationTimeText(dir.filePath("t.txt").toLocal8Bit().constData()));
  EXPECT_TRUE(QRegularExpression("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$")
                  .match(text)
                  .hasMatch())
      << text.toStdString();
  // A missing file gives an empty text and no error.
  EXPECT_EQ(FileCreationTimeText(dir.filePath("missing").toLocal8Bit().constData()), "");
}

// Without tips in the current directory the program's own file is read.
TEST_F(TipOfDayTest, TheProgramsOwnTipsWhenTheCurrentDirectoryHasNone) {
  QTemporaryDir data;
  QFile f(data.filePath("tips.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Shipped tip\n");
  f.close();
  // The folder is given with its closing slash. It lies apart from the current directory, so the
  // second half can show that a tips.txt there comes first.
  qvx::OverrideDataFolders(std::vector<std::string>{data.path().toStdString() + "/"});
  EXPECT_EQ(NextOpening(), "Shipped tip\n");
  WriteTips("Own tip\n");
  EXPECT_EQ(NextOpening(), "Own tip\n");
}
