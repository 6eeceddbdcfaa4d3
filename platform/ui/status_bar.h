#pragma once
// A status bar of panes: pane 0 is the message pane (prompts and "Ready"), the others are
// indicators whose text and state come from the update handlers of their ids.
#include <QStatusBar>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/ui/cmd_target.h"

class QLabel;
class CMDIFrameWnd;
class QMainWindow;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;
constexpr UINT AFX_IDW_STATUS_BAR = 59393;
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;

class CStatusBar : public QStatusBar {
public:
  explicit CStatusBar(QWidget* parent = nullptr);

  bool Create(CMDIFrameWnd* frame, UINT id = AFX_IDW_STATUS_BAR);
  // The status bar of another window, which updates it itself.
  bool Create(QMainWindow* window, UINT id = AFX_IDW_STATUS_BAR);
  // Makes one pane per id (ID_SEPARATOR first, for the message pane); an indicator shows
  // its string until its update handler says otherwise.
  bool SetIndicators(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  void SetPaneText(int index, const CString& text);
  CString GetPaneText(int index) const;
  // Width in pixels of an indicator pane (the message pane stretches).
  void SetPaneWidth(int index, int width);
  QLabel* GetPane(int index) const;
  // The message pane's rectangle in the bar's coordinates.
  QRect GetItemRect(int index) const;

  void OnUpdateCmdUI(CCmdTarget& route);

private:
  struct Pane {
    UINT id;
    QLabel* label;
  };
  std::vector<Pane> m_panes;
};
