/*
 * Checks how CQVX20Doc reads and writes song files by comparing it with bytes built here by hand.
 * Small helpers append heading texts, bars and tracks to a SongBytes, Body joins them in file
 * order, and BannerForm or MagicForm puts a header in front; OlderSong builds the earlier layout
 * on its own. The fixture's Open sends bytes through a temporary file and OnOpenDocument, while
 * Write serializes a document back to bytes, so many checks come down to comparing two byte
 * vectors. Captured message boxes tell a quiet read from a refused one. Tests that patch single
 * bytes depend on Body's field order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "model/document.h"
#include "model/note.h"
#include "model/song_file.h"
#include "model/song_services.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/symbol.h"
#include "model/tab_track.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "song_bytes.h"

namespace {
// The text is 156 characters long and ends in a 14-character host name. Its first 25 characters
// are the same magic that MagicForm writes, so a test can cut that header from here.
const std::string kBanner =
    "Sorvellianthrax File v2.0. \nThis is a binary file that can be read using Sorvellianthrax v2.0 or later.\n "
    "Viewers and editors are available at www.qvx20.test";

// The position and size go out as i16, so values outside -32768 to 32767 would wrap. With an empty
// text the record is 39 bytes, and each character adds one.
void HeadingText(SongBytes& s, int x, int y, int w, int h, int size, int align, std::string_view text) {
  s.u8(1).i16(x).i16(y).i16(w).i16(h).u8(0).i8(-1).u8(0);
  s.u8(1).u8(0).u8(align).u8(0).str("Times New Roman").i16(size).str(text).u16(0).u8(0).u8(0);
}

// Only the start varies, and it is given in ticks: bars that follow each other without a gap start
// at 0, 480, 960. The record comes to 38 bytes, which matters to the truncation cases that cut
// inside a bar.
void NewBar(SongBytes& s, std::uint32_t start) {
  s.u32(start).u16(480).u8(4).u8(4).u8(0xE1).u8(0).u16(3200).u16(400).u8(0).i32(0).str("").u8(0).u8(0).zeros(16);
}

// The tuning is stored as a string count and then the open-string MIDI notes, highest first: 64,
// 59, 55, 50, 45, 40 is standard guitar tuning. For several tracks, call this again on the same
// SongBytes and raise the count in Lists.
void NewTrack(SongBytes& s, std::string_view name = "Track 1", unsigned firstChannel = 0) {
  s.str("Standard").u8(6).u8(64).u8(59).u8(55).u8(50).u8(45).u8(40).i16(0).str("").str("");
  s.u8(6).i16(-150).str(name).str("").i32(-720).i32(-300).u8(0).i16(-55).u8(0).i32(-1800);
  s.u8(firstChannel).u8(0).u8(0).u8(1).u8(1).u8(1).u8(2).u32(0x0008F1F0).u32(0x0008F1F3);
  s.u32(0).u32(0).u32(0).u32(0).u8(0).u8(100).u8(27).zeros(29);
}

// The lists of a body after its heading texts; a new song's by default.
struct Lists {
  // Nothing ties a count to its bytes. A test that appends a record must raise the count too, or
  // the reader takes the record for the start of the next list. Setting them apart is also how a
  // damaged file is made, such as one with a stave count of -1.
  std::uint32_t bars = 1;
  SongBytes barBytes;
  int tracks = 1;
  SongBytes trackBytes;
  int keys = 1;
  SongBytes keyBytes;
  // loops is 1 although loopBytes is empty, because the count includes loop 0, which has no
  // record. A count of 3 therefore goes with two records.
  std::int32_t staves = 0, pages = 0, tempi = 0, loops = 1, midi = 0;
  SongBytes staveBytes, pageBytes, tempoBytes, loopBytes, midiBytes;
  Lists() {
    NewBar(barBytes, 0);
    NewTrack(trackBytes);
    keyBytes.u8(0).i32(0);
  }
};

// The order here is not the file's order: Body writes b and a before loopPlay, and d and c after
// program.
struct Fixed {
  unsigned metronome = 0;
  float tempo = 100.0f, preset0 = 0.5f, preset1 = 1.5f;
  unsigned a = 0, b = 0, c = 0, d = 0, loopPlay = 0, program = 27;
  std::string creator, info, description;
};

// With default arguments this is the body of a new song, which the first test compares byte for
// byte with what the document writes.
SongBytes Body(const Fixed& f = {}, const Lists& l = {}) {
  SongBytes s;
  s.zeros(24).u8(f.metronome).f32(f.tempo).f32(f.preset0).f32(f.preset1);
  s.u8(f.b).u8(f.a).u8(f.loopPlay).u8(f.program).u8(f.d).u8(f.c);
  s.str(f.creator).str(f.info).str(f.description);
  // Page width and height, then the left, top, right and bottom margins. There are 1440 units to
  // the inch and y runs downwards as negative numbers. The right and bottom margins are positions,
  // not widths: 12240 - 1080 = 11160 and -15840 + 1080 = -14760.
  s.i32(12240).i32(-15840).i32(1080).i32(-1080).i32(11160).i32(-14760).u16(100);
  HeadingText(s, 4320, -720, 5760, -300, 240, 1, "John Doe");
  HeadingText(s, 0, -720, 5760, -300, 240, 0, "");
  HeadingText(s, 0, 0, 10080, -640, 480, 2, "Title");
  // The counts differ in width: u32 for bars, i16 for tracks, u16 for key signatures and i32 for
  // the other lists. A wrong width here would shift everything after it.
  s.u32(l.bars).raw(l.barBytes.b);
  s.i16(l.tracks).raw(l.trackBytes.b);
  s.u16(l.keys).raw(l.keyBytes.b);
  s.i32(l.staves).raw(l.staveBytes.b);
  s.i32(l.pages).raw(l.pageBytes.b);
  s.i32(l.tempi).raw(l.tempoBytes.b);
  s.i32(l.loops).raw(l.loopBytes.b);
  s.i32(l.midi).raw(l.midiBytes.b);
  s.zeros(64);
  return s;
}

// The leading 156 is the banner's length byte, so the body starts at offset 157.
std::vector<std::uint8_t> BannerForm(const SongBytes& body) {
  SongBytes s;
  s.u8(156).raw(kBanner).raw(body.b);
  return s.b;
}

std::vector<std::uint8_t> MagicForm(const SongBytes& body) {
  SongBytes s;
  s.raw("Sorvellianthrax File v2.0").raw(body.b);
  return s.b;
}

// A song with a list of every kind the body holds.
std::vector<std::uint8_t> RichSong(unsigned loopPlay = 1) {
  // The scalars get values unlike their defaults, so a field that the reader skips shows up when
  // the song is written back. loopPlay is a parameter because reading clears it: a song read from
  // RichSong() is written as RichSong(0).
  Fixed f;
  f.metronome = 3;
  f.tempo = 132.5f;
  f.preset0 = 0.25f;
  f.preset1 = 2.0f;
  f.a = 1, f.b = 2, f.c = 3, f.d = 4;
  f.loopPlay = loopPlay;
  f.program = 30;
  f.creator = "Creator";
  f.info = "Info";
  f.description = "Desc";
  Lists l;
  l.bars = 2;
  // This follows the bar at tick 0 that the Lists constructor made. The second track and the
  // second key below are added to defaults in the same way.
  NewBar(l.barBytes, 480);
  l.tracks = 2;
  NewTrack(l.trackBytes, "Lead", 10);
  l.keys = 2;
  // Key index 1 from bar 1, beside the default key 0 at bar 0, so the two bars resolve to
  // different key signatures.
  l.keyBytes.u8(1).i32(1);
  l.staves = 1;
  l.staveBytes.i16(0).i16(10080).i16(-2304).u8(3).u8(0).zeros(3);
  l.pages = 1;
  l.pageBytes.i16(0).u8(6).i16(1).u8(15).u16(0).zeros(2);
  l.tempi = 2;
  l.tempoBytes.u32(960).f32(1.5f).u32(1440).f32(0.75f);
  l.loops = 3;
  for (std::string_view title : {"Verse", "Chorus"}) {
    l.loopBytes.str(title).str("d").i32(0).i32(959);
    for (int r = 1; r <= 7; ++r) l.loopBytes.i16(r);
    l.loopBytes.f32(0.5f).f32(0.25f).i32(9);
  }
  l.midi = 2;
  // Both MIDI records take 17 bytes; this one is given raw and the next field by field. The second
  // is a tempo event, 0xFF with type 0x51, and its 500000 microseconds per quarter note mean 120
  // beats a minute.
  const std::vector<std::uint8_t> noteOn = {0x90, 0x00, 0x3C, 0x64, 0x20, 0xA1, 0x07, 0x00, 0xC0,
                                            0x03, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x01};
  l.midiBytes.raw(noteOn).i16(0xFF).u8(0x51).u8(0).i32(500000).i32(0).i32(0).u8(0);
  return BannerForm(Body(f, l));
}

// The older single-track form: header, fixed part, two bars, loops and an optional
// chord section.
std::vector<std::uint8_t> OlderSong(int checkValue = 1995, int lastLoop = 0, int chords = 0) {
  // lastLoop is an index, not a count: 0 writes one loop record and 2 writes three. The bar field
  // further down works the same way. checkValue goes into a field that the importer tests: 1995 is
  // accepted, while 1994 gets the file refused as corrupted.
  SongBytes s;
  s.raw("E10:Veskar").zeros(34).u16(0);
  const std::uint32_t eventStarts[] = {0, 480};
  s.i16(2).i16(2).i16(120).i16(7).i16(8).i16(1).i16(0).i16(1).i16(0).zeros(4).zeros(8).zeros(8).zeros(4).i16(0);
  s.i16(30);
  // One offset from standard tuning for each string. The -2 lowers the sixth string from 40 to 38,
  // which the import test reads back as the open note of string index 5.
  for (int off : {0, 0, 0, 0, 0, -2}) s.i16(off);
  s.raw("Drop D").zeros(10).zeros(2).i16(0).zeros(2);
  s.zeros(6).oldStr("Me").oldStr("i1").zeros(6).oldStr("Old Song").oldStr("About");
  s.zeros(10).i16(checkValue).zeros(16).zeros(6).oldStr("i2").oldStr("i3").zeros(6).zeros(20);
  s.oldStr("Slow").oldStr("Ann").zeros(6).zeros(24).zeros(1).zeros(9).zeros(2);
  s.i16(1);  // two bars
  for (std::uint32_t start : {0u, 480u}) {
    s.u32(start).u16(480).zeros(16).u16(3).u16(4).u16(0).u16(0).u16(0).u16(400).zeros(10);
  }
  // Version-1 events: one F natural on the top string, a quarter long, in voice 1.
  for (std::uint32_t start : eventStarts) {
    s.i16(1).u8('0').u8(65).zeros(2).u8(100).u16(120).zeros(12);
    s.oldStr("").u8(0).u8(0).i16(120).u32(start).zeros(4).u8(0).u8(0).zeros(11).i16(0).i16(0).zeros(4);
  }
  s.zeros(6).i16(lastLoop);
  for (int i = 0; i <= lastLoop; ++i) {
    // The older file counts loop ticks from one, so 1 to 480 is imported as 0 to 479, the whole
    // first bar.
    s.i32(1).i32(480).i16(1).i16(1).zeros(2 * 7).f32(0).f32(0).zeros(4).oldStr("Old loop").oldStr("").zeros(10);
  }
  // With no chords the tag is left out as well and the file ends after the loops. Otherwise the
  // tag and a count come before 50 bytes for each chord.
  if (chords > 0) s.raw("CH").i16(chords).zeros(50 * static_cast<std::size_t>(chords));
  return s.b;
}

// The symbol tests take their expected counts from the size of this array, so a kind added here is
// covered by them without changing a number.
const SymbolType kSymbolKinds[] = {SymbolType::MusicSymbol, SymbolType::Text,     SymbolType::Slide,
                                   SymbolType::Bend,        SymbolType::Slur,     SymbolType::Grace,
                                   SymbolType::Crescendo,   SymbolType::Chord,    SymbolType::ChordText,
                                   SymbolType::FbdSymbol,   SymbolType::Line,     SymbolType::Rectangle,
                                   SymbolType::Ellipse,     SymbolType::Freehand, SymbolType::Bracket};

// A song with a symbol of every kind on a bar and on a page.
std::vector<std::uint8_t> SymbolSong() {
  CQVX20Doc doc;
  doc.OnNewDocument();
  // A new song has one bar and no pages. The added bar makes index 1 valid, and the layout call
  // below creates the page that front() needs.
  doc.AppendMeasure(-1);
  doc.LayoutStavesAndPages(1, 1);
  CBarInfo2& bar = *doc.GetBars()[1];
  CQVXPage& page = doc.GetPages().front();
  for (SymbolType kind : kSymbolKinds) {
    const auto type = static_cast<std::uint8_t>(kind);
    auto onBar = CreateSymbolByType(type);
    auto onPage = CreateSymbolByType(type);
    // The x position grows with the type value, so a position that ends up on the wrong symbol
    // changes the bytes written back.
    onBar->SetPosition(10 * type, 5, TRUE);
    onPage->SetPosition(100 * type, -200, TRUE);
    bar.AddSymbol(std::move(onBar));
    page.AddSymbol(std::move(onPage));
  }
  CArchive ar;
  doc.Serialize(ar);
  return ar.GetBuffer();
}

class SongFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files. The
    // profile is placed in the same directory, so settings go there and not to the usual place.
    dir = std::filesystem::temp_directory_path() / ("qvx-song-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetProfilePath((dir / "profile.ini").string());
  }
  void TearDown() override {
    // The path is reset before the directory is removed, so the profile does not point at a place
    // that is gone.
    SetProfilePath("");
    std::filesystem::remove_all(dir);
  }
  static std::vector<std::uint8_t> Write(CQVX20Doc& doc) {
    CArchive ar;
    doc.Serialize(ar);
    return ar.GetBuffer();
  }
  // Reads bytes the way opening a file does; false when the document refused them.
  bool Open(CQVX20Doc& doc, const std::vector<std::uint8_t>& bytes) {
    const auto path = dir / "song.gxw";
    {
      // The enclosing block closes the stream, and so flushes it, before the document opens the
      // same path. Without it the last bytes could still be in the buffer and the file would look
      // truncated.
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return doc.OnOpenDocument(path.string().c_str()) != 0;
  }
  std::filesystem::path dir;
};
}  // namespace

TEST_F(SongFileTest, ANewSongIsWrittenAsTheTablesDescribe) {
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  const std::vector<std::uint8_t> bytes = Write(doc);
  const std::vector<std::uint8_t> expected = BannerForm(Body());
  // The sizes must agree before the loop runs, since it indexes both vectors. Going byte by byte
  // reports the first offset that differs, which can then be looked up in Body.
  ASSERT_EQ(bytes.size(), expected.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected[i]) << "offset " << i;
  EXPECT_EQ(bytes[0], 0x9C);
  EXPECT_EQ(gFileBanner.size(), 156u);
}

TEST_F(SongFileTest, TheThreeFormsReadIntoTheExpectedSong) {
  const std::vector<std::uint8_t> rich = RichSong();
  for (bool magic : {false, true}) {
    SCOPED_TRACE(magic ? "raw magic" : "banner");
    std::vector<std::uint8_t> bytes = rich;
    // Drops the length byte and the 156-character banner, then puts the 25-character magic in
    // front of the same body. Both rounds can therefore share the expectations below.
    if (magic) bytes.erase(bytes.begin(), bytes.begin() + 1 + 156), bytes.insert(bytes.begin(), kBanner.begin(), kBanner.begin() + 25);
    CQVX20Doc doc;
    CCapturingMessageBox boxes;
    ASSERT_TRUE(Open(doc, bytes));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FLOAT_EQ(doc.GetTempo(), 132.5f);
    EXPECT_FLOAT_EQ(doc.GetSpeedPreset(0), 0.25f);
    EXPECT_FLOAT_EQ(doc.GetSpeedPreset(1), 2.0f);
    EXPECT_EQ(doc.GetInstrument(), 30);
    EXPECT_FALSE(doc.IsLoopPlay());
    EXPECT_FALSE(doc.IsEditing());
    EXPECT_EQ(doc.GetCreatorText(), "Creator");
    EXPECT_EQ(doc.GetBarCount(), 2);
    ASSERT_EQ(doc.GetTrackCount(), 2);
    EXPECT_EQ(doc.GetTrack(1)->GetName(), "Lead");
    EXPECT_EQ(doc.GetTrack(1)->GetIndex(), 1);
    ASSERT_EQ(doc.GetKeySignatures().size(), 2u);
    EXPECT_EQ(doc.GetBarKeySignature(0), doc.GetKeySignatures()[0].get());
    EXPECT_EQ(doc.GetBarKeySignature(1), doc.GetKeySignatures()[1].get());
    EXPECT_EQ(doc.GetStaves().size(), 1u);
    EXPECT_EQ(doc.GetPages().size(), 1u);
    ASSERT_EQ(doc.GetTempoChanges().size(), 2u);
    EXPECT_EQ(doc.GetTempoChanges()[1].GetTick(), 1440u);
    ASSERT_EQ(doc.GetLoops().size(), 3u);
    // This loop has no record in the file. The document supplies it as loop 0, and the stored
    // Verse and Chorus follow at 1 and 2.
    EXPECT_EQ(doc.GetLoops()[0]->GetTitle(), "Default");
    EXPECT_EQ(doc.GetCurrentLoop(), doc.GetLoops()[0].get());
    EXPECT_EQ(doc.GetLoops()[2]->GetTitle(), "Chorus");
    ASSERT_EQ(doc.GetAttachedMidiEvents().size(), 2u);
    EXPECT_EQ(doc.GetAttachedMidiEvents()[1].m_tempo, 500000);
    EXPECT_EQ(doc.GetAuthorText()->GetText(), "John Doe");
    // Written back, only the loop-play flag differs: a loaded song is out of loop play.
    EXPECT_EQ(Write(doc), RichSong(0));
  }
}

TEST_F(SongFileTest, TheOlderFormIsImported) {
  struct Case {
    const char* name;
    int lastLoop;
    int chords;
  } cases[] = {{"one loop record", 0, 0}, {"three loop records and eight chords", 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVX20Doc doc;
    CCapturingMessageBox boxes;
    ASSERT_TRUE(Open(doc, OlderSong(1995, c.lastLoop, c.chords)));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FLOAT_EQ(doc.GetTempo(), 120.0f);
    EXPECT_EQ(doc.GetInstrument(), 30);
    EXPECT_TRUE(doc.IsLoopPlay());  // the older form keeps it
    EXPECT_EQ(doc.GetCreatorText(), "Me");
    // The older file carries three info strings, i1, i2 and i3, and the last one becomes the
    // song's info.
    EXPECT_EQ(doc.GetInfoText(), "i3");
    EXPECT_EQ(doc.GetDescriptionText(), "About");
    EXPECT_EQ(doc.GetTitleText()->GetText(), "Old Song");
    EXPECT_EQ(doc.GetPerformanceNotesText()->GetText(), "Slow");
    EXPECT_EQ(doc.GetAuthorText()->GetText(), "Ann");
    ASSERT_EQ(doc.GetBarCount(), 2);
    EXPECT_EQ(doc.GetBars()[1]->GetLength(), 480);
    // The width follows from the length at 8 units a tick, so 480 ticks give 3840.
    EXPECT_EQ(doc.GetBars()[1]->GetWidth(), 480 * 8);
    ASSERT_EQ(doc.GetTrackCount(), 1);
    EXPECT_EQ(doc.GetOpenStringNote(5), 38);
    // The events, their bars filled with rests, spelt in the song's key (D: F needs a natural).
    const CEventList& voice = *dynamic_cast<CTabTrack*>(doc.GetTrack(0))->GetVoice(0);
    std::vector<std::uint32_t> notes;
    for (const auto& e : voice) {
      if (e->IsRest()) continue;
      notes.push_back(e->GetStartTick());
      EXPECT_EQ(e->GetNoteAt(0)->GetMidiNote(), 65);
      EXPECT_EQ(e->GetNoteAt(0)->GetSpellingKind(), static_cast<int>(SpellingKind::Natural));
    }
    EXPECT_EQ(notes, (std::vector<std::uint32_t>{0, 480}));
    // Each note takes 120 ticks of its 480-tick bar. The other 360 must be covered by rests, so
    // the voice holds more than its two notes.
    EXPECT_GT(voice.size(), 2u);
    ASSERT_EQ(doc.GetKeySignatures().size(), 1u);
    EXPECT_EQ(doc.GetKeySignatures()[0]->GetKeyIndex(), 2);
    // The file has lastLoop + 1 records and loop 0 comes on top: a lastLoop of 2 gives three
    // records and four loops.
    ASSERT_EQ(doc.GetLoops().size(), static_cast<std::size_t>(c.lastLoop + 2));
    EXPECT_EQ(doc.GetLoops()[1]->GetTitle(), "Old loop");
    EXPECT_EQ(doc.GetLoops()[1]->GetStart(), 0);
    EXPECT_EQ(doc.GetLoops()[1]->GetEnd(), 479);
    if (c.chords == 0) continue;
    // Seven chords to a row on page 0, an inch apart, the staves below them.
    ASSERT_FALSE(doc.GetPages().empty());
    const CQVXPage& page = doc.GetPages().front();
    std::vector<CPoint> chords;
    for (int i = 0; i < page.GetSymbolCount(); ++i)
      if (page.GetSymbol(i)->GetType() == static_cast<int>(SymbolType::Chord)) chords.push_back(page.GetSymbol(i)->GetPosition(FALSE));
    ASSERT_EQ(chords.size(), 8u);
    EXPECT_EQ(chords[0], CPoint(0, -720));
    EXPECT_EQ(chords[6], CPoint(6 * 1440, -720));
    // The eighth chord wraps to the start of the second row, at -720 - 1440 = -2160. Two rows push
    // the staves down to -720 - 2880 = -3600.
    EXPECT_EQ(chords[7], CPoint(0, -2160));
    EXPECT_EQ(page.GetTopOffset(), -720 - 2 * 1440);
  }
}

TEST_F(SongFileTest, AFileThatCannotBeReadKeepsTheOpenSong) {
  const std::vector<std::uint8_t> good = RichSong();
  std::vector<std::uint8_t> oneCharOff = good;
  // Byte 0 is the banner's length, so index 20 is character 19, the last letter of "File".
  // Flipping 0x20 changes only its case, and even that must be refused.
  oneCharOff[20] ^= 0x20;
  std::vector<std::uint8_t> negativeStaves = BannerForm([] {
    Lists l;
    l.staves = -1;
    return Body({}, l);
  }());
  // The cut points follow from RichSong's layout. The banner ends at 157, so 100 is inside it; 180
  // falls in the 24 zero bytes that open the body; 400 is 22 bytes into the first bar. The MIDI
  // list and the trailing zeros take 102 bytes, so cutting 120 from the end lands in the last loop
  // record. Longer strings or more records in RichSong move these places.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "could not be loaded"},
      {"unknown first byte", {'X', 'Y', 'Z'}, "could not be loaded"},
      {"E without the signature", std::vector<std::uint8_t>(60, 'E'), "could not be loaded"},
      {"banner one character off", oneCharOff, "could not be loaded"},
      {"S without the magic", {'S', 'o', 'r', 'v'}, "could not be loaded"},
      {"truncated in the banner", {good.begin(), good.begin() + 100}, "could not be loaded"},
      {"truncated in the fixed part", {good.begin(), good.begin() + 180}, "could not be loaded"},
      {"truncated in the bars", {good.begin(), good.begin() + 400}, "could not be loaded"},
      {"truncated in the loops", {good.begin(), good.end() - 120}, "could not be loaded"},
      {"negative stave count", negativeStaves, "could not be loaded"},
      {"older form with a wrong check value", OlderSong(1994), "This file has been corrupted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVX20Doc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Three bars is a count that neither a new song nor the files below have, so a read that was
    // partly applied would show.
    doc.AppendMeasure(-1);
    doc.AppendMeasure(-1);
    const std::vector<std::uint8_t> before = Write(doc);
    CCapturingMessageBox boxes;
    EXPECT_FALSE(Open(doc, c.bytes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(c.message), std::string::npos) << boxes.shown[0].text;
    // Comparing the whole output, and not just a few getters, catches what a read that failed
    // halfway may have left behind, such as replaced tracks or loops.
    EXPECT_EQ(Write(doc), before);
    EXPECT_EQ(doc.GetBarCount(), 3);
    ASSERT_NE(doc.GetCurrentLoop(), nullptr);
  }
}

TEST_F(SongFileTest, DamagedValuesAreRepairedOnReading) {
  Fixed f;
  f.tempo = 0.0f;
  Lists l;
  l.bars = 0;
  // The default record has to go when the count is 0. If it stayed, its first bytes would be read
  // as the track count.
  l.barBytes = {};
  l.tracks = 0;
  l.trackBytes = {};
  l.keys = 1;
  l.keyBytes = {};
  l.keyBytes.u8(7).i32(3);  // no key at bar 0
  l.tempi = 1;
  l.tempoBytes.u32(0).f32(0.0f);
  l.loops = 0;
  CQVX20Doc doc;
  ASSERT_TRUE(Open(doc, BannerForm(Body(f, l))));
  // A tempo of 0 is raised to the lower bound, and the 9000 at the end of this test is lowered to
  // the upper one; neither makes the file unreadable.
  EXPECT_FLOAT_EQ(doc.GetTempo(), kMinTempo);
  ASSERT_EQ(doc.GetTempoChanges().size(), 1u);
  // A factor of 0 gives no usable time per quarter note, so it is replaced by 1, which leaves the
  // song's tempo as it is.
  EXPECT_FLOAT_EQ(doc.GetTempoChanges()[0].GetFactor(), 1.0f);
  EXPECT_GT(doc.GetTempoChanges()[0].GetMicrosecondsPerQuarter(), 0);
  // A song always has a bar, a track, loop 0 and a key signature at bar 0.
  EXPECT_EQ(doc.GetBarCount(), 1);
  EXPECT_EQ(doc.GetTrackCount(), 1);
  ASSERT_EQ(doc.GetLoops().size(), 1u);
  // The one stored key starts at bar 3. The reader puts key 0 in front of it for the bars before,
  // so one record becomes two.
  ASSERT_EQ(doc.GetKeySignatures().size(), 2u);
  EXPECT_EQ(doc.GetKeySignatures()[0]->GetStartBar(), 0);
  EXPECT_EQ(doc.GetKeySignatures()[0]->GetKeyIndex(), 0);
  EXPECT_EQ(doc.GetBarKeySignature(0), doc.GetKeySignatures()[0].get());

  Fixed fast;
  fast.tempo = 9000.0f;
  CQVX20Doc doc2;
  ASSERT_TRUE(Open(doc2, BannerForm(Body(fast))));
  EXPECT_FLOAT_EQ(doc2.GetTempo(), kMaxTempo);
}

TEST_F(SongFileTest, PageSizeAndMarginsAreBoundedToWhatAPageHolds) {
  CQVX20Doc fresh;
  ASSERT_TRUE(fresh.OnNewDocument());
  const std::vector<std::uint8_t> sound = Write(fresh);
  // Overwrites four bytes in little-endian order, the same as SongBytes::i32. Casting to unsigned
  // first makes the shifts plain bit moves for negative values too.
  auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
  };
  // Page width and height, then the left, top, right and bottom margins.
  const struct {
    std::int32_t values[6];
    int expected[6];
  } cases[] = {
      {{12240, 15840, 1080, 1000000000, 1080, -2000000000}, {12240, 15840, 1080, kMaxReadCoordinate, 1080, -kMaxReadCoordinate}},
      {{INT32_MAX, INT32_MIN, INT32_MIN, 0, INT32_MAX, 5}, {kMaxReadCoordinate, -kMaxReadCoordinate, -kMaxReadCoordinate, 0, kMaxReadCoordinate, 5}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = sound;
    // 203 is the body's start, 157, plus the 46 bytes in front of the page size. This holds only
    // while creator, info and description are empty, as in a new song, because each then takes
    // just its length byte.
    for (int i = 0; i < 6; ++i) put(bytes, 203 + 4 * static_cast<std::size_t>(i), c.values[i]);
    CQVX20Doc doc;
    ASSERT_TRUE(Open(doc, bytes));
    CRect margins;
    doc.GetMargins(&margins);
    const int got[6] = {doc.GetPageSize().cx, doc.GetPageSize().cy, margins.left, margins.top, margins.right, margins.bottom};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.expected[i]) << i;
    doc.LayoutStavesAndPages(1, 1);  // its sums stay in range
    EXPECT_GE(doc.GetPages().size(), 1u);
  }
}

TEST_F(SongFileTest, BarsThatStartInsideOrBeforeTheBarAheadFollowItAndReadBackAsSaved) {
  // A bar pushed far out, then two whose stored starts lie before its end; a bar at the
  // latest start a read keeps, and one after it.
  struct Case { std::vector<std::uint32_t> stored, read; };
  // A start that lies before the end of the bar ahead is replaced by that end. In the first case
  // 960 is less than 57344 + 480, so the third bar moves to 57824 and the fourth to 58304. The gap
  // in front of the second bar is kept.
  const Case cases[] = {
      {{0, 57344, 960, 1440}, {0, 57344, 57824, 58304}},
      {{0, 480, 960}, {0, 480, 960}},
      {{0, 480, 0}, {0, 480, 960}},
      {{CBarInfo2::kMaxReadStartTick, 0, 0, 5}, {CBarInfo2::kMaxReadStartTick, CBarInfo2::kMaxReadStartTick + 480,
                                                 CBarInfo2::kMaxReadStartTick + 960, CBarInfo2::kMaxReadStartTick + 1440}},
  };
  for (const Case& c : cases) {
    Lists l;
    l.bars = static_cast<std::uint32_t>(c.stored.size());
    // Removes the bar that the Lists constructor added, so that the records match the count set
    // above.
    l.barBytes = SongBytes();
    for (std::uint32_t start : c.stored) NewBar(l.barBytes, start);
    CQVX20Doc doc;
    ASSERT_TRUE(Open(doc, BannerForm(Body({}, l))));
    ASSERT_EQ(doc.GetBarCount(), static_cast<int>(c.read.size()));
    for (std::size_t i = 0; i < c.read.size(); ++i) EXPECT_EQ(doc.GetBarAt(static_cast<int>(i))->GetStartTick(), c.read[i]) << i;
    const std::vector<std::uint8_t> saved = Write(doc);
    CQVX20Doc again;
    ASSERT_TRUE(Open(again, saved));
    // The corrected starts are what was saved, so a second read finds nothing left to move and
    // must give the same bytes.
    EXPECT_EQ(Write(again), saved);
  }
}

TEST_F(SongFileTest, ASavedSongReadsBackEqual) {
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.AppendMeasure(-1);
  doc.OnTrackAdd();
  auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(1));
  ASSERT_NE(track, nullptr);
  // Four rests of 240 ticks fill both 480-tick bars. FillRestsAndBeam then has no gap to fill, and
  // the voice still has exactly four events after the read.
  for (std::uint32_t t = 0; t < 960; t += 240) {
    auto e = std::make_unique<CEvent2>();
    e->MakeRest(t, 240);
    track->InsertEvent(0, std::move(e));
  }
  CKeySignature g;
  g.SetKey(1, CKeySignature::kMajor);
  doc.SetKeySignatureAt(&g, 1);
  doc.FillRestsAndBeam(-1, -1, 1);
  const auto path = dir / "saved.gxw";
  ASSERT_TRUE(doc.OnSaveDocument(path.string().c_str()));
  CQVX20Doc back;
  ASSERT_TRUE(back.OnOpenDocument(path.string().c_str()));
  // Equal bytes alone would not reveal something that the writer leaves out of both songs, so the
  // track count, the events and the key are checked separately below.
  EXPECT_EQ(Write(back), Write(doc));
  EXPECT_EQ(back.GetTrackCount(), 2);
  EXPECT_EQ(dynamic_cast<CTabTrack*>(back.GetTrack(1))->GetVoice(0)->size(), 4u);
  EXPECT_EQ(back.GetBarKeySignature(1)->GetKeyIndex(), 1);
}

// Random damage to valid files of every form: reading never crashes, hangs or leaks, and
// either takes the whole file or keeps the song that was open.
TEST_F(SongFileTest, DamagedFilesNeverBreakTheReader) {
  CQVX20Doc fresh;
  ASSERT_TRUE(fresh.OnNewDocument());
  const std::vector<std::vector<std::uint8_t>> corpus = {Write(fresh), RichSong(), MagicForm(Body()), SymbolSong(),
                                                          OlderSong(), OlderSong(1995, 2, 3)};
  // A fixed seed makes a failing round repeatable. The C++ standard defines this generator's
  // sequence, so it is the same on each platform.
  std::mt19937 rng(20261218);
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  // The song as it stands after a read: laid out into staves and pages.
  {
    // kept must be a song that reads back as itself, since later rounds reload it and compare
    // against it. That is why the new song is written and read once before the snapshot.
    CArchive first(Write(doc));
    doc.Serialize(first);
  }
  const std::vector<std::uint8_t> kept = Write(doc);
  int taken = 0;
  for (int round = 0; round < 1500; ++round) {
    std::vector<std::uint8_t> bytes = corpus[rng() % corpus.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    // A truncation can leave no bytes at all. The empty check then ends the edits, as rng() %
    // bytes.size() would divide by zero.
    for (int k = 0; k < edits && !bytes.empty(); ++k) {
      const std::size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0: bytes[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2: bytes.resize(at); break;
        default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
      }
    }
    CCapturingMessageBox boxes;
    CArchive ar(bytes);
    try {
      // Serialize is called directly and not through Open, so a refusal arrives here as an
      // exception, and 1500 rounds need no files on disk.
      doc.Serialize(ar);
      ++taken;
      // Damage may still leave a readable file. Its exact content is unknown, so the checks cover
      // the least that a song must have and that it can be written again.
      ASSERT_GE(doc.GetBarCount(), 1);
      ASSERT_GE(doc.GetTrackCount(), 1);
      ASSERT_NE(doc.GetCurrentLoop(), nullptr);
      Write(doc);
      // Back to the same song for the next round.
      CArchive again(kept);
      doc.Serialize(again);
    } catch (const std::exception&) {
      // After a refusal the document must already equal kept, which is why this path can go on to
      // the next round without a reload.
      ASSERT_EQ(Write(doc), kept);
    }
  }
  // If no round had been accepted, the checks after a successful read would not have run at all.
  EXPECT_GT(taken, 0);
}

TEST_F(SongFileTest, EveryKindOfSymbolSurvivesASaveAndARead) {
  const std::vector<std::uint8_t> bytes = SymbolSong();
  CQVX20Doc back;
  CCapturingMessageBox boxes;
  ASSERT_TRUE(Open(back, bytes));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(back.GetBars()[1]->GetSymbols().GetCount(), static_cast<int>(std::size(kSymbolKinds)));
  // The staves layer and one of every kind.
  EXPECT_EQ(back.GetPages().front().GetSymbolCount(), static_cast<int>(std::size(kSymbolKinds)) + 1);
  EXPECT_EQ(Write(back), bytes);
}

namespace {
// The rich song with a symbol of every kind on every kind of owner (note, event, bar, page,
// fretboard diagram, heading text) and all 256 values of the symbol track byte.
std::vector<std::uint8_t> EveryOwnerSong() {
  CQVX20Doc doc;
  {
    CArchive in(RichSong());
    doc.Serialize(in);
  }
  auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(0));
  std::vector<CNote2*> notes;
  std::vector<CEvent2*> events;
  for (int i = 0; i < 4; ++i) {
    auto e = std::make_unique<CEvent2>(track, &doc);
    e->SetStartTick(static_cast<std::uint32_t>(240 * i));
    e->SetDuration(240);
    CNote2 n(i);
    // The pitch is three semitones above the open string, so it suits the string the note is
    // placed on.
    n.SetMidiNoteRaw(track->GetTrackTuning().GetStringNote(i) + 3);
    e->AddNote(n);
    // Makes room before the new event goes in by removing whatever overlaps its 240 ticks. Ends
    // are exclusive: an event that ends at tick 240 does not clash with one that starts there.
    std::erase_if(*track->GetVoice(0), [&](const std::unique_ptr<CEvent2>& r) {
      return r->GetEndTick() > e->GetStartTick() && r->GetStartTick() < e->GetEndTick();
    });
    // The track takes over the event. The voice holds its events by unique_ptr, so the pointer
    // kept here stays valid while later events are inserted.
    events.push_back(track->InsertEvent(0, std::move(e)));
  }
  doc.FillRestsAndBeam(0, -1, 1);
  for (CEvent2* e : events) notes.push_back(e->GetNoteAt(0));

  auto fbd = CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::FbdSymbol));
  auto* diagram = dynamic_cast<CQVXFbdSymbol*>(fbd.get());
  int trackByte = 0;
  auto make = [&](SymbolType kind, int x) {
    auto s = CreateSymbolByType(static_cast<std::uint8_t>(kind));
    s->SetPosition(x, 7, TRUE);
    // 37 is odd, so its multiples run through all 256 byte values before one repeats. The 74
    // symbols made here thus get different track bytes: 0, 37, 74 and so on, with the eighth
    // wrapping from 259 to 3.
    s->SetTrack(static_cast<std::uint8_t>(trackByte++ * 37));
    return s;
  };
  for (SymbolType kind : kSymbolKinds) {
    const int x = 10 * static_cast<int>(kind);
    notes[0]->AddSymbol(make(kind, x));
    events[1]->AddSymbol(make(kind, x));
    doc.GetBars()[1]->AddSymbol(make(kind, x));
    doc.GetPages().front().AddSymbol(make(kind, 100 * x));
    // A diagram is not given another diagram as a child. The page still gets that kind twice, once
    // from the line above and once when fbd is moved in below.
    if (kind != SymbolType::FbdSymbol) diagram->AddChild(make(kind, x));
  }
  doc.GetPages().front().AddSymbol(std::move(fbd));
  for (int v = 0; v < 256; ++v) {
    auto glyph = CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::MusicSymbol));
    glyph->SetTrack(static_cast<std::uint8_t>(v));
    // v % 3 spreads the 256 glyphs over notes 1 to 3, which leaves note 0 with one symbol of each
    // kind.
    notes[static_cast<std::size_t>(1 + v % 3)]->AddSymbol(std::move(glyph));
  }
  doc.GetTitleText()->SetTrack(0);
  doc.GetAuthorText()->SetTrack(5);
  CArchive out;
  doc.Serialize(out);
  return out.GetBuffer();
}

constexpr std::size_t kBodyStart = 157;
// 24 zero bytes, the metronome byte, three 4-byte floats and the b and a bytes come before the
// flag: 24 + 1 + 12 + 2 = 39.
constexpr std::size_t kLoopPlayAt = kBodyStart + 39;

std::vector<std::uint8_t> WithHost(std::vector<std::uint8_t> bytes, std::string_view host) {
  // host must have 14 characters to replace the whole name; a longer one would run on into the
  // body. bytes is a copy, so the caller's song is not changed.
  std::copy(host.begin(), host.end(), bytes.begin() + 1 + static_cast<std::ptrdiff_t>(kFileBannerText.size()));
  return bytes;
}
}  // namespace

// Read and written unchanged, a song keeps its bytes; what the reader normalises is named.
TEST_F(SongFileTest, AnUnchangedSongSavesBackByteForByte) {
  const std::vector<std::uint8_t> song = EveryOwnerSong();
  // A song that had lost its symbols would be much shorter, and comparing it with itself would
  // prove little.
  ASSERT_GT(song.size(), 2000u);
  std::vector<std::uint8_t> dirty = song;
  // These bytes are 0 in song, so only a nonzero filler can show whether the document carries them
  // over or writes 0.
  for (std::size_t i = 0; i < 24; ++i) dirty[kBodyStart + i] = static_cast<std::uint8_t>(0xA0 + i);
  dirty[kLoopPlayAt] = 1;
  for (std::size_t i = dirty.size() - 64; i < dirty.size(); ++i) dirty[i] = 0x5A;
  std::vector<std::uint8_t> magic = {song.begin() + 1 + 156, song.end()};
  magic.insert(magic.begin(), kFileMagic.begin(), kFileMagic.end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> input, expected;
  } cases[] = {
      {"unchanged", song, song},
      {"reserved words, the loop-play flag and the trailing words are written as 0", dirty, song},
      {"the raw-magic form is written in the banner form", magic, song},
      {"another writer's host reads, ours is written", WithHost(song, "www.other.test"), song},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVX20Doc doc;
    CCapturingMessageBox boxes;
    ASSERT_TRUE(Open(doc, c.input));
    EXPECT_TRUE(boxes.shown.empty());
    const std::vector<std::uint8_t> written = Write(doc);
    ASSERT_EQ(written.size(), c.expected.size());
    for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], c.expected[i]) << "offset " << i;
  }
}

TEST_F(SongFileTest, OnlyTheBannersHostMayDiffer) {
  const std::vector<std::uint8_t> song = RichSong();
  std::vector<std::uint8_t> fixedTextOff = song;
  fixedTextOff[1 + 60] ^= 0x01;
  // In the second case the host has bytes outside printable ASCII. Its literal is split after \x7F
  // because a hex escape would otherwise take in the letters A to F that follow.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool opens;
  } cases[] = {
      {"another 14-character host", WithHost(song, "www.songs.test"), true},
      {"a host of other characters", WithHost(song, "\x01\xFF\x7F" "ABCDEFGHIJK"), true},
      {"the fixed text differs", fixedTextOff, false},
      {"the fixed text differs in its last character", [&] {
         auto b = song;
         // The length byte shifts the text by one, so this index is the last fixed character, and
         // the host starts right after it.
         b[kFileBannerText.size()] ^= 0x01;
         return b;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVX20Doc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CCapturingMessageBox boxes;
    EXPECT_EQ(Open(doc, c.bytes), c.opens);
    if (c.opens) {
      EXPECT_TRUE(boxes.shown.empty());
      // The track count tells which song is open: the rich song has two tracks and the new one has
      // one.
      EXPECT_EQ(doc.GetTrackCount(), 2);
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_NE(boxes.shown[0].text.find("solar flares"), std::string::npos);
      EXPECT_EQ(doc.GetTrackCount(), 1);
    }
  }
}
