/*
 * Checks the settings, instrument and tuning pages of a track by opening them with a command while
 * a hook plays the user, then reading the track again. The track holds staff positions as negative
 * twips but the page shows hundredths of an inch, so a shown value is less exact than the stored
 * one. A field left alone must therefore keep its stored number, while an edited one is written as
 * converted. The tuning tests also cover how string notes, frets, presets and tune-down depend on
 * each other.
 */
#include <QCheckBox>

#include "app/app_song_services.h"
#include "dialogs/instrument_page.h"
#include "dialogs/track_settings_page.h"
#include "dialogs/tuning_page.h"
#include "model/event.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/archive.h"
#include "dialogs/settings_fixture.h"

namespace {
using P = CPPageTrackSettings;
using T = CTuningPage;

class TrackPagesTest : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    InstallAppSongServices();
  }
  CTabTrack& Track() { return *dynamic_cast<CTabTrack*>(doc.GetCurrentTrack()); }
  void RunTrackSettings() { ASSERT_TRUE(doc.OnCmdMsg(cmd::TrackSettings, nullptr)); }
  void RunSetTuning() { ASSERT_TRUE(doc.OnCmdMsg(cmd::SetTuning, nullptr)); }
};
}  // namespace

TEST(TrackSettingsPage, StaffPositionsConvertBetweenTwipsAndHundredths) {
  // An inch is 1440 twips or 100 hundredths, and the sign turns over. Fractions are cut off: 900 *
  // 100 / 1440 = 62.5 becomes 62, and 892 gives 61.94, which becomes 61.
  const struct {
    int twips, hundredths;
  } down[] = {{-900, 62}, {-892, 61}, {-1800, 125}, {0, 0}, {-1440, 100}, {144, -10}};
  for (const auto& c : down) EXPECT_EQ(P::TwipsToHundredths(c.twips), c.hundredths) << c.twips;
  // The way back cuts off too: 62 * 1440 / 100 = 892.8 gives -892, and 300 comes out even at
  // -4320.
  const struct {
    int hundredths, twips;
  } up[] = {{62, -892}, {162, -2332}, {137, -1972}, {300, -4320}, {0, 0}};
  for (const auto& c : up) EXPECT_EQ(P::HundredthsToTwips(c.hundredths), c.twips) << c.hundredths;
  // The staff word keeps the top as signed 14 bits beside its flags.
  CStaffWord w(CStaffWord::kShownBit | CStaffWord::kStemsBit);
  // -8192 and 8191 are the ends of a signed 14-bit number, and -1 sets all 14 bits. A negative
  // offset must not spill its sign into the flags beside it, and a new offset must not keep bits
  // of the one before.
  for (int offset : {-900, -8192, 8191, 0, -1}) {
    w.SetOffset(offset);
    EXPECT_EQ(w.GetOffset(), offset);
    EXPECT_TRUE(w.IsShown() && w.AreStemsShown());
  }
}

TEST_F(TrackPagesTest, OkWithoutChangesKeepsTheTrackExactly) {
  const std::uint32_t notation = Track().GetNotationStaff().GetWord(), tab = Track().GetTabStaff().GetWord();
  const int height = Track().GetHeight();
  ASSERT_EQ(Track().GetNotationStaff().GetOffset(), -900);
  OnSheet([&](CPropertySheet& s) {
    ASSERT_EQ(s.GetPageCount(), 3);
    EXPECT_EQ(s.windowTitle(), "Track Settings");
    EXPECT_EQ(s.GetPage(0)->GetTitle(), "Settings");
    EXPECT_EQ(s.GetPage(1)->GetTitle(), "Instrument");
    EXPECT_EQ(s.GetPage(2)->GetTitle(), "Tuning");
    // The stored -900 twips are 62.5 hundredths, shown as 0.62. Writing that text back would store
    // -892, so the equal staff words after OK prove that an untouched field is not converted back.
    EXPECT_EQ(Text(Item(s, 0, P::IDC_NOTATION_TOP)), "0.62");
    EXPECT_EQ(Text(Item(s, 0, P::IDC_NAME)), "Track 1");
    EXPECT_FALSE(Item(s, 0, P::IDC_TRACK)->isEnabled());
    EXPECT_FALSE(s.IsApplyEnabled());
    ASSERT_TRUE(s.SetActivePage(1));
    ASSERT_TRUE(s.SetActivePage(2));
    s.PressButton(IDOK);
  });
  RunTrackSettings();
  EXPECT_EQ(Track().GetNotationStaff().GetWord(), notation);
  EXPECT_EQ(Track().GetTabStaff().GetWord(), tab);
  EXPECT_EQ(Track().GetHeight(), height);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(TrackPagesTest, SettingsPageAppliesWhatTheUserChanged) {
  CStaffWord notation = Track().GetNotationStaff();
  // The click on the check box further down toggles it, so the staff has to start as shown for
  // that click to switch it off. The laid-out bit is set to see that it is cleared along with it.
  notation.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  Track().SetNotationStaff(notation);
  CStaffWord tab = Track().GetTabStaff();
  tab.SetOffset(P::HundredthsToTwips(162));
  Track().SetTabStaff(tab);
  OnSheet([&](CPropertySheet& s) {
    Type(Item(s, 0, P::IDC_NAME), "Lead");
    Choose(Item(s, 0, P::IDC_CHANNEL), 3);
    Choose(Item(s, 0, P::IDC_CHANNEL_MODE), 1);
    Type(Item(s, 0, P::IDC_VOLUME), "90");
    Choose(Item(s, 0, P::IDC_KEY), 2);  // D
    EXPECT_TRUE(s.IsApplyEnabled());
    // Unchecking "Standard" (tab top 1.62, notation top 0.62) moves the tab staff up.
    qobject_cast<QCheckBox*>(Item(s, 0, P::IDC_SHOW_NOTATION))->click();
    EXPECT_EQ(Text(Item(s, 0, P::IDC_TAB_TOP)), "0.62");
    EXPECT_EQ(Text(Item(s, 0, P::IDC_HEIGHT)), "1.37");
    // Apply has already written the track, so the Cancel after it only closes the sheet, and the
    // values checked below must still be there.
    s.PressButton(ID_APPLY_NOW);
    EXPECT_FALSE(s.IsApplyEnabled());
    s.PressButton(IDCANCEL);
  });
  RunTrackSettings();
  EXPECT_EQ(Track().GetName(), "Lead");
  EXPECT_EQ(Track().GetFirstChannel(), 3);
  EXPECT_EQ(Track().GetSingleChannel(), 1);
  EXPECT_EQ(Track().GetVolume(), 90);
  EXPECT_FALSE(Track().GetNotationStaff().IsShown());
  EXPECT_FALSE(Track().GetNotationStaff().IsLaidOut());
  // The tab staff gets -892, not the -900 that the notation staff starts with, because the value
  // comes from the hundredths: 62 * 14.4 = 892.8, cut off. In the same way a height of 1.37 gives
  // -1972.
  EXPECT_EQ(Track().GetTabStaff().GetOffset(), -892);
  EXPECT_EQ(Track().GetHeight(), -1972);
  EXPECT_EQ(doc.GetBarKeySignature(0)->GetKeyIndex(), 2);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(TrackPagesTest, PositionSpinsStopAtZeroAndThreeInches) {
  OnSheet([&](CPropertySheet& s) {
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(s, 0, P::IDC_NOTATION_SPIN));
    ASSERT_NE(spin, nullptr);
    // A click is one hundredth. From 0.62, 62 clicks reach zero and the other 8 must do nothing;
    // of the 310 upward, 300 reach the top and 10 are ignored. The single click back then gives
    // 2.99 at once, so ignored clicks are not saved up.
    for (int i = 0; i < 70; ++i) spin->Click(false);
    EXPECT_EQ(Text(Item(s, 0, P::IDC_NOTATION_TOP)), "0.00");
    for (int i = 0; i < 310; ++i) spin->Click(true);
    EXPECT_EQ(Text(Item(s, 0, P::IDC_NOTATION_TOP)), "3.00");
    spin->Click(false);
    EXPECT_EQ(Text(Item(s, 0, P::IDC_NOTATION_TOP)), "2.99");
    s.PressButton(IDOK);
  });
  RunTrackSettings();
  EXPECT_EQ(Track().GetNotationStaff().GetOffset(), P::HundredthsToTwips(299));
}

TEST_F(TrackPagesTest, VolumeOutOfRangeKeepsTheSheetOpenAndCancelChangesNothing) {
  OnSheet([&](CPropertySheet& s) {
    Type(Item(s, 0, P::IDC_VOLUME), "200");
    Type(Item(s, 0, P::IDC_NAME), "Changed");
    s.PressButton(IDOK);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter an integer between 0 and 127.");
    // Leaving the page is refused too.
    EXPECT_FALSE(s.SetActivePage(1));
    s.PressButton(IDCANCEL);
  });
  RunTrackSettings();
  EXPECT_EQ(Track().GetVolume(), CTrackBase::kDefaultVolume);
  EXPECT_EQ(Track().GetName(), "Track 1");
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(TrackPagesTest, InstrumentPageListsTheProgramNamesAndSetsTheProgram) {
  OnSheet([&](CPropertySheet& s) {
    ASSERT_TRUE(s.SetActivePage(1));
    QWidget* list = Item(s, 1, CInstrumentPage::IDC_PROGRAMS);
    ASSERT_EQ(GetCount(list), 128);
    EXPECT_EQ(GetItemText(list, 0), "Acoustic Grand Piano");
    EXPECT_EQ(GetCurSel(list), CTrackBase::kDefaultProgram);
    Pick(list, 30);
    EXPECT_TRUE(s.IsApplyEnabled());
    s.PressButton(IDOK);
  });
  RunTrackSettings();
  EXPECT_EQ(Track().GetProgram(), 30);
  // Help is the instrument page's own topic, and only that page has help.
  std::vector<CString> topics;
  CInstrumentPage::s_helpHook = [&](const CString& topic) { topics.push_back(topic); };
  OnSheet([&](CPropertySheet& s) {
    EXPECT_TRUE(s.IsHelpShown());
    EXPECT_FALSE(s.IsHelpEnabled());
    // Help is disabled on the first page, so this press must record nothing; the single topic
    // checked below comes from the second press.
    s.PressButton(ID_HELP);
    ASSERT_TRUE(s.SetActivePage(1));
    EXPECT_TRUE(s.IsHelpEnabled());
    s.PressButton(ID_HELP);
  });
  RunTrackSettings();
  // The hook is static and captures the local list by reference, so it is cleared before the list
  // goes out of scope.
  CInstrumentPage::s_helpHook = nullptr;
  EXPECT_EQ(topics, std::vector<CString>{"html/instrument_page.htm"});
  // Without the file the 128 entries are empty; the program can still be chosen.
  RemoveData("General.ins");
  OnSheet([&](CPropertySheet& s) {
    ASSERT_TRUE(s.SetActivePage(1));
    QWidget* list = Item(s, 1, CInstrumentPage::IDC_PROGRAMS);
    ASSERT_EQ(GetCount(list), 128);
    EXPECT_EQ(GetItemText(list, 5), "");
    Pick(list, 5);
    s.PressButton(IDOK);
  });
  RunTrackSettings();
  EXPECT_EQ(Track().GetProgram(), 5);
}

TEST_F(TrackPagesTest, DropDFromTheListRetunesTheTrackAndRenumbersItsFrets) {
  // A note on the sixth string, fret 3 (G): in drop D it is fret 5.
  ASSERT_EQ(doc.InsertNoteAt(5, 3, 1, CQVX20Doc::kInsertNote, nullptr), 43);
  const CNote2* note = (*doc.GetVoiceEvents(0, 0))[0]->FindNoteOnString(5);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetFret(), 3);
  OnSheet([&](CPropertySheet& s) {
    ASSERT_EQ(s.GetPageCount(), 1);
    QWidget* list = Item(s, 0, T::IDC_TUNINGS);
    EXPECT_EQ(GetItemText(list, 0), "Standard");
    // The track's own tuning: same notes and tune-down ("Half Step Down" has the notes too).
    EXPECT_EQ(GetCurSel(list), 0);
    int dropD = -1;
    for (int i = 0; i < GetCount(list); ++i)
      if (GetItemText(list, i) == "Drop D") dropD = i;
    ASSERT_GE(dropD, 0);
    Pick(list, dropD);
    EXPECT_EQ(Text(Item(s, 0, T::IDC_OFFSET1 + 5)), "-2");
    EXPECT_EQ(Text(Item(s, 0, T::IDC_NOTE1 + 5)), "D");
    EXPECT_EQ(Text(Item(s, 0, T::IDC_NAME)), "Drop D");
    s.PressButton(IDOK);
  });
  RunSetTuning();
  EXPECT_EQ(Track().GetTrackTuning().GetStringNote(5), 38);
  EXPECT_EQ(Track().GetTrackTuning().GetName(), "Drop D");
  EXPECT_EQ(note->GetMidiNote(), 43);
  EXPECT_EQ(note->GetFret(), 5);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(TrackPagesTest, APresetBringsItsNameAndTuneDown) {
  OnSheet([&](CPropertySheet& s) {
    QWidget* list = Item(s, 0, T::IDC_TUNINGS);
    for (int i = 0; i < GetCount(list); ++i)
      if (GetItemText(list, i) == "Half Step Down") Pick(list, i);
    EXPECT_EQ(Text(Item(s, 0, T::IDC_TUNEDOWN)), "-1");
    s.PressButton(IDOK);
  });
  RunSetTuning();
  EXPECT_EQ(Track().GetTrackTuning().GetName(), "Half Step Down");
  EXPECT_EQ(Track().GetTrackTuning().GetTranspose(), -1);
}

TEST_F(TrackPagesTest, StringSpinsShowOffsetAndNoteAndApply) {
  OnSheet([&](CPropertySheet& s) {
    auto* first = dynamic_cast<CSpinButtonCtrl*>(Item(s, 0, T::kStringSpins[0]));
    ASSERT_NE(first, nullptr);
    first->Click(true);
    EXPECT_EQ(Text(Item(s, 0, T::IDC_OFFSET1)), "1");
    EXPECT_EQ(Text(Item(s, 0, T::IDC_NOTE1)), "F");
    // With the first click this makes 21, but the offset stops at 12, an octave up: 64 + 12 = 76,
    // so the note reads E again.
    for (int i = 0; i < 20; ++i) first->Click(true);
    EXPECT_EQ(Text(Item(s, 0, T::IDC_OFFSET1)), "12");
    EXPECT_EQ(Text(Item(s, 0, T::IDC_NOTE1)), "E");
    auto* down = dynamic_cast<CSpinButtonCtrl*>(Item(s, 0, T::IDC_TUNEDOWN_SPIN));
    down->Click(false);
    down->Click(false);
    EXPECT_EQ(Text(Item(s, 0, T::IDC_TUNEDOWN)), "-2");
    Type(Item(s, 0, T::IDC_NAME), "High");
    s.PressButton(IDOK);
  });
  RunSetTuning();
  EXPECT_EQ(Track().GetTrackTuning().GetStringNote(0), 76);
  EXPECT_EQ(Track().GetTrackTuning().GetTranspose(), -2);
  EXPECT_EQ(Track().GetTrackTuning().GetName(), "High");
}

TEST_F(TrackPagesTest, MissingTuningsFileIsReportedAndTheTrackTuningStillEdits) {
  RemoveData("alt.tun");
  OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(GetCount(Item(s, 0, T::IDC_TUNINGS)), 0);
    // With no presets to list, the string spins still work on the track's own tuning: one step
    // down takes string 5 from 40 to 39.
    dynamic_cast<CSpinButtonCtrl*>(Item(s, 0, T::kStringSpins[5]))->Click(false);
    s.PressButton(IDOK);
  });
  RunSetTuning();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The file 'alt.tun' could not be loaded.");
  EXPECT_EQ(Track().GetTrackTuning().GetStringNote(5), 39);
}

TEST_F(TrackPagesTest, ATuningWithFewerStringsEditsOnlyThoseStrings) {
  // A four-string tuning as a song file may hold it: name, count, notes, transpose, two texts.
  const std::uint8_t record[] = {4, 'B', 'a', 's', 's', 4, 43, 38, 33, 28, 0, 0, 0, 0};
  CArchive ar(record, sizeof record);
  CQVXTuning bass;
  bass.Read(ar);
  Track().SetTuning(bass);
  OnSheet([&](CPropertySheet& s) {
    // Offsets count from the standard note of the same string: 43 - 64 = -21 for the first.
    EXPECT_EQ(Text(Item(s, 0, T::IDC_OFFSET1)), "-21");
    EXPECT_EQ(Text(Item(s, 0, T::IDC_NOTE1 + 3)), "E");
    for (int string : {4, 5}) {
      EXPECT_FALSE(Item(s, 0, T::IDC_OFFSET1 + string)->isEnabled());
      EXPECT_FALSE(Item(s, 0, T::kStringSpins[string])->isEnabled());
      EXPECT_EQ(Text(Item(s, 0, T::IDC_NOTE1 + string)), "");
    }
    QWidget* list = Item(s, 0, T::IDC_TUNINGS);
    EXPECT_EQ(GetCurSel(list), -1);
    Pick(list, 1);  // Drop D: only the strings the track has are taken
    s.PressButton(IDOK);
  });
  RunSetTuning();
  const CQVXTuning& t = Track().GetTrackTuning();
  ASSERT_EQ(t.GetStringCount(), 4);
  EXPECT_EQ(Track().GetStringCount(), 4);
  // The string that Drop D lowers is number 5, which this track lacks, so the notes taken over
  // include 64 for string 0 and 50 for string 3.
  EXPECT_EQ(t.GetStringNote(0), 64);
  EXPECT_EQ(t.GetStringNote(3), 50);
}
