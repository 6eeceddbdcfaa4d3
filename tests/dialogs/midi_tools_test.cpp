/*
 * Drives the metronome, the MIDI settings page and the MIDI file dialogs against a capture driver
 * that records messages instead of playing them. The fixture installs the driver and then the
 * system devices built on it, so what a dialog starts through a CMidiOutput can be read back from
 * the driver. File choices come from a hook that fills in the path, and modal dialogs are worked
 * by hooks in the same way. Hooks that refer to a test's local variables must be gone before those
 * variables are.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEvent>
#include <QLabel>
#include <QSlider>

#include <QAbstractButton>

#include "dialogs/metronome_dlg.h"
#include "dialogs/midi_file_dialogs.h"
#include "dialogs/midi_settings_page.h"
#include "midi/midi_output.h"
#include "midi/system_midi_device.h"
#include "platform/core/clock.h"
#include "platform/midi/capture_driver.h"
#include "platform/midi/smf.h"
#include "settings_fixture.h"

namespace {
MidiOutCaps Caps(const char* name) {
  MidiOutCaps c;
  c.name = name;
  return c;
}

class MidiToolsTest : public SettingsTest {
protected:
  // The base setup comes first, and the driver is in place before UseSystemMidiDevices. Three
  // named devices are enough to tell a device number from its place in a list.
  void SetUp() override {
    SettingsTest::SetUp();
    driver = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>{Caps("Synth A"), Caps("Port B"), Caps("C")});
    SetMidiDriver(driver);
    UseSystemMidiDevices();
  }
  // Takes the driver and the device factory away again before the base teardown, so the next test
  // does not inherit them.
  void TearDown() override {
    SetMidiDriver(nullptr);
    CMidiOutput::SetDeviceFactory(nullptr);
    SettingsTest::TearDown();
  }
  // Shared with the MIDI layer, so a test can still read the recorded messages and change a
  // device's answers after handing the driver over.
  std::shared_ptr<CCaptureMidiDriver> driver;
};
}  // namespace

TEST(MetronomeWindow, SliderActionsChangeTheTempoByTheStepTable) {
  using A = CMetronomeDlg::TempoAction;
  // A step goes to the next entry of the table, not by a fixed amount: from 101 it is 100 down and
  // 104 up. The tempo stays put at 40 and 300. Move takes the position, except that 0 keeps the
  // tempo, while ToEnd and EndScroll ignore the position.
  const struct { A action; int tempo, position, result; } cases[] = {
      {A::StepDown, 100, 0, 96},  {A::StepDown, 101, 0, 100}, {A::StepDown, 40, 0, 40},
      {A::StepUp, 100, 0, 104},   {A::StepUp, 101, 0, 104},   {A::StepUp, 300, 0, 300},
      {A::Move, 100, 173, 173},   {A::Move, 100, 0, 100},     {A::ToEnd, 120, 300, 120},
      {A::EndScroll, 120, 40, 120}};
  for (const auto& c : cases)
    EXPECT_EQ(CMetronomeDlg::NewTempo(c.action, c.tempo, c.position), c.result)
        << static_cast<int>(c.action) << " from " << c.tempo;
}

TEST_F(MidiToolsTest, MetronomeStartsStopsAndFollowsItsControls) {
  CMidiOutput output;
  bool destroyed = false;
  // Not deleted by the test: closing the window schedules its deletion, which the last line of the
  // test carries out.
  auto* met = new CMetronomeDlg;
  met->m_getOutput = [&] { return &output; };
  met->m_onDestroyed = [&] { destroyed = true; };
  met->Create();
  auto* slider = qobject_cast<QSlider*>(met->GetDlgItem(CMetronomeDlg::IDC_TEMPO_SLIDER));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 100);
  EXPECT_EQ(Text(met->GetDlgItem(CMetronomeDlg::IDC_TEMPO)), "100");
  EXPECT_EQ(Text(met->GetDlgItem(CMetronomeDlg::IDC_BEATS)), "4");
  EXPECT_EQ(met->GetBeats(), 4);

  met->PressButton(CMetronomeDlg::IDC_START);
  EXPECT_TRUE(met->IsRunning());
  EXPECT_TRUE(output.IsOpen());
  EXPECT_EQ(Text(met->GetDlgItem(CMetronomeDlg::IDC_START)), "Stop");

  // The user's keys on the slider, and the beats arrows.
  slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(met->GetTempo(), 104);
  EXPECT_EQ(slider->value(), 104);
  EXPECT_EQ(Text(met->GetDlgItem(CMetronomeDlg::IDC_TEMPO)), "104");
  // The slider itself would jump to its maximum, but the dialog refuses that action and has to set
  // the slider back to 104 as well.
  slider->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(met->GetTempo(), 104);
  EXPECT_EQ(slider->value(), 104);
  auto* spin = dynamic_cast<CSpinButtonCtrl*>(met->GetDlgItem(CMetronomeDlg::IDC_BEATS_SPIN));
  spin->Click(true);
  EXPECT_EQ(met->GetBeats(), 5);
  EXPECT_EQ(Text(met->GetDlgItem(CMetronomeDlg::IDC_BEATS)), "5");

  // The wait runs no Qt events, so the first click has to come from another thread. After five
  // seconds the wait gives up and the check on the message count fails instead of the test
  // hanging.
  const DWORD start = timeGetTime();
  while (driver->Messages().empty() && timeGetTime() - start < 5000) Sleep(5);
  met->PressButton(CMetronomeDlg::IDC_START);
  EXPECT_FALSE(met->IsRunning());
  EXPECT_EQ(Text(met->GetDlgItem(CMetronomeDlg::IDC_START)), "Start");
  EXPECT_FALSE(output.IsOpen());
  const std::vector<DWORD> sent = driver->Messages();
  // At least two messages are needed, the opening click and the Message(0) that stopping sends
  // last.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.front(), CClickSchedule::Message(127));
  EXPECT_EQ(sent.back(), CClickSchedule::Message(0));
  EXPECT_EQ(met->GetLight(), MetronomeLight::Dark);

  met->close();
  EXPECT_TRUE(destroyed);
  // Closing stores the window's place in the profile, which is the private one of the fixture.
  EXPECT_FALSE(GetProfileString("WindowLocs", CMetronomeDlg::kPlacementKey).empty());
  // Deferred deletions normally wait for an event loop; sending them here frees the dialog while
  // output and destroyed, which its callbacks refer to, still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MidiToolsTest, MetronomeStopLeavesASongsDeviceOpenAndDeletingItWhileRunningJoinsTheThread) {
  CMidiOutput output;
  auto* met = new CMetronomeDlg;
  met->m_getOutput = [&] { return &output; };
  met->Create();
  met->PressButton(CMetronomeDlg::IDC_START);
  // A preview plays on the same output while the metronome runs.
  output.AddEvent(MidiEvent::Make(0x90, 60, 100, 0));
  // The note-off at 2000 keeps the list playing while the metronome is stopped, so the output is
  // still in use and must stay open.
  output.AddEvent(MidiEvent::Make(0x80, 60, 0, 2000));
  output.PlayList();
  met->PressButton(CMetronomeDlg::IDC_START);
  EXPECT_TRUE(output.IsOpen());
  met->PressButton(CMetronomeDlg::IDC_START);
  ASSERT_TRUE(met->IsRunning());
  // Deleting while running must end the metronome's thread first; output was declared earlier and
  // outlives the dialog, so the thread can use it until then.
  delete met;  // the owner goes without closing it first
  output.Stop();
}

TEST_F(MidiToolsTest, MidiPageListsTheSynthesizerAndEveryDeviceAndAppliesTheChoice) {
  // The third device refuses to give its details, so the list falls back on its number counted
  // from one. It still needs an entry, or the devices after it would move up.
  driver->SetCapsResult(2, MidiResult::DeviceError);
  EXPECT_EQ(CMidiSettingsPage::DeviceEntries(),
            (std::vector<CString>{"<Midi Mapper>", "Synth A", "Port B", "Device 3 (no name)"}));

  std::vector<short> switched;
  // Opens the sheet on the given device, picks a list entry unless pick is negative, presses the
  // button and returns the page's device. List entry 0 is device -1, so an entry is always the
  // device number plus one.
  auto run = [&](short device, int pick, UINT button) {
    CPropertySheet sheet;
    CMidiSettingsPage page;
    page.SetDevice(device);
    page.m_switchDevice = [&](short d) { switched.push_back(d); };
    sheet.AddPage(&page);
    OnSheet([&](CPropertySheet& s) {
      QWidget* list = Item(s, 0, CMidiSettingsPage::IDC_DEVICE_LIST);
      EXPECT_EQ(GetCount(list), 4);
      EXPECT_EQ(GetCurSel(list), device + 1);
      if (pick >= 0) Pick(list, pick);
      s.PressButton(button);
    });
    sheet.DoModal();
    return page.GetDevice();
  };
  // Cancel: nothing switched, nothing stored.
  run(-1, 2, IDCANCEL);
  EXPECT_TRUE(switched.empty());
  // 99 is no device here, so getting it back proves that nothing was stored.
  EXPECT_EQ(GetProfileInt("Settings", "Midi Device", 99), 99);
  // OK with the second device chosen.
  EXPECT_EQ(run(-1, 2, IDOK), 1);
  EXPECT_EQ(switched, std::vector<short>{1});
  EXPECT_EQ(GetProfileInt("Settings", "Midi Device", 99), 1);
  EXPECT_EQ(GetProfileString("Settings", "Midi Device Name"), "Port B");
  // OK without a change switches nothing; back to the synthesizer.
  run(1, -1, IDOK);
  EXPECT_EQ(switched.size(), 1u);
  EXPECT_EQ(run(1, 0, IDOK), -1);
  EXPECT_EQ(GetProfileInt("Settings", "Midi Device", 99), -1);
  EXPECT_EQ(GetProfileString("Settings", "Midi Device Name"), "");
}

TEST_F(MidiToolsTest, StoredDeviceIsFoundAgainByItsName) {
  // The name wins over the number, so device 0 stored as "Port B" becomes 1 and a number out of
  // range such as 7 is put right too. An unknown or empty name leaves the number alone, and -1 is
  // kept without looking at the name.
  const struct { short device; const char* name; short found; } cases[] = {
      {1, "Port B", 1}, {0, "Port B", 1}, {2, "Gone", 2}, {1, "", 1}, {-1, "Port B", -1}, {7, "Synth A", 0}};
  for (const auto& c : cases) EXPECT_EQ(MatchMidiOutDevice(c.device, c.name), c.found) << c.device << " " << c.name;
}

namespace {
// The ".." parts are resolved in the text alone, without looking at the disk, so a name may itself
// step out of the data folder.
std::string MidiFixture(const char* name) {
  return (std::filesystem::path(QVX_TEST_DATA_DIR) / "../midi/data" / name).lexically_normal().string();
}
}  // namespace

TEST_F(MidiToolsTest, ReadDialogOpensPlaysAndKeepsTheFilesEvents) {
  std::vector<FileRequest> asked;
  QString answer = QString::fromStdString(MidiFixture("format1_tempo_map.mid"));
  g_fileDialogHook = [&](const FileRequest& r, QString& path) {
    asked.push_back(r);
    path = answer;
    return true;
  };
  CMidiOutput output;
  CReadMidiDlg dlg;
  dlg.m_getOutput = [&] { return &output; };
  CDialog::s_modalHook = [&](CDialog& d) {
    d.PressButton(CReadMidiDlg::IDC_OPEN);
    d.PressButton(CReadMidiDlg::IDC_PLAY);
    EXPECT_TRUE(output.IsPlaying());
    d.PressButton(CReadMidiDlg::IDC_STOP);
    EXPECT_FALSE(output.IsPlaying());
    d.PressButton(IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].save);
  EXPECT_EQ(asked[0].filters, (QStringList{"Midi Files (*.mid)", "All Files (*)"}));
  EXPECT_EQ(dlg.m_events.size(), 76u);  // every event but the ends of tracks
  EXPECT_EQ(Text(dlg.GetDlgItem(CReadMidiDlg::IDC_FILE_NAME)), "format1_tempo_map.mid");
  // Nothing but channel messages reached the device.
  for (DWORD m : driver->Messages()) EXPECT_LT(m & 0xFF, 0xF0u) << std::hex << m;

  // A file that is no MIDI file is reported; the events read before stay.
  answer = QString::fromStdString(MidiFixture("../midifile_test.cpp"));
  CImportMidiDlg import;
  // The hook opens the file and presses nothing else; the modal call then reports IDCANCEL.
  CDialog::s_modalHook = [&](CDialog& d) { d.PressButton(CImportMidiDlg::IDC_OPEN); };
  EXPECT_EQ(import.DoModal(), IDCANCEL);
  EXPECT_TRUE(import.m_events.empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("could not be read as a MIDI file"), std::string::npos);
  // The hook holds references to asked and answer, so it is dropped before they go out of scope.
  g_fileDialogHook = nullptr;
}

TEST_F(MidiToolsTest, ExportAsksForTheTypeAndWritesTheFileOnlyOnOk) {
  const std::string path = dir.filePath("song.mid").toStdString();
  // Type 1 is chosen by its button, while type 0 relies on being the dialog's default.
  for (int type : {1, 0}) {
    CDialog::s_modalHook = [&](CDialog& d) {
      if (type == 1) qobject_cast<QAbstractButton*>(d.GetDlgItem(CMidiFileTypeDlg::IDC_TYPE1))->setChecked(true);
      d.PressButton(IDOK);
    };
    ASSERT_TRUE(ExportSongMidiFile(doc, path, nullptr));
    SmfFile file;
    ASSERT_EQ(ReadSmfFile(path, file), SmfError::None);
    EXPECT_EQ(file.format, type);
    // The fresh song makes two tracks in format 1 and a single one in format 0.
    EXPECT_EQ(file.tracks.size(), type == 1 ? 2u : 1u);
    // Removed so that each round must write the file anew and the Cancel check below starts with
    // no file there.
    std::filesystem::remove(path);
  }
  CDialog::s_modalHook = [](CDialog& d) { d.PressButton(IDCANCEL); };
  EXPECT_FALSE(ExportSongMidiFile(doc, path, nullptr));
  EXPECT_FALSE(std::filesystem::exists(path));
  // A folder that does not exist: reported, nothing written, the dialog stays for Cancel.
  CDialog::s_modalHook = [](CDialog& d) { d.PressButton(IDOK); };
  EXPECT_FALSE(ExportSongMidiFile(doc, dir.filePath("none/x.mid").toStdString(), nullptr));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("could not be written"), std::string::npos);
}

TEST_F(MidiToolsTest, SaveAsOffersTheSongAndMidiTypesWithTheProposedName) {
  FileRequest seen;
  g_fileDialogHook = [&](const FileRequest& r, QString& path) {
    seen = r;
    path = "/tmp/x.mid";
    return true;
  };
  CString path;
  ASSERT_TRUE(AskSongSaveAsPath(nullptr, "Song1", path));
  EXPECT_EQ(path, "/tmp/x.mid");
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.proposed, "Song1");
  EXPECT_EQ(seen.filters, (QStringList{"QVX Tablature (*.gxw)", "QVX Exercise (*.xrc)", "Midi File (*.mid)"}));
  // A hook that returns false stands for a cancelled file dialog, and the caller must report that
  // as false.
  g_fileDialogHook = [](const FileRequest&, QString&) { return false; };
  EXPECT_FALSE(AskMidiFilePath(nullptr, true, path));
  g_fileDialogHook = nullptr;
}

TEST_F(MidiToolsTest, MidiFilesUnderAnyNameAreReadAndWritten) {
  // Folder and file both have names outside ASCII, in three scripts, so a path that passes through
  // a narrow local encoding fails on at least one of them.
  for (const char* name : {"Dossier été/ü.mid", "Песни/песня.mid", "歌曲/练习曲.mid"}) {
    const QString qpath = dir.filePath(QString::fromUtf8(name));
    // QFile::copy does not create folders, so the target folder is made first.
    QDir().mkpath(QFileInfo(qpath).path());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(MidiFixture("format1_tempo_map.mid")), qpath)) << name;
    g_fileDialogHook = [&](const FileRequest&, QString& path) {
      path = qpath;
      return true;
    };
    CImportMidiDlg import;
    CDialog::s_modalHook = [&](CDialog& d) {
      d.PressButton(CImportMidiDlg::IDC_OPEN);
      EXPECT_EQ(qobject_cast<QLabel*>(d.GetDlgItem(CImportMidiDlg::IDC_FILE_NAME))->text(), QFileInfo(qpath).fileName());
    };
    import.DoModal();
    EXPECT_EQ(import.m_events.size(), 76u) << name;
    EXPECT_TRUE(boxes.shown.empty()) << name;
    // Export Midi beside it.
    const std::string out = (QFileInfo(qpath).path() + "/" + QString::fromUtf8("導出.mid")).toStdString();
    CDialog::s_modalHook = [](CDialog& d) { d.PressButton(IDOK); };
    EXPECT_TRUE(ExportSongMidiFile(doc, out, nullptr)) << name;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(out)).isFile()) << name;
  }
  g_fileDialogHook = nullptr;
}
