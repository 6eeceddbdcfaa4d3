#pragma once
// The controls of dialog templates beyond buttons, check boxes, statics and frames:
//   "edit"   an edit box; styles "readonly", "multiline" (with "wantreturn"), "number",
//            "right"; "password" is not offered
//   "combo"  a drop-down list; style "dropdown" makes it editable, "sort" sorts it; the
//            template's entries fill it
//   "list"   a list box with the template's entries
//   "spin"   an up-down control (its buddy is attached by the program)
//   "radio"  an automatic radio button (one group per dialog)
//   "group"  a group box with its text
//   "hscroll", "vscroll"  a scroll bar (its range and actions are the program's)
//   "pushradio", "pushcheck"  push-like radio buttons and check boxes
//   "slider" a horizontal track bar
// plus the data exchange, validation and change notifications of these controls.
#include <QWidget>
#include <functional>

#include "platform/core/bytestring.h"
#include "platform/core/types.h"
#include "platform/ui/dialog.h"

class QToolButton;
struct CDialogItemResource;

// The control for a template item of one of the kinds above; null for other kinds.
QWidget* CreateTemplateControl(const CDialogItemResource& item, QWidget* parent);

// An up-down control: two arrows that move a position within a range. The up arrow moves
// towards the upper end of the range, so a range whose lower end is above its upper end
// (the default, 100 to 0) counts down with the up arrow. A buddy edit shows the position
// when the buddy-integer style is on.
class CSpinButtonCtrl : public QWidget {
public:
  explicit CSpinButtonCtrl(QWidget* parent = nullptr);
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const { lower = m_lower; upper = m_upper; }
  int GetPos() const { return m_pos; }
  // Limited to the range; the buddy shows it.
  int SetPos(int pos);
  void SetBuddy(QWidget* buddy) { m_buddy = buddy; ShowInBuddy(); }
  QWidget* GetBuddy() const { return m_buddy; }
  void SetBuddyInteger(bool on) { m_buddyInt = on; }
  // Thousands separators in the buddy's number (on by default).
  void SetThousands(bool on) { m_thousands = on; }
  // One arrow click, as the user makes it.
  void Click(bool up);

  // Told before the position moves, with the position and the change (+1 or -1); returning
  // false refuses the move.
  std::function<bool(int pos, int delta)> m_onDeltaPos;
  // Told after the position moved.
  std::function<void(int pos)> m_onChanged;

private:
  void ShowInBuddy();
  int m_lower = 100, m_upper = 0, m_pos = 0;
  bool m_buddyInt = false, m_thousands = true;
  QWidget* m_buddy = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
};

// The text of an edit, combo, list selection, static or button (8-bit program text);
// SetWindowText sets it.
CString GetWindowText(const QWidget* w);
void SetWindowText(QWidget* w, const CString& text);
// The same with text that is already the widgets' own (a file name, say).
void SetWidgetText(QWidget* w, const QString& text);
// Limits what an edit box takes.
void LimitText(QWidget* w, int maxChars);

// Lists of combo and list boxes: add, clear, count, selection (-1 none), item texts and item data.
int AddString(QWidget* box, const CString& text);
void ResetContent(QWidget* box);
int GetCount(const QWidget* box);
int GetCurSel(const QWidget* box);
void SetCurSel(QWidget* box, int index);
CString GetItemText(const QWidget* box, int index);
void SetItemData(QWidget* box, int index, qintptr data);
qintptr GetItemData(const QWidget* box, int index);

// The user's change of an edit's text, a combo or list selection, a check box or radio
// button; the program's own changes of texts and selections are not reported.
void OnControlChange(QWidget* control, std::function<void()> handler);
// A double click on a list box line.
void OnListDoubleClick(QWidget* list, std::function<void()> handler);

// Integers in edits: leading blanks and a sign allowed, nothing after the digits but
// blanks; "Please enter an integer." otherwise.
void DDX_Text(CDataExchange& dx, UINT id, int& value);
// The selected index of a combo or list box (-1 none).
void DDX_CBIndex(CDataExchange& dx, UINT id, int& value);
void DDX_LBIndex(CDataExchange& dx, UINT id, int& value);
// Radio buttons: the index of the checked one among the group starting at id.
void DDX_Radio(CDataExchange& dx, UINT id, int& value);
// Limits the edit's text on loading; refuses a longer text on saving.
void DDV_MaxChars(CDataExchange& dx, UINT id, const CString& value, int maxChars);
// Refuses a value outside min..max on saving.
void DDV_MinMaxInt(CDataExchange& dx, UINT id, int value, int minValue, int maxValue);
// Marks the exchange failed after telling the user, and gives the control the focus.
void FailDataExchange(CDataExchange& dx, UINT id, const CString& message);
