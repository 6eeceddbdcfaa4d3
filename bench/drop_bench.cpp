// Speed goal: a QVX_DATA drop grows linearly with the bars it reaches.
// - BM_DropReachingFar: twelve notes on six tracks, the last ones 960,000 ticks (2000 bars)
//   after the first, dropped into a new song; well under 0.1 s.
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/note.h"
#include "model/qvx_data.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"

namespace {
// Answers each message box with its default button, so no dialog can stop the benchmark.
class Yes : public IMessageBoxService {
public:
  int Show(std::string_view, UINT type, std::string_view) override { return DefaultButton(type); }
};

std::vector<std::uint8_t> FarReachingPayload(std::uint32_t span) {
  CQVX20Doc doc;
  doc.OnNewDocument();
  while (doc.GetTrackCount() < 6) doc.OnTrackAdd();
  // The bars have to reach past the second start tick before events are placed there.
  doc.AppendMeasuresThrough(span + 480);
  for (int t = 0; t < 6; ++t)
    for (std::uint32_t start : {0u, span}) {
      auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(t));
      auto e = std::make_unique<CEvent2>(track, &doc);
      e->SetStartTick(start);
      e->SetDuration(120);
      CNote2 n(2);
      n.SetMidiNoteRaw(55);
      n.SetDuration(118);
      e->AddNote(n);
      // Removes whatever overlaps the new event before it goes in. The test is half-open: for an
      // event from 0 to 120, one starting at 120 stays.
      std::erase_if(*track->GetVoice(0), [&](const std::unique_ptr<CEvent2>& r) {
        return r->GetEndTick() > e->GetStartTick() && r->GetStartTick() < e->GetEndTick();
      });
      doc.SelectEvent(track->InsertEvent(0, std::move(e)), 0);
    }
  // The voices were edited directly, so the bar index is rebuilt before the selection is written.
  doc.RebuildBarEventIndex(-1);
  return doc.WriteSelectionData(1, 0);
}
}  // namespace

static void BM_DropReachingFar(benchmark::State& state) {
  Yes yes;
  IMessageBoxService* previous = SetMessageBoxService(&yes);
  CDropData drop;
  // The payload is built once, outside the timed loop; making the empty target document is part of
  // each timing.
  drop.SetData(CQVX20Doc::GetDataFormat(), FarReachingPayload(static_cast<std::uint32_t>(state.range(0)) * 480));
  for (auto _ : state) {
    CQVX20Doc doc;
    doc.OnNewDocument();
    doc.PasteData(&drop);
    benchmark::DoNotOptimize(doc.GetBarCount());
  }
  // The replacement lives on this stack frame, so the previous service has to be put back before
  // returning.
  SetMessageBoxService(previous);
}
BENCHMARK(BM_DropReachingFar)->ArgName("bars")->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
