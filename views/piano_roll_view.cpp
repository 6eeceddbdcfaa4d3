/*
 * Turns mouse and key events into changes to one note of the current track: its length, its time
 * offset or its removal. The selection is kept as a serial and looked up again at each use, so the
 * handlers check for null before touching the note. A left press may start a drag, moves then
 * change the duration, and the release tells the document and its views. Drawing and both press
 * handlers call FollowScore before they use m_geometry.
 */
#include "views/piano_roll_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "dialogs/grace_note_properties.h"
#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/gdi/dc.h"
#include "views/pane_support.h"
#include "views/score_view.h"

namespace {
constexpr COLORREF kNoteFill = 0x6400C8;      // red 200, green 0, blue 100
constexpr COLORREF kSelectedFill = 0xC80000;  // blue 200
constexpr COLORREF kWhite = 0xFFFFFF;
}  // namespace

CPianoRollView::CPianoRollView() {
  setMinimumSize(0, 0);
  // Arrow keys arrive only while the pane has the focus, so a click must give it the focus.
  setFocusPolicy(Qt::ClickFocus);
  m_commandMap.On(cmd::EditNote, [this] { OnNoteEdit(); });
  m_commandMap.On(cmd::EditDelete, [this] { OnDelete(); });
}

// Serial 0 stands for no selection and skips the lookup.
CNote2* CPianoRollView::GetSelectedNote() const { return m_selected ? CNote2::FromSerial(m_selected) : nullptr; }

void CPianoRollView::OnDraw(CDC* dc) {
  FollowScore();
  OnPrepareDC(dc, nullptr);
  CQVX20Doc* doc = GetSong();
  const CPoint fill = m_geometry.ToLogical(CPoint(width(), height()));
  CFont font;
  font.CreateFont(-180, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetTextColor(kWhite);
  CBrush brush;
  brush.CreateSolidBrush(kNoteFill);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  for (int s = 0; s < 6; ++s) {
    dc->MoveTo(CLaneGeometry::kLaneLeft, CLaneGeometry::LaneY(s));
    dc->LineTo(CLaneGeometry::kLaneRight, CLaneGeometry::LaneY(s));
  }
  CTrackBase* track = doc ? doc->GetCurrentTrack() : nullptr;
  if (track) {
    int x = m_geometry.xOrigin;
    // x starts at the geometry's origin and grows by each bar's width. The loop ends at the last
    // bar or once x passes the right edge of the client area, so bars beyond it are not drawn.
    for (int b = std::max(0, m_geometry.firstBar); b < doc->GetBarCount() && x < fill.x; ++b) {
      track->DrawPianoRollLane(b, dc, x, 0, 1.0f);
      x += doc->GetBarAt(b)->GetWidth();
    }
  }
  const CBarInfo2* first = doc ? doc->GetBarAt(m_geometry.firstBar) : nullptr;
  // The selected note is painted over its lane in the second colour. One that starts before the
  // first visible bar is left out.
  if (CNote2* n = GetSelectedNote(); n && first && n->GetAbsoluteStart() >= static_cast<int>(first->GetStartTick()))
    n->DrawPianoRollBar(dc, kSelectedFill, FALSE);
  // The old objects go back before font and brush leave scope, as a GDI object must not be
  // destroyed while a DC still has it selected.
  if (oldPen) dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldFont);
}

void CPianoRollView::ShowPosition(const CNote2* note) {
  CQVX20Doc* doc = GetSong();
  ISongWindow* window = GetSongWindow();
  const CBarInfo2* bar = doc && note ? doc->GetBarAt(note->GetBarIndex()) : nullptr;
  if (window && bar) window->SetStatusText(note->FormatPosition(*bar), 0);
}

// Null clears the selection. The note selected before is not unmarked here: the press handlers
// call ClearEventSelection first, unless Shift is held.
void CPianoRollView::SelectNote(CNote2* note) {
  m_selected = note ? note->GetSerial() : 0;
  if (note) note->Select(1);
}

// Works only while the song is edited. The edited voices are searched in order, and the first one
// with a note on the pressed string wins. A press that finds nothing still clears the pane's
// selection, through SelectNote(nullptr).
void CPianoRollView::OnLButtonDown(CPoint p, bool shift) {
  CQVX20Doc* doc = GetSong();
  if (!doc || !doc->IsEditing()) return;
  FollowScore();
  int tick = 0, string = 0;
  PointToLane(p, &tick, &string);
  if (!shift) doc->ClearEventSelection(1);
  const int trackIndex = doc->GetCurrentTrackIndex();
  CNote2* found = nullptr;
  for (int v = 0; v < CBarInfo2::kEditedVoices && !found; ++v) {
    int index = 0;
    CEventList* list = doc->GetVoiceEvents(trackIndex, v);
    if (!list || !doc->FindNoteAtTick(tick, string, index, v, trackIndex)) continue;
    if (index < 0 || index >= static_cast<int>(list->size())) continue;
    CEvent2* e = (*list)[static_cast<std::size_t>(index)].get();
    found = e->FindNoteOnString(string);
    // The document's selection holds the whole event, while m_selected names the single note in
    // it.
    if (found) doc->GetSelectedEvents().push_back(e);
  }
  SelectNote(found);
  if (found) {
    const int end = found->GetEndTick();
    // With a duration of 30 and an end at tick 130 the zone is 10 ticks, so ticks 121 to 130 start
    // a drag. A duration of 90 is capped at 20 ticks. Below a duration of 3 the zone is 0 and no
    // tick can match.
    if (end - GrabZone(found->GetDuration()) < tick && tick <= end) {
      m_dragging = true;
      setCursor(Qt::SizeHorCursor);
    }
    ShowPosition(found);
  }
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// Repaints only this pane while the drag runs; marking the song modified and updating the other
// views wait for OnLButtonUp. A note that sounds from tick 100 gets length 48 when the pointer is
// at tick 148.
void CPianoRollView::OnMouseMoveTo(CPoint p) {
  CNote2* n = GetSelectedNote();
  CQVX20Doc* doc = GetSong();
  if (!m_dragging || !n || !doc) return;
  const int tick = m_geometry.TickAtX(*doc, m_geometry.ToLogical(p).x);
  // The length runs from where the note sounds, its offset included.
  n->SetDuration(tick - n->GetAbsoluteStart());
  Invalidate();
  ShowPosition(n);
}

// The end of a drag drops the selection, so the arrow keys do nothing until another note is
// picked. A plain click keeps its note selected for them.
void CPianoRollView::OnLButtonUp() {
  unsetCursor();
  if (!m_dragging) return;
  m_dragging = false;
  m_selected = 0;
  if (CQVX20Doc* doc = GetSong()) {
    doc->SetModifiedFlag();
    doc->SetNeedsCompile(1);
    doc->UpdateAllViews(nullptr, UpdateHint::Notes);
  }
}

// Outside editing the result is 2, which opens popup 1; a note under the pointer gives 1, which
// opens popup 0.
int CPianoRollView::OnRButtonDown(CPoint p, bool shift) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return 0;
  if (!doc->IsEditing()) return 2;
  FollowScore();
  int tick = 0, string = 0;
  PointToLane(p, &tick, &string);
  if (!shift) doc->ClearEventSelection(1);
  const int trackIndex = doc->GetCurrentTrackIndex();
  for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
    // Each voice starts from a fresh copy of the tick, so a lookup that moves t cannot shift the
    // search in the next voice.
    int t = tick, index = -1;
    CEventList* list = doc->GetVoiceEvents(trackIndex, v);
    if (!list || !doc->FindEventAtTick(t, -1, index, v, trackIndex)) continue;
    if (index < 0 || index >= static_cast<int>(list->size())) continue;
    CEvent2* e = (*list)[static_cast<std::size_t>(index)].get();
    // The event joins the selection even if it has no note on the pressed string; the search then
    // goes on to the next voice.
    doc->GetSelectedEvents().push_back(e);
    if (CNote2* n = e->FindNoteOnString(string)) {
      SelectNote(n);
      Invalidate();
      ShowPosition(n);
      return 1;
    }
  }
  return 0;
}

void CPianoRollView::OnArrowKey(int direction) {
  CQVX20Doc* doc = GetSong();
  CNote2* n = GetSelectedNote();
  if (!doc || !doc->IsEditing() || !n) return;
  // The offset is a signed byte: it stops at its ends.
  const int offset = std::clamp(n->GetTimeOffset() + direction, -128, 127);
  // At 127 a further step right is clamped back to 127, so nothing changes and the song is not
  // marked modified.
  if (offset == n->GetTimeOffset()) return;
  n->SetTimeOffset(offset);
  doc->SetModifiedFlag();
  doc->SetNeedsCompile(1);
  ShowPosition(n);
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
}

void CPianoRollView::OnDelete() {
  // Dropped before the document deletes, so a redraw during the call finds no selected note here.
  m_selected = 0;
  if (CQVX20Doc* doc = GetSong()) doc->OnEditDelete();
}

void CPianoRollView::OnNoteEdit() {
  CNote2* n = GetSelectedNote();
  CQVX20Doc* doc = GetSong();
  if (!n || !doc) return;
  CGraceNoteProperties sheet(this, CGraceNoteProperties::kInfoPage);
  sheet.SetNote(n);
  // Leaving the sheet without OK skips the modified flag and the update of the views.
  if (sheet.DoModal() != IDOK) return;
  doc->SetModifiedFlag();
  doc->SetNeedsCompile(1);
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
}

void CPianoRollView::mousePressEvent(QMouseEvent* e) {
  const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (e->button() == Qt::LeftButton) {
    OnLButtonDown(p, shift);
  } else if (e->button() == Qt::RightButton) {
    // The handler's result is one above the popup index, which leaves 0 free for no menu. The hit
    // test uses client coordinates, the menu screen coordinates.
    if (const int popup = OnRButtonDown(p, shift)) PanePopupMenu(this, kMenu, popup - 1, e->globalPosition().toPoint());
  }
}

void CPianoRollView::mouseMoveEvent(QMouseEvent* e) {
  OnMouseMoveTo(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CPianoRollView::mouseReleaseEvent(QMouseEvent* e) {
  // Releasing another button leaves a running drag alone.
  if (e->button() == Qt::LeftButton) OnLButtonUp();
}

void CPianoRollView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Left) OnArrowKey(-1);
  else if (e->key() == Qt::Key_Right) OnArrowKey(1);
  else CView::keyPressEvent(e);
}
