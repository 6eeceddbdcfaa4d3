#pragma once
// The piano roll under the score: the current track's notes as bars on six string lanes,
// bar by bar as the score shows them. While the song is edited a note is selected with a
// click, lengthened by dragging its end and moved in time with the arrow keys.
#include <cstdint>

#include "res/command_ids.h"
#include "views/lane_view.h"

class CNote2;
class CQVX20Doc;

class CPianoRollView : public CLaneView {
  QVX_DECLARE_CLASS(CPianoRollView, CView)
public:
  static constexpr UINT kMenu = 238;  // popup 0 "Right Edit", popup 1 "RegRight"
  static constexpr int kMaxGrab = 20;

  CPianoRollView();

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
  std::uint64_t m_selected = 0;  // the note's serial: a deleted note is found no more
};
