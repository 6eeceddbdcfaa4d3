/*
 * Marks the notes of a scale on a fretboard and ties the board's mouse input to sound and events.
 * The control copies scales from the module; DrawScale picks one, compares each cell's pitch with
 * the scale's steps and refills the board's marker list, which CopyBoardTo paints over the
 * picture. Presses and releases reach the control through WindowProc, which plays the note and
 * fires events. The board and both lists exist only between OnCreate and OnDestroy, so members
 * that can run outside that span test their guarded pointers first.
 */
#include "controls/scale_fretboard.h"

#include <QFont>
#include <algorithm>

#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "platform/gdi/dc.h"

namespace qvxtools {

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kLastFret = CFretboardWnd::kPositions - 1;

const char* const kTonics[] = {"A", "B", "C", "D", "E", "F", "G", "Ab", "A+"};
}  // namespace

// Only a top byte of exactly 0x80 marks a system colour; otherwise the low 24 bits are the colour.
// So 0x80000005 gives entry 5, white, while 0x00FF0000 comes back unchanged. An index past the 25
// entries gives black.
COLORREF TranslateOleColor(std::uint32_t color) {
  if ((color & 0xFF000000u) != 0x80000000u) return color & 0x00FFFFFFu;
  // The system's classic colours, by index.
  static constexpr COLORREF kSystem[] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
  };
  std::uint32_t index = color & 0xFFu;
  return index < std::size(kSystem) ? kSystem[index] : kBlack;
}

// --- the board ---

void CScaleFretWnd::AddNote(const CScaleNote& note) {
  CScaleNote copy;
  copy.CopyFrom(note);
  m_notes.push_back(copy);
}

void CScaleFretWnd::SelectBetween(FretCell a, FretCell b) {
  // Sorting each axis by itself allows a drag in any direction: corners at string 4, fret 7 and
  // string 1, fret 3 select strings 1 to 4 and frets 3 to 7. Markers outside that range lose their
  // selection.
  auto [s0, s1] = std::minmax(a.string, b.string);
  auto [f0, f1] = std::minmax(a.fret, b.fret);
  for (CScaleNote& n : m_notes)
    n.m_selected = n.m_string >= s0 && n.m_string <= s1 && n.m_fret >= f0 && n.m_fret <= f1;
}

void CScaleFretWnd::CopyBoardTo(CDC* dc) const {
  // The board picture has to come first, or it would cover the markers. Where two markers share a
  // cell, the later one in the list ends up on top.
  CFretboardWnd::CopyBoardTo(dc);
  for (const CScaleNote& n : m_notes) {
    COLORREF back = n.m_selected ? n.m_backColor : CScaleNote::kUnselectedBack;
    COLORREF text = n.m_selected ? n.m_textColor : CScaleNote::kUnselectedFore;
    PaintMarker(*dc, n.m_string, n.m_fret, n.m_name, back, text);
  }
}

// The band follows the mouse while the button is held (no loop of its own, so the host
// keeps delivering the mouse).
void CScaleFretWnd::OnLButtonDown(LPARAM flags, CPoint point) {
  // Without Ctrl the press goes to the base class as an ordinary one.
  if (!(flags & MK_CONTROL)) return CFretboardWnd::OnLButtonDown(flags, point);
  m_bandStart = point;
  m_band = new QRubberBand(QRubberBand::Rectangle, this);
  m_band->setGeometry(QRect(point.x, point.y, 1, 1));
  m_band->show();
}

void CScaleFretWnd::OnMouseMove(LPARAM flags, CPoint point) {
  // A non-null m_band is the only sign that a band is being dragged; the base class gets the moves
  // otherwise.
  if (!m_band) return CFretboardWnd::OnMouseMove(flags, point);
  m_band->setGeometry(QRect(QPoint(m_bandStart.x, m_bandStart.y), QPoint(point.x, point.y)).normalized());
}

void CScaleFretWnd::OnLButtonUp(LPARAM flags, CPoint point) {
  if (!m_band) return CFretboardWnd::OnLButtonUp(flags, point);
  // Deleting the band also clears the guarded pointer, which ends the banding state. It happens
  // before the early return, so a plain Ctrl click leaves no band behind.
  delete m_band.data();
  // A band without extent selects nothing.
  if (point.x == m_bandStart.x || point.y == m_bandStart.y) return;
  SelectBetween(HitTest(m_bandStart), HitTest(point));
  // Nothing is repainted: the colours show at the next repaint.
}

// --- the control ---

CQVXTool2Ctrl::CQVXTool2Ctrl() : COleControl("QVXTools.Fretboard", CSize(300, 115)) {
  CToolsModule& module = CToolsModule::Instance();
  module.InitInstance();
  // The module's table without its first entry ("Chromatic") and its last two.
  for (std::size_t i = 1; i <= 31 && i < module.m_Scales.size(); ++i) m_scales.push_back(module.m_Scales[i]);
  SetAboutText("About QVXTool2 Control", "QVX Fretboard Control, Version 2.0");
}

// The window is destroyed while this object is still whole. Once the base destructor runs, virtual
// calls no longer reach the overrides here and the guarded pointers are gone.
CQVXTool2Ctrl::~CQVXTool2Ctrl() { DestroyControlWindow(); }

int CQVXTool2Ctrl::OnCreate() {
  QWidget* window = GetWindow();
  m_board = new CScaleFretWnd();
  m_board->Create(window, CRect(0, 0, 200, 110), GetSafeHwnd());
  QFont font(QStringLiteral("Veskar Special"));
  font.setPixelSize(10);
  m_scaleList = new QComboBox(window);
  // The list is filled in the order of m_scales, so OnListChange can use its index directly as the
  // key type.
  for (const CMusicScale& s : m_scales) m_scaleList->addItem(QString::fromStdString(Cp1252ToUtf8(s.GetName())));
  m_scaleList->setCurrentIndex(0);
  m_scaleList->setFont(font);
  m_tonicList = new QComboBox(window);
  m_tonicList->setFont(font);
  for (const char* t : kTonics) m_tonicList->addItem(QString::fromLatin1(t));
  m_tonicList->setCurrentIndex(0);
  // The activated signal comes from the user's choice only, so setting an index in code draws
  // nothing. With the window as context, the connection ends when the window is destroyed.
  QObject::connect(m_scaleList, qOverload<int>(&QComboBox::activated), window, [this](int) { OnListChange(); });
  QObject::connect(m_tonicList, qOverload<int>(&QComboBox::activated), window, [this](int) { OnListChange(); });
  m_scaleList->show();
  m_tonicList->show();
  return 0;
}

void CQVXTool2Ctrl::OnDestroy() {
  // The guarded pointers turn null on deletion, so later script calls stop at their checks instead
  // of reaching a dead widget.
  delete m_board.data();
  delete m_scaleList.data();
  delete m_tonicList.data();
}

void CQVXTool2Ctrl::OnSize(int cx, int cy) {
  // Capping the height at 110 ends the board at 113 at the lowest, clear of the lists that start
  // at 120.
  if (m_board) m_board->setGeometry(1, 3, cx, std::min(cy, 110));
  if (m_scaleList) m_scaleList->setGeometry(60, 120, 120, m_scaleList->sizeHint().height());
  if (m_tonicList) m_tonicList->setGeometry(5, 120, 50, m_tonicList->sizeHint().height());
}

void CQVXTool2Ctrl::OnDraw(CDC* dc, const CRect& bounds) { dc->FillSolidRect(bounds, kBackground); }

HRESULT CQVXTool2Ctrl::DrawScale(const CString& tonic, int keyType, int lowFret, int highFret, const CString&) {
  // A page's key type indexes the table: one outside it is refused.
  if (keyType < 0 || keyType >= static_cast<int>(m_scales.size())) return E_INVALIDARG;
  // Copied before the board is tested, so the chosen scale becomes current even without a window;
  // OnFretPress takes note names from it.
  m_currentScale.CopyFrom(m_scales[keyType]);
  if (!m_board) return S_OK;
  int root = ::CMusicTheory::ParseNoteName(tonic);
  std::vector<IntervalStep> steps;
  m_currentScale.BuildSteps(tonic, steps);
  m_board->ClearNotes();
  // Markers beyond the board's frets could never be painted.
  lowFret = std::clamp(lowFret, 0, kLastFret);
  highFret = std::clamp(highFret, 0, kLastFret);
  // If the low fret still exceeds the high one, the inner loop never runs and the board is left
  // without markers.
  for (int string = 0; string < CFretboardWnd::kStrings; ++string) {
    for (int fret = lowFret; fret <= highFret; ++fret) {
      int note = m_tuning.GetStringNote(string) + fret;
      for (const IntervalStep& step : steps) {
        // Compares pitch classes, so a step matches in every octave: with root 9, a step of 4
        // semitones gives 13 % 12 = 1 and marks note 61, since 61 % 12 is 1 as well. Each matching
        // step adds its own marker, so two steps an octave apart mark the same cell twice.
        if ((step.semitones + root) % 12 != note % 12) continue;
        // Only a step of exactly 0 gets the tonic colours; a step of 12 falls on the same pitch
        // class but is coloured like the other steps.
        bool tonicStep = step.semitones == 0;
        m_board->AddNote(CScaleNote(string, fret, note, step.name, tonicStep ? kTonicBack : kStepBack,
                                    tonicStep ? kWhite : kBlack));
      }
    }
  }
  m_board->InvalidateAll();
  return S_OK;
}

void CQVXTool2Ctrl::DrawNote(int string, int fret, const CString& text, COLORREF back, COLORREF) {
  // The marker drawn here does not join the board's list, so the selection members do not see it.
  if (!m_board || !CFretboardWnd::IsCell(string, fret)) return;
  m_board->DrawNote(string, fret, text, back, kBlack);
}

void CQVXTool2Ctrl::Clear() {
  // The marker list is left as it is; DrawScale is what empties it.
  if (m_board) m_board->Redraw();
}

void CQVXTool2Ctrl::SelectAll(BOOL select) {
  if (!m_board) return;
  // Only the flags change; no repaint is requested here.
  for (CScaleNote& n : m_board->Notes()) n.m_selected = select;
}

BOOL CQVXTool2Ctrl::GetNoteSelected(short string, short fret) const {
  if (!m_board) return FALSE;
  // The first marker on the cell decides. SetNoteSelected stops at the first match too, so both
  // work on the same marker when a cell holds several.
  for (const CScaleNote& n : m_board->Notes())
    if (static_cast<short>(n.m_string) == string && static_cast<short>(n.m_fret) == fret) return n.m_selected;
  return FALSE;
}

void CQVXTool2Ctrl::SetNoteSelected(short string, short fret, BOOL select) {
  SetModifiedFlag();
  if (!m_board) return;
  for (CScaleNote& n : m_board->Notes())
    if (static_cast<short>(n.m_string) == string && static_cast<short>(n.m_fret) == fret) {
      n.m_selected = select;
      return;
    }
}

void CQVXTool2Ctrl::OnListChange() {
  if (!m_scaleList || !m_tonicList) return;
  // Covers the whole board. With nothing chosen in the scale list the index is -1, which DrawScale
  // refuses before touching anything.
  DrawScale(Utf8ToCp1252(m_tonicList->currentText().toStdString()), m_scaleList->currentIndex(), 0, 24, "");
}

LRESULT CQVXTool2Ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  // A result of 1 means the message was handled; others get 0.
  if (message == WM_FRETBOARD_PRESS) OnFretPress(wParam);
  else if (message == WM_FRETBOARD_RELEASE) OnFretRelease(wParam);
  else return 0;
  return 1;
}

void CQVXTool2Ctrl::OnFretPress(WPARAM wParam) {
  int string = FretMessage::String(wParam);
  int fret = FretMessage::Fret(wParam);
  auto note = static_cast<short>(m_tuning.GetStringNote(string) + fret);
  // AutoPlay governs just the sound and the black marker. Both events fire either way, FretDown
  // before NoteClick.
  if (m_AutoPlay) {
    ModuleOutput().PlayNote(note, TRUE, 0);
    if (m_board) m_board->DrawNote(string, fret, " ", kBlack, kBlack);
  }
  FireEvent(kFretDown, {CVariant::I2(static_cast<short>(string)), CVariant::I2(static_cast<short>(fret)), CVariant::I2(note)});
  FireEvent(kNoteClick, {CVariant::I2(note), CVariant::Str(m_currentScale.GetNoteName(note))});
}

void CQVXTool2Ctrl::OnFretRelease(WPARAM wParam) {
  int string = FretMessage::String(wParam);
  int fret = FretMessage::Fret(wParam);
  auto note = static_cast<short>(m_tuning.GetStringNote(string) + fret);
  if (m_AutoPlay) {
    ModuleOutput().PlayNote(note, FALSE, 0);
    // Repaints the cell to take away the black marker the press drew.
    if (m_board) m_board->InvalidateCell(string, fret);
    // The output is closed only after the note has been ended, and only when the message's drag
    // part is zero; otherwise it stays open.
    if (FretMessage::Drag(wParam) == 0) ModuleOutput().Close();
  }
  FireEvent(kFretUp, {CVariant::I2(static_cast<short>(string)), CVariant::I2(static_cast<short>(fret)), CVariant::I2(note)});
}

const CDispatchInterface& CQVXTool2Ctrl::ClassInterface() {
  using Q = CQVXTool2Ctrl;
  using Args = const std::vector<CVariant>&;
  // Built once, on the first call. Methods and properties are numbered apart from events, so
  // AutoPlay and FretDown can both be 1.
  static const CDispatchInterface iface = [] {
    CDispatchInterface i("_DQVXTool2", "_DQVXTool2Events");
    CDispatchBuilder<Q>(i)
        .Property(kAutoPlay, "AutoPlay", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_AutoPlay); },
                  [](Q& q, const CVariant& v) { q.m_AutoPlay = v.AsBool(); q.SetModifiedFlag(); return S_OK; })
        .Method(kDrawScale, "DrawScale", VarType::Empty,
                {{"Tonic", VarType::BStr}, {"KeyType", VarType::I2}, {"LowFret", VarType::I2},
                 {"HighFret", VarType::I2}, {"Strings", VarType::BStr}},
                [](Q& q, Args a, CVariant&) {
                  // Arguments are read by position, so these indexes must follow the order of the
                  // parameter list declared above.
                  return q.DrawScale(a[0].AsStr(), a[1].AsI2(), a[2].AsI2(), a[3].AsI2(), a[4].AsStr());
                })
        .Method(kDrawNote, "DrawNote", VarType::Empty,
                {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"Text", VarType::BStr},
                 {"BackColor", VarType::Color}, {"TextColor", VarType::Color}},
                [](Q& q, Args a, CVariant&) {
                  // OLE colours are translated at this boundary, so DrawNote receives plain RGB
                  // values.
                  q.DrawNote(a[0].AsI2(), a[1].AsI2(), a[2].AsStr(), TranslateOleColor(a[3].AsColor()),
                             TranslateOleColor(a[4].AsColor()));
                  return S_OK;
                })
        .Method(kScaleCount, "ScaleCount", VarType::I2, {},
                [](Q& q, Args, CVariant& r) { r = CVariant::I2(q.ScaleCount()); return S_OK; })
        .Method(kCurrentScale, "CurrentScale", VarType::BStr, {},
                [](Q&, Args, CVariant& r) { r = CVariant::Str(""); return S_OK; })
        .Method(kClear, "Clear", VarType::Empty, {}, [](Q& q, Args, CVariant&) { q.Clear(); return S_OK; })
        .Method(kSelectAll, "SelectAll", VarType::Empty, {{"Select", VarType::Bool}},
                [](Q& q, Args a, CVariant&) { q.SelectAll(a[0].AsBool()); return S_OK; })
        .Property(DISPID_BORDERSTYLE, "BorderStyle", VarType::I2, [](Q& q) { return CVariant::I2(q.m_BorderStyle); },
                  [](Q& q, const CVariant& v) { q.m_BorderStyle = v.AsI2(); q.SetModifiedFlag(); return S_OK; })
        .Method(DISPID_ABOUTBOX, "AboutBox", VarType::Empty, {},
                [](Q& q, Args, CVariant&) { q.AboutBox(); return S_OK; })
        .Event(kFretDown, "FretDown", {{"String", VarType::I2}, {"Fret", VarType::I2}, {"Midi", VarType::I2}})
        .Event(kFretMove, "FretMove", {{"String", VarType::I2}, {"Fret", VarType::I2}, {"Midi", VarType::I2}})
        .Event(kFretUp, "FretUp", {{"String", VarType::I2}, {"Fret", VarType::I2}, {"Midi", VarType::I2}})
        .Event(kFretDblClick, "FretDblClick", {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"nMidi", VarType::I2}})
        .Event(kNoteClick, "NoteClick", {{"Midi", VarType::I2}, {"Name", VarType::BStr}});
    // NoteSelected takes a string and a fret, while the getters and setters passed to Property
    // above take no arguments, so this member is assembled by hand. Its casts to Q rely on the
    // interface being used only with objects of this class.
    DispatchMember selected;
    selected.info = {kNoteSelected, "NoteSelected", MemberKind::Property, VarType::Bool,
                     {{"String", VarType::I2}, {"Fret", VarType::I2}}, false};
    selected.get = [](CDispatchObject& o, Args a, CVariant& r) {
      r = CVariant::Bool(static_cast<Q&>(o).GetNoteSelected(a[0].AsI2(), a[1].AsI2()));
      return S_OK;
    };
    selected.put = [](CDispatchObject& o, Args a, const CVariant& v) {
      static_cast<Q&>(o).SetNoteSelected(a[0].AsI2(), a[1].AsI2(), v.AsBool());
      return S_OK;
    };
    i.Add(std::move(selected));
    return i;
  }();
  return iface;
}

}  // namespace qvxtools
