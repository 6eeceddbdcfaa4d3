/*
 * Edits a song's margins, print scale and heading texts. PageSetup converts between the inches the
 * user types and the document's twips, which grow as the scale shrinks. The margins page checks
 * its texts through Validate both on leaving and on Apply, then stores the result, lays the staves
 * out again and reloads its texts from the document. The titles page writes changed headings only,
 * and the sheet gives its pages the same document and adds the preview area.
 */
#include "dialogs/page_setup_sheet.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <cmath>
#include <cstdlib>

#include "dialogs/song_info_pages.h"
#include "model/document.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/resources.h"

namespace {
constexpr double kTwipsPerInch = 1440.0;

float ScaleFactor(int scale) { return static_cast<float>(scale) / 100.0f; }
}  // namespace

void PageSetup::MarginTexts(int scale, CSize page, const CRect& m, CString texts[4]) {
  // At scale 50 a left margin of 2880 twips shows as 2880 * 0.5 / 1440 = "1.00". Vertical values
  // are negated because y runs upwards and the page lies below 0.
  const float f = ScaleFactor(scale);
  const double inches[4] = {m.left * f / kTwipsPerInch, -m.top * f / kTwipsPerInch,
                            (page.cx - m.right) * f / kTwipsPerInch, -(page.cy - m.bottom) * f / kTwipsPerInch};
  for (int i = 0; i < 4; ++i) texts[i] = CString::Formatted("%1.2f", inches[i]);
}

int PageSetup::ParseScale(const CString& text) {
  // Like atoi, without its overflow: the digits after blanks and a sign.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  // Limited while still a long long, so a huge number cannot overflow the int. "abc" reads as 0
  // and gives 10; "5000" gives 1000.
  return static_cast<int>(std::clamp<long long>(v, kMinScale, kMaxScale));
}

bool PageSetup::FromTexts(const CString& scaleText, const CString texts[4], PageSetup& out) {
  // The scale and page are written to out before the margins are checked, so callers must not use
  // out after a false result.
  out.scale = ParseScale(scaleText);
  const float f = ScaleFactor(out.scale);
  // A smaller scale makes a larger page in twips: scale 50 gives 24480 by -31680, scale 200 gives
  // 6120 by -7920.
  out.page = CSize(static_cast<int>(kLetterWidth / f), -static_cast<int>(kLetterHeight / f));
  double twips[4];
  for (int i = 0; i < 4; ++i) {
    // Like atof: the number at the front, 0 when there is none.
    const double inches = std::strtod(texts[i].c_str(), nullptr);
    // One inch is 1440 twips at scale 100 and 2880 at scale 50; fractions of a twip are dropped.
    twips[i] = std::trunc(inches * kTwipsPerInch / f);
    // Written as a negated comparison so that "nan", which strtod accepts, fails too. The upper
    // limit also keeps the casts below within an int.
    if (!(twips[i] >= 0) || twips[i] > std::max(out.page.cx, -out.page.cy)) return false;
  }
  // One inch on each side at scale 100 gives left 1440, top -1440, right 10800 and bottom -14400.
  out.margins = CRect(static_cast<int>(twips[0]), -static_cast<int>(twips[1]), out.page.cx - static_cast<int>(twips[2]),
                      out.page.cy + static_cast<int>(twips[3]));
  // Margins that fit one by one can still meet or cross: 5 and 4 inches from the sides leave
  // nothing of 8.5.
  return out.margins.left < out.margins.right && out.margins.bottom < out.margins.top;
}

CPInfoPropPage1::CPInfoPropPage1() : CPropertyPage(IDD) {}

void CPInfoPropPage1::SetDocument(CQVX20Doc* doc) {
  m_pDoc = doc;
  if (!doc) return;
  CRect margins;
  doc->GetMargins(&margins);
  CString texts[4];
  PageSetup::MarginTexts(doc->GetPrintScale(), doc->GetPageSize(), margins, texts);
  m_left = texts[0];
  m_top = texts[1];
  m_right = texts[2];
  m_bottom = texts[3];
  m_scale = CString::Formatted("%d", doc->GetPrintScale());
}

BOOL CPInfoPropPage1::OnInitDialog() {
  for (UINT id : {IDC_LEFT, IDC_RIGHT, IDC_TOP, IDC_BOTTOM, IDC_SCALE})
    OnControlChange(GetDlgItem(id), [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

void CPInfoPropPage1::DoDataExchange(CDataExchange& dx) {
  const struct {
    UINT id;
    CString* text;
    int maxChars;
  } fields[] = {{IDC_LEFT, &m_left, 10}, {IDC_BOTTOM, &m_bottom, 10}, {IDC_RIGHT, &m_right, 10},
                {IDC_TOP, &m_top, 10}, {IDC_SCALE, &m_scale, 4}};
  for (const auto& f : fields) {
    DDX_Text(dx, f.id, *f.text);
    DDV_MaxChars(dx, f.id, *f.text, f.maxChars);
  }
}

void CPInfoPropPage1::keyPressEvent(QKeyEvent* event) {
  SetModified();
  CPropertyPage::keyPressEvent(event);
}

bool CPInfoPropPage1::Validate(PageSetup& out) {
  const CString texts[4] = {m_left, m_top, m_right, m_bottom};
  if (PageSetup::FromTexts(m_scale, texts, out)) return true;
  // The margins are judged together, outside any field exchange, so one is made here to report the
  // failure at the top margin field.
  CDataExchange dx{this, true};
  FailDataExchange(dx, IDC_TOP, kBadMargins);
  return false;
}

BOOL CPInfoPropPage1::OnKillActive() {
  PageSetup setup;
  // The converted setup is thrown away; leaving the page only checks it, and OnApply stores it.
  return CPropertyPage::OnKillActive() && Validate(setup);
}

BOOL CPInfoPropPage1::OnApply() {
  PageSetup setup;
  // The exchange comes first, so Validate judges what is typed now and not the texts loaded
  // earlier.
  if (!UpdateData(true) || !Validate(setup)) return FALSE;
  if (!m_pDoc) return CPropertyPage::OnApply();
  CRect oldMargins;
  m_pDoc->GetMargins(&oldMargins);
  // Compared before the setters run, since they replace the old values in the document.
  const bool scaleChanged = setup.scale != m_pDoc->GetPrintScale();
  const bool changed = scaleChanged || setup.margins != oldMargins || setup.page != m_pDoc->GetPageSize();
  m_pDoc->SetPageSize(setup.page);
  m_pDoc->SetMargins(setup.margins);
  if (changed) {
    // Page, margins and scale are all stored before the layout call that follows them.
    m_pDoc->SetPrintScale(static_cast<std::uint16_t>(setup.scale));
    // New margins change the printable width as a new scale does: the staves follow.
    m_pDoc->LayoutStavesAndPages(1, 1);
    // The title's box takes the full printable width, and the author is moved so that its right
    // edge meets that width: with a width of 9360 and an author 2000 wide, x becomes 7360.
    const int width = setup.margins.right - setup.margins.left;
    if (CQVXText* title = m_pDoc->GetTitleText()) title->SetBoxSize(width, title->GetSize().cy);
    if (CQVXText* author = m_pDoc->GetAuthorText()) {
      const CPoint at = author->GetPosition(FALSE);
      author->SetPosition(width - author->GetSize().cx, at.y, FALSE);
    }
    m_pDoc->SetModifiedFlag();
  }
  m_pDoc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  // The texts show what was stored.
  SetDocument(m_pDoc);
  // A typed scale of 5 comes back as 10 here, because ParseScale limited it.
  UpdateData(false);
  return CPropertyPage::OnApply();
}

CPInfoPropPage2::CPInfoPropPage2() : CPropertyPage(IDD) {}

BOOL CPInfoPropPage2::OnInitDialog() {
  // Every page is US Letter at the print scale: nothing here can be chosen.
  for (UINT id : {1019u, 1059u, 1060u}) EnableDlgItem(*this, id, false);
  return CPropertyPage::OnInitDialog();
}

CPInfoPropPage3::CPInfoPropPage3() : CPropertyPage(IDD) {}

void CPInfoPropPage3::SetDocument(CQVX20Doc* doc) {
  m_pDoc = doc;
  if (!doc) return;
  GetHeadingTexts(*doc, m_title, m_author, m_notes);
}

BOOL CPInfoPropPage3::OnInitDialog() {
  for (UINT id : {IDC_NOTES, IDC_TITLE, IDC_AUTHOR}) OnControlChange(GetDlgItem(id), [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

void CPInfoPropPage3::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_AUTHOR, m_author);
  DDV_MaxChars(dx, IDC_AUTHOR, m_author, kMaxChars);
  DDX_Text(dx, IDC_NOTES, m_notes);
  DDV_MaxChars(dx, IDC_NOTES, m_notes, kMaxChars);
  DDX_Text(dx, IDC_TITLE, m_title);
  DDV_MaxChars(dx, IDC_TITLE, m_title, kMaxChars);
}

BOOL CPInfoPropPage3::OnApply() {
  if (!UpdateData(true)) return FALSE;
  if (m_pDoc) {
    const struct {
      CQVXText* text;
      const CString& value;
    } headings[] = {{m_pDoc->GetTitleText(), m_title},
                    {m_pDoc->GetPerformanceNotesText(), m_notes},
                    {m_pDoc->GetAuthorText(), m_author}};
    for (const auto& h : headings) {
      // A heading the document lacks is skipped, and an unchanged one does not mark the song as
      // modified.
      if (!h.text || h.text->GetText() == h.value) continue;
      h.text->SetText(h.value);
      m_pDoc->SetModifiedFlag();
    }
    m_pDoc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  }
  return CPropertyPage::OnApply();
}

CPInfoPropSheet::CPInfoPropSheet(QWidget* parent) : CPropertySheet(AfxLoadString(IDS_CAPTION), parent) {
  // The sheet gets pointers to its own members, so the pages live as long as it does.
  AddPage(&m_margins);
  AddPage(&m_pageSize);
  AddPage(&m_titles);
}

void CPInfoPropSheet::SetDocument(CQVX20Doc* doc) {
  m_pDoc = doc;
  m_margins.SetDocument(doc);
  m_pageSize.SetDocument(doc);
  m_titles.SetDocument(doc);
}

BOOL CPInfoPropSheet::OnInitDialog() {
  // Measured before the margin grows, so the preview falls in the added strip: with a width of 400
  // it covers 410 to 490 of the new 500.
  const int w = sizeHint().width();
  if (QLayout* l = layout()) {
    QMargins m = l->contentsMargins();
    m.setRight(m.right() + kExtraWidth);
    l->setContentsMargins(m);
  }
  m_pPreview = new QWidget(this);
  m_pPreview->setObjectName("preview");
  m_pPreview->setAutoFillBackground(true);
  m_pPreview->setGeometry(w + 10, 10, 80, 80);
  m_pPreview->show();
  // The sheet takes its final size before it is centred, because the move uses half of its rect.
  adjustSize();
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  else if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  return TRUE;
}
