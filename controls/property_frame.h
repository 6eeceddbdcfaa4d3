#pragma once
// The property frame of a control: its pages in tabs with OK, Cancel and Apply. A page
// reads the control's properties when it is made and writes back, on Apply or OK, only
// the fields the user changed; a value its checks refuse keeps the frame open.
#include <QDialog>
#include <vector>

#include "platform/core/bytestring.h"

class QTabWidget;

namespace qvxtools {

class CPropertyPageWnd : public QWidget {
public:
  explicit CPropertyPageWnd(CString caption) : m_caption(std::move(caption)) {}
  const CString& Caption() const { return m_caption; }
  // Checks every field and writes the changed ones; false (after the message) when a
  // field is refused, with the focus on it.
  virtual bool Apply() = 0;

private:
  CString m_caption;
};

class CPropertyFrame : public QDialog {
public:
  CPropertyFrame(QWidget* parent, const CString& title);
  void AddPage(CPropertyPageWnd* page);
  CPropertyPageWnd* Page(int index) const { return m_pages.at(index); }
  // Apply of every page; false at the first that refuses.
  bool ApplyAll();

private:
  QTabWidget* m_tabs;
  std::vector<CPropertyPageWnd*> m_pages;
};

}  // namespace qvxtools
