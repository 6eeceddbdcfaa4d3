#pragma once
// A song of bars and one tablature track for the track tests: it hands the track its bars,
// the editing state and the length-control setting, and builds the bar/event index.
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "model/bar_info.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/track_host.h"
#include "platform/gdi/recording_dc.h"

// A straight line the recording DC logged, in logical units.
struct Seg {
  CPoint a, b;
  bool operator==(const Seg&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Seg& s) {
  return os << "(" << s.a.x << "," << s.a.y << ")-(" << s.b.x << "," << s.b.y << ")";
}
inline std::vector<Seg> Segments(const CRecordingDC& dc) {
  std::vector<Seg> out;
  for (const CRecordedCall& c : dc.Find("Polyline"))
    if (c.points.size() == 2) out.push_back({c.points[0], c.points[1]});
  return out;
}

class TrackSong : public CBarContext, public CTrackHost {
public:
  // Bars of the given lengths, each with its time signature numerator/denominator.
  struct BarSpec {
    int numerator = 4;
    int denominator = 4;
  };
  explicit TrackSong(std::vector<BarSpec> specs = {{4, 4}}) {
    std::uint32_t start = 0;
    for (const BarSpec& s : specs) {
      auto b = std::make_unique<CBarInfo2>();
      b->SetIndex(static_cast<int>(bars.size()));
      b->SetTimeSignature(s.numerator, s.denominator);
      b->SetStartTick(start);
      b->SetContext(this);
      start += static_cast<std::uint32_t>(b->GetLength());
      bars.push_back(std::move(b));
    }
    track.Init(nullptr);
    track.SetHost(this);
  }

  // CBarContext
  int GetBarCount() const override { return static_cast<int>(bars.size()); }
  CBarInfo2* GetBarAt(int i) const override {
    return i >= 0 && i < GetBarCount() ? bars[static_cast<std::size_t>(i)].get() : nullptr;
  }
  int GetTrackCount() const override { return 1; }
  bool LookupBarEvent(std::uint32_t key, std::uint32_t* value) const override {
    auto it = index.find(key);
    if (it == index.end()) return false;
    *value = it->second;
    return true;
  }
  CEventList* GetVoiceEvents(int t, int voice) const override {
    return t == 0 ? const_cast<CTabTrack&>(track).GetVoice(voice) : nullptr;
  }
  bool IsTablatureTrack(int t) const override { return t == 0; }
  void SelectEvent(CEvent2*) override {}
  void AddEventToCopyBuffer(const CEvent2&) override {}

  // CTrackHost
  BOOL IsEditing() const override { return editing; }
  int GetCurrentVoice() const override { return currentVoice; }
  int GetLengthControl() const override { return lengthControl; }

  // The first event of each voice in each bar.
  void Reindex() {
    index.clear();
    for (int v = 0; v < 4; ++v) {
      const CEventList& list = *track.GetVoice(v);
      for (std::size_t i = 0; i < list.size(); ++i) {
        const int b = BarOf(list[i]->GetStartTick());
        if (b < 0) continue;
        const std::uint32_t key = BarEventKey(b, 0, v);
        if (!index.count(key)) index[key] = static_cast<std::uint32_t>(i) | kBarEventExists;
      }
    }
  }
  int BarOf(std::uint32_t tick) const {
    for (const auto& b : bars)
      if (b->ContainsTick(tick)) return b->GetIndex();
    return -1;
  }

  // A note event: (string, MIDI note) pairs; reindexes.
  CEvent2* AddNotes(int voice, std::uint32_t start, int ticks, std::vector<std::pair<int, int>> notes) {
    auto e = std::make_unique<CEvent2>();
    e->SetStartTick(start);
    e->SetDuration(ticks);
    for (auto [string, pitch] : notes) {
      CNote2 n(string);
      n.SetMidiNote(pitch, key ? *key : CKeySignature());
      n.SetDuration(ticks);
      e->AddNote(n);
    }
    CEvent2* raw = track.InsertEvent(voice, std::move(e));
    Reindex();
    return raw;
  }
  CEvent2* AddRest(int voice, std::uint32_t start, int ticks) {
    auto e = std::make_unique<CEvent2>();
    e->MakeRest(start, static_cast<std::int16_t>(ticks));
    CEvent2* raw = track.InsertEvent(voice, std::move(e));
    Reindex();
    return raw;
  }

  std::vector<std::unique_ptr<CBarInfo2>> bars;
  std::map<std::uint32_t, std::uint32_t> index;
  CTabTrack track;
  BOOL editing = FALSE;
  int currentVoice = 0;
  int lengthControl = 1;
  const CKeySignature* key = nullptr;  // spells added notes; C major when null
};
