/*
 * Starts the whole application against a temporary profile, a temporary data directory and a
 * recording MIDI driver, then checks what start-up, the main frame's commands and closing do.
 * Start() hands over the command line and runs InitInstance; from there the tests act through the
 * frame, mostly by sending commands, and look at windows, profile entries, message boxes or MIDI
 * messages. Modal dialogs do not wait for a user, because a global hook answers them in code. The
 * driver, profile path, hook and device factory are process-wide, so settings must be in place
 * before Start() and the application must go before they are taken away.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "app/tip_of_day_dialog.h"
#include "dialogs/chord_library_wnd.h"
#include "dialogs/countdown_timer.h"
#include "dialogs/metronome_dlg.h"
#include "fake_web_engine.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "model/event.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/crescendo.h"
#include "model/symbols/slide_symbol.h"
#include "model/symbols/slur_symbol.h"
#include "model/symbols/symbol.h"
#include "model/symbols/text_symbol.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/placement.h"
#include "platform/ui/splash.h"
#include "res/command_ids.h"

namespace {
class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The program's own devices, over a driver that records what it is sent.
    SetMidiDriver(midi);
    // Profile and XDG data both go into the temporary directory, so a run neither reads nor
    // changes the settings and file associations of the user who starts it.
    SetProfilePath(dir.filePath("profile.ini").toStdString());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    // No tips file here; the start-up dialogs are played: the chooser's New, Esc elsewhere.
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The hook runs in place of the modal loop. The template id is recorded before any button is
    // pressed, so the list shows the order in which dialogs came up.
    CDialog::s_modalHook = [this](CDialog& d) {
      dialogs.push_back(d.GetTemplateId());
      if (d.GetTemplateId() == CStartupDlg::IDD) d.PressButton(CStartupDlg::IDC_NEW);
    };
  }
  void TearDown() override {
    // The application goes first, while the profile, the hook and the driver it may use while
    // closing are still installed. Events it left in the queue run before those are removed.
    app.reset();
    QApplication::processEvents();
    CDialog::s_modalHook = nullptr;
    QDir::setCurrent(previousDir);
    SetProfilePath("");
    CMidiOutput::SetDeviceFactory(nullptr);
    SetMidiDriver(nullptr);
  }
  // A ready-made instance lets a test start a subclass. Tests that start twice reset app first;
  // otherwise the assignment here would build the new application while the old one still existed.
  CQVX20App& Start(std::vector<std::string> args = {}, std::unique_ptr<CQVX20App> instance = nullptr) {
    app = instance ? std::move(instance) : std::make_unique<CQVX20App>();
    app->SetCommandLine(std::move(args));
    EXPECT_TRUE(app->InitInstance());
    return *app;
  }
  CMainFrame& Frame() { return *app->GetMainFrame(); }
  std::size_t Songs() const { return app->GetOpenDocuments().size(); }

  QTemporaryDir dir;
  QString previousDir;
  std::unique_ptr<CQVX20App> app;
  std::vector<UINT> dialogs;  // the modal dialogs shown, in order
  FakeWebEngine web;
  // Three outputs make device numbers 0 to 2 valid, and the one input lets start-up open its port
  // without a message.
  std::shared_ptr<CCaptureMidiDriver> midi =
      std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(3), std::vector<MidiInCaps>(1));
};

// Opens every song "successfully" without reading it, to start with a file named.
class OpenAnythingApp : public CQVX20App {
public:
  CDocument* OpenDocumentFile(const char* path) override {
    opened.push_back(path);
    // The document handed back is a member of this class and is not entered among the open ones,
    // so the song count stays 0 after such an open.
    return &stand_in;
  }
  std::vector<std::string> opened;
  CQVX20Doc stand_in{'s'};
};

// The messages go into a vector that belongs to the test, because the output takes ownership of
// the device and the test could not read them from there.
struct CaptureDevice : IMidiOutDevice {
  explicit CaptureDevice(std::vector<DWORD>* out) : sent(out) {}
  bool Open(int) override { return true; }
  void Close() override {}
  void SendShort(DWORD m) override { sent->push_back(m); }
  void Reset() override {}
  std::vector<DWORD>* sent;
};
}  // namespace

TEST(ProgramDir, UpToAndIncludingTheLastSeparator) {
  EXPECT_EQ(ProgramDirFromPath("/usr/lib/qvx20/QVX20"), "/usr/lib/qvx20/");
  EXPECT_EQ(ProgramDirFromPath("/QVX20"), "/");
  // Without a separator the result is empty, not a relative directory such as "./".
  EXPECT_EQ(ProgramDirFromPath("QVX20"), "");
  EXPECT_EQ(ProgramDirFromPath(""), "");
}

TEST(MusicFont, Description) {
  LOGFONT lf;
  // A height set beforehand shows that the function overwrites what it is given; it then returns
  // the same object, not a copy.
  lf.lfHeight = 5;
  LOGFONT& r = GetMusicLogFont(lf);
  EXPECT_EQ(&r, &lf);
  EXPECT_EQ(lf.lfHeight, -120);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x20);
  EXPECT_EQ(lf.FaceName(), "Veskar Special");
}

TEST(ClockText, TwelveHourWithTwoSpacesAndATrailingBlank) {
  // Hours 0 and 12 both show as 12 and differ only in AM and PM, while 23 becomes 23 - 12 = 11.
  // Minutes are padded to two digits but the hour is not, so 9 and 7 give 9:07.
  EXPECT_EQ(CMainFrame::FormatClockTime(12, 5), "12:05  PM ");
  EXPECT_EQ(CMainFrame::FormatClockTime(0, 5), "12:05  AM ");
  EXPECT_EQ(CMainFrame::FormatClockTime(9, 7), "9:07  AM ");
  EXPECT_EQ(CMainFrame::FormatClockTime(23, 59), "11:59  PM ");
}

TEST_F(StartupTest, MissingProfileValuesGiveTheDefaults) {
  // Any value other than the default would do; finding 1 afterwards proves that start-up assigned
  // it.
  gLengthControl = 7;
  // The frame reads the device before start-up reads the profile.
  EXPECT_EQ(CQVX20App().GetMidiDevice(), -1);
  Start();
  EXPECT_EQ(gLengthControl, 1);
  EXPECT_EQ(app->GetMidiDevice(), -1);
  EXPECT_EQ(Frame().GetMidiOutput()->GetDevice(), -1);
  EXPECT_TRUE(Frame().GetMidiOutput()->IsOpen());
  EXPECT_FALSE(Frame().GetToolState().GetAutoReturn());
  EXPECT_EQ(gProgramDir, QCoreApplication::applicationDirPath().toStdString() + "/");
  EXPECT_NE(app->GetSpareMidiOutput(), nullptr);
  EXPECT_FALSE(app->GetSpareMidiOutput()->IsOpen());
}

TEST_F(StartupTest, StoredSettingsAreRead) {
  // The settings are written before Start() because InitInstance reads them. Device 2 is the last
  // of the fixture's three outputs.
  WriteProfileInt("Settings", "Length Control", 0);
  WriteProfileInt("Settings", "Midi Device", 2);
  WriteProfileInt("Settings", "AutoReturn", 1);
  Start();
  EXPECT_EQ(gLengthControl, 0);
  EXPECT_EQ(app->GetMidiDevice(), 2);
  EXPECT_EQ(Frame().GetMidiOutput()->GetDevice(), 2);
  EXPECT_TRUE(Frame().GetToolState().GetAutoReturn());
}

TEST_F(StartupTest, WithoutAFileTheShellsNewIsSwallowedAndTheChooserMakesTheSong) {
  Start();
  ASSERT_EQ(Songs(), 1u);
  auto* doc = dynamic_cast<CQVX20Doc*>(app->GetOpenDocuments().front());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Tablature 1");
  EXPECT_TRUE(doc->IsEditing());
  // Only the one New sent during start-up is swallowed. This one goes through and adds a second
  // song.
  Frame().SendCommand(cmd::FileNew);
  EXPECT_EQ(Songs(), 2u);
}

TEST_F(StartupTest, WithAFileTheUsersFirstNewMakesASong) {
  auto instance = std::make_unique<OpenAnythingApp>();
  // Ownership moves into the fixture on the next line, so the pointer is taken now to read the
  // opened paths later.
  OpenAnythingApp* raw = instance.get();
  Start({"/music/song.gxw"}, std::move(instance));
  EXPECT_EQ(raw->opened, std::vector<std::string>{"/music/song.gxw"});
  EXPECT_EQ(Songs(), 0u);  // no chooser
  Frame().SendCommand(cmd::FileNew);
  EXPECT_EQ(Songs(), 1u);
}

TEST_F(StartupTest, AnUnknownFileIsReportedAndStartUpGoesOn) {
  CCapturingMessageBox boxes;
  Start({"/music/notes.txt"});
  // One box naming the file is expected, and the asserted song and visible frame show that
  // start-up did not end with it.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("notes.txt"), std::string::npos);
  EXPECT_EQ(Songs(), 1u);
  EXPECT_TRUE(Frame().isVisible());
}

TEST_F(StartupTest, MainWindowHasItsBarsStatusPanesAndFileTypes) {
  Start();
  for (int b = 0; b < CMainFrame::kBarCount; ++b) {
    CToolBarEx* bar = Frame().GetBar(static_cast<CMainFrame::Bar>(b));
    ASSERT_NE(bar, nullptr) << b;
    EXPECT_EQ(bar->windowTitle(), CMainFrame::kBars[b].caption);
    EXPECT_EQ(bar->GetBarId(), CMainFrame::kBars[b].barId);
    // An item id of 0 is a separator and has no icon, so only real buttons are checked.
    for (int i = 0; i < bar->GetCount(); ++i)
      if (bar->GetItemID(i)) {
        EXPECT_FALSE(bar->GetItemAction(i)->icon().isNull()) << b << " " << i;
      }
  }
  // The new song is edited: Tab Edit and Main Editing show, the flagged bars do not.
  EXPECT_TRUE(Frame().GetBar(CMainFrame::MainBar)->isVisible());
  EXPECT_TRUE(Frame().GetBar(CMainFrame::TabEdit)->isVisible());
  EXPECT_TRUE(Frame().GetBar(CMainFrame::MainEditing)->isVisible());
  EXPECT_FALSE(Frame().GetBar(CMainFrame::Notes)->isVisible());
  EXPECT_EQ(Frame().toolBarArea(Frame().GetBar(CMainFrame::TabEdit)), Qt::LeftToolBarArea);
  // Check styles: Notes 4, 9 and 12 are separators.
  CToolBarEx* notes = Frame().GetBar(CMainFrame::Notes);
  EXPECT_EQ(notes->GetItemID(4), 0u);
  EXPECT_TRUE(notes->GetButtonStyle(3) & TBBS_CHECKBOX);
  EXPECT_TRUE(notes->GetButtonStyle(13) & TBBS_WRAPPED);

  CStatusBar& status = Frame().GetStatusBar();
  ASSERT_EQ(status.GetCount(), 6);
  EXPECT_EQ(status.GetItemID(4), 116u);
  EXPECT_EQ(status.GetItemID(5), 117u);
  // Pane texts are refreshed at idle time, and no event loop runs here, so the update is called
  // directly.
  Frame().OnIdleUpdate();
  EXPECT_TRUE(status.GetPaneText(5).find("M ") != std::string::npos);

  // This is the directory that SetUp put into XDG_DATA_HOME, so the desktop entry, icon and MIME
  // package written by start-up are found below it.
  QString data = dir.filePath("data");
  QFile desktop(data + "/applications/qvx20.desktop");
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  QByteArray d = desktop.readAll();
  EXPECT_TRUE(d.contains("MimeType=application/x-qvx20-song;application/x-qvx20-lesson;"));
  EXPECT_TRUE(d.contains("Icon=qvx20"));
  EXPECT_TRUE(d.contains("[Desktop Action Print]"));
  EXPECT_TRUE(d.contains(" /p %f"));
  EXPECT_TRUE(QFile::exists(data + "/icons/hicolor/64x64/apps/qvx20.png"));
  QFile mime(data + "/mime/packages/qvx20.xml");
  ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
  QByteArray m = mime.readAll();
  for (const char* glob : {"*.gxw", "*.xrc", "*.pqn"}) EXPECT_TRUE(m.contains(glob)) << glob;
}

TEST_F(StartupTest, SecondStartRestoresPlacementToolbarsAndAutoReturn) {
  Start();
  // The window is put into its normal state first, so that the geometry set next is its ordinary
  // placement and not that of a maximised window.
  Frame().showNormal();
  Frame().setGeometry(50, 60, 900, 650);
  Frame().addToolBar(Qt::BottomToolBarArea, Frame().GetBar(CMainFrame::MainBar));
  Frame().SendCommand(cmd::ReturnToNote);
  // Closing the frame is what stores the placement and the tool setting; the application is then
  // destroyed so that the second start has only the profile to go by.
  Frame().OnClose();
  app.reset();
  // The last four numbers are edges, not sizes: 50 + 900 = 950 on the right and 60 + 650 = 710 at
  // the bottom.
  EXPECT_EQ(GetProfileString("WindowLocs", "MainFrm"), "0,1,50,60,950,710");
  EXPECT_EQ(GetProfileInt("Settings", "AutoReturn", 0), 1);

  Start();
  EXPECT_EQ(Frame().geometry(), QRect(50, 60, 900, 650));
  EXPECT_EQ(Frame().toolBarArea(Frame().GetBar(CMainFrame::MainBar)), Qt::BottomToolBarArea);
  EXPECT_TRUE(Frame().GetToolState().GetAutoReturn());
  // Restored bar state never shows a flagged editing bar.
  EXPECT_FALSE(Frame().GetBar(CMainFrame::Dynamics)->isVisible());
}

TEST_F(StartupTest, EditBarsFollowTheFlagsAndEditing) {
  Start();
  Frame().SendCommand(cmd::NoteSymbolsBar);   // Notes
  Frame().SendCommand(cmd::GraphicsBar);      // Graphics
  EXPECT_TRUE(Frame().GetBar(CMainFrame::Notes)->isVisible());
  // Hiding leaves the flags of the single bars alone, which is why the later TRUE brings back
  // exactly the bars that were wanted before.
  Frame().ShowEditBars(FALSE);
  for (int b = CMainFrame::TabEdit; b < CMainFrame::kBarCount; ++b)
    EXPECT_FALSE(Frame().GetBar(static_cast<CMainFrame::Bar>(b))->isVisible()) << b;
  Frame().ShowEditBars(TRUE);
  for (int b = CMainFrame::TabEdit; b < CMainFrame::kBarCount; ++b) {
    // Tab Edit and Main Editing show whenever editing is on; Notes and Graphics show because their
    // commands were sent above.
    bool expected = b == CMainFrame::TabEdit || b == CMainFrame::MainEditing || b == CMainFrame::Notes ||
                    b == CMainFrame::Graphics;
    EXPECT_EQ(Frame().GetBar(static_cast<CMainFrame::Bar>(b))->isVisible(), expected) << b;
  }
  // Enable Editing on the song switches editing off and hides the bars; again brings them back.
  auto* doc = dynamic_cast<CQVX20Doc*>(app->GetOpenDocuments().front());
  Frame().SendCommand(cmd::EnableEditing);
  EXPECT_FALSE(doc->IsEditing());
  EXPECT_FALSE(Frame().GetBar(CMainFrame::TabEdit)->isVisible());
  Frame().SendCommand(cmd::EnableEditing);
  EXPECT_TRUE(doc->IsEditing());
  EXPECT_TRUE(Frame().GetBar(CMainFrame::Notes)->isVisible());
}

TEST_F(StartupTest, ToolButtonsAndKeysSwitchTheTool) {
  Start();
  CMainFrame& f = Frame();
  // Fretboard diagrams go on pages: the button is off while the score view is active.
  for (int b = CMainFrame::TabEdit; b < CMainFrame::kBarCount; ++b) {
    CToolBarEx* bar = f.GetBar(static_cast<CMainFrame::Bar>(b));
    // The enabled state is worked out in this update, so it has to run on every editing bar before
    // the next loop skips the disabled buttons.
    bar->OnUpdateCmdUI(f);
    for (int i = 0; i < bar->GetCount(); ++i)
      if (bar->GetItemID(i) == cmd::FretboardDiagram) EXPECT_FALSE(bar->GetItemAction(i)->isEnabled());
  }
  for (int b = CMainFrame::TabEdit; b < CMainFrame::kBarCount; ++b) {
    CToolBarEx* bar = f.GetBar(static_cast<CMainFrame::Bar>(b));
    for (int i = 0; i < bar->GetCount(); ++i) {
      UINT id = bar->GetItemID(i);
      // The note lengths are taken as one unbroken range of command ids. They are held apart from
      // the tool, so choosing a length is checked against the duration and not against the current
      // tool.
      bool duration = id >= cmd::WholeNote && id <= cmd::ThirtySecondNote;
      if (!duration && !CToolState::IsToolCommand(id)) continue;
      if (!bar->GetItemAction(i)->isEnabled()) continue;
      bar->GetItemAction(i)->trigger();
      if (duration) {
        EXPECT_EQ(f.GetToolState().GetDurationCommand(), id);
      } else {
        // Select is the exception among the tools: it is reported as 1 instead of its own command
        // id.
        EXPECT_EQ(f.GetToolCommand(), id == cmd::Select ? 1u : id) << id;
      }
      EXPECT_TRUE(bar->GetItemAction(i)->isChecked()) << id;
    }
  }
  // Keys post their command; Ctrl gives the taps.
  const struct {
    int key;
    bool ctrl;
    UINT command;
  } keys[] = {{'1', false, 32876}, {'1', true, 32881}, {'P', true, 32870}, {vk::Up, false, 32869}, {'T', true, 32885}};
  for (const auto& k : keys) {
    bool ctrl = k.ctrl;
    // The override points at a variable of this loop pass, so it is cleared before the pass ends.
    // It is gone before the posted command runs, which means Ctrl is read while the key is handled
    // and not on delivery.
    CMainFrame::s_ctrlOverride = &ctrl;
    f.SelectToolByKey(k.key);
    CMainFrame::s_ctrlOverride = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(f.GetToolCommand(), k.command) << k.key;
    EXPECT_EQ(f.GetToolKind(), ToolKind::Mark);
  }
  UINT before = f.GetToolCommand();
  // A key without a tool must leave the current one as it is, even after the queue has been
  // emptied.
  f.SelectToolByKey('Q');
  QApplication::processEvents();
  EXPECT_EQ(f.GetToolCommand(), before);
}

TEST_F(StartupTest, TipOfTheDayIsInsertedOnceHoweverOftenTheMenuOpens) {
  Start();
  QMenuBar* bar = Frame().menuBar();
  QMenu* help = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == "&Help") help = a->menu();
  ASSERT_NE(help, nullptr);
  // The menu can be announced by Qt's signal or through OnInitMenu. Both are run four times, so
  // eight openings have to leave a single entry.
  for (int i = 0; i < 4; ++i) {
    emit help->aboutToShow();
    Frame().OnInitMenu(bar);
  }
  int tips = 0;
  for (QAction* a : help->actions()) tips += a->text() == "Ti&p of the Day..." ? 1 : 0;
  EXPECT_EQ(tips, 1);
  ASSERT_GE(help->actions().size(), 2);
  EXPECT_EQ(help->actions()[0]->text(), "Ti&p of the Day...");
  EXPECT_TRUE(help->actions()[1]->isSeparator());
}

TEST_F(StartupTest, PlayNoteSendsProgramChangeOnlyForAProgram) {
  std::vector<DWORD> sent;
  // The factory is set before Start() because the frame opens its output during start-up.
  CMidiOutput::SetDeviceFactory([&](int) { return std::make_unique<CaptureDevice>(&sent); });
  Start();
  // The new song's instrument went out on the channels of the first track's strings.
  EXPECT_EQ(sent, (std::vector<DWORD>{0x1BC0, 0x1BC1, 0x1BC2, 0x1BC3, 0x1BC4, 0x1BC5}));
  sent.clear();
  Frame().PlayNote(64, 100, 2, -1);
  // Packed from the low byte up: 0x92 is note-on for channel 2, 0x40 is note 64 and 0x64 is
  // velocity 100. Program -1 adds no message.
  EXPECT_EQ(sent, (std::vector<DWORD>{0x00644092}));
  sent.clear();
  Frame().PlayNote(60, 0, 0, 27);
  // The program change has to come before the note, or the note would still sound with the old
  // instrument.
  EXPECT_EQ(sent, (std::vector<DWORD>{0x00001BC0, 0x00003C90}));
  CMidiOutput::SetDeviceFactory(nullptr);
}

TEST_F(StartupTest, TheProgramPlaysThroughTheBuiltInSynthesizer) {
  Start();
  CMidiOutput* out = Frame().GetMidiOutput();
  ASSERT_TRUE(out->IsOpen());
  // Start-up has already sent messages of its own, so they are dropped to leave just the note in
  // the record.
  midi->Clear();
  Frame().PlayNote(64, 100, 2, -1);
  std::vector<CapturedMidi> events = midi->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].deviceId, -1);
  EXPECT_EQ(events[0].value, 0x00644092u);
}

TEST_F(StartupTest, ClosingASongWithChangedInformationAsksFirst) {
  Start();
  auto* doc = dynamic_cast<CQVX20Doc*>(app->GetOpenDocuments().front());
  doc->SetInfoChanged(TRUE);
  doc->SetModifiedFlag(true);
  CCapturingMessageBox boxes;
  // Answers are prepared for both questions. With No to each, the song closes without a file
  // dialog and without being saved.
  boxes.answers = {IDNO, IDNO};
  Frame().MDIGetActive()->OnClose();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "The file has changed. Do you want to save the changes?");
  EXPECT_EQ(boxes.shown[1].text, "Save changes to Tablature 1?");
  EXPECT_EQ(Songs(), 0u);
  // Closing the song's window also stores its placement, so the entry can no longer be empty.
  EXPECT_NE(GetProfileString("WindowLocs", "TabFrame"), "");
}

TEST_F(StartupTest, PlacedSymbolsAreMadeFromThePrototype) {
  Start();
  CMainFrame& f = Frame();
  // The tool in force after start-up places no symbol, so callers have to expect null here.
  EXPECT_EQ(f.ClonePrototypeSymbol(), nullptr);
  f.SendCommand(32816);  // mezzo forte
  auto mf = f.ClonePrototypeSymbol();
  ASSERT_NE(mf, nullptr);
  EXPECT_STREQ(mf->GetRuntimeClassName(), "CQVXMusicSymbol");
  EXPECT_EQ(mf->GetCharCode(), 195);
  EXPECT_EQ(mf->GetSize(), CSize(60, 20));
  f.SendCommand(32853);
  auto hairpin = f.ClonePrototypeSymbol();
  // The cast pointer only borrows the symbol; hairpin keeps it alive for the check below.
  auto* cresc = dynamic_cast<CQVXCrescendo*>(hairpin.get());
  ASSERT_NE(cresc, nullptr);
  EXPECT_EQ(cresc->GetSide(), CQVXCrescendo::kPointLeft);
  f.SendCommand(32913);
  // Only the type matters here, so the clone is let go as soon as the statement ends.
  EXPECT_NE(dynamic_cast<CQVXText*>(f.ClonePrototypeSymbol().get()), nullptr);
  f.SendCommand(32831);  // return bend
  auto bend = f.ClonePrototypeSymbol();
  ASSERT_NE(dynamic_cast<CQVXBendSymbol*>(bend.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CQVXBendSymbol*>(bend.get())->GetBendKind(), 2);
  f.SendCommand(32863);  // slide down
  auto slide = f.ClonePrototypeSymbol();
  ASSERT_NE(dynamic_cast<CQVXSlideSymbol*>(slide.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CQVXSlideSymbol*>(slide.get())->GetDirection(), -1);
  f.SendCommand(32855);  // phrase mark up
  EXPECT_NE(dynamic_cast<CQVXSlur*>(f.ClonePrototypeSymbol().get()), nullptr);
  f.SendCommand(33043);  // second ending bracket
  auto bracket = f.ClonePrototypeSymbol();
  EXPECT_EQ(bracket->GetType(), 19);
  EXPECT_EQ(bracket->GetCharCode(), 3);
}

TEST_F(StartupTest, DroppedFilesOpenThroughTheApplication) {
  Start();
  EXPECT_TRUE(Frame().acceptDrops());
  CCapturingMessageBox boxes;
  Frame().OnDropFiles({QUrl::fromLocalFile("/nowhere/song.gxw"), QUrl::fromLocalFile("/nowhere/readme.txt")});
  // The song cannot be read (reported by the document); the other kind is ignored.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("/nowhere/song.gxw could not be loaded"), std::string::npos);
  // The count is still 1, the song made by the chooser, so a failed load leaves no empty document
  // behind.
  EXPECT_EQ(Songs(), 1u);
}

TEST_F(StartupTest, ClosingAnotherSongKeepsThePlayingSongRegistered) {
  Start();
  Frame().SendCommand(cmd::FileNew);
  ASSERT_EQ(Songs(), 2u);
  auto* playing = dynamic_cast<CQVX20Doc*>(app->GetOpenDocuments()[0]);
  auto* other = dynamic_cast<CQVX20Doc*>(app->GetOpenDocuments()[1]);
  CChildFrame* playingFrame = nullptr;
  CChildFrame* otherFrame = nullptr;
  // The windows are matched by the document they show, so the test does not depend on the order of
  // the frame's child list.
  for (CMDIChildWnd* c : Frame().GetChildFrames()) {
    if (c->GetActiveDocument() == playing) playingFrame = dynamic_cast<CChildFrame*>(c);
    if (c->GetActiveDocument() == other) otherFrame = dynamic_cast<CChildFrame*>(c);
  }
  ASSERT_TRUE(playingFrame && otherFrame);
  // The target is registered directly and nothing is really played; only the bookkeeping on
  // closing is under test.
  Frame().SetPlaybackTarget(playing, playingFrame);
  otherFrame->OnClose();
  EXPECT_TRUE(Frame().IsPlaybackTargetRegistered());
  EXPECT_EQ(Frame().GetPlaybackDocument(), playing);
  // Closing the registered song's own window is what must clear the target, or the frame would
  // keep a pointer to a document that is gone.
  playingFrame->OnClose();
  EXPECT_FALSE(Frame().IsPlaybackTargetRegistered());
  EXPECT_EQ(Frame().GetPlaybackDocument(), nullptr);
}

TEST_F(StartupTest, TheFrameStopsAndClosesItsOutputBeforeItGoes) {
  struct Recorder : IMidiOutDevice {
    explicit Recorder(std::vector<std::string>* log) : calls(log) {}
    bool Open(int) override { calls->push_back("open"); return true; }
    void Close() override { calls->push_back("close"); }
    void SendShort(DWORD) override {}
    void Reset() override { calls->push_back("reset"); }
    std::vector<std::string>* calls;
  };
  std::vector<std::string> calls;
  CMidiOutput::SetDeviceFactory([&](int) { return std::make_unique<Recorder>(&calls); });
  Start();
  ASSERT_TRUE(Frame().GetMidiOutput()->IsOpen());
  // Opening the device has been logged by now, so the list is emptied to see the closing calls
  // alone.
  calls.clear();
  Frame().OnClose();
  EXPECT_FALSE(Frame().GetMidiOutput()->IsOpen());
  // Reset has to come before close, since a closed device can no longer be told to silence its
  // notes.
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "close"}));
  app.reset();
  // The output is already closed at this point, so destroying the application must not reset or
  // close the device a second time.
  EXPECT_EQ(calls.size(), 2u);
  CMidiOutput::SetDeviceFactory(nullptr);
}

TEST_F(StartupTest, TheTipComesFirstThenTheChooserWhenNoFileIsNamed) {
  // An absent or zero StartUp value lets the tip appear and 1 holds it back. A named song
  // suppresses the chooser but not the tip, while /Embedding suppresses the tip but not the
  // chooser.
  const struct {
    std::vector<std::string> args;
    int startUp;  // "Tip"/"StartUp"; -1 absent
    std::vector<UINT> shown;
  } cases[] = {
      {{}, -1, {CTipOfDayDialog::IDD, CStartupDlg::IDD}},
      {{}, 1, {CStartupDlg::IDD}},
      {{"/Embedding"}, 0, {CStartupDlg::IDD}},
      {{"/music/song.gxw"}, 0, {CTipOfDayDialog::IDD}},
  };
  for (const auto& c : cases) {
    // The key is deleted on each pass because a value from the pass before would otherwise stand
    // in for the absent case.
    DeleteProfileKey("Tip", "StartUp");
    if (c.startUp >= 0) WriteProfileInt("Tip", "StartUp", c.startUp);
    dialogs.clear();
    Start(c.args, std::make_unique<OpenAnythingApp>());
    EXPECT_EQ(dialogs, c.shown) << (c.args.empty() ? "(none)" : c.args.front()) << " " << c.startUp;
    app.reset();
  }
}

TEST_F(StartupTest, TipOfTheDayCommandShowsTheTipEvenWhenStartUpIsOff) {
  WriteProfileInt("Tip", "StartUp", 1);
  Start();
  // The chooser shown by Start() is already in the list, so it is cleared to see only what the
  // command opens.
  dialogs.clear();
  Frame().SendCommand(cmd::TipOfTheDay);
  EXPECT_EQ(dialogs, std::vector<UINT>{CTipOfDayDialog::IDD});
}

// Opening is counted; the file dialog is cancelled.
class CancelledOpenApp : public CQVX20App {
public:
  void OnFileOpen() override { ++opens; }
  int opens = 0;
};

TEST_F(StartupTest, ChooserButtonsActWhileShownAndAlwaysClose) {
  const struct {
    UINT button;
    std::size_t songs;
    int opens;
    bool browser;
  } cases[] = {
      {CStartupDlg::IDC_NEW, 1, 0, false},
      {CStartupDlg::IDC_OPEN, 0, 1, false},
      {CStartupDlg::IDC_LESSONS, 0, 0, true},
      {IDOK, 0, 0, false},
      {CStartupDlg::IDC_OPEN_EDIT, 0, 0, false},  // hidden: it cannot be pressed
  };
  for (const auto& c : cases) {
    CCapturingMessageBox boxes;
    // Both flags start as true, so if the chooser never came up the checks after Start() would
    // fail instead of passing unnoticed.
    bool stillShown = true, openForEditingSeen = true;
    // This replaces the fixture's hook and refers to locals of the current pass, so every pass
    // installs its own and destroys its application before those locals go.
    CDialog::s_modalHook = [&](CDialog& d) {
      if (d.GetTemplateId() != CStartupDlg::IDD) return;
      // The hook runs instead of the modal loop, so the dialog is shown by hand; a child control
      // only counts as visible when its parent is.
      d.show();
      QApplication::processEvents();
      openForEditingSeen = d.GetDlgItem(CStartupDlg::IDC_OPEN_EDIT)->isVisible();
      EXPECT_TRUE(d.GetDlgItem(CStartupDlg::IDC_NEW)->isVisible());
      d.PressButton(c.button);
      stillShown = d.isVisible();
    };
    auto instance = std::make_unique<CancelledOpenApp>();
    CancelledOpenApp* raw = instance.get();
    Start({}, std::move(instance));
    EXPECT_FALSE(openForEditingSeen);
    // Pressing the hidden button has no effect, so that is the one case in which the dialog is
    // still up afterwards.
    EXPECT_EQ(stillShown, c.button == CStartupDlg::IDC_OPEN_EDIT) << c.button;
    EXPECT_EQ(Songs(), c.songs) << c.button;
    EXPECT_EQ(raw->opens, c.opens) << c.button;
    EXPECT_EQ(Frame().GetBrowserFrame() != nullptr, c.browser) << c.button;
    EXPECT_TRUE(boxes.shown.empty()) << c.button;
    app.reset();
  }
}

TEST_F(StartupTest, TheFrameOwnsOneCopyBufferForItsWholeLife) {
  Start();
  CClipBuffer& buffer = Frame().GetClipBuffer();
  EXPECT_TRUE(buffer.GetEvents().empty());
  EXPECT_TRUE(buffer.GetSymbols().empty());
  EXPECT_EQ(&Frame().GetClipBuffer(), &buffer);
}

TEST_F(StartupTest, AKeyPressHidesTheSplashAndStillReachesItsWindow) {
  Start();
  ASSERT_TRUE(CStartupSplash::IsShown());  // its second is not over yet
  QLineEdit edit;
  edit.show();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // What the application's event filter does with every event, then the delivery.
  EXPECT_FALSE(app->PreTranslateMessage(&edit, &key));
  EXPECT_FALSE(CStartupSplash::IsShown());
  QApplication::sendEvent(&edit, &key);
  EXPECT_EQ(edit.text(), "a");
}

TEST_F(StartupTest, RestButtonsPutARestAtTheInsertPosition) {
  Start();
  CMainFrame& f = Frame();
  ASSERT_EQ(Songs(), 1u);
  auto* song = dynamic_cast<CQVX20Doc*>(f.MDIGetActive()->GetActiveDocument());
  ASSERT_NE(song, nullptr);
  auto* track = dynamic_cast<CTabTrack*>(song->GetCurrentTrack());
  ASSERT_NE(track, nullptr);
  // The rest is placed at the insert position, so the checks on tick 0 below depend on the song
  // starting there.
  ASSERT_EQ(song->GetInsertTick(), 0);
  f.SendCommand(32920);  // quarter rest
  const CEventList& voice = *track->GetVoice(0);
  ASSERT_FALSE(voice.empty());
  // The event belongs to the voice, so the pointer is taken only after the command has finished
  // changing the list.
  const CEvent2* first = voice.front().get();
  EXPECT_EQ(first->GetStartTick(), 0u);
  EXPECT_TRUE(first->IsRest());
  EXPECT_EQ(first->GetDuration(), 120);
  EXPECT_EQ(song->GetInsertTick(), 120);  // the position moves on past the rest
}

// Most users have no MIDI keyboard: without any input port the program starts without a
// word. A port whose capabilities cannot be read is still reported at start.
TEST_F(StartupTest, StartUpIsQuietWithoutMidiInputPorts) {
  // This driver has one output and no input, and it must replace the fixture's before Start()
  // opens the ports.
  midi = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>{});
  SetMidiDriver(midi);
  {
    CCapturingMessageBox boxes;
    Start();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(Frame().isVisible());
    // The same missing port that start-up passed over in silence is reported once something really
    // asks for input.
    EXPECT_FALSE(Frame().GetMidiInput()->OpenOrReport());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The Midi Input Device could not be opened.");
  }
  // The first application is destroyed before the driver is exchanged, so its output and input
  // close on the driver they were opened with.
  app.reset();
  midi = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>(1));
  midi->SetCapsResult(0, MidiResult::DeviceError);
  SetMidiDriver(midi);
  CCapturingMessageBox boxes;
  Start();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The Midi Input Device could not be opened.");
}

TEST_F(StartupTest, ChordLibraryCommandOpensOneWindowAndItsChangesAreNotLostAtExit) {
  Start();
  CCapturingMessageBox boxes;
  Frame().SendCommand(cmd::ChordLibrary);
  CChordLibraryDlg* library = Frame().GetChordLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(library->isVisible());
  // The window is a child of the frame and is therefore destroyed with it if it is still open at
  // the end.
  EXPECT_EQ(library->parentWidget(), &Frame());
  Frame().SendCommand(cmd::ChordLibrary);
  EXPECT_EQ(Frame().GetChordLibrary(), library);
  // A changed library: the program asks before it ends, and Cancel keeps it running.
  library->GetGrid()->SetModified();
  boxes.answers = {IDCANCEL};
  Frame().OnClose();
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, "Changes have been made to this library. Do you want to save it?");
  EXPECT_TRUE(Frame().isVisible());
  // Closed, the window goes and the command makes a new one.
  library->GetGrid()->Library().SetModified(false);
  library->OnClose();
  // The window deletes itself through Qt's deferred deletion, which an ordinary processEvents call
  // does not carry out here. The event is sent explicitly so that the frame's pointer can be
  // checked at once.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Frame().GetChordLibrary(), nullptr);
}

TEST_F(StartupTest, TheCountdownTimerCommandOpensOneTimerAndClosingForgetsIt) {
  Start();
  ASSERT_TRUE(Frame().OnCmdMsg(cmd::CountdownTimer, nullptr));
  CCountdownTimerDlg* timer = Frame().GetCountdownTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isVisible());
  EXPECT_EQ(timer->windowTitle(), "Countdown Timer");
  ASSERT_TRUE(Frame().OnCmdMsg(cmd::CountdownTimer, nullptr));
  // A second command while the timer is open must find the existing window and not create another.
  EXPECT_EQ(Frame().GetCountdownTimer(), timer);
  timer->close();
  // The frame forgets the timer as soon as it closes, with no events processed in between, so the
  // next command makes a new one.
  EXPECT_EQ(Frame().GetCountdownTimer(), nullptr);
  EXPECT_FALSE(GetProfileString("WindowLocs", "T").empty());
  ASSERT_TRUE(Frame().OnCmdMsg(cmd::CountdownTimer, nullptr));
  EXPECT_NE(Frame().GetCountdownTimer(), nullptr);
}

TEST_F(StartupTest, TheMetronomeCommandOpensOneMetronomeAndTheFrameEndsItsClicksFirst) {
  Start();
  ASSERT_TRUE(Frame().OnCmdMsg(cmd::Metronome, nullptr));
  CMetronomeDlg* met = Frame().GetMetronome();
  ASSERT_NE(met, nullptr);
  EXPECT_EQ(met->windowTitle(), "Metronome");
  ASSERT_TRUE(Frame().OnCmdMsg(cmd::Metronome, nullptr));
  EXPECT_EQ(Frame().GetMetronome(), met);
  // The metronome is left running on purpose, because the shutdown to be tested happens in
  // TearDown.
  met->PressButton(CMetronomeDlg::IDC_START);
  EXPECT_TRUE(met->IsRunning());
  EXPECT_TRUE(Frame().GetMidiOutput()->IsOpen());
  // The program ends with the metronome clicking: its thread ends before the output goes.
}

TEST_F(StartupTest, SwitchingTheMidiDeviceStopsThePlayingSongFirst) {
  Start();
  auto* doc = dynamic_cast<CQVX20Doc*>(app->GetOpenDocuments().front());
  ASSERT_NE(doc, nullptr);
  // Target and playing flag are set by hand, so no real playback runs. The switch has to find the
  // song through the frame's target and stop it before changing the output, and a null child frame
  // must be enough for that.
  Frame().SetPlaybackTarget(doc, nullptr);
  doc->SetPlaying(TRUE);
  EXPECT_TRUE(app->SetMidiDevice(1));
  EXPECT_FALSE(doc->IsPlaying());
  EXPECT_EQ(Frame().GetMidiOutput()->GetDevice(), 1);
  EXPECT_EQ(app->GetMidiDevice(), 1);
}
