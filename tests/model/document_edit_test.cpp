/*
 * Drives the document's editing commands and checks the song they leave behind: selection, copy,
 * cut, paste, delete, strumming, typed notes, lookup by time and the binary drag payload. The
 * fixture installs its own services and a view that logs update hints, then opens a new one-bar
 * song. Tests place events with Put, run commands by id through Run, and compare plain snapshots
 * taken by Voice or NotesOnly. Times are in ticks with 480 to a bar, so many expected values
 * follow from adding note lengths to the insert tick. Questions put to the user are answered by a
 * capturing message box, which must exist before the command that asks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <unistd.h>

#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/note.h"
#include "model/qvx_data.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "hint_view.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "tests/support/song_round_trip.h"

namespace {
// Once installed with SetSongServices, this gives the document a clip buffer that the tests can
// inspect, the length for entered notes, and a caret that records the last (tick, track)
// requested. The caret starts at (-1, -1), which no real position equals.
class BufferServices : public CSongServices {
public:
  CClipBuffer* GetCopyBuffer() override { return &buffer; }
  int GetNoteDuration() const override { return noteDuration; }
  void SetScoreCaret(CQVX20Doc&, int, int tick, int track) override { caret = {tick, track}; }
  CClipBuffer buffer;
  int noteDuration = 120;
  std::pair<int, int> caret{-1, -1};
};

// Receives the state a command reports for its menu item. The check value starts at -1, so a
// handler that never calls SetCheck can't pass for one that reports unchecked, which is 0.
class StateUI : public CCmdUI {
public:
  void Enable(bool on) override { enabled = on; }
  void SetCheck(int c) override { check = c; }
  void SetText(std::string_view) override {}
  bool enabled = false;
  int check = -1;
};

// (start, duration, rest, notes as (string, midi note)) of one event.
using Note = std::pair<int, int>;
using Shape = std::tuple<int, int, bool, std::vector<Note>>;

class DocumentEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time from sharing one
    // profile file.
    profile = std::filesystem::temp_directory_path() / ("qvx-edit-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
    // The services pointer is global to the process, so the earlier one is kept here and put back
    // in TearDown, before the fixture's own services are destroyed.
    previous = SetSongServices(&services);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.AddView(&view);
  }
  void TearDown() override {
    doc.RemoveView(&view);
    services.buffer.Clear();
    SetSongServices(previous);
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  // Gives null when the track is not a CTabTrack. The helpers below dereference the result
  // directly, so they need the index of an existing tab track.
  CTabTrack* Track(int t) { return dynamic_cast<CTabTrack*>(doc.GetTrack(t)); }
  void Bars(int n) {
    while (doc.GetBarCount() < n) doc.AppendMeasure(-1);
  }
  void Tracks(int n) {
    while (doc.GetTrackCount() < n) doc.OnTrackAdd();
    // Adding tracks may move the current track, and Paste takes its target from it, so tests start
    // from track 0 and choose another one after this call.
    doc.SetCurrentTrack(0);
  }
  // A note event with the notes given as (string, fret), bars refilled with rests.
  CEvent2* Put(int track, int voice, int start, int duration, std::vector<Note> notes) {
    CTabTrack* t = Track(track);
    auto e = std::make_unique<CEvent2>(t, &doc);
    e->SetStartTick(static_cast<std::uint32_t>(start));
    e->SetDuration(duration);
    for (auto [string, fret] : notes) {
      CNote2 n(string);
      // The pitch is the open string plus the fret: string 0 is tuned to 64, so fret 3 gives 67.
      // Expected shapes hold this pitch, while Put takes the fret.
      n.SetMidiNoteRaw(t->GetTrackTuning().GetStringNote(string) + fret);
      n.SetDuration(duration - 2);
      e->AddNote(n);
    }
    // Rests under the new event make way for it.
    std::erase_if(*t->GetVoice(voice), [&](const std::unique_ptr<CEvent2>& r) {
      // Both comparisons are strict, so a rest that merely touches the event stays. For an event
      // from 240 to 360, a rest from 0 to 480 goes, but one that starts at 360 is kept.
      return r->IsRest() && r->GetEndTick() > e->GetStartTick() && r->GetStartTick() < e->GetEndTick();
    });
    // The track takes ownership, so the raw pointer handed back is valid only while the event
    // stays in the voice. After a cut, delete or replacing paste it must not be used.
    CEvent2* raw = t->InsertEvent(voice, std::move(e));
    doc.FillRestsAndBeam(track, -1, 1);
    return raw;
  }
  // Copies the voice into plain values, rests included, so a snapshot taken before a command can
  // still be compared after the events themselves have been freed.
  std::vector<Shape> Voice(int track, int voice = 0) {
    std::vector<Shape> out;
    for (const auto& e : *Track(track)->GetVoice(voice)) {
      std::vector<Note> notes;
      for (int i = 0; i < e->GetNoteCount(); ++i) notes.push_back({e->GetNoteAt(i)->GetString(), e->GetNoteAt(i)->GetMidiNote()});
      out.emplace_back(static_cast<int>(e->GetStartTick()), e->GetDuration(), e->IsRest() != 0, notes);
    }
    return out;
  }
  std::vector<Shape> NotesOnly(int track, int voice = 0) {
    std::vector<Shape> out;
    for (auto& s : Voice(track, voice))
      if (!std::get<2>(s)) out.push_back(s);
    return out;
  }
  // With a null second argument the command is carried out; Update passes a CCmdUI for the same id
  // and only asks for its state.
  bool Run(UINT id) { return doc.OnCmdMsg(id, nullptr); }
  StateUI Update(UINT id) {
    StateUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(doc.OnCmdMsg(id, &ui)) << id;
    return ui;
  }

  std::filesystem::path profile;
  BufferServices services;
  CSongServices* previous = nullptr;
  HintView view;
  // Declared last and so destroyed first, while the view and the services above it still exist.
  CQVX20Doc doc;
};
}  // namespace

TEST_F(DocumentEditTest, EditCommandsAreEnabledOnlyWhileEditing) {
  const UINT editOnly[] = {57632, cmd::EditCopy, cmd::EditCut, cmd::EditPaste, 57644,
                           33072, cmd::EditDelete, cmd::SelectAll, cmd::StrumUp,
                           cmd::StrumDown, cmd::NoteCheck, cmd::AddMeasure,
                           cmd::TrackAdd, res::IndicatorEditing};
  // A new song starts in editing mode, hence 1 before 0. The toggle at the end of each pass moves
  // to the next state, and the assertion at the top catches a pass that starts in the wrong one.
  for (int editing : {1, 0}) {
    ASSERT_EQ(doc.IsEditing(), editing);
    for (UINT id : editOnly) EXPECT_EQ(Update(id).enabled, editing != 0) << id;
    EXPECT_FALSE(Update(cmd::EditUndo).enabled);
    // Outside the ranges the track commands stay enabled.
    EXPECT_TRUE(Update(cmd::TrackSettings).enabled);
    EXPECT_TRUE(Update(cmd::Voice2).enabled);
    doc.ToggleEditing();
  }
}

TEST_F(DocumentEditTest, VoiceAndRestCommandsCheckTheirState) {
  for (UINT id : {cmd::Voice2, cmd::AllVoices, cmd::Voice1}) {
    view.hints.clear();
    ASSERT_TRUE(Run(id));
    // The voice number is the distance of the command id from cmd::Voice1, so these ids must keep
    // their spacing. The three commands behave like radio buttons: running one checks it and
    // unchecks the other two.
    EXPECT_EQ(doc.GetCurrentVoice(), static_cast<int>(id - cmd::Voice1));
    EXPECT_EQ(view.hints, std::vector<LPARAM>{0});
    for (UINT other : {cmd::Voice1, cmd::Voice2, cmd::AllVoices})
      EXPECT_EQ(Update(other).check, other == id ? 1 : 0);
  }
  Tracks(2);
  const int hidden0 = doc.GetTrack(0)->GetHideRests(0), hidden1 = doc.GetTrack(0)->GetHideRests(1);
  const int other = doc.GetTrack(1)->GetHideRests(1);
  ASSERT_TRUE(Run(cmd::ShowRestsVoice2));
  EXPECT_EQ(doc.GetTrack(0)->GetHideRests(1), !hidden1);
  EXPECT_EQ(doc.GetTrack(0)->GetHideRests(0), hidden0);
  EXPECT_EQ(doc.GetTrack(1)->GetHideRests(1), other);  // the first track's flag only
  // The check mark equals the hide flag itself, so after the toggle it shows the new value,
  // !hidden1. Running the command a second time brings the old value back.
  EXPECT_EQ(Update(cmd::ShowRestsVoice2).check, !hidden1);
  EXPECT_EQ(Update(cmd::ShowRestsVoice1).check, hidden0 ? 1 : 0);
  ASSERT_TRUE(Run(cmd::ShowRestsVoice2));
  EXPECT_EQ(doc.GetTrack(0)->GetHideRests(1), hidden1);
}

TEST_F(DocumentEditTest, SelectionKeepsEachEventOnceAndInsertTickStaysInTheSong) {
  CEvent2* a = Put(0, 0, 0, 120, {{0, 3}, {2, 5}});
  CEvent2* b = Put(0, 0, 240, 120, {{1, 1}});
  // SelectEvent returns how many events are selected afterwards. A second argument of 0 adds to
  // the selection, so choosing a again leaves the count at 2, while 1 drops the earlier selection
  // first.
  EXPECT_EQ(doc.SelectEvent(a, 0), 1);
  EXPECT_EQ(doc.SelectEvent(b, 0), 2);
  EXPECT_EQ(doc.SelectEvent(a, 0), 2);
  EXPECT_EQ(doc.GetSelectedEvents(), (std::vector<CEvent2*>{a, b}));
  EXPECT_EQ(a->GetNoteAt(1)->GetSelected(), 1);
  // With 0 the notes lose their selected flag but the list keeps both events; with 1 the list is
  // emptied as well. Code that still needs the list must therefore pass 0.
  EXPECT_EQ(doc.ClearEventSelection(0), 2);
  EXPECT_EQ(a->GetNoteAt(0)->GetSelected(), 0);
  EXPECT_EQ(doc.GetSelectedEvents().size(), 2u);
  EXPECT_EQ(doc.SelectEvent(b, 1), 1);
  EXPECT_EQ(doc.ClearEventSelection(1), 0);
  EXPECT_TRUE(doc.GetSelectedEvents().empty());

  Bars(2);
  // Two bars end at 960, and the insert tick is clamped to 0 through 960. The end itself is
  // allowed, which lets a paste or a typed note there append a bar.
  const struct { int tick, expected; } cases[] = {{-10, 0}, {0, 0}, {600, 600}, {960, 960}, {5000, 960}};
  for (const auto& c : cases) {
    doc.SetInsertTick(c.tick);
    EXPECT_EQ(doc.GetInsertTick(), c.expected) << c.tick;
  }
}

TEST_F(DocumentEditTest, CopyFillsTheBufferWithCopiesRelativeToTheFirstEvent) {
  Bars(3);
  Tracks(4);
  CEvent2* a = Put(2, 0, 960, 120, {{0, 5}});
  CEvent2* b = Put(3, 0, 1080, 120, {{1, 7}, {3, 2}});
  EXPECT_EQ(doc.CopySelectionToClipBuffer(), 0);  // nothing selected
  // The later event is selected first on purpose: the buffer must still come out in time order.
  // The earliest start, 960, becomes 0 and 1080 becomes 120, while tracks 2 and 3 become 0 and 1.
  doc.SelectEvent(b, 0);
  doc.SelectEvent(a, 0);
  const auto before = Voice(2);
  ASSERT_TRUE(Run(cmd::EditCopy));
  const auto& copies = services.buffer.GetEvents();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->GetStartTick(), 0u);
  EXPECT_EQ(copies[0]->GetTrackIndex(), 0);
  EXPECT_EQ(copies[1]->GetStartTick(), 120u);
  EXPECT_EQ(copies[1]->GetTrackIndex(), 1);
  EXPECT_EQ(copies[1]->GetNoteCount(), 2);
  EXPECT_NE(copies[0].get(), a);
  EXPECT_EQ(Voice(2), before);  // the song is unchanged
  EXPECT_EQ(a->GetStartTick(), 960u);

  // Outside editing Copy does nothing.
  services.buffer.Clear();
  doc.ToggleEditing();
  // The command still reports itself as handled outside editing, so the empty buffer is what shows
  // that nothing was copied.
  ASSERT_TRUE(Run(cmd::EditCopy));
  EXPECT_TRUE(services.buffer.GetEvents().empty());
}

TEST_F(DocumentEditTest, CutThenPasteBringsTheNotesBackAtTheInsertTick) {
  Bars(2);
  CEvent2* a = Put(0, 0, 0, 120, {{0, 3}});
  CQVXSymbol* mark = a->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text)));
  CEvent2* b = Put(0, 0, 120, 120, {{2, 5}, {4, 0}});
  doc.SelectEvent(a, 0);
  doc.SelectEvent(b, 0);
  // The symbol is selected in its own right and also belongs to a selected event. Cut must free it
  // once and leave no pointer to it in the symbol selection.
  doc.SelectSymbol(mark, 0);  // goes with its event
  const std::vector<Note> first{{0, 64 + 3}}, second{{2, 55 + 5}, {4, 45}};
  view.hints.clear();
  ASSERT_TRUE(Run(cmd::EditCut));
  EXPECT_TRUE(NotesOnly(0).empty());
  EXPECT_TRUE(doc.GetSelectedEvents().empty());
  EXPECT_TRUE(doc.GetSelectedSymbols().empty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(view.hints.empty());

  doc.SetInsertTick(480);
  ASSERT_TRUE(Run(cmd::EditPaste));
  // The distance between the two events is kept: starts 0 and 120 land at 480 and 600 when pasted
  // at 480.
  EXPECT_EQ(NotesOnly(0), (std::vector<Shape>{{480, 120, false, first}, {600, 120, false, second}}));
  ASSERT_EQ(doc.GetSelectedEvents().size(), 2u);
  EXPECT_EQ(doc.GetSelectedEvents()[0]->GetNoteAt(0)->GetSelected(), 1);
  // The insert tick moves to the end of the last pasted event, 600 + 120, and the caret follows,
  // so a further paste would continue from there.
  EXPECT_EQ(doc.GetInsertTick(), 720);
  EXPECT_EQ(services.caret, std::make_pair(720, 0));
  // The rest of the bar is filled with rests again.
  int restTicks = 0, next = 720;
  for (const Shape& e : Voice(0)) {
    if (std::get<0>(e) < 720) continue;
    EXPECT_TRUE(std::get<2>(e));
    // Each rest must begin where the one before it ended. Together they cover 720 to 960, which is
    // the 240 ticks checked after the loop.
    EXPECT_EQ(std::get<0>(e), next);
    next += std::get<1>(e);
    restTicks += std::get<1>(e);
  }
  EXPECT_EQ(restTicks, 240);

  // Pasting again at the end of the song appends a bar.
  doc.SetInsertTick(960);
  ASSERT_TRUE(Run(cmd::EditPaste));
  // The first pasted event starts at 960, exactly where the second bar ends, so a third bar is
  // needed; the second event follows at 1080.
  EXPECT_EQ(doc.GetBarCount(), 3);
  EXPECT_EQ(std::get<0>(NotesOnly(0).back()), 1080);
}

TEST_F(DocumentEditTest, PasteAsksBeforeReplacingNotesButNotRests) {
  Bars(2);
  CEvent2* a = Put(0, 0, 0, 240, {{1, 1}});
  doc.SelectEvent(a, 1);
  ASSERT_TRUE(Run(cmd::EditCopy));

  // Only rests in the second bar: no question, its rests are replaced.
  CCapturingMessageBox boxes;
  // The copy is 240 ticks long and covers 600 to 840, which lies wholly in the second bar.
  doc.SetInsertTick(600);
  ASSERT_TRUE(Run(cmd::EditPaste));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(NotesOnly(0).back(), (Shape{600, 240, false, {{1, 60}}}));

  // Over a note: the question; No changes nothing, Yes replaces.
  const auto before = Voice(0);
  // The answers are used in order, one for each question: the first paste gets No and the second
  // Yes. A refused paste leaves the insert tick at 120, so it need not be set again.
  boxes.answers = {IDNO, IDYES};
  doc.SetInsertTick(120);
  ASSERT_TRUE(Run(cmd::EditPaste));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "There are conflicts with existing notes. Replace all notes?");
  EXPECT_EQ(Voice(0), before);
  ASSERT_TRUE(Run(cmd::EditPaste));
  EXPECT_EQ(boxes.shown.size(), 2u);
  // The pasted event covers 120 to 240 of the old note, yet the old note goes as a whole instead
  // of being shortened to its first 120 ticks.
  EXPECT_EQ(NotesOnly(0), (std::vector<Shape>{{120, 240, false, {{1, 60}}}, {600, 240, false, {{1, 60}}}}));
}

TEST_F(DocumentEditTest, PasteOfTwoTracksOntoTheLastOfSixPastesTheFirstOnly) {
  Tracks(2);
  CEvent2* a = Put(0, 0, 0, 120, {{0, 1}});
  CEvent2* b = Put(1, 0, 0, 120, {{0, 2}});
  doc.SelectEvent(a, 0);
  doc.SelectEvent(b, 0);
  ASSERT_TRUE(Run(cmd::EditCopy));

  // Two tracks: the question; No ends the paste.
  CCapturingMessageBox boxes;
  boxes.answers = {IDNO};
  // The copy spans two tracks and the target is the last one, so a further track would have to be
  // added. Declining that stops the paste before anything is added.
  doc.SetCurrentTrack(1);
  ASSERT_TRUE(Run(cmd::EditPaste));
  EXPECT_EQ(doc.GetTrackCount(), 2);
  EXPECT_EQ(boxes.shown.size(), 1u);

  Tracks(6);
  doc.SetCurrentTrack(5);
  boxes.shown.clear();
  boxes.answers = {IDYES};
  ASSERT_TRUE(Run(cmd::EditPaste));
  // Yes to new tracks runs into the limit of six, which brings up a second message. The paste
  // still goes on with what fits: the note from the first copied track, 64 + 1 = 65, lands in
  // track 5.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Your drop location requires new tracks to be inserted. Do you want to do this?");
  EXPECT_EQ(boxes.shown[1].text, "You are limited to 6 tracks in the current version of QVX.");
  EXPECT_EQ(doc.GetTrackCount(), 6);
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 5);
  EXPECT_EQ(NotesOnly(5), (std::vector<Shape>{{0, 120, false, {{0, 65}}}}));
}

TEST_F(DocumentEditTest, DeleteRemovesSelectedNotesAndSymbolsButNeverTheHeadings) {
  CEvent2* a = Put(0, 0, 0, 120, {{0, 3}, {2, 5}});
  CEvent2* b = Put(0, 0, 120, 120, {{1, 1}});
  CQVXSymbol* mark = b->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text)));
  doc.SelectEvent(b, 0);
  a->SelectNoteOnString(1, 2);  // one note of a
  // SelectEvent would mark both notes of the chord. Marking one note and adding the event to the
  // list by hand gives a partly selected event, from which Delete must take just the note on
  // string 2.
  doc.GetSelectedEvents().push_back(a);
  doc.SelectSymbol(mark, 0);
  doc.SelectSymbol(doc.GetTitleText(), 0);
  doc.SelectSymbol(doc.GetAuthorText(), 0);
  doc.SelectSymbol(doc.GetPerformanceNotesText(), 0);
  ASSERT_TRUE(Run(cmd::EditDelete));
  // The event a survives with its unselected note, 64 + 3 = 67, while b has lost its single note
  // and its place becomes a rest.
  EXPECT_EQ(NotesOnly(0), (std::vector<Shape>{{0, 120, false, {{0, 67}}}}));
  EXPECT_EQ(Voice(0)[1], (Shape{120, 120, true, {}}));  // refilled
  // The headings were in the symbol selection too. Delete takes them out of the selection but must
  // not free them, because the document still hands out pointers to them.
  ASSERT_NE(doc.GetTitleText(), nullptr);
  EXPECT_FALSE(doc.GetTitleText()->IsSelected());
  EXPECT_NE(doc.GetAuthorText(), nullptr);
  EXPECT_NE(doc.GetPerformanceNotesText(), nullptr);
  EXPECT_TRUE(doc.GetSelectedSymbols().empty());
  EXPECT_TRUE(doc.GetSelectedEvents().empty());

  // Nothing selected: still hint 0 and modified.
  doc.SetModifiedFlag(FALSE);
  view.hints.clear();
  ASSERT_TRUE(Run(cmd::EditDelete));
  EXPECT_EQ(view.hints, std::vector<LPARAM>{0});
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentEditTest, SelectAllStrumAndNoteCheck) {
  Tracks(2);
  CEvent2* a = Put(0, 0, 0, 240, {{0, 0}, {1, 0}, {2, 0}});
  Put(1, 0, 0, 120, {{3, 2}});
  Put(0, 1, 0, 120, {{5, 3}});  // voice 2 stays out
  ASSERT_TRUE(Run(cmd::SelectAll));
  // Rests count as events here, so the expected number is the full size of voice 0 in both tracks,
  // not just the events that Put added.
  std::size_t expected = Track(0)->GetVoice(0)->size() + Track(1)->GetVoice(0)->size();
  EXPECT_EQ(doc.GetSelectedEvents().size(), expected);
  EXPECT_EQ(a->GetNoteAt(2)->GetSelected(), 1);

  doc.SelectEvent(a, 1);
  view.hints.clear();
  // Offsets step by -2 from one string to the next: strumming down gives 0, -2 and -4, and
  // strumming up reverses them. The values are set afresh, not added to, so string 2 goes from -4
  // back to 0.
  ASSERT_TRUE(Run(cmd::StrumDown));
  EXPECT_EQ((std::vector<int>{a->GetNoteAt(0)->GetTimeOffset(), a->GetNoteAt(1)->GetTimeOffset(),
                              a->GetNoteAt(2)->GetTimeOffset()}),
            (std::vector<int>{0, -2, -4}));
  EXPECT_EQ(view.hints, std::vector<LPARAM>{6});
  ASSERT_TRUE(Run(cmd::StrumUp));
  EXPECT_EQ(a->GetNoteAt(2)->GetTimeOffset(), 0);
  EXPECT_EQ(a->GetNoteAt(0)->GetTimeOffset(), -4);
  EXPECT_TRUE(Run(cmd::NoteCheck));
}

// ---- the drag payload ----

TEST_F(DocumentEditTest, DragPayloadCarriesTheSelectionIntoAnotherSong) {
  Bars(2);
  Tracks(2);
  CEvent2* a = Put(1, 0, 480, 120, {{0, 3}, {5, 12}});
  CEvent2* b = Put(1, 1, 600, 240, {{2, 7}});
  doc.SelectEvent(b, 0);
  doc.SelectEvent(a, 0);
  doc.SelectSymbol(b->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text))), 0);
  const std::vector<std::uint8_t> bytes = doc.WriteSelectionData(77, 1);
  CArchive ar(bytes);
  // The payload opens with four 32-bit integers: the number given by the caller, the base tick,
  // the base track and the event count. The entries follow, starting with their track and voice.
  // The later event was selected first, yet the base tick is 480.
  EXPECT_EQ(ar.ReadI32(), 77);
  EXPECT_EQ(ar.ReadI32(), 480);  // base tick: the first event's start
  EXPECT_EQ(ar.ReadI32(), 1);
  EXPECT_EQ(ar.ReadI32(), 2);
  EXPECT_EQ(ar.ReadI32(), 1);  // the first entry: track 1, voice 0
  EXPECT_EQ(ar.ReadI32(), 0);

  CQVX20Doc other;
  ASSERT_TRUE(other.OnNewDocument());
  CDropData drop;
  drop.SetData(CQVX20Doc::GetDataFormat(), bytes);
  other.SetInsertTick(240);
  other.PasteData(&drop);
  auto* t = dynamic_cast<CTabTrack*>(other.GetTrack(0));
  std::vector<int> starts;
  for (int v = 0; v < 2; ++v)
    for (const auto& e : *t->GetVoice(v))
      if (!e->IsRest()) starts.push_back(static_cast<int>(e->GetStartTick()));
  // Starts are moved from the base tick to the insert tick: 480 becomes 240 and 600 becomes 360.
  // Track 1 is the base track and lands on track 0, while the voices stay 0 and 1.
  EXPECT_EQ(starts, (std::vector<int>{240, 360}));
  EXPECT_EQ(other.GetBarCount(), 2);  // 360 + 240 runs into a second bar
  EXPECT_EQ(other.GetSelectedEvents().size(), 2u);

  // Outside editing a drop is refused.
  other.ToggleEditing();
  const std::size_t kept = t->GetVoice(0)->size();
  other.SetInsertTick(0);
  other.PasteData(&drop);
  EXPECT_EQ(t->GetVoice(0)->size(), kept);
  // Editing is switched on again so that the next drop can be turned down for its format alone.
  other.ToggleEditing();

  // A drop without the format pastes nothing.
  CDropData foreign;
  // The bytes are the valid payload from above under another format name, so it is the name that
  // decides, not the content.
  foreign.SetData(CQVX20Doc::GetChordFormat(), bytes);
  const std::size_t before = t->GetVoice(0)->size();
  other.PasteData(&foreign);
  EXPECT_EQ(t->GetVoice(0)->size(), before);
}

TEST_F(DocumentEditTest, APasteOverAnEventFromAnEarlierBarLeavesNoGap) {
  Bars(4);
  // This event only supplies the payload. It stands in the last bar, away from the drop at 600, so
  // it does not take part in the conflict.
  doc.SelectEvent(Put(0, 0, 1440, 120, {{1, 5}}), 1);
  const std::vector<std::uint8_t> bytes = doc.WriteSelectionData(1, 0);
  // An event from a payload may run over its bar's end, into the next bar.
  Put(0, 0, 360, 480, {{0, 3}});
  // The event from 360 to 840 starts in the first bar and ends in the second. A drop at 600
  // removes it whole, so the first bar needs new rests from 360 to 480 as well as the bar that was
  // dropped into.
  CDropData drop;
  drop.SetData(CQVX20Doc::GetDataFormat(), bytes);
  doc.SetInsertTick(600);
  CCapturingMessageBox boxes;
  boxes.answers = {IDYES};
  ASSERT_EQ(doc.PasteData(&drop), 1);
  std::uint32_t end = 0;
  for (const auto& e : *Track(0)->GetVoice(0)) {
    // Each start must equal the end before it, which rules out overlaps as well as gaps.
    EXPECT_EQ(e->GetStartTick(), end) << "a gap before " << e->GetStartTick();
    end = e->GetEndTick();
  }
  // The pasted event ends at 600 + 120 = 720, so a voice that stopped earlier would have lost it.
  EXPECT_GE(end, 720u);
}

TEST_F(DocumentEditTest, DamagedPayloadsPasteNothing) {
  CEvent2* a = Put(0, 0, 0, 120, {{0, 3}, {1, 4}});
  doc.SelectEvent(a, 1);
  const std::vector<std::uint8_t> good = doc.WriteSelectionData(1, 0);
  QvxDataPayload payload;
  // The undamaged bytes are read first, so the refusals below come from the damage and not from a
  // payload that never worked. This also leaves an event in payload, which the failing reads must
  // clear.
  ASSERT_TRUE(ReadQvxData(good, doc.GetTrack(0), &doc, &payload));
  ASSERT_EQ(payload.events.size(), 1u);

  auto patched = [&](std::size_t at, std::int32_t value) {
    std::vector<std::uint8_t> b = good;
    // Writes the value low byte first into a copy, as the archive stores it. Offsets 0, 4, 8 and
    // 12 are the header fields; 16 and 20 are the first entry's track and voice.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    return b;
  };
  std::vector<std::vector<std::uint8_t>> damaged = {
      patched(12, -1),          // negative count
      patched(12, 0x7FFFFFFF),  // more events than bytes
      patched(12, 2),           // one more than there is
      patched(16, 9),           // track out of range
      patched(16, -3),
      patched(20, 4),           // voice out of range
      patched(8, 40),           // base track out of range
      patched(4, 100),          // the event starts before the base tick
      patched(4, -1),
  };
  // Cuts the payload at each length from 0 up to one byte short, so a read that runs out must fail
  // wherever it happens to stop.
  for (std::size_t n = 0; n < good.size(); ++n) damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<std::uint8_t> far = good;
  // Offset 24 is past the header and the entry's track and voice. The start tick was 0, so 0x40 in
  // its top byte makes it 0x40000000, more than a billion ticks, and accepting it would call for
  // millions of bars.
  far[24 + 5 + 3] = 0x40;  // the start tick's top byte: far past any song
  damaged.push_back(far);

  CCapturingMessageBox boxes;
  doc.SetInsertTick(240);
  const auto before = Voice(0);
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    EXPECT_FALSE(ReadQvxData(damaged[i], doc.GetTrack(0), &doc, &payload)) << i;
    EXPECT_TRUE(payload.events.empty());
    CDropData drop;
    drop.SetData(CQVX20Doc::GetDataFormat(), damaged[i]);
    doc.PasteData(&drop);
    EXPECT_EQ(Voice(0), before) << i;
    // The bar count shows that a payload is refused before the song is touched: no bars may be
    // added for events that are then turned down.
    EXPECT_EQ(doc.GetBarCount(), 1) << i;
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DocumentEditTest, CopiesOutliveTheSongTheyCameFrom) {
  {
    // The source song is destroyed at the end of this block, before the paste, so nothing in the
    // buffer may still point to its track, document or symbols.
    CQVX20Doc source;
    ASSERT_TRUE(source.OnNewDocument());
    auto* t = dynamic_cast<CTabTrack*>(source.GetTrack(0));
    auto e = std::make_unique<CEvent2>(t, &source);
    e->SetDuration(120);
    CNote2 n(3);
    n.SetMidiNoteRaw(52);
    // The symbol goes on the note that AddNote returns, the one held by the event; adding it to
    // the local n would leave the event's note without it.
    CNote2* note = e->AddNote(n);
    note->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text)));
    e->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text)));
    CEvent2* raw = t->InsertEvent(0, std::move(e));
    source.SelectEvent(raw, 1);
    source.SelectSymbol(raw->GetSymbols().GetAt(0), 0);
    ASSERT_EQ(source.CopySelectionToClipBuffer(), 1);
  }
  doc.SetInsertTick(120);
  ASSERT_TRUE(Run(cmd::EditPaste));
  ASSERT_EQ(NotesOnly(0), (std::vector<Shape>{{120, 120, false, {{3, 52}}}}));
  CEvent2* pasted = doc.GetSelectedEvents().at(0);
  // Pasting has to tie the copies to their new surroundings: the event to this document and the
  // symbol to the pasted event.
  EXPECT_EQ(pasted->GetDocument(), &doc);
  EXPECT_EQ(pasted->GetSymbols().GetCount(), 1);
  EXPECT_EQ(pasted->GetNoteAt(0)->GetSymbols().GetCount(), 1);
  EXPECT_EQ(pasted->GetSymbols().GetAt(0)->GetOwner(), pasted);
}

// ---- note entry ----

TEST_F(DocumentEditTest, TwoDigitsTypedOnOneStringMakeOneFret) {
  // Digits join as ten times the first plus the second while the result is at most 24: 2 and 4
  // make 24. For 3 and 4 or 2 and 6 the sum would be 34 or 26, so the second digit replaces the
  // first.
  const struct { int first, second, fret; } cases[] = {{1, 7, 17}, {1, 2, 12}, {2, 4, 24}, {3, 4, 4}, {2, 6, 6}, {0, 5, 5}};
  const int open = Track(0)->GetTrackTuning().GetStringNote(2);
  for (const auto& c : cases) {
    doc.ClearEventSelection(1);  // the selection points at what goes
    Track(0)->DeleteAllEvents();
    doc.RebuildBarEventIndex(-1);
    doc.SetInsertTick(0);
    // The third argument is 0, so the insert tick stays put and the second digit meets the note
    // made by the first.
    EXPECT_EQ(doc.InsertNoteAt(2, c.first, 0, CQVX20Doc::kInsertTypedNote, nullptr), open + c.first);
    EXPECT_EQ(doc.InsertNoteAt(2, c.second, 0, CQVX20Doc::kInsertTypedNote, nullptr), open + c.fret);
    EXPECT_EQ(NotesOnly(0), (std::vector<Shape>{{0, 120, false, {{2, open + c.fret}}}})) << c.first << c.second;
  }
  // Clicks (mode 0) replace the note instead.
  doc.SetInsertTick(0);
  doc.InsertNoteAt(2, 1, 0, CQVX20Doc::kInsertNote, nullptr);
  EXPECT_EQ(std::get<3>(NotesOnly(0)[0]), (std::vector<Note>{{2, open + 1}}));
}

TEST_F(DocumentEditTest, NotesGoIntoChordsRestsAndNewBars) {
  const int e4 = Track(0)->GetTrackTuning().GetStringNote(0);
  // A chord at 0, advancing after the second note.
  EXPECT_EQ(doc.InsertNoteAt(0, 3, 0, CQVX20Doc::kInsertNote, nullptr), e4 + 3);
  // The third argument is 1 this time, so the insert tick moves on by the note length, from 0 to
  // 120. The note on string 4 joins the event already at 0 instead of making a new one.
  EXPECT_GT(doc.InsertNoteAt(4, 2, 1, CQVX20Doc::kInsertNote, nullptr), 0);
  EXPECT_EQ(doc.GetInsertTick(), 120);
  EXPECT_EQ(NotesOnly(0)[0], (Shape{0, 120, false, {{0, e4 + 3}, {4, 45 + 2}}}));
  ASSERT_EQ(doc.GetSelectedEvents().size(), 1u);
  EXPECT_EQ(services.caret, std::make_pair(120, 0));

  // A quarter on a half rest at its start: the rest becomes the note, the rest after is filled in.
  services.noteDuration = 240;
  doc.SetInsertTick(240);
  ASSERT_GT(doc.InsertNoteAt(1, 0, 0, CQVX20Doc::kInsertRest, nullptr), 0);
  services.noteDuration = 120;
  ASSERT_EQ(std::get<2>(Voice(0).back()), true);
  const CEvent2* half = Track(0)->GetVoice(0)->back().get();
  ASSERT_EQ(half->GetStartTick(), 240u);
  doc.SetInsertTick(240);
  doc.InsertNoteAt(1, 5, 0, CQVX20Doc::kInsertNote, nullptr);
  // The rest from 240 to 480 gives its first 120 ticks to the note, and a new rest covers 360 to
  // 480, so the bar stays full.
  EXPECT_EQ(Voice(0).back(), (Shape{360, 120, true, {}}));
  EXPECT_EQ(NotesOnly(0).back(), (Shape{240, 120, false, {{1, 59 + 5}}}));

  // A rest on a note is refused; only the selection goes.
  CCapturingMessageBox boxes;
  const auto before = Voice(0);
  doc.SetInsertTick(0);
  EXPECT_EQ(doc.InsertNoteAt(0, 0, 0, CQVX20Doc::kInsertRest, nullptr), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You cannot insert a rest here. Delete the current note first.");
  EXPECT_EQ(Voice(0), before);
  EXPECT_TRUE(doc.GetSelectedEvents().empty());

  // A length that does not fit: the three-line message.
  services.noteDuration = 480;
  // A length of 480 from tick 360 would end at 840, past the bar line at 480. The note is refused
  // outright: it is neither shortened nor carried into a new bar.
  doc.SetInsertTick(360);
  EXPECT_EQ(doc.InsertNoteAt(0, 0, 0, CQVX20Doc::kInsertNote, nullptr), 0);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text,
            "The notelength you have chosen doesn't fit here. \nIf you would like to disable this note length check, \n"
            "go to <Views><Options> and uncheck 'Note Length Control'.");
  EXPECT_EQ(Voice(0), before);

  // At the end of the song a bar is appended first; a dead note lasts one tick.
  services.noteDuration = 120;
  doc.SetInsertTick(480);
  EXPECT_GT(doc.InsertNoteAt(5, 0, 0, CQVX20Doc::kInsertDeadNote, nullptr), 0);
  EXPECT_EQ(doc.GetBarCount(), 2);
  const CEvent2* dead = doc.GetSelectedEvents().at(0);
  EXPECT_EQ(dead->GetStartTick(), 480u);
  EXPECT_TRUE(dead->GetNoteAt(0)->IsDead());
  EXPECT_EQ(dead->GetNoteAt(0)->GetDuration(), 1);
}

TEST_F(DocumentEditTest, EventsAndNotesAreFoundByTime) {
  Put(0, 0, 0, 120, {{0, 3}});
  CEvent2* b = Put(0, 0, 120, 240, {{2, 5}});
  // The event still starts at 120, but its note now sounds from 130. Lookups of events go by the
  // first number and FindNoteAtTick by the second.
  b->SetNotesTimeOffset(10);
  const int restIndex = static_cast<int>(Track(0)->GetVoice(0)->size()) - 1;
  ASSERT_TRUE(Track(0)->GetVoice(0)->back()->IsRest());
  // String -1 accepts a note on any string. Inside a note event the tick snaps to its start, 200
  // to 120, even when the string asked for has no note; over a rest the index is set but the tick
  // stays.
  const struct { int tick, string, result, tickAfter, index; } at[] = {
      {50, -1, 1, 0, 0}, {50, 0, 1, 0, 0}, {50, 1, 0, 0, 0}, {200, 2, 1, 120, 1}, {400, -1, 0, 400, restIndex},
      {480, -1, 0, 480, -7},  // past the song: index untouched
  };
  for (const auto& c : at) {
    int tick = c.tick, index = -7;
    EXPECT_EQ(doc.FindEventAtTick(tick, c.string, index, 0, 0), c.result) << c.tick;
    EXPECT_EQ(tick, c.tickAfter) << c.tick;
    EXPECT_EQ(index, c.index) << c.tick;
  }
  int tick = 126, index = -1;
  // Tick 126 is 6 away from the start at 120 and still counts as near, while 140 is 20 away and
  // finds nothing, which leaves the index at the size of the voice. A rest is reported as 2
  // instead of 1.
  EXPECT_EQ(doc.FindEventNearTick(tick, -1, index, 0, 0), 1);
  EXPECT_EQ(tick, 120);
  tick = 140;
  EXPECT_EQ(doc.FindEventNearTick(tick, -1, index, 0, 0), 0);
  EXPECT_EQ(index, static_cast<int>(Track(0)->GetVoice(0)->size()));
  tick = 365;
  EXPECT_EQ(doc.FindEventNearTick(tick, -1, index, 0, 0), 2);  // the rest
  EXPECT_EQ(doc.FindNoteAtTick(125, 2, index, 0, 0), 0);  // the note starts at 130
  EXPECT_EQ(doc.FindNoteAtTick(130, 2, index, 0, 0), 1);
  EXPECT_EQ(index, 1);
}

TEST_F(DocumentEditTest, ASourceEventIsCopiedInAtTheNoteLength) {
  CEvent2 chord;
  chord.SetDuration(480);
  // Start and length are chosen to differ from the expected result: the copy must take its start
  // from the insert tick and its length from the services.
  chord.SetStartTick(9000);
  for (auto [string, note] : std::vector<Note>{{1, 60}, {2, 64}}) {
    CNote2 n(string);
    n.SetMidiNoteRaw(note);
    chord.AddNote(n);
  }
  services.noteDuration = 240;
  doc.SetInsertTick(240);
  EXPECT_GT(doc.InsertNoteAt(0, 0, 1, CQVX20Doc::kInsertNote, &chord), 0);
  // The string and fret passed in are both 0 and leave no trace here: with a source event its own
  // notes are used, on strings 1 and 2.
  EXPECT_EQ(NotesOnly(0), (std::vector<Shape>{{240, 240, false, {{1, 60}, {2, 64}}}}));
  const CEvent2* placed = doc.GetSelectedEvents().at(0);
  EXPECT_EQ(placed->GetNoteAt(0)->GetSelected(), 1);
  EXPECT_EQ(placed->GetNoteAt(1)->GetSelected(), 1);
  EXPECT_EQ(placed->GetDocument(), &doc);
  EXPECT_EQ(doc.GetInsertTick(), 480);
  EXPECT_EQ(chord.GetStartTick(), 9000u);  // the source stays as it was
}

TEST_F(DocumentEditTest, AGapNoNoteValueHoldsIsFilledWithRestsThatDo) {
  // A sixteenth put at 630 of bar 1 over its whole rest leaves 150 ticks before it.
  Bars(2);
  services.noteDuration = 30;
  doc.SetInsertTick(630);
  ASSERT_NE(doc.InsertNoteAt(0, 3, 0, 0, nullptr), 0);
  // The bar starts at 480, so 150 ticks lie before the note and are split into 120 and 30. After
  // it, 660 to 960 becomes 60 and 240, with the break at 720, the middle of the bar.
  const std::vector<Shape> want = {{480, 120, true, {}}, {600, 30, true, {}}, {630, 30, false, {{0, 67}}},
                                   {660, 60, true, {}},  {720, 240, true, {}}};
  std::vector<Shape> bar1;
  for (const Shape& s : Voice(0))
    if (std::get<0>(s) >= 480) bar1.push_back(s);
  EXPECT_EQ(bar1, want);
}

TEST_F(DocumentEditTest, ADropReachingFarPastTheSongAddsTheBarsItNeedsAndFillsThem) {
  Bars(300);
  Tracks(2);
  CEvent2* a = Put(0, 0, 0, 120, {{0, 3}});
  // The start is 299 * 480 + 240 = 143760, halfway through the last of 300 bars.
  CEvent2* b = Put(1, 0, 299 * 480 + 240, 120, {{1, 5}});
  doc.SelectEvent(a, 0);
  doc.SelectEvent(b, 0);
  CDropData drop;
  drop.SetData(CQVX20Doc::GetDataFormat(), doc.WriteSelectionData(0, 0));

  CCapturingMessageBox boxes;
  CQVX20Doc other;
  ASSERT_TRUE(other.OnNewDocument());
  other.SetInsertTick(480);
  EXPECT_EQ(other.PasteData(&drop), 1);
  EXPECT_EQ(other.GetTrackCount(), 2);  // the new track was accepted
  // Dropped at 480, the far note moves to 143760 + 480 = 144240. That lies in bar index 300, which
  // starts at 144000, so the song needs 301 bars.
  EXPECT_EQ(other.GetBarCount(), 301);
  for (int t = 0; t < 2; ++t) {
    const CEventList& voice = *dynamic_cast<CTabTrack*>(other.GetTrack(t))->GetVoice(0);
    std::vector<std::uint32_t> notes;
    for (const auto& e : voice)
      if (!e->IsRest()) notes.push_back(e->GetStartTick());
    EXPECT_EQ(notes, (std::vector<std::uint32_t>{t == 0 ? 480u : 480u + 299 * 480 + 240})) << t;
  }
  // The second track's bars up to its note are filled, each found by the index.
  const CEventList& voice = *dynamic_cast<CTabTrack*>(other.GetTrack(1))->GetVoice(0);
  // Bar 0 lies before the drop and is left out. For the rest, a negative index would mean an empty
  // bar, and a first event off the bar line would mean a gap or a stale index.
  for (int bar = 1; bar < other.GetBarCount(); ++bar) {
    const CBarInfo2& bb = *other.GetBars()[static_cast<std::size_t>(bar)];
    const int first = bb.FindFirstEvent(1, 0);
    ASSERT_GE(first, 0) << bar;
    EXPECT_EQ(voice[static_cast<std::size_t>(first)]->GetStartTick(), bb.GetStartTick()) << bar;
  }
}

TEST_F(DocumentEditTest, ADropReplacingAnEventBegunInAnEarlierBarRefillsThatBar) {
  // A drop at tick 600 replaces an event that began in the bar before; that bar is refilled
  // with rests as reading the saved song would refill it.
  std::ifstream in(std::string(QVX_TEST_DATA_DIR) + "/qvx_data_round_trip.bin", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened gives an empty vector, so the test stops here instead of going
  // on with drops that paste nothing.
  ASSERT_FALSE(bytes.empty());
  CCapturingMessageBox boxes;
  CQVX20Doc song;
  ASSERT_TRUE(song.OnNewDocument());
  while (song.GetBarCount() < 4) song.AppendMeasure(-1);
  song.OnTrackAdd();
  song.SetCurrentTrack(0);
  CDropData drop;
  drop.SetData(CQVX20Doc::GetDataFormat(), bytes);
  // The first drop puts the events in place; the second, at 600, lands on them and forces the
  // replacement.
  for (int tick : {0, 600}) {
    song.SetInsertTick(tick);
    song.PasteData(&drop);
  }
  // Layout is brought up to date first, so the song is saved and compared in a settled state.
  song.EnsureLayout();
  song.LayoutStavesAndPages(1, 1);
  ExpectSavedSongReadsBackAsSaved(song);
}
