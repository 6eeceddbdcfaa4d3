#pragma once
// The lesson browser: an MDI child with the "Shortcuts:" toolbar and the "Address:" box
// above the browser view, and a status bar without panes. At most one is open; the main
// frame creates it on demand (OnBrowser, OpenInBrowser).
#include <QComboBox>
#include <functional>

#include "platform/ui/frame_wnd.h"
#include "res/command_ids.h"

class CToolBarEx;
class CQVXBrowserView;
class QLabel;

// The browser's commands are in res/command_ids.h.
namespace browser {
constexpr UINT Toolbar = 257;       // the "Shortcuts:" toolbar resource
constexpr UINT AddressBox = 1199;   // the address combo box
constexpr UINT BrowserControl = 1185;
constexpr unsigned HelpContext = 0x840;
}  // namespace browser

// The address box: a drop-down box whose list part shows 200 pixels when it drops down.
class CMyComboBox : public QComboBox {
public:
  explicit CMyComboBox(QWidget* parent = nullptr);
  // Enter in the box (its owner makes it the OK command).
  std::function<void()> onEnter;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class CQVXBrowserFrame : public CMDIChildWnd {
  QVX_DECLARE_CLASS(CQVXBrowserFrame, CMDIChildWnd)
public:
  // The button texts of the "Shortcuts:" toolbar, by index.
  static const char* const kButtonTexts[11];

  CQVXBrowserFrame();
  ~CQVXBrowserFrame() override;

  // Creates the frame with its bars and view inside the main frame.
  bool LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) override;
  // The active view's browser goes to the address (neither checked nor added to the list).
  void Navigate(const CString& address);
  CQVXBrowserView* GetBrowserView() const;

  CToolBarEx* GetShortcutBar() const { return m_shortcuts; }
  CMyComboBox* GetAddressBox() const { return m_address; }
  // Enter in the address box: the text goes to the top of the list, then the browser
  // goes there.
  void OnAddressEntered();
  // A choice from the list: the browser goes to the chosen address; the list stays.
  void OnAddressChosen();
  // Runs the update handlers of the toolbar's buttons.
  void UpdateButtons();
  // The main frame's idle update: the toolbar's buttons.
  void OnIdleUpdateBars() override { UpdateButtons(); }

  bool OnCmdMsg(UINT id, CCmdUI* ui) override;
  void OnClose() override;

private:
  void CreateBands();
  CToolBarEx* m_shortcuts = nullptr;
  CMyComboBox* m_address = nullptr;
};
