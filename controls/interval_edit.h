#pragma once
// One answer box of the scale-step quiz: a centred one-line edit that takes a note name
// as a letter A-G followed by "+" and "-" accidentals ("#" and "b" are converted), and
// passes Tab and Space on to the next box.
#include <QLineEdit>
#include <optional>

#include "platform/core/bytestring.h"

namespace qvxtools {

class CQVXTool9Ctrl;

// What typing c into a box holding text makes of it: the new text, or nothing when c is
// ignored. Backspace is not a typed character here (the edit deletes as usual).
std::optional<CString> FilterAnswerChar(const CString& text, char c);
// Where the caret goes after an accepted character: position 3, or the end of a shorter text.
int AnswerCaretPosition(const CString& text);

class CIntervalEdit : public QLineEdit {
public:
  static constexpr int kFirstId = 1000;

  CIntervalEdit(CQVXTool9Ctrl& quiz, int index, QWidget* parent);
  int GetIndex() const { return m_index; }
  CString GetText() const;
  void SetText(const CString& text);
  // A typed character, as the window receives it.
  void OnChar(char c);

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void OnTextChanged();
  void MoveFocusOn();

  CQVXTool9Ctrl& m_quiz;
  int m_index;
};

}  // namespace qvxtools
