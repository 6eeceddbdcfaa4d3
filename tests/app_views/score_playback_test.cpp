// A song entered from the keyboard in the score view, played through the program's output
// while the view follows it, saved and opened again.
#include <gtest/gtest.h>

#include "program_fixture_support.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/clock.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "views/fret_view.h"
#include "views/module_fret_wnd.h"
#include "views/score_view.h"
#include "midi/midi_event.h"
#include "views/song_fixture_support.h"
#include "views/song_printing.h"

#include <QFile>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTimer>
#include <cstdlib>

namespace {
class ScorePlaybackTest : public ProgramFixture {
protected:
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
  }
  std::vector<std::pair<int, int>> Notes(CQVX20Doc& song) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : *dynamic_cast<CTabTrack*>(song.GetTrack(0))->GetVoice(0))
      if (!e->IsRest()) out.push_back({static_cast<int>(e->GetStartTick()), e->GetNoteAt(0)->GetMidiNote()});
    return out;
  }
};
}  // namespace

TEST_F(ScorePlaybackTest, ARiffTypedInPlaysAndReadsBackTheSame) {
  ASSERT_TRUE(doc->IsEditing());
  // Quarter notes on the A string, then the D string: two bars, a key for each fret.
  const int frets[] = {0, 2, 3, 5, 0, 2, 4, 5};
  Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Down);  // string 4
  for (int i = 0; i < 8; ++i) {
    if (i == 4) Key(Qt::Key_Up);
    Key(Qt::Key_0 + frets[i]);
    Key(Qt::Key_Right);
  }
  const auto entered = Notes(*doc);
  ASSERT_EQ(entered.size(), 8u);
  EXPECT_EQ(entered[0], std::make_pair(0, 45));
  EXPECT_EQ(entered[3], std::make_pair(360, 50));
  EXPECT_EQ(entered[4], std::make_pair(480, 50));
  EXPECT_EQ(entered[7], std::make_pair(840, 55));
  EXPECT_EQ(doc->GetBarCount(), 2);

  // Play: every note is sent in order and the end of the song releases the Play button.
  midi->Clear();
  doc->SetTempo(500.0f);
  frame->GetScoreView()->ScrollToBar(0);
  doc->OnPlay();
  ASSERT_TRUE(doc->IsPlaying());
  const DWORD start = timeGetTime();
  while (doc->IsPlaying() && timeGetTime() - start < 20000) {
    QApplication::processEvents();
    Sleep(5);
  }
  EXPECT_FALSE(doc->IsPlaying());
  std::vector<int> played;
  for (DWORD m : midi->Messages())
    if ((m & 0xF0) == 0x90 && (m & 0x0F) != 9 && ((m >> 16) & 0x7F) != 0) played.push_back(static_cast<int>((m >> 8) & 0x7F));
  std::vector<int> expected;
  for (const auto& [tick, note] : entered) expected.push_back(note);
  EXPECT_EQ(played, expected);
  EXPECT_EQ(view->GetPlayCursorX(), CQVX20View::kNoPlayCursor);

  // Saved and opened again, it is the same song.
  const std::string path = dir.filePath("riff.gxw").toStdString();
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  CQVX20Doc back;
  ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
  EXPECT_EQ(Notes(back), entered);
}

TEST_F(ScorePlaybackTest, TheViewFollowsNotesAndBeatsAndStopsClean) {
  BuildFixtureSong(*doc, 40, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  view->ScrollToBar(0);
  view->Relayout();
  const int visible = view->GetLayout().GetVisibleBarCount();
  ASSERT_GT(visible, 0);
  ASSERT_LT(visible, 30);
  // A note starting right of the visible bars brings its bar first and lights it.
  CNote2* far = nullptr;
  for (const auto& e : *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))
    if (!e->IsRest() && e->GetBarIndex() == visible + 3) far = e->GetNoteAt(0);
  ASSERT_NE(far, nullptr);
  view->ShowPlayingNote(far, true);
  EXPECT_EQ(view->GetFirstVisibleBar(), visible + 3);
  EXPECT_TRUE(far->IsSounding());
  view->ShowPlayingNote(far, false);
  EXPECT_FALSE(far->IsSounding());

  // A beat in the bar after the last visible one pages forward by the visible count.
  view->ScrollToBar(0);
  view->Relayout();
  view->MovePlayCursor(0, 1);
  EXPECT_NE(view->GetPlayCursorX(), CQVX20View::kNoPlayCursor);
  view->MovePlayCursor(0, visible);
  EXPECT_EQ(view->GetFirstVisibleBar(), visible);
  // Stopping leaves no cursor and no lit note.
  view->ShowPlayingNote(far, true);
  view->MovePlayCursor(12, view->GetFirstVisibleBar());
  doc->OnStop();
  EXPECT_EQ(view->GetPlayCursorX(), CQVX20View::kNoPlayCursor);
  EXPECT_FALSE(far->IsSounding());
}

TEST_F(ScorePlaybackTest, NotesCutOffByStopOrTheEndLeaveNoMarkerOnTheFretboard) {
  BuildFixtureSong(*doc, 4, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  auto* pane = dynamic_cast<CFretView*>(doc->FindFretView());
  ASSERT_NE(pane, nullptr);
  std::vector<CNote2*> notes;
  for (const auto& e : *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))
    if (!e->IsRest() && notes.size() < 2) notes.push_back(e->GetNoteAt(0));
  ASSERT_EQ(notes.size(), 2u);
  auto lit = [&](const CNote2* n) { return pane->GetNeck()->GetShownSprite(n->GetString(), n->GetFret()) != -1; };
  const DWORD start = PositionWord::Note(0, 0, 0, true), end = PositionWord::Note(0, 0, 0, false);
  // A note that ends goes out by itself; the one sounding when playback stops goes with the stop.
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "end of the song");
    doc->OnPlaybackPosition(start, notes[0]->GetSerial());
    doc->OnPlaybackPosition(start, notes[1]->GetSerial());
    doc->OnPlaybackPosition(end, notes[0]->GetSerial());
    EXPECT_FALSE(lit(notes[0]));
    EXPECT_TRUE(lit(notes[1]));
    if (stop) doc->OnStop();
    else doc->OnPlaybackDone();
    EXPECT_FALSE(lit(notes[1]));
    EXPECT_FALSE(notes[1]->IsSounding());
  }
}

// Printing from the song window puts every page into the file: QVX_PRINT_PDF names a copy
// to keep.
TEST_F(ScorePlaybackTest, PrintingWritesEveryPageToAPdf) {
  CQVX20Doc song;
  BuildFixtureSong(song, 24, 3);
  // Laid out as the program lays out a song it prints, the staves as tall as the tracks
  // (the fixture adds its tracks without the Add Track command, which does that).
  song.EnsureLayout();
  song.SetStaveHeights(song.GetTotalTrackHeight());
  song.LayoutStavesAndPages(1, 0);
  CQVX20Doc* doc = &song;
  ASSERT_GE(doc->GetPageCount(), 2);
  std::vector<std::string> paths = {dir.filePath("song.pdf").toStdString()};
  if (const char* keep = std::getenv("QVX_PRINT_PDF")) paths.push_back(keep);
  for (const std::string& path : paths) {
    ASSERT_TRUE(PrintSongToPdf(*doc, path));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains(("/Count " + std::to_string(doc->GetPageCount())).c_str()));
  }
  // A damaged print scale of 0 prints at full size rather than dividing by zero.
  doc->SetPrintScale(0);
  EXPECT_EQ(SongPrintScale(*doc), 100);
}

// File > Print to a file writes the paper the pages are laid out for (US Letter), not the
// printer's own default.
TEST_F(ScorePlaybackTest, PrintToFileWritesThePaperThePagesAreLaidOutFor) {
  CQVX20Doc song;
  BuildFixtureSong(song, 8, 1);
  const QString path = dir.filePath("printed.pdf");
  bool accepted = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    auto* file = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
    if (!file) return;
    poll.stop();
    file->setText(path);
    dialog->accept();
    accepted = true;
  });
  poll.start(20);
  RunSongPrintDialog(song, nullptr, 0);
  ASSERT_TRUE(accepted);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  const QRegularExpression letter(R"(/MediaBox \[0 0 612(\.0*)? 792(\.0*)?\])");
  EXPECT_TRUE(letter.match(QString::fromLatin1(pdf)).hasMatch()) << pdf.mid(pdf.indexOf("/MediaBox"), 40).toStdString();
}

// The paper is the layout's page at its print scale; a page size no layout has prints on
// US Letter.
TEST(SongPaper, IsTheLayoutsPageAtItsPrintScale) {
  struct Case {
    CSize page;
    int scale;
    QSizeF points;
  } cases[] = {
      {CSize(12240, -15840), 100, QSizeF(612, 792)},
      {CSize(24480, -31680), 50, QSizeF(612, 792)},
      {CSize(6120, -7920), 200, QSizeF(612, 792)},
      {CSize(15840, -12240), 100, QSizeF(792, 612)},
      {CSize(0, 0), 100, QSizeF(612, 792)},
      {CSize(2000000000, -2000000000), 1000, QSizeF(612, 792)},
  };
  for (const Case& c : cases) {
    CQVX20Doc song;
    song.SetPageSize(c.page);
    song.SetPrintScale(static_cast<std::uint16_t>(c.scale));
    EXPECT_EQ(SongPaperSize(song).size(QPageSize::Point), c.points) << c.page.cx << " at " << c.scale;
  }
}

// Enable Editing switches the pane beside the fretboard: the track panes while editing,
// the saved loops otherwise, shown then only while loop play is on; the caret goes home.
TEST_F(ScorePlaybackTest, EnableEditingSwitchesTheSidePaneByEditingAndLoopPlay) {
  constexpr UINT kEnableEditing = 32771;
  CMainFrame& main = *app->GetMainFrame();
  struct Case {
    bool loopPlay;
    bool editingAfter;
    bool paneShown;
    UINT pane;
  } cases[] = {
      {false, false, false, cmd::ShowRepeats},
      {false, true, true, cmd::ShowTrackInfo},
      {true, false, true, cmd::ShowRepeats},
      {true, true, true, cmd::ShowTrackInfo},
  };
  doc->SetInsertTick(240);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loopPlay) + std::to_string(c.editingAfter));
    doc->SetLoopPlay(c.loopPlay);
    if ((doc->IsEditing() != 0) == c.editingAfter) main.SendCommand(kEnableEditing);
    main.SendCommand(kEnableEditing);
    EXPECT_EQ(doc->IsEditing() != 0, c.editingAfter);
    EXPECT_EQ(frame->IsSidePaneShown(), c.paneShown);
    EXPECT_EQ(frame->GetSidePaneCommand(), c.pane);
    EXPECT_EQ(view->GetCaretTick(), 0);
  }
}
