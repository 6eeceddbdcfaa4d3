// The score view's editing beyond note entry: the select, symbol, mark and effect tools,
// bar-line drags, the right button and its menus, the view's commands, the double click,
// and dragging selections out and dropping selections and chords in.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <unistd.h>

#include "dialogs/bar_prop_sheet.h"
#include "dialogs/grace_note_properties.h"
#include "dialogs/key_signature_dlg.h"
#include "dialogs/small_dialogs.h"
#include "dialogs/symbol_dialogs.h"
#include "model/bar_info.h"
#include "model/chord.h"
#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/qvx_data.h"
#include "model/repeat.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/chord_text.h"
#include "model/symbols/graphic.h"
#include "model/symbols/line_end_tracker.h"
#include "model/symbols/slide_symbol.h"
#include "model/symbols/slur_symbol.h"
#include "model/symbols/text_symbol.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/voice_snapshot.h"
#include "platform/core/msgbox.h"
#include "platform/ui/drag_data.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/mouse_loop.h"
#include "views/fret_view.h"
#include "views/pane_support.h"
#include "views/score_view.h"

namespace {
constexpr UINT kScoreMenu = 170, kEditMenu = 230;
// Submenu positions that go with kScoreMenu in PopupMenu; kEditPopup is the position inside
// kEditMenu.
constexpr int kShowTools = 0, kNoTools = 1, kTabClick = 2, kNoteClick = 3, kSymbolEdit = 7, kRepeatEdit = 8;
constexpr int kEditPopup = 1;
constexpr int kBarLineGrab = 20;   // logical units either side of a bar's right end
constexpr int kMinBandPixels = 10;  // a smaller graphic is not placed
constexpr CSize kChordSize{500, -500};
// Compared with a strict less-than, so a press 14 ticks from a loop marker grabs it and one 15
// ticks away does not.
constexpr int kLoopMarkerTicks = 15;

// A chord's event goes in at the insert position as a copy.
void InsertChordEvent(CQVX20Doc* doc, std::unique_ptr<CEvent2> event) {
  // An event without notes is dropped here, since the string and fret of the insertion are read
  // from its first note.
  if (!doc || !event || event->GetNoteCount() == 0) return;
  const CNote2* n = event->GetNoteAt(0);
  // The document gets only a plain pointer: this function still owns the event and frees it on
  // return. A negative fret is raised to 0 before it is passed on.
  doc->InsertNoteAt(n->GetString(), std::max(0, n->GetFret()), 0, CQVX20Doc::kInsertNote, event.get());
}

// The fixed bend shapes by amount 0-6.
constexpr int kBendFirst[7] = {0, 16, 32, 63, 63, 95, 127};
// Both tables are indexed by the amount that RunBendDialog returns, which is clamped to 0-6 to
// stay inside them. Amount 2, for example, passes 32 and 64 to GenerateBendCurve.
constexpr int kBendSecond[7] = {64, 64, 64, 64, 64, 32, 0};
}  // namespace

// ---- pure rules

std::int32_t CQVX20View::MakeSourceId(std::uint32_t pid, std::uint32_t serial) {
  // Linux process ids stay below 2^22: the id is unique per view among running programs.
  return static_cast<std::int32_t>(((pid & 0x3FFFFF) << 10) | (serial & 0x3FF));
}

// The device distance is mapped as the difference of two points, so the mapping's origin cancels
// out and only its scale counts. The result never falls below 1 or above 0xFFFF, which lets the
// caller store it in 16 bits. A bar of width 1920 dragged left by 2000 logical units would give
// -80 and is held at the minimum, 480 for EndBarLineDrag.
int CQVX20View::DraggedBarWidth(int width, int dxDevice, int zoom, int minWidth) {
  const CScoreMapping m{zoom, 0};
  const int dx = m.ToLogical(CPoint(dxDevice, 0)).x - m.ToLogical(CPoint(0, 0)).x;
  return std::clamp(width + dx, std::max(1, minWidth), 0xFFFF);
}

// Pure decision table for DropPayload, free of view state. The tests run in order: no editing or
// no usable format refuses, a chord depends only on the line it lands on, and selection data
// depends on whether it came from this same view and on Ctrl.
CQVX20View::DropDecision CQVX20View::DecideDrop(bool editing, bool chord, bool data, bool sameView, bool ctrl,
                                                int defaultEffect, int line) {
  if (!editing || (!chord && !data)) return {DropDecision::Refuse, DROPEFFECT_NONE};
  if (chord) {
    // The same range, -4 to 54, is used by DragOverAt to decide whether the caret follows the
    // drag. A chord dropped inside it becomes notes, and one dropped outside becomes a chord
    // symbol owned by the bar.
    const bool onLines = line >= -4 && line <= 54;
    return {onLines ? DropDecision::ChordNotes : DropDecision::ChordSymbol, DROPEFFECT_COPY};
  }
  // A plain drag inside one view is a move. Nothing is pasted at drop time: the dragging side
  // finishes it in DragSelection.
  if (sameView && !ctrl) return {DropDecision::LeaveToSource, DROPEFFECT_MOVE};
  // Reached only with Ctrl held, as the line before takes the other drops from the same view. With
  // a copy as default effect the drop falls through to Paste.
  if (sameView && (defaultEffect & DROPEFFECT_MOVE)) return {DropDecision::ReturnDefault, defaultEffect};
  return {DropDecision::Paste, DROPEFFECT_COPY};
}

// The id is made on first use and then kept for the life of the view, with 0 meaning not made yet.
// DragSelection stamps it into the dragged bytes and DropPayload compares it to tell a drop from
// this view apart from others. Process 1 with serial 1 gives (1 << 10) | 1 = 1025.
std::int32_t CQVX20View::GetSourceId() const {
  if (m_sourceId == 0) {
    static std::uint32_t serial = 0;
    m_sourceId = MakeSourceId(static_cast<std::uint32_t>(::getpid()), ++serial);
  }
  return m_sourceId;
}

// ---- helpers

CEvent2* CQVX20View::EventNear(CPoint logical, int string, int* track, int* index) {
  // Finds the event of the edited voice nearest to a point, on the track under that point. The
  // outputs are written only on success, so callers may preset them to -1. A string of -1 is
  // passed by callers that do not care which string has a note, and a returned event may still
  // lack a note on the requested string.
  CQVX20Doc* doc = GetSong();
  if (!doc) return nullptr;
  const int t = m_layout.TrackAtPoint(logical);
  auto* tab = dynamic_cast<CTabTrack*>(doc->GetTrack(t));
  if (!tab) return nullptr;
  int tick = m_layout.TickAtPoint(logical), i = -1;
  const int voice = doc->GetEditedVoice();
  doc->FindEventNearTick(tick, string, i, voice, t);
  const CEventList* list = tab->GetVoice(voice);
  // "Found" is an index inside the voice: the search reports 0 also for an event
  // without a note on the string.
  if (!list || i < 0 || i >= static_cast<int>(list->size())) return nullptr;
  CEvent2* e = (*list)[static_cast<std::size_t>(i)].get();
  if (!e) return nullptr;
  if (track) *track = t;
  if (index) *index = i;
  return e;
}

// Drops selected events and selected symbols together, then redraws the fretboard pane and the
// views, so that neither keeps showing the old selection.
void CQVX20View::ClearSelectionForClick() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  doc->ClearEventSelection(1);
  doc->ClearSymbolSelection();
  if (auto* pane = dynamic_cast<CFretView*>(doc->FindFretView())) pane->InvalidateFretboard();
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
}

// Works in device coordinates, unlike most hit tests here. Only selected symbols are asked, and
// the first one in selection order wins when handles overlap.
CQVXSymbol* CQVX20View::HandleHit(CPoint device) const {
  CQVX20Doc* doc = GetSong();
  if (!doc) return nullptr;
  for (CQVXSymbol* s : doc->GetSelectedSymbols())
    if (s->HitTestHandles(device) != -1) return s;
  return nullptr;
}

bool CQVX20View::HandledBySelect(UINT flags, CPoint device) {
  // A press on a handle of a selected symbol moves or resizes it, whatever the tool.
  if (!HandleHit(device)) return false;
  // The result is ignored on purpose: SelectClick repeats the same handle test first and consumes
  // the press there.
  SelectClick(flags, device);
  return true;
}

std::unique_ptr<CQVXSymbol> CQVX20View::ClonePrototype() {
  IEditorContext* editor = GetEditor();
  return editor ? editor->ClonePrototypeSymbol() : nullptr;
}

// Clearing comes first, so that exactly the note on the given string can end up marked even if the
// whole event was selected before.
void CQVX20View::SelectOnlyNote(CEvent2& e, int string) {
  for (int i = 0; i < e.GetNoteCount(); ++i) e.GetNoteAt(i)->SetSelected(0);
  e.SelectNoteOnString(1, string);
}

// ---- the select tool

bool CQVX20View::SelectClick(UINT flags, CPoint device) {
  // Returns true when the press is used up and false when a rubber band should follow. The order
  // of tests is the priority: handles, left margin, bar lines, a selected note, beams, then
  // symbols. Tests that need the old selection stand before the line that clears it.
  CQVX20Doc* doc = GetSong();
  if (!doc) return true;
  Relayout();
  // A symbol found by step 8 restarts the click once, so that its handles take the press.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass starts without a drag mode; only a grabbed bar line sets one before returning.
    m_drag = ScoreDrag::None;
    const CPoint p = m_layout.GetMapping().ToLogical(device);

    // Handles of selected symbols.
    if (CQVXSymbol* s = HandleHit(device)) {
      // The press counts as handled even when tracking reports no change, so a mere click on a
      // handle neither clears the selection nor starts a band.
      if (!s->Track(ToCWnd(this), device, TRUE, nullptr)) return true;
      // Tracking leaves the new device rectangle in the symbol's m_rect, and this call turns it
      // into a bar, a position and a size.
      MoveTrackedSymbols(*s, (flags & MK_CONTROL) != 0);
      return true;
    }
    const int tabPos = m_layout.TabPositionAtPoint(p);
    // The margin left of the bars.
    if (p.x < m_layout.GetBarsLeft() && tabPos >= 1 && tabPos <= 59) return true;
    // Bar lines.
    if (tabPos >= 1 && tabPos <= 59) {
      for (const CScoreLayout::Bar& b : m_layout.GetBars()) {
        // The grab zone is open at both ends: for a bar ending at 1000, x from 981 to 1019 grabs
        // it. The first match in layout order wins.
        if (std::abs(p.x - (b.x + b.width)) < kBarLineGrab) {
          m_drag = ScoreDrag::BarLine;
          m_grabbedBar = b.index;
          // The anchor stays in device units because EndBarLineDrag needs only the distance
          // travelled and has DraggedBarWidth scale it.
          m_dragAnchor = device;
          setCursor(Qt::SizeHorCursor);
          return true;
        }
      }
    }
    // A point above or below the strings is taken to the nearest outer string, so the value can be
    // used as a string index from 0 to 5.
    const int string = std::clamp(m_layout.StringAtPoint(p), 0, 5);
    // A press on a selected note drags the selection.
    if (tabPos >= 1 && tabPos <= 63) {
      if (CEvent2* e = EventNear(p, string, nullptr, nullptr)) {
        CNote2* n = e->FindNoteOnString(string);
        const auto& sel = doc->GetSelectedEvents();
        // Both marks must agree: the note's own flag and the event's place in the selection list.
        // A flag without a listed event would start a drag with no data for that note.
        if (n && n->GetSelected() && std::find(sel.begin(), sel.end(), e) != sel.end()) {
          // A click that does not move leaves the selection where it is.
          if (!(flags & MK_LBUTTON) || DragStarts(device)) DragSelection();
          // Returning here, whether or not a drag began, keeps the press from reaching the line
          // below that clears the selection.
          return true;
        }
      }
    }
    // Shift adds to the selection. This must come after the handle and note tests above, since
    // both work on what is still selected.
    if (!(flags & MK_SHIFT)) ClearSelectionForClick();
    // Beams and stem ends of the tablature staff.
    if (TrackBeamAt(p)) {
      doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
      doc->SetModifiedFlag();
      return true;
    }
    // Symbols of the bar under the point.
    const int barIndex = m_layout.BarAtPoint(p);
    if (CBarInfo2* bar = doc->GetBarAt(barIndex)) {
      // Symbol positions are relative to the bar, so the bar's start tick is taken off: a click at
      // tick 2000 in a bar starting at 1920 tests offset 80.
      const int offset = m_layout.TickAtPoint(p) - static_cast<int>(bar->GetStartTick());
      CQVXSymbol* found = nullptr;
      for (int t = 0; t < doc->GetTrackCount() && !found; ++t) {
        // The tab position is worked out again for each track, as the same point lies at a
        // different height relative to each staff.
        CObject* hit = bar->HitTest(CPoint(offset, m_layout.TabPositionAtPoint(p, t)), t);
        found = dynamic_cast<CQVXSymbol*>(hit);
        // A note or event under the point is no symbol to select here, so the search goes on with
        // the next track.
        if (dynamic_cast<CNote2*>(hit) || dynamic_cast<CEvent2*>(hit)) found = nullptr;
      }
      if (found) {
        doc->SelectSymbol(found, 0);
        // This has to paint at once; a queued update would leave the handle rectangle unset when
        // the next line tests it.
        repaint();  // the tracker rectangle comes from drawing
        // The second pass finds the symbol already selected and lets its handles track the press.
        // The pass check limits this to one restart.
        if (found->GetTrack() >= 0 && pass == 0 && found->HitTestHandles(device) != -1) continue;
        return true;
      }
    }
    break;
  }
  // The rubber band follows; a press that draws none picks the note (SelectNoteClick).
  return false;
}

// Picks a single note after a press that drew no band. SelectClick has already cleared the old
// selection unless Shift was held, so adding the event here either replaces or extends it.
void CQVX20View::SelectNoteClick(CPoint device) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  // The click is also where a paste goes: it puts the insert position there as a note-entry
  // click does (this tool keeps the caret hidden).
  if (const int track = m_layout.TrackAtPoint(p); track >= 0 && p.x >= m_layout.GetBarsLeft()) {
    m_caretTrack = track;
    if (track != doc->GetCurrentTrackIndex()) doc->SetCurrentTrack(track);
    m_caretString = std::clamp(m_layout.StringAtPoint(p), 0, 5);
    bool found = false;
    int index = -1;
    doc->SetInsertTick(ClickedInsertTick(p, track, &found, &index));
    // Read back from the document, so that the caret agrees with the insert position it actually
    // holds.
    m_caretTick = doc->GetInsertTick();
  }
  const int tabPos = m_layout.TabPositionAtPoint(p);
  // The insert position has been moved by now: a click off the staff still sets where a paste
  // goes, but selects no note.
  if (tabPos < 1 || tabPos > 63) return;
  const int string = std::clamp(m_layout.StringAtPoint(p), 0, 5);
  CEvent2* e = EventNear(p, string, nullptr, nullptr);
  CNote2* n = e ? e->FindNoteOnString(string) : nullptr;
  if (!n) return;
  n->Play(TRUE);
  e->SelectNoteOnString(1, string);
  doc->AddToEventSelection(e);
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
}

// Turns the device rectangle left by tracking into model units. It goes from device to logical
// units for the bar and track, and then through RectToTicks for the position. The bar and track
// are those under the rectangle's top left corner, so a symbol can change bar and track in one
// drag.
void CQVX20View::MoveTrackedSymbols(CQVXSymbol& tracked, bool copy) {
  CQVX20Doc* doc = GetSong();
  CRect r = tracked.m_rect;
  // A resize past the opposite edge leaves a rectangle with swapped sides; without this the width
  // and height would be negative and the corner wrong.
  r.NormalizeRect();
  // The position is taken from the left edge, so this makes it the middle of the tracked
  // rectangle: left 100 and width 10 give 105.
  if (dynamic_cast<CQVXFinger*>(&tracked)) r.OffsetRect(r.Width() / 2, 0);
  if (dynamic_cast<CQVXSlur*>(&tracked)) r.DeflateRect(0, 1);
  const CScoreMapping& m = m_layout.GetMapping();
  CRect l(m.ToLogical(r.TopLeft()), m.ToLogical(r.BottomRight()));
  // A corner that lies on no track is counted to track 0.
  const int track = std::max(0, m_layout.TrackAtPoint(l.TopLeft()));
  CBarInfo2* bar = doc->GetBarAt(m_layout.BarAtPoint(l.TopLeft()));
  // Dropped outside the bars, the symbols keep their stored position and owner.
  if (!bar) return;
  const CRect b = m_layout.RectToTicks(l, false, false);
  auto place = [&](CQVXSymbol& s) {
    // Placement mode 1 keeps its size in logical units; the other modes use the units of
    // RectToTicks. Mixing them up would change the size of the symbol with each move.
    s.SetSize(s.GetPlacementMode() == 1 ? CSize(l.Width(), l.Height()) : CSize(b.Width(), b.Height()));
    // Bar positions count from the bar, the symbol's owner.
    s.SetPosition(b.left, b.top, FALSE);
    s.SetTrack(static_cast<std::uint8_t>(track));
  };
  // Ctrl copies only the first selected symbol, while a move handles the whole selection.
  if (copy) {
    CQVXSymbol* first = doc->GetSelectedSymbols().empty() ? &tracked : doc->GetSelectedSymbols().front();
    std::unique_ptr<CQVXSymbol> c = CreateSymbolByType(first->GetType());
    if (!c) return;
    c->CopyFrom(*first);
    // The owner is set before the bar takes the symbol over. After the move c is empty, so the
    // rest goes through the pointer that AddSymbol returns, which is null if the bar did not take
    // it.
    c->SetOwner(bar);
    CQVXSymbol* added = bar->AddSymbol(std::move(c));
    if (!added) return;
    place(*added);
    doc->ClearSymbolSelection();
    doc->SelectSymbol(added, 0);
  } else {
    // The loop runs over a copy of the list, so a change to the selection while a symbol changes
    // owner cannot upset the iteration.
    for (CQVXSymbol* s : std::vector<CQVXSymbol*>(doc->GetSelectedSymbols())) {
      auto* owner = dynamic_cast<CBarInfo2*>(s->GetOwner());
      if (owner && owner != bar) {
        // Ownership passes through this pointer from the old bar to the new one. A symbol already
        // in the target bar, or owned by something other than a bar, skips the transfer.
        std::unique_ptr<CQVXSymbol> moved = owner->RemoveSymbol(s);
        if (moved) {
          moved->SetOwner(bar);
          bar->AddSymbol(std::move(moved));
        }
      }
      place(*s);
    }
  }
  doc->SetModifiedFlag();
  Invalidate();
}

bool CQVX20View::DragStarts(CPoint device) {
  // The drag begins once the pointer leaves the press or stays down a while.
  bool start = false;
  // Catches a press held still, which produces no move events. The timer and the flag are both
  // local and the loop ends before they go out of scope, so the captured reference stays valid.
  QTimer delay;
  delay.setSingleShot(true);
  QObject::connect(&delay, &QTimer::timeout, [&start] {
    start = true;
    CancelMouseLoop();
  });
  delay.start(QApplication::startDragTime());
  const int distance = QApplication::startDragDistance();
  RunMouseLoop(this, [&](const MouseLoopEvent& e) {
    if (e.kind != MouseLoopEvent::Move || start) return;
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4
    // down begins the drag. A release before that ends the loop with start still false.
    if (std::abs(e.point.x - device.x) + std::abs(e.point.y - device.y) < distance) return;
    start = true;
    CancelMouseLoop();
  });
  return start;
}

// Runs the whole drag from the source side. A drop in this same view happens inside DoDragDrop,
// where DropPayload only sets m_movePending; the notes are moved here afterwards, once the drag is
// over. Where they go was set by DragOverAt, which keeps the insert position under the pointer.
void CQVX20View::DragSelection() {
  CQVX20Doc* doc = GetSong();
  auto& events = doc->GetSelectedEvents();
  // The lowest selected track is the base: no row of the selection falls above it.
  int base = 0;
  if (!events.empty()) {
    base = events.front()->GetTrackIndex();
    for (const CEvent2* e : events) base = std::min(base, e->GetTrackIndex());
  }
  const std::vector<std::uint8_t> bytes = doc->WriteSelectionData(GetSourceId(), std::max(0, base));
  // Tells DropPayload, which is called while DoDragDrop is running, that the data comes from a
  // live drag of this view.
  m_dragging = true;
  const int effect = DoDragDrop(this, "QVX_DATA", bytes, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  m_dragging = false;
  // Both conditions are needed. A target elsewhere may also answer with a move, but then
  // m_movePending is unset and the notes here stay.
  if (effect == DROPEFFECT_MOVE && m_movePending) {
    // The notes move through the copy buffer; a paste declined or cut short puts them back.
    // Symbols do not travel with a paste: they stay where they are.
    CVoiceSnapshot before(*doc);
    // The order matters: the snapshot is taken first, the copy is made while the notes still
    // exist, and only then are they deleted and pasted at the insert position.
    doc->OnEditCopy();
    // Deselecting the symbols keeps the delete on the next line from taking them along with the
    // notes.
    doc->ClearSymbolSelection();
    doc->OnEditDelete();
    if (!doc->PasteData(nullptr)) {
      before.Restore(*doc);
      doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
    }
  }
  m_movePending = false;
}

// Looks for the nearest event on whatever string and needs it to belong to a beam group. The group
// itself decides whether the point hits one of its parts and runs the drag; false lets SelectClick
// go on to the symbols.
bool CQVX20View::TrackBeamAt(CPoint logical) {
  CQVX20Doc* doc = GetSong();
  int track = -1;
  CEvent2* e = EventNear(logical, -1, &track, nullptr);
  auto* tab = e ? dynamic_cast<CTabTrack*>(doc->GetTrack(track)) : nullptr;
  const CEventList* voice = tab ? tab->GetVoice(doc->GetEditedVoice()) : nullptr;
  CBeamGroup* group = voice ? e->FindBeamGroup(*voice) : nullptr;
  if (!group) return false;
  CClientDC dc(this);
  // The group is given a logical point, so the device context needs the view's mapping set up
  // first.
  OnPrepareDC(&dc, nullptr);
  return group->TrackDrag(this, &dc, logical) != CBeamGroup::hitNothing;
}

void CQVX20View::PointToTickAndLine(CPoint logical, int* tick, int* line) const {
  if (tick) *tick = m_layout.TickAtPoint(logical);
  if (line) *line = m_layout.TabPositionAtPoint(logical, -1);
}

// Lets the user drag the end of a line whose start stays at the press. The output is written only
// when tracking succeeds.
bool CQVX20View::TrackLineEnd(CPoint deviceStart, CPoint* deviceEnd) {
  CLineEndTracker tracker;
  tracker.m_ptStart = tracker.m_ptEnd = deviceStart;
  if (!tracker.Track(CLineEndTracker::kHitEnd, ToCWnd(this), deviceStart.x, deviceStart.y)) return false;
  if (deviceEnd) *deviceEnd = tracker.m_ptEnd;
  return true;
}

// ---- the symbol, mark and effect tools

void CQVX20View::PlaceSymbolClick(UINT flags, CPoint device) {
  // A press on a handle of a selected symbol is used up by the select tool first. Otherwise a copy
  // of the editor's prototype is sized, given to the bar under the click and left as the only
  // selected symbol. Graphics and texts may take their size from a rubber band; other kinds keep
  // the size of the prototype.
  CQVX20Doc* doc = GetSong();
  if (!doc || HandledBySelect(flags, device)) return;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int track = std::max(0, m_layout.TrackAtPoint(p));
  const int tabPos = m_layout.TabPositionAtPoint(p, -1);
  CBarInfo2* bar = doc->GetBarAt(m_layout.BarAtPoint(p));
  if (!bar) return;
  // The position comes from the press itself, not from the band drawn afterwards, and counts from
  // the start of the bar.
  const int x = m_layout.TickAtPoint(p) - static_cast<int>(bar->GetStartTick());
  std::unique_ptr<CQVXSymbol> s = ClonePrototype();
  if (!s) return;
  s->SetDocument(doc);
  if (dynamic_cast<CQVXGraphic*>(s.get()) || dynamic_cast<CQVXText*>(s.get())) {
    // Tested inside the graphic and text branch, so a chord gets its fixed size and no rubber
    // band.
    if (dynamic_cast<CQVXChord*>(s.get())) {
      s->SetSize(kChordSize);
    } else if (s->TrackRubberBand(ToCWnd(this), device, TRUE)) {
      CRect r = s->m_rect;
      r.NormalizeRect();
      // Only a band small in both directions is given up: 5 by 5 pixels places nothing, while 5 by
      // 40 is kept. If tracking reports no band at all, the symbol is placed with the size it
      // already has.
      if (r.Width() < kMinBandPixels && r.Height() < kMinBandPixels) return;
      const CScoreMapping& m = m_layout.GetMapping();
      CRect l(m.ToLogical(r.TopLeft()), m.ToLogical(r.BottomRight()));
      if (auto* text = dynamic_cast<CQVXText*>(s.get())) {
        // The font defaults and the size are set before the properties open, so that the dialog
        // starts from them.
        text->LoadFontDefaults();
        text->SetSize(CSize(l.Width(), l.Height()));
        text->EditProperties(0, 0, ToCWnd(this));
      } else {
        const CRect b = m_layout.RectToTicks(l, false, false);
        // Graphics take their size in the units of RectToTicks, whereas the text above keeps
        // logical units.
        s->SetSize(CSize(b.Width(), b.Height()));
      }
    }
  }
  s->SetPosition(x, tabPos, FALSE);
  s->SetTrack(static_cast<std::uint8_t>(track));
  s->SetOwner(bar);
  // Position, track and owner must be set by now, and this is the last use of s: the next line
  // hands the symbol to the bar.
  s->OnPlaced();
  CQVXSymbol* placed = bar->AddSymbol(std::move(s));
  if (!placed) return;
  doc->ClearSymbolSelection();
  doc->SelectSymbol(placed, 0);
  doc->SetModifiedFlag();
  Invalidate();
}

void CQVX20View::MarkEventClick(UINT, CPoint device) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  Relayout();
  CPoint p = m_layout.GetMapping().ToLogical(device);
  const int track = m_layout.TrackAtPoint(p);
  const int string = std::clamp(m_layout.StringAtPoint(p), 0, 5);
  int tick = m_layout.TickAtPoint(p);
  // String -1 accepts an event whichever strings carry its notes, since the mark belongs to the
  // event and not to a note.
  CEvent2* e = EventNear(p, -1, nullptr, nullptr);
  (void)string;
  if (!e) return;
  std::unique_ptr<CQVXSymbol> s = ClonePrototype();
  if (!s) return;
  const int stem = e->GetStemLength(FALSE);
  // The mark sits at the stem's end but never above -10: a stem of -35 gives -35, while -5 or 20
  // gives -10. A chord text uses the track's chord name height instead.
  int y = stem <= -10 ? stem : -10;
  if (dynamic_cast<CQVXChordText*>(s.get()))
    if (CTrackBase* t = doc->GetTrack(track)) y = t->GetChordNameHeight();
  // The nearest event may start after the click. Raising the tick to its start keeps the offset
  // from going negative: a click at 470 for an event at 480 gives offset 0.
  tick = std::max(tick, static_cast<int>(e->GetStartTick()));
  s->SetPosition(tick - static_cast<int>(e->GetStartTick()), y, FALSE);
  s->EditProperties(tick, y, ToCWnd(this));
  if (!e->AddSymbol(std::move(s))) return;
  doc->SetModifiedFlag();
  Invalidate();
}

// Attaches an effect to the note on the clicked string, in one of four ways. Tool 7 changes the
// note itself, a slur goes through the track's link toggle, a bend asks for its amount and writes
// a curve, and other symbols are simply added to the note.
void CQVX20View::NoteEffectClick(UINT flags, CPoint device) {
  CQVX20Doc* doc = GetSong();
  if (!doc || HandledBySelect(flags, device)) return;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int string = std::clamp(m_layout.StringAtPoint(p), 0, 5);
  int track = -1, index = -1;
  // The nearest event can come back without a note on this string, which is why the note is looked
  // up separately and its absence reported.
  CEvent2* e = EventNear(p, string, &track, &index);
  if (!e) return;
  CNote2* n = e->FindNoteOnString(string);
  if (!n) {
    AfxMessageBox("No note could be found to add the symbol.", MB_ICONINFORMATION);
    return;
  }
  doc->ClearSymbolSelection();
  if (GetToolKind() == 7) {
    // A mark changes the note itself; no symbol is made.
    if (IEditorContext* editor = GetEditor()) n->ApplyMarkCommand(static_cast<int>(editor->GetMarkCommand()), 1);
    doc->SelectSymbol(&n->GetFingering(CString()), 0);
    doc->SetModifiedFlag();
    Invalidate();
    return;
  }
  std::unique_ptr<CQVXSymbol> s = ClonePrototype();
  if (!s) return;
  if (dynamic_cast<CQVXSlur*>(s.get())) {
    const int length = e->GetDuration();
    // The slur spans the event's duration in ticks and is 6 high below 120 ticks, 10 from there
    // on.
    s->SetSize(CSize(length, length < 120 ? 6 : 10));
    CTrackBase* t = doc->GetTrack(track);
    // The toggle runs before the note's kind is read, because the kind it leaves behind decides
    // whether a mark is wanted. If it changes nothing, the cloned symbol is dropped.
    if (!t || !t->ToggleSlur(doc->GetEditedVoice(), index, string)) return;
    // The mark follows the link: one mark while a link leads on from the note, none once
    // the toggle has undone or cut it.
    const auto kind = static_cast<LinkKind>(n->GetKind());
    const bool linked = kind == LinkKind::TieStart || kind == LinkKind::TieMiddle || kind == LinkKind::HammerOnUp ||
                        kind == LinkKind::HammerOnDown || kind == LinkKind::SlurStart || kind == LinkKind::SlurMiddle;
    // The marks are gathered first and removed in a second loop, since removing them while walking
    // the note's own symbol list would disturb that walk.
    std::vector<CQVXSymbol*> marks;
    for (const auto& m : n->GetSymbols())
      if (dynamic_cast<CQVXSlur*>(m.get())) marks.push_back(m.get());
    if (!linked)
      for (CQVXSymbol* m : marks) n->RemoveSymbol(m);
    // Only a linked note without a mark goes on to AddSymbol. A link that was undone has just lost
    // its marks, and one that already has a mark must not get a second.
    if (!linked || !marks.empty()) {
      doc->SetModifiedFlag();
      Invalidate();
      return;
    }
  } else if (auto* bend = dynamic_cast<CQVXBendSymbol*>(s.get())) {
    const int a = RunBendDialog();
    // A negative amount means the dialog was cancelled; neither the note nor its curve has been
    // touched yet.
    if (a < 0) return;
    bend->SetCharCode(static_cast<std::uint8_t>(a));
    // The question is asked only if the note already has a curve. Answering no keeps that curve,
    // but the bend symbol is still added below.
    const bool had = n->GetBendCurve().HasPoints() != FALSE;
    if (!had || AskReplaceBend()) n->GenerateBendCurve(bend->GetBendKind(), kBendFirst[a], kBendSecond[a]);
    // Frets from 10 up have two digits, so the symbol starts further to the right.
    if (n->GetFret() > 9) bend->SetPosition(15, -15, FALSE);
    // Half the event's duration: 480 ticks give a width of 240.
    bend->SetSize(CSize(static_cast<int>(e->GetDuration() * 0.5), 0));
  }
  if (!n->AddSymbol(std::move(s))) return;
  doc->SetModifiedFlag();
  Invalidate();
}

int CQVX20View::RunBendDialog() {
  CBendSymbolDlg dlg(this);
  if (dlg.DoModal() != IDOK) return -1;
  return std::clamp<int>(dlg.m_amount, 0, 6);
}

bool CQVX20View::AskReplaceBend() {
  return AfxMessageBox("Do you want to replace the current bend?", MB_YESNO) == IDYES;
}

// ---- bar lines

void CQVX20View::EndBarLineDrag(CPoint device) {
  CQVX20Doc* doc = GetSong();
  m_drag = ScoreDrag::None;
  unsetCursor();
  // The bar is looked up again by its index and may be gone by the time of release; the drag mode
  // and cursor have been reset before that check.
  CBarInfo2* bar = doc ? doc->GetBarAt(m_grabbedBar) : nullptr;
  if (!bar) return;
  // The bar stays wider than its time signature and bar lines.
  const int minWidth = 480;
  // The cast loses nothing, as DraggedBarWidth keeps its result within 16 bits.
  bar->SetWidth(static_cast<std::uint16_t>(DraggedBarWidth(bar->GetWidth(), device.x - m_dragAnchor.x, m_zoom, minWidth)));
  doc->SetModifiedFlag();
  Invalidate();
}

// ---- loop markers and play ranges

bool CQVX20View::LoopMarkerPress(UINT flags, CPoint device) {
  CQVX20Doc* doc = GetSong();
  // Markers can be dragged only outside edit mode. False leaves the press to the caller's other
  // handling.
  if (!doc || doc->IsEditing()) return false;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  if (!doc->GetSelectedEvents().empty())
    if (auto* pane = dynamic_cast<CFretView*>(doc->FindFretView())) pane->InvalidateFretboard();
  CQVXRepeat* loop = doc->GetCurrentLoop();
  if (!doc->IsLoopPlay() || !loop) return false;
  const int tick = m_layout.TickAtPoint(p);
  const bool ctrl = (flags & MK_CONTROL) != 0;
  ScoreDrag mode = ScoreDrag::None;
  // The start marker is tested first and wins where both are in reach: in a loop from 100 to 110,
  // a press at 108 takes the start.
  if (std::abs(tick - loop->GetStart()) < kLoopMarkerTicks) mode = ScoreDrag::LoopStart;
  else if (std::abs(tick - loop->GetEnd()) < kLoopMarkerTicks) mode = ScoreDrag::LoopEnd;
  if (mode != ScoreDrag::None && !ctrl) {
    AfxMessageBox("To change the repeat settings you must hold down the 'Ctrl' key");
    // The press is used up although nothing is dragged, so that it does not also start another
    // action after the message.
    return true;
  }
  if (mode == ScoreDrag::None) {
    if (!ctrl) return false;
    // Ctrl away from both markers begins a new loop: the press becomes the start and the drag then
    // sets the end.
    loop->SetStart(tick);
    mode = ScoreDrag::LoopEnd;
  }
  m_drag = mode;
  setCursor(Qt::SizeHorCursor);
  // The guide line follows the drag in device units; EndLoopMarkerDrag sets it back to kNoGuide.
  m_guideX = device.x;
  update();
  return true;
}

void CQVX20View::EndLoopMarkerDrag(CPoint device) {
  CQVX20Doc* doc = GetSong();
  // The mode is saved before it is cleared, since it tells below which marker was moved.
  const ScoreDrag mode = m_drag;
  m_drag = ScoreDrag::None;
  m_guideX = kNoGuide;
  unsetCursor();
  CQVXRepeat* loop = doc ? doc->GetCurrentLoop() : nullptr;
  if (!loop) return;
  Relayout();
  const int tick = m_layout.TickAtPoint(m_layout.GetMapping().ToLogical(device));
  if (mode == ScoreDrag::LoopStart) loop->SetStart(tick);
  else loop->SetEnd(tick);
  // A marker dragged past the other one swaps them.
  if (loop->GetStart() > loop->GetEnd()) {
    // Both values are read before either is written. A start dragged to 900 past an end at 500
    // becomes the loop from 500 to 900.
    const int start = loop->GetEnd(), end = loop->GetStart();
    loop->SetStart(start);
    loop->SetEnd(end);
  }
  SelectPlayRegion(loop->GetStart(), 0, loop->GetEnd(), 60, false);
  doc->SetLoopPlay(true);
  doc->SetModifiedFlag();
  Invalidate();
}

void CQVX20View::SelectPlayRange(const CRect& r) {
  CQVX20Doc* doc = GetSong();
  // A band of at most 10 pixels in both directions is taken as a click and selects nothing.
  if (!doc || (r.Width() <= kMinBandPixels && r.Height() <= kMinBandPixels)) return;
  Relayout();
  const CScoreMapping& m = m_layout.GetMapping();
  doc->PreparePlayback();
  SelectPlayRegion(m_layout.TickAtPoint(m.ToLogical(r.TopLeft())), 0, m_layout.TickAtPoint(m.ToLogical(r.BottomRight())),
                   62, true);
  Invalidate();
}

// ---- the right button

void CQVX20View::PopupMenu(UINT menu, int index, QPoint screen, bool viewOwned) {
  IEditorContext* editor = GetEditor();
  if (!editor) return;
  // With viewOwned the view itself is passed as an extra command target beside the editor's own;
  // the other menus go only to the editor's target.
  TrackPopupMenu(menu, index, screen, editor->GetPopupTarget(), viewOwned ? static_cast<CCmdTarget*>(this) : nullptr);
}

// Tries its cases in order: handles of a selected symbol, the selection band, a note, the time
// signature, then an empty place with tool 0. What none of them takes is left to the context menu
// event that follows the press.
void CQVX20View::OnRButtonDown(UINT flags, CPoint device) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  // Kept for OnMeasure, which runs later from the menu and must find the bar that was clicked.
  m_rightClick = device;
  if (device.x < 30) return;
  Relayout();
  const QPoint screen = mapToGlobal(QPoint(device.x, device.y));
  // Makes contextMenuEvent swallow the event belonging to this same press, so that no second menu
  // opens. Each later path that leaves the press unused sets it back to false.
  m_handledRight = true;
  for (CQVXSymbol* s : doc->GetSelectedSymbols()) {
    if (s->HitTestHandles(device) == -1) continue;
    // Read by the update handler of EditSymbol to choose the item's text, so it has to be set
    // before the menu opens and cleared after it.
    m_flipText = dynamic_cast<CQVXSlur*>(s) || dynamic_cast<CQVXSlideSymbol*>(s);
    PopupMenu(kScoreMenu, kSymbolEdit, screen, true);
    m_flipText = false;
    return;
  }
  CRect band = m_tracker.m_rect;
  band.NormalizeRect();
  if (!band.IsRectEmpty() && band.PtInRect(device)) {
    if (doc->IsEditing()) {
      // One selected symbol gets the symbol menu; with none or several, the band offers the edit
      // menu.
      if (doc->GetSelectedSymbols().size() == 1) {
        PopupMenu(kScoreMenu, kSymbolEdit, screen, true);
        doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
      } else {
        PopupMenu(kEditMenu, kEditPopup, screen, true);
      }
    } else {
      PopupMenu(kScoreMenu, kRepeatEdit, screen, false);
    }
    return;
  }
  if (!doc->IsEditing()) {
    m_handledRight = false;
    return;
  }
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int tabPos = m_layout.TabPositionAtPoint(p);
  const int string = std::clamp(m_layout.StringAtPoint(p), 0, 5);
  const int barIndex = m_layout.BarAtPoint(p);
  // The string and the current bar are taken over even if the press turns out to lie off the
  // staff, so commands chosen from the context menu act on the clicked bar.
  m_caretString = string;
  doc->SetCurrentBar(barIndex);
  if (tabPos < 1 || tabPos > 63) {
    m_handledRight = false;
    return;
  }
  int track = -1;
  if (CEvent2* e = EventNear(p, string, &track, nullptr); e && e->FindNoteOnString(string)) {
    CNote2* n = e->FindNoteOnString(string);
    // The note is remembered by serial and not by pointer. GetEditedNote looks it up each time, so
    // a note deleted meanwhile cannot be reached through a dangling pointer.
    m_editedNoteSerial = n->GetSerial();
    // Shift passes 0 and keeps the earlier selection; without it this event replaces the
    // selection.
    doc->SelectEvent(e, (flags & MK_SHIFT) ? 0 : 1);
    // Only the clicked note of the event is marked.
    SelectOnlyNote(*e, string);
    if (GetToolKind() == 7) {
      if (IEditorContext* editor = GetEditor()) {
        // The right button passes 0 as the second argument, where the left button passes 1 in
        // NoteEffectClick.
        n->ApplyMarkCommand(static_cast<int>(editor->GetMarkCommand()), 0);
        editor->PreviewNote(n);
      }
      doc->SetModifiedFlag();
      Invalidate();
      return;
    }
    // The insert position and caret move to the event before the menu opens, because its commands,
    // such as ChangeNote, insert at that place and string.
    doc->SetInsertTick(static_cast<int>(e->GetStartTick()));
    SetCaret(string, static_cast<int>(e->GetStartTick()), track, false);
    Invalidate();
    PopupMenu(kScoreMenu, kNoteClick, screen, false);
    Invalidate();
    return;
  }
  CBarInfo2* bar = doc->GetBarAt(barIndex);
  int preceding = 0;
  // Called again for its second output, the width of the bars before this one. With bars starting
  // at 300 and 1000 units before, a click at 1340 lies 40 units into the bar.
  m_layout.BarAtPoint(p, &preceding);
  if (bar && bar->IsInTimeSignature(p.x - m_layout.GetBarsLeft() - preceding)) {
    EditBar(barIndex, true);
    return;
  }
  if (GetToolKind() == 0) {
    // No event has a note here, so the click is snapped to the grid of the current note duration
    // inside this bar.
    const int tick = m_layout.SnapTickToGrid(m_layout.TickAtPoint(p), GetNoteDuration(), barIndex);
    doc->SetInsertTick(tick);
    if (ISongWindow* window = GetSongWindow(); window && bar)
      window->SetStatusText(bar->FormatPosition(static_cast<std::uint32_t>(std::max(tick, 0))), 1);
    SetCaret(string, tick, m_caretTrack, true);
    const int fret = PickFret(QCursor::pos());
    // The picked fret is taken as it is: no two-digit entry.
    if (fret >= 0 && fret <= 24) doc->InsertNoteAt(string, fret, 0, 0, nullptr);
    doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
    return;
  }
  m_handledRight = false;
}

int CQVX20View::PickFret(QPoint screen) {
  CFretPickerDlg dlg(this);
  dlg.SetPosition(screen);
  dlg.DoModal();
  return dlg.GetFret();
}

// Opens the bar sheet on a live bar and, unless it returns 0, brings the song back in line with
// the edited bar.
void CQVX20View::EditBar(int barIndex, bool timeSignature) {
  CQVX20Doc* doc = GetSong();
  CBarInfo2* bar = doc ? doc->GetBarAt(barIndex) : nullptr;
  if (!bar) return;
  // The first visible bar is saved and put back, so that the score does not scroll away while the
  // sheet is open or the bars are rebuilt.
  const int first = m_firstVisibleBar;
  // Edit Barlines opens on the bar lines; a click on the time signature opens on it.
  std::unique_ptr<CBarPropSheet> owned = timeSignature
                                             ? std::make_unique<CBarPropSheet>("Change Bar Information", nullptr, 1)
                                             : std::make_unique<CBarPropSheet>(nullptr);
  CBarPropSheet& sheet = *owned;
  sheet.SetBar(bar);
  if (sheet.DoModal() != 0) {
    // The bar starts come first, as a changed bar moves those after it; rests and beams are then
    // redone from the edited bar to the last one.
    doc->RecomputeBarStarts();
    for (int b = barIndex; b < doc->GetBarCount(); ++b) doc->FillRestsAndBeam(-1, b, 1);
  }
  m_firstVisibleBar = first;
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20View::OnContextMenu(CPoint client, bool keyboard) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  // A keyboard request has no useful pointer position, so the menu opens at the caret.
  if (keyboard) client = CPoint(m_caretPos.x, m_caretPos.y);
  const QPoint screen = mapToGlobal(QPoint(client.x, client.y));
  CRect band = m_tracker.m_rect;
  band.NormalizeRect();
  // The press inside the selection band has already had its menu in OnRButtonDown.
  if (!band.IsRectEmpty() && band.PtInRect(client)) return;
  if (client.x < 40) {
    Relayout();
    const int track = m_layout.TrackAtPoint(m_layout.GetMapping().ToLogical(client));
    if (track >= 0) {
      // The menu at the left edge is about a track, so the clicked track becomes current before
      // the menu opens.
      doc->SetCurrentTrack(track);
      m_caretTrack = track;
    }
    PopupMenu(kScoreMenu, kTabClick, screen, false);
    return;
  }
  // With tool 7 the right button applies a mark, so no general menu is shown.
  if (GetToolKind() == 7) return;
  PopupMenu(kScoreMenu, doc->IsEditing() ? kShowTools : kNoTools, screen, false);
}

// ---- commands

void CQVX20View::RegisterEditCommands() {
  setAcceptDrops(true);
  // A static initialiser runs once, so the hook is installed a single time however many views
  // register their commands.
  static const bool hooked = (CQVXChord::SetInsertHook(&InsertChordEvent), true);
  (void)hooked;
  m_commandMap.On(cmd::EditBarlines, [this] {
    if (CQVX20Doc* doc = GetSong()) EditBar(doc->GetCurrentBar(), false);
  });
  m_commandMap.On(cmd::EditNote, [this] { OnEditNote(); });
  m_commandMap.On(cmd::DeleteMeasure, [this] { OnMeasure(false); });
  m_commandMap.On(cmd::InsertMeasure, [this] { OnMeasure(true); });
  m_commandMap.On(cmd::ChangeNote, [this] {
    CQVX20Doc* doc = GetSong();
    if (!doc) return;
    const int fret = PickFret(QCursor::pos() - QPoint(5, 10));
    // Any fret outside 0-24 inserts nothing, but the views are still refreshed.
    if (fret >= 0 && fret <= 24) doc->InsertNoteAt(m_caretString, fret, 0, 0, nullptr);
    doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  });
  m_commandMap.On(cmd::EditSymbol, [this] {
    CQVX20Doc* doc = GetSong();
    if (!doc || doc->GetSelectedSymbols().empty()) return;
    const int first = m_firstVisibleBar;
    doc->GetSelectedSymbols().front()->EditProperties(0, 0, ToCWnd(this));
    m_firstVisibleBar = first;
    doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  });
  m_commandMap.OnUpdate(cmd::EditSymbol, [this](CCmdUI& ui) {
    // m_flipText is true only while OnRButtonDown shows the menu for a slur or slide symbol.
    ui.SetText(m_flipText ? "Fli&p Symbol" : "Edit...");
    ui.Enable(true);
  });
  m_commandMap.On(cmd::KeySignature, [this] {
    CQVX20Doc* doc = GetSong();
    if (!doc) return;
    CKeySignatureDlg dlg(nullptr);
    // The dialog edits its own copy, so cancelling leaves the bar's key as it was.
    if (const CKeySignature* k = doc->GetBarKeySignature(doc->GetCurrentBar())) dlg.m_key.CopyFrom(*k);
    if (dlg.DoModal() != IDOK) return;
    // The key is stored on the bar first and then applied from there.
    doc->SetKeySignatureAt(&dlg.m_key, doc->GetCurrentBar());
    doc->ApplyKeySignature(nullptr, doc->GetCurrentBar(), -1);
    doc->SetModifiedFlag();
    Invalidate();
  });
  m_commandMap.On(cmd::Enharmonic, [this] {
    CNote2* note = EditedNoteIfSelected();
    if (!note) return;
    note->RespellEnharmonic();
    // A respelled note can sit at another staff height, so the stem of its event is worked out
    // afresh.
    if (CEvent2* e = note->GetEvent()) e->ResetNotationStem();
    if (CQVX20Doc* doc = GetSong()) doc->SetModifiedFlag();
    Invalidate();
  });
  m_commandMap.On(cmd::SaveRepeat, [this] {
    CQVX20Doc* doc = GetSong();
    if (!doc) return;
    CLoopEditorDlg dlg(this);
    dlg.m_loop.SetStart(-1);
    dlg.m_loop.SetEnd(479);
    if (dlg.DoModal() != IDOK) return;
    auto loop = std::make_unique<CQVXRepeat>(doc);
    // The dialog's loop is a local object; its values are copied into a new one that the document
    // then owns.
    loop->CopyFrom(dlg.m_loop);
    doc->AddLoop(std::move(loop));
    doc->SetModifiedFlag();
    doc->UpdateAllViews(this, UpdateHint::Loops);
  });
  m_commandMap.On(cmd::AutoStrum, [this] {
    CQVX20Doc* doc = GetSong();
    if (CBarInfo2* b = doc ? doc->GetBarAt(doc->GetCurrentBar()) : nullptr) {
      b->AutoStrum(doc->GetCurrentTrackIndex(), 2, 0);
      doc->SetModifiedFlag();
      Invalidate();
    }
  });
  m_commandMap.On(cmd::Shuffle, [this] {
    CQVX20Doc* doc = GetSong();
    if (!doc) return;
    // Shuffle covers the caret's track in every bar, while AutoStrum above touches only the
    // current bar and track.
    for (int b = 0; b < doc->GetBarCount(); ++b) doc->GetBarAt(b)->Shuffle(66, 0, m_caretTrack);
    doc->SetModifiedFlag();
    Invalidate();
  });
  m_commandMap.On(cmd::ResetStems, [this] {
    CQVX20Doc* doc = GetSong();
    CTrackBase* t = doc ? doc->GetCurrentTrack() : nullptr;
    if (!t) return;
    t->AutoBeam(doc->GetCurrentBar(), 0);
    t->AutoBeam(doc->GetCurrentBar(), 1);
    doc->SetModifiedFlag();
    Invalidate();
  });
  // Playing one repeat is not offered.
  m_commandMap.On(cmd::PlayOneRepeat, [] {});
  m_commandMap.OnUpdate(cmd::PlayOneRepeat, [](CCmdUI& ui) { ui.Enable(false); });
  // Fretboard diagrams are placed on pages only.
  m_commandMap.OnUpdate(cmd::FretboardDiagram, [](CCmdUI& ui) { ui.Enable(false); });
}

CNote2* CQVX20View::GetEditedNote() const { return CNote2::FromSerial(m_editedNoteSerial); }

// Commands use this so that they act on the remembered note only while its event is still
// selected. A note that is gone, has no event or has been deselected gives null.
CNote2* CQVX20View::EditedNoteIfSelected() const {
  CQVX20Doc* doc = GetSong();
  CNote2* note = GetEditedNote();
  if (!doc || !note || !note->GetEvent()) return nullptr;
  const auto& selected = doc->GetSelectedEvents();
  return std::find(selected.begin(), selected.end(), note->GetEvent()) != selected.end() ? note : nullptr;
}

void CQVX20View::OnEditNote() {
  CQVX20Doc* doc = GetSong();
  CNote2* note = doc ? EditedNoteIfSelected() : nullptr;
  if (!note) return;
  CGraceNoteProperties sheet(this, CGraceNoteProperties::kInfoPage);
  sheet.SetNote(note);
  sheet.DoModal();
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20View::OnMeasure(bool insert) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  Relayout();
  // The bar comes from the last right click and not from the current bar, after a fresh layout, so
  // the command hits the bar whose menu was opened.
  const int bar = m_layout.BarAtPoint(m_layout.GetMapping().ToLogical(m_rightClick));
  if (insert) doc->InsertMeasures(bar, 1);
  else doc->DeleteMeasures(bar, 1);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20View::OnLButtonDblClk(UINT flags, CPoint device) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int track = m_layout.TrackAtPoint(p);
  auto* tab = dynamic_cast<CTabTrack*>(doc->GetTrack(track));
  if (!tab) return;
  // The strip left of the bars, in the track's top 750 units, selects the whole track.
  constexpr int kTrackStripDepth = 750;
  const auto& bands = m_layout.GetTracks();
  const int top = track >= 0 && track < static_cast<int>(bands.size()) ? bands[static_cast<std::size_t>(track)].origin : 0;
  // Logical y falls down the page, hence the minus: a track with its origin at -1000 is caught
  // from there down to -1750. There is no upper limit to check, as the track was already found
  // from the point.
  if (p.x < m_layout.GetBarsLeft() && p.y >= top - kTrackStripDepth) {
    doc->ClearEventSelection(1);
    doc->ClearSymbolSelection();
    if (CEventList* list = tab->GetVoice(0))
      for (const auto& e : *list) {
        if (!e) continue;
        // Without a rectangle there is no limit on which notes of the event are marked. The event
        // is then listed directly, as both the flags and the list make up a selection.
        e->SelectNotesInRect(1, nullptr);
        doc->GetSelectedEvents().push_back(e.get());
      }
    doc->UpdateAllViews(nullptr, UpdateHint::Notes);
    return;
  }
  const int string = std::clamp(m_layout.StringAtPoint(p), 0, 5);
  int tick = m_layout.TickAtPoint(p), index = -1;
  const int voice = doc->GetEditedVoice();
  // Needs an event at the clicked tick, unlike EventNear, so a double click in an empty place
  // opens nothing.
  if (!doc->FindEventAtTick(tick, string, index, voice, track)) return;
  const CEventList* list = tab->GetVoice(voice);
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
  CEvent2* e = (*list)[static_cast<std::size_t>(index)].get();
  CNote2* n = e ? e->FindNoteOnString(string) : nullptr;
  if (!n) return;
  // OnEditNote takes no argument: it finds the note through this serial and requires its event to
  // be selected, so both must be done before the call.
  m_editedNoteSerial = n->GetSerial();
  // With the middle button held the earlier selection stays.
  doc->SelectEvent(e, (flags & MK_MBUTTON) ? 0 : 1);
  SelectOnlyNote(*e, string);
  OnEditNote();
}

// ---- drops

int CQVX20View::DropPayload(bool chord, const std::vector<std::uint8_t>& bytes, CPoint device, bool ctrl,
                            int defaultEffect) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return DROPEFFECT_NONE;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int track = std::max(0, m_layout.TrackAtPoint(p));
  const int line = m_layout.TabPositionAtPoint(p, track);
  bool sameView = false;
  if (!chord) {
    std::int32_t id = 0;
    // The sender's id is read from the data itself; bytes that cannot be read refuse the drop.
    if (!ReadQvxDataSource(bytes, &id)) return DROPEFFECT_NONE;
    sameView = id == GetSourceId();
  }
  const DropDecision d = DecideDrop(doc->IsEditing(), chord, !chord, sameView, ctrl, defaultEffect, line);
  switch (d.kind) {
    case DropDecision::Refuse: return DROPEFFECT_NONE;
    case DropDecision::ChordNotes:
    case DropDecision::ChordSymbol: {
      std::unique_ptr<CQVXChord> c;
      try {
        // The bytes may come from another program, so a malformed chord must end in a refused drop
        // and not in an exception passing through the event handler.
        c = CQVXChord::ReadDragPayload(bytes);
      } catch (const std::exception&) {
        return DROPEFFECT_NONE;
      }
      if (!c) return DROPEFFECT_NONE;
      c->SetSize(kChordSize);
      c->SetDocument(doc);
      if (d.kind == DropDecision::ChordSymbol) {
        CBarInfo2* bar = doc->GetBarAt(m_layout.BarAtPoint(p));
        if (!bar) return DROPEFFECT_NONE;
        // As a bar symbol, the chord counts its position from the start of the bar, just as in
        // PlaceSymbolClick.
        c->SetPosition(m_layout.TickAtPoint(p) - static_cast<int>(bar->GetStartTick()), line, FALSE);
        c->SetTrack(static_cast<std::uint8_t>(track));
        c->SetOwner(bar);
        if (!bar->AddSymbol(std::move(c))) return DROPEFFECT_NONE;
      } else {
        // The track and insert tick are set first because InsertNotesAt receives only the document
        // and the duration.
        doc->SetCurrentTrack(track);
        const int duration = GetNoteDuration();
        doc->SetInsertTick(m_layout.SnapTickToGrid(m_layout.TickAtPoint(p), duration, m_layout.BarAtPoint(p)));
        c->InsertNotesAt(doc, duration);
      }
      doc->SetNeedsCompile(1);
      doc->SetModifiedFlag();
      doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
      return DROPEFFECT_COPY;
    }
    case DropDecision::LeaveToSource:
      // Only a note to DragSelection, which moves the notes after the drag has returned. Moving
      // them here would change the selection while the drag built from it is still running.
      m_movePending = m_dragging;
      return DROPEFFECT_MOVE;
    case DropDecision::ReturnDefault: return d.effect;
    case DropDecision::Paste: {
      CDropData drop;
      // The dropped bytes go straight to the paste, while a null argument, as in DragSelection,
      // makes it use the copy buffer.
      drop.SetData(CQVX20Doc::GetDataFormat(), bytes);
      doc->PasteData(&drop);
      doc->SetNeedsCompile(1);
      return DROPEFFECT_COPY;
    }
  }
  return DROPEFFECT_NONE;
}

// Runs on each drag move and keeps the caret, insert position and current track under the pointer.
// The drop relies on it, since neither a paste nor a move inside the view sets the insert position
// itself.
void CQVX20View::DragOverAt(CPoint device) {
  CQVX20Doc* doc = GetSong();
  if (!doc || !doc->IsEditing()) return;
  Relayout();
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int track = std::max(0, m_layout.TrackAtPoint(p));
  const int line = m_layout.TabPositionAtPoint(p, track);
  CString status;
  if (line >= -4 && line <= 54) {
    const int barIndex = m_layout.BarAtPoint(p);
    const int tick = m_layout.SnapTickToGrid(m_layout.TickAtPoint(p), GetNoteDuration(), barIndex);
    // Over notes the drop goes in at the start of the event under the point.
    int found = tick, index = -1;
    // The search gets its own copy of the tick, so the snapped value is still there to fall back
    // on when no event is found.
    const int at = doc->FindEventAtTick(found, -1, index, doc->GetEditedVoice(), track) ? found : tick;
    SetCaret(std::clamp(line / 10, 0, 5), at, track, true);
    doc->SetInsertTick(at);
    if (track != doc->GetCurrentTrackIndex()) doc->SetCurrentTrack(track);
    if (const CBarInfo2* b = doc->GetBarAt(barIndex)) status = b->FormatPosition(static_cast<std::uint32_t>(std::max(at, 0)));
  }
  // Off the staff the text is empty, which clears the position shown by an earlier move.
  if (ISongWindow* window = GetSongWindow()) window->SetStatusText(status, 2);
}

namespace {
const char* OfferedFormat(const QMimeData* d, bool* chord) {
  // The chord format is tested first, so data offering both formats is treated as a chord. The
  // flag is written only when a format is found.
  if (d && d->hasFormat(DragFormatMimeType("QVX_CHORD"))) {
    *chord = true;
    return "QVX_CHORD";
  }
  if (d && d->hasFormat(DragFormatMimeType("QVX_DATA"))) {
    *chord = false;
    return "QVX_DATA";
  }
  return nullptr;
}

int DragEffectOf(const QDropEvent* e) {
  // A drag from another program reports no buttons; it is taken as a left-button drag.
  if (!(e->buttons() & Qt::LeftButton) && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return DROPEFFECT_MOVE;
  // Ctrl turns the drag into a copy, matching the effect that dropEvent works out for itself.
  return (e->modifiers() & Qt::ControlModifier) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}
}  // namespace

void CQVX20View::dragEnterEvent(QDragEnterEvent* event) {
  bool chord = false;
  CQVX20Doc* doc = GetSong();
  const bool offered = OfferedFormat(event->mimeData(), &chord) != nullptr;
  // A known format brings the window forward even if the song is not being edited; the drag is
  // refused only further down.
  if (offered) {
    // The song under the drag comes forward.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetParentFrame())) child->ActivateFrame();
    if (QWidget* w = window()) {
      w->raise();
      w->activateWindow();
    }
  }
  UpdateCaretShape();
  if (!offered || !doc || !doc->IsEditing()) {
    event->ignore();
    return;
  }
  AnswerDrag(event, DragEffectOf(event));
}

void CQVX20View::dragMoveEvent(QDragMoveEvent* event) {
  bool chord = false;
  CQVX20Doc* doc = GetSong();
  if (!OfferedFormat(event->mimeData(), &chord) || !doc || !doc->IsEditing()) {
    event->ignore();
    return;
  }
  const QPoint q = event->position().toPoint();
  DragOverAt(CPoint(q.x(), q.y()));
  AnswerDrag(event, DragEffectOf(event));
}

void CQVX20View::dragLeaveEvent(QDragLeaveEvent* event) {
  // The drag moved the caret along, so it is hidden when the pointer leaves without a drop.
  ShowInsertCaret(false);
  CView::dragLeaveEvent(event);
}

void CQVX20View::dropEvent(QDropEvent* event) {
  bool chord = false;
  const char* format = OfferedFormat(event->mimeData(), &chord);
  std::vector<std::uint8_t> bytes;
  if (!format || !GetDragData(event->mimeData(), format, bytes)) {
    event->ignore();
    return;
  }
  const QPoint q = event->position().toPoint();
  // Either source is enough: the event's modifiers or the keyboard state asked for at this moment,
  // in case the event does not carry the key.
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) ||
                    (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
  const int def = ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  const int effect = DropPayload(chord, bytes, CPoint(q.x(), q.y()), ctrl, def);
  // The answer travels back to the source as the result of its drag; for a move within this view,
  // DragSelection waits for exactly this value.
  AnswerDrag(event, effect);
}

void CQVX20View::contextMenuEvent(QContextMenuEvent* event) {
  // Only the mouse event is swallowed, and the flag is used up with it. A request from the
  // keyboard opens its menu regardless.
  if (m_handledRight && event->reason() == QContextMenuEvent::Mouse) {
    m_handledRight = false;
    event->accept();
    return;
  }
  const QPoint q = event->pos();
  OnContextMenu(CPoint(q.x(), q.y()), event->reason() == QContextMenuEvent::Keyboard);
  event->accept();
}

void CQVX20View::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click edits notes and selects tracks with the left button only; the others get the
  // base class behaviour.
  if (event->button() != Qt::LeftButton) {
    CView::mouseDoubleClickEvent(event);
    return;
  }
  const QPoint q = event->position().toPoint();
  OnLButtonDblClk(MouseFlags(event), CPoint(q.x(), q.y()));
}

UINT CQVX20View::MouseFlags(const QMouseEvent* event) { return KeyStateFlagsOf(event->modifiers(), event->buttons()); }
