#pragma once
// The track list beside the track overview: one row per track with its number and name,
// scrolled with the overview's rows; the current track's number is filled. A double click
// makes a track current; the context menu offers its settings and tunings.
#include "platform/ui/view.h"
#include "views/song_context.h"

class CQVX20Doc;

class CQVX20InfoView : public CView, public CSongPane {
  QVX_DECLARE_CLASS(CQVX20InfoView, CView)
public:
  static constexpr int kRow = 15;
  static constexpr int kColumnWidths[5] = {15, 60, 15, 15, 15};
  static constexpr int kLastNumber = 16;

  CQVX20InfoView();

  CQVX20Doc* GetSong() const;
  // The track on a client row (the header row gives firstTrack - 1).
  static int TrackAt(int y, int firstTrack) { return firstTrack + y / kRow - 1; }
  // The overview's first row; 0 without an overview.
  int GetFirstTrack() const;

  // A double click: the track under it becomes current when it exists.
  void OnDoubleClick(CPoint p);
  // The context menu's track (the current one from the keyboard) becomes current; true when
  // the menu should open.
  bool PrepareContextMenu(CPoint p, bool fromKeyboard);

  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};
