// The score view's keys and the note-entry tool: keys go through CScoreKeys, a left click
// goes to the main frame's current tool.
#include <QKeyEvent>
#include <QMouseEvent>

#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/data_files.h"
#include "platform/ui/mouse_loop.h"
#include "platform/web/help_window.h"
#include "views/pane_support.h"
#include "views/score_view.h"
#include "views/song_printing.h"

// What the key dispatcher needs of this view and of its editor.
class CQVX20View::KeyHost : public IScoreKeyHost {
public:
  // The host keeps only a reference, so the view must outlive it. Each call reads the view afresh,
  // so a change of tool, caret or first bar shows at the next key.
  explicit KeyHost(CQVX20View& view) : m_view(view) {}
  CQVX20Doc* GetSong() override { return m_view.GetSong(); }
  int GetToolKind() const override { return m_view.GetToolKind(); }
  int GetDragMode() const override { return m_view.GetDragMode(); }
  int GetFirstVisibleBar() const override { return m_view.GetFirstVisibleBar(); }
  void SetFirstVisibleBar(int bar) override { m_view.SetFirstVisibleBar(bar); }
  int GetCaretString() const override { return m_view.m_caretString; }
  int GetCaretTrack() const override { return m_view.m_caretTrack; }
  // Stores the two caret fields and nothing more; SetCaret below goes through the view and also
  // takes a tick.
  void SetCaretPosition(int string, int track) override {
    m_view.m_caretString = string;
    m_view.m_caretTrack = track;
  }
  void SetCaret(int string, int tick, int track) override { m_view.SetCaret(string, tick, track, true); }
  void InvalidateAll() override { m_view.Invalidate(); }
  void NudgeSelection(int dx, int dy) override { m_view.NudgeSelectedSymbols(dx, dy); }
  void SendFrameCommand(UINT id) override {
    if (IEditorContext* editor = m_view.GetEditor()) editor->SendFrameCommand(id);
  }
  void MarkKey(int key) override {
    if (IEditorContext* editor = m_view.GetEditor()) editor->OnMarkKey(key);
  }
  int GetNoteDuration() const override { return m_view.GetNoteDuration(); }
  // Both values are cut to a byte, so 256 would sound as 0. The note goes to channel 0, and -1
  // leaves the program unchanged. Without an editor nothing sounds.
  void PlayNote(int note, int velocity) override {
    if (IEditorContext* editor = m_view.GetEditor()) editor->PlayNote(static_cast<BYTE>(note), static_cast<BYTE>(velocity), 0, -1);
  }

private:
  CQVX20View& m_view;
};

// Without an editor the answer is 0, which LeftPressForTool treats as note entry.
int CQVX20View::GetToolKind() const {
  IEditorContext* editor = GetEditor();
  return editor ? static_cast<int>(editor->GetToolKind()) : 0;
}

// The fallback of 120 also sets the grid that ClickedInsertTick snaps to when the view has no
// editor.
int CQVX20View::GetNoteDuration() const {
  IEditorContext* editor = GetEditor();
  return editor ? editor->GetNoteDuration() : 120;
}

// Built at the first key and then reused, so presses and releases reach the same dispatcher. The
// host must exist first because the dispatcher is constructed on it.
CScoreKeys& CQVX20View::Keys() {
  if (!m_keys) {
    m_keyHost = std::make_shared<KeyHost>(*this);
    m_keys = std::make_unique<CScoreKeys>(*m_keyHost);
  }
  return *m_keys;
}

void CQVX20View::keyPressEvent(QKeyEvent* event) {
  // Only a bare F1 opens help; with Shift, Control or another modifier it goes on to the
  // dispatcher like other keys.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelp();
    event->accept();
    return;
  }
  CScoreKeys::Key k;
  k.key = event->key();
  k.shift = event->modifiers() & Qt::ShiftModifier;
  k.control = event->modifiers() & Qt::ControlModifier;
  k.keypad = event->modifiers() & Qt::KeypadModifier;
  k.autoRepeat = event->isAutoRepeat();
  if (Keys().KeyDown(k)) {
    event->accept();
    return;
  }
  // A key the dispatcher declines goes to the base class, which would otherwise never see it.
  CView::keyPressEvent(event);
}

void CQVX20View::keyReleaseEvent(QKeyEvent* event) {
  CScoreKeys::Key k;
  k.key = event->key();
  k.autoRepeat = event->isAutoRepeat();
  // Unlike a press, a release reaches the base class whatever the dispatcher does with it.
  Keys().KeyUp(k);
  CView::keyReleaseEvent(event);
}

void CQVX20View::NudgeSelectedSymbols(int dx, int dy) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  for (CQVXSymbol* s : doc->GetSelectedSymbols()) s->Offset(dx, dy);
  for (CEvent2* e : doc->GetSelectedEvents()) e->MoveSelection(static_cast<std::int16_t>(dx), dy);
  doc->SetModifiedFlag();
  Invalidate();
}

// Returns false when there is no song, the song is not being edited or the tool kind is not
// listed; for kind 1 the answer is that of SelectClick.
bool CQVX20View::LeftPressForTool(CPoint device, bool shift) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return false;
  m_pressPoint = m_dragAnchor = device;
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  // This comes before the editing test, so a click left of the bars changes the current track even
  // in a song that is not being edited.
  if (p.x < m_layout.GetBarsLeft()) {
    const int track = m_layout.TrackAtPoint(p);
    if (track >= 0) {
      m_caretTrack = track;
      doc->SetCurrentTrack(track);
    }
  }
  if (!doc->IsEditing()) return false;
  doc->SetNeedsCompile(1);
  const UINT flags = KeyStateFlags() | MK_LBUTTON | (shift ? MK_SHIFT : 0);
  switch (GetToolKind()) {
    case 0: NoteEntryClick(device, shift); return true;
    case 1: return SelectClick(flags, device);
    case 2: case 6: PlaceSymbolClick(flags, device); return true;
    case 3: MarkEventClick(flags, device); return true;
    case 4: case 7: NoteEffectClick(flags, device); return true;
    default: return false;
  }
}

void CQVX20View::NoteEntryClick(CPoint device, bool shift) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  const CPoint p = m_layout.GetMapping().ToLogical(device);
  const int track = m_layout.TrackAtPoint(p);
  if (track < 0) return;
  m_caretTrack = track;
  if (track != doc->GetCurrentTrackIndex()) doc->SetCurrentTrack(track);
  // A click outside the strings takes the nearest one: -1 becomes 0 and 7 becomes 5.
  m_caretString = std::clamp(m_layout.StringAtPoint(p), 0, 5);
  const int bar = m_layout.BarAtPoint(p);
  // With Shift the earlier selection stays, so the clicked note's event is added to it.
  if (!shift) doc->ClearEventSelection(1);
  const int voice = doc->GetEditedVoice();
  bool found = false;
  int index = -1;
  const int tick = ClickedInsertTick(p, track, &found, &index);
  ISongWindow* frame = GetSongWindow();
  // The index is used only after a hit. The cast or the string lookup may still give null, and
  // then no note is selected or played, but the views are refreshed.
  if (found) {
    auto* tab = dynamic_cast<CTabTrack*>(doc->GetTrack(track));
    CEvent2* e = tab ? (*tab->GetVoice(voice))[static_cast<std::size_t>(index)].get() : nullptr;
    if (CNote2* n = e ? e->FindNoteOnString(m_caretString) : nullptr) {
      if (const CBarInfo2* b = doc->GetBarAt(e->GetBarIndex()); b && frame) frame->SetStatusText(n->FormatPosition(*b), 0);
      n->Select(1);
      doc->AddToEventSelection(e);
      n->Play(TRUE);
    }
    doc->UpdateAllViews(nullptr, UpdateHint::Notes);
  }
  doc->SetInsertTick(tick);
  // The tick is read back from the song, so the caret stands where the song put its insert point.
  SetCaret(m_caretString, doc->GetInsertTick(), track, true);
  if (const CBarInfo2* b = doc->GetBarAt(bar); b && frame)
    frame->SetStatusText(b->FormatPosition(static_cast<std::uint32_t>(std::max(tick, 0))), 1);
  m_drag = ScoreDrag::NoteEntry;
}

int CQVX20View::ClickedInsertTick(CPoint logical, int track, bool* found, int* index) {
  CQVX20Doc* doc = GetSong();
  const int tick = m_layout.TickAtPoint(logical);
  // A pixel tick of 470 is searched for as 480. On a miss this value is dropped and the unshifted
  // 470 is snapped to the note-length grid of the clicked bar.
  int at = tick + 10;
  *found = doc && doc->FindEventAtTick(at, -1, *index, doc->GetEditedVoice(), track);
  return *found ? at : m_layout.SnapTickToGrid(tick, GetNoteDuration(), m_layout.BarAtPoint(logical));
}

void CQVX20View::ShowHelp() {
  // A set hook replaces the help window entirely, so the help file is not even looked up.
  if (s_helpHook) {
    s_helpHook(kHelpTopic);
    return;
  }
  ShowHelpTopic(QString::fromStdString(qvx::FindDataFile("QVX20.chm")), kHelpTopic);
}

CQVX20View::~CQVX20View() = default;

// ---- printing

void CQVX20View::RegisterPrintCommands() {
  // The handlers capture this view, so they must not be run after it is destroyed.
  m_commandMap.On(cmd::FilePrint, [this] { OnFilePrint(); });
  m_commandMap.On(cmd::FilePrintPreview, [this] { OnFilePrintPreview(); });
}

void CQVX20View::OnFilePrint() {
  if (CQVX20Doc* doc = GetSong()) RunSongPrintDialog(*doc, this, 0);
}

void CQVX20View::OnFilePrintPreview() {
  if (CQVX20Doc* doc = GetSong()) RunSongPrintPreview(*doc, this);
}
