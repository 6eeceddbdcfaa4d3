#pragma once
// The scale-step naming quiz ("QVXTools.Scale Name"): one answer box per step of a formula
// over a root, the step tokens under the boxes and a check button. A check counts the wrong
// boxes, shows the result in a label for a moment, fires Answer and, when all are right,
// plays the scale.
#include <QFont>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "controls/label_wnd.h"
#include "controls/music_scale.h"
#include "controls/ole_control.h"

namespace qvxtools {

class CIntervalEdit;

class CQVXTool9Ctrl : public COleControl {
public:
  enum : DISPID {
    kRootNote = 1, kInterval = 2, kAutoCheck = 3, kIntSteps = 4, kShowNotes = 5, kShowSteps = 6,
    kTempo = 7, kCheck = 8, kClear = 9
  };
  enum : DISPID { kAnswerEvent = 1 };
  static constexpr UINT kCheckButtonId = 32774;
  static constexpr UINT kResultLabelTimer = 1;
  static constexpr int kBoxWidth = 40;
  // Steps beyond these are left out of IntSteps: each step is a window of its own.
  static constexpr int kMaxAnswerBoxes = 24;

  CQVXTool9Ctrl();
  ~CQVXTool9Ctrl() override;

  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  // Properties as the dispatch interface sets them.
  void SetRootNote(const CString& root);
  const CString& GetRootNote() const { return m_RootNote; }
  void SetIntSteps(const CString& steps);
  const CString& GetIntSteps() const { return m_IntSteps; }
  void SetInterval(const CString& interval);
  void SetAutoCheck(BOOL on) { m_AutoCheck = on; SetModifiedFlag(); }
  BOOL GetAutoCheck() const { return m_AutoCheck; }
  void SetShowNotes(short show) { m_ShowNotes = show; SetModifiedFlag(); }
  void SetShowSteps(BOOL show);
  short GetShowNotes() const { return m_ShowNotes; }
  BOOL GetShowSteps() const { return m_ShowSteps; }

  // The number of wrong boxes; shows nothing.
  short Check() const;
  // Empties every box; with ShowNotes the first shows the root's name again.
  void Clear();
  // The check button: Check, then ShowResult.
  void OnCheckButton();
  void ShowResult(int wrong);
  void OnTimer(UINT id);
  // Tab or Space in box index: the next box, or the check button after the last.
  void FocusAfter(int index);

  void OnDraw(CDC* dc, const CRect& bounds) override;

  const std::vector<CIntervalEdit*>& GetBoxes() const { return m_boxes; }
  CLabelWnd* GetResultLabel() const { return m_label.data(); }
  QPushButton* GetCheckButton() const { return m_checkButton.data(); }
  const CMusicScale& GetScale() const { return m_scale; }
  BOOL IsAnswerRight() const { return m_answerRight; }
  // The result timer's period in ms, or -1 when it does not run.
  int ResultTimerInterval() const { return m_resultTimer.isActive() ? m_resultTimer.interval() : -1; }

protected:
  int OnCreate() override;
  void OnKeyUp(UINT key) override;
  void OnDestroy() override;

private:
  void BuildAnswerBoxes(const CString& formula);
  void ShowRootInFirstBox();

  BOOL m_answerRight = 1;
  QFont m_boxFont;
  QPointer<QPushButton> m_checkButton;
  QPointer<CLabelWnd> m_label;
  std::vector<CIntervalEdit*> m_boxes;  // children of the window
  CMusicScale m_scale;
  CString m_RootNote = "C";
  CString m_Interval;
  BOOL m_AutoCheck = TRUE;
  CString m_IntSteps = "1,3,5";
  short m_ShowNotes = 1;
  BOOL m_ShowSteps = TRUE;
  float m_Tempo = 120.0f;
  CString m_fontName = "MS Sans Serif";
  COLORREF m_foreColor = 0;
  QTimer m_resultTimer;
};

}  // namespace qvxtools
