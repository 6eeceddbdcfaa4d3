/*
 * Edits a copy of a text box's text and font and shows each choice live in the edit field. The
 * constructor takes the copy, DoDataExchange moves it between members and controls, and Preview
 * restyles the controls from the members. The text box itself is touched only in OnOK. The size
 * stays a text in points until ParseSize turns it into twentieths, so an unfinished entry can
 * exist while the dialog is open.
 */
#include "dialogs/text_box_dialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "model/symbols/text_symbol.h"
#include "platform/gdi/font_names.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"
#include "widgets/color_palette.h"

CTextBoxDialog::CTextBoxDialog(CQVXText* text, QWidget* parent) : CDialog(IDD, parent), m_pText(text) {
  // With no text box the members keep their defaults, and OnOK writes nothing.
  if (!text) return;
  m_face = text->GetFace();
  m_size = SizeText(text->GetFontSize());
  m_text = text->GetText();
  m_bold = text->IsBold();
  m_italic = text->IsItalic();
  m_underline = text->IsUnderline();
  m_align = text->GetAlignment();
  m_color = text->GetColor();
}

CString CTextBoxDialog::SizeText(int twentieths) { return CString::Formatted("%.1f", twentieths / 20.0); }

int CTextBoxDialog::ParseSize(const CString& text) {
  const std::string s(text);
  char* end = nullptr;
  // strtod sets errno on overflow but does not clear it, so an old error would otherwise refuse a
  // good size.
  errno = 0;
  const double points = std::strtod(s.c_str(), &end);
  while (end && *end == ' ') ++end;
  // Refuses text without a number, text after it, and sizes outside the limits. The negated range
  // test also catches "nan", for which both comparisons are false.
  if (s.empty() || end == s.c_str() || *end != '\0' || errno != 0 || !(points >= kMinPoints && points <= kMaxPoints))
    return -1;
  // "12.34" gives 246.8 and is cut to 246. The largest size gives 32760.
  return static_cast<int>(points * 20);
}

QFont CTextBoxDialog::PreviewFont() const {
  QFont f(QString::fromStdString(qvx::SubstituteFontFace(m_face.c_str())));
  const int size = ParseSize(m_size);
  // One point is shown as one pixel: 250 twentieths become 12. A size that cannot be parsed is
  // previewed at 12.
  f.setPixelSize(std::max(size > 0 ? size / 20 : 12, 1));
  f.setWeight(m_bold ? QFont::Bold : QFont::Normal);
  f.setItalic(m_italic != 0);
  f.setUnderline(m_underline != 0);
  return f;
}

BOOL CTextBoxDialog::OnInitDialog() {
  QWidget* faces = GetDlgItem(IDC_FACE);
  QStringList families = QFontDatabase::families();
  families.removeAll(QString());
  families.sort(Qt::CaseInsensitive);
  for (const QString& family : families) AddString(faces, CString(Utf8ToCp1252(family.toStdString())));
  MakeButtonGroup(*this, {IDC_LEFT, IDC_LEFT + 1, IDC_LEFT + 2});
  // Done before the handlers are connected, because they read every control back into the members.
  UpdateData(false);
  for (UINT id : {UINT(IDC_LEFT), IDC_LEFT + 1, IDC_LEFT + 2, UINT(IDC_BOLD), UINT(IDC_ITALIC), UINT(IDC_UNDERLINE)})
    OnControlChange(GetDlgItem(id), [this] {
      UpdateData(true);
      Preview();
    });
  // A choice in a list takes its item at once, without reading the other controls.
  for (UINT id : {IDC_FACE, IDC_SIZE})
    if (auto* box = qobject_cast<QComboBox*>(GetDlgItem(id)))
      connect(box, &QComboBox::activated, this, [this, box, id](int index) {
        (id == IDC_FACE ? m_face : m_size) = CString(Utf8ToCp1252(box->itemText(index).toStdString()));
        // Qt sends activated only for a choice by the user, so filling the lists from code does
        // not come back here.
        Preview();
      });
  OnCommand(IDC_COLOR, [this] {
    ChooseColorDialog(m_color, this);
    UpdateData(true);
    Preview();
  });
  Preview();
  if (QWidget* edit = GetDlgItem(IDC_TEXT)) edit->setFocus();
  return FALSE;
}

void CTextBoxDialog::Preview() {
  QWidget* edit = GetDlgItem(IDC_TEXT);
  if (edit) edit->setFont(PreviewFont());
  // The text and the lists' fields are written in the text's colour.
  for (UINT id : {IDC_TEXT, IDC_FACE, IDC_SIZE}) {
    QWidget* w = GetDlgItem(id);
    if (!w) continue;
    // Changes a copy of the widget's own palette, so its other colours stay.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, ColorFromRef(m_color));
    w->setPalette(pal);
  }
}

void CTextBoxDialog::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TEXT, m_text);
  if (dx.m_bSaveAndValidate) {
    // The field's text is read, not a list index, so a typed entry counts too.
    m_face = GetWindowText(GetDlgItem(IDC_FACE));
    m_size = GetWindowText(GetDlgItem(IDC_SIZE));
  } else {
    SetWindowText(GetDlgItem(IDC_FACE), m_face);
    SetWindowText(GetDlgItem(IDC_SIZE), m_size);
  }
  DDV_MaxChars(dx, IDC_SIZE, m_size, kMaxSizeChars);
  DDX_Check(dx, IDC_BOLD, m_bold);
  DDX_Check(dx, IDC_ITALIC, m_italic);
  DDX_Check(dx, IDC_UNDERLINE, m_underline);
  // The index counts from IDC_LEFT: 0 left, 1 right, 2 centre.
  DDX_Radio(dx, IDC_LEFT, m_align);
}

void CTextBoxDialog::OnOK() {
  if (!UpdateData(true)) return;
  // Checked here and not in DoDataExchange, so ticking a box beside a half-typed size raises no
  // message.
  const int size = ParseSize(m_size);
  if (size < 0) {
    // A size that is no number, or one the text box cannot hold, is refused.
    CDataExchange dx{this, true};
    FailDataExchange(dx, IDC_SIZE, CString::Formatted("Please enter a number between %d and %d.",
                                                      static_cast<int>(kMinPoints), static_cast<int>(kMaxPoints)));
    return;
  }
  if (m_pText) {
    m_pText->SetText(m_text);
    m_pText->SetFont(m_face, static_cast<float>(size), m_bold, m_italic, static_cast<std::uint8_t>(m_align));
    m_pText->SetUnderline(m_underline);
    m_pText->SetColor(m_color);
    // Comes after the setters, so the new font becomes the default and not the old one.
    m_pText->StoreFontDefaults();
  }
  EndDialog(IDOK);
}
