#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "midi/midi_output.h"
#include "midi/midi_output_player.h"
#include "midi/qvx_midi.h"
#include "midi/system_midi_device.h"
#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/clock.h"
#include "platform/midi/capture_driver.h"

namespace {
// Counts what the playback thread posts; a note position must name a live note or none.
class Owner : public CMessageTarget {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PLAYBACK_POS && PositionWord::KindOf(static_cast<DWORD>(wParam)) == PositionWord::Kind::Note) {
      ++notePositions;
      if (CNote2* note = CNote2::FromSerial(static_cast<std::uint64_t>(lParam))) {
        // Reading the note must be safe: it is one of the song's live notes.
        live += note->GetMidiNote() >= 0 ? 1 : 0;
      } else {
        ++stale;
      }
    }
    if (message == WM_PLAYBACK_DONE) ++done;
    return 0;
  }
  int notePositions = 0, live = 0, stale = 0, done = 0;
};

void AddBarNotes(CQVX20Doc& doc, CTabTrack* track, int bar, int fret) {
  for (int i = 0; i < 4; ++i) {
    auto e = std::make_unique<CEvent2>(track, &doc);
    e->SetStartTick(static_cast<std::uint32_t>(bar * 480 + i * 120));
    e->SetDuration(120);
    for (int s = 0; s < 2; ++s) {
      CNote2 n(s);
      n.SetMidiNoteRaw(track->GetTrackTuning().GetStringNote(s) + fret);
      n.SetDuration(100);
      e->AddNote(n);
    }
    track->InsertEvent(0, std::move(e));
  }
}
}  // namespace

// Play from changing bars, loop, stop and edit the song a thousand times over, with the
// playback thread running through much of it: it never hangs, never races, and every note
// position it posts names its note by serial, so a note edited away is simply not found.
TEST(PlaybackStress, PlayStopLoopSeekAndEditAThousandTimes) {
  auto driver = std::make_shared<CCaptureMidiDriver>();
  SetMidiDriver(driver);
  UseSystemMidiDevices();
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  while (doc.GetBarCount() < 4) doc.AppendMeasure(-1);
  auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(0));
  track->GetVoice(0)->clear();
  for (int b = 0; b < 4; ++b) AddBarNotes(doc, track, b, b);
  doc.RebuildBarEventIndex();

  Owner owner;
  CMidiOutput out;
  out.SetOwner(owner.GetSafeHwnd());
  out.SetSpeed(1900);  // twenty times as fast: a bar in about 120 ms
  CMidiOutputPlayer player(out);
  CQVXMidi midi;
  midi.SetDocument(&doc);
  midi.SetTempo(500000);
  std::mt19937 rng(7);
  for (int i = 0; i < 1000; ++i) {
    switch (rng() % 5) {
      case 0:
      case 1:  // play from a bar, as after scrolling
        out.Stop();
        midi.CompileSong(static_cast<int>(rng() % 4), 1, true, &out);
        midi.SetCountIn(static_cast<int>(rng() % 2), 60);
        ASSERT_TRUE(out.Open());
        midi.Play(player, 0);
        break;
      case 2: {  // loop the events of a bar
        out.Stop();
        std::vector<CEvent2*> loop;
        for (const auto& e : *track->GetVoice(0))
          if (e->GetStartTick() < 480) loop.push_back(e.get());
        ASSERT_TRUE(out.Open());
        midi.PlaySelection(player, loop, CQVXMidi::kEndlessLoop, 0);
        break;
      }
      case 3:
        out.Stop();
        break;
      default: {  // edit while it may play: a bar's notes are replaced
        const int bar = static_cast<int>(rng() % 4);
        std::erase_if(*track->GetVoice(0), [&](const std::unique_ptr<CEvent2>& e) {
          return static_cast<int>(e->GetStartTick()) / 480 == bar;
        });
        doc.GetPlayList().clear();
        AddBarNotes(doc, track, bar, static_cast<int>(rng() % 12));
        doc.RebuildBarEventIndex();
        break;
      }
    }
    if (rng() % 3 == 0) Sleep(static_cast<DWORD>(rng() % 3));
    qvx::DispatchPostedMessages();
  }
  out.Stop();
  EXPECT_FALSE(out.IsPlaying());
  qvx::DispatchPostedMessages();
  EXPECT_GT(owner.notePositions, 0);
  EXPECT_EQ(owner.live + owner.stale, owner.notePositions);
  CMidiOutput::SetDeviceFactory(nullptr);
  SetMidiDriver(nullptr);
}
