#pragma once
// The velocity lane under the piano roll: one stroke per note, as high as it is loud, bar by
// bar as the score shows them. While the song is edited a curve drawn across the lane sets
// the velocity of every note under it.
#include <vector>

#include "views/lane_view.h"

class CQVX20Doc;

class CVelocityView : public CLaneView {
  QVX_DECLARE_CLASS(CVelocityView, CView)
public:
  CVelocityView();

  // The lane's height in twips.
  int GetLogicalHeight() const;
  const std::vector<VelocitySample>& GetSamples() const { return m_samples; }
  bool IsDragging() const { return m_dragging; }

  void OnLButtonDown();
  void OnMouseMoveTo(CPoint p);
  void OnLButtonUp();
  // The curve's velocities go to the notes of the track's bars firstBar..lastBar (every
  // edited voice with all voices shown). The number of notes changed.
  int ApplyCurve(int firstBar, int lastBar);

  void OnDraw(CDC* dc) override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::vector<VelocitySample> m_samples;
  std::vector<CPoint> m_curvePoints;  // where the samples were drawn, lane units
  int m_endBar = 0;  // the bar after the last one drawn
  bool m_dragging = false;
};
