#pragma once
// Sheets that hold their pages by value: the pages go before the sheet's own destructor
// runs, so the sheet lets go of them first, with the tabs quiet.
#include <QTabWidget>

#include "platform/ui/property_sheet.h"

class CSheetOfOwnPages : public CPropertySheet {
public:
  using CPropertySheet::CPropertySheet;

protected:
  // Called by the destructor of the class that holds the pages.
  void ReleasePages() {
    if (QTabWidget* tabs = GetTabControl()) tabs->blockSignals(true);
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->setParent(nullptr);
  }
};
