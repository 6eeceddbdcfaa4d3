#pragma once
// The song's information page and the defaults for new songs ("File Information"), the
// program's note-length option, the "Playback Settings" sheet with its instrument page,
// and the stave count of one page ("Page Information").
#include "dialogs/instrument_page.h"
#include "platform/ui/property_sheet.h"

class CQVX20Doc;

// The texts of the song's three headings.
void GetHeadingTexts(const CQVX20Doc& doc, CString& title, CString& author, CString& notes);

class CPPageInfo : public CPropertyPage {
public:
  static constexpr UINT IDD = 287;
  enum : UINT { IDC_TITLE = 1063, IDC_AUTHOR = 1190, IDC_CREATOR = 1191, IDC_INFO = 1192, IDC_NOTES = 1193,
                IDC_DESCRIPTION = 1197 };

  CPPageInfo();
  // The document and the six texts from the song.
  void LoadFrom(CQVX20Doc* doc);

  CQVX20Doc* m_pDoc = nullptr;
  CString m_description, m_title, m_creator, m_author, m_info, m_notes;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;
  void keyPressEvent(QKeyEvent* event) override;
};

class CDefaultInfoPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 310;
  enum : UINT { IDC_TITLE = 1063, IDC_AUTHOR = 1190, IDC_CREATOR = 1191, IDC_INFO = 1192, IDC_DESCRIPTION = 1197 };

  CDefaultInfoPage();
  CString m_title, m_author, m_creator, m_info, m_description;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;
};

class CPPageOptions : public CPropertyPage {
public:
  static constexpr UINT IDD = 106;
  enum : UINT { IDC_LENGTH_CONTROL = 1166 };

  CPPageOptions();
  BOOL m_lengthControl = 0;
  // The program's setting in use, changed on Apply (null: only the profile is written).
  int* m_setting = nullptr;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;
};

class CPlaybackSettings : public CPropertySheet {
public:
  CPlaybackSettings(const CString& caption, QWidget* parent = nullptr, UINT selectPage = 0);
  void SetDocument(CQVX20Doc* doc);
  CInstrumentPage m_instrumentPage;

private:
  CQVX20Doc* m_pDoc = nullptr;
};

class CPPagePageEdit : public CPropertyPage {
public:
  static constexpr UINT IDD = 304;
  enum : UINT { IDC_STAVES_SPIN = 1021, IDC_PAGE_SPIN = 1022, IDC_STAVES = 1063, IDC_PAGE = 1190 };
  static constexpr int kMaxStaves = 20, kMaxPage = 2000;

  CPPagePageEdit();
  CQVX20Doc* m_pDoc = nullptr;
  int m_staves = 0;
  int m_page = 1;  // 1-based

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  // The stave count of the page the box names.
  void LoadStaves();
};
