#pragma once
// A flat toolbar whose buttons come from a toolbar resource (command ids, 0 for a
// separator). Button indexes count the separators, as the framework's do. The states of
// the buttons come from the update handlers of their commands.
#include <QToolBar>
#include <functional>
#include <vector>

#include "platform/ui/cmd_target.h"

class CFrameWnd;
class CMDIFrameWnd;
class QIcon;

// Button styles.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_WRAPPED = 0x00200000;  // the button ends a row when the bar floats
constexpr UINT TBBS_DISABLED = 0x00040000;

class CToolBarEx : public QToolBar {
public:
  // The picture of a command's button (the program draws its own).
  using IconProvider = std::function<QIcon(UINT id)>;
  static void SetIconProvider(IconProvider provider);

  explicit CToolBarEx(QWidget* parent = nullptr);

  // The control bar id names the bar in the saved bar state.
  bool CreateEx(CMDIFrameWnd* frame, UINT barId, Qt::ToolBarArea area = Qt::TopToolBarArea);
  // A bar of another frame (a document's window): its buttons send to that frame, which
  // updates them itself.
  bool CreateEx(CFrameWnd* frame, UINT barId, Qt::ToolBarArea area = Qt::TopToolBarArea);
  UINT GetBarId() const { return m_barId; }
  // Fills the bar from a toolbar resource; false when there is none.
  bool LoadToolBar(UINT resourceId);

  int GetCount() const { return static_cast<int>(m_items.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  QAction* GetItemAction(int index) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  // The text shown with the button's picture.
  void SetButtonText(int index, const QString& text);
  // Shows a button pressed or released (until its next update).
  void SetButtonPressed(UINT id, bool pressed);
  bool IsButtonPressed(UINT id) const;
  // Puts a control in place of a separator (a place kept for it).
  bool SetSeparatorWidget(int index, QWidget* widget);

  // Runs the update handlers of the buttons along the route.
  void OnUpdateCmdUI(CCmdTarget& route);

private:
  struct Item {
    UINT id;
    QAction* action;
    UINT style;
  };
  std::vector<Item> m_items;
  UINT m_barId = 0;
  CFrameWnd* m_frame = nullptr;
};
