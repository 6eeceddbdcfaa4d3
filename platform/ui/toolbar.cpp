/*
 * Turns a list of command ids into toolbar buttons and sends their clicks to the frame given to
 * CreateEx. LoadToolBar fills m_items in step with the bar's actions, separators included, and the
 * index and id lookups all read that list. Button states are pulled from command handlers by
 * OnUpdateCmdUI, so a state set by hand lasts only until a handler sets another.
 */
#include "platform/ui/toolbar.h"

#include <QIcon>

#include "platform/ui/action_cmd_ui.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/resources.h"

namespace {
// One provider serves all bars. LoadToolBar asks it while making the buttons, so a provider set
// later doesn't change icons already made.
CToolBarEx::IconProvider& Provider() {
  static CToolBarEx::IconProvider p;
  return p;
}
QString Text(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
}  // namespace

void CToolBarEx::SetIconProvider(IconProvider provider) { Provider() = std::move(provider); }

CToolBarEx::CToolBarEx(QWidget* parent) : QToolBar(parent) {
  setIconSize(QSize(20, 20));
  setMovable(true);
  setFloatable(true);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

bool CToolBarEx::CreateEx(CMDIFrameWnd* frame, UINT barId, Qt::ToolBarArea area) {
  // The cast picks the CFrameWnd overload; without it this method would call itself without end.
  CreateEx(static_cast<CFrameWnd*>(frame), barId, area);
  frame->AddControlBar(this);
  return true;
}

bool CToolBarEx::CreateEx(CFrameWnd* frame, UINT barId, Qt::ToolBarArea area) {
  m_frame = frame;
  m_barId = barId;
  // Qt's saveState and restoreState recognise a toolbar by its object name, so the id must stay
  // the same between runs.
  setObjectName(QString::number(barId));
  setParent(frame);
  frame->addToolBar(area, this);
  if (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea) setOrientation(Qt::Vertical);
  return true;
}

void CToolBarEx::SetButtonText(int index, const QString& text) {
  if (QAction* a = GetItemAction(index); a && GetItemID(index) != 0) a->setText(text);
}

bool CToolBarEx::LoadToolBar(UINT resourceId) {
  const auto* buttons = CResources::Get().GetToolBar(resourceId);
  if (!buttons) return false;
  clear();
  // Cleared together with the bar's actions, so no item keeps pointing to a removed one. An
  // unknown resource returns earlier and leaves the bar as it was.
  m_items.clear();
  for (UINT id : *buttons) {
    if (id == 0) {
      m_items.push_back({0, addSeparator(), TBBS_SEPARATOR});
      continue;
    }
    QIcon icon = Provider() ? Provider()(id) : QIcon();
    CString s = AfxLoadString(id);
    // Substring 1 of the command's string is the tooltip and substring 0 the status text. Without
    // a tooltip the id number serves as the action's text.
    QString tip = Text(CResources::GetSubString(s, 1));
    QAction* a = addAction(icon, tip.isEmpty() ? QString::number(id) : tip);
    a->setData(id);
    a->setToolTip(tip);
    a->setStatusTip(Text(CResources::GetSubString(s, 0)));
    connect(a, &QAction::triggered, this, [this, id] {
      if (m_frame) m_frame->SendCommand(id);
      // A checkable action flips itself when clicked, so the handlers are asked again at once to
      // show the command's real state.
      if (m_frame) OnUpdateCmdUI(*m_frame);
    });
    m_items.push_back({id, a, TBBS_BUTTON});
  }
  return true;
}

UINT CToolBarEx::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].id : 0;
}

int CToolBarEx::CommandToIndex(UINT id) const {
  // Id 0 never matches, because it marks separators and may occur many times.
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[static_cast<std::size_t>(i)].id == id && id != 0) return i;
  return -1;
}

QAction* CToolBarEx::GetItemAction(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].action : nullptr;
}

UINT CToolBarEx::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].style : 0;
}

void CToolBarEx::SetButtonStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  Item& item = m_items[static_cast<std::size_t>(index)];
  if (item.id == 0) return;  // separators keep their style
  item.style = style;
  // Only the checkbox bit changes the action; other bits are merely kept for GetButtonStyle.
  item.action->setCheckable((style & TBBS_CHECKBOX) != 0);
}

void CToolBarEx::SetButtonPressed(UINT id, bool pressed) {
  int i = CommandToIndex(id);
  if (i < 0) return;
  QAction* a = m_items[static_cast<std::size_t>(i)].action;
  // QAction ignores setChecked while it isn't checkable, so this has to come first. The stored
  // style isn't changed.
  a->setCheckable(true);
  a->setChecked(pressed);
}

bool CToolBarEx::IsButtonPressed(UINT id) const {
  int i = CommandToIndex(id);
  return i >= 0 && m_items[static_cast<std::size_t>(i)].action->isChecked();
}

bool CToolBarEx::SetSeparatorWidget(int index, QWidget* widget) {
  if (index < 0 || index >= GetCount() || m_items[static_cast<std::size_t>(index)].id != 0) return false;
  Item& item = m_items[static_cast<std::size_t>(index)];
  // The new widget goes in front of the separator, which is then removed, so the place is kept.
  // The item's id stays 0: indexes don't shift, updates skip it, and a later call can replace the
  // widget.
  QAction* w = insertWidget(item.action, widget);
  removeAction(item.action);
  item.action = w;
  return true;
}

void CToolBarEx::OnUpdateCmdUI(CCmdTarget& route) {
  for (const Item& item : m_items)
    if (item.id != 0) UpdateActionState(route, item.action, item.id);
}
