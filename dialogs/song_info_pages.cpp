/*
 * Property pages that load values into members, exchange them with their controls and write them
 * out in OnApply. The song page works on the document's texts, the defaults page on the profile,
 * the options page on both the profile and a live setting, and the page editor on one page's stave
 * count. Each OnApply first reads its controls with UpdateData and stops with FALSE if that fails,
 * so nothing is written from rejected input. A document has to be set before a page opens, or
 * there is nothing to show or change.
 */
#include "dialogs/song_info_pages.h"

#include <QKeyEvent>
#include <cstdlib>

#include "model/document.h"
#include "platform/core/profile.h"
#include "platform/ui/dialog_controls.h"

namespace {
constexpr const char* kSettings = "Settings";
}  // namespace

// A heading the song lacks leaves its string as the caller passed it.
void GetHeadingTexts(const CQVX20Doc& doc, CString& title, CString& author, CString& notes) {
  if (const CQVXText* t = doc.GetTitleText()) title = t->GetText();
  if (const CQVXText* t = doc.GetAuthorText()) author = t->GetText();
  if (const CQVXText* t = doc.GetPerformanceNotesText()) notes = t->GetText();
}

CPPageInfo::CPPageInfo() : CPropertyPage(IDD) {}

void CPPageInfo::LoadFrom(CQVX20Doc* doc) {
  m_pDoc = doc;
  if (!doc) return;
  GetHeadingTexts(*doc, m_title, m_author, m_notes);
  m_creator = doc->GetCreatorText();
  m_info = doc->GetInfoText();
  m_description = doc->GetDescriptionText();
}

BOOL CPPageInfo::OnInitDialog() {
  // Typing in the description does not count as a change.
  for (UINT id : {IDC_TITLE, IDC_AUTHOR, IDC_CREATOR, IDC_INFO, IDC_NOTES})
    OnControlChange(GetDlgItem(id), [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

void CPPageInfo::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
  DDX_Text(dx, IDC_TITLE, m_title);
  DDX_Text(dx, IDC_CREATOR, m_creator);
  DDX_Text(dx, IDC_AUTHOR, m_author);
  DDX_Text(dx, IDC_INFO, m_info);
  DDX_Text(dx, IDC_NOTES, m_notes);
}

// Catches keys that reach the page itself, those its focused control has not consumed.
void CPPageInfo::keyPressEvent(QKeyEvent* event) {
  SetModified();
  CPropertyPage::keyPressEvent(event);
}

BOOL CPPageInfo::OnApply() {
  if (!UpdateData(true)) return FALSE;
  if (m_pDoc) {
    // Headings are objects in the song and are skipped where missing, so a text typed for an
    // absent one is not stored. The creator, info and description texts go to the document
    // directly.
    if (CQVXText* t = m_pDoc->GetTitleText()) t->SetText(m_title);
    if (CQVXText* t = m_pDoc->GetAuthorText()) t->SetText(m_author);
    if (CQVXText* t = m_pDoc->GetPerformanceNotesText()) t->SetText(m_notes);
    m_pDoc->SetCreatorText(m_creator);
    m_pDoc->SetInfoText(m_info);
    m_pDoc->SetDescriptionText(m_description);
    m_pDoc->SetInfoChanged(TRUE);
  }
  return CPropertyPage::OnApply();
}

CDefaultInfoPage::CDefaultInfoPage() : CPropertyPage(IDD) {}

BOOL CDefaultInfoPage::OnInitDialog() {
  // The members are filled before the base call below, which by MFC convention copies them into
  // the controls. The key names must match those in OnApply, "CrInfo" and "Desc" included, or
  // saved defaults would not come back.
  m_title = GetProfileString(kSettings, "Title", "Title");
  m_author = GetProfileString(kSettings, "Author", CQVX20Doc::kDefaultAuthor);
  m_creator = GetProfileString(kSettings, "Creator");
  m_info = GetProfileString(kSettings, "CrInfo");
  m_description = GetProfileString(kSettings, "Desc");
  for (UINT id : {IDC_TITLE, IDC_AUTHOR, IDC_CREATOR, IDC_INFO, IDC_DESCRIPTION})
    OnControlChange(GetDlgItem(id), [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

void CDefaultInfoPage::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TITLE, m_title);
  DDX_Text(dx, IDC_AUTHOR, m_author);
  DDX_Text(dx, IDC_CREATOR, m_creator);
  DDX_Text(dx, IDC_INFO, m_info);
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

BOOL CDefaultInfoPage::OnApply() {
  if (!UpdateData(true)) return FALSE;
  WriteProfileString(kSettings, "Title", m_title);
  WriteProfileString(kSettings, "Author", m_author);
  WriteProfileString(kSettings, "Creator", m_creator);
  WriteProfileString(kSettings, "CrInfo", m_info);
  WriteProfileString(kSettings, "Desc", m_description);
  return CPropertyPage::OnApply();
}

CPPageOptions::CPPageOptions() : CPropertyPage(IDD) {}

BOOL CPPageOptions::OnInitDialog() {
  // On when the profile has no entry; any nonzero entry becomes 1.
  m_lengthControl = GetProfileInt(kSettings, "Length Control", 1) != 0;
  OnControlChange(GetDlgItem(IDC_LENGTH_CONTROL), [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

void CPPageOptions::DoDataExchange(CDataExchange& dx) { DDX_Check(dx, IDC_LENGTH_CONTROL, m_lengthControl); }

BOOL CPPageOptions::OnApply() {
  if (!UpdateData(true)) return FALSE;
  // Changes the setting in use at once; the profile entry carries it to the next start.
  if (m_setting) *m_setting = m_lengthControl;
  WriteProfileInt(kSettings, "Length Control", m_lengthControl);
  return CPropertyPage::OnApply();
}

CPlaybackSettings::CPlaybackSettings(const CString& caption, QWidget* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  // The page is a member, so the pointer held by the sheet stays valid while the sheet is open.
  AddPage(&m_instrumentPage);
}

void CPlaybackSettings::SetDocument(CQVX20Doc* doc) {
  m_pDoc = doc;
  m_instrumentPage.SetDocument(doc);
}

CPPagePageEdit::CPPagePageEdit() : CPropertyPage(IDD) {}

BOOL CPPagePageEdit::OnInitDialog() {
  // Each row ties a spin button to its edit box, with the range and whether thousands are
  // separated. The stave range starts at 1, although the box itself may hold 0.
  const struct {
    UINT spin, edit;
    int lower, upper;
    bool thousands;
  } spins[] = {{IDC_STAVES_SPIN, IDC_STAVES, 1, kMaxStaves, true}, {IDC_PAGE_SPIN, IDC_PAGE, 1, kMaxPage, false}};
  for (const auto& s : spins) {
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(s.spin));
    if (!spin) continue;
    spin->SetBuddy(GetDlgItem(s.edit));
    spin->SetBuddyInteger(true);
    spin->SetThousands(s.thousands);
    spin->SetRange(s.lower, s.upper);
  }
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_STAVES_SPIN)))
    spin->m_onChanged = [this](int) { SetModified(); };
  // Another page number shows that page's stave count, so Apply never writes one page's
  // count onto another.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PAGE_SPIN)))
    spin->m_onChanged = [this](int pos) {
      m_page = pos;
      // Replaces the stave count on screen, so a count typed for the previous page but not yet
      // applied is dropped.
      LoadStaves();
      SetModified();
    };
  OnControlChange(GetDlgItem(IDC_PAGE), [this] {
    // Runs on each change of the box: typing 12 loads page 1, then page 12. Text without a number
    // reads as 0 and, like an emptied box, is ignored, leaving the last valid page loaded.
    const int page = std::atoi(GetWindowText(GetDlgItem(IDC_PAGE)).c_str());
    if (page < 1 || page > kMaxPage) return;
    m_page = page;
    LoadStaves();
  });
  OnControlChange(GetDlgItem(IDC_STAVES), [this] { SetModified(); });
  // Fetches the count before the base call, so the first exchange shows the page's real value
  // rather than the initial 0.
  LoadStaves();
  return CPropertyPage::OnInitDialog();
}

void CPPagePageEdit::LoadStaves() {
  // Page numbers start at 1 but GetPage takes an index from 0. Without a document or such a page
  // the count is 0.
  const CQVXPage* page = m_pDoc ? m_pDoc->GetPage(m_page - 1) : nullptr;
  m_staves = page ? page->GetStaveCount() : 0;
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_STAVES_SPIN))) {
    // Keeps the spin's write into its box from reaching the box's change handler, which would mark
    // the page modified though the user typed nothing.
    const QSignalBlocker quiet(GetDlgItem(IDC_STAVES));
    spin->SetPos(m_staves);
  }
  // The count itself, which the spin's range may not hold (a page without staves).
  SetWindowText(GetDlgItem(IDC_STAVES), CString::Formatted("%d", m_staves));
}

void CPPagePageEdit::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_STAVES, m_staves);
  // Zero is allowed here, below the spin's lower limit, so that a page without staves passes
  // validation.
  DDV_MinMaxInt(dx, IDC_STAVES, m_staves, 0, kMaxStaves);
  DDX_Text(dx, IDC_PAGE, m_page);
  DDV_MinMaxInt(dx, IDC_PAGE, m_page, 1, kMaxPage);
  // Only when filling the controls; when reading them back, the page number comes from the box.
  if (!dx.m_bSaveAndValidate) {
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PAGE_SPIN))) spin->SetPos(m_page);
  }
}

BOOL CPPagePageEdit::OnApply() {
  if (!UpdateData(true)) return FALSE;
  // UpdateData has just refreshed m_page, so the count goes to the page named in the box; a number
  // beyond the song's pages changes nothing.
  if (CQVXPage* page = m_pDoc ? m_pDoc->GetPage(m_page - 1) : nullptr) {
    // An unchanged count leaves the page alone and does not mark the document as modified.
    if (page->GetStaveCount() != m_staves) {
      page->SetStaveCount(m_staves);
      m_pDoc->SetModifiedFlag();
    }
  }
  return CPropertyPage::OnApply();
}
