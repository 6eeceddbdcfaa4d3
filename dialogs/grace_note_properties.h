#pragma once
// The note's property sheet: its bend, its slide and its information, each written into
// the note only when applied.
#include "dialogs/bend_property_page.h"
#include "dialogs/note_info_page.h"
#include "dialogs/slide_property_page.h"
#include "platform/ui/property_sheet.h"

class CNote2;

class CGraceNoteProperties : public CPropertySheet {
public:
  enum Page { kBendPage = 0, kSlidePage = 1, kInfoPage = 2 };

  // Caption "Property Sheet".
  CGraceNoteProperties(QWidget* parent, UINT selectPage);

  // Before DoModal: gives the note to every page (the information page loads it at once).
  void SetNote(CNote2* note);
  CNote2* GetNote() const { return m_pNote; }

  CBendPropertyPage m_bend;
  CSlidePropertyPage m_slide;
  CNoteInfoPage m_info;

private:
  CNote2* m_pNote = nullptr;
};
