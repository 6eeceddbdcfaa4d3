// Writes the seed corpora of the harnesses with the program's own writers, and the inputs
// of faults the harnesses once found: make_seeds FOLDER STANDARD_LIBRARY (the corpus folder,
// one folder per harness below it, and the built standard chord library). Files that are
// not made here (the MIDI fixtures, the shipped data files, the lesson file) are copied by
// scripts/fuzz seeds.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/bar_info.h"
#include "model/chord.h"
#include "model/chord_library.h"
#include "model/document.h"
#include "model/note.h"
#include "model/pages/page.h"
#include "model/pages/page_data.h"
#include "model/symbols/box_shape.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/symbol.h"
#include "model/tab_track.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/midi/smf.h"

namespace fs = std::filesystem;

namespace {
// main sets both from its arguments before the first Put.
fs::path g_root, g_standard;

// Creates the harness folder when needed and replaces a file of the same name, so a second run
// renews the seeds.
void Put(const std::string& harness, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const fs::path dir = g_root / harness;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void PutText(const std::string& harness, const std::string& name, const std::string& text) {
  Put(harness, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> Save(CQVX20Doc& doc) {
  CArchive ar;
  doc.Serialize(ar);
  return ar.GetBuffer();
}

// Writes v in little-endian order over four existing bytes: 1,000,000,000 (0x3B9ACA00) becomes 00
// CA 9A 3B. There is no bounds check, so at + 4 must not pass the end of b.
void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A two-track song with notes, a text on a bar and a chord name on a note.
void SongWithNotes(CQVX20Doc& doc) {
  doc.OnNewDocument();
  doc.OnTrackAdd();
  for (int t = 0; t < 2; ++t) {
    doc.SetCurrentTrack(t);
    // The first two arguments run out of step, so the notes vary: i = 7 gives 7 % 6 = 1 and 35 %
    // 12 = 11.
    for (int i = 0; i < 10; ++i) doc.InsertNoteAt(i % 6, (i * 5) % 12, 1, CQVX20Doc::kInsertNote, nullptr);
  }
  doc.GetBars()[0]->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text)));
  doc.GetBars()[1]->SetRepeatCount(1);
  doc.GetBars()[1]->SetReturnToBar(0);
  doc.EnsureLayout();
}

// One symbol of every type read from a record, with the given owner's AddSymbol.
template <class Owner>
void AddEverySymbol(Owner* owner) {
  for (SymbolType t : {SymbolType::MusicSymbol, SymbolType::Text, SymbolType::Slide, SymbolType::Bend,
                       SymbolType::Slur, SymbolType::Grace, SymbolType::Crescendo, SymbolType::Chord,
                       SymbolType::ChordText, SymbolType::FbdSymbol, SymbolType::Line, SymbolType::Rectangle,
                       SymbolType::Ellipse, SymbolType::Freehand, SymbolType::Bracket})
    owner->AddSymbol(CreateSymbolByType(static_cast<std::uint8_t>(t)));
}

// A song whose first bar, first event, first note and first page hold a symbol of every type.
void SongWithEverySymbol(CQVX20Doc& doc) {
  doc.OnNewDocument();
  for (int i = 0; i < 4; ++i) doc.InsertNoteAt(i % 6, 3 + i, 1, CQVX20Doc::kInsertNote, nullptr);
  AddEverySymbol(doc.GetBars()[0].get());
  for (const auto& e : *dynamic_cast<CTabTrack*>(doc.GetTrack(0))->GetVoice(0)) {
    // Symbols go to the first event that has a note, and to that event's first note. The loop then
    // stops, so later events stay plain.
    if (e->IsRest() || !e->GetNoteCount()) continue;
    AddEverySymbol(e.get());
    AddEverySymbol(e->GetNoteAt(0));
    break;
  }
  doc.EnsureLayout();
  doc.LayoutStavesAndPages(1, 1);
  // The page is asked for after the layout calls. Without one, the song still has its bar, event
  // and note symbols.
  if (CQVXPage* page = doc.GetPage(0)) AddEverySymbol(page);
}

// A page holding a line, a rectangle and an ellipse with each of these pen widths.
void SongWithPenWidths(CQVX20Doc& doc, std::initializer_list<std::int32_t> widths) {
  doc.OnNewDocument();
  doc.EnsureLayout();
  doc.LayoutStavesAndPages(1, 1);
  CQVXPage* page = doc.GetPage(0);
  if (!page) return;
  int y = -2000;
  for (std::int32_t w : widths) {
    for (SymbolType t : {SymbolType::Line, SymbolType::Rectangle, SymbolType::Ellipse}) {
      auto s = CreateSymbolByType(static_cast<std::uint8_t>(t));
      // Each shape stands 1500 to the right per step of its type value, so consecutive values give
      // x = 1000, 2500 and 4000. Each width has its own row, 1500 below the last.
      s->SetPosition(1000 + 1500 * (static_cast<int>(t) - static_cast<int>(SymbolType::Line)), y, TRUE);
      if (auto* line = dynamic_cast<CQVXLine*>(s.get())) {
        line->SetPenStyle(1);
        line->SetPenWidth(w);
      } else if (auto* box = dynamic_cast<CBoxShape*>(s.get())) {
        box->SetPenStyle(1);
        box->SetPenWidth(w);
        box->SetFillKind(1);
      }
      page->AddSymbol(std::move(s));
    }
    y -= 1500;
  }
}

void Songs() {
  CQVX20Doc fresh;
  fresh.OnNewDocument();
  const std::vector<std::uint8_t> empty = Save(fresh);
  Put("song_file", "new_song.gxw", empty);
  CQVX20Doc notes;
  SongWithNotes(notes);
  Put("song_file", "two_tracks.gxw", Save(notes));
  // A first bar that returns to bar -1 (its repeat count and return-to bar).
  std::vector<std::uint8_t> returnBefore = empty;
  // Byte 377 is the first bar's repeat count and bytes 378 to 381 hold its return-to bar. These
  // offsets fit the bytes a new document saves: if Serialize writes more or less ahead of them,
  // they must move too, or the seed changes some other field.
  returnBefore[377] = 1;
  PutI32(returnBefore, 378, -1);
  Put("song_file", "fault_return_to_bar_before_the_song.gxw", returnBefore);
  // 180 bars, each returning 255 times to bar 0.
  CQVX20Doc repeats;
  repeats.OnNewDocument();
  while (repeats.GetBarCount() < 180) repeats.AppendMeasure(-1);
  // Going back from bar index k replays k + 1 bars 255 times. Counting each bar's returns once,
  // that is 255 x (1 + 2 + ... + 180) = 255 x 16,290 = 4,153,950 bars.
  for (const auto& b : repeats.GetBars()) {
    b->SetRepeatCount(255);
    b->SetReturnToBar(0);
  }
  Put("song_file", "fault_repeats_that_unroll_to_millions_of_bars.gxw", Save(repeats));
  // Margins whose difference leaves the int range.
  std::vector<std::uint8_t> margins = empty;
  // The difference is 1,000,000,000 - (-2,000,000,000) = 3,000,000,000, above the int limit of
  // 2,147,483,647. The offsets are tied to the saved layout, as above.
  PutI32(margins, 215, 1000000000);
  PutI32(margins, 223, -2000000000);
  Put("song_file", "fault_margins_far_apart.gxw", margins);
  CQVX20Doc symbols;
  SongWithEverySymbol(symbols);
  Put("song_file", "every_symbol_on_bar_event_note_and_page.gxw", Save(symbols));
  CQVX20Doc pens;
  // Doubling 1 << 30 already passes INT_MAX, and INT_MIN has no positive counterpart in an int.
  // The last width, 144, is a moderate one beside them.
  SongWithPenWidths(pens, {1 << 30, INT_MAX, INT_MIN, 144});
  Put("song_file", "fault_page_line_and_boxes_with_huge_and_negative_pen_widths.gxw", Save(pens));
}

void Payloads() {
  CQVX20Doc doc;
  SongWithNotes(doc);
  // Every event of voice 0 that is not a rest is selected on both tracks, because
  // WriteSelectionData works from the selection.
  for (int t = 0; t < 2; ++t)
    for (const auto& e : *dynamic_cast<CTabTrack*>(doc.GetTrack(t))->GetVoice(0))
      if (!e->IsRest()) doc.SelectEvent(e.get(), 0);
  Put("qvx_data", "two_tracks.bin", doc.WriteSelectionData(1, 0));
  // Twelve notes on six tracks, the last ones 960,000 ticks after the first.
  CQVX20Doc wide;
  wide.OnNewDocument();
  while (wide.GetTrackCount() < 6) wide.OnTrackAdd();
  // The bars must reach past the late notes, which start at tick 960,000 and end at 960,120.
  wide.AppendMeasuresThrough(960000 + 480);
  for (int t = 0; t < 6; ++t)
    for (std::uint32_t start : {0u, 960000u}) {
      auto* track = dynamic_cast<CTabTrack*>(wide.GetTrack(t));
      auto e = std::make_unique<CEvent2>(track, &wide);
      e->SetStartTick(start);
      e->SetDuration(120);
      CNote2 n(2);
      n.SetMidiNoteRaw(55);
      n.SetDuration(118);
      e->AddNote(n);
      // Clears the space the new event will take, by the overlap of half-open ranges: for an event
      // from 0 to 120, one from 0 to 480 goes and one starting at 120 stays. This has to happen
      // before the insertion, which moves e away.
      std::erase_if(*track->GetVoice(0), [&](const std::unique_ptr<CEvent2>& r) {
        return r->GetEndTick() > e->GetStartTick() && r->GetStartTick() < e->GetEndTick();
      });
      wide.SelectEvent(track->InsertEvent(0, std::move(e)), 0);
    }
  // The voices were edited directly above, so the bar index is rebuilt before the selection is
  // written.
  wide.RebuildBarEventIndex(-1);
  Put("qvx_data", "fault_notes_960000_ticks_apart.bin", wide.WriteSelectionData(1, 0));

  CChordLibrary library;
  std::ifstream in(g_standard, std::ios::binary);
  std::vector<std::uint8_t> standard((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // When the library is not accepted, the chord seeds are skipped without a message and the other
  // seeds are still written.
  if (library.Read(standard, true) == CChordLibrary::ReadResult::Read) {
    Put("qvx_chord", "chord.bin", library.GetChord(0)->WriteDragPayload());
    Put("qvx_chord", "chord_2.bin", library.GetChord(library.GetChordCount() / 2)->WriteDragPayload());
    CChordLibrary small;
    for (int i = 0; i < 4 && i < library.GetChordCount(); ++i) {
      auto copy = std::make_unique<CQVXChord>();
      // Copies a chord by way of its drag payload, leaving the standard library's own chord in
      // place. The payload has one byte ahead of the chord data, which must be read off before
      // Load.
      CArchive ar(library.GetChord(i)->WriteDragPayload());
      ar.ReadU8();
      copy->Load(ar);
      small.AddChord(std::move(copy));
    }
    Put("chord_library", "four_chords.clb", small.Write());
    // The same as another writer saves it: its own web address in the header.
    std::vector<std::uint8_t> theirs = small.Write();
    const std::string address = "www.another-maker.com";
    // Overwrites 21 bytes in place, from offset 1 + 41 = 42 to 62, so the size and the position of
    // all that follows stay the same. The library must hold at least 63 bytes.
    std::copy(address.begin(), address.end(), theirs.begin() + 1 + 41);
    Put("chord_library", "other_writer.clb", theirs);
  }

  doc.LayoutStavesAndPages(1, 1);
  CQVXPage* page = doc.GetPage(0);
  std::vector<CQVXSymbol*> symbols;
  for (int i = 0; page && i < page->GetSymbolCount(); ++i) symbols.push_back(page->GetSymbol(i));
  // This text belongs to no page and is just listed, so the list has an entry even when the page
  // has no symbols. It must live until WritePageData has run, as the list holds plain pointers.
  auto text = CreateSymbolByType(static_cast<std::uint8_t>(SymbolType::Text));
  symbols.push_back(text.get());
  Put("qvx_pagedata", "page_symbols.bin", WritePageData(CPoint(1080, -1080), symbols));

  CQVX20Doc every;
  SongWithEverySymbol(every);
  std::vector<CQVXSymbol*> all;
  // The pointers are borrowed from the page, so the document has to outlive the list.
  for (int i = 0; every.GetPage(0) && i < every.GetPage(0)->GetSymbolCount(); ++i) all.push_back(every.GetPage(0)->GetSymbol(i));
  Put("qvx_pagedata", "every_symbol.bin", WritePageData(CPoint(1080, -1080), all));
  for (const auto& e : *dynamic_cast<CTabTrack*>(every.GetTrack(0))->GetVoice(0))
    if (!e->IsRest()) every.SelectEvent(e.get(), 0);
  Put("qvx_data", "events_with_every_symbol.bin", every.WriteSelectionData(1, 0));
}

void MidiFiles() {
  // Six tracks, a note at the start and one near tick 1,919,000 each.
  SmfFile far;
  far.format = 1;
  for (int t = 0; t < 6; ++t) {
    SmfTrack track;
    // 0x90 is a note-on for the first MIDI channel, so tracks 0 to 5 use status bytes 0x90 to
    // 0x95.
    const BYTE ch = static_cast<BYTE>(0x90 + t);
    track.events.push_back(SmfEvent::Channel(0, ch, static_cast<BYTE>(52 + t), 100));
    track.events.push_back(SmfEvent::Channel(60, ch, static_cast<BYTE>(52 + t), 0));
    // Times count from the event before: 0, 60, 1,918,940 and 60 put the second note at tick
    // 1,919,000 and its end at 1,919,060. A note-on with velocity 0 ends a note.
    track.events.push_back(SmfEvent::Channel(1919000 - 60, ch, static_cast<BYTE>(52 + t), 100));
    track.events.push_back(SmfEvent::Channel(60, ch, static_cast<BYTE>(52 + t), 0));
    far.tracks.push_back(track);
  }
  Put("midi_file", "fault_notes_1919000_ticks_apart.mid", WriteSmf(far));
  // The same bytes serve two harnesses, each reading from its own folder.
  Put("smf", "six_tracks.mid", WriteSmf(far));
}

class Quiet : public IMessageBoxService {
public:
  // Gives the default answer at once, so that no message box can hold up the run.
  int Show(std::string_view, UINT type, std::string_view) override { return DefaultButton(type); }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_FOLDER STANDARD_LIBRARY\n");
    return 2;
  }
  g_root = argv[1];
  g_standard = argv[2];
  // Lives until main ends, since the service is registered by pointer. It and the profile path are
  // set before the first document is made.
  Quiet quiet;
  SetMessageBoxService(&quiet);
  SetProfilePath((fs::temp_directory_path() / "qvx-make-seeds.ini").string());
  Songs();
  Payloads();
  MidiFiles();
  PutText("profile", "settings.ini",
          "[Settings]\nMetronome=37\nDefault Title=Song\nDefault Author=Me\n[Tip]\nStartUp=0\nFilePos=12\n");
  PutText("ascii_tab", "riff.tab",
          "e|-----0---|\nB|---1---1-|\nG|-2-------|\nD|---------|\nA|---------|\nE|-3-------|\n");
  // The two addresses differ in form: a full path against a bare file name, another letter case in
  // the prefix, and a fragment after the page.
  PutText("lesson_address", "lesson.txt", "mk:@MSITStore:/tmp/Getting Started.pqn::/StartPage.htm");
  PutText("lesson_address", "help.txt", "MK:@msitstore:QVX20.chm::/html/page_view.htm#top");
  return 0;
}
