#pragma once
// CQVX20View, the score view: every track's notation and tablature staves from the first
// visible bar to the right edge, scrolled by whole bars and zoomed.
//
// What other views and tools build on:
//   - GetLayout(): the CScoreLayout of the last paint (or of Relayout()), which holds the
//     geometry: the mapping (GetMapping().ToLogical/ToDevice, Prepare for a DC), the bars'
//     left x, each track's band and staff positions, the bars drawn, the visible-bar table
//     (x after the lead-in and twips per tick of up to 18 bars, for play cursors, the piano
//     roll and the velocity lane), and the hit tests BarAtPoint, TickAtPoint, TrackAtPoint,
//     StringAtPoint, TabPositionAtPoint, PointFromTick, SnapTickToGrid. Points are logical.
//     A layout can also be computed without a view (tests, printing).
//   - GetFirstVisibleBar(), GetZoom(), ScrollToBar(), SetFirstVisibleBar(), SetLastBar().
//   - SetCaret(string, tick, track, scroll), UpdateCaretShape(), ShowInsertCaret(): the
//     insert caret; PointToEditPosition() for a click's bar, tick and string.
//   - SelectInRect(): the select tool's rubber band.
//   - Update hints (UpdateHint in model/document.h): 5 and others repaint all, 6 all but the
//     top 25 pixels, 7 the strip of track names and markers (HintRegion).
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <QPointer>
#include <QTimer>
#include <vector>

#include "model/beam_group.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/view.h"
#include "res/command_ids.h"
#include "views/playback_views.h"
#include "views/rubber_band_tracker.h"
#include "views/score_keys.h"
#include "views/score_layout.h"
#include "views/song_context.h"

class CQVX20Doc;
class CEvent2;
class CQVXSymbol;
class QRubberBand;
class QMouseEvent;
class QScrollBar;

class CQVX20View : public CView, public CSongPane, public IScorePlaybackView, public IBeamDragView {
  QVX_DECLARE_CLASS(CQVX20View, CView)
public:
  static constexpr int kVScrollMax = 400;
  static constexpr int kVScrollLine = 5, kVScrollPage = 50;
  static constexpr int kDefaultZoom = 100;
  // Horizontal scroll codes.
  enum class HScroll { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack };

  CQVX20View();
  ~CQVX20View() override;

  // What a scroll knows of the picture: the columns a drawing reaches, in bands of rows
  // this high.
  static constexpr int kBandRows = 32;
  struct Columns {
    int left = 0, right = 0;  // device pixels, right exclusive
    bool Empty() const { return left >= right; }
  };

  CQVX20Doc* GetSong() const;
  // The layout for the current first bar, size, zoom and scroll (computed now).
  const CScoreLayout& Relayout();
  const CScoreLayout& GetLayout() const { return m_layout; }
  // The client area without the scroll bars, in pixels.
  CSize GetClientSize() const;
  CScoreMapping GetMapping() const { return {m_zoom, m_vscroll}; }

  // Bars.
  int GetFirstVisibleBar() const override { return m_firstVisibleBar; }
  // Stores the bar (not past the last bar) without redrawing.
  void SetFirstVisibleBar(int bar) override;
  // The last bar the view may scroll to, not past the song's last bar.
  void SetLastBar(int bar);
  int GetLastBar() const { return m_lastBar; }
  // Makes the bar (limited to the song) the first visible one and repaints (hint 5).
  void ScrollToBar(int bar) override;
  void OnHScroll(HScroll code, int pos = 0);
  // Moves the first visible bar by bars (the rubber band at an edge); false when nothing
  // was asked.
  bool OnScrollBy(int bars, bool doScroll = true);
  void OnVScroll(int position);
  int GetVScroll() const { return m_vscroll; }

  // Zoom in percent; 32970 multiplies by 4/3, 32971 by 3/4, 32972 sets 100.
  int GetZoom() const { return m_zoom; }
  void SetZoom(int zoom);
  void OnZoom(UINT command);

  // Caret.
  // Places and shows the insert caret at (string or -1 to keep it, tick) of a track; with
  // scroll the view pages so that it is visible. 0 when the song has no tracks.
  int SetCaret(int string, int tick, int track, bool scroll);
  // Shows the caret while the song is edited, hides it otherwise.
  void UpdateCaretShape();
  void ShowInsertCaret(bool show);
  bool IsCaretShown() const { return m_caretShown; }
  // The caret's rectangle in device pixels (empty when hidden).
  CRect GetCaretRect() const;
  int GetCaretTick() const { return m_caretTick; }
  int GetCaretString() const { return m_caretString; }
  int GetCaretTrack() const { return m_caretTrack; }
  // A click's bar, tick and string; the string becomes the caret string and the point's y
  // moves onto its line (relative to the track's origin).
  void PointToEditPosition(CPoint* point, int* bar, int* tick, int* string);

  // Selects the notes and bar symbols inside a rectangle of client pixels while the select
  // tool is chosen; with remove, bar symbols inside are deleted instead. The hit count.
  int SelectInRect(const CRect& deviceRect, int remove);
  // Gathers the events whose box lies inside a range of (ticks, lines) into the song's play
  // list (unless highlightOnly), shows their frets in blue and prepares their playback.
  void SelectPlayRegion(int left, int top, int right, int bottom, bool highlightOnly);
  // The last rubber band's range: ticks left and right, tablature lines top and bottom.
  const CRect& GetSelectionRange() const { return m_selectionRange; }
  CRubberBandTracker& GetTracker() { return m_tracker; }

  // The part of the client area a hint repaints; nameRight is the right end of the track
  // names in pixels.
  static CRect HintRegion(LPARAM hint, CSize client, int nameRight);

  // Playback: a note's bar outside the visible bars pages there; the play cursor is a line
  // at a beat (tenths of ticks into a bar), paging when the bar is past the visible ones.
  void ShowPlayingNote(CNote2* note, bool sounding) override;
  void MovePlayCursor(int tickTenths, int bar) override;
  void ErasePlayCursor() override;
  // The play cursor's x in pixels; kNoPlayCursor when hidden.
  int GetPlayCursorX() const { return m_playCursorX; }
  static constexpr int kNoPlayCursor = -1000;

  // F1: the score view's help topic.
  static constexpr const char* kHelpTopic = "html/scroll_view.htm";
  static inline std::function<void(const char* topic)> s_helpHook;  // tests
  void ShowHelp();

  // A key from the fretboard pane.
  void ForwardKeyDown(int key, int repeat, UINT flags);

  // Keys and the note-entry tool.
  CScoreKeys& Keys();
  // The editor's tool kind (0 note entry, 1 select, ...).
  int GetToolKind() const;
  // The editor's note length in ticks (a quarter without an editor).
  int GetNoteDuration() const;
  // dx ticks, dy strings, on every selected symbol and event.
  void NudgeSelectedSymbols(int dx, int dy);
  // A left press: the track under the names becomes current; while editing the song is to be
  // compiled again and the tool takes the click. True when the tool took it.
  bool LeftPressForTool(CPoint device, bool shift);
  // The note-entry tool: the caret goes to the event under the point, or to the grid.
  void NoteEntryClick(CPoint device, bool shift);
  int GetDragMode() const { return static_cast<int>(m_drag); }

  // The other left-button tools; SelectClick is false when the press starts a rubber band.
  bool SelectClick(UINT flags, CPoint device);
  // A select-tool press that drew no band: the note under the point joins the selection.
  void SelectNoteClick(CPoint device);
  // The insert tick a click at a logical point of track gives: the start of the event that
  // holds it, else the tick snapped to the grid of the chosen note length. found tells which.
  int ClickedInsertTick(CPoint logical, int track, bool* found, int* index);
  // A logical point as (tick, tablature position in tenths of a string, not clamped).
  void PointToTickAndLine(CPoint logical, int* tick, int* line) const override;
  // The line-end tracker from a device point; false when the end did not move.
  bool TrackLineEnd(CPoint deviceStart, CPoint* deviceEnd) override;
  void PlaceSymbolClick(UINT flags, CPoint device);
  void MarkEventClick(UINT flags, CPoint device);
  void NoteEffectClick(UINT flags, CPoint device);
  // The right button, the context menu (client point; from the keyboard at the caret) and
  // the double click.
  void OnRButtonDown(UINT flags, CPoint device);
  void OnContextMenu(CPoint client, bool keyboard);
  void OnLButtonDblClk(UINT flags, CPoint device);
  // A bar-line drag ends at the device point.
  void EndBarLineDrag(CPoint device);
  // Outside editing: a press near a loop marker (with Ctrl) drags it, a Ctrl press away
  // from both starts a new loop; true when the press was taken.
  bool LoopMarkerPress(UINT flags, CPoint device);
  void EndLoopMarkerDrag(CPoint device);
  // Outside editing: the events in the band's ticks, all strings, are picked to play.
  void SelectPlayRange(const CRect& deviceRect);
  int GetGuideX() const { return m_guideX; }
  static constexpr int kNoGuide = -1000;
  int GetGrabbedBar() const { return m_grabbedBar; }
  // The note of the last right-click or note edit, while it exists.
  CNote2* GetEditedNote() const;

  // Drag and drop.
  struct DropDecision {
    enum Kind { Refuse, ChordNotes, ChordSymbol, LeaveToSource, ReturnDefault, Paste } kind;
    int effect;
  };
  // What a drop does: the song edited, the formats offered, whether the payload came from
  // this view, Ctrl, the default effect and the tablature line under the point.
  static DropDecision DecideDrop(bool editing, bool chord, bool data, bool sameView, bool ctrl, int defaultEffect,
                                 int line);
  // A drop of a payload at a device point; the effect.
  int DropPayload(bool chord, const std::vector<std::uint8_t>& bytes, CPoint device, bool ctrl, int defaultEffect);
  // Drag-over feedback: the caret and insert tick follow the point, the status shows it.
  void DragOverAt(CPoint device);
  // The identity a drag of this view carries: unique among the views of running programs.
  std::int32_t GetSourceId() const;
  static std::int32_t MakeSourceId(std::uint32_t pid, std::uint32_t serial);
  // A bar's width after a bar-line drag of dxDevice pixels at a zoom, kept at minWidth or more.
  static int DraggedBarWidth(int width, int dxDevice, int zoom, int minWidth);
  static UINT MouseFlags(const QMouseEvent* event);

  // File > Print and Print Preview: the song's pages as they print.
  void OnFilePrint();
  void OnFilePrintPreview();

  // CView
  void OnInitialUpdate() override;
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
  void OnDraw(CDC* dc) override;
  bool DrawsOnlyThroughItsDC() const override { return true; }

protected:
  void DrawNotationStaff(CDC* dc, int track, int y);
  void DrawTabStaff(CDC* dc, int track, int y);
  void DrawLoopMarkers(CDC* dc);
  virtual void OnKeyDown(int key, int repeat, UINT flags) {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // Modal dialogs the tools open (tests answer them).
  virtual int RunBendDialog();
  virtual bool AskReplaceBend();
  virtual int PickFret(QPoint screen);

private:
  void RegisterEditCommands();
  CEvent2* EventNear(CPoint logical, int string, int* track, int* index);
  static void SelectOnlyNote(CEvent2& e, int string);
  void ClearSelectionForClick();
  CQVXSymbol* HandleHit(CPoint device) const;
  bool HandledBySelect(UINT flags, CPoint device);
  std::unique_ptr<CQVXSymbol> ClonePrototype();
  void MoveTrackedSymbols(CQVXSymbol& tracked, bool copy);
  // A press on the selection: true once it becomes a drag, false for a plain click.
  bool DragStarts(CPoint device);
  void DragSelection();
  // A press on a tablature beam or stem end drags it; true when the beams changed.
  bool TrackBeamAt(CPoint logical);
  void PopupMenu(UINT menu, int index, QPoint screen, bool viewOwned);
  void EditBar(int barIndex, bool timeSignature);
  void OnEditNote();
  void OnMeasure(bool insert);
  // The edited note while its event is selected.
  CNote2* EditedNoteIfSelected() const;

  void SyncScrollBars();
  void UpdateAllViews(LPARAM hint);
  bool IsSelectTool() const;
  void InvalidateCaret();
  void RegisterPrintCommands();
  // Takes the play cursor's line off the screen (the lit notes stay).
  void HidePlayCursor();

  // A scroll by bars moves the picture in the window image and draws only what changed:
  // the fixed start of the staves, the bars that come, go or become first, and the edges.
  // False, having moved nothing, when the view must be drawn again whole.
  bool MovePicture();
  // MovePicture, else everything drawn again; the other views follow either way.
  void ScrollOrRedraw();
  // Draws one bar of a staff from its whole device pixel, from the same DC state for
  // every bar, and notes the device columns it reaches.
  template <class Draw>
  void DrawBar(CDC* dc, const CScoreLayout::Bar& bar, Draw&& draw);
  // The device columns a bar drawn at its left pixel reaches (keyed by bar and whether it
  // is first), measured without drawing for bars no picture showed yet.
  // With fixed, the staves' start and the grey band are measured too.
  void MeasureBars(const std::vector<int>& bars, bool fixed);
  void ForgetPicture();
  // What a bar's noted columns are kept under: the bar, and whether it is drawn as the first.
  int BarKey(int bar, int first) const;

  CScoreLayout m_layout;
  int m_firstVisibleBar = 0;
  int m_lastBar = 0;
  int m_zoom = kDefaultZoom;
  int m_vscroll = 0;
  CFont m_tabFont;
  int m_fretHalfHeight = 120;
  int m_nameRight = 0;  // pixels

  int m_caretTick = 0, m_caretString = 0, m_caretTrack = 0;
  bool m_caretShown = false;
  bool m_caretBlinkOn = true;
  CPoint m_caretPos;
  QTimer m_caretBlink;

  int m_playCursorX = kNoPlayCursor;
  std::unordered_set<std::uint64_t> m_sounding;  // serials of the notes lit by playback
  CRect m_selectionRange;
  CRubberBandTracker m_tracker;
  QPointer<QRubberBand> m_band;
  CPoint m_bandStart;
  bool m_tracking = false;

  class KeyHost;
  std::shared_ptr<KeyHost> m_keyHost;  // shared: its class is known in one file only
  std::unique_ptr<CScoreKeys> m_keys;
  ScoreDrag m_drag = ScoreDrag::None;
  CPoint m_pressPoint, m_dragAnchor;
  CPoint m_rightClick;
  int m_grabbedBar = -1;
  int m_guideX = kNoGuide;
  mutable std::int32_t m_sourceId = 0;
  bool m_dragging = false, m_movePending = false;
  bool m_flipText = false;
  bool m_handledRight = false;  // the press opened (or chose not to open) its own menu
  std::uint64_t m_editedNoteSerial = 0;  // names the note; no pointer outlives an edit

  using Reach = std::vector<Columns>;
  // What the window image shows, as far as a scroll may move it.
  struct Picture {
    bool valid = false;
    int first = -1, zoom = 0, vscroll = 0, barsLeft = 0;
    const void* key = nullptr;
    CSize size;
    std::vector<CScoreLayout::Bar> bars;
    bool measured = false;  // fixed and band are known
    Reach fixed;            // the staves' start, names and clefs
    CRect band;             // the grey band and the top line
  };
  Picture m_picture;
  std::unordered_map<int, Reach> m_barReach;      // relative to the bar's left pixel
  std::optional<std::vector<CRect>> m_drawAreas;  // while a scroll draws areas
  bool m_measuring = false, m_measureFixed = false;
  std::vector<int> m_measureBars;
  bool m_bounded = false;  // the DC of this paint tells what each call reaches
  CBoundsSink* m_boundsSink = nullptr;

  QScrollBar* m_hbar = nullptr;
  QScrollBar* m_vbar = nullptr;
  bool m_syncing = false;
  int m_wheelPending = 0;  // wheel delta short of a whole step
};
