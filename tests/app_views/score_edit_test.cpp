// Editing in the score view and on the fretboard pane: drops of selections and chords,
// good and damaged; the drop rules; bar-line drags; the fretboard's tables, cells and
// keys; the pane's counts and its notes put in from the neck.
#include <gtest/gtest.h>

#include "program_fixture_support.h"
#include "views/song_fixture_support.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "dialogs/small_dialogs.h"
#include "midi/midi_output.h"
#include "model/beam_group.h"
#include "model/chord.h"
#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/qvx_data.h"
#include "model/repeat.h"
#include "model/symbols/line_end_tracker.h"
#include "model/symbols/slur_symbol.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/drag_data.h"
#include "platform/ui/mouse_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "res/command_ids.h"
#include "views/fret_view.h"
#include "views/module_fret_wnd.h"
#include "views/score_view.h"

namespace {
using Decision = CQVX20View::DropDecision;

// Runs DecideDrop over plain values, with no view or mouse. Line is in tenths of a string, so the
// six strings lie at 0 to 50; a chord dropped from -4 to 54 becomes notes, and one tenth further
// out on either side it becomes a chord symbol.
TEST(ScoreDropRules, Table) {
  struct Case {
    bool editing, chord, data, same, ctrl;
    int def, line;
    Decision::Kind kind;
    int effect;
  };
  // The first two rows are the refusals: editing is off, or the drop carries neither a chord nor
  // song data. The rows with same set show what Ctrl changes: without it the move is left to the
  // source, with it the result depends on the default effect, which must be plain COPY before the
  // data is pasted.
  const Case cases[] = {
      {false, false, true, false, false, DROPEFFECT_MOVE, 10, Decision::Refuse, DROPEFFECT_NONE},
      {true, false, false, false, false, DROPEFFECT_MOVE, 10, Decision::Refuse, DROPEFFECT_NONE},
      {true, true, false, false, false, DROPEFFECT_MOVE, -4, Decision::ChordNotes, DROPEFFECT_COPY},
      {true, true, false, false, false, DROPEFFECT_MOVE, 54, Decision::ChordNotes, DROPEFFECT_COPY},
      {true, true, false, false, false, DROPEFFECT_MOVE, -5, Decision::ChordSymbol, DROPEFFECT_COPY},
      {true, true, false, false, false, DROPEFFECT_MOVE, 55, Decision::ChordSymbol, DROPEFFECT_COPY},
      {true, false, true, true, false, DROPEFFECT_MOVE, 10, Decision::LeaveToSource, DROPEFFECT_MOVE},
      {true, false, true, true, true, DROPEFFECT_MOVE | DROPEFFECT_COPY, 10, Decision::ReturnDefault,
       DROPEFFECT_MOVE | DROPEFFECT_COPY},
      {true, false, true, true, true, DROPEFFECT_COPY, 10, Decision::Paste, DROPEFFECT_COPY},
      {true, false, true, false, false, DROPEFFECT_MOVE, 10, Decision::Paste, DROPEFFECT_COPY},
  };
  for (const Case& c : cases) {
    const Decision d = CQVX20View::DecideDrop(c.editing, c.chord, c.data, c.same, c.ctrl, c.def, c.line);
    // The trace names only the line and the two flags; rows that share all three have to be told
    // apart by the values gtest prints.
    EXPECT_EQ(d.kind, c.kind) << c.line << " " << c.same << c.ctrl;
    EXPECT_EQ(d.effect, c.effect);
  }
}

TEST(ScoreDropRules, SourceIdsOfTwoProgramsDiffer) {
  // The same view serial in two processes, and two views of one process.
  EXPECT_NE(CQVX20View::MakeSourceId(1234, 1), CQVX20View::MakeSourceId(1235, 1));
  EXPECT_NE(CQVX20View::MakeSourceId(1234, 1), CQVX20View::MakeSourceId(1234, 2));
  // 4194303 is 2^22 - 1 and 1023 is 2^10 - 1. Neighbouring process numbers this large must still
  // give different ids, so a packing that dropped or overlapped their bits would show here.
  EXPECT_NE(CQVX20View::MakeSourceId(4194303, 1023), CQVX20View::MakeSourceId(4194302, 1023));
}

// The arguments are the old width, the distance dragged in pixels, the zoom and the smallest width
// allowed. At zoom 100, 10 pixels are 10 * 14.4 = 144 units, and 1500 + 144 = 1644.
TEST(ScoreBarLineDrag, DeviceDistanceBecomesLogicalAndTheWidthStaysPositive) {
  // 1440 units are zoom pixels: 14.4 units a pixel at 100, about 10.8 at 133.
  EXPECT_EQ(CQVX20View::DraggedBarWidth(1500, 10, 100, 480), 1644);
  // 30 * 1440 / 133 = 324.8, hence 325; the tolerance of 2 leaves room for how the conversion
  // rounds.
  EXPECT_NEAR(CQVX20View::DraggedBarWidth(1500, 30, 133, 480), 1500 + 325, 2);
  // 1000 pixels to the left would be -14400 units, far below zero, so the minimum of 480 is
  // returned.
  EXPECT_EQ(CQVX20View::DraggedBarWidth(1500, -1000, 100, 480), 480);
  // Even a minimum of 0 must not let a bar shrink to nothing or turn negative.
  EXPECT_GT(CQVX20View::DraggedBarWidth(100, -1000, 133, 0), 0);
}

// Pins the pixel tables that both hit testing and drawing depend on. Both hold 25 positions: the
// open string and 24 frets.
TEST(Fretboard, FretTablesOfBothNecks) {
  CFretboardWnd board;
  const int chord[] = {36, 79, 120, 159, 196, 231, 264, 296, 327, 357, 386, 414, 441,
                       467, 492, 516, 539, 561, 582, 602, 621, 639, 656, 672, 687};
  for (int i = 0; i < 25; ++i) EXPECT_EQ(board.GetFretX()[static_cast<std::size_t>(i)], chord[i]) << i;
  CModuleFretWnd neck;
  // The positions start at 35 with a gap of 35 that shrinks by one a fret until it reaches 20 and
  // then stays there: 35, 70, 104, 137 and so on, with 20 between neighbours from 455 on.
  neck.SetFretPositions(35, true, 20);
  const int pane[] = {35, 70, 104, 137, 169, 200, 230, 259, 287, 314, 340, 365, 389,
                      412, 434, 455, 475, 495, 515, 535, 555, 575, 595, 615, 635};
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(neck.GetFretX()[static_cast<std::size_t>(i)], pane[i]) << i;
    // A marker's left edge is 9 pixels left of the middle of its fret, using integer halves. Fret
    // 0 has no left neighbour and is measured from 0: 35 / 2 - 9 = 8; fret 1 gives 35 + 35 / 2 - 9
    // = 43.
    const int left = i == 0 ? pane[0] / 2 - 9 : pane[i - 1] + (pane[i] - pane[i - 1]) / 2 - 9;
    EXPECT_EQ(neck.GetMarkerX()[static_cast<std::size_t>(i)], left) << i;
  }
}

// Points outside the neck are pulled to the nearest cell rather than rejected: far right and below
// gives string 5, fret 24. The outputs start at -1 so that a HitTest which writes nothing cannot
// pass.
TEST(Fretboard, HitTestEdges) {
  CFretboardWnd board;
  int s = -1, f = -1;
  board.HitTest(s, f, QPoint(2, 3));
  EXPECT_EQ(std::make_pair(s, f), std::make_pair(0, 0));
  board.HitTest(s, f, QPoint(2000, 300));
  EXPECT_EQ(std::make_pair(s, f), std::make_pair(5, 24));
  // With the board scrolled to fret 5, its left edge means fret 5 and no longer the open string.
  board.SetStartFret(5);
  board.HitTest(s, f, QPoint(0, 20));
  EXPECT_EQ(std::make_pair(s, f), std::make_pair(1, 5));
}

// A drag is reported as press and release pairs, one pair for each fret crossed. The press goes
// out directly while the rest waits in the event queue, so the test has to look both before and
// after processEvents.
TEST(Fretboard, DragPostsPairsAndTheReleaseComesLast) {
  CFretboardWnd board;
  board.resize(700, 120);
  std::vector<std::pair<UINT, WPARAM>> got;
  // Takes the place of the board's receiver and keeps the messages in the order they arrive.
  board.m_onCell = [&](UINT m, WPARAM w, LPARAM) { got.push_back({m, w}); };
  // The y of 20 lies on string 1, so the drag changes the fret alone.
  auto send = [&](QEvent::Type t, int x, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(t, QPointF(x, 20), QPointF(x, 20), b, held, Qt::NoModifier);
    QApplication::sendEvent(&board, &e);
  };
  send(QEvent::MouseButtonPress, 50, Qt::RightButton, Qt::RightButton);  // fret 1, string 1
  ASSERT_EQ(got.size(), 1u);  // the press comes at once
  send(QEvent::MouseMove, 100, Qt::NoButton, Qt::RightButton);          // fret 2
  send(QEvent::MouseMove, 140, Qt::NoButton, Qt::RightButton);          // fret 3
  send(QEvent::MouseButtonRelease, 140, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(got.size(), 1u);  // the rest is queued
  QApplication::processEvents();
  using W = CFretboardWnd;
  // The third argument of PackCell is false on the first press and on the last release and true on
  // everything between. A receiver can thus tell the release that ends the gesture from those made
  // on the way; the pane puts a note in for the former alone.
  const std::vector<std::pair<UINT, WPARAM>> want = {
      {W::kMsgPress, W::PackCell(1, 1, false, 1)},  {W::kMsgRelease, W::PackCell(1, 1, true, 1)},
      {W::kMsgPress, W::PackCell(1, 2, true, 1)},   {W::kMsgRelease, W::PackCell(1, 2, true, 1)},
      {W::kMsgPress, W::PackCell(1, 3, true, 1)},   {W::kMsgRelease, W::PackCell(1, 3, false, 1)},
  };
  EXPECT_EQ(got, want);
  // The string takes the low bits and the fret starts at bit 4: 5 + 24 * 16 = 0x185. The drag flag
  // and the last argument add 0x1000 and 0x10000 between them.
  EXPECT_EQ(W::PackCell(5, 24, true, 1), 0x11185u);
}

// Pins which sprite stands for a fingering glyph. Hand 1 is the value cmd::RightHand selects; the
// two hands use different sprite ranges and differ in how they treat unknown glyphs.
TEST(FretPaneRules, MarkerSprites) {
  struct Case {
    unsigned char glyph;
    bool open;
    int hand, sprite;
  };
  // For hand 1 a digit gives 14 plus its value, so '4' gives 18, open string or not, while an open
  // string with a letter gives 20. For hand 0 a digit gives itself, 'T' gives 5, an open string
  // with 'x' gives 0, and a glyph it does not know, such as 'p' or 0, falls to 6.
  const Case cases[] = {
      {'0', false, 1, 14}, {'4', false, 1, 18}, {'+', false, 1, 12}, {208, false, 1, 12}, {'-', false, 1, 11},
      {207, false, 1, 11}, {'a', false, 1, 10}, {'i', false, 1, 9},  {'m', false, 1, 8},   {'p', false, 1, 7},
      {'x', false, 1, 20}, {'p', true, 1, 20},  {'2', true, 1, 16},  {'0', false, 0, 0},   {'3', false, 0, 3},
      {'T', false, 0, 5},  {'x', true, 0, 0},   {'p', false, 0, 6},  {0, false, 0, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(FretMarkerSprite(c.glyph, c.open, c.hand), c.sprite) << int(c.glyph);
}

// Letters count in either case and are turned into the stored spelling, so "t" gives 'T' and "P"
// gives 'p'; U and D share their marks with the Up and Down arrows. A result of 0 means that the
// key is no fingering.
TEST(FretPaneRules, KeysTypeMarks) {
  struct Case {
    int key;
    const char* text;
    bool keypad;
    char mark;
  };
  // The function keys are here because Qt's code for F1 is 0x01000030, whose low byte is the
  // character '0', and F5 ends in '4'. Cutting the code down to a char would turn them into finger
  // digits.
  const Case cases[] = {
      {Qt::Key_P, "P", false, 'p'},   {Qt::Key_P, "p", false, 'p'},     {Qt::Key_A, "A", false, 'a'},
      {Qt::Key_T, "t", false, 'T'},   {Qt::Key_U, "U", false, '+'},     {Qt::Key_D, "d", false, '-'},
      {Qt::Key_3, "3", true, '3'},    {Qt::Key_Up, "", false, '+'},     {Qt::Key_Down, "", false, '-'},
      {Qt::Key_Plus, "+", true, '+'}, {Qt::Key_Minus, "-", true, '-'},  {Qt::Key_F1, "", false, 0},
      {Qt::Key_F5, "", false, 0},     {Qt::Key_F6, "", false, 0},       {Qt::Key_Insert, "", false, 0},
      {Qt::Key_9, "9", true, 0},      {Qt::Key_X, "x", false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FretKeyToMark(c.key, QString::fromLatin1(c.text), c.keypad), c.mark) << c.text;
}

// Adds the fretboard pane, three more bars and a set of helpers to the started program. The
// helpers work on track 0 and its first voice, and turn musical positions into the device points
// that the view's handlers take.
class ScoreEditTest : public ProgramFixture {
protected:
  ScoreEditTest() : ProgramFixture(CSize(1000, 700)) {}
  void SetUp() override {
    // The base has to run first: it creates doc, from which the pane and the bars are then taken.
    ProgramFixture::SetUp();
    pane = dynamic_cast<CFretView*>(doc->FindFretView());
    // Bars of the new song are 1920 ticks long. The extra ones give later bars for drops at tick
    // 1920 and beyond to land in.
    for (int i = 0; i < 3; ++i) doc->AppendMeasure();
    doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  }
  // The device point of a tick on a line (tenths of a string) of track 0.
  CPoint At(int tick, int line) {
    // The layout is worked out anew on each call, so a point taken after a scroll or an edit fits
    // what the view now shows. Points kept from before such a change go stale.
    const CScoreLayout& l = view->Relayout();
    CPoint p = l.PointFromTick(tick, line, true, 0);
    // PointFromTick's height leaves out where the track sits, so its origin is added before the
    // mapping to pixels.
    p.y += l.GetTracks()[0].origin;
    return l.GetMapping().ToDevice(p);
  }
  // (tick, string, fret) of every note of track 0's first voice.
  std::vector<std::tuple<int, int, int>> Notes() {
    std::vector<std::tuple<int, int, int>> out;
    // The rest test sits in the inner loop's condition, so a rest adds nothing and a chord adds
    // one entry for each note. Entries follow the voice's own order, which lets tests compare
    // whole lists with ==.
    for (const auto& e : *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))
      for (int i = 0; !e->IsRest() && i < e->GetNoteCount(); ++i)
        out.push_back({static_cast<int>(e->GetStartTick()), e->GetNoteAt(i)->GetString(), e->GetNoteAt(i)->GetFret()});
    return out;
  }
  // Gives the drag bytes of a one-note selection carrying the given source id. To have something
  // to select it puts fret 5 on string 2 at tick 0, so the song already holds a note when the
  // caller takes its first Notes().
  std::vector<std::uint8_t> SelectionPayload(std::int32_t id) {
    doc->SetInsertTick(0);
    doc->InsertNoteAt(2, 5, 0, CQVX20Doc::kInsertNote, nullptr);
    doc->ClearEventSelection(1);
    // The note went in at tick 0, so its event is the first of the voice.
    CEvent2* e = (*dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))[0].get();
    doc->SelectEvent(e, 1);
    return doc->WriteSelectionData(id, 0);
  }

  // A left-button drag on the view from a to b (device points).
  void Drag(CPoint a, CPoint b) {
    auto send = [&](QEvent::Type t, CPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent e(t, QPointF(p.x, p.y), view->mapToGlobal(QPointF(p.x, p.y)), button, held, Qt::NoModifier);
      QApplication::sendEvent(view, &e);
    };
    // The three events are sent directly, so the view has handled the whole gesture when Drag
    // returns. Following Qt's rule, the move names no button of its own and the release no longer
    // lists the left one as held.
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  }
  // Runs act; the popup menu it opens is answered with the item of that text (closed when
  // empty). The popup's item texts, none when no popup opened.
  std::vector<QString> AnswerPopup(const std::function<void()>& act, const QString& choose = {}) {
    // The texts also serve as the sign that a popup was met: once they are filled, later ticks of
    // the timer do nothing.
    std::vector<QString> texts;
    // A popup menu runs its own event loop inside act, so code after act would come too late to
    // answer it. A timer still fires within that loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !texts.empty()) return;
      QAction* pick = nullptr;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        texts.push_back(a->text());
        if (a->text() == choose) pick = a;
      }
      // Without a match the menu must be closed, or its loop would keep act from returning. An
      // empty choice takes this way, as separators, the entries without a text, are skipped above.
      if (!pick) {
        menu->close();
        return;
      }
      // Enter triggers the active action, so the item is made active first, just as a user would
      // reach it by keyboard.
      menu->setActiveAction(pick);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    poll.start(5);
    act();
    return texts;
  }

  CFretView* pane = nullptr;
};
}  // namespace

// Feeds the view three damaged payloads and a good one. A damaged one must leave the notes exactly
// as they were.
TEST_F(ScoreEditTest, OnlyAWellFormedDropChangesTheSong) {
  ASSERT_TRUE(doc->IsEditing());
  // 12345 is not this view's own id; with its own, the view would leave the drop to the source and
  // even the good payload would change nothing.
  const std::vector<std::uint8_t> good = SelectionPayload(12345);
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 4);
  std::vector<std::uint8_t> oversized = good;
  // The four bytes from offset 12 are set to FF FF FF 7F, which read as a little-endian number is
  // 2147483647, far more entries than the payload holds. The bytes around them stay valid, so the
  // count alone is at issue.
  oversized[12] = oversized[13] = oversized[14] = 0xFF;
  oversized[15] = 0x7F;
  CQVXChord chordSymbol;
  for (int i = 0; i < 6; ++i) chordSymbol.SetString(i, {static_cast<std::uint8_t>(50 + i), 0, 0, 0});
  std::vector<std::uint8_t> wrongType = chordSymbol.WriteDragPayload();
  // XOR with a nonzero value is sure to change the byte, whatever it was.
  wrongType[0] ^= 0x55;
  struct Case {
    const char* name;
    bool chord;
    const std::vector<std::uint8_t>* bytes;
    bool changes;
  };
  const Case cases[] = {{"truncated", false, &truncated, false},
                        {"oversized count", false, &oversized, false},
                        {"wrong type byte", true, &wrongType, false},
                        {"well-formed", false, &good, true}};
  const CPoint bar2 = At(1920 + 480, 20);
  // The good payload comes last, as it alone changes the song; the notes are read again before
  // each case, so a case is judged by its own effect.
  for (const Case& c : cases) {
    const auto before = Notes();
    // The hover comes before the drop, as in a real drag.
    view->DragOverAt(bar2);
    view->DropPayload(c.chord, *c.bytes, bar2, false, DROPEFFECT_MOVE);
    EXPECT_EQ(Notes() != before, c.changes) << c.name;
  }
  // The pasted note sits at the drop's tick with its fret.
  const auto notes = Notes();
  // One note is from SelectionPayload and one from the paste.
  EXPECT_EQ(notes.size(), 2u);
  EXPECT_EQ(std::get<2>(notes.back()), 5);
  EXPECT_GE(std::get<0>(notes.back()), 1920);
}

// The view recognises its own drag by the source id. Without Ctrl it returns MOVE and changes
// nothing, leaving the move to the code that began the drag; pasting here as well would put the
// notes in twice. With Ctrl and a COPY effect it pastes like any other drop.
TEST_F(ScoreEditTest, ADropFromThisViewIsLeftToItUnlessCtrlCopies) {
  const std::vector<std::uint8_t> own = SelectionPayload(view->GetSourceId());
  const auto before = Notes();
  const CPoint bar2 = At(1920, 20);
  view->DragOverAt(bar2);
  EXPECT_EQ(view->DropPayload(false, own, bar2, false, DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(view->DropPayload(false, own, bar2, true, DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(Notes().size(), before.size() + 1);
  EXPECT_EQ(Notes().front(), before.front());  // the copy leaves the first where it was
}

TEST_F(ScoreEditTest, AChordOnTheLinesBecomesNotesOffThemADiagram) {
  CQVXChord c;
  // The values are MIDI notes with the lowest string last: 40 is E, 47 is B, 52 the E above. A 0
  // marks a string that is not played, so three notes are expected and not six.
  const std::uint8_t notes[] = {0, 0, 0, 52, 47, 40};  // E minor's lowest three strings
  for (int i = 0; i < 6; ++i) c.SetString(i, {notes[i], 0, 0, 0});
  const std::vector<std::uint8_t> bytes = c.WriteDragPayload();
  EXPECT_EQ(view->DropPayload(true, bytes, At(960, 20), false, DROPEFFECT_MOVE), DROPEFFECT_COPY);
  EXPECT_EQ(Notes().size(), 3u);
  // Searches all bars, so a diagram put into the wrong place would still be counted.
  auto chordSymbols = [&] {
    std::vector<CQVXSymbol*> out;
    for (const auto& bar : doc->GetBars())
      for (int i = 0; i < bar->GetSymbols().GetCount(); ++i)
        if (dynamic_cast<CQVXChord*>(bar->GetSymbols().GetAt(i))) out.push_back(bar->GetSymbols().GetAt(i));
    return out;
  };
  EXPECT_TRUE(chordSymbols().empty());
  EXPECT_EQ(view->DropPayload(true, bytes, At(480, -40), false, DROPEFFECT_MOVE), DROPEFFECT_COPY);
  ASSERT_EQ(chordSymbols().size(), 1u);
  EXPECT_EQ(chordSymbols()[0]->GetSize(), CSize(500, -500));
  // Still three: the diagram brought no notes of its own.
  EXPECT_EQ(Notes().size(), 3u);
}

// Checks that the pane's running counts follow the notes put in from the neck, and that they agree
// with a count taken from the song afresh.
TEST_F(ScoreEditTest, APaneReleasePutsTheNoteInAndCountsIt) {
  ASSERT_NE(pane, nullptr);
  using W = CFretboardWnd;
  doc->SetInsertTick(0);
  EXPECT_EQ(pane->OnFretboardRelease(W::PackCell(1, 3, true, 0), 0), 0);  // a drag's release
  EXPECT_TRUE(Notes().empty());
  // The return value tells whether a note went in. Shift holds the insert position, so the next
  // release joins this one in a chord rather than landing after it.
  EXPECT_EQ(pane->OnFretboardRelease(W::PackCell(1, 3, false, 0), MK_SHIFT), 1);
  EXPECT_EQ(pane->OnFretboardRelease(W::PackCell(3, 2, false, 0), MK_SHIFT), 1);
  const auto notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(std::get<0>(notes[0]), std::get<0>(notes[1]));  // one chord
  EXPECT_EQ(pane->GetCount(1, 3), 1);
  EXPECT_EQ(pane->GetCount(3, 2), 1);
  // The counts above were kept up step by step, while this update rebuilds them. The same numbers
  // afterwards show that the two ways agree.
  pane->OnUpdate(nullptr, 0, nullptr);  // a full recount agrees
  EXPECT_EQ(pane->GetCount(1, 3), 1);
  EXPECT_EQ(pane->GetCount(3, 2), 1);
  // With false as the last argument the cell's count goes down by one, here from 1 to 0.
  pane->UpdateNoteCount(1, 3, "D", false);
  EXPECT_EQ(pane->GetCount(1, 3), 0);
}

// Twenty presses are more than the range of 0 to 15 allows, in either direction, so both ends are
// run into. The neck has its own start fret, which has to keep up with the pane's.
TEST_F(ScoreEditTest, FretButtonsStopAtTheirEnds) {
  for (int i = 0; i < 20; ++i) pane->OnCommandId(cmd::FretUp);
  EXPECT_EQ(pane->GetFirstFret(), 15);
  EXPECT_EQ(pane->GetNeck()->GetStartFret(), 15);
  for (int i = 0; i < 20; ++i) pane->OnCommandId(cmd::FretDown);
  EXPECT_EQ(pane->GetFirstFret(), 0);
  pane->OnCommandId(cmd::RightHand);
  EXPECT_EQ(pane->GetHand(), 1);
}

// Notes can vanish without being deleted by name: replaced on the same string, or covered by a
// longer note. The pane's counts have to follow in both cases.
TEST_F(ScoreEditTest, ANoteReplacedOrOverwrittenLeavesThePaneCount) {
  using W = CFretboardWnd;
  doc->SetInsertTick(0);
  // Shift puts both in at one tick: the second takes the first's place on the string.
  pane->OnFretboardRelease(W::PackCell(1, 3, false, 0), MK_SHIFT);
  pane->OnFretboardRelease(W::PackCell(1, 5, false, 0), MK_SHIFT);
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_EQ(pane->GetCount(1, 3), 0);
  EXPECT_EQ(pane->GetCount(1, 5), 1);
  // A longer note over rests takes the notes that start under them away: a quarter on the
  // last beat (after two quarter rests), then a dotted half from the second beat on.
  CToolState& tools = app->GetMainFrame()->GetToolState();
  // Read while the tool still stands at a quarter; picking the half note below changes what
  // GetNoteDuration returns.
  const int quarter = tools.GetNoteDuration();
  doc->SetInsertTick(3 * quarter);
  doc->InsertNoteAt(4, 2, 0, CQVX20Doc::kInsertNote, nullptr);
  ASSERT_EQ(pane->GetCount(4, 2), 1);
  tools.SelectDuration(cmd::HalfNote);
  // A dotted half is three quarters long. Put in at the second beat it reaches to the bar's end
  // and so covers the note on the fourth.
  tools.OnDottedButton();
  // gLengthControl is a global shared by the whole test program. It is set to 0 for this one
  // insertion and then put back, so that later tests find it as it was.
  const int lengthControl = gLengthControl;
  gLengthControl = 0;
  doc->SetInsertTick(quarter);
  doc->InsertNoteAt(0, 7, 0, CQVX20Doc::kInsertNote, nullptr);
  gLengthControl = lengthControl;
  // What remains is fret 5 at the bar's start and the new dotted half; the quarter on the last
  // beat is gone from the song and from the count.
  EXPECT_EQ(Notes().size(), 2u);
  EXPECT_EQ(pane->GetCount(4, 2), 0);
  EXPECT_EQ(pane->GetCount(0, 7), 1);
}

// The kind of update decides whether markers on the neck survive: the Notes hint keeps them,
// RedrawAll clears them. A shown sprite of -1 means that the cell has no marker.
TEST_F(ScoreEditTest, AFullUpdateTakesShownMarkersAwayANotesUpdateKeepsThem) {
  doc->SetInsertTick(0);
  doc->InsertNoteAt(2, 4, 0, CQVX20Doc::kInsertNote, nullptr);
  CEvent2* e = (*dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))[0].get();
  pane->ShowEventNotes(e, 0);
  EXPECT_EQ(pane->GetNeck()->GetShownSprite(2, 4), CModuleFretWnd::kPlainNote);
  pane->OnUpdate(nullptr, static_cast<LPARAM>(UpdateHint::Notes), nullptr);
  EXPECT_EQ(pane->GetNeck()->GetShownSprite(2, 4), CModuleFretWnd::kPlainNote);
  pane->OnUpdate(nullptr, static_cast<LPARAM>(UpdateHint::RedrawAll), nullptr);
  EXPECT_EQ(pane->GetNeck()->GetShownSprite(2, 4), -1);
}

// The events go to the pane itself, not to the neck inside it, so the fret comes from the pane's
// even spacing and not from the neck's table. The quotient is cut and not rounded: 18.8 gives fret
// 18.
TEST_F(ScoreEditTest, APressRightOfTheNeckPutsInTheFretOfItsOwnSpacing) {
  doc->SetInsertTick(0);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(700, 20), QPointF(700, 20), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(pane, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(700, 20), QPointF(700, 20), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(pane, &release);
  // (700 - 15) / 36.5 = 18.8
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_EQ(std::get<1>(Notes()[0]), 1);
  EXPECT_EQ(std::get<2>(Notes()[0]), 18);
  EXPECT_EQ(pane->GetCount(1, 18), 1);
  // The note cursor shows only while the song is edited.
  pane->OnUpdate(nullptr, static_cast<LPARAM>(UpdateHint::Editing), nullptr);
  EXPECT_EQ(pane->cursor().shape(), Qt::PointingHandCursor);
  // Switching the mode alone is not what the test relies on; the pane is told through the Editing
  // hint, and the cursor is read after that.
  doc->ToggleEditing();
  pane->OnUpdate(nullptr, static_cast<LPARAM>(UpdateHint::Editing), nullptr);
  EXPECT_EQ(pane->cursor().shape(), Qt::ArrowCursor);
}

// The press shows a marker whether or not the song is edited. With editing off the release must
// take it away again and return 0, for no note went in.
TEST_F(ScoreEditTest, OutsideEditingAReleaseSoundsAndLeavesNoMarker) {
  doc->ToggleEditing();
  using W = CFretboardWnd;
  pane->OnFretboardPress(W::PackCell(0, 5, false, 0), 0);
  EXPECT_EQ(pane->GetNeck()->GetShownSprite(0, 5), CModuleFretWnd::kPlainNote);
  EXPECT_EQ(pane->OnFretboardRelease(W::PackCell(0, 5, false, 0), 0), 0);
  EXPECT_EQ(pane->GetNeck()->GetShownSprite(0, 5), -1);
  EXPECT_TRUE(Notes().empty());
}

// Sends the same keys to two widgets under two tools with editing off. Notes, fingerings, modified
// flag and insert position are all compared, since a change to one of them need not show in the
// others.
TEST_F(ScoreEditTest, OutsideEditingKeysInTheScoreAndThePaneLeaveTheSongAlone) {
  CCapturingMessageBox boxes;
  // An opened song: a note at the start of bar 1, saved, editing off, the caret on its
  // string; the select tool had picked the note's cell on the neck.
  doc->SetInsertTick(0);
  doc->InsertNoteAt(0, 3, 0, CQVX20Doc::kInsertNote, nullptr);
  // Puts the caret back on the note, whatever the insertion did to it; the test ends by checking
  // that it is still at 0.
  doc->SetInsertTick(0);
  // Command 32820 picks the select tool. The press and release that follow then choose a cell on
  // the neck, giving the pane a selected string that its fingering keys could act on.
  app->GetMainFrame()->SendCommand(32820);
  pane->OnFretboardPress(CFretboardWnd::PackCell(0, 3, false, 0), 0);
  pane->OnFretboardRelease(CFretboardWnd::PackCell(0, 3, false, 0), 0);
  ASSERT_EQ(pane->GetSelectedString(), 0);
  app->GetMainFrame()->SendCommand(32800);  // back to note entry, quarters
  // The note put in above had marked the song as changed. Clearing the flag here makes the check
  // at the end speak for the keys alone.
  doc->SetModifiedFlag(false);
  doc->ToggleEditing();
  const auto before = Notes();
  auto type = [](QWidget* w, int key, const char* text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
  };
  // Each key has a meaning somewhere while editing: digits, "x" and the arrows in the score, and
  // on the pane 1, 5, Up and "p" as possible fingerings.
  const std::pair<int, const char*> keys[] = {{Qt::Key_X, "x"}, {Qt::Key_5, "5"}, {Qt::Key_Right, ""},
                                              {Qt::Key_1, "1"}, {Qt::Key_Up, ""},  {Qt::Key_P, "p"}};
  // Note entry: into the score and through the pane, which hands its keys on.
  for (QWidget* w : {static_cast<QWidget*>(view), static_cast<QWidget*>(pane)})
    for (const auto& [key, text] : keys) type(w, key, text);
  // The select tool: the score's nudge, the pane's fingerings of the selected note.
  CEvent2* e = (*dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))[0].get();
  doc->SelectEvent(e, 1);
  // Notes() holds tick, string and fret but no fingerings, so these are kept and compared
  // separately.
  const auto marks = std::make_pair(e->FindNoteOnString(0)->GetLeftFingerGlyph(), e->FindNoteOnString(0)->GetRightFingerGlyph());
  app->GetMainFrame()->SendCommand(32820);
  for (QWidget* w : {static_cast<QWidget*>(view), static_cast<QWidget*>(pane)})
    for (const auto& [key, text] : keys) type(w, key, text);
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(std::make_pair(e->FindNoteOnString(0)->GetLeftFingerGlyph(), e->FindNoteOnString(0)->GetRightFingerGlyph()), marks);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetInsertTick(), 0);
  // Nothing to save, and closing asks nothing.
  EXPECT_TRUE(doc->CanCloseFrame(frame));
  // A question about saving would have been caught in boxes; an unchanged song must close without
  // one.
  EXPECT_TRUE(boxes.shown.empty());
}

// Compares the picture after a Notes hint with one drawn after the whole view was invalidated. If
// the hint marks too small an area, the high note's head keeps its old, unselected look and the
// two differ.
TEST_F(ScoreEditTest, ASelectedNoteHighAboveTheStaffIsRedrawnWhole) {
  BuildFixtureSong(*doc, 8, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  view->grab();
  // The highest note of the first two bars: its head stands near the top of the view.
  CEvent2* high = nullptr;
  // Looks at the first note of each event; the strict comparison keeps the earliest when two are
  // equally high.
  for (const auto& e : *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))
    if (!e->IsRest() && e->GetBarIndex() < 2 &&
        (!high || e->GetNoteAt(0)->GetMidiNote() > high->GetNoteAt(0)->GetMidiNote()))
      high = e.get();
  ASSERT_NE(high, nullptr);
  doc->SelectEvent(high, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
  const QImage notesHint = view->grab().toImage();
  view->Invalidate();
  const QImage whole = view->grab().toImage();
  EXPECT_TRUE(notesHint == whole) << "the notes hint left part of the picture as it was";
}

// Two places could receive a paste: the insert position and the spot the select tool last clicked.
// The two are set far apart here, so the bar that changes shows which one was used.
TEST_F(ScoreEditTest, APasteGoesWhereTheSelectToolClickedAndTheViewShowsIt) {
  CCapturingMessageBox boxes;
  BuildFixtureSong(*doc, 16, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  auto* track = dynamic_cast<CTabTrack*>(doc->GetTrack(0));
  // (tick in its bar, string, fret) of the notes of a bar.
  auto bar = [&](int index) {
    // Ticks are counted from the start of the bar, so a pasted bar can be compared with its source
    // directly.
    const int start = static_cast<int>(doc->GetBarAt(index)->GetStartTick());
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& [tick, string, fret] : Notes())
      if (doc->FindBarAtTick(static_cast<std::uint32_t>(tick)) == index) out.push_back({tick - start, string, fret});
    return out;
  };
  const auto first = bar(0);
  ASSERT_FALSE(first.empty());
  // Bar 1 is copied; the insert position stays at its start.
  doc->ClearEventSelection(1);
  // The 0 adds the event to the selection, so the clear above is needed for a selection of just
  // this bar.
  for (const auto& e : *track->GetVoice(0))
    if (e->GetBarIndex() == 0 && !e->IsRest()) doc->SelectEvent(e.get(), 0);
  doc->OnEditCopy();
  // The insert position is in the first bar. A paste that used it would leave the clicked bar as
  // it was, and the check on bar(13) would fail.
  doc->SetInsertTick(0);
  // The select tool clicks the first note of bar 14 and pastes.
  app->GetMainFrame()->SendCommand(32820);
  // Indexes count from 0: with 12 as the first visible bar, index 13 is the one beside it. The
  // scroll has to come before At, which gives points for the current layout.
  view->ScrollToBar(12);
  CEvent2* target = nullptr;
  for (const auto& e : *track->GetVoice(0))
    if (!target && e->GetBarIndex() == 13 && !e->IsRest()) target = e.get();
  ASSERT_NE(target, nullptr);
  const CPoint at = At(static_cast<int>(target->GetStartTick()), target->GetNoteAt(0)->GetString() * 10);
  // Press and release at one point make a click and no band.
  Drag(at, at);
  boxes.answers = {IDYES};  // the notes there are replaced
  app->GetMainFrame()->SendCommand(57637);
  EXPECT_EQ(bar(0), first);
  EXPECT_EQ(bar(13), first);
  // The paste landed in a bar already shown, so the view must not scroll.
  EXPECT_EQ(view->GetFirstVisibleBar(), 12);

  // A paste far from the view (the insert position set by a note-entry click long before)
  // brings the view to the pasted notes.
  doc->SetInsertTick(static_cast<int>(doc->GetBarAt(2)->GetStartTick()));
  view->ScrollToBar(12);
  boxes.answers = {IDYES};
  app->GetMainFrame()->SendCommand(57637);
  EXPECT_EQ(bar(2), first);
  // The number of visible bars belongs to the layout, so it is worked out again after the paste
  // may have scrolled.
  view->Relayout();
  const int shown = view->GetFirstVisibleBar();
  // Bar 2 is in view when first <= 2 < first + count; the view is free to choose which bar comes
  // first.
  EXPECT_LE(shown, 2);
  EXPECT_GT(shown + view->GetLayout().GetVisibleBarCount(), 2);
}

// Puts one note into each of three bars and selects them together with the title. The delete
// command must take the notes and leave the title, though it is part of the selection.
TEST_F(ScoreEditTest, DeleteAcrossBarsKeepsTheHeadings) {
  for (int bar = 0; bar < 3; ++bar) {
    doc->SetInsertTick(bar * 1920);
    doc->InsertNoteAt(0, 3, 0, CQVX20Doc::kInsertNote, nullptr);
  }
  doc->ClearEventSelection(1);
  for (const auto& e : *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0))
    if (!e->IsRest()) doc->SelectEvent(e.get(), 0);
  doc->SelectSymbol(doc->GetTitleText(), 0);
  view->OnCmdMsg(33088, nullptr);
  EXPECT_TRUE(Notes().empty());
  EXPECT_NE(doc->GetTitleText(), nullptr);
}

// Covers the three outcomes of a press near loop markers: refused with a message, an existing
// marker dragged, or a new loop begun. All of it happens with editing off.
TEST_F(ScoreEditTest, LoopMarkersMoveWithCtrlAndANewLoopStartsAwayFromThem) {
  doc->ToggleEditing();
  doc->SetLoopPlay(true);
  CQVXRepeat* loop = doc->GetCurrentLoop();
  ASSERT_NE(loop, nullptr);
  loop->SetStart(480);
  loop->SetEnd(1440);
  CCapturingMessageBox boxes;
  // Tick 490 is 10 past the start marker at 480, near enough to count as on it. The press returns
  // true though nothing moves, as showing the message already dealt with it.
  EXPECT_TRUE(view->LoopMarkerPress(0, At(490, 20)));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "To change the repeat settings you must hold down the 'Ctrl' key");
  EXPECT_EQ(view->GetDragMode(), 0);
  EXPECT_EQ(loop->GetStart(), 480);
  // The start dragged past the end: the two swap.
  EXPECT_TRUE(view->LoopMarkerPress(MK_CONTROL, At(490, 20)));
  // Mode 4 is the drag of an existing start marker, 5 the drawing of a new loop, and 0 no drag.
  EXPECT_EQ(view->GetDragMode(), 4);
  view->EndLoopMarkerDrag(At(1920 + 480, 20));
  EXPECT_EQ(view->GetDragMode(), 0);
  // The start was dropped at about 2400, beyond the end at 1440. The loop keeps start before end,
  // so 1440 becomes the start and the drop point the end.
  EXPECT_EQ(loop->GetStart(), 1440);
  // The drop point went from tick to pixel and back, so a few ticks are lost to rounding.
  EXPECT_NEAR(loop->GetEnd(), 2400, 15);
  // Ctrl away from both markers: a new loop from the press to the release.
  EXPECT_TRUE(view->LoopMarkerPress(MK_CONTROL, At(960, 20)));
  EXPECT_EQ(view->GetDragMode(), 5);
  view->EndLoopMarkerDrag(At(1200, 20));
  EXPECT_NEAR(loop->GetStart(), 960, 15);
  EXPECT_NEAR(loop->GetEnd(), 1200, 15);
  EXPECT_TRUE(doc->IsLoopPlay());
  // A plain press away from the markers is no marker drag.
  EXPECT_FALSE(view->LoopMarkerPress(0, At(3000, 20)));
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(ScoreEditTest, AnEffectWhereTheStringHasNoNoteSaysSo) {
  doc->SetInsertTick(0);
  doc->InsertNoteAt(2, 5, 0, CQVX20Doc::kInsertNote, nullptr);
  CCapturingMessageBox boxes;
  view->NoteEffectClick(0, At(0, 20));
  EXPECT_TRUE(boxes.shown.empty());
  view->NoteEffectClick(0, At(0, 40));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No note could be found to add the symbol.");
}

TEST_F(ScoreEditTest, ARightClickAtTheLeftEdgeIsLeftAlone) {
  doc->SetInsertTick(0);
  doc->InsertNoteAt(2, 5, 0, CQVX20Doc::kInsertNote, nullptr);
  doc->ClearEventSelection(1);
  // The height is that of the note's string, so only the x of 20, left of where the bars begin,
  // can keep the note from being selected.
  view->OnRButtonDown(0, CPoint(20, At(0, 20).y));
  EXPECT_TRUE(doc->GetSelectedEvents().empty());
}

// Needs no running program, so it loads the resource folder itself. The asserts on the pointers
// and the size come before the indexing that depends on them.
TEST(ScoreMenus, BothMenuResourcesHoldTheirPopups) {
  ASSERT_TRUE(CResources::Get().LoadFolder(":/res/ui"));
  const auto* score = CResources::Get().GetMenu(170);
  const auto* edit = CResources::Get().GetMenu(230);
  ASSERT_NE(score, nullptr);
  ASSERT_NE(edit, nullptr);
  const char* names[] = {"Show Tools", "No Tools", "Tab Click", "Note Click", "Stave Edit",
                         "Page Edit", "Page Standard", "Symbol Edit", "Repeat Edit", "Graphics Edit"};
  ASSERT_EQ(score->size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ((*score)[i].text, CString(names[i]));
  EXPECT_EQ((*edit)[1].text, CString("&Edit"));
}

TEST_F(ScoreEditTest, APaneReleaseLeavesTheSharedOutputOpen) {
  CMidiOutput* out = app->GetMainFrame()->GetMidiOutput();
  ASSERT_NE(out, nullptr);
  // Opened ahead of the press, so the pane finds an output that somebody else already holds.
  ASSERT_TRUE(out->Open());
  using W = CFretboardWnd;
  pane->OnFretboardPress(W::PackCell(2, 4, false, 0), 0);
  pane->OnFretboardRelease(W::PackCell(2, 4, false, 0), 0);
  EXPECT_TRUE(out->IsOpen());  // playback or the metronome may be using it
}

TEST_F(ScoreEditTest, F1ShowsTheScoreViewsTopic) {
  std::string shown;
  // The hook captures a local string by reference and is static, so it has to be cleared before
  // the test returns.
  CQVX20View::s_helpHook = [&](const char* topic) { shown = topic; };
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(view, &f1);
  CQVX20View::s_helpHook = nullptr;
  EXPECT_EQ(shown, "html/scroll_view.htm");
}

namespace {
// The line-end tracker's loop: the dragged end moves by a fixed offset.
class MovingLineEnd : public ILineEndTrackLoop {
public:
  // Installs itself as the tracker's loop and remembers the one before; the destructor puts that
  // one back. The braces around an object in a test therefore mark exactly how long the scripted
  // drag is in force.
  explicit MovingLineEnd(CSize offset) : m_offset(offset), m_old(CLineEndTracker::SetTrackLoop(this)) {}
  ~MovingLineEnd() override { CLineEndTracker::SetTrackLoop(m_old); }
  // Moves the end once in place of a mouse loop, and reports a change only when the offset is not
  // zero.
  bool Track(CLineEndTracker& tracker, int hit, CWnd*) override {
    tracker.MovingEnd(hit) += m_offset;
    return m_offset != CSize(0, 0);
  }
  bool GetCursorPos(CWnd*, CPoint*) override { return false; }
  void SetCursor(Cursor) override {}

private:
  CSize m_offset;
  ILineEndTrackLoop* m_old;
};
}  // namespace

// Drags stem ends of a beamed group through the select tool, with MovingLineEnd in place of the
// mouse. An outer end tilts the beam and the inner stems follow, while an inner end shifts the
// whole beam.
TEST_F(ScoreEditTest, TheSelectToolDragsTablatureStemEndsAndBeams) {
  BuildFixtureSong(*doc, 4, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  // The first four eighths under one beam; drawing joins them and records the stem ends.
  const CEventList& voice = *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0);
  for (int i = 0; i < 4; ++i) voice[i]->SetBeamNumber(1);
  view->grab();
  CBeamGroup* group = nullptr;
  for (const auto& e : voice)
    if (e->GetBeamGroup()->GetMemberCount() == 4) {
      group = e->GetBeamGroup();
      break;
    }
  ASSERT_NE(group, nullptr);
  CEvent2* first = group->GetMember(0);
  CEvent2* second = group->GetMember(1);
  const CScoreMapping m = view->GetMapping();
  // A device point on a stem end that the group reports as the hit (pixels round).
  auto press = [&](CEvent2* member, int hit) {
    // Mapping to pixels and back rounds, so the exact stem end may miss a narrow hit area. The
    // point itself is tried first, then one and two pixels to either side; if none hits, the
    // failure is recorded and the test goes on.
    const CPoint d = m.ToDevice(member->GetTabStemEnd());
    for (int dy : {0, 1, -1, 2, -2})
      if (group->HitTest(m.ToLogical(d + CSize(0, dy))) == hit) return d + CSize(0, dy);
    ADD_FAILURE() << "no pixel hits " << hit;
    return d;
  };
  auto length = [](CEvent2* e) { return e->GetTabStem().GetLength(); };

  // The first stem end goes where the pointer lets go; the inner stems follow the line.
  const CPoint end = press(first, CBeamGroup::hitFirstEnd);
  {
    MovingLineEnd loop(CSize(0, 12));
    doc->SetModifiedFlag(false);
    EXPECT_TRUE(view->SelectClick(0, end));
    int tick = 0, line = 0;
    // The expected line is found by the view's own conversion of the drop point, so the check
    // holds whatever the zoom; the stem length is five times that line.
    view->PointToTickAndLine(m.ToLogical(end + CSize(0, 12)), &tick, &line);
    EXPECT_EQ(length(first), 5 * line);
    EXPECT_TRUE(doc->IsModified());
  }
  const int last = group->GetMemberCount() - 1;
  const double t0 = first->GetDisplayTick(), t1 = second->GetDisplayTick(), tl = group->GetMember(last)->GetDisplayTick();
  // Inner stems lie on the straight line between the outer two. With even eighths the second of
  // four is a third of the way along: outer lengths of 300 and 330 would give 300 + 30 * 1 / 3 =
  // 310. The ticks are doubles, so the division keeps its fraction.
  EXPECT_EQ(length(second), length(first) + static_cast<int>((length(group->GetMember(last)) - length(first)) * (t1 - t0) / (tl - t0)));

  // An inner stem end moves the whole beam: every stem by twice the lines moved.
  view->grab();
  std::vector<int> before;
  for (int i = 0; i <= last; ++i) before.push_back(length(group->GetMember(i)));
  // Drawing records the stem ends, so press can find this one only because the view was drawn
  // again after the first drag.
  const CPoint inner = press(second, CBeamGroup::hitBeam);
  {
    MovingLineEnd loop(CSize(0, 9));
    EXPECT_TRUE(view->SelectClick(0, inner));
    int tick = 0, from = 0, to = 0;
    view->PointToTickAndLine(m.ToLogical(inner), &tick, &from);
    view->PointToTickAndLine(m.ToLogical(inner + CSize(0, 9)), &tick, &to);
    // Without a real difference in lines, the comparison below would pass even if nothing had
    // moved.
    ASSERT_NE(from, to);
    for (int i = 0; i <= last; ++i) EXPECT_EQ(length(group->GetMember(i)), before[i] + 2 * (to - from)) << i;
  }
}

TEST_F(ScoreEditTest, ADoubleClickEditsOneNoteAndKeepsTheSelectionOnlyWithTheMiddleButton) {
  BuildFixtureSong(*doc, 2, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  int sheets = 0;
  // Counts property sheets instead of letting them wait for a user. It captures a local, so it is
  // cleared at the end.
  CPropertySheet::s_modalHook = [&](CPropertySheet&) { ++sheets; };
  const CEventList& voice = *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0);
  const int string1 = voice[1]->GetNoteAt(0)->GetString();
  struct Case {
    UINT flags;
    std::size_t selected;
  };
  // The first event is selected beforehand in both cases. Flags of 0 leave just the double-clicked
  // note, 1 event; MK_MBUTTON keeps the earlier one too, giving 2, with the clicked one in front.
  for (const Case c : {Case{0, 1}, Case{MK_MBUTTON, 2}}) {
    doc->SelectEvent(voice[0].get(), 1);
    view->OnLButtonDblClk(c.flags, At(static_cast<int>(voice[1]->GetStartTick()) + 10, 10 * string1));
    ASSERT_EQ(doc->GetSelectedEvents().size(), c.selected) << c.flags;
    EXPECT_EQ(doc->GetSelectedEvents().front(), voice[1].get());
    EXPECT_EQ(view->GetEditedNote(), voice[1]->GetNoteAt(0));
  }
  EXPECT_EQ(sheets, 2);

  // The strip left of the bars selects the whole track, from its top part only.
  const CScoreLayout& l = view->Relayout();
  const int top = l.GetTracks()[0].origin;
  doc->ClearEventSelection(1);
  // Both points lie 100 units left of the bars and differ in height alone: 1000 units from the
  // track's origin is outside the part that reacts, 300 is inside it.
  view->OnLButtonDblClk(0, l.GetMapping().ToDevice(CPoint(l.GetBarsLeft() - 100, top - 1000)));
  EXPECT_TRUE(doc->GetSelectedEvents().empty());
  view->OnLButtonDblClk(0, l.GetMapping().ToDevice(CPoint(l.GetBarsLeft() - 100, top - 300)));
  EXPECT_EQ(doc->GetSelectedEvents().size(), voice.size());
  CPropertySheet::s_modalHook = nullptr;
}

// Drags a bar's notes onto another through a scripted drop, once answering No to the conflict
// question and once Yes. A move takes the notes from their old place, so a refusal has to bring
// back both them and the selection.
TEST_F(ScoreEditTest, MovingNotesOntoNotesReplacesThemOrLeavesEverythingWhenDeclined) {
  BuildFixtureSong(*doc, 4, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  const CEventList& voice = *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0);
  auto bar = [&](int b) {
    std::vector<std::pair<int, int>> out;  // (tick in the bar, fret)
    for (const auto& e : voice)
      if (!e->IsRest() && e->GetBarIndex() == b) out.push_back({static_cast<int>(e->GetStartTick()) - 480 * b, e->GetNoteAt(0)->GetFret()});
    return out;
  };
  // The drop lands over bar 3's third eighth.
  g_dragDropHook = [&](QWidget*, const std::vector<std::uint8_t>& bytes) {
    view->DragOverAt(At(3 * 480 + 130, 0));
    return view->DropPayload(false, bytes, At(3 * 480 + 130, 0), false, DROPEFFECT_MOVE);
  };
  CQVXSymbol* text = doc->GetBarAt(0)->GetSymbols().GetAt(0);
  // Returns a point just inside the first selected note, so that the press falls on the selection
  // and starts a drag rather than a new choice.
  auto selectBar1 = [&] {
    doc->ClearEventSelection(1);
    for (const auto& e : voice)
      if (e->GetBarIndex() == 1) doc->SelectEvent(e.get(), 0);
    doc->SelectSymbol(text, 1);
    const CEvent2* first = doc->GetSelectedEvents().front();
    return At(static_cast<int>(first->GetStartTick()) + 4, 10 * first->GetNoteAt(0)->GetString() + 3);
  };
  const auto bar1 = bar(1), bar3 = bar(3);

  {  // Declined: nothing moves and nothing is lost.
    CCapturingMessageBox boxes;
    boxes.answers = {IDNO};
    const auto before = Notes();
    EXPECT_TRUE(view->SelectClick(0, selectBar1()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "There are conflicts with existing notes. Replace all notes?");
    EXPECT_EQ(Notes(), before);
    // The selection comes back with the notes, as marked as it shows.
    ASSERT_EQ(doc->GetSelectedEvents().size(), bar1.size());
    for (const CEvent2* e : doc->GetSelectedEvents()) EXPECT_EQ(e->GetBarIndex(), 1);
  }
  {  // Accepted: bar 1's notes replace bar 3's from the dropped eighth on.
    CCapturingMessageBox boxes;
    boxes.answers = {IDYES};
    EXPECT_TRUE(view->SelectClick(0, selectBar1()));
    EXPECT_TRUE(bar(1).empty());
    const auto now = bar(3);
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[0], bar3[0]);
    EXPECT_EQ(now[1], bar3[1]);
    // The first two eighths of bar 3 lie before the drop and stay. From the third on, now[2] has
    // the fret of bar1[0], and so on up to now[7] with bar1[5].
    for (std::size_t i = 0; i + 2 < now.size(); ++i) EXPECT_EQ(now[i + 2].second, bar1[i].second) << i;
  }
  // A symbol does not travel with the notes: it stays in its bar.
  ASSERT_EQ(doc->GetBarAt(0)->GetSymbols().GetCount(), 1);
  // The hook is a global that refers to locals of this test, so it must not stay set.
  g_dragDropHook = nullptr;
}

// The same right click inside a band gives different menus: saving a repeat with editing off, Copy
// and Delete with it on. The band is needed too, and a scroll makes the view forget it.
TEST_F(ScoreEditTest, ARightClickInsideTheLastBandOpensTheSelectionsMenus) {
  BuildFixtureSong(*doc, 4, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  const CPoint a = At(100, 0), b = At(900, 50), inside((a.x + b.x) / 2, (a.y + b.y) / 2);
  auto rightClick = [&](const QString& choose = {}) {
    return AnswerPopup([&] { view->OnRButtonDown(0, inside); }, choose);
  };
  // Outside editing a band picks a range to play; inside it a repeat can be saved.
  doc->ToggleEditing();
  Drag(a, b);
  // Serves as a switch for the hook: while it is set the editor is filled in and confirmed, and
  // once it is cleared the hook returns without pressing a button, which leaves the dialog
  // cancelled.
  CString title = "Riff";
  CDialog::s_modalHook = [&](CDialog& d) {
    if (d.GetTemplateId() != CLoopEditorDlg::IDD || title.empty()) return;  // cancelled
    if (auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(CLoopEditorDlg::IDC_TITLE))) edit->setText("Riff");
    d.PressButton(IDOK);
  };
  const std::size_t loops = doc->GetLoops().size();
  const std::vector<QString> repeatEdit = rightClick("&Save Repeat");
  ASSERT_FALSE(repeatEdit.empty());
  EXPECT_EQ(repeatEdit.front(), "&Save Repeat");
  ASSERT_EQ(doc->GetLoops().size(), loops + 1);
  EXPECT_EQ(doc->GetLoops().back()->GetStart(), -1);
  EXPECT_EQ(doc->GetLoops().back()->GetEnd(), 479);
  EXPECT_EQ(doc->GetLoops().back()->GetTitle(), "Riff");
  title.clear();
  rightClick("&Save Repeat");
  EXPECT_EQ(doc->GetLoops().size(), loops + 1);  // the editor cancelled
  CDialog::s_modalHook = nullptr;
  // Scrolling forgets the band: outside editing the press alone opens nothing.
  view->OnHScroll(CQVX20View::HScroll::LineRight);
  EXPECT_TRUE(rightClick().empty());
  // Scrolls back, so that the points taken at the start again lie over the notes they were worked
  // out for.
  view->OnHScroll(CQVX20View::HScroll::LineLeft);

  // While editing, a band of the select tool offers Copy and Delete.
  doc->ToggleEditing();
  app->GetMainFrame()->SendCommand(32820);
  ASSERT_EQ(view->GetToolKind(), 1);
  Drag(a, b);
  EXPECT_GT(doc->GetSelectedEvents().size(), 1u);
  // No choice is given, so the menu is read and closed, and neither command runs.
  const std::vector<QString> edit = rightClick();
  ASSERT_EQ(edit.size(), 2u);
  EXPECT_EQ(edit[0], "&Copy");
  EXPECT_EQ(edit[1], "&Delete");
}

// A press on an unselected note can begin a band or pick that note; how far the pointer travels
// decides.
TEST_F(ScoreEditTest, TheSelectToolBandsFromANoteAndAPressAloneSelectsTheNote) {
  BuildFixtureSong(*doc, 2, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  app->GetMainFrame()->SendCommand(32820);
  const CEventList& voice = *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0);
  // A band drawn from a note (the third eighth, string 1) takes in the notes it covers.
  ASSERT_EQ(voice[2]->GetNoteAt(0)->GetString(), 1);
  const CPoint on = At(static_cast<int>(voice[2]->GetStartTick()) + 4, 18);
  Drag(on, At(static_cast<int>(voice[5]->GetStartTick()) + 20, -5));
  EXPECT_GE(doc->GetSelectedEvents().size(), 3u);
  // A press that draws no band picks the note under it alone.
  const CEvent2& seventh = *voice[6];
  const CPoint other = At(static_cast<int>(seventh.GetStartTick()) + 4, 10 * seventh.GetNoteAt(0)->GetString() + 3);
  // Two pixels across and one down are too little for a band, so this counts as a click; it also
  // replaces what the band had selected.
  Drag(other, other + CSize(2, 1));
  ASSERT_EQ(doc->GetSelectedEvents().size(), 1u);
  EXPECT_EQ(doc->GetSelectedEvents().front(), &seventh);
}

TEST_F(ScoreEditTest, BarSheetsOpenWithTheirCaptionsAndPages) {
  std::vector<std::pair<QString, int>> sheets;
  // Records each sheet's caption and open page without waiting for a user.
  CPropertySheet::s_modalHook = [&](CPropertySheet& s) { sheets.push_back({s.windowTitle(), s.GetActiveIndex()}); };
  view->OnCmdMsg(cmd::EditBarlines, nullptr);
  // A right click in bar 0's time signature.
  const CScoreLayout& l = view->Relayout();
  CPoint ts = At(0, 20);
  // The time signature stands before tick 0, where no tick leads to, so the x is taken from the
  // left edge of the bars and only the height comes from At.
  ts.x = l.GetMapping().ToDevice(CPoint(l.GetBarsLeft() + 10, 0)).x;
  view->OnRButtonDown(0, ts);
  CPropertySheet::s_modalHook = nullptr;
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0], std::make_pair(QString("Property Sheet"), 0));
  EXPECT_EQ(sheets[1], std::make_pair(QString("Change Bar Information"), 1));
}

// The song's window must come forward as soon as a drag enters it, before anything is dropped.
TEST_F(ScoreEditTest, ADragEnteringASongBringsItsWindowForward) {
  app->OnFileNewDocument();
  QApplication::processEvents();
  CMDIFrameWnd* main = app->GetMainFrame();
  // Without this the last check would also pass if the new song had not taken the front.
  ASSERT_NE(main->MDIGetActive(), frame);
  QMimeData data;
  // The format's name is what matters; the four zero bytes are not dropped on the song.
  data.setData(DragFormatMimeType("QVX_DATA"), QByteArray(4, 0));
  QDragEnterEvent enter(QPoint(200, 100), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  EXPECT_EQ(main->MDIGetActive(), frame);
}

// A press on a selected note may turn into a drag, so the view waits in a loop of its own for the
// pointer to move or the button to come up. The test has to supply those events in advance.
TEST_F(ScoreEditTest, AClickOnTheSelectionDragsNothingUntilThePointerMoves) {
  BuildFixtureSong(*doc, 2, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  app->GetMainFrame()->SendCommand(32820);
  const CEventList& voice = *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0);
  doc->SelectEvent(voice[0].get(), 1);
  doc->SelectEvent(voice[2].get(), 0);
  const CPoint on = At(static_cast<int>(voice[2]->GetStartTick()) + 4, 13);
  int drags = 0;
  g_dragDropHook = [&](QWidget*, const std::vector<std::uint8_t>&) { return ++drags, DROPEFFECT_NONE; };
  // Returns a bare pointer because postEvent takes ownership of its event. sendEvent does not,
  // which is why press holds its event in a unique_ptr.
  auto mouse = [&](QEvent::Type t, CPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    return new QMouseEvent(t, QPointF(p.x, p.y), view->mapToGlobal(QPointF(p.x, p.y)), button, held, Qt::NoModifier);
  };
  auto press = [&] {
    std::unique_ptr<QMouseEvent> e(mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton));
    QApplication::sendEvent(view, e.get());
    QApplication::processEvents();
  };
  // The pointer rests on the press, as it does for a real click.
  QCursor::setPos(view->mapToGlobal(QPoint(on.x, on.y)));
  QApplication::processEvents();
  doc->SetModifiedFlag(false);
  // Posted before the press: the press handler waits inside its own call, so a release sent
  // afterwards would come too late to end the wait.
  QCoreApplication::postEvent(view, mouse(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton));
  press();
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(doc->GetSelectedEvents().size(), 2u);
  EXPECT_FALSE(doc->IsModified());
  // Away from the press the drag begins.
  QCoreApplication::postEvent(view, mouse(QEvent::MouseMove, on + CSize(30, 0), Qt::NoButton, Qt::LeftButton));
  // The move of 30 pixels starts the drag; the release is queued behind it so that no button state
  // is left over.
  QCoreApplication::postEvent(view, mouse(QEvent::MouseButtonRelease, on + CSize(30, 0), Qt::LeftButton, Qt::NoButton));
  press();
  EXPECT_EQ(drags, 1);
  g_dragDropHook = nullptr;
}

namespace {
// The symbol tracker's drag: the rectangle moves by a fixed offset.
class MovingRect : public IRectTrackLoop {
public:
  // Works like MovingLineEnd: the object is the rectangle tracker's loop for as long as it lives,
  // and the earlier loop comes back with the destructor.
  explicit MovingRect(CSize offset) : m_offset(offset), m_old(CRectTracker::SetTrackLoop(this)) {}
  ~MovingRect() override { CRectTracker::SetTrackLoop(m_old); }
  bool Track(CRectTracker& tracker, CWnd*, CPoint, bool, CWnd*) override {
    // Counted so that a test can tell one drag from none or from two.
    ++tracks;
    tracker.m_rect.OffsetRect(m_offset);
    return true;
  }
  bool TrackRubberBand(CRectTracker&, CWnd*, CPoint, bool) override { return false; }
  bool SetCursor(const CRectTracker&, CWnd*, int) override { return false; }
  int tracks = 0;

private:
  CSize m_offset;
  IRectTrackLoop* m_old;
};
}  // namespace

// The symbol is not selected at the start, so the first press has to select and drag it in one go.
// With Ctrl the same drag leaves the symbol in place and moves a copy.
TEST_F(ScoreEditTest, ASymbolIsSelectedAndDraggedInOnePressAndCtrlDragsACopy) {
  BuildFixtureSong(*doc, 2, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  const CSymbolList& symbols = doc->GetBarAt(0)->GetSymbols();
  ASSERT_EQ(symbols.GetCount(), 1);
  CQVXSymbol* text = symbols.GetAt(0);
  // The symbol must belong to a track, as At takes its position as ticks and tablature lines of
  // track 0.
  ASSERT_GE(text->GetTrack(), 0);
  CRect box = text->GetRect(FALSE);  // ticks into the bar, tablature lines
  box.NormalizeRect();
  const CPoint centre = At(box.CenterPoint().x, box.CenterPoint().y);
  const CPoint before = text->GetPosition(FALSE);
  {
    MovingRect loop(CSize(30, 0));
    EXPECT_TRUE(view->SelectClick(MK_LBUTTON, centre));
    EXPECT_EQ(loop.tracks, 1);
    EXPECT_GT(text->GetPosition(FALSE).x, before.x);
    ASSERT_EQ(doc->GetSelectedSymbols().size(), 1u);
    EXPECT_EQ(doc->GetSelectedSymbols().front(), text);
  }
  // Ctrl: a copy goes where the frame was dragged and the first stays.
  view->grab();
  // This rectangle is in the view's pixels and dates from the last drawing; the grab just above
  // brings it up to date with the first drag.
  CRect r = text->m_rect;
  r.NormalizeRect();
  const CPoint moved = text->GetPosition(FALSE);
  {
    MovingRect loop(CSize(40, 0));
    EXPECT_TRUE(view->SelectClick(MK_LBUTTON | MK_CONTROL, r.CenterPoint()));
    EXPECT_EQ(loop.tracks, 1);
  }
  // symbols refers to the bar's own list and so already shows the copy.
  ASSERT_EQ(symbols.GetCount(), 2);
  EXPECT_EQ(text->GetPosition(FALSE), moved);
  ASSERT_EQ(doc->GetSelectedSymbols().size(), 1u);
  // The selection passes to the copy, which lies to the right of the first.
  EXPECT_NE(doc->GetSelectedSymbols().front(), text);
  EXPECT_GT(doc->GetSelectedSymbols().front()->GetPosition(FALSE).x, moved.x);
}

// Clicks one note three times with the slur tool. The link and its drawn mark have to come and go
// together; a mark left behind, or a second one added, would show in the count.
TEST_F(ScoreEditTest, TheSlurToolMarksALinkOnceAndTakesTheMarkAwayWithTheLink) {
  BuildFixtureSong(*doc, 2, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  app->GetMainFrame()->SendCommand(32864);  // Slur Up
  QApplication::processEvents();
  const CEventList& voice = *dynamic_cast<CTabTrack*>(doc->GetTrack(0))->GetVoice(0);
  // The first two eighths, G then B on the top string.
  CNote2* first = voice[0]->GetNoteAt(0);
  ASSERT_EQ(voice[1]->GetNoteAt(0)->GetString(), first->GetString());
  // Each slur symbol adds 1 through the bool, so a doubled mark gives 2 and is not hidden as a
  // plain yes would hide it.
  auto marks = [](const CNote2* n) {
    int count = 0;
    for (const auto& s : n->GetSymbols()) count += dynamic_cast<const CQVXSlur*>(s.get()) != nullptr;
    return count;
  };
  const CPoint press = At(static_cast<int>(voice[0]->GetStartTick()) + 2, 10 * first->GetString() + 3);
  // Clicks toggle the link; the note carries one mark exactly while it is linked.
  for (const bool linked : {true, false, true}) {
    view->NoteEffectClick(0, press);
    EXPECT_EQ(first->GetKind() != 0, linked);
    EXPECT_EQ(marks(first), linked ? 1 : 0);
  }
  // The bar's last note has nothing to link to: no mark.
  const CEvent2* last = voice.back().get();
  // Keeps the last event of the final bar that is not a rest, since a rest has no note to click.
  for (const auto& e : voice)
    if (!e->IsRest() && e->GetBarIndex() == doc->GetBarCount() - 1) last = e.get();
  view->NoteEffectClick(0, At(static_cast<int>(last->GetStartTick()) + 2, 10 * last->GetNoteAt(0)->GetString() + 3));
  EXPECT_EQ(marks(last->GetNoteAt(0)), 0);
}
