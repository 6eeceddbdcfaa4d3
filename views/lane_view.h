#pragma once
// What the piano roll and the velocity lane share: they follow the score view (its zoom,
// first visible bar and bar origin) and repaint on hints 0, 5, 6 and 7.
#include "platform/ui/view.h"
#include "views/lane_geometry.h"
#include "views/song_context.h"

class CQVX20Doc;

class CLaneView : public CView, public CSongPane {
public:
  CQVX20Doc* GetSong() const;
  // The score's geometry as the last paint or click took it.
  const CLaneGeometry& GetGeometry() const { return m_geometry; }
  // Takes it from the score view now.
  void FollowScore();
  // The tick and string under a client point.
  void PointToLane(CPoint p, int* tick, int* string) const;

  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override;

protected:
  CLaneGeometry m_geometry;
};
