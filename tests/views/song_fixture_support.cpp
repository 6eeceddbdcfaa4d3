/*
 * Fills a document with a fixed song, the same on each run for the same counts. BuildFixtureSong
 * sizes the document, sets the key and empties the tracks, then walks the bars and gives each
 * track its part through AddNotes. The key must reach the bars before any note is made, because
 * AddNotes looks up the bar's key to set each pitch. The bar index, beams and final barline come
 * last, once the events exist.
 */
#include "song_fixture_support.h"

#include <memory>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/chord_text.h"
#include "model/symbols/slide_symbol.h"
#include "model/symbols/text_symbol.h"
#include "model/tab_track.h"

namespace {
// All three are negative, so farther means smaller: -450 and -1400 both lie within the height of
// -2400.
constexpr int kTrackHeight = -2400;
constexpr int kNotationOffset = -450, kTabOffset = -1400;

// Each staff word is changed in a local copy, so it takes effect only when it is set back on the
// track.
void ShowBothStaves(CTrackBase& t) {
  CStaffWord n = t.GetNotationStaff();
  n.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  n.SetOffset(kNotationOffset);
  t.SetNotationStaff(n);
  CStaffWord tab = t.GetTabStaff();
  tab.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  tab.SetOffset(kTabOffset);
  t.SetTabStaff(tab);
  t.SetHeight(kTrackHeight);
}

// Adds one event to voice 0 with a note for each (string, pitch) pair, all as long as the event.
// start counts from the beginning of the song, not of the bar, and the track must be a CTabTrack.
// The track takes the event; the returned pointer lets the caller add symbols to it.
CEvent2* AddNotes(CQVX20Doc& doc, int track, std::uint32_t start, int ticks, const std::vector<std::pair<int, int>>& notes) {
  auto* t = dynamic_cast<CTabTrack*>(doc.GetTrack(track));
  const int bar = doc.FindBarAtTick(start);
  const CKeySignature* key = doc.GetBarKeySignature(bar);
  auto e = std::make_unique<CEvent2>();
  e->SetStartTick(start);
  e->SetDuration(ticks);
  for (auto [string, pitch] : notes) {
    CNote2 n(string);
    // A bar with no key signature falls back to a default CKeySignature.
    n.SetMidiNote(pitch, key ? *key : CKeySignature());
    n.SetDuration(ticks);
    e->AddNote(n);
  }
  return t->InsertEvent(0, std::move(e));
}

std::unique_ptr<CQVXText> BarText(const char* text) {
  auto t = std::make_unique<CQVXText>();
  t->SetFont("Times New Roman", 200, FALSE, TRUE, 0);
  t->SetBoxSize(1800, -260);
  t->SetPosition(0, -93, FALSE);
  t->SetTrack(0);
  t->SetText(text);
  return t;
}
}  // namespace

void BuildFixtureSong(CQVX20Doc& doc, int bars, int tracks) {
  // The two loops below only add, so the later loops go by the document's own counts, not by the
  // arguments.
  doc.OnNewDocument();
  while (doc.GetTrackCount() < tracks) doc.AppendTabTrack();
  while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
  CKeySignature g;
  g.SetKeyBySharps(1, CKeySignature::kMajor);
  doc.SetKeySignatureAt(&g, 0);
  doc.AssignKeySignaturesToBars();
  for (int t = 0; t < doc.GetTrackCount(); ++t) {
    ShowBothStaves(*doc.GetTrack(t));
    doc.GetTrack(t)->DeleteAllEvents();  // the rests of the new bars
    doc.GetTrack(t)->SetName(CString("Guitar ") + std::to_string(t + 1));
  }

  // (string, MIDI note) of each eighth, four bars round.
  const int melody[4][8][2] = {
      {{0, 67}, {0, 71}, {1, 62}, {0, 69}, {0, 67}, {1, 64}, {1, 62}, {2, 59}},
      {{0, 71}, {0, 72}, {0, 74}, {0, 72}, {0, 71}, {0, 69}, {0, 67}, {0, 66}},
      {{0, 69}, {0, 67}, {1, 64}, {1, 62}, {1, 60}, {1, 62}, {1, 64}, {0, 66}},
      {{0, 67}, {0, 66}, {0, 64}, {1, 62}, {0, 67}, {0, 71}, {0, 74}, {0, 76}},
  };
  const std::vector<std::pair<int, int>> chords[2] = {{{1, 59}, {2, 55}, {3, 50}}, {{1, 60}, {2, 57}, {3, 52}}};
  const char* chordNames[2] = {"G", "C"};
  const int bass[4] = {43, 47, 48, 50};
  for (int bar = 0; bar < doc.GetBarCount(); ++bar) {
    const std::uint32_t start = doc.GetBarAt(bar)->GetStartTick();
    for (int t = 0; t < doc.GetTrackCount(); ++t) {
      switch (t % 3) {
        case 0:
          for (int i = 0; i < 8; ++i) {
            // Each part fills 480 ticks a bar: here 8 x 60, below 4 x 120 or 240 + 240.
            CEvent2* e = AddNotes(doc, t, start + 60u * i, 60, {{melody[bar % 4][i][0], melody[bar % 4][i][1]}});
            CNote2* n = e->GetNoteAt(0);
            // A bend on the second eighth, a slide into the sixth.
            if (i == 1 && n) {
              n->GenerateBendCurve(0, 2, 0);
              n->AddSymbol(std::make_unique<CQVXBendSymbol>());
            }
            if (i == 5 && n) n->AddSymbol(std::make_unique<CQVXSlideSymbol>());
          }
          break;
        case 1:
          for (int q = 0; q < 4; ++q) {
            // The chord changes at mid-bar and carries over the barline: bar 0 takes 0 0 1 1, bar
            // 1 takes 1 1 0 0.
            const int c = (bar + q / 2) % 2;
            CEvent2* e = AddNotes(doc, t, start + 120u * q, 120, chords[c]);
            if (q % 2 == 0) {
              auto name = std::make_unique<CQVXChordText>();
              name->SetText(chordNames[c]);
              name->SetPosition(-15, -80, FALSE);  // over the notation staff
              e->AddSymbol(std::move(name));
            }
          }
          break;
        default:
          AddNotes(doc, t, start, 240, {{5, bass[bar % 4]}});
          if (bar % 2 == 0) {
            // Runs in even bars only, so the index is 1 or 3: bar 0 gives 47 + 7 = 54, bar 2 gives
            // 50 + 7 = 57.
            AddNotes(doc, t, start + 240, 240, {{4, bass[(bar + 1) % 4] + 7}});
          } else {
            auto rest = std::make_unique<CEvent2>();
            rest->MakeRest(start + 240, 240);
            dynamic_cast<CTabTrack*>(doc.GetTrack(t))->InsertEvent(0, std::move(rest));
          }
          break;
      }
    }
    if (bar % 4 == 0) doc.GetBarAt(bar)->AddSymbol(BarText(bar == 0 ? "Moderato, let ring" : "a tempo"));
  }
  doc.RebuildBarEventIndex(-1);
  doc.FillRestsAndBeam(-1, -1, 1);
  // The shift puts the kind above the low four bits, which stay zero. The song needs at least one
  // bar here.
  doc.GetBarAt(doc.GetBarCount() - 1)->SetBarlines(static_cast<std::uint32_t>(BarlineKind::Final) << 4);
  doc.SetModifiedFlag(false);
}
