/*
 * Keeps a song in plain containers and answers the layout, bar and track interfaces from them.
 * Tests build it up with AddBar, AddTrack, SetKey, AddNotes and AddRest, then call Layout to work
 * on the staves and pages. Bars and tracks point back to this object, so it has to outlive their
 * use. Events changed by other means need a Reindex before LookupBarEvent can find them.
 */
#pragma once
// A whole song for the layout and drawing tests: bars, tablature tracks, key signatures,
// the bar/event index, and the song's staves and pages with the layout over them.
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "model/bar_info.h"
#include "model/note.h"
#include "model/pages/page.h"
#include "model/pages/page_layout.h"
#include "model/pages/page_layout_host.h"
#include "model/pages/stave.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/track_host.h"

class LayoutSong : public CPageLayoutHost, public CBarContext, public CTrackHost {
public:
  // bars of 4/4, each of the given layout width; tracks tablature tracks.
  explicit LayoutSong(int barCount = 1, int trackCount = 1, int barWidth = CBarInfo2::kNewWidth) {
    // The first key has to exist before any bar, because AddBar takes keys.front().
    keys.push_back(std::make_unique<CKeySignature>());
    for (int i = 0; i < barCount; ++i) AddBar(barWidth);
    for (int t = 0; t < trackCount; ++t) AddTrack();
  }

  CBarInfo2* AddBar(int width = CBarInfo2::kNewWidth, int numerator = 4, int denominator = 4) {
    auto b = std::make_unique<CBarInfo2>();
    b->SetIndex(static_cast<int>(bars.size()));
    b->SetTimeSignature(numerator, denominator);
    b->ShowTimeSignature(bars.empty() ? TRUE : FALSE);
    b->SetStartTick(bars.empty() ? 0 : bars.back()->GetEndTick());
    b->SetWidth(static_cast<std::uint16_t>(width));
    b->SetContext(this);
    // A new bar gets the first key even when SetKey has put another on the bars before it, so add
    // the bars first.
    b->SetKeySignature(keys.front().get());
    bars.push_back(std::move(b));
    return bars.back().get();
  }
  CTabTrack* AddTrack() {
    auto t = std::make_unique<CTabTrack>();
    t->Init(nullptr);
    t->SetHost(this);
    t->SetIndex(static_cast<int>(tracks.size()));
    tracks.push_back(std::move(t));
    return tracks.back().get();
  }
  // A key that starts at a bar and holds for the bars after it.
  CKeySignature* SetKey(int bar, int sharps) {
    CKeySignature* key = keys.front().get();
    if (bar > 0) {
      keys.push_back(std::make_unique<CKeySignature>());
      key = keys.back().get();
    }
    key->SetKeyBySharps(sharps, CKeySignature::kMajor);
    key->SetStartBar(bar);
    // Runs to the last bar: with four bars, SetKey(2, ...) repoints bars 2 and 3. Set keys in
    // rising bar order, since a later SetKey(0, ...) would put all four back on the first key.
    for (std::size_t i = static_cast<std::size_t>(bar); i < bars.size(); ++i) bars[i]->SetKeySignature(key);
    return key;
  }

  // CPageLayoutHost
  CRect GetPrintMargins() const override { return margins; }
  int GetStaveListSize() const override { return static_cast<int>(staves.size()); }
  // Null when out of range. The method is const but hands out a stave that may be changed, hence
  // the cast.
  CQVXStave* GetStaveAt(int i) const override {
    return i >= 0 && i < GetStaveListSize() ? const_cast<CQVXStave*>(&staves[static_cast<std::size_t>(i)]) : nullptr;
  }
  int GetSongBarCount() const override { return GetBarCount(); }
  CBarInfo2* GetSongBarAt(int i) const override { return GetBarAt(i); }
  int GetSongTrackCount() const override { return static_cast<int>(tracks.size()); }
  CTrackBase* GetSongTrackAt(int i) const override {
    return i >= 0 && i < GetSongTrackCount() ? tracks[static_cast<std::size_t>(i)].get() : nullptr;
  }
  void MarkSongModified() override { ++modified; }
  void OnPageStaveCountChanged() override { Layout().LayoutStavesAndPages(false, false); }

  // CBarContext and CTrackHost
  int GetBarCount() const override { return static_cast<int>(bars.size()); }
  CBarInfo2* GetBarAt(int i) const override {
    return i >= 0 && i < GetBarCount() ? bars[static_cast<std::size_t>(i)].get() : nullptr;
  }
  int GetTrackCount() const override { return GetSongTrackCount(); }
  // A miss leaves *value as it was.
  bool LookupBarEvent(std::uint32_t key, std::uint32_t* value) const override {
    auto it = index.find(key);
    if (it == index.end()) return false;
    *value = it->second;
    return true;
  }
  CEventList* GetVoiceEvents(int t, int voice) const override {
    return t >= 0 && t < GetSongTrackCount() ? tracks[static_cast<std::size_t>(t)]->GetVoice(voice) : nullptr;
  }
  bool IsTablatureTrack(int t) const override { return t >= 0 && t < GetSongTrackCount(); }
  void SelectEvent(CEvent2*) override {}
  void AddEventToCopyBuffer(const CEvent2&) override {}
  BOOL IsEditing() const override { return FALSE; }
  int GetCurrentVoice() const override { return 0; }
  int GetLengthControl() const override { return 1; }

  CPageLayout Layout() { return CPageLayout(staves, pages, this, nullptr); }

  // A note event of (string, MIDI note) pairs; the index is rebuilt.
  CEvent2* AddNotes(int track, int voice, std::uint32_t start, int ticks, std::vector<std::pair<int, int>> notes) {
    auto e = std::make_unique<CEvent2>();
    e->SetStartTick(start);
    e->SetDuration(ticks);
    // This is -1 when no bar contains the tick; the notes are then spelled in a default key.
    const int bar = BarOf(start);
    for (auto [string, pitch] : notes) {
      CNote2 n(string);
      n.SetMidiNote(pitch, bar >= 0 && bars[static_cast<std::size_t>(bar)]->GetKeySignature()
                               ? *bars[static_cast<std::size_t>(bar)]->GetKeySignature()
                               : CKeySignature());
      n.SetDuration(ticks);
      e->AddNote(n);
    }
    CEvent2* raw = tracks[static_cast<std::size_t>(track)]->InsertEvent(voice, std::move(e));
    // An insert can shift the list positions held in the index, so it is rebuilt whole.
    Reindex();
    return raw;
  }
  CEvent2* AddRest(int track, int voice, std::uint32_t start, int ticks) {
    auto e = std::make_unique<CEvent2>();
    // The length is narrowed to 16 bits, so ticks must not exceed 32767.
    e->MakeRest(start, static_cast<std::int16_t>(ticks));
    CEvent2* raw = tracks[static_cast<std::size_t>(track)]->InsertEvent(voice, std::move(e));
    Reindex();
    return raw;
  }
  // Maps bar, track and voice to the list position of the first event starting in that bar. If bar
  // 1 opens with the event at position 3, its entry is 3 combined with kBarEventExists. A bar
  // where no event starts has no entry.
  void Reindex() {
    index.clear();
    for (std::size_t t = 0; t < tracks.size(); ++t)
      for (int v = 0; v < CTabTrack::kVoiceCount; ++v) {
        const CEventList& list = *tracks[t]->GetVoice(v);
        for (std::size_t i = 0; i < list.size(); ++i) {
          const int b = BarOf(list[i]->GetStartTick());
          if (b < 0) continue;
          const std::uint32_t key = BarEventKey(b, static_cast<int>(t), v);
          // The first one found wins, which is the earliest event as long as the voice list is in
          // tick order.
          if (!index.count(key)) index[key] = static_cast<std::uint32_t>(i) | kBarEventExists;
        }
      }
  }
  int BarOf(std::uint32_t tick) const {
    for (const auto& b : bars)
      if (b->ContainsTick(tick)) return b->GetIndex();
    return -1;
  }

  // The bottom is the lower number because y grows upwards: the area is 10080 wide and 13680 high.
  CRect margins{1080, -1080, 11160, -14760};
  // Declared before the bars and so destroyed after them, since the bars are given plain pointers
  // to these keys. Growth of the vector does not move the keys themselves.
  std::vector<std::unique_ptr<CKeySignature>> keys;
  std::vector<std::unique_ptr<CBarInfo2>> bars;
  std::vector<std::unique_ptr<CTabTrack>> tracks;
  std::map<std::uint32_t, std::uint32_t> index;
  // In a deque, adding at the end leaves the addresses handed out by GetStaveAt valid.
  std::deque<CQVXStave> staves;
  std::deque<CQVXPage> pages;
  int modified = 0;
};
