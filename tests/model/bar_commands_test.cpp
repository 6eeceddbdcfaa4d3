/*
 * Checks that a song document keeps its bars, events, key signatures and bar index in step while
 * bars are appended, inserted, deleted or refilled. The tests start from a new one-bar song, grow
 * it with the fixture's helpers, run the commands under test and compare ticks, indexes and
 * pointers with the expected ones. A quarter note is 120 ticks, so a 4/4 bar has 480 and a 3/4 bar
 * 360, and most expected numbers follow from that. Events put straight into a track are followed
 * by a rebuild of the bar index, which does not happen in the insertion itself here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/note.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"

namespace {
// A new fixture is built for each test, so no bars or events carry over. The document is
// constructed before SetUp chooses the profile path and destroyed after TearDown.
class BarCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs running side by side from sharing one file. The path is
    // set before OnNewDocument, so anything read from or saved to the profile there stays away
    // from the user's own settings.
    profile = std::filesystem::temp_directory_path() / ("qvx-bars-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
    ASSERT_TRUE(doc.OnNewDocument());
  }
  void TearDown() override {
    SetProfilePath("");
    // Works even when no profile was written: remove returns false for a missing file instead of
    // throwing.
    std::filesystem::remove(profile);
  }
  // A song of n 4/4 bars with the given number of tracks.
  void MakeSong(int bars, int tracks = 1) {
    while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
    while (doc.GetTrackCount() < tracks) doc.OnTrackAdd();
  }
  // Needs t to be an existing tab track, because the result of the cast is dereferenced unchecked.
  CTabTrack& Track(int t) { return *dynamic_cast<CTabTrack*>(doc.GetTrack(t)); }
  // The track takes ownership of the event; the returned pointer only refers to it. Rebuilding the
  // index after each insertion lets a test read bar positions straight away.
  CEvent2* AddRest(int track, std::uint32_t start, int ticks = 120, int voice = 0) {
    auto e = std::make_unique<CEvent2>();
    e->MakeRest(start, static_cast<std::int16_t>(ticks));
    CEvent2* raw = Track(track).InsertEvent(voice, std::move(e));
    doc.RebuildBarEventIndex(-1);
    return raw;
  }
  std::vector<std::uint32_t> Starts(int track, int voice = 0) {
    std::vector<std::uint32_t> out;
    for (const auto& e : *Track(track).GetVoice(voice)) out.push_back(e->GetStartTick());
    return out;
  }
  // The signature passed in is a local, so the pointer returned is the one the document holds for
  // the bar, not the argument.
  CKeySignature* Key(int key, int bar) {
    CKeySignature k;
    k.SetKey(key, CKeySignature::kMajor);
    doc.SetKeySignatureAt(&k, bar);
    return doc.GetBarKeySignature(bar);
  }
  std::filesystem::path profile;
  CQVX20Doc doc;
};
}  // namespace

TEST_F(BarCommandsTest, FindBarAtTick) {
  MakeSong(3);
  // Bars cover 0-479, 480-959 and 960-1439. Tick 1440 is the first one past the song and gives -1,
  // as does the largest unsigned tick.
  const struct {
    std::uint32_t tick;
    int bar;
  } cases[] = {{0, 0}, {479, 0}, {480, 1}, {1439, 2}, {1440, -1}, {0xFFFFFFFFu, -1}};
  for (const auto& c : cases) EXPECT_EQ(doc.FindBarAtTick(c.tick), c.bar) << c.tick;
}

TEST_F(BarCommandsTest, TheIndexPointsAtEachBarsFirstEvent) {
  MakeSong(4);
  AddRest(0, 0);
  AddRest(0, 240);
  AddRest(0, 960);  // bar 2
  const auto& index = doc.GetBarEventIndex();
  // A value is an event's position in its voice, combined with a flag when there is such an event.
  // The rest at 960 is at position 2, so bars 1 and 2 both give 2 with the flag, while bar 3 gives
  // the event count, 3, without it.
  auto value = [&](int bar) { return index.at(BarEventKey(bar, 0, 0)); };
  EXPECT_EQ(value(0), 0u | kBarEventExists);
  EXPECT_EQ(value(1), 2u | kBarEventExists);  // no event of its own: the next one
  EXPECT_EQ(value(2), 2u | kBarEventExists);
  EXPECT_EQ(value(3), 3u);                    // past the last event
  EXPECT_EQ(index.at(BarEventKey(0, 0, 1)), 0u);  // voice 2 has no events
  EXPECT_EQ(Track(0).GetEvent(0, 2)->GetBarIndex(), 2);
}

TEST_F(BarCommandsTest, AppendCopiesTheLastBarWithoutItsRepeat) {
  doc.GetBars()[0]->SetTimeSignature(3, 4);
  doc.GetBars()[0]->SetBarlines(static_cast<std::uint32_t>(BarlineKind::Repeat) << 4);
  doc.GetBars()[0]->SetRepeatCount(2);
  doc.AppendMeasure(-1);
  ASSERT_EQ(doc.GetBarCount(), 2);
  const CBarInfo2& b = *doc.GetBars()[1];
  int num = 0, den = 0;
  // The call returns false for the copied bar yet still fills in num and den, so the metre carries
  // over although the bar has no signature width.
  EXPECT_FALSE(b.GetTimeSignature(&num, &den));
  EXPECT_EQ(num, 3);
  EXPECT_EQ(den, 4);
  EXPECT_EQ(b.GetLength(), 360);
  EXPECT_EQ(b.GetTimeSignatureWidth(), 0);
  EXPECT_EQ(b.GetBarlines(), 0u);
  EXPECT_EQ(b.GetRepeatCount(), 0);
  EXPECT_EQ(b.GetStartTick(), 360u);
  EXPECT_EQ(b.GetIndex(), 1);
  // Compared by address: the new bar refers to the same key signature object, not to an equal
  // copy.
  EXPECT_EQ(b.GetKeySignature(), doc.GetKeySignatures()[0].get());
}

TEST_F(BarCommandsTest, InsertMovesLaterBarsAndTheirEventsInEveryTrack) {
  MakeSong(4, 2);
  // The repeat count marks this bar so that it can be recognised at index 3 after the insertion.
  doc.GetBars()[2]->SetRepeatCount(3);
  for (int t = 0; t < 2; ++t) {
    AddRest(t, 0);
    AddRest(t, 960);
    AddRest(t, 1440 + 120);
  }
  ASSERT_EQ(doc.InsertMeasures(2, 1), 1);
  ASSERT_EQ(doc.GetBarCount(), 5);
  // The rest in bar 0 stays put, 960 becomes 1440, and 1560 becomes 2040, keeping its offset of
  // 120 within the bar.
  for (int t = 0; t < 2; ++t) EXPECT_EQ(Starts(t), (std::vector<std::uint32_t>{0, 1440, 1920 + 120})) << t;
  EXPECT_EQ(doc.GetBars()[2]->GetRepeatCount(), 0);
  EXPECT_EQ(doc.GetBars()[3]->GetRepeatCount(), 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(doc.GetBars()[i]->GetStartTick(), static_cast<std::uint32_t>(480 * i));
    EXPECT_EQ(doc.GetBars()[i]->GetIndex(), i);
  }
  EXPECT_EQ(Track(1).GetEvent(0, 1)->GetBarIndex(), 3);
}

TEST_F(BarCommandsTest, DeleteRemovesTheBarsEventsAndMovesLaterBarsBack) {
  MakeSong(5, 2);
  for (int t = 0; t < 2; ++t) {
    AddRest(t, 480);
    AddRest(t, 1440);        // bar 3
    AddRest(t, 1440 + 240);  // bar 3
    AddRest(t, 1920);        // bar 4
  }
  ASSERT_EQ(doc.DeleteMeasures(3, 1), 1);
  EXPECT_EQ(doc.GetBarCount(), 4);
  // The rests at 1440 and 1680 go with bar 3, and the one at 1920 moves back 480 ticks to 1440.
  for (int t = 0; t < 2; ++t) EXPECT_EQ(Starts(t), (std::vector<std::uint32_t>{480, 1440})) << t;
  EXPECT_EQ(doc.GetBars()[3]->GetStartTick(), 1440u);
  // Counts past the end delete what is there.
  ASSERT_EQ(doc.DeleteMeasures(2, 9), 1);
  // Bars 2 and 3 were both removed although the call returned 1, so the return value signals
  // success and is not a count.
  EXPECT_EQ(doc.GetBarCount(), 2);
}

TEST_F(BarCommandsTest, TheSongKeepsAtLeastOneBar) {
  for (int bars : {1, 3}) {
    SCOPED_TRACE(bars);
    MakeSong(bars);
    // Created anew in each pass, so the count of one message covers this deletion alone. A request
    // for all bars is refused as a whole: with three bars, none is removed.
    CCapturingMessageBox boxes;
    EXPECT_EQ(doc.DeleteMeasures(0, bars), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "You must have at least one measure in the song.");
    EXPECT_EQ(doc.GetBarCount(), bars);
  }
}

TEST_F(BarCommandsTest, KeyChangesFollowTheirBarsThroughInsertAndDelete) {
  struct Case {
    const char* name;
    int gStart;
    bool insert;
    int bar, count;
    // When deleted bars 4 to 6 include the start at bar 5, the old bar 7 becomes bar 4 and keeps
    // its key, so the change now starts at 4. Inserting two bars at 8 pushes the change to 10,
    // leaving the new bars in the earlier key.
    int expectedG;  // where G starts afterwards; -1 when it is gone
  } cases[] = {
      {"delete the bar where G starts, at the end", 9, false, 9, 1, -1},
      {"delete a bar before G", 8, false, 2, 1, 7},
      {"delete bars across G's start", 5, false, 4, 3, 4},
      {"insert before G", 8, true, 2, 1, 9},
      {"insert at G's bar", 8, true, 8, 2, 10},
      {"insert after G", 3, true, 5, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts over from an empty song, so bars and keys left by the previous case cannot
    // affect it.
    doc.DeleteContents();
    doc.InitNewSong();
    MakeSong(10);
    Key(1, c.gStart);
    CKeySignature* cMajor = doc.GetKeySignatures()[0].get();
    if (c.insert)
      doc.InsertMeasures(c.bar, c.count);
    else
      doc.DeleteMeasures(c.bar, c.count);
    ASSERT_EQ(doc.GetKeySignatures().size(), c.expectedG < 0 ? 1u : 2u);
    for (int b = 0; b < doc.GetBarCount(); ++b) {
      const bool inG = c.expectedG >= 0 && b >= c.expectedG;
      EXPECT_EQ(doc.GetBarKeySignature(b)->GetKeyIndex(), inG ? 1 : 0) << "bar " << b;
      // Bars before the change must refer to the original signature object itself, not merely to
      // one with the same key index.
      if (!inG) EXPECT_EQ(doc.GetBarKeySignature(b), cMajor);
    }
  }
}

TEST_F(BarCommandsTest, SettingKeySignatures) {
  MakeSong(6);
  CKeySignature* first = doc.GetKeySignatures()[0].get();
  // At bar 0 the first key signature changes in place.
  Key(2, 0);
  ASSERT_EQ(doc.GetKeySignatures().size(), 1u);
  EXPECT_EQ(doc.GetKeySignatures()[0].get(), first);
  EXPECT_EQ(first->GetKeyIndex(), 2);
  // Later ones go in by start bar; the same bar again changes that one.
  Key(3, 4);
  Key(4, 2);
  Key(5, 4);
  ASSERT_EQ(doc.GetKeySignatures().size(), 3u);
  // Key 3 at bar 4 was replaced by key 5, and key 4 was sorted in before it although it was set
  // later.
  const int starts[] = {0, 2, 4}, keys[] = {2, 4, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.GetKeySignatures()[i]->GetStartBar(), starts[i]);
    EXPECT_EQ(doc.GetKeySignatures()[i]->GetKeyIndex(), keys[i]);
  }
  // Each bar uses the latest signature that starts at or before it.
  const int barKeys[] = {2, 2, 4, 4, 5, 5};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(doc.GetBarKeySignature(b)->GetKeyIndex(), barKeys[b]) << b;
}

TEST_F(BarCommandsTest, EachBarIsSpeltInItsOwnKey) {
  MakeSong(3);
  auto addNote = [&](std::uint32_t start) {
    auto e = std::make_unique<CEvent2>();
    e->SetStartTick(start);
    e->SetDuration(480);
    CNote2 n(0);
    n.SetMidiNote(66, CKeySignature());  // F sharp
    n.SetDuration(480);
    e->AddNote(n);
    return Track(0).InsertEvent(0, std::move(e));
  };
  CEvent2* inC = addNote(0);
  CEvent2* inG = addNote(960);
  CKeySignature g;
  g.SetKey(7, CKeySignature::kMajor);  // G
  // Confirms first that this key spells note 66 without a sign, so a failure further down points
  // to how the key reached the bar.
  ASSERT_EQ(g.Spell(66).kind, SpellingKind::None);
  doc.SetKeySignatureAt(&g, 2);
  // Unlike AddRest, addNote leaves the index alone, so one rebuild here covers both notes.
  doc.RebuildBarEventIndex(-1);
  doc.ApplyKeySignature(nullptr, 0, -1);
  EXPECT_EQ(inC->GetNoteAt(0)->GetSpellingKind(), static_cast<int>(SpellingKind::Sharp));
  EXPECT_EQ(inG->GetNoteAt(0)->GetSpellingKind(), static_cast<int>(SpellingKind::None));
}

TEST_F(BarCommandsTest, ABarsEventsGoToTheProgramsCopyBuffer) {
  struct Services : CSongServices {
    CClipBuffer* GetCopyBuffer() override { return &buffer; }
    CClipBuffer buffer;
  } services;
  CSongServices* previous = SetSongServices(&services);
  MakeSong(2);
  AddRest(0, 0);
  AddRest(0, 480);
  AddRest(0, 720);
  doc.GetBars()[1]->CopyEventsToClipboard(0);
  // Restored before the assertions, since a failing ASSERT leaves the test at once and services is
  // a local that would be gone while still registered.
  SetSongServices(previous);
  // Bar 1 covers 480 to 959, so the rest at 0 is left out. The copies keep their song ticks: 720,
  // not 240 from the start of the bar.
  ASSERT_EQ(services.buffer.GetEvents().size(), 2u);
  EXPECT_EQ(services.buffer.GetEvents()[1]->GetStartTick(), 720u);
  // Copies: the song's events stay where they are.
  EXPECT_NE(services.buffer.GetEvents()[0].get(), Track(0).GetEvent(0, 1));
}

TEST_F(BarCommandsTest, FillingARangeOfBarsMatchesFillingThemOneByOne) {
  // Two songs alike: notes with gaps in both voices of two tracks, overlaps and a bar left
  // empty. One is refilled bar by bar, the other over the whole range at once.
  auto build = [](CQVX20Doc& d) {
    while (d.GetBarCount() < 8) d.AppendMeasure(-1);
    while (d.GetTrackCount() < 2) d.OnTrackAdd();
    // The note at 300 lasts until 540 and crosses the barline at 480; those at 1000 and 1010
    // overlap. The ones at 0 and 2400 fill a bar exactly.
    const struct {
      int track, voice;
      std::uint32_t start;
      int ticks;
    } notes[] = {{0, 0, 60, 60},   {0, 0, 300, 240}, {0, 0, 1000, 30}, {0, 0, 1010, 120}, {0, 1, 130, 60},
                 {0, 1, 2400, 480}, {0, 0, 3300, 60}, {1, 0, 0, 480},   {1, 0, 1500, 60},  {1, 1, 960, 90}};
    for (const auto& n : notes) {
      auto e = std::make_unique<CEvent2>();
      e->SetStartTick(n.start);
      e->SetDuration(n.ticks);
      CNote2 note(2);
      note.SetMidiNoteRaw(60);
      note.SetDuration(n.ticks);
      e->AddNote(note);
      dynamic_cast<CTabTrack*>(d.GetTrack(n.track))->InsertEvent(n.voice, std::move(e));
    }
    d.RebuildBarEventIndex(-1);
  };
  CQVX20Doc one, all;
  ASSERT_TRUE(one.OnNewDocument());
  ASSERT_TRUE(all.OnNewDocument());
  build(one);
  build(all);
  for (int b = 0; b < one.GetBarCount(); ++b) one.FillRestsAndBeam(-1, b, 1);
  // The last bar is given inclusively, hence the count less one.
  all.FillRestsAndBeamBars(-1, 0, all.GetBarCount() - 1, 1);
  for (int t = 0; t < 2; ++t)
    for (int v = 0; v < 2; ++v) {
      const CEventList& a = *dynamic_cast<CTabTrack*>(one.GetTrack(t))->GetVoice(v);
      const CEventList& b = *dynamic_cast<CTabTrack*>(all.GetTrack(t))->GetVoice(v);
      // Stops here on different lengths, because the loop below indexes both lists with the same
      // i.
      ASSERT_EQ(a.size(), b.size()) << t << " " << v;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->GetStartTick(), b[i]->GetStartTick());
        EXPECT_EQ(a[i]->GetDuration(), b[i]->GetDuration());
        EXPECT_EQ(a[i]->IsRest(), b[i]->IsRest());
        // Beam numbers must be identical, not just group the same notes, so both ways of filling
        // have to number beams alike.
        EXPECT_EQ(a[i]->GetBeamNumber(), b[i]->GetBeamNumber());
        EXPECT_EQ(a[i]->GetBarIndex(), b[i]->GetBarIndex());
      }
    }
  EXPECT_EQ(one.GetBarEventIndex(), all.GetBarEventIndex());
}

TEST_F(BarCommandsTest, AppendMeasuresThroughATickAddsTheBarsInOneStep) {
  doc.GetBars()[0]->SetTimeSignature(3, 4);
  const struct {
    std::int64_t end;
    // The cases build on one another in one song. The end tick is exclusive: 360 still fits the
    // first bar, while 361 needs a second. For 3601, ten bars reach only 3600, so eleven are
    // needed and nine join the two already there.
    int appended, bars;
  } cases[] = {{360, 0, 1}, {361, 1, 2}, {720, 0, 2}, {3601, 9, 11}};
  for (const auto& c : cases) {
    EXPECT_EQ(doc.AppendMeasuresThrough(c.end), c.appended) << c.end;
    EXPECT_EQ(doc.GetBarCount(), c.bars) << c.end;
  }
  for (int b = 0; b < doc.GetBarCount(); ++b) {
    const CBarInfo2& bar = *doc.GetBars()[static_cast<std::size_t>(b)];
    EXPECT_EQ(bar.GetStartTick(), static_cast<std::uint32_t>(360 * b));
    EXPECT_EQ(bar.GetLength(), 360);
    EXPECT_EQ(bar.GetIndex(), b);
  }
}
