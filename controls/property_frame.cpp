/*
 * Runs a tabbed property dialog in which OK and Apply share one pass over the pages, and OK closes
 * it only when every page accepts. The tabs and m_pages hold the same pages in the same order,
 * kept in step by AddPage.
 */
#include "controls/property_frame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvxtools {

CPropertyFrame::CPropertyFrame(QWidget* parent, const CString& title) : QDialog(parent), m_tabs(new QTabWidget(this)) {
  setWindowTitle(QString::fromStdString(Cp1252ToUtf8(title)));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (ApplyAll()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { ApplyAll(); });
}

void CPropertyFrame::AddPage(CPropertyPageWnd* page) {
  m_pages.push_back(page);
  // addTab gives the page a Qt parent that destroys it with the dialog; m_pages only borrows the
  // pointer.
  m_tabs->addTab(page, QString::fromStdString(Cp1252ToUtf8(page->Caption())));
}

bool CPropertyFrame::ApplyAll() {
  for (CPropertyPageWnd* page : m_pages)
    if (!page->Apply()) {
      // Pages before this one have already written their changes; those after it are not asked.
      m_tabs->setCurrentWidget(page);
      return false;
    }
  return true;
}

}  // namespace qvxtools
