#pragma once
// The page setup sheet: the song's margins and print scale ("Margins"), a paper size page
// that the song does not keep ("Page Size"), and the three heading texts ("Titles").
#include "platform/core/geometry.h"
#include "platform/ui/property_sheet.h"

class CQVX20Doc;

// The page and margins of a print scale, in twips with y upwards. The margins the user
// sees in inches are the twips times scale / 100 (a 32-bit float, as the song always had).
struct PageSetup {
  static constexpr int kMinScale = 10, kMaxScale = 1000;
  static constexpr int kLetterWidth = 12240, kLetterHeight = 15840;

  int scale = 100;
  CSize page{kLetterWidth, -kLetterHeight};
  CRect margins;

  // Left, top, right and bottom margins in inches, "%1.2f".
  static void MarginTexts(int scale, CSize page, const CRect& margins, CString texts[4]);
  // The scale text as a whole number (text that is not one reads as 0), limited to the range.
  static int ParseScale(const CString& text);
  // The page of the scale text and the margin texts (left, top, right, bottom); false
  // when a margin is negative or so large that no printable area is left.
  static bool FromTexts(const CString& scaleText, const CString texts[4], PageSetup& out);
};

class CPInfoPropPage1 : public CPropertyPage {
public:
  static constexpr UINT IDD = 134;
  enum : UINT { IDC_SCALE = 1063, IDC_LEFT = 1162, IDC_RIGHT = 1163, IDC_TOP = 1164, IDC_BOTTOM = 1165 };
  static constexpr const char* kBadMargins =
      "Please enter margins of 0 or more inches that leave room for the music on the page.";

  CPInfoPropPage1();
  void SetDocument(CQVX20Doc* doc);

  CString m_left, m_bottom, m_right, m_top, m_scale;

protected:
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  BOOL OnApply() override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool Validate(PageSetup& out);
  CQVX20Doc* m_pDoc = nullptr;
};

// Paper size and orientation: the song keeps neither, so the page only shows them.
class CPInfoPropPage2 : public CPropertyPage {
public:
  static constexpr UINT IDD = 135;
  CPInfoPropPage2();
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }

protected:
  BOOL OnInitDialog() override;

private:
  CQVX20Doc* m_pDoc = nullptr;
};

class CPInfoPropPage3 : public CPropertyPage {
public:
  static constexpr UINT IDD = 137;
  enum : UINT { IDC_NOTES = 1159, IDC_TITLE = 1160, IDC_AUTHOR = 1161 };
  static constexpr int kMaxChars = 256;

  CPInfoPropPage3();
  void SetDocument(CQVX20Doc* doc);
  CString m_author, m_notes, m_title;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  CQVX20Doc* m_pDoc = nullptr;
};

class CPInfoPropSheet : public CPropertySheet {
public:
  static constexpr UINT IDS_CAPTION = 133;
  static constexpr UINT kPreviewId = 4096;
  static constexpr int kExtraWidth = 100;

  explicit CPInfoPropSheet(QWidget* parent = nullptr);
  void SetDocument(CQVX20Doc* doc);

  CPInfoPropPage1 m_margins;
  CPInfoPropPage2 m_pageSize;
  CPInfoPropPage3 m_titles;
  // A window beside the pages that shows only the sheet's background.
  QWidget* m_pPreview = nullptr;

protected:
  BOOL OnInitDialog() override;

private:
  CQVX20Doc* m_pDoc = nullptr;
};
