/*
 * Keeps a grid of how often the current track uses each string and fret, and turns it into markers
 * baked on a child neck widget. Notes that are sounding or selected are drawn over those markers.
 * A press on the neck sounds a cell, and the release ends the sound and, while the song is edited,
 * may insert the note; the document then reports back through UpdateNoteCount, so the grid follows
 * without a full recount. With tool 1 a click instead picks the cell whose fingering later keys
 * set. View updates decide between recounting everything and repainting the neck.
 */
#include "views/fret_view.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <cstring>
#include <new>

#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/theory/music_theory.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/ui/mouse_loop.h"
#include "views/module_fret_wnd.h"
#include "views/pane_support.h"

QVX_IMPLEMENT_DYNCREATE(CFretView)

namespace {
// Without an editor this gives 0, so callers behave as if tool 0 were chosen.
int ToolKindNow(const CSongPane& pane) {
  IEditorContext* editor = pane.GetEditor();
  return editor ? static_cast<int>(editor->GetToolKind()) : 0;
}
constexpr double kPaneFretWidth = 36.5;
}  // namespace

// Digits are tested before the open string, so an open string marked '2' still shows its digit.
// Only an open string without a digit falls back to the hand's neutral sprite.
int FretMarkerSprite(unsigned char glyph, bool openString, int hand) {
  using S = CModuleFretWnd;
  if (hand == 1) {
    if (glyph >= '0' && glyph <= '4') return S::kRightDigit0 + (glyph - '0');
    if (openString) return S::kNoRightFinger;
    switch (glyph) {
      case '+': case CQVXFinger::kUpStrokeGlyph: return S::kUpStroke;
      case '-': case CQVXFinger::kDownStrokeGlyph: return S::kDownStroke;
      case 'a': return S::kPickA;
      case 'i': return S::kPickI;
      case 'm': return S::kPickM;
      case 'p': return S::kPickP;
      default: return S::kNoRightFinger;
    }
  }
  if (glyph >= '0' && glyph <= '4') return glyph - '0';
  // For the fretting hand this is the same sprite as the digit '0'.
  if (openString) return 0;
  return glyph == 'T' ? S::kThumb : S::kPlainNote;
}

// The arrow keys are tested first because they carry no printable text and would be dropped by the
// length check.
char FretKeyToMark(int qtKey, const QString& text, bool keypad) {
  if (qtKey == Qt::Key_Up) return '+';
  if (qtKey == Qt::Key_Down) return '-';
  if (keypad && qtKey == Qt::Key_Plus) return '+';
  if (keypad && qtKey == Qt::Key_Minus) return '-';
  // Function and editing keys type nothing.
  if (text.size() != 1) return 0;
  const QChar c = text[0];
  // The range check must come before the search below: strchr also matches the terminating null,
  // so a zero character would pass as a fingering.
  if (c.unicode() < 0x20 || c.unicode() > 0x7E) return 0;
  char ch = static_cast<char>(c.toLatin1());
  switch (ch) {
    // Folds the picking letters to lower case: 'P' is 80, and 80 - 65 + 97 gives 112, 'p'. The
    // thumb goes the other way, 't' to 'T'.
    case 'P': case 'M': case 'I': case 'A': ch = static_cast<char>(ch - 'A' + 'a'); break;
    case 't': ch = 'T'; break;
    case 'U': case 'u': ch = '+'; break;
    case 'D': case 'd': ch = '-'; break;
    default: break;
  }
  return std::strchr(CFretView::kFingerChars, ch) ? ch : 0;
}

CFretView::CFretView() {
  setMinimumSize(0, 0);
  setFocusPolicy(Qt::ClickFocus);
  m_neck = new CModuleFretWnd(this);
  m_neck->setGeometry(kNeckLeft, 0, kNeckRight - kNeckLeft, kNeckHeight);
  m_neck->SetFretPositions(35, true, 20);
  m_neck->m_onCell = [this](UINT message, WPARAM cell, LPARAM flags) {
    if (message == CFretboardWnd::kMsgPress) OnFretboardPress(cell, flags);
    else OnFretboardRelease(cell, flags);
  };
  // Keys typed while the neck has the focus take the same path as keys typed on the pane.
  m_neck->m_onKey = [this](QKeyEvent* e) { keyPressEvent(e); };
  const char* labels[] = {">", "<", "L", "R"};
  // The labels, ids and rectangles are parallel arrays. Indexes 2 and 3 must stay the hand
  // buttons, since the loop makes those exclusive and other code checks index 2 directly.
  const UINT ids[] = {cmd::FretUp, cmd::FretDown, cmd::LeftHand, cmd::RightHand};
  const QRect rects[] = {{0, 0, 15, 30}, {0, 30, 15, 30}, {0, 60, 15, 23}, {0, 83, 15, 23}};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(QString::fromLatin1(labels[i]), this);
    b->setGeometry(rects[i]);
    // Clicking a button leaves the keyboard focus where it was, so fingering keys keep reaching
    // the pane.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet("padding: 0px;");
    if (i >= 2) {
      b->setCheckable(true);
      b->setAutoExclusive(true);
    }
    const UINT id = ids[i];
    QObject::connect(b, &QPushButton::clicked, this, [this, id] { OnCommandId(id); });
    m_buttons[i] = b;
  }
  // Setting the check state emits no clicked signal, so OnCommandId does not run; m_hand already
  // starts at 0, the left hand.
  m_buttons[2]->setChecked(true);
}

CFretView::~CFretView() = default;

CQVX20Doc* CFretView::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

// The pitch to play, with the track's transposition added: open note 40, fret 3 and transpose 2
// give 45. CellName leaves the transposition out and names 43. Without a song the result is 0.
int CFretView::CellNote(int string, int fret) const {
  CQVX20Doc* doc = GetSong();
  if (!doc) return 0;
  int transpose = 0;
  if (auto* tab = dynamic_cast<CTabTrack*>(doc->GetCurrentTrack())) transpose = tab->GetTrackTuning().GetTranspose();
  return doc->GetOpenStringNote(string) + fret + transpose;
}

CString CFretView::CellName(int string, int fret) const {
  CQVX20Doc* doc = GetSong();
  if (!doc) return CMusicTheory::GetNoteName(40 + fret, 0);
  return CMusicTheory::GetNoteName(doc->GetOpenStringNote(string) + fret, 0);
}

void CFretView::RecountNotes() {
  for (auto& row : m_counts) row.fill(0);
  CQVX20Doc* doc = GetSong();
  auto* tab = doc ? dynamic_cast<CTabTrack*>(doc->GetCurrentTrack()) : nullptr;
  if (!tab) return;
  const CQVXTuning& tuning = tab->GetTrackTuning();
  for (int v = 0; v < 2; ++v) {
    const CEventList* voice = tab->GetVoice(v);
    if (!voice) continue;
    for (const auto& e : *voice) {
      if (!e || e->IsRest()) continue;
      for (int i = 0; i < e->GetNoteCount(); ++i) {
        const CNote2* n = e->GetNoteAt(i);
        // Strings past the sixth are counted in the last row and measured against that row's open
        // note.
        const int row = std::min(n->GetString(), 5);
        if (row < 0) continue;
        // The column comes from the pitch, not from the stored fret: note 45 on an open 40 counts
        // in column 5. Anything above 24 lands in column 24.
        const int column = n->GetMidiNote() - tuning.GetStringNote(row);
        // A note below its open string (the tuning changed) has no cell.
        if (column < 0) continue;
        ++m_counts[static_cast<std::size_t>(row)][static_cast<std::size_t>(std::min(column, 24))];
      }
    }
  }
}

// Draws from the counts as they stand, so after a track change RecountNotes must run first. Names
// are spelled by the key signature of the first bar when there is one.
void CFretView::RebuildMarkers() {
  m_neck->Redraw();
  CQVX20Doc* doc = GetSong();
  const CKeySignature* key = doc ? doc->GetBarKeySignature(0) : nullptr;
  for (int s = 0; s < 6; ++s)
    for (int f = 0; f < 25; ++f) {
      if (GetCount(s, f) <= 0) continue;
      const int pitch = doc ? doc->GetOpenStringNote(s) + f : 40 + f;
      m_neck->BakeMarker(s, f, key ? key->GetNoteName(pitch) : CMusicTheory::GetNoteName(pitch, 0), CModuleFretWnd::kSongNote);
    }
}

// Adding bakes just the one marker. Removing redraws the whole neck, because a baked marker is not
// taken off singly and the cell may still be used by other notes; only cells with a count left get
// a marker again.
void CFretView::UpdateNoteCount(int string, int fret, const CString& text, bool add) {
  if (string < 0 || string > 5 || fret < 0) return;
  fret = std::min(fret, 24);
  int& count = m_counts[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)];
  if (add) {
    ++count;
    m_neck->BakeMarker(string, fret, text, CModuleFretWnd::kSongNote);
  } else {
    count = std::max(0, count - 1);
    RebuildMarkers();
  }
  m_neck->Refresh();
}

void CFretView::ShowNoteMarker(CNote2* note, bool show) {
  if (!note) return;
  const int fret = note->GetFret();
  const unsigned char glyph = m_hand == 1 ? note->GetRightFingerGlyph() : note->GetLeftFingerGlyph();
  const int sprite = FretMarkerSprite(glyph, fret == 0, m_hand);
  const std::pair<int, int> cell(std::min(note->GetString(), 5), std::clamp(fret, 0, 24));
  // The cell is remembered so that EraseNoteMarkers can clear it without the note. The set holds a
  // cell once, so hiding one of two notes on the same cell clears it for both.
  if (show) m_lit.insert(cell);
  else m_lit.erase(cell);
  m_neck->DrawSprite(cell.first, cell.second, show, sprite);
}

void CFretView::EraseNoteMarkers() {
  for (const auto& [string, fret] : m_lit) m_neck->DrawSprite(string, fret, false, 0);
  m_lit.clear();
}

void CFretView::ShowEventNotes(CEvent2* event, int selectedOnly) {
  if (!event) return;
  const auto side = m_hand == 1 ? CNote2::kRightMark : CNote2::kLeftMark;
  for (int i = 0; i < event->GetNoteCount(); ++i) {
    CNote2* n = event->GetNoteAt(i);
    if (selectedOnly == 1 && !n->GetSelected()) continue;
    const char c = n->GetMark(side).GetMark();
    // Digits and letters sort at or above '0' (48) and are written in white. The strokes '+' (43)
    // and '-' (45) sort below it and leave the marker without text.
    const bool text = c >= '0';
    m_neck->DrawNoteMarker(std::min(n->GetString(), 5), std::clamp(n->GetFret(), 0, 24), text ? CString(1, c) : CString(),
                           true, CModuleFretWnd::kPlainNote, text ? RGB(255, 255, 255) : RGB(0, 0, 0));
  }
}

void CFretView::InvalidateFretboard() { m_neck->ClearShown(); }

void CFretView::OnCommandId(UINT id) {
  switch (id) {
    case cmd::FretUp: m_firstFret = std::min(m_firstFret + 1, kMaxFirstFret); break;
    case cmd::FretDown: m_firstFret = std::max(m_firstFret - 1, 0); break;
    // The subtraction relies on RightHand being the id right after LeftHand, giving 0 or 1. The
    // neck does not move, so the repaint below is skipped.
    case cmd::LeftHand: case cmd::RightHand: m_hand = static_cast<int>(id - cmd::LeftHand); return;
    default: return;
  }
  m_neck->SetStartFret(m_firstFret);
  m_neck->update();
}

// False covers a missing song, a refused insertion and a lack of memory; the last also tells the
// user. Callers must then leave the song's state alone.
bool CFretView::InsertCell(int string, int fret, bool advance) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return false;
  try {
    return doc->InsertNoteAt(string, fret, advance ? 1 : 0, 0, nullptr) != 0;
  } catch (const std::bad_alloc&) {
    AfxMessageBox("There is not enough memory to put the note in.", MB_ICONWARNING);
  }
  return false;
}

LRESULT CFretView::OnFretboardPress(WPARAM cell, LPARAM) {
  const int string = CFretboardWnd::CellString(cell), fret = CFretboardWnd::CellFret(cell);
  CQVX20Doc* doc = GetSong();
  const int note = CellNote(string, fret);
  if (IEditorContext* editor = GetEditor())
    editor->PlayNote(static_cast<BYTE>(std::clamp(note, 0, 127)), 100, 0, doc ? doc->GetCurrentTrackProgram() : -1);
  // Kept unclamped for the release, which applies the same 0 to 127 clamp and so ends exactly the
  // note started here.
  m_pressedNote = note;
  m_neck->DrawNoteMarker(string, fret, ToolKindNow(*this) == 7 ? CString() : CellName(string, fret), true,
                         CModuleFretWnd::kPlainNote, kPressTextColor);
  return 0;
}

// Ends the sound before any early return, so no path leaves the note hanging. Each path then
// erases the press marker, and the result is 1 only when a note went into the song.
LRESULT CFretView::OnFretboardRelease(WPARAM cell, LPARAM flags) {
  const int string = CFretboardWnd::CellString(cell), fret = CFretboardWnd::CellFret(cell);
  // The note ends; the shared output stays open (playback or the metronome may use it).
  if (IEditorContext* editor = GetEditor()) editor->PlayNote(static_cast<BYTE>(std::clamp(m_pressedNote, 0, 127)), 0, 0, -1);
  auto erase = [&] { m_neck->DrawNoteMarker(string, fret, CString(), false, 0, 0); };
  if (CFretboardWnd::CellDrag(cell)) {
    erase();
    return 0;
  }
  CQVX20Doc* doc = GetSong();
  if (!doc || !doc->IsEditing()) {
    erase();
    return 0;
  }
  auto store = [&] { m_pressedNote = CellNote(string, fret); };
  if (CFretboardWnd::CellButton(cell) == 1) {
    erase();
    store();
    return 0;
  }
  const bool shift = (static_cast<UINT>(flags) & MK_SHIFT) != 0 ||
                     (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
  // Shift is tested before the tool, so it adds a note without advancing even when the select tool
  // is active.
  if (shift) {
    if (!InsertCell(string, fret, false)) {
      erase();
      return 0;
    }
  } else if (ToolKindNow(*this) == 1) {
    m_selString = string;
    m_selFret = fret;
    erase();
    return 0;
  } else if (!InsertCell(string, fret, true)) {
    erase();
    return 0;
  }
  // The document has counted and baked the note through UpdateNoteCount.
  erase();
  doc->SetModifiedFlag();
  store();
  doc->UpdateAllViews(this, UpdateHint::RedrawAll);
  return 1;
}

// One key applies to every selected event, at the cell picked last and for the current hand.
// Events that refuse the mark are skipped, and the song is marked modified only if at least one
// took it.
bool CFretView::OnKey(int qtKey, const QString& text, bool keypad) {
  CQVX20Doc* doc = GetSong();
  // Fingerings are edits: outside editing the pane changes nothing.
  if (!doc || !doc->IsEditing()) return false;
  const char c = FretKeyToMark(qtKey, text, keypad);
  if (c == 0) return false;
  bool changed = false;
  for (CEvent2* e : doc->GetSelectedEvents()) {
    if (!e->SetFingeringAt(m_selString, m_selFret, c, m_hand == 1)) continue;
    changed = true;
    if (CNote2* n = e->FindNoteOnString(m_selString)) ShowNoteMarker(n, true);
  }
  if (changed) doc->SetModifiedFlag();
  return changed;
}

void CFretView::keyPressEvent(QKeyEvent* event) {
  if (ToolKindNow(*this) == 1) {
    OnKey(event->key(), event->text(), event->modifiers() & Qt::KeypadModifier);
    // Accepted even when the key set nothing, so an unused key does not travel on to the parent
    // widget.
    event->accept();
    return;
  }
  CQVX20Doc* doc = GetSong();
  // Other tools: the score view takes the key.
  if (auto* score = doc ? dynamic_cast<QWidget*>(doc->FindView("CQVX20View")) : nullptr) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
    QApplication::sendEvent(score, &copy);
    return;
  }
  CView::keyPressEvent(event);
}

// Taking the event keeps the wheel from scrolling a parent widget.
void CFretView::wheelEvent(QWheelEvent* event) { event->accept(); }

void CFretView::UpdateCursor() {
  CQVX20Doc* doc = GetSong();
  if (doc && doc->IsEditing() && ToolKindNow(*this) == 0) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
}

void CFretView::enterEvent(QEnterEvent* event) {
  UpdateCursor();
  CView::enterEvent(event);
}

void CFretView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Only the black area right of the neck reaches here.
  const int fret = std::clamp(static_cast<int>((p.x() - kNeckLeft) / kPaneFretWidth) + m_firstFret, 0, 24);
  // Rows are 16 pixels high, so y = 50 gives string 3 and anything from 80 down gives 5. For the
  // fret, x = 691 gives (691 - 15) / 36.5 = 18; with the neck starting at fret 5 that becomes 23,
  // and higher results stop at 24.
  const int string = std::clamp(p.y() / 16, 0, 5);
  CQVX20Doc* doc = GetSong();
  if (!doc || !doc->IsEditing()) return;
  if (ToolKindNow(*this) == 1) {
    m_selString = string;
    m_selFret = fret;
    return;
  }
  if (!InsertCell(string, fret, true)) return;
  m_pressedNote = CellNote(string, fret);
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// The press did the work: the release is taken and ends there.
void CFretView::mouseReleaseEvent(QMouseEvent*) {}

void CFretView::OnInitialUpdate() {
  m_firstFret = 0;
  m_neck->SetStartFret(0);
  m_buttons[2]->setChecked(true);
  // Hint 0 takes the full path in OnUpdate: recount, rebuild and refresh.
  OnUpdate(nullptr, 0, nullptr);
}

void CFretView::OnUpdate(CViewLink*, LPARAM hint, CObject*) {
  switch (hint) {
    case 0: case 7:
      // The order matters, since the markers are drawn from the fresh counts and the refresh shows
      // the result.
      RecountNotes();
      RebuildMarkers();
      m_neck->Refresh();
      break;
    // These hints leave the pane untouched; hints not listed here refresh the neck without
    // recounting.
    case 1: case 2: case 5: case 6: break;
    default:
      if (hint == static_cast<LPARAM>(UpdateHint::Editing)) UpdateCursor();
      m_neck->Refresh();
      break;
  }
}

void CFretView::OnDraw(CDC* dc) {
  const QSize size = this->size();
  // The neck and buttons are child widgets that paint themselves, so only the strip to their right
  // is filled: a pane 900 wide is blackened from 655 to 900.
  if (size.width() > kNeckRight) dc->FillSolidRect(CRect(kNeckRight, 0, size.width(), size.height()), RGB(0, 0, 0));
}
