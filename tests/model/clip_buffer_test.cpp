#include "model/clip_buffer.h"

#include <gtest/gtest.h>

#include "model/note.h"

namespace {
std::unique_ptr<CEvent2> EventInTrack(int track, int start, int strings) {
  auto e = std::make_unique<CEvent2>();
  e->SetTrackIndex(track);
  e->SetStartTick(static_cast<std::uint32_t>(start));
  e->SetDuration(120);
  for (int s = 0; s < strings; ++s) {
    CNotePtr n = CNote2::Make(s);
    n->SetMidiNoteRaw(60 + s);
    e->AddNote(*n);
  }
  return e;
}

std::unique_ptr<CQVXSymbol> SymbolInTrack(int track) {
  auto s = CreateSymbolByType(0);
  s->SetCharCode(221);
  s->SetTrack(static_cast<std::uint8_t>(track));
  return s;
}

TEST(ClipBuffer, TracksNormaliseToTheLowest) {
  CClipBuffer buffer;
  auto a = EventInTrack(2, 0, 2);
  auto b = EventInTrack(3, 120, 1);
  buffer.AddEvent(*a);
  buffer.AddEvent(*b);
  EXPECT_EQ(buffer.NormalizeTracks(), 2);
  ASSERT_EQ(buffer.GetEvents().size(), 2u);
  EXPECT_EQ(buffer.GetEvents()[0]->GetTrackIndex(), 0);
  EXPECT_EQ(buffer.GetEvents()[1]->GetTrackIndex(), 1);
  EXPECT_EQ(buffer.GetEvents()[0]->GetNoteCount(), 2);  // notes come along
  EXPECT_EQ(a->GetTrackIndex(), 2);                      // the song's event is untouched

  std::vector<CEvent2*> out{a.get()};
  EXPECT_TRUE(buffer.GetTrackEvents(1, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetStartTick(), 120u);
  EXPECT_FALSE(buffer.GetTrackEvents(5, out));
  EXPECT_TRUE(out.empty());

  CClipBuffer empty;
  EXPECT_EQ(empty.NormalizeTracks(), 255);
}

TEST(ClipBuffer, CopyLeavesTheSongsSymbolsAlone) {
  // Events of track 0 with a symbol of every track: the events stay in relative track 0.
  {
    CClipBuffer buffer;
    auto e = EventInTrack(0, 0, 1);
    auto everyTrack = SymbolInTrack(255);
    buffer.AddEvent(*e);
    buffer.AddSymbol(everyTrack.get());
    EXPECT_EQ(buffer.NormalizeTracks(), 0);
    EXPECT_EQ(buffer.GetEvents()[0]->GetTrackIndex(), 0);
    EXPECT_EQ(everyTrack->GetTrack(), CQVXSymbol::kAllTracks);
    EXPECT_EQ(buffer.GetSymbols()[0]->GetTrack(), CQVXSymbol::kAllTracks);
  }
  // A symbol of track 2 copied with events of tracks 2 and 3 stays in track 2 in the song.
  {
    CClipBuffer buffer;
    auto a = EventInTrack(2, 0, 1);
    auto b = EventInTrack(3, 0, 1);
    auto sym = SymbolInTrack(2);
    buffer.AddEvent(*a);
    buffer.AddEvent(*b);
    buffer.AddSymbol(sym.get());
    EXPECT_EQ(buffer.NormalizeTracks(), 2);
    EXPECT_EQ(sym->GetTrack(), 2);
    EXPECT_EQ(buffer.GetSymbols()[0]->GetTrack(), 0);
    EXPECT_EQ(buffer.GetSymbols()[0]->GetCharCode(), 221);
    // A Cut frees the song's symbol; the buffer's copy lives on.
    sym.reset();
    EXPECT_EQ(buffer.GetSymbols()[0]->GetOwner(), nullptr);
    EXPECT_EQ(buffer.GetSymbols()[0]->GetCharCode(), 221);
  }
}
}  // namespace
