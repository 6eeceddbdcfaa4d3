/*
 * Turns a formula and a root into a row of answer boxes and marks what is typed into them. m_scale
 * is the shared centre: the setters feed it, BuildAnswerBoxes makes one box per step, Check
 * compares against its step names and OnDraw writes its tokens. The check button runs Check and
 * then ShowResult, which fires the event, puts a label over the boxes and starts the timer that
 * removes it. The window owns the boxes and the button, so the control keeps just pointers to
 * them.
 */
#include "controls/scale_step_quiz.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "controls/interval_edit.h"
#include "controls/label_wnd.h"
#include "platform/gdi/dc.h"

namespace qvxtools {

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr int kBoxHeight = 26;
constexpr int kLabelHeight = 28;
constexpr int kWrongLabelMs = 1000;
constexpr int kRightLabelMs = 500;
constexpr int kTicksPerNote = 120;
constexpr int kScaleBaseNote = 48;

// Commas, spaces and tabs all separate, and a run of them gives no empty token: "1, 3,,5" becomes
// 1, 3 and 5. A text of separators alone gives an empty list, which SetIntSteps takes as a call
// for the default.
std::vector<CString> SplitFormula(const CString& formula) {
  std::vector<CString> tokens;
  CString token;
  for (char c : formula) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  // The last token has no separator after it, so the loop has not stored it yet.
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// Icon 213: a black check mark on a transparent ground.
QIcon CheckMarkIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(13, 26), QPointF(28, 6)}));
  return QIcon(pixmap);
}
}  // namespace

// The scale is filled before there is a window, so drawing and GetScale have the steps from the
// start. The timer repeats, which is why OnTimer has to stop it.
CQVXTool9Ctrl::CQVXTool9Ctrl() : COleControl("QVXTools.Scale Name", CSize(175, 60)) {
  m_scale.SetFormula(m_IntSteps, "None");
  m_scale.SetRoot(m_RootNote);
  m_resultTimer.setSingleShot(false);
  QObject::connect(&m_resultTimer, &QTimer::timeout, [this] { OnTimer(kResultLabelTimer); });
}

// The window goes down here, not in the base destructor, because by then a virtual call would no
// longer reach this class's overrides and the members would be gone.
CQVXTool9Ctrl::~CQVXTool9Ctrl() {
  m_resultTimer.stop();
  DestroyControlWindow();
}

// The button starts with no size because its place depends on the number of boxes.
// BuildAnswerBoxes has to come last: it places the button through m_checkButton and gives each box
// m_boxFont.
int CQVXTool9Ctrl::OnCreate() {
  QWidget* window = GetWindow();
  auto* button = new QPushButton(window);
  button->setObjectName(QString::number(kCheckButtonId));
  button->setIcon(CheckMarkIcon());
  button->setIconSize(QSize(12, 12));
  button->setGeometry(0, 0, 0, 0);
  QObject::connect(button, &QPushButton::clicked, [this] { OnCheckButton(); });
  m_checkButton = button;
  m_boxFont = QFont(kMusicFontFace);
  m_boxFont.setPixelSize(20);
  m_boxFont.setWeight(QFont::Normal);
  BuildAnswerBoxes(m_IntSteps);
  return 0;
}

// m_boxes holds raw pointers, so it is emptied here, or Check and Clear would reach deleted boxes.
// The button and the label are QPointers and turn null by themselves.
void CQVXTool9Ctrl::OnDestroy() {
  m_resultTimer.stop();
  m_boxes.clear();  // the window deletes its children
}

// Updates the scale in any case, but makes boxes only when a window exists. A formula set earlier
// therefore takes effect when OnCreate calls this again. Old boxes are deleted, and typed answers
// go with them.
void CQVXTool9Ctrl::BuildAnswerBoxes(const CString& formula) {
  m_scale.SetFormula(formula, "None");
  m_scale.SetRoot(m_RootNote);
  for (CIntervalEdit* box : m_boxes) delete box;
  m_boxes.clear();
  QWidget* window = GetWindow();
  if (!window) return;
  std::vector<IntervalStep> steps;
  const int count = m_scale.BuildSteps(m_scale.GetRoot(), steps);
  for (int i = 0; i < count; ++i) {
    auto* box = new CIntervalEdit(*this, i, window);
    box->setObjectName(QString::number(CIntervalEdit::kFirstId + i));
    // Each box is one pixel wider than the step between boxes, so neighbours share a border
    // column: box 0 covers x 0 to 40 and box 1 starts at 40.
    box->setGeometry(kBoxWidth * i, 0, kBoxWidth + 1, kBoxHeight);
    box->setFont(m_boxFont);
    box->show();
    m_boxes.push_back(box);
  }
  if (m_checkButton) {
    // The button follows the last box: three steps put it at x = 120.
    m_checkButton->setGeometry(kBoxWidth * count, 0, 15, kBoxHeight);
    m_checkButton->show();
  }
  if (m_ShowNotes) ShowRootInFirstBox();
  // New child windows are stacked on top, so a result label still showing would end up behind the
  // new boxes.
  if (m_label) m_label->raise();
  InvalidateControl();
}

// Uses the name of step 0, the same source Check compares with.
void CQVXTool9Ctrl::ShowRootInFirstBox() {
  if (m_boxes.empty()) return;
  m_boxes[0]->SetText(m_scale.GetStep(0).name);
}

void CQVXTool9Ctrl::SetRootNote(const CString& root) {
  // The scale spells "bb" as "B-"; upper-casing first would turn it into "BB".
  m_scale.SetRoot(root.empty() ? CString("C") : root);
  // Read back from the scale so that the property gives the scale's spelling, "B-" after "bb" was
  // set. The boxes stay, since their number depends on the formula and not on the root.
  m_RootNote = m_scale.GetRoot();
  if (m_ShowNotes) ShowRootInFirstBox();
  SetModifiedFlag();
}

// An empty list falls back to "1,3,5". A list of 30 tokens is cut to the first 24 and joined again
// with commas, while one that fits is kept exactly as written, spaces included.
void CQVXTool9Ctrl::SetIntSteps(const CString& steps) {
  std::vector<CString> tokens = SplitFormula(steps);
  if (tokens.empty()) {
    m_IntSteps = "1,3,5";
  } else if (tokens.size() > static_cast<std::size_t>(kMaxAnswerBoxes)) {
    m_IntSteps.clear();
    for (int i = 0; i < kMaxAnswerBoxes; ++i) m_IntSteps += (i ? "," : "") + tokens[i];
  } else {
    m_IntSteps = steps;
  }
  BuildAnswerBoxes(m_IntSteps);
  SetModifiedFlag();
}

void CQVXTool9Ctrl::SetInterval(const CString& interval) {
  m_Interval = interval;
  SetModifiedFlag();
}

void CQVXTool9Ctrl::SetShowSteps(BOOL show) {
  m_ShowSteps = show;
  InvalidateControl();
  SetModifiedFlag();
}

// Only the typed text is upper-cased; the step name is compared as it stands. For C, E, G the
// answers "c", "e" and an empty box give 1, because an empty box counts as wrong.
short CQVXTool9Ctrl::Check() const {
  short wrong = 0;
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    CString text = m_boxes[i]->GetText();
    text.MakeUpper();
    if (text != m_scale.GetStep(static_cast<int>(i)).name) ++wrong;
  }
  return wrong;
}

// The root goes in after the emptying, or it would be wiped again.
void CQVXTool9Ctrl::Clear() {
  for (CIntervalEdit* box : m_boxes) box->SetText("");
  if (m_ShowNotes) ShowRootInFirstBox();
}

void CQVXTool9Ctrl::OnCheckButton() { ShowResult(Check()); }

void CQVXTool9Ctrl::ShowResult(int wrong) {
  // Deleting the label sets the QPointer to null, so a second delete, or one without a label, does
  // nothing.
  delete m_label.data();
  FireEvent(kAnswerEvent, {CVariant::Bool(wrong == 0)});
  // The page's handler may have checked again or removed the control meanwhile.
  delete m_label.data();
  if (!GetWindow()) return;
  auto* label = new CLabelWnd();
  m_label = label;
  // Three boxes give a label of 120 by 28, which hides the 26-pixel boxes and the answer lines at
  // y = 27.
  const CRect rect(0, 0, kBoxWidth * static_cast<int>(m_boxes.size()), kLabelHeight);
  if (wrong) {
    label->Create(CString::Formatted("%d Incorrect", wrong), rect, kRed, kBlack, GetWindow());
    // Starting a running timer restarts it with the new period, so time left from an earlier label
    // does not cut this one short.
    m_resultTimer.start(kWrongLabelMs);
  } else {
    label->Create("Correct", rect, kGreen, kBlack, GetWindow());
    m_resultTimer.start(kRightLabelMs);
    m_scale.Play(kTicksPerNote, kScaleBaseNote);
  }
}

void CQVXTool9Ctrl::OnTimer(UINT id) {
  if (id != kResultLabelTimer) return;
  m_resultTimer.stop();
  delete m_label.data();
}

// With three boxes, index 1 leads to box 2 and index 2 to the check button.
void CQVXTool9Ctrl::FocusAfter(int index) {
  if (index + 1 < static_cast<int>(m_boxes.size())) {
    m_boxes[index + 1]->setFocus(Qt::TabFocusReason);
  } else if (m_checkButton) {
    m_checkButton->setFocus(Qt::TabFocusReason);
  }
}

void CQVXTool9Ctrl::OnKeyUp(UINT key) {
  if ((key == VK_RETURN || key == VK_TAB) && m_AutoCheck) {
    // The window's own text is never set: the check compares an empty text.
    const CString windowText;
    m_answerRight = windowText == CMusicTheory::TransposeNoteName(m_RootNote, m_Interval).name ? 1 : 0;
    if (!m_answerRight) {
      QApplication::beep();
      InvalidateControl();
    }
  }
}

void CQVXTool9Ctrl::OnDraw(CDC* pdc, const CRect& bounds) {
  CDC& dc = *pdc;
  dc.FillSolidRect(bounds, RGB(255, 255, 255));
  // This colours only the step tokens, as the answer lines are drawn with the pen. m_answerRight
  // is set in OnKeyUp, not by the check button.
  dc.SetTextColor(m_answerRight ? kBlack : kRed);
  dc.SetBkMode(TRANSPARENT);
  // Counted from the scale and not from m_boxes, so the picture does not depend on the boxes
  // existing.
  const int steps = m_scale.GetStepCount();
  for (int i = 0; i < steps; ++i) {
    // The line leaves 3 pixels free at each side of a 40-pixel box: box 2 gets x 83 to 117.
    dc.MoveTo(bounds.left + kBoxWidth * i + 3, bounds.top + 27);
    dc.LineTo(bounds.left + kBoxWidth * i + 37, bounds.top + 27);
  }
  if (!m_ShowSteps) return;
  CFont font;
  // A negative height asks for a character height of 12 pixels, not a cell height.
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH, kMusicFontFace);
  CFont* old = dc.SelectObject(&font);
  // With centred text the x given is the middle of the token, hence 20, half a box: step 2 is
  // centred on x = 100.
  const UINT oldAlign = dc.SetTextAlign(TA_CENTER);
  for (int i = 0; i < steps; ++i)
    dc.TextOut(bounds.left + kBoxWidth * i + 20, bounds.top + 30, m_scale.GetStep(i).token);
  dc.SetTextAlign(oldAlign);
  // The font must be out of the DC before the local CFont is destroyed, since GDI does not delete
  // a selected font properly.
  dc.SelectObject(old);
}

const CDispatchInterface& CQVXTool9Ctrl::ClassInterface() {
  using Q = CQVXTool9Ctrl;
  // Properties with side effects go through their Set methods, so a script's change rebuilds or
  // redraws as a C++ call does. Persist names are the stored ones and can differ from the
  // property's: IntSteps is kept as "IntervalSteps", so renaming it would lose saved values.
  // Interval, Tempo, Font and ForeColor are not in the persisted list.
  static const CDispatchInterface iface = [] {
    CDispatchInterface i("_DQVXTool9", "_DQVXTool9Events");
    CDispatchBuilder<Q>(i)
        .Property(kRootNote, "RootNote", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_RootNote); },
                  [](Q& q, const CVariant& v) { q.SetRootNote(v.AsStr()); return S_OK; })
        .Property(kInterval, "Interval", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_Interval); },
                  [](Q& q, const CVariant& v) { q.SetInterval(v.AsStr()); return S_OK; })
        .Property(kAutoCheck, "AutoCheck", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_AutoCheck); },
                  [](Q& q, const CVariant& v) { q.SetAutoCheck(v.AsBool()); return S_OK; })
        .Property(kIntSteps, "IntSteps", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_IntSteps); },
                  [](Q& q, const CVariant& v) { q.SetIntSteps(v.AsStr()); return S_OK; })
        .Property(kShowNotes, "ShowNotes", VarType::I2, [](Q& q) { return CVariant::I2(q.m_ShowNotes); },
                  [](Q& q, const CVariant& v) { q.SetShowNotes(v.AsI2()); return S_OK; })
        .Property(kShowSteps, "ShowSteps", VarType::Bool, [](Q& q) { return CVariant::Bool(q.m_ShowSteps); },
                  [](Q& q, const CVariant& v) { q.SetShowSteps(v.AsBool()); return S_OK; })
        .Property(kTempo, "Tempo", VarType::R4, [](Q& q) { return CVariant::R4(q.m_Tempo); },
                  [](Q& q, const CVariant& v) { q.m_Tempo = v.AsR4(); q.SetModifiedFlag(); return S_OK; })
        .Method(kCheck, "Check", VarType::I2, {},
                [](Q& q, const std::vector<CVariant>&, CVariant& r) { r = CVariant::I2(q.Check()); return S_OK; })
        .Method(kClear, "Clear", VarType::Empty, {},
                [](Q& q, const std::vector<CVariant>&, CVariant&) { q.Clear(); return S_OK; })
        .Property(DISPID_FONT, "Font", VarType::BStr, [](Q& q) { return CVariant::Str(q.m_fontName); },
                  [](Q& q, const CVariant& v) { q.m_fontName = v.AsStr(); q.SetModifiedFlag(); return S_OK; })
        .Property(DISPID_FORECOLOR, "ForeColor", VarType::Color, [](Q& q) { return CVariant::Color(q.m_foreColor); },
                  [](Q& q, const CVariant& v) { q.m_foreColor = v.AsColor(); q.SetModifiedFlag(); return S_OK; })
        .Method(DISPID_ABOUTBOX, "AboutBox", VarType::Empty, {},
                [](Q& q, const std::vector<CVariant>&, CVariant&) { q.AboutBox(); return S_OK; })
        .Event(kAnswerEvent, "Answer", {{"Value", VarType::Bool}})
        .Persist("AutoCheck", kAutoCheck)
        .Persist("ShowSteps", kShowSteps)
        .Persist("ShowNotes", kShowNotes)
        .Persist("IntervalSteps", kIntSteps)
        .Persist("RootNote", kRootNote);
    return i;
  }();
  return iface;
}

}  // namespace qvxtools
