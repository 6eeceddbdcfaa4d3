/*
 * Builds the two bars above the lesson browser's view and turns the address box into navigation.
 * Enter goes out as the IDOK command and returns through the command map to OnAddressEntered,
 * while a pick from the list calls OnAddressChosen directly. Both end in Navigate, which hands the
 * address to the active browser view. CreateBands has to run before either of them, since they use
 * the address box without a test.
 */
#include "app/browser_frame.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>

#include "app/browser_view.h"
#include "app/toolbar_art.h"
#include "platform/gdi/font_names.h"
#include "platform/ui/placement.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/win_app.h"
#include "res/command_ids.h"

namespace {
constexpr const char* kPlacementKey = "Browser";
constexpr int kBandWidth = 375;

QLabel* BandLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setContentsMargins(4, 0, 6, 0);
  return label;
}

// The button pictures: the style's own arrows, stop sign, folder, home and help marks.
QIcon ButtonIcon(UINT id, QStyle* style) {
  switch (id) {
    case browser::Back: return style->standardIcon(QStyle::SP_ArrowBack);
    case browser::Forward: return style->standardIcon(QStyle::SP_ArrowForward);
    case browser::Stop: return style->standardIcon(QStyle::SP_BrowserStop);
    case cmd::OpenLesson: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case browser::Start: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case browser::Help: return style->standardIcon(QStyle::SP_DialogHelpButton);
    case browser::Web: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case browser::OnlineHelp: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    default: return QIcon();
  }
}
}  // namespace

// The empty texts at indexes 3, 5 and 8 keep the rest in step with the toolbar's items: "Open" has
// to land on item 4 and "Start" on item 6.
const char* const CQVXBrowserFrame::kButtonTexts[11] = {"Back", "Fwd",   "Stop", "",    "Open",   "",
                                                         "Start", "Help", "",     "Web", "OL Help"};

CMyComboBox::CMyComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Enter is handled by the frame, which puts the address at the top itself.
  setInsertPolicy(QComboBox::NoInsert);
  setMinimumSize(200, 25);
  QFont font(QString::fromStdString(qvx::SubstituteFontFace("MS Sans Serif")));
  font.setPixelSize(12);
  setFont(font);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // 200 pixels less the 25 of the box itself leave at least 175 for the list.
  view()->setMinimumHeight(200 - 25);
  // Keys go to the inner line edit, so the filter sits there. This must follow setEditable(true):
  // a box that is not editable has no line edit.
  lineEdit()->installEventFilter(this);
}

bool CMyComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    // Return and the keypad's Enter count alike. With no handler set, the key goes on to the combo
    // box.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onEnter) {
      onEnter();
      return true;  // once: the box would pass the key on again
    }
  }
  return QComboBox::eventFilter(watched, event);
}

CQVXBrowserFrame::CQVXBrowserFrame() {
  // Enter in the address box arrives as the OK command.
  m_commandMap.On(IDOK, [this] { OnAddressEntered(); });
}

CQVXBrowserFrame::~CQVXBrowserFrame() = default;

bool CQVXBrowserFrame::LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) {
  if (!CMDIChildWnd::LoadFrame(mainFrame, menuId, context)) return false;
  CreateBands();
  // The status bar has no panes of its own: prompts show in the main frame's.
  setStatusBar(new QStatusBar(this));
  GetSubWindow()->setWindowIcon(ToolbarArt::ProgramIcon());
  GetSubWindow()->resize(720, 520);
  setWindowTitle("Sorvellianthrax - Browser");
  GetSubWindow()->setWindowTitle(windowTitle());
  // The bars stand by now, so a back or forward state reported for the first page finds its
  // buttons.
  InitialUpdateViews();
  return true;
}

void CQVXBrowserFrame::CreateBands() {
  // Band 1, "Shortcuts:": the toolbar with its texts under the pictures.
  m_shortcuts = new CToolBarEx(this);
  m_shortcuts->CreateEx(static_cast<CFrameWnd*>(this), browser::Toolbar);
  m_shortcuts->setMovable(false);
  m_shortcuts->setWindowTitle("Shortcuts:");
  // If the toolbar resource does not load, this bar stays without label, texts and pictures, but
  // the address band below is still made.
  if (m_shortcuts->LoadToolBar(browser::Toolbar)) {
    m_shortcuts->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_shortcuts->setIconSize(QSize(16, 15));
    m_shortcuts->insertWidget(m_shortcuts->actions().value(0), BandLabel("Shortcuts:", m_shortcuts));
    // Stops at the shorter of the toolbar and the text table, so a longer toolbar does not read
    // past the 11 texts.
    for (int i = 0; i < m_shortcuts->GetCount() && i < 11; ++i) {
      m_shortcuts->SetButtonText(i, QString::fromLatin1(kButtonTexts[i]));
      if (QAction* a = m_shortcuts->GetItemAction(i); a && m_shortcuts->GetItemID(i)) {
        a->setIcon(ButtonIcon(m_shortcuts->GetItemID(i), style()));
        // A tip that is empty or merely the command's number, such as "33064", gives way to the
        // status bar text.
        if (a->toolTip().isEmpty() || a->toolTip() == QString::number(m_shortcuts->GetItemID(i)))
          a->setToolTip(a->statusTip());
      }
    }
    m_shortcuts->setMinimumWidth(kBandWidth);
  }
  // Band 2, "Address:", on a row of its own.
  addToolBarBreak(Qt::TopToolBarArea);
  auto* band = new QToolBar("Address:", this);
  band->setMovable(false);
  // The band and the box share this object name, so a search by name must also give the type.
  band->setObjectName(QString::number(browser::AddressBox));
  band->addWidget(BandLabel("Address:", band));
  m_address = new CMyComboBox(band);
  m_address->setObjectName(QString::number(browser::AddressBox));
  m_address->setMinimumWidth(kBandWidth);
  m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  band->addWidget(m_address);
  addToolBar(Qt::TopToolBarArea, band);
  m_address->onEnter = [this] { SendCommand(IDOK); };
  // One choice navigates once.
  connect(m_address, qOverload<int>(&QComboBox::activated), this, [this](int) { OnAddressChosen(); });
}

// Null when there is no active view or it is of another class; Navigate then does nothing.
CQVXBrowserView* CQVXBrowserFrame::GetBrowserView() const { return dynamic_cast<CQVXBrowserView*>(GetActiveView()); }

void CQVXBrowserFrame::Navigate(const CString& address) {
  if (CQVXBrowserView* view = GetBrowserView()) view->Navigate(address);
}

void CQVXBrowserFrame::OnAddressEntered() {
  QString text = m_address->currentText();
  // An address entered twice stands in the list twice, as nothing looks for an equal entry.
  m_address->insertItem(0, text);
  // Setting the index from code does not raise activated, so OnAddressChosen does not navigate a
  // second time.
  m_address->setCurrentIndex(0);
  Navigate(PathFromUi(text));
}

void CQVXBrowserFrame::OnAddressChosen() { Navigate(PathFromUi(m_address->currentText())); }

bool CQVXBrowserFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
  if (CMDIChildWnd::OnCmdMsg(id, ui)) return true;
  // The buttons' states: Open belongs to the application.
  CWinApp* app = AfxGetApp();
  // The application is asked here only for a button's state, when ui is set. A command to carry
  // out that the frame did not take returns false and is left to the caller.
  return ui && app && app->OnCmdMsg(id, ui);
}

void CQVXBrowserFrame::UpdateButtons() {
  // The bar is null until CreateBands has run, and the view may call this whenever its control
  // reports a state.
  if (m_shortcuts) m_shortcuts->OnUpdateCmdUI(*this);
}

void CQVXBrowserFrame::OnClose() {
  // Saved while the window still has its size and position; DestroyFrame ends it.
  SaveWindowPlacement(this, kPlacementKey);
  DestroyFrame();
}

