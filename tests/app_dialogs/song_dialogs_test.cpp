/*
 * Runs the song's dialogs and property sheets without a user and checks what they leave behind. A
 * test first installs a hook that plays the user's part, then sends a command to the document or
 * calls the dialog's function directly. The hook must be in place before that call, because the
 * dialog runs inside it. Inside, the hook fills in controls and presses a button; afterwards the
 * test compares the document, a global or the profile with what OK, Cancel or refused input should
 * give.
 */
#include <QCheckBox>
#include <QListWidget>

#include "app/app_song_services.h"
#include "dialogs/settings_sheets.h"
#include "dialogs/song_info_pages.h"
#include "dialogs/track_dialogs.h"
#include "model/tab_track.h"
#include "dialogs/settings_fixture.h"

namespace {
class SongDialogsTest : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    InstallAppSongServices();
  }
  void Run(UINT id) { ASSERT_TRUE(doc.OnCmdMsg(id, nullptr)); }
  void OnDialog(std::function<void(CDialog&)> f) { CDialog::s_modalHook = std::move(f); }
  static std::vector<CString> Lines(QWidget* list) {
    std::vector<CString> out;
    for (int i = 0; i < GetCount(list); ++i) out.push_back(GetItemText(list, i));
    return out;
  }
};
using I = CPPageInfo;
}  // namespace

TEST_F(SongDialogsTest, SelectTrackListsEveryTrackAndPicksOne) {
  ASSERT_TRUE(doc.OnCmdMsg(cmd::TrackAdd, nullptr));
  doc.GetTrack(1)->SetName("");
  doc.SetCurrentTrack(1);
  OnDialog([&](CDialog& d) {
    QWidget* list = d.GetDlgItem(CSelectTrackDlg::IDC_TRACKS);
    // A row is the one-based track number, a space and the name, so the track with an empty name
    // still gets its row, ending in the space.
    EXPECT_EQ(Lines(list), (std::vector<CString>{"1 Track 1", "2 "}));
    EXPECT_EQ(GetCurSel(list), 1);
    Pick(list, 0);
    // No button is pressed: the double click alone must accept row 0 and turn the current track
    // from 1 to 0.
    emit qobject_cast<QListWidget*>(list)->itemDoubleClicked(qobject_cast<QListWidget*>(list)->item(0));
  });
  Run(cmd::TrackSelect);
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 0);
  // Without a selection OK keeps the index; Cancel changes nothing.
  int track = 1;
  OnDialog([&](CDialog& d) {
    SetCurSel(d.GetDlgItem(CSelectTrackDlg::IDC_TRACKS), -1);
    d.PressButton(IDOK);
  });
  EXPECT_TRUE(RunSelectTrackDialog(doc, &track));
  EXPECT_EQ(track, 1);
  OnDialog([&](CDialog& d) {
    Pick(d.GetDlgItem(CSelectTrackDlg::IDC_TRACKS), 0);
    d.PressButton(IDCANCEL);
  });
  EXPECT_FALSE(RunSelectTrackDialog(doc, &track));
  EXPECT_EQ(track, 1);
}

TEST_F(SongDialogsTest, TemposListsTheSongTempoAndItsChangesReadOnly) {
  EXPECT_EQ(CTemposDialog::InitialTempoLine(100.0f), "Start: 100.00 bpm");
  // A change is given as a factor of the song tempo: 1.5 times 100 makes the 150.00 shown, with
  // the factor repeated in brackets.
  EXPECT_EQ(CTemposDialog::TempoChangeLine(1920, 1.5f, 100.0f), "Tick 1920: 150.00 bpm (1.50 x tempo)");
  OnDialog([&](CDialog& d) {
    EXPECT_EQ(Lines(d.GetDlgItem(CTemposDialog::IDC_TEMPOS)), (std::vector<CString>{"Start: 100.00 bpm"}));
    EXPECT_FALSE(d.GetDlgItem(CTemposDialog::IDC_NEW)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(CTemposDialog::IDC_DELETE)->isEnabled());
    EXPECT_EQ(d.GetDlgItem(IDCANCEL), nullptr);
    d.PressButton(IDOK);
  });
  Run(cmd::Tempos);
  EXPECT_FALSE(doc.IsModified());
}

// No field is edited, yet OK must mark the information as changed; Cancel in the next test leaves
// that mark off. The texts have to come back as they went in, including the CR LF pair inside the
// description.
TEST_F(SongDialogsTest, FileInformationOkKeepsTheTextsAndMarksTheSongChanged) {
  doc.GetPerformanceNotesText()->SetText("Swing");
  doc.SetCreatorText("Me");
  doc.SetInfoText("Info");
  doc.SetDescriptionText("Line 1\r\nLine 2");
  OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(s.windowTitle(), "File Information");
    EXPECT_EQ(Text(Item(s, 0, I::IDC_TITLE)), "Title");
    EXPECT_EQ(Text(Item(s, 0, I::IDC_NOTES)), "Swing");
    s.PressButton(IDOK);
  });
  Run(cmd::FileInformation);
  EXPECT_TRUE(doc.IsInfoChanged());
  EXPECT_EQ(doc.GetTitleText()->GetText(), "Title");
  EXPECT_EQ(doc.GetAuthorText()->GetText(), "John Doe");
  EXPECT_EQ(doc.GetPerformanceNotesText()->GetText(), "Swing");
  EXPECT_EQ(doc.GetCreatorText(), "Me");
  EXPECT_EQ(doc.GetInfoText(), "Info");
  EXPECT_EQ(doc.GetDescriptionText(), "Line 1\r\nLine 2");
}

TEST_F(SongDialogsTest, FileInformationAppliesEditsAndCancelChangesNothing) {
  OnSheet([&](CPropertySheet& s) {
    Type(Item(s, 0, I::IDC_TITLE), "Blues in A");
    Type(Item(s, 0, I::IDC_INFO), "(c) 2026");
    // Shows that the sheet noticed the edits, so the old title found after Cancel means they were
    // dropped, not that they never arrived.
    EXPECT_TRUE(s.IsApplyEnabled());
    s.PressButton(IDCANCEL);
  });
  Run(cmd::FileInformation);
  EXPECT_EQ(doc.GetTitleText()->GetText(), "Title");
  EXPECT_FALSE(doc.IsInfoChanged());
  OnSheet([&](CPropertySheet& s) {
    Type(Item(s, 0, I::IDC_TITLE), "Blues in A");
    Type(Item(s, 0, I::IDC_INFO), "(c) 2026");
    s.PressButton(IDOK);
  });
  Run(cmd::FileInformation);
  EXPECT_EQ(doc.GetTitleText()->GetText(), "Blues in A");
  EXPECT_EQ(doc.GetInfoText(), "(c) 2026");
  // Nothing went to the defaults: that page was never shown.
  EXPECT_EQ(GetProfileString("Settings", "Title", "(none)"), "(none)");
}

TEST_F(SongDialogsTest, DefaultInfoGoesToTheProfileAndIntoNewSongs) {
  OnSheet([&](CPropertySheet& s) {
    ASSERT_TRUE(s.SetActivePage(1));
    EXPECT_EQ(Text(Item(s, 1, CDefaultInfoPage::IDC_TITLE)), "Title");
    EXPECT_EQ(Text(Item(s, 1, CDefaultInfoPage::IDC_AUTHOR)), "John Doe");
    Type(Item(s, 1, CDefaultInfoPage::IDC_AUTHOR), "Jane Roe");
    Type(Item(s, 1, CDefaultInfoPage::IDC_CREATOR), "QVX");
    s.PressButton(IDOK);
  });
  Run(cmd::FileInformation);
  EXPECT_EQ(GetProfileString("Settings", "Author"), "Jane Roe");
  EXPECT_EQ(GetProfileString("Settings", "Creator"), "QVX");
  // The fallback "(none)" would come back if the key were missing, so the empty result proves that
  // OK writes blank fields as well.
  EXPECT_EQ(GetProfileString("Settings", "Desc", "(none)"), "");
  EXPECT_EQ(doc.GetAuthorText()->GetText(), "John Doe");  // this song keeps its own
  CQVX20Doc next;
  // Starting a new document reads the stored defaults, which is how the author typed above reaches
  // a song that never had the sheet open.
  ASSERT_TRUE(next.OnNewDocument());
  EXPECT_EQ(next.GetAuthorText()->GetText(), "Jane Roe");
  EXPECT_EQ(next.GetCreatorText(), "QVX");
}

TEST_F(SongDialogsTest, NoteLengthControlTakesEffectAndIsKept) {
  gLengthControl = 1;
  OnSheet([&](CPropertySheet& s) {
    auto* box = qobject_cast<QCheckBox*>(Item(s, 0, CPPageOptions::IDC_LENGTH_CONTROL));
    EXPECT_TRUE(box->isChecked());
    box->click();
    s.PressButton(IDCANCEL);
  });
  RunOptionsSheet(nullptr, {&gLengthControl});
  EXPECT_EQ(gLengthControl, 1);
  // Getting the fallback of -1 shows that the key does not exist: Cancel left both the variable
  // and the profile alone.
  EXPECT_EQ(GetProfileInt("Settings", "Length Control", -1), -1);
  OnSheet([&](CPropertySheet& s) {
    qobject_cast<QCheckBox*>(Item(s, 0, CPPageOptions::IDC_LENGTH_CONTROL))->click();
    s.PressButton(IDOK);
  });
  RunOptionsSheet(nullptr, {&gLengthControl});
  EXPECT_EQ(gLengthControl, 0);
  EXPECT_EQ(GetProfileInt("Settings", "Length Control", -1), 0);
  // The global outlives this test, so it is set back to 1 for tests that run later in the same
  // process.
  gLengthControl = 1;
}

TEST_F(SongDialogsTest, PlaybackSettingsHoldTheInstrumentPage) {
  OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(s.windowTitle(), "Playback Settings");
    ASSERT_EQ(s.GetPageCount(), 1);
    Pick(Item(s, 0, CInstrumentPage::IDC_PROGRAMS), 25);
    s.PressButton(IDOK);
  });
  Run(cmd::DocumentSettings);
  EXPECT_EQ(doc.GetCurrentTrack()->GetProgram(), 25);
}

TEST_F(SongDialogsTest, PageInformationChecksTheStaveCountAndFollowsThePageNumber) {
  doc.EnsureLayout();
  ASSERT_GE(doc.GetPageCount(), 1);
  CQVXPage* last = doc.GetPage(doc.GetPageCount() - 1);
  const int before = last->GetStaveCount();
  using E = CPPagePageEdit;
  OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(Text(Item(s, 0, E::IDC_STAVES)), CString::Formatted("%d", before));
    Type(Item(s, 0, E::IDC_STAVES), "21");
    // The limit is 20, so 21 brings up the message and leaves the sheet open. The second OK, with
    // 0 as the lowest allowed count, is the one that goes through.
    s.PressButton(IDOK);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter an integer between 0 and 20.");
    Type(Item(s, 0, E::IDC_STAVES), "0");
    s.PressButton(IDOK);
  });
  RunPageInformationSheet(doc, 50);  // above the page count: the last page
  EXPECT_EQ(last->GetStaveCount(), 0);
  // A new page number shows that page's count, so Apply does not carry one page's count to another.
  last->SetStaveCount(7);
  OnSheet([&](CPropertySheet& s) {
    Type(Item(s, 0, E::IDC_STAVES), "3");
    // Page 9 resolves to the last page, whose count of 7 replaces the 3 typed just before. OK then
    // leaves 7 there; the 3 must not be carried over to that page.
    Type(Item(s, 0, E::IDC_PAGE), "9");
    EXPECT_EQ(Text(Item(s, 0, E::IDC_STAVES)), "7");
    s.PressButton(IDOK);
  });
  RunPageInformationSheet(doc, 1);
  EXPECT_EQ(last->GetStaveCount(), 7);
}
