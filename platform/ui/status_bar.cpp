/*
 * Keeps a row of labels, each paired with a command id, and lets command handlers set the text and
 * enabled state of the indicators. SetIndicators builds the row, and the index-based methods then
 * work on it. OnUpdateCmdUI sends each indicator's id along the route with a CPaneCmdUI, through
 * which a handler changes the label. Text is converted between code page 1252 and Unicode on its
 * way in and out.
 */
#include "platform/ui/status_bar.h"

#include <QLabel>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/resources.h"

namespace {
QString Text(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

// Lives for one update of one pane and borrows the label. Updates may repeat often, so Enable and
// SetText touch the label only when something differs.
class CPaneCmdUI : public CCmdUI {
public:
  CPaneCmdUI(QLabel* label, UINT id) : m_label(label) { m_nID = id; }
  void Enable(bool on) override {
    if (m_label->isEnabled() != on) m_label->setEnabled(on);
  }
  void SetCheck(int) override {}
  void SetText(std::string_view text) override {
    QString t = QString::fromStdString(Cp1252ToUtf8(text));
    if (m_label->text() != t) m_label->setText(t);
  }

private:
  QLabel* m_label;
};
}  // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {}

bool CStatusBar::Create(CMDIFrameWnd* frame, UINT id) {
  setObjectName(QString::number(id));
  frame->setStatusBar(this);
  frame->SetStatusBar(this);
  return true;
}

bool CStatusBar::Create(QMainWindow* window, UINT id) {
  setObjectName(QString::number(id));
  window->setStatusBar(this);
  return true;
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
  // removeWidget only takes a label out of the bar, so the delete is needed too. QLabel pointers
  // got from GetPane earlier are invalid after this.
  for (auto& p : m_panes) {
    removeWidget(p.label);
    delete p.label;
  }
  m_panes.clear();
  for (int i = 0; i < count; ++i) {
    auto* label = new QLabel(this);
    UINT id = ids[i];
    if (i == 0) {
      // Pane 0 shows the idle message whatever ids[0] is, though that id is still stored and found
      // by CommandToIndex.
      label->setText(Text(AfxLoadString(AFX_IDS_IDLEMESSAGE)));
      addWidget(label, 1);
    } else {
      label->setText(Text(AfxLoadString(id)));
      label->setAlignment(Qt::AlignCenter);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      // The loaded string sets a minimum width, so a shorter or empty text later doesn't shrink
      // the pane.
      label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 8);
      addPermanentWidget(label);
    }
    m_panes.push_back({id, label});
  }
  return true;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_panes[static_cast<std::size_t>(i)].id == id) return i;
  // With duplicate ids the first pane wins; -1 means not found, and GetPane answers it with null.
  return -1;
}

void CStatusBar::SetPaneText(int index, const CString& text) {
  if (QLabel* l = GetPane(index)) l->setText(Text(text));
}

CString CStatusBar::GetPaneText(int index) const {
  QLabel* l = GetPane(index);
  return l ? CString(Utf8ToCp1252(l->text().toStdString())) : CString();
}

void CStatusBar::SetPaneWidth(int index, int width) {
  if (index <= 0) return;
  if (QLabel* l = GetPane(index)) l->setFixedWidth(width);
}

QLabel* CStatusBar::GetPane(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].label : nullptr;
}

QRect CStatusBar::GetItemRect(int index) const {
  QLabel* l = GetPane(index);
  return l ? l->geometry() : QRect();
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget& route) {
  // Starts at 1, since the message pane isn't driven by handlers. A pane whose id nobody handles
  // keeps its text.
  for (std::size_t i = 1; i < m_panes.size(); ++i) {
    CPaneCmdUI ui(m_panes[i].label, m_panes[i].id);
    route.OnCmdMsg(m_panes[i].id, &ui);
  }
}
