/*
 * Turns a dialog template into live Qt controls and runs the result modally. The constructor
 * creates the controls as children of the dialog, so Qt deletes them, and keeps them by id for
 * GetDlgItem, which the exchange functions and PressButton rely on. DoModal loads the controls
 * through OnInitDialog, then runs the event loop or the test hook. Clicks reach OnButton, and OK
 * saves the controls before EndDialog stores the result that DoModal returns.
 */
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/gdi/font_names.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_text.h"

namespace {
// The base units of the program's 8-point dialog font at 96 dots per inch.
constexpr int kBaseX = 6, kBaseY = 13;
}  // namespace

void DDX_Check(CDataExchange& dx, UINT id, BOOL& value) {
  if (dx.m_bFail) return;
  auto* box = qobject_cast<QAbstractButton*>(dx.m_pDlgWnd->GetDlgItem(id));
  // A missing control or a plain push button leaves value as it was.
  if (!box || !box->isCheckable()) return;
  if (dx.m_bSaveAndValidate) value = box->isChecked() ? 1 : 0;
  else box->setChecked(value != 0);
}

void DDX_Text(CDataExchange& dx, UINT id, CString& value) {
  if (dx.m_bFail) return;
  QWidget* w = dx.m_pDlgWnd->GetDlgItem(id);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (dx.m_bSaveAndValidate) value = FromUi(label->text());
    else label->setText(ToUi(value));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (dx.m_bSaveAndValidate) value = FromUi(edit->text());
    else edit->setText(ToUi(value));
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
    // Multi-line boxes keep the program's CR LF line ends.
    if (dx.m_bSaveAndValidate) value = FromUi(text->toPlainText().replace("\n", "\r\n"));
    else text->setPlainText(ToUi(value).remove('\r'));
  }
}

CDialog::CDialog(UINT templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId), m_template(CResources::Get().GetDialog(templateId)) {
  if (!m_template) return;
  Qt::WindowFlags flags = Qt::Dialog;
  if (m_template->HasStyle("caption")) {
    flags |= Qt::WindowTitleHint;
    if (m_template->HasStyle("sysmenu")) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  } else {
    // A modal frame without a caption: the dialog draws its own edge.
    flags |= Qt::FramelessWindowHint;
  }
  setWindowFlags(flags);
  setWindowTitle(ToUi(m_template->caption));
  QFont font(QString::fromStdString(qvx::SubstituteFontFace(m_template->fontFace.c_str())));
  // Points to pixels at 96 dots per inch, rounded down: 8 points give 8 * 96 / 72 = 10 pixels.
  font.setPixelSize(m_template->fontSize * 96 / 72);
  setFont(font);
  setFixedSize(MapDialogRect(0, 0, m_template->cx, m_template->cy).size());
  CreateControls();
}

CDialog::~CDialog() = default;

// Four horizontal units make kBaseX pixels and eight vertical ones kBaseY, each rounded down: 50
// by 14 units become 75 by 22 pixels.
QRect CDialog::MapDialogRect(int x, int y, int cx, int cy) {
  return QRect(x * kBaseX / 4, y * kBaseY / 8, cx * kBaseX / 4, cy * kBaseY / 8);
}

void CDialog::CreateControls() {
  bool defaultSet = false;
  for (const CDialogItemResource& item : m_template->items) {
    QWidget* w = nullptr;
    if (item.kind == "button" || item.kind == "defbutton") {
      auto* b = new QPushButton(this);
      // A picture button shows its picture only; the text names it.
      if (item.HasStyle("picture")) b->setAccessibleName(ToUi(item.text).remove('&'));
      else b->setText(ToUi(item.text));
      // Qt would otherwise let any focused button of a dialog take Enter; this leaves it to the
      // template's default button.
      b->setAutoDefault(false);
      if (item.kind == "defbutton" && !defaultSet) {
        b->setDefault(true);
        defaultSet = true;
      }
      UINT id = item.id;
      connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
      w = b;
    } else if (item.kind == "check") {
      w = new QCheckBox(ToUi(item.text), this);
    } else if (item.kind == "frame") {
      auto* f = new QFrame(this);
      f->setFrameStyle(QFrame::Box | (item.HasStyle("sunken") ? QFrame::Sunken : QFrame::Plain));
      w = f;
    } else if ((w = CreateTemplateControl(item, this))) {
    } else {
      // Static text lands here, and so does any kind that CreateTemplateControl returns null for.
      // Plain text keeps Qt from reading the text as markup.
      auto* label = new QLabel(ToUi(item.text), this);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment((item.HasStyle("center")  ? Qt::AlignHCenter
                           : item.HasStyle("right") ? Qt::AlignRight
                                                    : Qt::AlignLeft) |
                          Qt::AlignTop);
      w = label;
    }
    if (auto* b = qobject_cast<QPushButton*>(w); b && item.HasStyle("multiline")) {
      // Qt buttons break lines only at explicit line ends.
      QString text = b->text();
      // Looks for the first space from just before the middle: in "Save the file" (13 characters)
      // the search starts at 5 and finds 8, giving "Save the" over "file".
      int space = text.indexOf(' ', text.size() / 2 - 1);
      if (space > 0) b->setText(text.left(space) + "\n" + text.mid(space + 1));
    }
    w->setGeometry(MapDialogRect(item.x, item.y, item.cx, item.cy));
    // This explicit hide is what PressButton tells apart from a dialog that has not been shown
    // yet.
    if (item.HasStyle("hidden")) w->hide();
    // Items with id 0 cannot be looked up; when an id repeats, the last control wins.
    if (item.id != 0) m_items[item.id] = w;
  }
}

QWidget* CDialog::GetDlgItem(UINT id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second;
}

bool CDialog::UpdateData(bool save) {
  CDataExchange dx{this, save};
  DoDataExchange(dx);
  return !dx.m_bFail;
}

int CDialog::DoModal() {
  // Reset on each run, so that the answer of an earlier run cannot be returned again.
  m_ended = false;
  m_result = IDCANCEL;
  OnInitDialog();
  if (s_modalHook) {
    s_modalHook(*this);
    if (!m_ended) OnCancel();
    return m_result;
  }
  exec();
  return m_result;
}

void CDialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  // done() closes without calling accept() or reject(), which are overridden to run OnOK and
  // OnCancel and would lead back here.
  QDialog::done(result);
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::DrawModalFrame(QPainter& p) const {
  // drawLine includes both end points, so the last row and column lie one pixel inside the size.
  QRect r = rect().adjusted(0, 0, -1, -1);
  const QPalette& pal = palette();
  const QColor outer[] = {pal.color(QPalette::Light), pal.color(QPalette::Shadow)};
  const QColor inner[] = {pal.color(QPalette::Midlight), pal.color(QPalette::Dark)};
  for (const QColor* c : {outer, inner}) {
    p.setPen(c[0]);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(c[1]);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
  }
}

void CDialog::PressButton(UINT id) {
  auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
  // Hidden by the template or the program, not merely not shown yet.
  bool hidden = b && b->isHidden() && b->testAttribute(Qt::WA_WState_ExplicitShowHide);
  if (!b || !b->isEnabled() || hidden) return;
  b->click();
}

// OK and Cancel are taken first, so a handler registered for either id is not reached from here.
void CDialog::OnButton(UINT id) {
  if (id == IDOK) OnOK();
  else if (id == IDCANCEL) OnCancel();
  else if (auto it = m_handlers.find(id); it != m_handlers.end()) it->second();
}
