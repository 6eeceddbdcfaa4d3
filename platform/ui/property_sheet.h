#pragma once
// Property sheets: tabbed pages, each a dialog template without a caption, under OK,
// Cancel and Apply. A page's window is made when it is first shown (OnInitDialog runs
// then), the page being left takes its controls' values and validates them, and OK and
// Apply call the apply step of every page whose window exists.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/dialog.h"

class CPropertySheet;
class QPushButton;
class QTabWidget;

constexpr UINT ID_APPLY_NOW = 0x3021;

class CPropertyPage : public CDialog {
public:
  explicit CPropertyPage(UINT templateId);

  // The tab's text: the template's caption.
  CString GetTitle() const;
  // Whether the page's window was made (the page has been shown).
  bool IsCreated() const { return m_created; }
  // A changed page enables the sheet's Apply button.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_modified; }
  CPropertySheet* GetSheet() const { return m_pSheet; }

  // The page becomes the shown one (first time: after OnInitDialog).
  virtual BOOL OnSetActive() { return TRUE; }
  // Leaving the page (or OK): takes and validates the values; false keeps the page.
  virtual BOOL OnKillActive() { return UpdateData(true); }
  // OK and Apply; true when the page took its changes.
  virtual BOOL OnApply() { SetModified(FALSE); return TRUE; }
  // Cancel, for every page whose window exists.
  virtual void OnReset() {}
  // A page with help gives the sheet a Help button (and F1), enabled while it is shown.
  virtual bool HasHelp() const { return false; }
  virtual void OnHelp() {}

protected:
  // Enter and Esc in a page are the sheet's OK and Cancel.
  void OnOK() override;
  void OnCancel() override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  friend class CPropertySheet;
  void Create();
  CPropertySheet* m_pSheet = nullptr;
  bool m_created = false;
  BOOL m_modified = FALSE;
};

class CPropertySheet : public QDialog {
public:
  // An empty caption leaves the title bar empty.
  explicit CPropertySheet(const CString& caption = CString(), QWidget* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  // Pages are not owned; they must outlive the sheet's run (they may die before or after
  // the sheet itself).
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_active; }
  // Leaves the shown page (refused when its values do not validate) and shows another.
  bool SetActivePage(int index);
  void SetTitle(const CString& caption);

  // Builds the window and the first page and runs modally: IDOK or IDCANCEL.
  virtual int DoModal();
  // The buttons as the user presses them: IDOK, IDCANCEL, ID_APPLY_NOW, ID_HELP.
  void PressButton(UINT id);
  bool IsApplyEnabled() const;
  // Shown when a page has help, enabled while that page is shown.
  bool IsHelpShown() const;
  bool IsHelpEnabled() const;
  // A page's change.
  void OnPageChanged();

  void accept() override { PressButton(IDOK); }
  void reject() override { PressButton(IDCANCEL); }

  // Tests: called in place of the modal loop once the sheet is shown; a sheet the
  // function does not end is cancelled.
  static inline std::function<void(CPropertySheet&)> s_modalHook;

protected:
  // After the window and the first page exist.
  virtual BOOL OnInitDialog() { return TRUE; }
  // F1 is the Help button.
  void keyPressEvent(QKeyEvent* event) override;
  // The tab widget and the button row, for sheets that add windows of their own.
  QTabWidget* GetTabControl() const { return m_tabs; }

private:
  void Build();
  void UpdateHelpButton();
  bool ApplyPages();
  void End(int result);

  std::vector<QPointer<CPropertyPage>> m_pages;
  QTabWidget* m_tabs = nullptr;
  QPushButton* m_apply = nullptr;
  QPushButton* m_help = nullptr;
  int m_active = 0;
  int m_result = IDCANCEL;
  bool m_ended = false;
  bool m_built = false;
  bool m_switching = false;
  bool m_running = false;
};
