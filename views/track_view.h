#pragma once
// The track overview: the song as a grid of bars (columns) by tracks (rows), a dot where a
// bar holds notes. A block of cells is selected with the mouse, dragged as "QVX_DATA"
// within the grid or into the score, deleted or shuffled.
#include <QTimer>
#include <cstdint>
#include <vector>

#include "platform/ui/view.h"
#include "res/command_ids.h"
#include "views/song_context.h"

class CQVX20Doc;
class QScrollBar;

class CQVX20TrackView : public CView, public CSongPane {
  QVX_DECLARE_CLASS(CQVX20TrackView, CView)
public:
  static constexpr int kCell = 15;
  static constexpr int kHScrollMax = 2000, kVScrollMax = 11;
  static constexpr int kEdge = 5;  // autoscroll zone of a drag, pixels
  // The grid and header colours, shared with the track list beside it.
  static constexpr COLORREF kGridColour = 0xBBBB00;  // red 0, green 187, blue 187
  static constexpr COLORREF kHeaderColour = 0xC0C0C0;
  static constexpr UINT kMenu = 231;  // popup 0 "TrackView1", popup 1 "Tab Click"
  static constexpr const char* kShufflePrompt = "What percentage of shuffle do you wish to use (0 - 100)?";
  static constexpr const char* kNoTrackMessage =
      "You dropped on a track that doesn't exist. You must add a track using the Track menu before dropping here.";
  enum class Scroll { LineBack, LineOn, PageBack, PageOn, Thumb };

  struct Cell {
    int bar, track;
    bool operator==(const Cell&) const = default;
  };
  // The cell under a client point (the header row gives firstTrack - 1).
  static Cell CellAt(CPoint p, int firstBar, int firstTrack);
  // Where the selection's frame is drawn, in client pixels.
  static CRect FrameRect(const CRect& selection, int firstBar, int firstTrack, CSize client);

  CQVX20TrackView();
  ~CQVX20TrackView() override;

  CQVX20Doc* GetSong() const;
  int GetFirstTrack() const { return m_firstTrack; }
  int GetFirstBar() const { return m_firstBar; }
  // Left = first bar, top = first track, right = the bar after the last, bottom = the last
  // track (inclusive).
  const CRect& GetSelection() const { return m_selection; }
  void SetSelection(const CRect& r) { m_selection = r; Invalidate(); }
  std::int32_t GetIdentity() const { return m_identity; }

  // The mouse, in client pixels.
  void OnLButtonDown(CPoint p, bool shift);
  void OnMouseMoveTo(CPoint p);
  void OnLButtonUp(CPoint p);
  void OnRButtonDown(CPoint p);
  void OnHScroll(Scroll code, int pos = 0);
  void OnVScroll(Scroll code, int pos = 0);

  // The drag payload of the selection: the block's top track is its base track.
  std::vector<std::uint8_t> DragPayload();
  // A "QVX_DATA" drop at a client point; copy (Ctrl held) keeps a block of this view where
  // it was. True when the data was pasted.
  bool DropData(const std::vector<std::uint8_t>& bytes, CPoint point, bool copy);
  // The effect of a drag over the point: copy with Ctrl, else move; scrolls at the edges.
  int DragOver(CPoint point, bool ctrl);

  void OnDelete();
  // Asks for the percentage; out-of-range answers are refused.
  void OnShuffle();
  // The block's bars of its existing tracks, shuffled by percent.
  void ShuffleBlock(int percent);

  // CView
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void DeleteBlock();
  void StartDrag();
  void SyncScrollBars();
  CSize ClientSize() const;

  CRect m_drawnFrame;
  int m_firstTrack = 0;
  CRect m_selection;
  Cell m_anchor{0, 0};  // where the tracked selection started
  bool m_tracking = false;
  int m_firstBar = 0;
  std::int32_t m_identity = 0;
  QScrollBar* m_hbar = nullptr;
  QScrollBar* m_vbar = nullptr;
  bool m_syncing = false;
  QTimer m_autoScroll;  // a drag resting at an edge keeps scrolling
  int m_autoScrollStep = 0;
};
