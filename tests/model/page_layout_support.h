#pragma once
// A song's page layout for the page and stave tests: default margins, a stave list and a
// bar count, with a record of what the pages asked of it.
#include <memory>
#include <vector>

#include "model/pages/page_layout_host.h"
#include "model/pages/stave.h"

class FakeLayoutHost : public CPageLayoutHost {
public:
  CRect GetPrintMargins() const override { return margins; }
  int GetStaveListSize() const override { return static_cast<int>(staves.size()); }
  CQVXStave* GetStaveAt(int i) const override { return staves.at(static_cast<std::size_t>(i)).get(); }
  int GetSongBarCount() const override { return barCount; }
  CBarInfo2* GetSongBarAt(int) const override { return nullptr; }
  int GetSongTrackCount() const override { return 0; }
  CTrackBase* GetSongTrackAt(int) const override { return nullptr; }
  void MarkSongModified() override { ++modified; }
  void OnPageStaveCountChanged() override { ++relayouts; }

  // n staves of the given bar count, all tied to this host.
  void AddStaves(int n, int bars = 3) {
    for (int i = 0; i < n; ++i) {
      auto s = std::make_unique<CQVXStave>();
      s->SetLayoutHost(this);
      s->SetBarCount(bars);
      staves.push_back(std::move(s));
    }
    modified = 0;
  }

  CRect margins{1080, -1080, 11160, -14760};
  std::vector<std::unique_ptr<CQVXStave>> staves;
  int barCount = 0;
  int modified = 0;
  int relayouts = 0;
};
