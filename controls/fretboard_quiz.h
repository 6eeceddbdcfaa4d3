#pragma once
// The fretboard note quiz ("QVXTools.Fretboard Module"). "Name Note" (mode 0): a random note
// sounds and is marked "?"; the pupil answers with the letter and accidental buttons and
// Continue (or the keys A-G and space). "Find Note" (mode 1): a string is marked and a name
// shown; the pupil presses that note's fret. Each answer shows green or red for Speed ms,
// then the board clears and the next question follows.
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <functional>
#include <vector>

#include "controls/fretboard_wnd.h"
#include "controls/ole_control.h"
#include "controls/property_frame.h"
#include "controls/scale_note.h"
#include "model/theory/tuning.h"
#include "platform/core/messages.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace qvxtools {

// One text centred in the music font at the window's height.
class CSymbolLabelWnd : public QWidget {
public:
  explicit CSymbolLabelWnd(QWidget* parent) : QWidget(parent) {}
  void SetText(const CString& text) {
    m_text = text;
    update();
  }
  const CString& GetText() const { return m_text; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  CString m_text;
};

class CQVXTool1Ctrl : public COleControl, public CMessageTarget {
public:
  enum : DISPID {
    kShowScrollBar = 1, kShowActionBtns = 2, kShowAnswerBtns = 3, kMode = 4, kSpeed = 5, kShowAccidentalBtns = 6,
    kQuestionCount = 7, kNotes = 8, kFretStart = 9, kStrings = 10, kStart = 11, kStop = 12
  };
  enum : DISPID { kCorrectAnsEvent = 1, kIncorrectAnsEvent = 2, kActionEvent = 3 };
  static constexpr UINT kFirstLetterId = 32808;      // A to G: 32808-32814
  static constexpr UINT kFirstAccidentalId = 32821;  // double flat, flat, natural, sharp, double sharp
  static constexpr UINT kStartStopId = 32815;
  static constexpr UINT kContinueId = 32826;
  static constexpr int kMaxNotes = 40;
  static constexpr COLORREF kRight = RGB(0, 220, 0);
  static constexpr COLORREF kWrong = RGB(255, 0, 0);

  CQVXTool1Ctrl();
  ~CQVXTool1Ctrl() override;

  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  // Property puts with their notifications.
  void SetShowScrollBar(BOOL on);
  void SetShowActionBtns(BOOL on);
  void SetShowAnswerBtns(BOOL on);
  void SetShowAccidentalBtns(BOOL on);
  void SetMode(int mode);
  void SetSpeed(int ms);
  void SetQuestionCount(int count);
  void SetFretStart(int fret);
  void SetNotes(const CString& notes);
  void SetStrings(const CString& strings);

  // Both do nothing before the window exists; Start does nothing when no question can be
  // asked (no string enabled, no note name, no name on the board).
  void Start();
  void Stop();
  // A question that differs from the last three where the strings and names allow; false
  // when none can be asked.
  bool NewQuestion();
  CString GetAnswerText() const;
  bool IsAnswerCorrect() const;
  void OnContinue();
  void SelectLetter(int index);
  void SelectAccidental(int index);
  // The random source (0-32767); tests give their own. By default seeded once.
  void SetRandom(std::function<int()> random) { m_random = std::move(random); }

  bool IsRunning() const { return m_running; }
  bool IsShowingAnswer() const { return m_feedback; }
  const CScaleNote& GetQuestion() const { return m_question; }
  const CScaleNote& GetAnswer() const { return m_answer; }
  const std::vector<CString>& GetNoteNames() const { return m_names; }
  const std::array<bool, 6>& GetEnabledStrings() const { return m_enabled; }
  const std::array<CScaleNote, 3>& GetHistory() const { return m_history; }
  CFretboardWnd* GetBoard() const { return m_board.data(); }
  CSymbolLabelWnd* GetLabel() const { return m_label.data(); }
  QPushButton* GetLetterButton(int i) const { return m_letters[i].data(); }
  QPushButton* GetAccidentalButton(int i) const { return m_accidentals[i].data(); }
  QPushButton* GetStartButton() const { return m_startStop.data(); }
  QPushButton* GetContinueButton() const { return m_continue.data(); }
  // The property frame with the control's page; the caller owns it.
  QDialog* CreatePropertyFrame(QWidget* parent);

  BOOL m_ShowScrollBar = FALSE, m_ShowActionBtns = TRUE, m_ShowAnswerBtns = TRUE, m_ShowAccidentalBtns = FALSE;
  short m_Mode = 0, m_Speed = 500, m_QuestionCount = 0, m_FretStart = 0;
  CString m_Notes = "C,D,E,F,G,A,B,", m_Strings = "123456";

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC* dc, const CRect& bounds) override;

protected:
  int OnCreate() override;
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;
  void OnKeyDown(UINT key) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
  void OnFretPress(WPARAM wParam);
  void OnFretRelease(WPARAM wParam);
  // Shows the answer for Speed ms, clears the board, and after Speed / 5 ms asks again.
  void ShowThenAskAgain();
  void UncheckAnswerButtons();
  void SoundOff();
  void ApplyVisibility();
  int Random() { return m_random(); }
  // The note's fret on the string from the first shown fret on, within the board.
  int QuestionFret(int string, const CString& name) const;

  bool m_running = false;
  bool m_feedback = false;
  unsigned m_generation = 0;  // ends the waits of an earlier answer
  std::array<bool, 6> m_enabled{true, true, true, true, true, true};
  int m_selectedLetter = 0;   // command id, 0 none
  CQVXTuning m_tuning;
  std::vector<CString> m_names;
  std::array<CScaleNote, 3> m_history;
  CScaleNote m_question, m_answer;
  int m_sounding = -1;       // the question's note while it sounds
  int m_pressSounding = -1;  // the note a press turned on, until its release
  std::function<int()> m_random;

  QPointer<CFretboardWnd> m_board;
  std::array<QPointer<QPushButton>, 7> m_letters;
  std::array<QPointer<QPushButton>, 5> m_accidentals;
  QPointer<QPushButton> m_startStop, m_continue;
  QPointer<QScrollBar> m_scrollBar;
  QPointer<CSymbolLabelWnd> m_label;
};

// The quiz's property page ("General"): mode, starting fret (0-20), accidental buttons, the
// notes used (21 buttons) and the strings used.
class CQVXTool1PropPage : public CPropertyPageWnd {
public:
  explicit CQVXTool1PropPage(CQVXTool1Ctrl& control);
  bool Apply() override;
  // The notes text of the checked buttons: "C,C+,D-," in letter order.
  CString NotesText() const;
  CString StringsText() const;

  QRadioButton* m_nameNote;
  QRadioButton* m_findNote;
  QSpinBox* m_fret;
  QCheckBox* m_accidentals;
  std::array<QPushButton*, 7> m_naturals{}, m_sharps{}, m_flats{};  // A to G
  std::array<QCheckBox*, 6> m_strings{};

private:
  CQVXTool1Ctrl& m_control;
};

}  // namespace qvxtools
