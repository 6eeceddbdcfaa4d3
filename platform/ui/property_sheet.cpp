/*
 * Runs a set of dialog pages under one tab widget and one row of buttons. Pages are collected
 * first, the widgets are built once on the first modal run, and a page is initialised when it is
 * first activated. Clicks, Enter, Esc, F1 and closing the sheet all lead to PressButton, which
 * validates, applies or resets the pages and ends the run through End. A page reports changes back
 * to its sheet, which then recomputes the Apply button. The flags m_switching and m_running keep
 * tab changes made by the code itself from being taken for the user's.
 */
#include "platform/ui/property_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/gdi/font_names.h"
#include "platform/ui/ui_text.h"

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {}

CString CPropertyPage::GetTitle() const { return FromUi(windowTitle()); }

// The sheet looks at all its pages again, so clearing one page leaves Apply enabled while another
// is still changed.
void CPropertyPage::SetModified(BOOL changed) {
  m_modified = changed;
  if (m_pSheet) m_pSheet->OnPageChanged();
}

void CPropertyPage::OnOK() {
  if (m_pSheet) m_pSheet->PressButton(IDOK);
}

void CPropertyPage::OnCancel() {
  if (m_pSheet) m_pSheet->PressButton(IDCANCEL);
}

void CPropertyPage::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the number pad arrives with KeypadModifier; with Ctrl, Alt or Shift the key goes
      // on to CDialog.
      if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        OnOK();
        return;
      }
      break;
    case Qt::Key_Escape:
      OnCancel();
      return;
    case Qt::Key_F1:
      if (m_pSheet) m_pSheet->PressButton(ID_HELP);
      return;
    default:
      break;
  }
  CDialog::keyPressEvent(event);
}

void CPropertyPage::Create() {
  if (m_created) return;
  // Set before OnInitDialog, so a nested call during initialisation returns at once.
  m_created = true;
  OnInitDialog();
}

// The start page cannot be checked yet because no pages are added; Build does that.
CPropertySheet::CPropertySheet(const CString& caption, QWidget* parent, UINT selectPage)
    : QDialog(parent), m_active(static_cast<int>(selectPage)) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  SetTitle(caption);
  QFont font(QString::fromStdString(qvx::SubstituteFontFace("MS Sans Serif")));
  // 8 points at 96 dpi, in whole numbers: 768 / 72 = 10 pixels.
  font.setPixelSize(8 * 96 / 72);
  setFont(font);
}

CPropertySheet::~CPropertySheet() {
  // The pages belong to the caller: those still alive leave before the tab widget goes.
  m_running = false;
  // Taking a page out changes the current tab; with m_running off, the tab handler ignores that.
  // Pages already destroyed read as null through QPointer.
  for (CPropertyPage* p : m_pages) {
    if (!p) continue;
    p->setParent(nullptr);
    p->m_pSheet = nullptr;
  }
}

void CPropertySheet::SetTitle(const CString& caption) { setWindowTitle(ToUi(caption)); }

// The page must not be null. Before the build it is just listed; afterwards it gets its tab at
// once.
void CPropertySheet::AddPage(CPropertyPage* page) {
  page->m_pSheet = this;
  m_pages.push_back(page);
  if (m_built) m_tabs->addTab(page, ToUi(page->GetTitle()));
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

void CPropertySheet::Build() {
  if (m_built) return;
  m_built = true;
  auto* column = new QVBoxLayout(this);
  // The sheet follows its layout's size and cannot be resized by the user.
  column->setSizeConstraint(QLayout::SetFixedSize);
  m_tabs = new QTabWidget(this);
  for (CPropertyPage* p : m_pages)
    if (p) m_tabs->addTab(p, ToUi(p->GetTitle()));
  column->addWidget(m_tabs);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const struct {
    UINT id;
    const char* text;
  } buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}, {ID_HELP, "Help"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    // Without this a focused button would take over the default role from OK.
    button->setAutoDefault(false);
    button->setDefault(b.id == IDOK);
    connect(button, &QPushButton::clicked, this, [this, id = b.id] { PressButton(id); });
    row->addWidget(button);
    if (b.id == ID_APPLY_NOW) m_apply = button;
    if (b.id == ID_HELP) m_help = button;
  }
  m_apply->setEnabled(false);
  bool anyHelp = false;
  for (CPropertyPage* p : m_pages) anyHelp = anyHelp || (p && p->HasHelp());
  m_help->setVisible(anyHelp);
  column->addLayout(row);
  // Also covers an empty sheet, where GetActivePage then returns null.
  if (m_active < 0 || m_active >= GetPageCount()) m_active = 0;
  if (CPropertyPage* p = GetActivePage()) {
    m_switching = true;
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
    p->Create();
    p->OnSetActive();
  }
  UpdateHelpButton();
  // Connected last, so tab changes during the build start no page switch. The tab widget has
  // already moved when the signal comes: if page 0 refuses to be left for page 1, the tab is set
  // back to 0.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (!m_running || m_switching || index == m_active) return;
    if (!SetActivePage(index)) {
      m_switching = true;
      m_tabs->setCurrentIndex(m_active);
      m_switching = false;
    }
  });
}

// Before the build this just records the start page. Afterwards the old page must agree before
// m_active changes, and choosing the page already shown runs its OnSetActive again.
bool CPropertySheet::SetActivePage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return false;
  if (!m_built) {
    m_active = index;
    return true;
  }
  if (index != m_active) {
    if (CPropertyPage* current = GetActivePage(); current && current->IsCreated() && !current->OnKillActive())
      return false;
    m_active = index;
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
  }
  // Create comes first so that OnSetActive finds an initialised page.
  next->Create();
  next->OnSetActive();
  UpdateHelpButton();
  return true;
}

void CPropertySheet::UpdateHelpButton() {
  CPropertyPage* p = GetActivePage();
  if (m_help) m_help->setEnabled(p && p->HasHelp());
}

// isHidden tells whether the button itself was hidden, so the answer holds even while the sheet is
// not on screen.
bool CPropertySheet::IsHelpShown() const { return m_help && !m_help->isHidden(); }

bool CPropertySheet::IsHelpEnabled() const { return IsHelpShown() && m_help->isEnabled(); }

// Validates just the active page, since other created pages were validated when they were left.
// Pages before a failing one have already applied their changes by then.
bool CPropertySheet::ApplyPages() {
  if (CPropertyPage* current = GetActivePage(); current && current->IsCreated() && !current->OnKillActive())
    return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_pages[static_cast<std::size_t>(i)];
    if (!p || !p->IsCreated()) continue;
    if (!p->OnApply()) {
      // Brings the page that refused to the front.
      SetActivePage(i);
      return false;
    }
  }
  return true;
}

void CPropertySheet::PressButton(UINT id) {
  if (id == IDOK) {
    if (ApplyPages()) End(IDOK);
  } else if (id == IDCANCEL) {
    for (CPropertyPage* p : m_pages)
      if (p && p->IsCreated()) p->OnReset();
    End(IDCANCEL);
  } else if (id == ID_HELP) {
    if (CPropertyPage* p = GetActivePage(); p && p->HasHelp()) p->OnHelp();
  } else if (id == ID_APPLY_NOW) {
    // Guards calls from code, which can come while the button is disabled.
    if (!IsApplyEnabled()) return;
    if (ApplyPages()) {
      // Clears the flags here too, for pages whose OnApply does not call SetModified.
      for (CPropertyPage* p : m_pages)
        if (p) p->m_modified = FALSE;
      OnPageChanged();
    }
  }
}

void CPropertySheet::keyPressEvent(QKeyEvent* event) {
  // Other keys go to QDialog, whose Esc handling calls reject and so comes back as IDCANCEL.
  if (event->key() == Qt::Key_F1) PressButton(ID_HELP);
  else QDialog::keyPressEvent(event);
}

bool CPropertySheet::IsApplyEnabled() const { return m_apply && m_apply->isEnabled(); }

void CPropertySheet::OnPageChanged() {
  // A page can report a change before the buttons exist.
  if (!m_apply) return;
  bool any = false;
  for (CPropertyPage* p : m_pages) any = any || (p && p->IsModified());
  m_apply->setEnabled(any);
}

void CPropertySheet::End(int result) {
  m_result = result;
  m_ended = true;
  // Calls done directly: accept and reject are overridden to call PressButton and would lead back
  // here.
  QDialog::done(result);
}

int CPropertySheet::DoModal() {
  m_ended = false;
  // The result stands at cancelled until End sets another.
  m_result = IDCANCEL;
  Build();
  m_running = true;
  OnInitDialog();
  if (s_modalHook) {
    show();
    s_modalHook(*this);
    if (!m_ended) PressButton(IDCANCEL);
    hide();
  } else {
    exec();
  }
  m_running = false;
  return m_result;
}
