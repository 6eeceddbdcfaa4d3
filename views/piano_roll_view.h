#pragma once
// The piano roll under the score: the current track's notes as bars on six string lanes,
// bar by bar as the score shows them. While the song is edited a note is selected with a
// click, lengthened by dragging its end and moved in time with the arrow keys.
#include <cstdint>

#include "platform/ui/view.h"
#include "views/lane_geometry.h"

class CNote2;
class CQVX20Doc;

class CPianoRollView : public CView {
  QVX_DECLARE_CLASS(CPianoRollView, CView)
public:
  static constexpr UINT kMenu = 238;  // popup 0 "Right Edit", popup 1 "RegRight"
  static constexpr UINT kCmdNoteEdit = 32917, kCmdDelete = 33088;
  static constexpr int kMaxGrab = 20;

  CPianoRollView();

  CQVX20Doc* GetSong() const;
  // The score's zoom, first visible bar and bar origin (as the last paint took them).
  const CLaneGeometry& GetGeometry() const { return m_geometry; }
  // Takes them from the score view now.
  void FollowScore();
  CNote2* GetSelectedNote() const;
  bool IsDragging() const { return m_dragging; }
  // Ticks before a note's end in which a press takes its end.
  static int GrabZone(int duration) { return std::min(duration / 3, kMaxGrab); }

  // The mouse and keys, in client pixels.
  void OnLButtonDown(CPoint p, bool shift);
  void OnMouseMoveTo(CPoint p);
  void OnLButtonUp();
  // 0 for no menu, else the popup index that opens.
  int OnRButtonDown(CPoint p, bool shift);
  void OnArrowKey(int direction);
  void OnDelete();
  void OnNoteEdit();

  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
  void OnDraw(CDC* dc) override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ShowPosition(const CNote2* note);
  void SelectNote(CNote2* note);

  bool m_dragging = false;
  CLaneGeometry m_geometry;
  std::uint64_t m_selected = 0;  // the note's serial: a deleted note is found no more
};
