#pragma once
// Modal dialogs built from a dialog template of the resources: controls placed in dialog
// units, buttons routed to handlers (1 is OK, 2 is Cancel), data exchange between members
// and controls, and the framework's modal run.
#include <QDialog>
#include <QRect>
#include <functional>
#include <map>

#include "platform/core/bytestring.h"
#include "platform/core/msgbox.h"
#include "platform/core/types.h"

class CDialog;
class QPainter;
struct CDialogResource;

// Direction of one data exchange: controls to members when saving, else members to controls.
struct CDataExchange {
  CDialog* m_pDlgWnd = nullptr;
  bool m_bSaveAndValidate = false;
  // Set by the first validation that refused a value (its message has been shown); the
  // exchanges after it do nothing.
  bool m_bFail = false;
};

// Check boxes: 0 or 1.
void DDX_Check(CDataExchange& dx, UINT id, BOOL& value);
// Static texts and edit boxes (8-bit program text).
void DDX_Text(CDataExchange& dx, UINT id, CString& value);

class CDialog : public QDialog {
public:
  // The dialog of the template; an unknown id gives an empty dialog.
  CDialog(UINT templateId, QWidget* parent = nullptr);
  ~CDialog() override;

  // Initialises the dialog and runs it modally; the result given to EndDialog (IDCANCEL for
  // Esc and the close box).
  virtual int DoModal();
  void EndDialog(int result);
  // The control of the template with this id, or null.
  QWidget* GetDlgItem(UINT id) const;
  // Runs DoDataExchange; saving takes the controls' values into the members. False when a
  // validation refused a value (the focus is then on its control).
  bool UpdateData(bool save = true);
  UINT GetTemplateId() const { return m_templateId; }

  // A rectangle of dialog units in pixels (base units of 6 by 13 pixels).
  static QRect MapDialogRect(int x, int y, int cx, int cy);
  // Clicks a button the way the user does (disabled or hidden buttons do nothing).
  void PressButton(UINT id);

  // Enter on the default button and Esc or the close box.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

  // Tests: called in place of the modal loop once the dialog is initialised, to play the
  // user; a dialog the function does not end is closed as with Esc.
  static inline std::function<void(CDialog&)> s_modalHook;

protected:
  virtual BOOL OnInitDialog() { UpdateData(false); return TRUE; }
  virtual void DoDataExchange(CDataExchange&) {}
  // Close with OK after taking the controls' values (nothing closes if that fails).
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // The handler of a button other than OK and Cancel.
  void OnCommand(UINT id, std::function<void()> handler) { m_handlers[id] = std::move(handler); }
  const CDialogResource* GetTemplate() const { return m_template; }
  // The raised double edge of a dialog without a caption (the window system draws none).
  void DrawModalFrame(QPainter& p) const;

private:
  void CreateControls();
  void OnButton(UINT id);

  UINT m_templateId;
  const CDialogResource* m_template = nullptr;
  std::map<UINT, QWidget*> m_items;
  std::map<UINT, std::function<void()>> m_handlers;
  int m_result = IDCANCEL;
  bool m_ended = false;
};
