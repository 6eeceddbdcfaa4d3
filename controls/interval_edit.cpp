/*
 * Gives the quiz an answer box that takes a note letter followed by accidentals. Typed keys are
 * funnelled through one character handler, which moves the focus on, deletes, or lets a filter
 * build the next text. Text set by other means is only trimmed of trailing blanks when the change
 * signal arrives. The box knows its index and leaves the choice of the next focus to the quiz.
 */
#include "controls/interval_edit.h"

#include <QKeyEvent>
#include <cctype>

#include "controls/scale_step_quiz.h"

namespace qvxtools {

// Returns the whole new text, or nothing when the key is to be dropped. The same key depends on
// position: "b" in an empty box gives "B", and a second "b" gives "B-". Likewise "c" then "#"
// becomes "C+". An accepted accidental goes at the end, wherever the caret is.
std::optional<CString> FilterAnswerChar(const CString& text, char c) {
  // The cast matters because toupper is undefined for negative char values.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (text.empty()) {
    if (upper < 'A' || upper > 'G') return std::nullopt;
    return CString(1, upper);
  }
  char accepted = 0;
  switch (upper) {
    case '#': accepted = '+'; break;
    case 'B': accepted = '-'; break;
    case '+':
    case '-': accepted = upper; break;
    default: return std::nullopt;
  }
  return text + accepted;
}

// Caps the caret at 3: "C+" puts it at 2, "C+++" at 3.
int AnswerCaretPosition(const CString& text) { return std::min<int>(3, static_cast<int>(text.size())); }

CIntervalEdit::CIntervalEdit(CQVXTool9Ctrl& quiz, int index, QWidget* parent)
    : QLineEdit(parent), m_quiz(quiz), m_index(index) {
  setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  setTextMargins(1, 0, 0, 0);
  setContextMenuPolicy(Qt::NoContextMenu);  // no pasting past the filter
  setFrame(true);
  connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

CString CIntervalEdit::GetText() const { return Utf8ToCp1252(text().toStdString()); }

void CIntervalEdit::SetText(const CString& value) { setText(QString::fromStdString(Cp1252ToUtf8(value))); }

// Tab and space both mean "next box" and never enter the text. Backspace bypasses the filter,
// which only knows how to add.
void CIntervalEdit::OnChar(char c) {
  if (c == '\t' || c == ' ') {
    MoveFocusOn();
    return;
  }
  if (c == '\b') {
    backspace();
    return;
  }
  std::optional<CString> next = FilterAnswerChar(GetText(), c);
  if (!next) return;
  SetText(*next);
  setCursorPosition(AnswerCaretPosition(*next));
}

void CIntervalEdit::MoveFocusOn() { m_quiz.FocusAfter(m_index); }

// Tab has to be caught here because QWidget::event uses it for focus changes before keyPressEvent
// would see it. With Ctrl or Alt held it takes the normal route.
bool CIntervalEdit::event(QEvent* e) {
  // Tab belongs to the quiz's own focus chain, not the window's.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      key->accept();
      OnChar('\t');
      return true;
    }
  }
  return QLineEdit::event(e);
}

void CIntervalEdit::keyPressEvent(QKeyEvent* e) {
  e->accept();  // the box takes every key, used or not
  if (e->key() == Qt::Key_Backspace) {
    OnChar('\b');
    return;
  }
  const QString typed = e->text();
  // Only printable ASCII goes to the filter, which also keeps the narrowing to char lossless.
  // Space (0x20) is included, so it reaches OnChar and moves the focus.
  if (typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() < 0x7F &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    OnChar(static_cast<char>(typed[0].unicode()));
    return;
  }
  // Caret movement and Delete as an edit does them; shortcuts (paste) are not taken.
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete: QLineEdit::keyPressEvent(e); return;
    default: return;
  }
}

void CIntervalEdit::keyReleaseEvent(QKeyEvent* e) {
  // Key-ups stay with the box (Tab and Space are swallowed, as are the others).
  e->accept();
}

// Trims the end only: "C+ " becomes "C+" with the caret at 2, while a leading blank stays.
void CIntervalEdit::OnTextChanged() {
  CString t = GetText();
  if (t.empty() || (t.back() != ' ' && t.back() != '\t')) return;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  // Without the blocker SetText would emit textChanged and enter this slot again; other listeners
  // to the box miss the trimmed change as well.
  QSignalBlocker block(this);
  SetText(t);
  setCursorPosition(AnswerCaretPosition(t));
}

}  // namespace qvxtools
