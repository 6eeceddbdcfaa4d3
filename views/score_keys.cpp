/*
 * Sorts key presses by the state of the song and the current tool. The result true means the key
 * ends here, false that it goes on to the framework. A dragged loop marker comes first, then the
 * editing check, then the tool; for tool kind 0 the note value, fret and caret keys are tried in
 * that order. The song, caret and sound are reached through m_host, while m_preview holds the note
 * a fret key left sounding.
 */
#include "views/score_keys.h"

#include <algorithm>

#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"

namespace {
bool IsArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }
}  // namespace

// Steps are 2 sideways and 1 up or down, so Left gives (-2, 0) and Up (0, -1). Other keys give (0,
// 0).
void CScoreKeys::NudgeOf(int key, int* dx, int* dy) {
  *dx = key == Qt::Key_Left ? -2 : key == Qt::Key_Right ? 2 : 0;
  *dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
}

bool CScoreKeys::KeyDown(const Key& k) {
  CQVX20Doc* doc = m_host.GetSong();
  if (!doc) return false;
  // A loop marker being dragged outside editing: the arrows page the view, every key ends here.
  const int drag = m_host.GetDragMode();
  if ((drag == kLoopDragStart || drag == kLoopDragEnd) && !doc->IsEditing()) {
    const int first = m_host.GetFirstVisibleBar();
    if (k.key == Qt::Key_Left && first > 0) m_host.SetFirstVisibleBar(first - 1);
    if (k.key == Qt::Key_Right) m_host.SetFirstVisibleBar(first + 1);
    if (k.key == Qt::Key_Left || k.key == Qt::Key_Right) m_host.InvalidateAll();
    return true;
  }
  // Outside editing the tools' keys (note values, frets, the caret, the nudge) would change
  // the song: they all go to the framework.
  if (!doc->IsEditing()) return false;
  const int kind = m_host.GetToolKind();
  // Kind 1 keeps every key to itself. Kind 0 with Control nudges too but returns false, so the
  // framework still sees the key.
  if (kind == 1 || (kind == 0 && k.control)) {
    int dx, dy;
    NudgeOf(k.key, &dx, &dy);
    if (k.key != Qt::Key_Shift && k.key != Qt::Key_Control) m_host.NudgeSelection(dx, dy);
    return kind == 1;
  }
  if (kind == 7) {
    m_host.MarkKey(k.key);
    return false;
  }
  if (kind != 0) return false;
  if (NoteValueKey(k.key)) return true;
  if (FretKey(k)) return true;
  return CaretKey(k);
}

void CScoreKeys::KeyUp(const Key& k) {
  // Auto-repeat sends release and press pairs: only the real release ends the preview.
  if (k.autoRepeat) return;
  EndPreview();
}

// 0 means that nothing sounds, so a second call does nothing.
void CScoreKeys::EndPreview() {
  if (!m_preview) return;
  m_host.PlayNote(m_preview, 0);
  m_preview = 0;
}

bool CScoreKeys::NoteValueKey(int key) {
  // The order must follow the command ids from cmd::WholeNote on: Q is at index 2 and sends
  // WholeNote + 2.
  static constexpr int kKeys[] = {Qt::Key_W, Qt::Key_H, Qt::Key_Q, Qt::Key_E, Qt::Key_S, Qt::Key_R};
  for (int i = 0; i < 6; ++i)
    if (key == kKeys[i]) {
      m_host.SendFrameCommand(cmd::WholeNote + static_cast<UINT>(i));
      return true;
    }
  if (key == Qt::Key_T) {
    m_host.SendFrameCommand(cmd::Triplet);
    return true;
  }
  if (key == Qt::Key_Period) {
    m_host.SendFrameCommand(cmd::Dotted);
    return true;
  }
  return false;
}

bool CScoreKeys::FretKey(const Key& k) {
  const bool digit = k.key >= Qt::Key_0 && k.key <= Qt::Key_9;
  if (!digit && k.key != Qt::Key_X) return false;
  // A held key repeats: the note is in already (a second press would make 1 into 11).
  if (k.autoRepeat) return true;
  CQVX20Doc* doc = m_host.GetSong();
  // X has no fret number; the mode alone tells the document to insert a dead note.
  const int fret = digit ? k.key - Qt::Key_0 : 0;
  const int mode = digit ? CQVX20Doc::kInsertTypedNote : CQVX20Doc::kInsertDeadNote;
  const int note = doc->InsertNoteAt(m_host.GetCaretString(), fret, 0, mode, nullptr);
  // Nothing was inserted, so there is nothing to play, but the key still counts as handled.
  if (note == 0) return true;
  // One preview at a time: a second fret key ends the first one's note.
  EndPreview();
  CTrackBase* track = doc->GetCurrentTrack();
  const int transpose = track && track->GetTuning() ? track->GetTuning()->GetTranspose() : 0;
  // The lower limit of 1 keeps the preview apart from 0, which means none. Note 125 with a
  // transpose of 5 plays as 127.
  m_preview = std::clamp(note + transpose, 1, 127);
  m_host.PlayNote(m_preview, 127);
  m_host.InvalidateAll();
  return true;
}

// Selects and plays the note on the caret's string in the event at index, in the edited voice of
// the caret's track. It reads the caret from the host, so CaretKey must move the caret before
// calling it. An index outside the list or an event without a note on that string does nothing.
void CScoreKeys::PickNote(int index) {
  CQVX20Doc* doc = m_host.GetSong();
  auto* tab = dynamic_cast<CTabTrack*>(doc->GetTrack(m_host.GetCaretTrack()));
  if (!tab) return;
  const int voice = doc->GetEditedVoice();
  CEventList& list = *tab->GetVoice(voice);
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  CEvent2* e = list[static_cast<std::size_t>(index)].get();
  if (CNote2* n = e->FindNoteOnString(m_host.GetCaretString())) {
    n->Select(1);
    doc->AddToEventSelection(e);
    n->Play(TRUE);
  }
}

// Return and Enter act as Right. Up and Down change the string, the others move the insert tick.
bool CScoreKeys::CaretKey(const Key& k) {
  if (!IsArrow(k.key) && k.key != Qt::Key_Return && k.key != Qt::Key_Enter) return false;
  CQVX20Doc* doc = m_host.GetSong();
  int string = m_host.GetCaretString();
  int track = m_host.GetCaretTrack();
  const int voice = doc->GetEditedVoice();
  const int length = m_host.GetNoteDuration();
  int tick = doc->GetInsertTick();
  int index = -1;
  if (k.key == Qt::Key_Up || k.key == Qt::Key_Down) {
    if (k.key == Qt::Key_Up) {
      if (string > 0) --string;
      else if (track > 0) string = kLastString, --track;
    } else {
      if (string < kLastString) ++string;
      else if (track + 1 < doc->GetTrackCount()) string = 0, ++track;
    }
    m_host.SetCaretPosition(string, track);
    if (!k.shift) doc->ClearEventSelection(1);
    int t = tick;
    // The insert tick moves only when this string has an event to go to.
    if (doc->FindEventAtTick(t, string, index, voice, track) == 1) {
      PickNote(index);
      doc->SetInsertTick(t);
    }
  } else if (k.key == Qt::Key_Left) {
    // Starting one tick earlier keeps the search from stopping at the insert tick itself. With no
    // event there the caret goes back by the current note length, but not below 0: tick 10 with
    // length 48 gives 0.
    int t = tick - 1;
    if (t >= 0 && doc->FindEventAtTick(t, -1, index, voice, track)) {
      if (!k.shift) doc->ClearEventSelection(1);
      PickNote(index);
      doc->SetInsertTick(t);
    } else {
      doc->SetInsertTick(std::max(tick - length, 0));
    }
  } else {
    if (!k.shift) doc->ClearEventSelection(1);
    int t = tick + 1;
    if (doc->FindEventAtTick(t, -1, index, voice, track)) {
      auto* tab = dynamic_cast<CTabTrack*>(doc->GetTrack(track));
      int end = t;
      if (tab && index >= 0 && index < static_cast<int>(tab->GetVoice(voice)->size()))
        end = static_cast<int>((*tab->GetVoice(voice))[static_cast<std::size_t>(index)]->GetEndTick());
      // Right goes to the end of the event it found and picks whatever stands there. With no event
      // at tick + 1 it advances by the note length: 96 with length 48 gives 144.
      if (doc->FindEventAtTick(end, -1, index, voice, track)) PickNote(index);
      doc->SetInsertTick(end);
    } else {
      doc->SetInsertTick(tick + length);
    }
  }
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
  // Reads the insert tick back from the document, as the local tick still holds the old position.
  m_host.SetCaret(m_host.GetCaretString(), doc->GetInsertTick(), m_host.GetCaretTrack());
  return true;
}
