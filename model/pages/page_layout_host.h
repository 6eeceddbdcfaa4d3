#pragma once
// What pages and staves ask of the song that lays them out: its margins, its stave list,
// its bars and tracks, and the calls that tell it the layout changed. The document
// implements it; tests hand in fakes.
#include "platform/core/geometry.h"

class CBarInfo2;
class CQVXStave;
class CTrackBase;

class CPageLayoutHost {
public:
  virtual ~CPageLayoutHost() = default;
  // The printable area in page twips, y up (left, top, right, bottom).
  virtual CRect GetPrintMargins() const = 0;
  virtual int GetStaveListSize() const = 0;
  // Stave i of the song's list; null past the end.
  virtual CQVXStave* GetStaveAt(int i) const = 0;
  virtual int GetSongBarCount() const = 0;
  // Bar i of the song; null outside the list.
  virtual CBarInfo2* GetSongBarAt(int i) const = 0;
  virtual int GetSongTrackCount() const = 0;
  // Track i of the song, in list order; null outside the list.
  virtual CTrackBase* GetSongTrackAt(int i) const = 0;
  virtual void MarkSongModified() = 0;
  // A page's stave count changed: lay staves and pages out again (neither rebreaking nor
  // repaginating) and redraw every view.
  virtual void OnPageStaveCountChanged() = 0;
};
