/*
 * Shows a guitar neck on which a pupil or a script marks notes, checks them against a scale and
 * plays them as MIDI. The grid m_marks is the centre: clicks, SetMarks and DrawScale fill it,
 * OnDraw paints it, CheckNotes and AutoCheck judge it through m_scale, and PlayMarks and PlayChord
 * turn it into timed events. A mark is 0 for none, 1 for a plain note and 2 for a wrong one;
 * higher values are shades of red. Playback reports back through WindowProc, which lights the
 * notes and resets the playing state. Clear returns the grid to m_InitialNotes.
 */
#include "controls/interactive_fretboard.h"

#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "controls/interactive_fretboard_page.h"
#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/painter_device.h"

namespace qvxtools {

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kLastFret = CQVXTool8Ctrl::kFrets - 1;

// The anisotropic mapping: 1440 units = v pixels (v - 15 across for the two smallest sizes).
void Map(CDC& dc, int size) {
  CSize v = CQVXTool8Ctrl::Viewport(size);
  // At size 2, 75 pixels carry 1440 units, so a fret of 560 units is about 29 pixels wide. OnDraw
  // and CellAt share this mapping, which keeps clicks on the drawn notes.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1440, 1440);
  dc.SetViewportExt(v.cx, v.cy);
}

CFont* NoteFont(CFont& font, int height, int weight) {
  font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Veskar Special");
  return &font;
}
}  // namespace

CSize CQVXTool8Ctrl::Viewport(int size) {
  static constexpr int kExtent[] = {50, 60, 75, 100, 150};
  // Size 0 comes out as 35 by 50 pixels; a size outside 0 to 4 counts as 2.
  int v = kExtent[size >= 0 && size <= 4 ? size : 2];
  return CSize(size == 0 || size == 1 ? v - 15 : v, v);
}

// The metronome clicks every 120 ticks, so q is one beat. Q, E and S last one and a half times
// their small letters (E is 60 + 30), and three t of 40 fill one beat. An unknown character counts
// as q, so it still takes its place in the rhythm.
int CQVXTool8Ctrl::LetterTicks(char letter) {
  switch (letter) {
    case 'h': return 240;
    case 'Q': return 180;
    case 'q': return 120;
    case 'E': return 90;
    case 'e': return 60;
    case 'T': return 60;
    case 'S': return 45;
    case 't': return 40;
    case 's': return 30;
    default: return 120;
  }
}

CQVXTool8Ctrl::CQVXTool8Ctrl() : COleControl("QVXTools.Fretboard2 Control", CSize(175, 100)) {
  CToolsModule::Instance().InitInstance();
  SetAboutText("About QVXTool8 Control", "QVXTool8 Control, Version 1.0");
}

// The window goes here while this class's overrides still work; from the base destructor a virtual
// call would no longer reach this OnDestroy.
CQVXTool8Ctrl::~CQVXTool8Ctrl() { DestroyControlWindow(); }

CMidiOutput& CQVXTool8Ctrl::Output() { return ModuleOutput(); }

int CQVXTool8Ctrl::OnCreate() {
  m_releaseNote = 0;
  GetWindow()->setCursor(Qt::PointingHandCursor);
  return 0;
}

void CQVXTool8Ctrl::OnDestroy() {
  // The playback was given this window's handle, so it has to end before the window is gone.
  if (m_playing) {
    Output().Stop();
    Output().Close();
    m_playing = false;
  }
}

void CQVXTool8Ctrl::OnPropertiesLoaded() {
  // Stored values get the limits of the puts, whatever order they came in.
  SetFret(m_Fret);
  // Comes after SetFret because its limit is 24 - m_Fret: a stored fret of 19 leaves a count of at
  // most 5.
  SetFretCount(m_FretCount);
  SetMarks(m_InitialNotes);
  const auto& table = CToolsModule::Instance().m_Scales;
  if (!m_RootNote.IsEmpty() && m_ScaleType >= 0 && m_ScaleType < static_cast<int>(table.size()))
    m_scale.CopyFrom(table[m_ScaleType]);
  m_scale.SetRoot(m_RootNote);
  // The control's own steps come last and so replace the formula from the table.
  if (!m_ScaleSteps.IsEmpty()) SetScaleSteps(m_ScaleSteps);
}

void CQVXTool8Ctrl::Repaint() { InvalidateControl(); }

// --- marks ---

void CQVXTool8Ctrl::SetMarks(const CString& list) {
  // A token is the string counted from 1, then one or two digits of the fret: "312" marks string
  // index 2 at fret 12, "15" string index 0 at fret 5. An empty list leaves the board bare, and
  // the empty token after a closing comma is passed over. Characters out of range are clamped, not
  // refused.
  for (auto& row : m_marks) row.fill(0);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string token = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    // A token needs a string and a fret.
    if (token.size() < 2) continue;
    int string = std::clamp(token[0] - '1', 0, kStrings - 1);
    int fret = std::clamp(token[1] - '0', 0, kLastFret);
    if (token.size() >= 3) fret = 10 * fret + std::clamp(token[2] - '0', 0, kLastFret);
    if (fret > kLastFret) continue;  // no such fret on the board
    m_marks[string][fret] = 1;
  }
}

// Gives back the cells that SetMarks would set, but not their values: a wrong mark of 2 returns as
// 1 after a round trip.
CString CQVXTool8Ctrl::MarksList() const {
  CString list;
  for (int s = 0; s < kStrings; ++s)
    for (int f = 0; f < kFrets; ++f)
      if (m_marks[s][f]) list += CString::Formatted(list.IsEmpty() ? "%d%d" : ",%d%d", s + 1, f);
  return list;
}

// --- properties ---

void CQVXTool8Ctrl::SetFret(int fret) {
  // With Fret 15 a count of 12 shrinks to 9, and going back to Fret 0 doesn't restore it.
  m_Fret = static_cast<short>(std::clamp(fret, 0, 19));
  // The fret count follows, so that the board never passes fret 24.
  m_FretCount = static_cast<short>(std::clamp<int>(m_FretCount, 0, 24 - m_Fret));
  Repaint();
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetFretCount(int count) {
  m_FretCount = static_cast<short>(std::clamp(count, 0, 24 - m_Fret));
  Repaint();
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetSize(int size) {
  m_Size = static_cast<short>(std::clamp(size, 0, 4));
  Repaint();
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetTempo(float tempo) {
  // std::clamp would let NaN through, as comparisons with it are false.
  m_Tempo = std::isnan(tempo) ? 120.0f : std::clamp(tempo, 20.0f, 500.0f);
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetRhythm(const CString& rhythm) {
  m_PlaybackRhythm = rhythm.IsEmpty() ? CString("q") : rhythm;
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetLoops(int loops) {
  m_Loops = static_cast<short>(std::clamp(loops, -1, 100));
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetRootNote(const CString& root) {
  m_RootNote = root;
  Clear();
  const auto& table = CToolsModule::Instance().m_Scales;
  // After SetSteps the type is -1: the scale then keeps its own formula and only gets the new
  // root.
  if (m_ScaleType >= 0 && m_ScaleType < static_cast<int>(table.size())) {
    m_scale.CopyFrom(table[m_ScaleType]);
    m_scale.SetRoot(root);
  }
  m_scale.SetRoot(root);
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetScaleType(int type) {
  const auto& table = CToolsModule::Instance().m_Scales;
  // Every entry of the module's table can be chosen.
  m_ScaleType = static_cast<short>(std::clamp(type, 0, static_cast<int>(table.size()) - 1));
  Clear();
  // Without a root only the type is stored; SetRootNote copies the scale once a root is set.
  if (!m_RootNote.IsEmpty()) {
    m_scale.CopyFrom(table[m_ScaleType]);
    m_scale.SetRoot(m_RootNote);
  }
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetScaleSteps(const CString& steps) {
  m_ScaleSteps = steps;
  if (steps.IsEmpty()) return;
  m_scale.SetFormula(steps, "User Defined");
  m_scale.SetRoot(m_scale.GetRoot());
  SetModifiedFlag();
}

void CQVXTool8Ctrl::SetInitialNotes(const CString& notes) {
  m_InitialNotes = notes;
  SetMarks(notes);
  Repaint();
  SetModifiedFlag();
}

// --- methods ---

void CQVXTool8Ctrl::SetSteps(const CString& steps, const CString& name) {
  // Runs even for empty steps, so such a call just puts the initial marks back.
  Clear();
  if (steps.IsEmpty()) return;
  m_ScaleType = -1;
  m_scale.SetFormula(steps, name);
  m_scale.SetRoot(m_scale.GetRoot());
}

void CQVXTool8Ctrl::DrawNote(int string, int fret, int show) {
  if (fret < 0 || fret > kLastFret) return;  // off the board
  // Callers count strings from 1, the grid from 0. Only the low byte of show is kept: 0 removes
  // the mark, 1 is a plain note, and 256 also comes out as 0.
  m_marks[std::clamp(string - 1, 0, kStrings - 1)][fret] = static_cast<BYTE>(show & 0xFF);
  Repaint();
}

void CQVXTool8Ctrl::Clear() {
  SetMarks(m_InitialNotes);
  Repaint();
  SetModifiedFlag();
}

void CQVXTool8Ctrl::DrawScale() {
  Clear();
  CString limits = m_StringLimits.IsEmpty() ? CString("123456") : m_StringLimits;
  // From the nut the open string comes on top of the count: Fret 0 with count 4 covers frets 0 to
  // 4, Fret 5 with count 4 covers 5 to 8.
  int last = std::min(m_Fret > 0 ? m_Fret + m_FretCount - 1 : static_cast<int>(m_FretCount), kLastFret);
  for (int s = 0; s < kStrings; ++s) {
    if (limits.Find(static_cast<char>('1' + s)) < 0) continue;
    // Each cell in the range is rewritten, so initial marks outside the scale go there; on strings
    // left out and on other frets they stay.
    for (int f = m_Fret; f <= last; ++f) m_marks[s][f] = m_scale.ContainsPitch(Note(s, f)) ? 1 : 0;
  }
  Repaint();
}

// Counts the marks whose pitch is not in the scale; StringLimits plays no part here. With
// answerColor 0 the marks stay as they are. Otherwise the low byte, the red part of the colour,
// becomes the mark: RGB(200, 0, 0) stores 200, while pure green gives 0 and is raised to 2.
short CQVXTool8Ctrl::CheckNotes(std::int32_t answerColor) {
  short wrong = 0;
  BYTE mark = static_cast<BYTE>(answerColor & 0xFF);
  // 0 would erase the mark and 1 would show it as right.
  if (mark < 2) mark = 2;
  for (int s = 0; s < kStrings; ++s)
    for (int f = 0; f < kFrets; ++f) {
      if (!m_marks[s][f] || m_scale.ContainsPitch(Note(s, f))) continue;
      ++wrong;
      if (answerColor != 0) m_marks[s][f] = mark;
    }
  Repaint();
  return wrong;
}

// --- drawing and the mouse ---

void CQVXTool8Ctrl::PrepareDC(CDC* dc) {
  if (m_Size < 0 || m_Size > 4) m_Size = 2;
  Map(*dc, m_Size);
}

bool CQVXTool8Ctrl::CellAt(CPoint point, int& string, int& fret) const {
  // The one-pixel image only provides a device for the conversion; nothing is drawn on it.
  QImage scratch(1, 1, QImage::Format_RGB32);
  CImageDC dc(&scratch);
  Map(dc, m_Size);
  dc.DPtoLP(&point);
  // Rounds to the nearest column, as OnDraw puts the notes 560 apart. From fret 5, x = 560 gives 4
  // + 840 / 560 = 5; from fret 0, x = 0 is the open string and x = 300 is fret 1.
  fret = std::max(m_Fret - 1, 0) + std::max((point.x + 280) / 560, 0);
  string = std::clamp(point.y / kUnit, 0, kStrings - 1);
  return fret <= kLastFret;
}

void CQVXTool8Ctrl::OnDraw(CDC* dc, const CRect& bounds) {
  PrepareDC(dc);
  m_bounds = bounds;
  CRect lb = bounds;
  dc->DPtoLP(&lb);
  dc->FillSolidRect(lb, kWhite);
  CGdiObject* oldBrush = dc->SelectStockObject(LTGRAY_BRUSH);
  // Moves the notes one column right when the board starts above the open strings. From fret 0
  // those sit at x = 0 and fret 1 at 560; from fret 5 that fret itself sits at 560, between the
  // lines at 280 and 840.
  const int k = m_Fret > 0 ? 1 : 0;
  for (int i = 0; i <= m_FretCount; ++i) {
    int x = 280 + 560 * i;
    dc->MoveTo(x, 140);
    dc->LineTo(x, 1540);
    if (!m_ShowDots) continue;
    int m = (i - k + m_Fret) % 12;
    int left = x - 350;
    if (left <= lb.left || left >= lb.right) continue;
    if (m == 3 || m == 5 || m == 7 || m == 9) {
      dc->Ellipse(left, 798, left + 186, 891);
    } else if (m == 0 && i > 0) {
      dc->Ellipse(left, 518, left + 186, 611);
      dc->Ellipse(left, 1078, left + 186, 1171);
    }
  }
  CFont noteFont;
  CFont* oldFont = dc->SelectObject(NoteFont(noteFont, kUnit, FW_BOLD));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(TA_CENTER);
  for (int s = 0; s < kStrings; ++s) {
    dc->MoveTo(140, 140 + kUnit * s);
    dc->LineTo(420 + 560 * m_FretCount, 140 + kUnit * s);
  }
  // Fret 1 lies directly right of the nut, so a board starting there shows it too. From 2 on the
  // first fret's number stands below its column instead.
  if (m_Fret < 2 && m_ShowNut) {
    dc->FillSolidRect(CRect(210, 140, 280, 1540), kBlack);
  } else if (m_Fret >= 2) {
    CFont numberFont;
    CFont* previous = dc->SelectObject(NoteFont(numberFont, 250, FW_NORMAL));
    dc->SetTextColor(kBlack);
    dc->SetTextAlign(TA_CENTER | TA_TOP);
    dc->TextOut(560, 1680, CString::Formatted("%d", m_Fret));
    dc->SelectObject(previous);
  }
  CBrush red(kRed);
  for (int j = 0; j <= m_FretCount; ++j) {
    int f = m_Fret + j;
    if (f > kLastFret) break;
    int x = 560 * (j + k);
    for (int s = 0; s < kStrings; ++s) {
      BYTE mark = m_marks[s][f];
      if (!mark) continue;
      auto lit = m_highlights.find({s, f});
      // The shades for marks above 2 show only with note names; as dots, marks of 2 and more are
      // the same red. A highlight wins over both.
      COLORREF color = mark == 1 ? kBlack : mark == 2 ? kRed : RGB(mark, 0, 0);
      if (lit != m_highlights.end()) color = lit->second;
      if (m_ShowNotes) {
        dc->SetTextColor(color);
        // Open notes lie at x = 0, where a centred name would lose its left half.
        dc->SetTextAlign(f == 0 ? TA_LEFT | TA_BASELINE : TA_CENTER | TA_BASELINE);
        dc->TextOut(f == 0 ? 0 : x, 252 + kUnit * s, m_scale.GetNoteName(Note(s, f)));
      } else {
        // The two smallest sizes squeeze x more than y, and the larger half width makes up for it:
        // at size 0, 139 units are 3.4 pixels across and 93 units are 3.2 down.
        int half = m_Size <= 1 ? 139 : 93;
        int y = 140 + kUnit * s;
        CBrush lightBrush(color);
        CGdiObject* previous = lit != m_highlights.end() ? dc->SelectObject(&lightBrush)
                               : mark == 1                 ? dc->SelectStockObject(BLACK_BRUSH)
                                                           : dc->SelectObject(&red);
        dc->Ellipse(x - half, y - 93, x + half, y + 93);
        dc->SelectObject(previous);
      }
    }
  }
  dc->SelectObject(oldFont);
  dc->SelectObject(oldBrush);
  dc->SelectStockObject(BLACK_BRUSH);
}

void CQVXTool8Ctrl::OnLButtonDown(UINT flags, CPoint point) {
  QWidget* window = GetWindow();
  if (!window || !window->rect().contains(point.x, point.y)) return;
  if (!m_userMode && !(flags & 0x8)) return;  // design mode: Ctrl-clicks only
  int string = 0, fret = 0;
  if (!CellAt(point, string, fret)) return;  // right of fret 24
  // Read before the row is emptied: in chord mode a click on the marked note leaves the string
  // without a mark, and a click elsewhere moves the mark there.
  BYTE old = m_marks[string][fret];
  if (m_ChordMode) m_marks[string].fill(0);
  m_marks[string][fret] = old ? 0 : 1;
  Repaint();
  auto note = static_cast<short>(Note(string, fret));
  if (m_Play) {
    Output().PlayNote(note, TRUE, 0);
    // The button may come up over another fret, so the release ends this stored note and not the
    // one under the pointer.
    m_releaseNote = note;
  }
  // Only a click that sets a mark is judged. It fails when the pitch is outside the scale or the
  // string is not in StringLimits; empty limits let every string pass.
  if (m_AutoCheck && m_marks[string][fret]) {
    bool fails = !m_scale.ContainsPitch(note) ||
                 (!m_StringLimits.IsEmpty() && m_StringLimits.Find(static_cast<char>('1' + string)) < 0);
    // The events count strings from 0, unlike DrawNote and the mark lists.
    std::vector<CVariant> args{CVariant::I2(static_cast<short>(string)), CVariant::I2(static_cast<short>(fret))};
    if (fails) {
      m_marks[string][fret] = 2;
      FireEvent(kIncorrectAnsEvent, args);
    } else {
      FireEvent(kCorrectAnsEvent, args);
    }
  }
  // In design mode clicks edit the stored property, so the marks become the state that Clear
  // returns to.
  if (!m_userMode) {
    m_InitialNotes = MarksList();
    SetModifiedFlag();
  }
}

void CQVXTool8Ctrl::OnLButtonUp(UINT, CPoint point) {
  int string = 0, fret = 0;
  if (!CellAt(point, string, fret)) return;
  FireEvent(kFretUpEvent, {CVariant::I2(static_cast<short>(string)), CVariant::I2(static_cast<short>(fret)),
                           CVariant::I2(static_cast<short>(Note(string, fret)))});
  if (m_Play) {
    Output().PlayNote(m_releaseNote, FALSE, 0);
    Output().Close();
  }
  // Removes the red mark set by the press, and with it every other mark of 2, such as those from
  // CheckNotes.
  if (m_AutoCheck) {
    for (auto& row : m_marks)
      for (BYTE& m : row)
        if (m == 2) m = 0;
    Repaint();
  }
}

// An empty text stands for a separator. Drawing a scale is offered only with a root and either a
// table scale or steps of its own.
std::vector<CString> CQVXTool8Ctrl::MenuItems() const {
  if (m_playing && m_userMode) return {"Stop"};
  std::vector<CString> items;
  if (m_userMode) {
    items = {"Play", ""};
    if (!m_RootNote.IsEmpty() && (m_ScaleType >= 0 || !m_ScaleSteps.IsEmpty())) items.push_back("Draw Scale");
    items.push_back("Clear");
    items.push_back("");
  }
  items.push_back("P&roperties");
  return items;
}

void CQVXTool8Ctrl::OnRButtonDown(UINT, CPoint point) {
  QWidget* window = GetWindow();
  if (!window) return;
  window->setFocus(Qt::MouseFocusReason);
  QMenu menu(window);
  for (const CString& item : MenuItems()) {
    if (item.IsEmpty()) {
      menu.addSeparator();
      continue;
    }
    // Text not listed here opens the properties, so a new menu entry needs a case of its own.
    UINT id = item == "Stop" || item == "Play" ? ID_PLAY_STOP
              : item == "Draw Scale"           ? ID_DRAW_SCALE
              : item == "Clear"                ? ID_CLEAR
                                               : ID_PROPERTIES;
    menu.addAction(QString::fromStdString(item))->setData(id);
  }
  QAction* chosen = menu.exec(window->mapToGlobal(QPoint(point.x, point.y)));
  if (chosen) OnCommand(chosen->data().toUInt());
}

void CQVXTool8Ctrl::OnCommand(UINT id) {
  switch (id) {
    case ID_PLAY_STOP: PlayMarks(0); break;
    case ID_DRAW_SCALE: DrawScale(); break;
    case ID_CLEAR: Clear(); break;
    case ID_PROPERTIES: {
      QDialog* frame = CreatePropertyFrame(GetWindow() ? GetWindow()->parentWidget() : nullptr);
      frame->exec();
      delete frame;
      break;
    }
    default: break;
  }
}

QDialog* CQVXTool8Ctrl::CreatePropertyFrame(QWidget* parent) {
  auto* frame = new CPropertyFrame(parent, "QVXTool8 Control Properties");
  frame->AddPage(new CQVXTool8PropPage(*this));
  return frame;
}

// --- playback ---

void CQVXTool8Ctrl::Queue(int string, int fret, const std::vector<int>& durations, DWORD& t, std::size_t& r) {
  // Adds one note as a start and an end event and moves t and r on to the next. The info word
  // carries the cell for WindowProc: bit 0 says the note starts, the string begins at bit 1 and
  // the fret at bit 5. String 2, fret 5 gives 4 + 160 + 1 = 165 beside kNoteInfo. A short rhythm
  // starts over when its letters run out.
  CMidiOutput& out = Output();
  int d = durations[r];
  DWORD info = kNoteInfo | (static_cast<DWORD>(string) << 1) | (static_cast<DWORD>(fret) << 5);
  out.SetStatus(0x90);
  out.SetData1(static_cast<short>(Note(string, fret)));
  out.SetData2(100);
  out.SetEventTime(t);
  out.SetEventInfo(info | 1);
  out.AddCurrentMessage();
  // In MIDI a note-on with velocity 0 ends the note, so status and pitch stay as set above.
  out.SetData2(0);
  // The gap of two ticks lets the same pitch start anew: a q at 480 ends at 598 and the next note
  // begins at 600.
  out.SetEventTime(t + d - 2);
  out.SetEventInfo(info);
  out.AddCurrentMessage();
  t += d;
  r = (r + 1) % durations.size();
}

void CQVXTool8Ctrl::PlayMarks(int mode) {
  CMidiOutput& out = Output();
  // Play and Stop are one command: a call during playback only stops it.
  if (m_playing) {
    out.Stop();
    m_playing = false;
    Repaint();
    return;
  }
  out.Stop();
  auto click = static_cast<short>(ReadSettingsDword("Settings", "MetronomeNote", 37));
  auto program = static_cast<short>(ReadSettingsDword("Settings", "DefaultInstrument", 27));
  std::vector<int> durations;
  for (char c : m_PlaybackRhythm) durations.push_back(LetterTicks(c));
  if (durations.empty()) durations.push_back(LetterTicks('q'));
  // A script's mode repeats at most as often as Loops may.
  int repeats = mode >= 1 ? std::min(mode, kMaxRepeats) : 1;
  out.ClearEvents();
  // Opened before PlayList because the instrument change is sent directly, not queued.
  out.Open(nullptr);
  out.SetStatus(0xC0);
  out.SetData1(program);
  out.SetData2(0);
  out.Send();
  // Four beats of count-in: clicks at 0, 120, 240 and 360 come before the first note at 480.
  DWORD t = m_Metronome ? 480 : 0;
  std::size_t r = 0;
  for (int n = 0; n < repeats; ++n) {
    // Modes from -1 up play this pass, from the last string to the first with rising frets, and
    // then the reverse pass below; modes under -1 play the reverse alone. Mode 3 plays both three
    // times, mode 0 both once. The turning note sounds twice.
    if (mode >= -1)
      for (int s = kStrings - 1; s >= 0; --s)
        for (int f = 0; f < kFrets; ++f)
          if (m_marks[s][f]) Queue(s, f, durations, t, r);
    for (int s = 0; s < kStrings; ++s)
      for (int f = kLastFret; f >= 0; --f)
        if (m_marks[s][f]) Queue(s, f, durations, t, r);
  }
  if (m_Metronome) {
    // Info 0 lacks kNoteInfo, so WindowProc lights nothing for a click.
    out.SetEventInfo(0);
    // The clicks join the list behind the notes though their times start at 0 again, so the list
    // is not in time order here.
    for (DWORD c = 0; c <= t; c += 120) {
      out.SetStatus(0x99);
      out.SetData1(click);
      out.SetData2(127);
      out.SetEventTime(c);
      out.AddCurrentMessage();
      out.SetData2(0);
      out.SetEventTime(c + 30);
      out.AddCurrentMessage();
    }
  }
  out.PlayList(GetSafeHwnd(), m_Tempo);
  // Playing only when a playback started: the device opened and the list had something
  // after its start (a thread that has ended already still posts its end).
  m_playing = out.GetState() == CMidiOutput::kPlaying && t > 0;
}

void CQVXTool8Ctrl::PlayChord(int length) {
  CMidiOutput& out = Output();
  // The shared list belongs to this chord alone.
  out.Stop();
  out.ClearEvents();
  // All notes start at 0 and end together at length; at least one tick keeps the end after the
  // start.
  length = std::max(length, 1);
  out.SetEventInfo(0);
  bool any = false;
  for (int s = kStrings - 1; s >= 0; --s)
    for (int f = 0; f < kFrets; ++f) {
      if (!m_marks[s][f]) continue;
      any = true;
      out.SetStatus(0x90);
      out.SetData1(static_cast<short>(Note(s, f)));
      out.SetData2(127);
      out.SetEventTime(0);
      out.AddCurrentMessage();
      out.SetData2(0);
      out.SetEventTime(static_cast<DWORD>(length));
      out.AddCurrentMessage();
    }
  out.PlayList(GetSafeHwnd(), m_Tempo);
  m_playing = out.GetState() == CMidiOutput::kPlaying && any;
}

void CQVXTool8Ctrl::HighlightNote(int string, int fret, COLORREF color) {
  if (string < 0 || string >= kStrings || fret < 0 || fret > kLastFret) return;
  m_highlights[{string, fret}] = color;
  Repaint();
}

LRESULT CQVXTool8Ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_PLAYBACK_POS: {
      auto info = static_cast<DWORD>(wParam);
      // A note's end stores black instead of removing the entry, so the cell stays black whatever
      // its mark until WM_PLAYBACK_STOPPED empties the highlights.
      if (info & kNoteInfo) HighlightNote((info >> 1) & 0xF, (info >> 5) & 0xFF, info & 1 ? kRed : kBlack);
      return 0;
    }
    case WM_PLAYBACK_DONE:
      m_playing = false;
      Output().Stop();
      Output().Close();
      return 0;
    case WM_PLAYBACK_STOPPED:
      m_playing = false;
      m_highlights.clear();
      Repaint();
      return 0;
    default: return 0;
  }
}

const CDispatchInterface& CQVXTool8Ctrl::ClassInterface() {
  using Q = CQVXTool8Ctrl;
  using Args = const std::vector<CVariant>&;
  // Built on the first call and shared by all controls of the class, so the lambdas get their
  // control as q and must not hold the state of one instance.
  static const CDispatchInterface iface = [] {
    CDispatchInterface i("_DQVXTool8", "_DQVXTool8Events");
    // Makes the setter for one flag; repaint is true for the flags that OnDraw reads.
    auto flag = [](BOOL Q::*member, bool repaint) {
      return [member, repaint](Q& q, const CVariant& v) {
        q.*member = v.AsBool();
        if (repaint) q.Repaint();
        q.SetModifiedFlag();
        return S_OK;
      };
    };
    // For texts stored as they come, without limits or a repaint. New StringLimits take effect at
    // the next DrawScale or checked click.
    auto text = [](CString Q::*member) {
      return [member](Q& q, const CVariant& v) {
        q.*member = v.AsStr();
        q.SetModifiedFlag();
        return S_OK;
      };
    };
    // The Persist names are the keys of saved properties and partly differ from the script names
    // (ScaleNum, Rhythm, Initial Notes); renaming one would cut off values saved under the old
    // key. DrawNote accepts a Text argument but passes only string, fret and Show on.
    CDispatchBuilder<Q>(i)
        .Property(kOrientation, "Orientation", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_Orientation); },
                  flag(&Q::m_Orientation, false))
        .Property(kPlay, "Play", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_Play); }, flag(&Q::m_Play, false))
        .Property(kChordMode, "ChordMode", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_ChordMode); },
                  flag(&Q::m_ChordMode, false))
        .Property(kShowNotes, "ShowNotes", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_ShowNotes); },
                  flag(&Q::m_ShowNotes, true))
        .Property(kAutoCheck, "AutoCheck", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_AutoCheck); },
                  flag(&Q::m_AutoCheck, false))
        .Property(kSaveData, "SaveData", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_SaveData); },
                  text(&Q::m_SaveData))
        .Property(kShowDots, "ShowDots", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_ShowDots); },
                  flag(&Q::m_ShowDots, true))
        .Property(kShowNut, "ShowNut", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_ShowNut); },
                  flag(&Q::m_ShowNut, true))
        .Property(kInitialNotes, "InitialNotes", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_InitialNotes); },
                  [](Q& q, const CVariant& v) { q.SetInitialNotes(v.AsStr()); return S_OK; })
        .Property(kTempo, "Tempo", VarType::R4, [](Q& q) { return CVariant::R4(q.m_Tempo); },
                  [](Q& q, const CVariant& v) { q.SetTempo(v.AsR4()); return S_OK; })
        .Property(kPlaybackRhythm, "PlaybackRhythm", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_PlaybackRhythm); },
                  [](Q& q, const CVariant& v) { q.SetRhythm(v.AsStr()); return S_OK; })
        .Property(kMetronome, "Metronome", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_Metronome); },
                  flag(&Q::m_Metronome, false))
        .Property(kLoops, "Loops", VarType::I2, [](Q& q) { return CVariant::I2(q.m_Loops); },
                  [](Q& q, const CVariant& v) { q.SetLoops(v.AsI2()); return S_OK; })
        .Property(kFret, "Fret", VarType::I2, [](Q& q) { return CVariant::I2(q.m_Fret); },
                  [](Q& q, const CVariant& v) { q.SetFret(v.AsI2()); return S_OK; })
        .Property(kFretCount, "FretCount", VarType::I2, [](Q& q) { return CVariant::I2(q.m_FretCount); },
                  [](Q& q, const CVariant& v) { q.SetFretCount(v.AsI2()); return S_OK; })
        .Property(kRootNote, "RootNote", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_RootNote); },
                  [](Q& q, const CVariant& v) { q.SetRootNote(v.AsStr()); return S_OK; })
        .Property(kScaleType, "ScaleType", VarType::I2, [](Q& q) { return CVariant::I2(q.m_ScaleType); },
                  [](Q& q, const CVariant& v) { q.SetScaleType(v.AsI2()); return S_OK; })
        .Property(kSize, "Size", VarType::I2, [](Q& q) { return CVariant::I2(q.m_Size); },
                  [](Q& q, const CVariant& v) { q.SetSize(v.AsI2()); return S_OK; })
        .Property(kStringLimits, "StringLimits", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_StringLimits); },
                  text(&Q::m_StringLimits))
        .Property(kScaleSteps, "ScaleSteps", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_ScaleSteps); },
                  [](Q& q, const CVariant& v) { q.SetScaleSteps(v.AsStr()); return S_OK; })
        .Method(kSetSteps, "SetSteps", VarType::Empty, {{"IntervalSteps", VarType::BStr}, {"Name", VarType::BStr}},
                [](Q& q, Args a, CVariant&) { q.SetSteps(a[0].AsStr(), a[1].AsStr()); return S_OK; })
        .Method(kDrawNote, "DrawNote", VarType::Empty,
                {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"Text", VarType::BStr}, {"Show", VarType::I4}},
                [](Q& q, Args a, CVariant&) { q.DrawNote(a[0].AsI2(), a[1].AsI2(), a[3].AsI4()); return S_OK; })
        .Method(kClear, "Clear", VarType::Empty, {}, [](Q& q, Args, CVariant&) { q.Clear(); return S_OK; })
        .Method(kPlayChord, "PlayChord", VarType::Empty, {{"Length", VarType::I2}},
                [](Q& q, Args a, CVariant&) { q.PlayChord(a[0].AsI2()); return S_OK; })
        .Method(kPlayScale, "PlayScale", VarType::Empty, {{"Mode", VarType::I2}},
                [](Q& q, Args a, CVariant&) { q.PlayMarks(a[0].AsI2()); return S_OK; })
        .Method(kDrawScale, "DrawScale", VarType::Empty, {}, [](Q& q, Args, CVariant&) { q.DrawScale(); return S_OK; })
        .Method(kCheckNotes, "CheckNotes", VarType::I2, {{"AnswerColor", VarType::I4}},
                [](Q& q, Args a, CVariant& r) { r = CVariant::I2(q.CheckNotes(a[0].AsI4())); return S_OK; })
        .Method(DISPID_REFRESH, "Refresh", VarType::Empty, {}, [](Q& q, Args, CVariant&) { q.Repaint(); return S_OK; })
        .Method(DISPID_ABOUTBOX, "AboutBox", VarType::Empty, {}, [](Q& q, Args, CVariant&) { q.AboutBox(); return S_OK; })
        .Event(kFretDownEvent, "FretDown", {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"nMidi", VarType::I2}})
        .Event(kFretUpEvent, "FretUp", {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"nMidi", VarType::I2}})
        .Event(kFretDblClickEvent, "FretDblClick", {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"nMidi", VarType::I2}})
        .Event(kCorrectAnsEvent, "CorrectAns", {{"nString", VarType::I2}, {"nFret", VarType::I2}})
        .Event(kIncorrectAnsEvent, "IncorrectAns", {{"nString", VarType::I2}, {"nFret", VarType::I2}})
        .Persist("Fret", kFret)
        .Persist("FretCount", kFretCount)
        .Persist("Size", kSize)
        .Persist("Loops", kLoops)
        .Persist("ChordMode", kChordMode)
        .Persist("Metronome", kMetronome)
        .Persist("Play", kPlay)
        .Persist("ShowNotes", kShowNotes)
        .Persist("Orientation", kOrientation)
        .Persist("AutoCheck", kAutoCheck)
        .Persist("ShowNut", kShowNut)
        .Persist("ShowDots", kShowDots)
        .Persist("ScaleNum", kScaleType)
        .Persist("Tempo", kTempo)
        .Persist("RootNote", kRootNote)
        .Persist("SaveData", kSaveData)
        .Persist("ScaleSteps", kScaleSteps)
        .Persist("StringLimits", kStringLimits)
        .Persist("Initial Notes", kInitialNotes)
        .Persist("Rhythm", kPlaybackRhythm);
    return i;
  }();
  return iface;
}

}  // namespace qvxtools
