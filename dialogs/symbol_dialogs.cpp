/*
 * Moves values between symbols and the dialogs that edit them. The grace note dialog works on its
 * own copy and the bend dialog just records a number, while the colour and dot dialogs hold a
 * pointer to their symbol and change it in OnOK. What a dialog starts from has to be set before it
 * opens, because OnInitDialog reads it once. In the colour dialog the sliders, the palette and the
 * colour chooser write the same two colour members, and the preview is painted from those.
 */
#include "dialogs/symbol_dialogs.h"

#include <QPainter>
#include <QSlider>
#include <algorithm>

#include "model/symbols/box_shape.h"
#include "model/symbols/ellipse_symbol.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/shape_pen.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/placement.h"
#include "widgets/color_palette.h"

// ---- Grace note ----

CGraceNoteDlg::CGraceNoteDlg(QWidget* parent) : CDialog(IDD, parent) {}

BOOL CGraceNoteDlg::OnInitDialog() {
  m_fretOffset = m_grace.GetFretOffset();
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN))) {
    spin->SetRange(CQVXGrace::kMinFretOffset, CQVXGrace::kMaxFretOffset);
    spin->SetBuddyInteger(true);
    spin->SetBuddy(GetDlgItem(IDC_OFFSET));
    spin->SetPos(m_fretOffset);
  }
  m_stem = m_grace.GetStem();
  // Copies the members into the controls, so both must be loaded from m_grace by now.
  UpdateData(false);
  return TRUE;
}

void CGraceNoteDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_OFFSET, m_fretOffset);
  // Checks the value the line above has just read, so it has to follow it.
  DDV_MinMaxInt(dx, IDC_OFFSET, m_fretOffset, CQVXGrace::kMinFretOffset, CQVXGrace::kMaxFretOffset);
  DDX_Radio(dx, IDC_NO_STEM, m_stem);
}

void CGraceNoteDlg::OnOK() {
  // A fret offset out of range stops here: the dialog stays open and m_grace is unchanged.
  if (!UpdateData(true)) return;
  m_grace.SetFretOffset(static_cast<std::int8_t>(m_fretOffset));
  // An index of -1 means no stem button is selected; the grace note then keeps its stem.
  if (m_stem >= 0) m_grace.SetStem(static_cast<std::uint8_t>(m_stem));
  EndDialog(IDOK);
}

// ---- Bend amount ----

CBendSymbolDlg::CBendSymbolDlg(QWidget* parent) : CDialog(IDD, parent) {}

BOOL CBendSymbolDlg::OnInitDialog() {
  // The seven controls have consecutive ids, so the offset from IDC_FIRST is the amount: control
  // 1135 stores 3. It is stored when the control changes, without waiting for OK.
  for (UINT i = 0; i < 7; ++i)
    OnControlChange(GetDlgItem(IDC_FIRST + i), [this, i] { m_amount = static_cast<std::uint8_t>(i); });
  return TRUE;
}

// ---- Colours of lines and shapes ----

namespace {
constexpr COLORREF kPaletteColors[] = {RGB(0, 0, 0),     RGB(255, 0, 0),     RGB(0, 255, 0),
                                       RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255)};
}  // namespace

CSelectColorsDlg::CSelectColorsDlg(QWidget* parent) : CDialog(IDD, parent) {}
CSelectColorsDlg::~CSelectColorsDlg() = default;

// Decides which colour the sliders and palette edit; whenever the outline button is not checked,
// that is the fill.
bool CSelectColorsDlg::TargetIsOutline() const { return IsDlgButtonChecked(*this, IDC_SET_OUTLINE); }

BOOL CSelectColorsDlg::OnInitDialog() {
  for (UINT i = 0; i < 3; ++i)
    if (auto* s = qobject_cast<QSlider*>(GetDlgItem(IDC_RED + i))) {
      s->setRange(0, 255);
      connect(s, &QSlider::valueChanged, this, [this] { OnSlider(); });
    }
  int width = 0;
  if (auto* box = dynamic_cast<CBoxShape*>(m_pSymbol)) {
    // A box that is not an ellipse is treated as a rectangle.
    m_shape = dynamic_cast<CQVXEllipse*>(box) ? Shape::Ellipse : Shape::Rectangle;
    m_fill = box->GetFillColor();
    m_outline = box->GetPenColor();
    width = box->GetPenWidth();
    CheckDlgButton(*this, IDC_SET_FILL, true);
    CheckDlgButton(*this, IDC_NO_FILL, box->GetFillKind() == shape_pen::kNoFill);
    CheckDlgButton(*this, IDC_NO_OUTLINE, box->GetPenStyle() == shape_pen::kNoPen);
  } else if (auto* line = dynamic_cast<CQVXLine*>(m_pSymbol)) {
    m_shape = Shape::Line;
    m_outline = line->GetPenColor();
    width = line->GetPenWidth();
    CheckDlgButton(*this, IDC_NO_OUTLINE, line->GetPenStyle() == shape_pen::kNoPen);
    for (UINT id : {IDC_SET_FILL, IDC_NO_FILL, IDC_CHOOSE_FILL}) EnableDlgItem(*this, id, false);
    // A line has no fill, so the outline is made the target and m_fill is never edited.
    CheckDlgButton(*this, IDC_SET_OUTLINE, true);
  } else {
    // Without a box or line m_shape stays None, which makes ShowTarget, OnPick and the preview
    // return early.
    UncheckGroup(*this, {IDC_SET_FILL, IDC_SET_OUTLINE});
  }
  // Both conversions truncate: 20 twips load as 13 thousandths, which would go back as 18 twips.
  // The loaded value is kept so that OnOK can tell whether the user changed it.
  m_thickness = m_loadedThickness = ThicknessOfWidth(width);
  m_spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_THICKNESS_SPIN));
  if (m_spin) {
    m_spin->SetRange(0, kMaxThickness);
    m_spin->SetBuddyInteger(true);
    m_spin->SetBuddy(GetDlgItem(IDC_THICKNESS));
    m_spin->SetPos(m_thickness);
    // Attached after SetPos, so setting the starting position does not call it.
    m_spin->m_onChanged = [this](int pos) {
      m_thickness = pos;
      update();
    };
  }
  for (UINT id : {IDC_NO_FILL, IDC_NO_OUTLINE, IDC_SET_FILL, IDC_SET_OUTLINE})
    OnControlChange(GetDlgItem(id), [this] { ShowTarget(); });
  OnCommand(IDC_CHOOSE_FILL, [this] { OnChoose(false); });
  OnCommand(IDC_CHOOSE_OUTLINE, [this] { OnChoose(true); });
  for (UINT i = 0; i < 3; ++i) LimitText(GetDlgItem(IDC_RED_TEXT + i), 3);

  m_palette = new CColorPalette(this);
  m_palette->setGeometry(QRect(QPoint(5, height() - 25), QPoint(127, height() - 2)));
  m_palette->SetColors(kPaletteColors, 6, true);
  // Six colours and the none cell fill the seven columns.
  m_palette->SetGrid(1, 7);
  m_palette->m_onPick = [this](UINT message, COLORREF color, Qt::KeyboardModifiers) {
    if (message == CColorPalette::WM_PALETTE_PICK) OnPick(color);
  };
  ShowTarget();
  return TRUE;
}

// Shows the target colour in the sliders and number boxes; called whenever the target or its
// colour changes other than by a slider.
void CSelectColorsDlg::ShowTarget() {
  if (m_shape == Shape::None) return;
  const COLORREF c = TargetIsOutline() ? m_outline : m_fill;
  const int parts[] = {GetRValue(c), GetGValue(c), GetBValue(c)};
  for (UINT i = 0; i < 3; ++i) {
    if (auto* s = qobject_cast<QSlider*>(GetDlgItem(IDC_RED + i))) {
      // Unblocked, setting red would run OnSlider while green and blue still showed the previous
      // colour, and a mixture would be stored in the target for a moment.
      const QSignalBlocker quiet(s);
      s->setValue(parts[i]);
    }
    SetWindowText(GetDlgItem(IDC_RED_TEXT + i), CString::Formatted("%d", parts[i]));
  }
  update();
}

void CSelectColorsDlg::OnSlider() {
  int parts[3] = {};
  // Any of the sliders may have moved, so the whole colour is rebuilt from all three.
  for (UINT i = 0; i < 3; ++i)
    if (auto* s = qobject_cast<QSlider*>(GetDlgItem(IDC_RED + i))) parts[i] = s->value();
  const COLORREF c = RGB(parts[0], parts[1], parts[2]);
  (TargetIsOutline() ? m_outline : m_fill) = c;
  for (UINT i = 0; i < 3; ++i) SetWindowText(GetDlgItem(IDC_RED_TEXT + i), CString::Formatted("%d", parts[i]));
  update();
}

void CSelectColorsDlg::OnChoose(bool outline) {
  // A reference, so the chooser writes straight into the member.
  COLORREF& c = outline ? m_outline : m_fill;
  if (!ChooseColorDialog(c, this)) return;
  // With "None" still checked, the preview and OnOK would leave the new colour unused.
  CheckDlgButton(*this, outline ? IDC_NO_OUTLINE : IDC_NO_FILL, false);
  // Makes the chosen colour the target, so that ShowTarget puts it on the sliders.
  CheckDlgButton(*this, outline ? IDC_SET_OUTLINE : IDC_SET_FILL, true);
  CheckDlgButton(*this, outline ? IDC_SET_FILL : IDC_SET_OUTLINE, false);
  ShowTarget();
}

// RGB() leaves the top byte zero, so a value with any bit set there is the none cell and not a
// colour.
void CSelectColorsDlg::OnPick(COLORREF color) {
  if (m_shape == Shape::None) return;
  const bool outline = TargetIsOutline();
  // The none cell only sets "None": its marker never becomes a colour of the symbol. A
  // colour cell clears "None", as choosing a colour does, so the pick shows.
  const bool none = (color & 0xFF000000u) != 0;
  CheckDlgButton(*this, outline ? IDC_NO_OUTLINE : IDC_NO_FILL, none);
  if (!none) (outline ? m_outline : m_fill) = color;
  ShowTarget();
}

void CSelectColorsDlg::paintEvent(QPaintEvent* e) {
  CDialog::paintEvent(e);
  QWidget* area = GetDlgItem(IDC_PREVIEW);
  if (!area || m_shape == Shape::None) return;
  QPainter p(this);
  const QRect client = area->geometry().adjusted(2, 2, -2, -2);
  p.fillRect(client, Qt::white);
  const QRect r = client.adjusted(10, 10, -10, -10);
  // Twips become pixels at 1440 to the inch. At 96 dpi a thickness of 50 is 72 twips or 4.8
  // pixels; a thickness of 10 is 14 twips or 0.93 pixels, which is raised to 1 to stay visible.
  const double px = logicalDpiX() / 1440.0 * WidthOfThickness(m_thickness);
  if (IsDlgButtonChecked(*this, IDC_NO_OUTLINE)) p.setPen(Qt::NoPen);
  else p.setPen(QPen(ColorFromRef(m_outline), std::max(px, 1.0)));
  if (IsDlgButtonChecked(*this, IDC_NO_FILL) || m_shape == Shape::Line) p.setBrush(Qt::NoBrush);
  else p.setBrush(ColorFromRef(m_fill));
  switch (m_shape) {
    case Shape::Rectangle: p.drawRect(r); break;
    case Shape::Ellipse: p.drawEllipse(r); break;
    case Shape::Line: p.drawLine(r.topLeft(), r.bottomRight()); break;
    case Shape::None: break;
  }
}

void CSelectColorsDlg::OnOK() {
  if (!UpdateData(true)) return;
  // An unchanged thickness keeps the pen's own width, which thousandths would round.
  const bool thicker = m_thickness != m_loadedThickness;
  // Despite its name, the flag above is also true for a thinner pen.
  const int width = WidthOfThickness(m_thickness);
  const bool noPen = IsDlgButtonChecked(*this, IDC_NO_OUTLINE);
  if (auto* box = dynamic_cast<CBoxShape*>(m_pSymbol)) {
    // Colours are written even under "None"; the fill kind and pen style carry that state
    // separately.
    box->SetFillColor(m_fill);
    box->SetPenColor(m_outline);
    box->SetFillKind(IsDlgButtonChecked(*this, IDC_NO_FILL) ? shape_pen::kNoFill : shape_pen::kSolidFill);
    box->SetPenStyle(noPen ? shape_pen::kNoPen : shape_pen::kSolidPen);
    if (thicker) box->SetPenWidth(width);
  } else if (auto* line = dynamic_cast<CQVXLine*>(m_pSymbol)) {
    line->SetPenColor(m_outline);
    line->SetPenStyle(noPen ? shape_pen::kNoPen : shape_pen::kSolidPen);
    if (thicker) line->SetPenWidth(width);
  }
  EndDialog(IDOK);
}

// ---- Fretboard-diagram dot ----

CDotLabelDlg::CDotLabelDlg(QWidget* parent) : CDialog(IDD, parent) {}

void CDotLabelDlg::SetDot(FbdDot* dot) {
  m_pDot = dot;
  // Without a dot, m_label and m_color keep what the caller put there.
  if (!dot) return;
  m_label = dot->GetLabel();
  m_color = dot->GetLabelColor();
}

BOOL CDotLabelDlg::OnInitDialog() {
  QRect frame(QPoint(), size() + QSize(6, 6));
  // Puts the middle of the frame's bottom edge on the point. A 100 by 50 dialog has a 106 by 56
  // frame, so for the point (500, 400) its corner goes to (447, 344).
  frame.moveTo(m_point - QPoint(frame.width() / 2, frame.height()));
  // Kept on the screen the point lies on.
  move(KeptOnScreen(frame, m_point));
  // Filled before the change handler is attached, so the initial label does not count as an edit.
  UpdateData(false);
  OnControlChange(GetDlgItem(IDC_LABEL), [this] { m_textChanged = true; });
  OnCommand(IDC_COLOR, [this] {
    if (ChooseColorDialog(m_color, this)) m_colorChosen = true;
  });
  if (QWidget* edit = GetDlgItem(IDC_LABEL)) edit->setFocus();
  // FALSE, as in MFC, says that the focus has already been set here.
  return FALSE;
}

void CDotLabelDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_LABEL, m_label);
  DDV_MaxChars(dx, IDC_LABEL, m_label, kMaxLabel);
}

void CDotLabelDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Without a dot the result is still in m_label and m_color for the caller to read.
  if (m_pDot) {
    m_pDot->SetLabel(m_label);
    m_pDot->SetLabelColor(m_color);
  }
  EndDialog(IDOK);
}

void CDotLabelDlg::paintEvent(QPaintEvent* e) {
  CDialog::paintEvent(e);
  QPainter p(this);
  DrawModalFrame(p);
}
