/*
 * Builds the template controls beyond plain buttons, check boxes, frames and labels, and gives
 * dialogs common calls for reading, filling and watching them. The calls on text boxes, combo
 * boxes and lists find the kind of widget with qobject_cast, so a null pointer matches nothing and
 * reads as an empty text, 0 or -1. The DDX functions move values between controls and members, and
 * the DDV functions check what was stored. The first refusal goes through FailDataExchange, which
 * sets the flag that stops the exchanges after it.
 */
#include "platform/ui/dialog_controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>

#include "platform/core/msgbox.h"
#include "platform/gdi/font_names.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_text.h"

namespace {
// Edit boxes that only take digits (the "number" style).
class CNumberValidator : public QValidator {
public:
  using QValidator::QValidator;
  // Invalid makes the edit box drop the change. An empty text passes, so the box can be cleared.
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (!c.isDigit()) return Invalid;
    return Acceptable;
  }
};
}  // namespace

// Returns null for a kind not built here, on which CDialog::CreateControls falls back to a label.
// The parent owns the control, so the caller need not delete it.
QWidget* CreateTemplateControl(const CDialogItemResource& item, QWidget* parent) {
  if (item.kind == "edit") {
    if (item.HasStyle("multiline")) {
      auto* e = new QPlainTextEdit(parent);
      e->setReadOnly(item.HasStyle("readonly"));
      e->setTabChangesFocus(true);
      e->setPlainText(ToUi(item.text));
      return e;
    }
    auto* e = new QLineEdit(ToUi(item.text), parent);
    e->setReadOnly(item.HasStyle("readonly"));
    if (item.HasStyle("right")) e->setAlignment(Qt::AlignRight);
    if (item.HasStyle("number")) e->setValidator(new CNumberValidator(e));
    return e;
  }
  if (item.kind == "combo") {
    auto* c = new QComboBox(parent);
    c->setEditable(item.HasStyle("dropdown"));
    for (const CString& e : item.entries) c->addItem(ToUi(e));
    // Sorted once; entries that AddString adds later go to the end, which is the index it returns.
    if (item.HasStyle("sort")) c->model()->sort(0);
    // Qt makes the first entry added to an empty box current; a new box starts with nothing
    // chosen.
    c->setCurrentIndex(-1);
    return c;
  }
  if (item.kind == "list") {
    auto* l = new QListWidget(parent);
    for (const CString& e : item.entries) l->addItem(ToUi(e));
    if (item.HasStyle("sort")) l->sortItems();
    return l;
  }
  if (item.kind == "spin") return new CSpinButtonCtrl(parent);
  if (item.kind == "radio") return new QRadioButton(ToUi(item.text), parent);
  if (item.kind == "pushradio" || item.kind == "pushcheck") {
    // Push-like radio buttons and check boxes: buttons that stay pressed.
    auto* b = new QPushButton(ToUi(item.text), parent);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setAutoExclusive(item.kind == "pushradio");
    return b;
  }
  if (item.kind == "slider") return new QSlider(Qt::Horizontal, parent);
  if (item.kind == "group") return new QGroupBox(ToUi(item.text), parent);
  if (item.kind == "hscroll") return new QScrollBar(Qt::Horizontal, parent);
  if (item.kind == "vscroll") return new QScrollBar(Qt::Vertical, parent);
  return nullptr;
}

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  m_up = new QToolButton(this);
  m_down = new QToolButton(this);
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  // Auto-repeat makes a held arrow click again and again, no focus leaves the caret in the edit
  // box, and the ignored size hints let both arrows shrink to share whatever height the template
  // gives.
  for (QToolButton* b : {m_up, m_down}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    box->addWidget(b);
  }
  connect(m_up, &QToolButton::clicked, this, [this] { Click(true); });
  connect(m_down, &QToolButton::clicked, this, [this] { Click(false); });
}

void CSpinButtonCtrl::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  SetPos(m_pos);
}

// The bounds may come in reverse, hence lo and hi: with SetRange(100, 0), SetPos(120) stores 100.
// Returns the former position and does not call m_onChanged, which is kept for clicks.
int CSpinButtonCtrl::SetPos(int pos) {
  const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
  const int old = m_pos;
  m_pos = std::clamp(pos, lo, hi);
  ShowInBuddy();
  return old;
}

void CSpinButtonCtrl::Click(bool up) {
  // Up moves towards m_upper, even when that is the smaller bound: with a range of 100 to 0, up
  // gives -1 and 50 becomes 49.
  const int delta = (up == (m_upper >= m_lower)) ? 1 : -1;
  // The callback can veto the step. It is asked before the range check, so also at the end of the
  // range, and m_pos and the bounds are read after it, so changes it makes to them count.
  if (m_onDeltaPos && !m_onDeltaPos(m_pos, delta)) return;
  const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
  const int next = m_pos + delta;
  if (next < lo || next > hi) return;
  m_pos = next;
  ShowInBuddy();
  if (m_onChanged) m_onChanged(m_pos);
}

void CSpinButtonCtrl::ShowInBuddy() {
  if (!m_buddyInt || !m_buddy) return;
  // English grouping whatever the system's locale: 12345 shows as 12,345.
  QString text = m_thousands ? QLocale(QLocale::English).toString(m_pos) : QString::number(m_pos);
  if (auto* e = qobject_cast<QLineEdit*>(m_buddy)) e->setText(text);
  else if (auto* l = qobject_cast<QLabel*>(m_buddy)) l->setText(text);
}

CString GetWindowText(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return FromUi(e->text());
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return FromUi(t->toPlainText());
  if (auto* c = qobject_cast<const QComboBox*>(w)) return FromUi(c->currentText());
  if (auto* l = qobject_cast<const QLabel*>(w)) return FromUi(l->text());
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return FromUi(b->text());
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return FromUi(g->title());
  return w ? FromUi(w->windowTitle()) : CString();
}

void SetWindowText(QWidget* w, const CString& text) { SetWidgetText(w, ToUi(text)); }

void SetWidgetText(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->setPlainText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) c->setEditText(text);
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  else if (w) w->setWindowTitle(text);
}

void LimitText(QWidget* w, int maxChars) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(maxChars);
  else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->setMaxLength(maxChars);
  else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    // A multi-line box has no limit of its own: what is typed beyond it is taken back.
    const bool first = !t->property("qvxMaxChars").isValid();
    // The handler below reads the limit from this property each time, so a later call changes the
    // limit without connecting a second handler.
    t->setProperty("qvxMaxChars", maxChars);
    if (!first) return;
    QObject::connect(t, &QPlainTextEdit::textChanged, t, [t] {
      const int limit = t->property("qvxMaxChars").toInt();
      const QString text = t->toPlainText();
      if (text.size() <= limit) return;
      // setPlainText moves the cursor to the start, so its position is saved and put back, cut to
      // the limit: with a limit of 5, "abcdefg" and the cursor at 7 become "abcde" and 5. It also
      // raises textChanged again, but that nested call finds a text that fits and returns.
      QTextCursor cursor = t->textCursor();
      const int pos = std::min(cursor.position(), limit);
      t->setPlainText(text.left(limit));
      cursor = t->textCursor();
      cursor.setPosition(pos);
      t->setTextCursor(cursor);
    });
  }
}

int AddString(QWidget* box, const CString& text) {
  if (auto* c = qobject_cast<QComboBox*>(box)) {
    c->addItem(ToUi(text));
    return c->count() - 1;
  }
  if (auto* l = qobject_cast<QListWidget*>(box)) {
    l->addItem(ToUi(text));
    return l->count() - 1;
  }
  return -1;
}

void ResetContent(QWidget* box) {
  if (auto* c = qobject_cast<QComboBox*>(box)) c->clear();
  else if (auto* l = qobject_cast<QListWidget*>(box)) l->clear();
}

int GetCount(const QWidget* box) {
  if (auto* c = qobject_cast<const QComboBox*>(box)) return c->count();
  if (auto* l = qobject_cast<const QListWidget*>(box)) return l->count();
  return 0;
}

int GetCurSel(const QWidget* box) {
  if (auto* c = qobject_cast<const QComboBox*>(box)) return c->currentIndex();
  if (auto* l = qobject_cast<const QListWidget*>(box)) {
    QListWidgetItem* item = l->currentItem();
    // A list can keep a current item after its selection was cleared, so being current alone does
    // not count as chosen.
    return item && item->isSelected() ? l->row(item) : -1;
  }
  return -1;
}

void SetCurSel(QWidget* box, int index) {
  // Blocks the signals so that a handler set with OnControlChange does not take the program's
  // selection for the user's.
  const QSignalBlocker quiet(box);
  if (auto* c = qobject_cast<QComboBox*>(box)) {
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
  } else if (auto* l = qobject_cast<QListWidget*>(box)) {
    if (index >= 0 && index < l->count()) {
      l->setCurrentRow(index);
      l->scrollToItem(l->item(index));
    } else {
      l->clearSelection();
      l->setCurrentRow(-1);
    }
  }
}

CString GetItemText(const QWidget* box, int index) {
  if (auto* c = qobject_cast<const QComboBox*>(box)) return FromUi(c->itemText(index));
  if (auto* l = qobject_cast<const QListWidget*>(box); l && l->item(index)) return FromUi(l->item(index)->text());
  return CString();
}

void SetItemData(QWidget* box, int index, qintptr data) {
  if (auto* c = qobject_cast<QComboBox*>(box)) c->setItemData(index, QVariant::fromValue(data));
  else if (auto* l = qobject_cast<QListWidget*>(box); l && l->item(index))
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue(data));
}

qintptr GetItemData(const QWidget* box, int index) {
  if (auto* c = qobject_cast<const QComboBox*>(box)) return c->itemData(index).value<qintptr>();
  if (auto* l = qobject_cast<const QListWidget*>(box); l && l->item(index))
    return l->item(index)->data(Qt::UserRole).value<qintptr>();
  return 0;
}

// textEdited, activated and clicked are not raised by setText, setCurrentIndex or setChecked, so
// handlers run for the user's changes. A multi-line box has no such signal, so having the focus
// stands in for it. Each connection ends with its control.
void OnControlChange(QWidget* control, std::function<void()> handler) {
  if (auto* e = qobject_cast<QLineEdit*>(control)) QObject::connect(e, &QLineEdit::textEdited, e, [handler] { handler(); });
  else if (auto* t = qobject_cast<QPlainTextEdit*>(control))
    QObject::connect(t, &QPlainTextEdit::textChanged, t, [t, handler] { if (t->hasFocus()) handler(); });
  else if (auto* c = qobject_cast<QComboBox*>(control))
    QObject::connect(c, &QComboBox::activated, c, [handler] { handler(); });
  else if (auto* l = qobject_cast<QListWidget*>(control))
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, handler);
  else if (auto* b = qobject_cast<QAbstractButton*>(control))
    QObject::connect(b, &QAbstractButton::clicked, b, [handler] { handler(); });
}

void OnListDoubleClick(QWidget* list, std::function<void()> handler) {
  if (auto* l = qobject_cast<QListWidget*>(list))
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [handler] { handler(); });
}

void FailDataExchange(CDataExchange& dx, UINT id, const CString& message) {
  if (dx.m_bFail) return;
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  dx.m_bFail = true;
  if (QWidget* w = dx.m_pDlgWnd->GetDlgItem(id)) {
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  }
}

void DDX_Text(CDataExchange& dx, UINT id, int& value) {
  if (dx.m_bFail) return;
  QWidget* w = dx.m_pDlgWnd->GetDlgItem(id);
  if (!w) return;
  if (!dx.m_bSaveAndValidate) {
    SetWindowText(w, CString::Formatted("%d", value));
    return;
  }
  const std::string text = GetWindowText(w);
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  const std::size_t digits = i;
  // Stops once v passes 0x80000000, long before a long long could overflow; digits left over make
  // the test below fail. That value itself must get through, since -2147483648 is valid while
  // 2147483648 is not.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v <= 0x80000000LL)
    v = v * 10 + (text[i++] - '0');
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (negative) v = -v;
  if (i == digits || i != text.size() || v > 0x7FFFFFFFLL || v < -0x80000000LL) {
    // value is not touched on this path, so the member keeps its previous number.
    FailDataExchange(dx, id, "Please enter an integer.");
    return;
  }
  value = static_cast<int>(v);
}

void DDX_CBIndex(CDataExchange& dx, UINT id, int& value) {
  if (dx.m_bFail) return;
  QWidget* w = dx.m_pDlgWnd->GetDlgItem(id);
  // No selection is -1 in both directions. GetCurSel handles combo boxes and lists alike, which
  // lets DDX_LBIndex share this.
  if (dx.m_bSaveAndValidate) value = GetCurSel(w);
  else SetCurSel(w, value);
}

void DDX_LBIndex(CDataExchange& dx, UINT id, int& value) { DDX_CBIndex(dx, id, value); }

void DDX_Radio(CDataExchange& dx, UINT id, int& value) {
  if (dx.m_bFail) return;
  std::vector<QAbstractButton*> group;
  // id names the first button; the group runs over consecutive ids up to a missing control or a
  // button that is neither auto-exclusive nor in a QButtonGroup. With radio buttons 1001 to 1003
  // and a push button 1004, checking 1002 gives 1. A second radio group must not start at the very
  // next id, or it would be counted in.
  for (UINT i = id; auto* r = qobject_cast<QAbstractButton*>(dx.m_pDlgWnd->GetDlgItem(i)); ++i) {
    if (!r->autoExclusive() && !r->group()) break;
    group.push_back(r);
  }
  if (dx.m_bSaveAndValidate) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->isChecked()) value = static_cast<int>(i);
    return;
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    // A checked auto-exclusive button refuses to be unchecked, so the flag is lifted to let value
    // clear the old choice, -1 included.
    group[i]->setAutoExclusive(false);
    group[i]->setChecked(static_cast<int>(i) == value);
    group[i]->setAutoExclusive(true);
  }
}

// Works in both directions: loading limits what can be typed, saving checks value. It must
// therefore follow the DDX_Text call that fills value.
void DDV_MaxChars(CDataExchange& dx, UINT id, const CString& value, int maxChars) {
  if (dx.m_bFail) return;
  if (!dx.m_bSaveAndValidate) {
    LimitText(dx.m_pDlgWnd->GetDlgItem(id), maxChars);
    return;
  }
  if (static_cast<int>(value.size()) > maxChars)
    FailDataExchange(dx, id, CString::Formatted("Please enter no more than %d characters.", maxChars));
}

// Both bounds are allowed: with 1 and 10, 0 and 11 are refused. The number was stored by an
// earlier exchange, and a refusal does not undo that.
void DDV_MinMaxInt(CDataExchange& dx, UINT id, int value, int minValue, int maxValue) {
  if (dx.m_bFail || !dx.m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue)
    FailDataExchange(dx, id, CString::Formatted("Please enter an integer between %d and %d.", minValue, maxValue));
}
