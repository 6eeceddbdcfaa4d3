/*
 * Puts three pages for one note into a sheet; the AddPage order must match the Page enum, because
 * callers select the opening page by that number.
 */
#include "dialogs/grace_note_properties.h"

#include "dialogs/bar_prop_sheet.h"
#include "platform/ui/resources.h"

CGraceNoteProperties::CGraceNoteProperties(QWidget* parent, UINT selectPage)
    : CPropertySheet(AfxLoadString(CBarPropSheet::IDS_PROPSHT_CAPTION), parent, selectPage) {
  AddPage(&m_bend);
  AddPage(&m_slide);
  AddPage(&m_info);
}

void CGraceNoteProperties::SetNote(CNote2* note) {
  m_pNote = note;
  m_bend.SetNote(note);
  m_slide.SetNote(note);
  m_info.SetNote(note);
}
