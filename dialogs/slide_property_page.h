#pragma once
// The slide editor: a window of points on five pitch levels from the event's start to the
// note's end, dragged and inserted with the mouse, drawn as slides or as grace-note steps.
#include <QWidget>
#include <functional>

#include "dialogs/slide_points.h"
#include "platform/ui/property_sheet.h"

class CNote2;
class QScrollBar;

// Which point is being dragged, and the class-wide way of drawing: 0 slides (straight
// lines), 1 grace notes (steps).
class CCurveLineTracker {
public:
  CCurveLineTracker() { s_viewMode = 0; }
  static inline int s_viewMode = 0;
  void Start(int index) { m_index = index; }
  int GetIndex() const { return m_index; }

private:
  int m_index = -1;
};

class CSlideCurveWnd : public QWidget {
public:
  static constexpr UINT WM_SLIDE_EDITED = 1116;
  static constexpr int kLeftMargin = 50;
  static constexpr int kTopLevel = 13650;
  static constexpr int kLevelSpan = 14500;
  static constexpr int kLineStep = 15, kPageStep = 120;

  explicit CSlideCurveWnd(QWidget* parent = nullptr);

  void LoadFromNote(const CNote2& note);
  void WritePoints(CPitchCurve& curve) const;
  void Clear();
  void SetViewMode(int mode);
  CSlidePoints& GetPoints() { return m_points; }
  int GetScrollPos() const { return m_scroll; }
  int GetScrollMax() const { return m_scrollMax; }
  // +-1 a line, +-2 a page; or a thumb position.
  void Scroll(int code);
  void ScrollTo(int pos);
  void Wheel(int delta);

  // Client pixels and the window's levels and ticks.
  CPoint ToLogical(QPoint p) const;
  QPoint ToClient(CPoint p) const;
  // The user's mouse, in client pixels.
  void Press(QPoint p);
  void Move(QPoint p);
  void Release();
  void DoubleClick(QPoint p);

  // Told after each edit with the modified flag (the page marks itself modified).
  std::function<void(int modified)> m_onEdited;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  int ClientHeight() const;
  int LevelsPerPixel() const;
  void Edited();
  void UpdateRange();

  CSlidePoints m_points;
  CCurveLineTracker m_tracker;
  QScrollBar* m_bar = nullptr;
  int m_duration = 0;
  int m_scroll = 0;
  int m_scrollMax = 0;
  bool m_dragging = false;
};

class CSlidePropertyPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 112;
  enum : UINT { IDC_CURVE = 1025, IDC_SLIDE_VIEW = 1051, IDC_GRACE_VIEW = 1052, IDC_CLEAR = 1060, IDC_PLAY = 1000 };

  CSlidePropertyPage();
  void SetNote(CNote2* note) { m_pNote = note; }
  CSlideCurveWnd* GetCurveWnd() const { return m_curve; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

private:
  void OnPlay();
  CNote2* m_pNote = nullptr;
  CSlideCurveWnd* m_curve = nullptr;
};
